#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "levels/CheapestPath.h"
#include "levels/JSLevel.h"
#include "levels/WeightCode.h"

namespace levelstool {

// A level's board rebuilt from its record alone, without running the game. The game's tiles find
// their neighbours by ray casts; on a square board of tiles 3.5 units apart those casts come down to
// grid arithmetic, which is what this reproduces:
//   tile i sits in row i / side and column i % side; its slots are AVANTI (i + 1, same row),
//   DIETRO (i - 1), SINISTRA (i - side) and DESTRA (i + side), empty past the board's edge;
//   a hole has no links and is never linked to; a tile forced in a known direction keeps only that
//   slot; links are one-way.
// Weights are the codes' own (a hole 1000, the start 0); random codes draw from one generator seeded
// with the seed, once per random code in tile order, as the game's board setup draws from a world
// seeded the same way.
struct BoardFromCodes {
  int side = 0;                           // tiles per row; 0 when the record gives no board
  levels::BoardGraph graph;               // links, per-tile weights, the solver's start and destination
  std::vector<levels::WeightCode> codes;  // every code of piastrelle as read, the board's tiles first
  std::vector<int> starts;                // every start tile, in tile order
  std::vector<int> destinations;          // every destination tile, in tile order
  std::vector<int> drawn;                 // the tiles whose weight was drawn, in drawing order
  // What in the record is wrong or missing and how the board made do, one sentence each.
  std::vector<std::string> notes;
  std::string noBoard;  // why there is no board (also among the notes); empty when usable

  // A board was built: dimensione is a positive perfect square and there is a code for every tile.
  bool usable() const { return side > 0; }
  int tiles() const { return static_cast<int>(graph.weights.size()); }
};

// The board of a level's record. The solver's start is the highest-numbered start tile and its
// destination the highest-numbered destination tile, tile 0 when there is none.
BoardFromCodes buildBoard(const levels::JSLevel& level, std::uint64_t seed);

}  // namespace levelstool
