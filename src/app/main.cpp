// The passo program: the game in a desktop window. `--screenshot` draws one frame into a PNG
// file; `--headless` plays a level without a window (from the start scene along the cheapest
// path, printing what happened); `--engine-demo` runs the engine's own demo scene.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/DesktopGame.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "scenes/DemoScene.h"
#include "scenes/MatchSimulation.h"
#include "services/JsonLinesAnalytics.h"
#include "services/SqliteSettings.h"

namespace {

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
  std::string error;
  const auto command = app::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!command) {
    std::fprintf(stderr, "passo: %s\n%s", error.c_str(), app::usageText());
    return 2;
  }
  if (command->verbose) engine::log::setVerbose(true);
  app::DesktopOptions o = command->desktop;

  if (command->mode == app::ProgramMode::EngineDemo) {
    const auto settingsFile = services::SqliteSettings::defaultLocation();
    std::printf("passo engine demo: %.1f s of game time at 30 frames per second, seed %u\n", command->demoSeconds,
                static_cast<unsigned>(command->seed));
    std::printf("stored settings: %s\n", settingsFile.string().c_str());
    std::fputs(scenes::runDemo(command->demoSeconds, command->seed, std::make_unique<services::SqliteSettings>(settingsFile)).c_str(),
               stdout);
    return 0;
  }
  if (command->mode == app::ProgramMode::Headless) return playHeadless(o.level, command->seed);

  const auto levels = app::readLevels(command->levelsFile, error);
  if (!levels) {
    std::fprintf(stderr, "passo: %s\n", error.c_str());
    return 1;
  }
  o.levelsText = levels->text;
  o.levelsName = levels->name;
  if (command->seedGiven) o.seed = command->seed;
  if (o.screenshot) {
    // A picture is the same every time: fixed game time per frame, no window on screen, no sound.
    o.hidden = true;
    o.sound = false;
    if (!o.dataDir) o.memorySettings = true;  // a picture never spends the player's lives
    if (o.fixedStep <= 0.f) o.fixedStep = 1.f / 30.f;
    if (!command->seedGiven) o.seed = 1;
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
  if (!game.init(error)) {
    std::fprintf(stderr, "passo: %s\n", error.c_str());
    return 1;
  }
  return game.run();
}
