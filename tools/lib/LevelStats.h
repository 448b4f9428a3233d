#pragma once

#include <cstdint>
#include <iosfwd>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BoardFromCodes.h"
#include "levels/CheapestPath.h"
#include "levels/JSLevel.h"

namespace levelstool {

// How hard a level is, on a scale from 0 to 10: how much a player who does not plan ahead loses on
// the board, how big the board is, and what the enemies, the move timer and the night take on top.
//
// The board is judged by two naive players. The greedy walk always steps to the cheapest linked
// tile it has not visited yet (ties to the lowest tile number) and stops on the destination, or is
// stuck when every linked tile has been visited. The lookahead walk does the same but prices each
// step with the cheapest tile after it, so it does not step into a tile it cannot leave; it is what
// a player who glances one tile ahead does. Per board (one random draw):
//   miss          = (3 - stars the greedy walk earns) / 3; a stuck walk, or one that spends more
//                   than the starting energy, earns 0 stars, so miss is 1.
//   excessShare   = (greedy cost - cheapest cost) / cheapest cost, at most 1; 1 when stuck.
//   trapShare     = cheap-looking dead ends / tiles other than start, destination and holes.
//   lookaheadMiss = (3 - stars the lookahead walk earns) / 3.
//   plan          = 0.4 miss + 0.2 excessShare + 0.2 trapShare + 0.2 lookaheadMiss, from 0 (the
//                   naive walk finds the best way) to 1 (both walks fail on a board full of traps);
//                   x 0.75 when the weight power-up is offered, which halves the weights once the
//                   starting energy is set.
// Stars weigh most because they are what the player sees; the excess tells a near miss from a far
// one; the traps tell a board with a single lure from one where every cheap tile leads astray; the
// lookahead tells a lure one step deep from one that needs the whole way planned.
//
//   size          = (side - 3) / 4 within 0..1, the side being the tiles of a row: from a 3x3 board
//                   to a 7x7 one, more to read.
//
// The hazards, each a share of the stars a good player loses to it:
//   enemies       = (3 - mean stars of the matches played among the enemies) / 3 (see EnemyRun.h:
//                   a player who knows the board, against enemies moving at random; kEnemyRuns
//                   matches per board); 0 without enemies. Halved when the kill power-up is offered.
//   timer         = thinking time / timeToMove within 0..1, the thinking time being 1.5 s + 0.5 s
//                   per tile of the side (one timeout already costs the third star); 0 without a
//                   timer. Halved when the time-lock power-up is offered.
//   night         = 0.2 + 0.1 per tile of the side past 3, at most 1: the dark hides more of a
//                   bigger board; 0 by day. Halved when the light power-up is offered.
//   hazard        = 1 - (1 - enemies)(1 - timer)(1 - night): they add up without passing 1.
//
//   difficulty    = 10 x (0.5 plan + 0.1 size + 0.4 hazard).
// A level with random tiles is measured on seeds 0..K-1 and every figure is the mean over them.
//
// A cheap-looking dead end is a tile other than start, destination and holes, reachable from the
// start, whose weight is at most the median weight of the tiles other than start and holes, and
// from which the level cannot be finished on the starting energy: the destination cannot be reached
// from it, or the cheapest way through it costs more than the starting energy.

inline constexpr int kEnemyRuns = 24;

// The cheapest cost of every tile from `from` (entering a tile pays its weight), walking the links
// forward, or backward to get the cost from every tile to `from`; kNoCost where there is no way.
inline constexpr std::int64_t kNoCost = std::numeric_limits<std::int64_t>::max();
std::vector<std::int64_t> cheapestCosts(const levels::BoardGraph& graph, int from, bool backward);

// The greedy walk's course.
struct GreedyWalk {
  bool stuck = false;
  std::int64_t cost = 0;   // the weights paid, the destination's included
  std::vector<int> tiles;  // from the start to the last tile reached
};
GreedyWalk greedyWalk(const levels::BoardGraph& graph);
// The lookahead walk's course (stuck when every unvisited linked tile is a dead end).
GreedyWalk lookaheadWalk(const levels::BoardGraph& graph);

// The hazards of a board of `side` tiles a row, before any power-up (see above).
double timerPressure(int side, float timeToMove);
double nightPressure(int side);

// The cheap-looking dead ends (see above), in tile order.
std::vector<int> cheapDeadEnds(const BoardFromCodes& board, std::int64_t energy);

// The features of a level among "holes", "forced", "random", "bunny", "zoe", "elephant", "night",
// "timer", "powerups", in that order.
std::vector<std::string> levelFeatures(const levels::JSLevel& level, const BoardFromCodes& board);

// The figures of one level; means over the seeds for a level with random tiles.
struct LevelStats {
  int size = 0;
  std::vector<std::string> features;
  int seeds = 1;               // boards measured: K for a level with random tiles, 1 otherwise
  double cheapest = 0;
  float bonus = 0;
  double energy = 0;
  std::optional<double> greedyExcess;  // over the seeds where the walk was not stuck
  int greedyStuck = 0;                 // seeds where the walk got stuck
  double greedyStars = 0;
  double lookaheadStars = 0;
  std::optional<double> enemyStars;    // the matches among the enemies; none without enemies
  double deadEnds = 0;
  double plan = 0, hazard = 0;         // the parts of the difficulty, 0..1
  double difficulty = 0;               // not rounded
};

// The figures, or nothing with the reason when the level has no board, its destination cannot be
// reached, or its starting energy does not fit an int32.
std::optional<LevelStats> levelStats(const levels::JSLevel& level, int seeds, std::string& why);

// {"level","size","features","seeds","cheapest","bonus","energy","greedyExcess","greedyStuck",
//  "greedyStars","lookaheadStars","enemyStars","deadEnds","plan","hazard","difficulty"}; means and
// the difficulty rounded to 2 decimals, null for what does not apply.
nlohmann::ordered_json statsJson(int levelNumber, const LevelStats& s);

// "stats FILE [--seeds K]" without the command name.
struct StatsRequest {
  std::string path;
  int seeds = 5;
};
// The request, or nothing with why the arguments cannot be run.
std::optional<StatsRequest> parseStatsArgs(const std::vector<std::string>& args, std::string& why);

// One line of JSON per level on out; a level that cannot be measured is reported on err as
// "FILE:LINE: reason" and skipped. Returns 0, or 1 when the file or any level had a problem.
int runStats(const StatsRequest& request, std::ostream& out, std::ostream& err);

}  // namespace levelstool
