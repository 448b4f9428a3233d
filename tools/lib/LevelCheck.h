#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "levels/JSLevel.h"

namespace levelstool {

// One problem of a levels text: the line (level number) it is on, 0 for the text as a whole.
struct Problem {
  int line = 0;
  std::string reason;
};

// The problems of one record: its codes (see buildBoard), every reason the game refuses it for
// (levels::problemiCostruzione: the tile count, the start and the destination, the bonus, the way
// and the starting energy), its enemies and its power-ups.
std::vector<std::string> checkLevel(const levels::JSLevel& level);

// The problems of a whole levels text, in line order: every line must be a record without problems
// whose level number is its line's, and the text must not end with a line feed (the game would count
// an empty last level).
std::vector<Problem> checkText(std::string_view text);

}  // namespace levelstool
