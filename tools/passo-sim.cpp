// passo-sim: plays a level of a levels text headless and prints what happened as one JSON object.
//
//   passo-sim --levels FILE --level N [--seed S] [--fps F] [--moves "up right wait:2.5 down"]
//             [--max-seconds T] [--data-dir DIR] [--verbose]

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "engine/Log.h"
#include "scenes/MatchSimulation.h"

namespace {

int usage(const char* why) {
  std::fprintf(stderr, "passo-sim: %s\n", why);
  std::fprintf(stderr,
               "usage: passo-sim --levels FILE --level N [--seed S] [--fps F] [--moves \"up right wait:2.5\"]\n"
               "                 [--max-seconds T] [--data-dir DIR] [--verbose]\n");
  return 2;
}

bool number(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  scenes::SimOptions options;
  std::string file;
  std::string moves;
  bool haveLevel = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    double n = 0.0;
    if (a == "--verbose") {
      engine::log::setVerbose(true);
    } else if (a == "--levels") {
      const char* v = value();
      if (!v) return usage("--levels needs a file");
      file = v;
    } else if (a == "--level") {
      const char* v = value();
      if (!v || !number(v, n) || n != std::floor(n)) return usage("--level needs a whole number");
      options.level = static_cast<int>(n);
      haveLevel = true;
    } else if (a == "--seed") {
      const char* v = value();
      if (!v || !number(v, n) || n < 0 || n != std::floor(n)) return usage("--seed needs a whole number");
      options.seed = static_cast<std::uint64_t>(n);
    } else if (a == "--fps") {
      const char* v = value();
      if (!v || !number(v, n) || !(n >= 1.0 && n <= 1000.0)) return usage("--fps needs a number from 1 to 1000");
      options.fps = static_cast<float>(n);
    } else if (a == "--moves") {
      const char* v = value();
      if (!v) return usage("--moves needs a list of moves");
      moves = v;
    } else if (a == "--max-seconds") {
      const char* v = value();
      if (!v || !number(v, n) || !(n > 0.0)) return usage("--max-seconds needs a positive number");
      options.maxSeconds = n;
    } else if (a == "--data-dir") {
      // Stored settings live in memory during a simulation for now; the folder is accepted so
      // scripts can pass it already.
      if (!value()) return usage("--data-dir needs a folder");
    } else {
      return usage(("unknown option " + a).c_str());
    }
  }
  if (file.empty() || !haveLevel) return usage("--levels and --level are needed");

  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read the file\n", file.c_str());
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  options.levelsText = text.str();
  options.levelsName = file;

  std::string error;
  auto parsed = scenes::parseMoves(moves, error);
  if (!parsed) return usage(error.c_str());
  options.moves = std::move(*parsed);

  scenes::MatchSimulation sim(options);
  if (!sim.load(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  sim.run();
  std::cout << sim.report().dump() << "\n";
  return 0;
}
