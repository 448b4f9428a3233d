#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "BoardFromCodes.h"
#include "levels/CheapestPath.h"

namespace engine {
class Random;
}

namespace levelstool {

// A match among the enemies, played on the board's links without running the game, to tell how
// much a level's enemies cost a player who plans well.
//
// The enemies follow the game's rules, one turn after each move of the player, in the order of the
// record: each picks at random one of its tile's linked neighbours that is not occupied (another
// enemy's tile or reserved target, the player's tile, a tile left by the elephant) and stays when
// there is none. A bunny makes every tile it lands on 2 heavier; Zoe doubles the weights of the
// neighbours of the tile she lands on and halves (toward zero) those of the tile she leaves; a tile
// the elephant leaves is gone for good. The drop onto the first tiles is a landing like the others,
// and it comes after the game has priced the cheapest way.
//
// The player knows every weight and where every enemy stands: before each move it prices the way
// to the destination on the weights of the moment, around the tiles enemies stand on (through them
// when there is no way around, as they will move), and steps to the first tile of the cheapest one.
// It is stuck, and loses, when no free neighbour leads to the destination; it loses when its energy
// drops below 0. Without enemies it walks the cheapest way.

struct EnemyStart {
  char kind = 'B';  // 'B' bunny, 'Z' Zoe, 'E' elephant
  int tile = 0;
};

// The entries of a record's nemici that name a kind and a tile of the board that is not a hole, in
// the record's order; others are left out (the level check reports them).
std::vector<EnemyStart> levelEnemies(std::string_view nemici, const BoardFromCodes& board);

struct EnemyRun {
  bool arrived = false;    // reached the destination with energy 0 or more
  std::int64_t spent = 0;  // the weights paid
  int moves = 0;
  int stars = 0;           // 0 unless arrived
};

// One match from the start on energy `energy` with the star thresholds t3 and t2; the enemies'
// choices are drawn from rng.
EnemyRun playAmongEnemies(const levels::BoardGraph& graph, const std::vector<EnemyStart>& enemies,
                          std::int64_t energy, std::int64_t t3, std::int64_t t2, engine::Random& rng);

}  // namespace levelstool
