#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "levels/BoardModel.h"
#include "levels/CheapestPath.h"
#include "levels/JSLevel.h"

namespace levelstool {

// A level's board built from its record alone, without running the game, and what in the record is
// wrong. The board is the game's own model (levels::BoardModel::fromLevel): tiles laid out in rows
// as the board setup lays them, linked as their rays find each other, weighed by their codes. Random
// codes draw from one engine::Random seeded with the seed, once per random code in tile order, as
// the game's board setup draws from a world seeded the same way.
//
// What is the tool's own is the reading of the codes for the record's author: every code's faults
// and a tile count that is not a square. Why there is no board at all is the game's own judgement
// (levels::problemiGriglia), and so is whatever else makes the game refuse the record
// (levels::problemiCostruzione: the start, the destination, the way, the energy), which the check
// reports beside these notes.
struct BoardFromCodes {
  levels::BoardModel model;  // no tiles when there is no board
  int draws = 0;             // how many random codes drew a weight
  // What in the codes is wrong and why there is no board, one sentence each.
  std::vector<std::string> notes;
  std::string noBoard;  // why there is no board (also among the notes); empty when usable

  // A board was built: dimensione is a tile count the game builds and there is a code for every tile.
  bool usable() const { return model.tileCount() > 0; }
  int tiles() const { return model.tileCount(); }
  // Tiles per row; the last row may be short.
  int side() const { return model.grid().columns; }
  // The board as the solver sees it before anything moves on it.
  levels::BoardGraph graph() const { return model.graph(); }
};

// The board of a level's record. The solver's start is the highest-numbered start tile and its
// destination the highest-numbered destination tile, tile 0 when there is none.
BoardFromCodes buildBoard(const levels::JSLevel& level, std::uint64_t seed);

}  // namespace levelstool
