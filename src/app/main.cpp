// The passo program: the game in a desktop window. `--screenshot` draws one frame into a PNG
// file; `--headless` plays a level without a window (from the start scene along the cheapest
// path, printing what happened); `--engine-demo` runs the engine's own demo scene.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "app/DesktopGame.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "scenes/DemoScene.h"
#include "scenes/MatchSimulation.h"
#include "services/JsonLinesAnalytics.h"
#include "services/SqliteSettings.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: passo [--levels FILE] [--scene 0|1] [--level N] [--seed N] [--fps N] [--size WxH]\n"
               "             [--data-dir DIR] [--no-sound] [--verbose]\n"
               "             [--screenshot FILE.png [--after SECONDS] [--autoplay] [--press BUTTON]...]\n"
               "             [--frame-stats] [--max-seconds S] [--fixed-step S] [--hidden]\n"
               "       passo --headless [--level N] [--seed N]\n"
               "       passo --engine-demo [--seconds S] [--seed N]\n");
  return 2;
}

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int playHeadless(int level, unsigned seed) {
  const auto text = engine::Resources().loadText("levels");
  if (!text) {
    std::fprintf(stderr, "passo: the levels text is missing from %s\n", engine::Resources().root().string().c_str());
    return 1;
  }
  const auto settingsFile = services::SqliteSettings::defaultLocation();
  scenes::SimOptions o;
  o.levelsText = *text;
  o.levelsName = "assets/levels.txt";
  o.level = level;
  o.seed = seed;
  o.fromStart = true;
  o.then = {"continue"};
  o.makeSettings = [settingsFile] { return std::make_unique<services::SqliteSettings>(settingsFile); };
  o.makeAnalytics = [] { return std::make_unique<services::JsonLinesAnalytics>(services::JsonLinesAnalytics::defaultLocation()); };
  std::printf("passo, played headless: level %d from the start scene (stored settings: %s)\n", level,
              settingsFile.string().c_str());
  scenes::MatchSimulation sim(o);
  std::string error;
  if (!sim.load(error)) {
    std::fprintf(stderr, "passo: %s\n", error.c_str());
    return 1;
  }
  sim.walkCheapestPath();
  sim.run();
  const auto r = sim.report();
  for (const auto& e : r["events"]) {
    std::string line = e["type"].get<std::string>();
    for (const auto& [k, v] : e.items())
      if (k != "t" && k != "type") line += "  " + k + "=" + v.dump();
    std::printf("%8.3f s  %s\n", e["t"].get<double>(), line.c_str());
  }
  std::printf("result: %s with %s stars; now in \"%s\"; progress %s; lives %s\n", r["result"].get<std::string>().c_str(),
              r["stars"].dump().c_str(), r["scene"].get<std::string>().c_str(),
              r["settings"].value("statusLVL", std::string("0-")).c_str(), r["settings"].value("nVite", nlohmann::ordered_json(0)).dump().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  app::DesktopGame::programStart = std::chrono::steady_clock::now();
  double seconds = 6.0;
  unsigned seed = 1;
  bool seedGiven = false;
  bool engineDemo = false;
  bool headless = false;
  std::string levelsFile;
  app::DesktopOptions o;
  auto number = [&](int& i) -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* v = nullptr;
    if (a == "--verbose") {
      engine::log::setVerbose(true);
    } else if (a == "--engine-demo") {
      engineDemo = true;
    } else if (a == "--headless") {
      headless = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--frame-stats") {
      o.frameStats = true;
    } else if (a == "--no-sound") {
      o.sound = false;
    } else if (a == "--hidden") {
      o.hidden = true;
    } else if ((v = number(i)) == nullptr) {
      return usage();
    } else if (a == "--seconds") {
      seconds = std::atof(v);
    } else if (a == "--seed") {
      seed = static_cast<unsigned>(std::strtoul(v, nullptr, 10));
      seedGiven = true;
    } else if (a == "--level") {
      o.level = std::atoi(v);
    } else if (a == "--scene") {
      o.scene = std::atoi(v);
    } else if (a == "--levels") {
      levelsFile = v;
    } else if (a == "--fps") {
      o.fps = std::atoi(v);
    } else if (a == "--fixed-step") {
      o.fixedStep = static_cast<float>(std::atof(v));
    } else if (a == "--max-seconds") {
      o.maxSeconds = std::atof(v);
    } else if (a == "--after") {
      o.after = std::atof(v);
    } else if (a == "--screenshot") {
      o.screenshot = std::filesystem::path(v);
    } else if (a == "--press") {
      o.autoplayPresses.emplace_back(v);
    } else if (a == "--data-dir") {
      o.dataDir = std::filesystem::path(v);
    } else if (a == "--size") {
      if (std::sscanf(v, "%dx%d", &o.width, &o.height) != 2 || o.width < 64 || o.height < 64) return usage();
      o.fitToDisplay = false;
    } else {
      return usage();
    }
  }
  if (engineDemo) {
    const auto settingsFile = services::SqliteSettings::defaultLocation();
    std::printf("passo engine demo: %.1f s of game time at 30 frames per second, seed %u\n", seconds, seed);
    std::printf("stored settings: %s\n", settingsFile.string().c_str());
    std::fputs(scenes::runDemo(seconds, seed, std::make_unique<services::SqliteSettings>(settingsFile)).c_str(), stdout);
    return 0;
  }
  if (headless) return playHeadless(o.level, seed);

  const auto text = levelsFile.empty() ? engine::Resources().loadText("levels") : readFile(levelsFile);
  if (!text) {
    std::fprintf(stderr, "passo: cannot read the levels text %s\n",
                 levelsFile.empty() ? (engine::Resources().root() / "levels.txt").string().c_str() : levelsFile.c_str());
    return 1;
  }
  o.levelsText = *text;
  o.levelsName = levelsFile.empty() ? "assets/levels.txt" : levelsFile;
  if (seedGiven) o.seed = seed;
  if (o.screenshot) {
    // A picture is the same every time: fixed game time per frame, no window on screen, no sound.
    o.hidden = true;
    o.sound = false;
    if (!o.dataDir) o.memorySettings = true;  // a picture never spends the player's lives
    if (o.fixedStep <= 0.f) o.fixedStep = 1.f / 30.f;
    if (!seedGiven) o.seed = 1;
  }
  // Without a display SDL would fall back to drawing nowhere and the game would run unseen.
  auto unset = [](const char* name) {
    const char* v = std::getenv(name);
    return v == nullptr || *v == '\0';
  };
  if (unset("DISPLAY") && unset("WAYLAND_DISPLAY") && unset("SDL_VIDEODRIVER")) {
    std::fprintf(stderr, "passo: there is no display here; try passo --headless, or run it under xvfb-run\n");
    return 1;
  }
  // The sound library's own complaints (no device, say) go to the terminal unless asked for; the
  // game says once in its log that it plays silent.
  if (!engine::log::verbose()) setenv("ALSOFT_LOGLEVEL", "0", 0);
  app::DesktopGame game(o);
  std::string error;
  if (!game.init(error)) {
    std::fprintf(stderr, "passo: %s\n", error.c_str());
    return 1;
  }
  return game.run();
}
