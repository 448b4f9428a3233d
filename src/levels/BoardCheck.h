#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "levels/JSLevel.h"

namespace levels {

// The largest board the game agrees to build.
inline constexpr int kMaxTiles = 1 << 20;

// The longest tile code the game agrees to read. The codes levels are made of hold a dozen
// characters ("F-DX-D-R-1-10"); a code hundreds of prefixes long is no level anyone made, and each
// forced-direction prefix costs the board setup an object of its own.
inline constexpr std::size_t kMaxCodeLength = 64;

// Why the tiles of a record cannot even be laid out: a tile count out of range, fewer codes than
// tiles, or a code longer than kMaxCodeLength. One reason each; empty when they can. Reads no code
// beyond its length, so it costs next to nothing.
std::vector<std::string> problemiGriglia(const JSLevel& level);

// Why a level record cannot be played, one reason each; empty when it can. The start button, the
// board setup and the level tool's check all refuse a record for these reasons and no others:
//  - the tiles cannot be laid out (problemiGriglia);
//  - no tile is the start, or more than one is; no tile is a destination; a tile is both the start
//    and a destination (the character would arrive as it lands, before the match has begun);
//  - bonusDifficolta is below 0 (the cheapest way itself would run out of energy) or not a number;
//  - the destination cannot be reached from the start along the links;
//  - more enemies than tiles they can stand on (tiles that exist and are no hole), or two enemies
//    on one tile: every enemy of a turn is one more walker to move, and a record may ask no more
//    than the board can hold;
//  - the starting energy may not fit a 32-bit integer. The cost depends on the random draws, so it
//    is judged on the board with every random tile at its heaviest: no draw can cost more, since the
//    cheapest cost only grows with the weights.
// The board is the game's own model (BoardModel::fromLevel) with one cheapest-path search on it;
// nothing else of the record is read twice. Other faults (unknown codes, bad numbers, odd enemies)
// are played through with a warning each.
std::vector<std::string> problemiCostruzione(const JSLevel& level);

}  // namespace levels
