#pragma once

// What the passo program is asked to do, read from its command line. Every value is checked here:
// a number that does not read as one, or lies outside what its option takes, is refused with a
// message naming the option, so `--level abc` never quietly plays some other level.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/DesktopGame.h"

namespace app {

enum class ProgramMode { Window, Headless, EngineDemo };

struct CommandLine {
  ProgramMode mode = ProgramMode::Window;
  DesktopOptions desktop;                        // the window's options (scene, level, data folder, ...)
  std::optional<std::filesystem::path> levelsFile;  // --levels; the shipped levels when absent
  std::uint32_t seed = 1;                        // --seed, for every mode
  bool seedGiven = false;
  double demoSeconds = 6.0;                      // --seconds of the engine demo
  bool verbose = false;
  bool editor = false;                           // --editor: the level editor (scene 2)
};

// A whole number written in decimal, nothing else (no sign for the unsigned, no spaces, no
// fraction), within [min, max]; nothing when it does not read so.
std::optional<long long> readWholeNumber(std::string_view text, long long min, long long max);
// A finite decimal number ("2", "0.5", "1e-2") within [min, max]; nothing otherwise.
std::optional<double> readNumber(std::string_view text, double min, double max);

// Reads the program's arguments (without the program's name). Nothing, with a one-line reason in
// `error`, for an unknown option, a missing value or a value its option does not take.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string& error);

// The levels text of --levels FILE, or the shipped one (the resource "levels") when no file is
// given, with the name messages give it; nothing, with the reason, when it cannot be read.
struct LevelsText {
  std::string text;
  std::string name;
};
std::optional<LevelsText> readLevels(const std::optional<std::filesystem::path>& file, std::string& error);

// How the program is used, for the terminal.
const char* usageText();

}  // namespace app
