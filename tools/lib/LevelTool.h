#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BoardFromCodes.h"
#include "levels/CheapestPath.h"
#include "levels/JSLevel.h"

namespace levelstool {

// A file's whole content, or why it could not be read.
struct FileText {
  std::optional<std::string> text;
  std::string error;  // the system's reason when there is no text
};
FileText readFile(const std::string& path);

// A level solved from its codes: the cheapest way, and the starting energy and the star thresholds
// the game gives it (levels::startingEnergy, levels::starThresholds).
struct Solution {
  BoardFromCodes board;
  levels::CheapestPath way;
  std::optional<std::int32_t> energy;  // nothing when the destination cannot be reached
  std::int64_t t3 = 0, t2 = 0;
};
// The board must be usable (see BoardFromCodes::usable); way and energy are empty otherwise.
Solution solveLevel(const levels::JSLevel& level, std::uint64_t seed);

// {"level","seed","cheapest","path","energiaIniziale","t3","t2","reachable"}, null where unknown.
nlohmann::ordered_json solutionJson(int levelNumber, std::uint64_t seed, const Solution& s);

// The passo-levels program: args without the program name. Results go to out, problems to err as
// one line each ("FILE:LINE: reason"). Returns the exit status: 0 success, 1 a problem with the
// file or level, 2 a command line that cannot be run.
int runLevelTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace levelstool
