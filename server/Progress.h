#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The level progress as the game sends and stores it ("statusLVL"): one star count per completed
// level, each followed by "-", level 1 first ("3-1-2-"); "0-" when no level is completed.
//
// The server reads it strictly, with a parser of its own rather than the game's
// (progress/ProgressoLivelli.h): the game's reading is lenient by design (a piece that is not a
// number counts as 0 stars, a missing final "-" is forgiven) because it must always show something
// of its own store, and it lives in the game library with the engine's log under it. The server
// decides what every device of an account will receive, so it takes only what it would write
// itself and refuses the rest.
namespace server {

// The stars of levels 1, 2, ... in order; empty when no level is completed.
using Progress = std::vector<int>;

// The most levels a progress string may hold (far above the game's pack; it bounds what a client
// can make the server store).
inline constexpr std::size_t kMostLevels = 1000;

// The progress in `text`: one or more entries, each a star count from 0 to 3 as one digit followed
// by "-". A level of 0 stars is not completed, so the ones at the end are dropped ("0-" is no level,
// "3-0-" is "3-"). Nothing for anything else ("", "-", "3-1", "4-", "03-", " 3-", "3--") or more
// than kMostLevels entries.
std::optional<Progress> readProgress(std::string_view text);

// The text of a progress: each level's stars followed by "-"; "0-" when empty.
std::string writeProgress(const Progress& progress);

// Level by level, the better of the two: the longer list, with the higher stars of each level.
Progress mergeProgress(const Progress& a, const Progress& b);

}  // namespace server
