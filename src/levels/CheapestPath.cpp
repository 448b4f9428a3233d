#include "levels/CheapestPath.h"

#include <functional>
#include <queue>
#include <utility>

namespace levels {

CheapestPath findCheapestPath(const BoardGraph& g) {
  const int n = static_cast<int>(g.weights.size());
  CheapestPath r;
  r.costs.assign(static_cast<std::size_t>(n), kNoWay);
  r.previous.assign(static_cast<std::size_t>(n), -1);
  if (n == 0 || g.start < 0 || g.start >= n || g.destination < 0 || g.destination >= n) return r;

  std::vector<std::int64_t> cost(static_cast<std::size_t>(n), std::numeric_limits<std::int64_t>::max());
  std::vector<bool> settled(static_cast<std::size_t>(n), false);
  using Entry = std::pair<std::int64_t, int>;  // (cost, tile): the heap orders ties by tile number
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  cost[static_cast<std::size_t>(g.start)] = 0;
  open.push({0, g.start});
  while (!open.empty()) {
    const auto [c, u] = open.top();
    open.pop();
    const auto uu = static_cast<std::size_t>(u);
    if (settled[uu] || c != cost[uu]) continue;
    settled[uu] = true;
    for (int v : g.links[uu]) {
      if (v < 0 || v >= n) continue;
      const auto vv = static_cast<std::size_t>(v);
      if (settled[vv]) continue;
      const std::int64_t via = c + g.weights[vv];
      if (via < cost[vv]) {  // strictly cheaper only: the first way found keeps ties
        cost[vv] = via;
        r.previous[vv] = u;
        open.push({via, v});
      }
    }
  }
  for (std::size_t i = 0; i < cost.size(); ++i)
    if (cost[i] < kNoWay) r.costs[i] = static_cast<std::int32_t>(cost[i]);
  r.previous[static_cast<std::size_t>(g.start)] = -1;

  r.cost = r.costs[static_cast<std::size_t>(g.destination)];
  if (!r.reachable()) return r;
  for (int at = g.destination; at != g.start;) {
    at = r.previous[static_cast<std::size_t>(at)];
    r.path.push_back(at);
  }
  return r;
}

}  // namespace levels
