#pragma once

#include <cstdint>
#include <string_view>

#include "levels/BoardModel.h"

namespace engine {
class Random;
}

namespace levelstool {

// A match among the enemies, played on the game's board model without running the game, to tell
// how much a level's enemies cost a player who plans well.
//
// The board and the enemies are the game's (levels::MatchModel): the player stands on the start,
// the level's enemies are dropped on their tiles, and after each move of the player the enemies take
// their turn and the board settles before the next move (the tiles an elephant left have fallen).
// What the tool adds is the two sides' minds. Each enemy picks at random, from the generator given,
// one of the free tiles the model offers it.
//
// The player knows every weight and where every enemy stands: before each move it prices the way
// to the destination on the weights of the moment, around the tiles enemies stand on (through them
// when there is no way around, as they will move), and steps to the first tile of the cheapest one.
// It is stuck, and loses, when no free neighbour leads to the destination; it loses when its energy
// drops below 0, and when it has made four moves per tile without arriving. Without enemies it walks
// the cheapest way.

// A match as the game begins one on `board` with `energy` to spend: the player on the start tile,
// then the enemies of the record's nemici dropped on theirs (entries the game cannot drop left out).
levels::MatchModel startMatch(const levels::BoardModel& board, std::string_view nemici, std::int64_t energy);

struct EnemyRun {
  bool arrived = false;    // reached the destination with energy 0 or more
  std::int64_t spent = 0;  // the weights paid after the start
  int moves = 0;
  int stars = 0;           // 0 unless arrived
};

// The match played to its end from `match` (see startMatch), scored with the star thresholds t3 and
// t2; the enemies' choices are drawn from rng.
EnemyRun playAmongEnemies(levels::MatchModel match, std::int64_t t3, std::int64_t t2, engine::Random& rng);

}  // namespace levelstool
