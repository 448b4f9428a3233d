/*
 * Turns the program's arguments into a checked CommandLine and loads the levels text it names. The
 * parser makes one pass: plain flags are handled first, then options that take a value, whose
 * numbers go through the two strict readers. The first bad argument ends the pass with a reason in
 * `error`. Rules that depend on several options wait until the pass is over, so the order of the
 * arguments does not affect them.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/Resources.h"

namespace app {

std::optional<long long> readWholeNumber(std::string_view text, long long min, long long max) {
  long long value = 0;
  const char* end = text.data() + text.size();
  // from_chars neither skips spaces nor accepts a leading plus, and it stops at the first
  // character that does not fit. For "12x" it reads 12 and leaves `at` on the x, so the comparison
  // with `end` below refuses the text. A number too long for the type is reported through `ec`.
  const auto [at, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || at != end || value < min || value > max) return std::nullopt;
  return value;
}

std::optional<double> readNumber(std::string_view text, double min, double max) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, value);
  // from_chars also reads "inf" and "nan". A NaN compares false with both bounds and would slip
  // through the range test, so isfinite has to refuse it.
  if (text.empty() || ec != std::errc() || at != end || !std::isfinite(value) || value < min || value > max)
    return std::nullopt;
  return value;
}

std::optional<LevelsText> readLevels(const std::optional<std::filesystem::path>& file, std::string& error) {
  if (!file) {
    const engine::Resources resources;
    auto text = resources.loadText("levels");
    if (!text) {
      error = "cannot read the levels text " + (resources.root() / "levels.txt").string();
      return std::nullopt;
    }
    return LevelsText{std::move(*text), "assets/levels.txt"};
  }
  // Binary mode keeps the file's bytes as they are, with no line-ending translation on platforms
  // that do one.
  std::ifstream in(*file, std::ios::binary);
  if (!in) {
    error = "cannot read the levels text " + file->string();
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return LevelsText{text.str(), file->string()};
}

const char* usageText() {
  return "usage: passo [--levels FILE] [--scene 0|1|2] [--editor] [--level N] [--seed N] [--fps N] [--size WxH]\n"
         "             [--data-dir DIR] [--online FILE | --offline] [--no-sound] [--verbose]\n"
         "             [--screenshot FILE.png [--after SECONDS] [--autoplay] [--press BUTTON]...]\n"
         "             [--frame-stats] [--reference-frame] [--max-seconds S] [--fixed-step S] [--hidden]\n"
         "       passo --headless [--levels FILE] [--level N] [--seed N] [--data-dir DIR]\n"
         "                        [--online FILE | --offline]\n"
         "       passo --engine-demo [--seconds S] [--seed N]\n";
}

std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string& error) {
  CommandLine c;
  // A reference into the result: what is set through `o` is returned with `c`.
  DesktopOptions& o = c.desktop;
  // Seconds: more than any run could last, but finite.
  constexpr double kLongest = 1e7;
  bool sizeGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--verbose") {
      c.verbose = true;
      continue;
    }
    if (a == "--engine-demo" || a == "--headless") {
      // The last mode option given wins.
      c.mode = a == "--headless" ? ProgramMode::Headless : ProgramMode::EngineDemo;
      continue;
    }
    if (a == "--editor") {
      c.editor = true;
      o.scene = 2;
      continue;
    }
    if (a == "--autoplay" || a == "--frame-stats" || a == "--no-sound" || a == "--hidden" || a == "--offline" ||
        a == "--reference-frame") {
      if (a == "--reference-frame") o.referenceFrame = true;
      if (a == "--autoplay") o.autoplay = true;
      if (a == "--offline") o.online.offline = true;
      if (a == "--frame-stats") o.frameStats = true;
      if (a == "--no-sound") o.sound = false;
      if (a == "--hidden") o.hidden = true;
      continue;
    }
    // Names are checked before the value is looked for, so a mistyped option at the end of the
    // line is called unknown and not short of a value. A new option needs both an entry here and a
    // branch below; with the entry alone, its value would be consumed and ignored.
    const bool known = a == "--seconds" || a == "--seed" || a == "--level" || a == "--scene" || a == "--levels" ||
                       a == "--fps" || a == "--fixed-step" || a == "--max-seconds" || a == "--after" ||
                       a == "--screenshot" || a == "--press" || a == "--data-dir" || a == "--size" ||
                       a == "--online";
    if (!known) {
      error = "unknown option " + a;
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      error = a + " needs a value";
      return std::nullopt;
    }
    // Takes the next argument whatever it looks like and moves the loop past it. In "--seed -5"
    // the -5 therefore reaches the number reader, which refuses it as below 0.
    const std::string& v = args[++i];
    // A refused value: the option, what it takes, and what was given.
    auto refuse = [&](const char* takes) {
      error = a + " needs " + takes + ", not \"" + v + "\"";
      return std::nullopt;
    };
    if (a == "--seconds") {
      const auto n = readNumber(v, 0.0, kLongest);
      // The reader's bounds are inclusive, so 0 passes it and has to be refused here.
      if (!n || *n <= 0.0) return refuse("a number of seconds above 0");
      c.demoSeconds = *n;
    } else if (a == "--seed") {
      const auto n = readWholeNumber(v, 0, UINT32_MAX);
      if (!n) return refuse("a whole number from 0 to 4294967295");
      c.seed = static_cast<std::uint32_t>(*n);
      c.seedGiven = true;
    } else if (a == "--level") {
      const auto n = readWholeNumber(v, 1, INT_MAX);
      if (!n) return refuse("a level number from 1");
      o.level = static_cast<int>(*n);
    } else if (a == "--scene") {
      const auto n = readWholeNumber(v, 0, INT_MAX);
      if (!n) return refuse("a scene number (0: start, 1: play, 2: editor)");
      o.scene = static_cast<int>(*n);
    } else if (a == "--fps") {
      const auto n = readWholeNumber(v, 1, 1000);
      if (!n) return refuse("a whole number of frames a second from 1 to 1000");
      o.fps = static_cast<int>(*n);
    } else if (a == "--fixed-step") {
      const auto n = readNumber(v, 0.0, 1.0);
      if (!n || *n <= 0.0) return refuse("a frame time in seconds above 0, at most 1");
      o.fixedStep = static_cast<float>(*n);
    } else if (a == "--max-seconds") {
      const auto n = readNumber(v, 0.0, kLongest);
      if (!n || *n <= 0.0) return refuse("a number of seconds above 0");
      o.maxSeconds = *n;
    } else if (a == "--after") {
      const auto n = readNumber(v, 0.0, kLongest);
      if (!n) return refuse("a number of seconds from 0");
      o.after = *n;
    } else if (a == "--levels") {
      c.levelsFile = std::filesystem::path(v);
    } else if (a == "--screenshot") {
      o.screenshot = std::filesystem::path(v);
    } else if (a == "--press") {
      // Repeated presses add up in the order given, while other options that take a value keep the
      // last one.
      o.autoplayPresses.push_back(v);
    } else if (a == "--data-dir") {
      o.dataDir = std::filesystem::path(v);
    } else if (a == "--online") {
      o.online.file = std::filesystem::path(v);
    } else if (a == "--size") {
      // Splits at the first x: "1280x720" gives "1280" and "720". In "800x600x2" the second part
      // is "600x2", which the reader refuses, and without an x both parts stay empty.
      const auto x = v.find('x');
      const auto w = x == std::string::npos ? std::nullopt : readWholeNumber(std::string_view(v).substr(0, x), 64, 16384);
      const auto h = x == std::string::npos ? std::nullopt : readWholeNumber(std::string_view(v).substr(x + 1), 64, 16384);
      if (!w || !h) return refuse("a window size as WIDTHxHEIGHT, each from 64");
      o.width = static_cast<int>(*w);
      o.height = static_cast<int>(*h);
      // A size asked for by hand is not to be fitted to the display.
      o.fitToDisplay = false;
      sizeGiven = true;
    }
  }
  // Tests the scene and not the --editor flag, so "--scene 2" gets the same defaults.
  if (o.scene == 2) {
    // The editor is a workbench: a wide window, and trial matches that never touch the player's
    // lives or progress unless a data folder is named.
    if (!sizeGiven) {
      o.width = 1280;
      o.height = 720;
    }
    if (!o.dataDir) o.memorySettings = true;
  }
  // Checked after the loop, so the pair is refused whichever of the two comes first.
  if (o.online.offline && o.online.file) {
    error = "--online and --offline do not go together";
    return std::nullopt;
  }
  return c;
}

}  // namespace app
