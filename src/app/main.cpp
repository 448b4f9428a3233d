// The passo program. Until the desktop front end exists it runs the engine's headless demo
// scene and prints what happened in it.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Log.h"
#include "scenes/DemoScene.h"
#include "services/SqliteSettings.h"

int main(int argc, char** argv) {
  double seconds = 6.0;
  unsigned seed = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--verbose") == 0) {
      engine::log::setVerbose(true);
    } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
      seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else {
      std::fprintf(stderr, "usage: passo [--seconds S] [--seed N] [--verbose]\n");
      return 2;
    }
  }
  std::printf("passo headless demo: %.1f s of game time at 30 frames per second, seed %u\n", seconds, seed);
  const auto settingsFile = services::SqliteSettings::defaultLocation();
  std::printf("stored settings: %s\n", settingsFile.string().c_str());
  std::fputs(scenes::runDemo(seconds, seed, std::make_unique<services::SqliteSettings>(settingsFile)).c_str(), stdout);
  return 0;
}
