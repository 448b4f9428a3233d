#pragma once

#include <string>
#include <vector>

#include "levels/JSLevel.h"

namespace levels {

// The largest board the game agrees to build.
inline constexpr int kMaxTiles = 1 << 20;

// Why the tiles of a record cannot even be laid out: a tile count out of range, or fewer codes than
// tiles. One reason each; empty when they can. Reads no code, so it costs next to nothing.
std::vector<std::string> problemiGriglia(const JSLevel& level);

// Why a level record cannot be played, one reason each; empty when it can. The start button, the
// board setup and the level tool's check all refuse a record for these reasons and no others:
//  - the tiles cannot be laid out (problemiGriglia);
//  - no tile is the start, or more than one is; no tile is a destination; a tile is both the start
//    and a destination (the character would arrive as it lands, before the match has begun);
//  - bonusDifficolta is below 0 (the cheapest way itself would run out of energy) or not a number;
//  - the destination cannot be reached from the start along the links;
//  - the starting energy may not fit a 32-bit integer. The cost depends on the random draws, so it
//    is judged on the board with every random tile at its heaviest: no draw can cost more, since the
//    cheapest cost only grows with the weights.
// The board is the game's own model (BoardModel::fromLevel) with one cheapest-path search on it;
// nothing else of the record is read twice. Other faults (unknown codes, bad numbers, odd enemies)
// are played through with a warning each.
std::vector<std::string> problemiCostruzione(const JSLevel& level);

}  // namespace levels
