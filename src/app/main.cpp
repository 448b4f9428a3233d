// The passo program. Until the desktop window exists it plays the game headless: from the start
// scene it picks a level, walks the cheapest path with real swipes, continues from the win panel
// and prints what happened. `--engine-demo` runs the engine's own demo scene instead.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "scenes/DemoScene.h"
#include "scenes/MatchSimulation.h"
#include "services/JsonLinesAnalytics.h"
#include "services/SqliteSettings.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: passo [--level N] [--seed N] [--engine-demo [--seconds S]] [--verbose]\n");
  return 2;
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
  double seconds = 6.0;
  unsigned seed = 1;
  int level = 1;
  bool engineDemo = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--verbose") == 0) {
      engine::log::setVerbose(true);
    } else if (std::strcmp(argv[i], "--engine-demo") == 0) {
      engineDemo = true;
    } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
      seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else if (std::strcmp(argv[i], "--level") == 0 && i + 1 < argc) {
      level = std::atoi(argv[++i]);
    } else {
      return usage();
    }
  }
  if (!engineDemo) return playHeadless(level, seed);
  const auto settingsFile = services::SqliteSettings::defaultLocation();
  std::printf("passo engine demo: %.1f s of game time at 30 frames per second, seed %u\n", seconds, seed);
  std::printf("stored settings: %s\n", settingsFile.string().c_str());
  std::fputs(scenes::runDemo(seconds, seed, std::make_unique<services::SqliteSettings>(settingsFile)).c_str(), stdout);
  return 0;
}
