/*
 * Runs Dijkstra's algorithm on a BoardGraph and returns the same CheapestPath type as the fast
 * solver, so tests can compare the two field by field. The links become a matrix of entry weights,
 * then the cheapest waiting node is settled each round and lowers the costs of those still
 * waiting. Ties go by node order, which is part of the compared answer. The result's fullCost is
 * not filled in.
 */
#pragma once

// The cheapest-path search written the plain way, over a full weight matrix with a linear scan
// for the next node: quadratic, kept only to check that the fast solver gives the same answers.

#include <cstdint>
#include <vector>

#include "levels/CheapestPath.h"

namespace reference {

inline levels::CheapestPath quadraticCheapestPath(const levels::BoardGraph& g) {
  constexpr std::int32_t inf = levels::kNoWay;
  const int n = static_cast<int>(g.weights.size());
  auto at = [n](int i, int j) { return static_cast<std::size_t>(i) * static_cast<std::size_t>(n) + static_cast<std::size_t>(j); };
  std::vector<std::int32_t> arrP(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), inf);
  // A step costs the weight of the tile entered, so the start's own weight never counts: 0 -> 1 ->
  // 3 with weights {0, 1, 1, 5} costs 1 + 5 = 6.
  for (int i = 0; i < n; ++i)
    for (int j : g.links[static_cast<std::size_t>(i)])
      if (j >= 0) arrP[at(i, j)] = g.weights[static_cast<std::size_t>(j)];

  std::vector<int> toVisit;
  for (int i = 0; i < n; ++i)
    if (i != g.start) toVisit.push_back(i);
  std::vector<std::int32_t> f(static_cast<std::size_t>(n));
  std::vector<int> prev(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) {
    f[static_cast<std::size_t>(j)] = arrP[at(g.start, j)];
    prev[static_cast<std::size_t>(j)] = f[static_cast<std::size_t>(j)] != inf ? g.start : -1;
  }
  f[static_cast<std::size_t>(g.start)] = 0;
  prev[static_cast<std::size_t>(g.start)] = 0;

  for (;;) {
    bool allInf = true;
    for (int t : toVisit) allInf &= f[static_cast<std::size_t>(t)] == inf;
    if (allInf) break;
    int picked = -1;
    std::int32_t best = inf;
    std::size_t pickedPos = 0;
    // The list stays in ascending order, so the strict comparison picks the lowest-numbered node
    // among equal costs.
    for (std::size_t k = 0; k < toVisit.size(); ++k)
      if (f[static_cast<std::size_t>(toVisit[k])] < best) {
        best = f[static_cast<std::size_t>(toVisit[k])];
        picked = toVisit[k];
        pickedPos = k;
      }
    toVisit.erase(toVisit.begin() + static_cast<std::ptrdiff_t>(pickedPos));
    if (toVisit.empty()) break;
    for (int b : toVisit) {
      const std::int32_t w = arrP[at(picked, b)];
      // Strict again: on a tie the node settled earlier stays the previous one.
      if (w != inf && f[static_cast<std::size_t>(picked)] + w < f[static_cast<std::size_t>(b)]) {
        f[static_cast<std::size_t>(b)] = f[static_cast<std::size_t>(picked)] + w;
        prev[static_cast<std::size_t>(b)] = picked;
      }
    }
  }

  levels::CheapestPath r;
  r.costs = f;
  r.previous = prev;
  r.previous[static_cast<std::size_t>(g.start)] = -1;
  r.cost = f[static_cast<std::size_t>(g.destination)];
  // The path runs backwards, leaves out the destination and ends with the start; it is empty when
  // both are the same tile.
  if (r.cost != inf)
    for (int cur = g.destination; cur != g.start;) {
      cur = prev[static_cast<std::size_t>(cur)];
      r.path.push_back(cur);
    }
  return r;
}

}  // namespace reference
