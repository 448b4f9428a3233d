#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BoardFromCodes.h"
#include "levels/CheapestPath.h"
#include "levels/JSLevel.h"

namespace levelstool {

// How hard a level is for a player who does not plan ahead.
//
// The measure is built from a naive player, the greedy walk: from the start it always steps to the
// cheapest linked tile it has not visited yet (ties to the lowest tile number) and stops on the
// destination, or is stuck when every linked tile has been visited. Enemies are left out: they move
// on every turn, so where they stand at first says little about the tiles they will block.
//
// Per board (one random draw):
//   miss        = (3 - stars the greedy walk earns) / 3; a stuck walk, or one that spends more than
//                 the starting energy, earns 0 stars, so miss is 1.
//   excessShare = (greedy cost - cheapest cost) / cheapest cost, at most 1; 1 when stuck.
//   trapShare   = cheap-looking dead ends / tiles other than start, destination and holes.
//   difficulty  = 10 x (0.5 miss + 0.25 excessShare + 0.25 trapShare), from 0 (the naive walk finds
//                 the best way) to 10 (it fails, on a board full of traps).
// Stars weigh most because they are what the player sees; the excess tells a near miss from a far
// one; the traps tell a board with a single lure from one where every cheap tile leads astray.
// A level with random tiles is measured on seeds 0..K-1 and every figure is the mean over them.
//
// A cheap-looking dead end is a tile other than start, destination and holes, reachable from the
// start, whose weight is at most the median weight of the tiles other than start and holes, and
// from which the level cannot be finished on the starting energy: the destination cannot be reached
// from it, or the cheapest way through it costs more than the starting energy.

// The greedy walk's course.
struct GreedyWalk {
  bool stuck = false;
  std::int64_t cost = 0;   // the weights paid, the destination's included
  std::vector<int> tiles;  // from the start to the last tile reached
};
GreedyWalk greedyWalk(const levels::BoardGraph& graph);

// Stars for the energy left at the destination: 3 from t3 up, 2 from t2 up, 1 from 0 up, 0 below 0.
int starsFor(std::int64_t energyLeft, std::int64_t t3, std::int64_t t2);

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
  double deadEnds = 0;
  double difficulty = 0;               // not rounded
};

// The figures, or nothing with the reason when the level has no board, its destination cannot be
// reached, or its starting energy does not fit an int32.
std::optional<LevelStats> levelStats(const levels::JSLevel& level, int seeds, std::string& why);

// {"level","size","features","seeds","cheapest","bonus","energy","greedyExcess","greedyStuck",
//  "greedyStars","deadEnds","difficulty"}; means and the difficulty rounded to 2 decimals.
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
