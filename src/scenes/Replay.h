#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Input.h"
#include "engine/Settings.h"

namespace scenes {

// What was done to the world between two frames besides the input: a button clicked by its object
// name, a power-up's button pressed by its level code, a text set into an input field.
struct ReplayAction {
  enum class Kind { Click, Use, Type };
  Kind kind = Kind::Click;
  std::string name;  // the object name, or the power-up's code for Use
  std::string text;  // Type: the text the field got
  friend bool operator==(const ReplayAction&, const ReplayAction&) = default;
};

// One frame that had input or actions; the frames between them had neither.
struct ReplayFrame {
  std::uint64_t frame = 0;  // counted from the first frame after the scene was opened (0)
  engine::InputFrame input;
  std::vector<ReplayAction> actions;  // done before the frame ran
  // The canvases' size in pixels from this frame on, where it changed (a window's size); a pointer
  // lands on the same widget only on a screen of the same size.
  std::optional<std::array<int, 2>> screen;
};

// A match as a file: everything the headless run needs to play it again to the same end, frame by
// frame. A player's bug report is such a file.
struct Replay {
  std::string levelsText;
  std::string levelsName;
  int level = 1;
  bool fromStart = false;
  std::uint64_t seed = 0;
  float fps = 30.f;
  // The local date and time at the first frame; the run's clock follows game time from there.
  std::chrono::system_clock::time_point clockStart;
  // The stored settings when the run began, a number or a text per key.
  std::map<std::string, std::variant<int, std::string>> settings;
  // The price texts the run's store showed, in catalogue order, as the player's locale wrote them;
  // empty for the simulator's scripted store and its own.
  std::vector<std::string> prices;
  std::vector<ReplayFrame> frames;
  std::uint64_t frameCount = 0;  // how many frames the run played in all
  // The state the run ended in, as MatchSimulation::finalState() gives it.
  nlohmann::ordered_json final;

  nlohmann::ordered_json toJson() const;
  // Nothing, and why, for a text that is not a replay of this version.
  static std::optional<Replay> fromJson(const std::string& text, std::string& error);
};

// Every stored setting, a number or a text per key: what a replay starts from.
std::map<std::string, std::variant<int, std::string>> storedSettingsOf(const engine::SettingsStore& store);

// Keeps a run as a replay while it plays: the program tells it what it did between frames and
// which input each frame ran with. The simulator and the window record through it alike.
class ReplayRecorder {
 public:
  // `header`: the levels, level, seed, frame rate, clock and settings of the run; no frames yet.
  explicit ReplayRecorder(Replay header) : replay_(std::move(header)) {}
  void action(ReplayAction a) { pending_.push_back(std::move(a)); }
  // Frame `frame` ran with `input`, on canvases of `screen` pixels when the program sets them.
  void frameRan(std::uint64_t frame, const engine::InputFrame& input, std::optional<std::array<int, 2>> screen = {});
  // The replay of the frames so far, with the state they ended in.
  Replay finish(std::uint64_t frameCount, nlohmann::ordered_json final) const;

 private:
  Replay replay_;
  std::vector<ReplayAction> pending_;
  std::optional<std::array<int, 2>> lastScreen_;
};

bool writeReplay(const Replay& replay, const std::filesystem::path& file, std::string& error);
std::optional<Replay> readReplay(const std::filesystem::path& file, std::string& error);

// Where two final states part, as "key: recorded X, replayed Y" for the first difference; empty
// when they are the same.
std::string firstDifference(const nlohmann::ordered_json& recorded, const nlohmann::ordered_json& replayed);

// Plays a replay headless: the final state it reaches, or nothing and why.
std::optional<nlohmann::ordered_json> playReplay(const Replay& replay, std::string& error);

// A replay file played as the programs do it: the final state reached (null when the replay could
// not be played), a line for the terminal, and the exit status: 0 when the final state is the
// recorded one, 1 when it parts from it or the file cannot be played.
struct ReplayRun {
  nlohmann::ordered_json state;
  std::string message;
  int status = 1;
};
ReplayRun replayFile(const std::filesystem::path& file);

}  // namespace scenes
