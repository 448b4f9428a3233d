// The passo program: the game in a desktop window. `--screenshot` draws one frame into a PNG
// file; `--headless` plays a level without a window (from the start scene along the cheapest
// path, on a save kept in memory unless --data-dir names one, printing what happened);
// `--engine-demo` runs the engine's own demo scene.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/DesktopGame.h"
#include "app/HeadlessPlay.h"
#include "engine/Log.h"
#include "scenes/DemoScene.h"
#include "services/SqliteSettings.h"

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
  if (command->mode == app::ProgramMode::Headless) {
    app::HeadlessOptions h;
    h.levelsFile = command->levelsFile;
    h.level = o.level;
    h.seed = command->seed;
    h.dataDir = o.dataDir;
    h.online = o.online;
    const app::HeadlessRun run = app::playHeadless(h);
    if (!run.warning.empty()) std::fprintf(stderr, "passo: %s\n", run.warning.c_str());
    std::fputs(run.output.c_str(), stdout);
    if (run.status != 0) std::fprintf(stderr, "passo: %s\n", run.error.c_str());
    return run.status;
  }

  // The editor may start a levels file of its own: one that is not there yet is empty until saved.
  std::error_code missing;
  const bool newFile = command->editor && command->levelsFile && !std::filesystem::exists(*command->levelsFile, missing);
  const auto levels = newFile ? std::optional(app::LevelsText{std::string(), command->levelsFile->string()})
                              : app::readLevels(command->levelsFile, error);
  if (!levels) {
    std::fprintf(stderr, "passo: %s\n", error.c_str());
    return 1;
  }
  o.levelsText = levels->text;
  o.levelsName = levels->name;
  o.levelsFile = command->levelsFile;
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
