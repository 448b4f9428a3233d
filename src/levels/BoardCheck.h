#pragma once

#include <string>
#include <vector>

#include "levels/JSLevel.h"

namespace levels {

// The largest board the game agrees to build.
inline constexpr int kMaxTiles = 1 << 20;

// Why a level record cannot be made into a board, one reason each: a tile count out of range,
// fewer codes than tiles, no start or more than one. Empty when it can be built. Other faults
// (unknown codes, bad numbers, odd enemies) are played through with a warning each.
std::vector<std::string> problemiCostruzione(const JSLevel& level);

}  // namespace levels
