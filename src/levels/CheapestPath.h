#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace levels {

inline constexpr std::int32_t kNoWay = std::numeric_limits<std::int32_t>::max();

// The board as the solver sees it: for each tile its neighbour slots (forward, backward, left,
// right; -1 when empty) and its weight. Links are one-way; entering a tile costs its weight.
struct BoardGraph {
  std::vector<std::array<int, 4>> links;
  std::vector<std::int32_t> weights;
  int start = 0;
  int destination = 0;
};

struct CheapestPath {
  // kNoWay when the destination cannot be reached; a cost of 2^31 - 1 or more (tiles heavy beyond
  // any level) is reported as no way too, since it cannot be shown or paid.
  std::int32_t cost = kNoWay;
  // The destination's cost however heavy, past 2^31 - 1 too; -1 when no way reaches it.
  std::int64_t fullCost = -1;
  std::vector<int> path;           // from the tile before the destination back to the start
  std::vector<std::int32_t> costs; // best known cost of every tile (kNoWay where unreachable)
  std::vector<int> previous;       // the tile before each on its best way, -1 for none
  bool reachable() const { return cost != kNoWay; }
};

// Dijkstra's search over the adjacency lists with a bucket queue (weights up to about 4096:
// O(E + the highest cost reached)), or a binary heap for heavier tiles (O(E log V)). Among open tiles of
// equal cost the lowest-numbered is settled first, and a way of equal cost never replaces the one
// found first, so costs, previous tiles and the path are the ones the plain quadratic search over
// a weight matrix finds, through tiles of weight 0 too.
CheapestPath findCheapestPath(const BoardGraph& graph);
// The same search writing into `into`, whose vectors keep their storage: a caller that solves
// many boards allocates nothing once they have grown to the largest.
void findCheapestPath(const BoardGraph& graph, CheapestPath& into);

}  // namespace levels
