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

// The problems of one record: its board's codes (see buildBoard), its enemies, its power-ups, and
// whether the destination can be reached from the start.
std::vector<std::string> checkLevel(const levels::JSLevel& level);

// The problems of a whole levels text, in line order: every line must be a record without problems
// whose level number is its line's, and the text must not end with a line feed (the game would count
// an empty last level).
std::vector<Problem> checkText(std::string_view text);

}  // namespace levelstool
