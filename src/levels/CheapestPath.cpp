#include "levels/CheapestPath.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <utility>

namespace levels {
namespace {

// The open list holds (cost, tile) so that the heap orders equal costs by tile number. When every
// possible cost fits beside the tile number in 64 bits, the pair is packed into one integer:
// comparisons are then single integer compares, which is what makes big boards fast.
struct Packed {
  unsigned shift;
  using Entry = std::uint64_t;
  Entry make(std::uint64_t cost, int tile) const { return (cost << shift) | static_cast<std::uint64_t>(tile); }
  std::uint64_t cost(Entry e) const { return e >> shift; }
  int tile(Entry e) const { return static_cast<int>(e & ((std::uint64_t{1} << shift) - 1)); }
};

struct Paired {
  using Entry = std::pair<std::uint64_t, int>;
  Entry make(std::uint64_t cost, int tile) const { return {cost, tile}; }
  std::uint64_t cost(const Entry& e) const { return e.first; }
  int tile(const Entry& e) const { return e.second; }
};

// A min-heap over a vector kept between searches, so repeated searches do not allocate.
template <class Entry>
struct OpenList {
  std::vector<Entry> heap;
  void clear() { heap.clear(); }
  bool empty() const { return heap.empty(); }
  void push(Entry e) {
    heap.push_back(e);
    std::push_heap(heap.begin(), heap.end(), std::greater<>{});
  }
  Entry pop() {
    std::pop_heap(heap.begin(), heap.end(), std::greater<>{});
    Entry e = heap.back();
    heap.pop_back();
    return e;
  }
};

template <class Keys>
void search(const BoardGraph& g, const Keys& keys, std::vector<std::uint64_t>& cost, std::vector<int>& previous) {
  using Entry = typename Keys::Entry;
  const auto n = g.weights.size();
  thread_local std::vector<std::uint8_t> settled;
  thread_local OpenList<Entry> open;
  settled.assign(n, 0);
  open.clear();
  cost[static_cast<std::size_t>(g.start)] = 0;
  open.push(keys.make(0, g.start));
  while (!open.empty()) {
    const Entry top = open.pop();
    const int u = keys.tile(top);
    const auto uu = static_cast<std::size_t>(u);
    const std::uint64_t c = keys.cost(top);
    if (settled[uu] || c != cost[uu]) continue;
    settled[uu] = 1;
    for (int v : g.links[uu]) {
      if (v < 0 || static_cast<std::size_t>(v) >= n) continue;
      const auto vv = static_cast<std::size_t>(v);
      if (settled[vv]) continue;
      const std::uint64_t via = c + static_cast<std::uint64_t>(g.weights[vv]);
      if (via < cost[vv]) {  // strictly cheaper only: the first way found keeps ties
        cost[vv] = via;
        previous[vv] = u;
        open.push(keys.make(via, v));
      }
    }
  }
}

}  // namespace

CheapestPath findCheapestPath(const BoardGraph& g) {
  const std::size_t n = g.weights.size();
  CheapestPath r;
  r.costs.assign(n, kNoWay);
  r.previous.assign(n, -1);
  if (n == 0 || g.start < 0 || static_cast<std::size_t>(g.start) >= n || g.destination < 0 ||
      static_cast<std::size_t>(g.destination) >= n)
    return r;

  // Entering a tile never pays back: a negative weight counts as 0 here (tiles never have one).
  std::int64_t maxWeight = 0;
  for (std::int32_t w : g.weights) maxWeight = std::max<std::int64_t>(maxWeight, w);
  const auto negative = std::any_of(g.weights.begin(), g.weights.end(), [](std::int32_t w) { return w < 0; });
  BoardGraph clamped;
  const BoardGraph* graph = &g;
  if (negative) {
    clamped = g;
    for (auto& w : clamped.weights) w = std::max(w, 0);
    graph = &clamped;
  }

  constexpr std::uint64_t kUnknown = ~std::uint64_t{0};
  thread_local std::vector<std::uint64_t> cost;
  cost.assign(n, kUnknown);
  const unsigned tileBits = static_cast<unsigned>(std::bit_width(n));
  const unsigned costBits = 64u - tileBits;
  const std::uint64_t worst = static_cast<std::uint64_t>(maxWeight) * static_cast<std::uint64_t>(n);
  if (costBits < 64 && worst < (std::uint64_t{1} << costBits)) search(*graph, Packed{tileBits}, cost, r.previous);
  else search(*graph, Paired{}, cost, r.previous);

  for (std::size_t i = 0; i < n; ++i)
    if (cost[i] < static_cast<std::uint64_t>(kNoWay)) r.costs[i] = static_cast<std::int32_t>(cost[i]);
  r.previous[static_cast<std::size_t>(g.start)] = -1;

  const std::uint64_t destination = cost[static_cast<std::size_t>(g.destination)];
  if (destination != kUnknown) r.fullCost = static_cast<std::int64_t>(destination);
  r.cost = r.costs[static_cast<std::size_t>(g.destination)];
  if (!r.reachable()) return r;
  for (int at = g.destination; at != g.start;) {
    at = r.previous[static_cast<std::size_t>(at)];
    r.path.push_back(at);
  }
  return r;
}

}  // namespace levels
