#include "levels/CheapestPath.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <utility>

namespace levels {
namespace {

// --- the bucket queue ---------------------------------------------------------------------------
//
// Weights are small integers, so the open tiles are kept in buckets by cost (Dial's method): the
// tiles still open all cost between the cost being settled and that plus the largest weight, so
// that many buckets used round and round hold them. Settling walks the costs upward; a tile whose
// cost dropped after it was put in a bucket leaves a stale entry there, which is skipped.
//
// The order in which tiles of one cost are settled decides which way of equal cost is kept. The
// rule is: among the open tiles of the lowest cost, the lowest-numbered goes first. Without
// weights of 0, every tile of a cost is known before the first of them is settled, so they go in
// ascending order and the earliest of two equal ways is the one from the lower-numbered tile:
// the bucket can be emptied in any order keeping, on a tie, the lower tile before. With weights of
// 0, settling a tile can open another of the same cost, which may be numbered below tiles already
// settled; the bucket is then settled in the rule's exact order (sorted, with a small heap for
// the tiles it opens as it goes), and a tie never replaces the way found first.

// Larger weights go to the heap: the buckets would be many and mostly empty.
constexpr std::int64_t kMaxBucketWeight = 4096;
// How many tiles ahead in a bucket their links and cost are fetched.
constexpr std::ptrdiff_t kAhead = 8;

struct Buckets {
  std::vector<std::vector<int>> ring;
  std::vector<int> late;  // a min-heap: tiles opened at the cost being settled
  void prepare(std::size_t count) {
    if (ring.size() < count) ring.resize(count);
    late.clear();
  }
};

// costs[i] is kNoWay until a way reaches i; previous[i] is the tile before it on that way.
template <bool kZeroWeights>
void bucketSearch(const BoardGraph& g, std::int32_t maxWeight, std::vector<std::int32_t>& costs,
                  std::vector<int>& previous) {
  thread_local Buckets store;
  // A power of two at least one more than the largest weight: a cost's bucket is its low bits.
  const std::size_t mask = std::bit_ceil(static_cast<std::size_t>(maxWeight) + 1) - 1;
  store.prepare(mask + 1);
  std::vector<int>* const ring = store.ring.data();
  std::vector<int>& late = store.late;
  const auto n = static_cast<unsigned>(g.weights.size());
  const std::int32_t* const weight = g.weights.data();
  const std::array<int, 4>* const links = g.links.data();
  std::int32_t* const cost = costs.data();
  int* const prev = previous.data();

  cost[g.start] = 0;
  ring[0].push_back(g.start);
  // Every open tile costs at most the largest weight more than the cost being settled, so a whole
  // turn of empty buckets means there is nothing left to settle.
  std::size_t empty = 0;
  for (std::int32_t d = 0; empty <= mask; ++d) {
    std::vector<int>& bucket = ring[static_cast<std::size_t>(d) & mask];
    if (bucket.empty()) {
      ++empty;
      continue;
    }
    empty = 0;
    if constexpr (!kZeroWeights) {
      // Every weight is at least 1, so settling this cost fills only other buckets and this one
      // can be walked as it stands.
      const int* const end = bucket.data() + bucket.size();
      for (const int* at = bucket.data(); at != end; ++at) {
        // Tiles of one cost lie scattered along the front of the search: what the tiles a few
        // places on will read is asked of memory now.
        if (end - at > kAhead) {
          __builtin_prefetch(&links[at[kAhead]]);
          __builtin_prefetch(&cost[at[kAhead]]);
        }
        const int u = *at;
        if (cost[u] != d) continue;  // reached more cheaply since it was put here
        for (const int v : links[u]) {
          if (static_cast<unsigned>(v) >= n) continue;
          const std::int32_t via = d + weight[v];
          if (via < cost[v]) {
            cost[v] = via;
            prev[v] = u;
            ring[static_cast<std::size_t>(via) & mask].push_back(v);
          } else if (via == cost[v] && u < prev[v]) {
            prev[v] = u;  // the same cost from a tile settled before
          }
        }
      }
    } else {
      std::erase_if(bucket, [&](int u) { return cost[u] != d; });
      std::sort(bucket.begin(), bucket.end());
      std::size_t next = 0;
      for (;;) {
        int u;
        if (!late.empty() && (next == bucket.size() || late.front() < bucket[next])) {
          std::pop_heap(late.begin(), late.end(), std::greater<>{});
          u = late.back();
          late.pop_back();
        } else if (next < bucket.size()) {
          u = bucket[next++];
        } else {
          break;
        }
        for (const int v : links[u]) {
          if (static_cast<unsigned>(v) >= n) continue;
          const std::int32_t w = weight[v];
          const std::int32_t via = d + w;
          if (via >= cost[v]) continue;  // a way of equal cost keeps the one found first
          cost[v] = via;
          prev[v] = u;
          if (w == 0) {
            late.push_back(v);
            std::push_heap(late.begin(), late.end(), std::greater<>{});
          } else {
            ring[static_cast<std::size_t>(via) & mask].push_back(v);
          }
        }
      }
    }
    bucket.clear();
  }
}

// --- the binary heap, for weights too large for buckets -----------------------------------------

// The open list holds (cost, tile) so that the heap orders equal costs by tile number. When every
// possible cost fits beside the tile number in 64 bits, the pair is packed into one integer.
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
void heapSearch(const BoardGraph& g, const Keys& keys, std::vector<std::uint64_t>& cost, std::vector<int>& previous) {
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

void heapSearch(const BoardGraph& g, std::int64_t maxWeight, CheapestPath& r, std::uint64_t& destination) {
  const std::size_t n = g.weights.size();
  constexpr std::uint64_t kUnknown = ~std::uint64_t{0};
  thread_local std::vector<std::uint64_t> cost;
  cost.assign(n, kUnknown);
  const unsigned tileBits = static_cast<unsigned>(std::bit_width(n));
  const unsigned costBits = 64u - tileBits;
  const std::uint64_t worst = static_cast<std::uint64_t>(maxWeight) * static_cast<std::uint64_t>(n);
  if (costBits < 64 && worst < (std::uint64_t{1} << costBits)) heapSearch(g, Packed{tileBits}, cost, r.previous);
  else heapSearch(g, Paired{}, cost, r.previous);
  for (std::size_t i = 0; i < n; ++i)
    if (cost[i] < static_cast<std::uint64_t>(kNoWay)) r.costs[i] = static_cast<std::int32_t>(cost[i]);
  destination = cost[static_cast<std::size_t>(g.destination)];
}

}  // namespace

CheapestPath findCheapestPath(const BoardGraph& g) {
  const std::size_t n = g.weights.size();
  CheapestPath r;
  r.costs.assign(n, kNoWay);
  r.previous.assign(n, -1);
  if (n == 0 || g.links.size() != n || g.start < 0 || static_cast<std::size_t>(g.start) >= n ||
      g.destination < 0 || static_cast<std::size_t>(g.destination) >= n)
    return r;

  // Entering a tile never pays back: a negative weight counts as 0 here (tiles never have one).
  // The start's own weight is never paid, so only the others' zeros change the order of settling.
  std::int32_t maxWeight = 0;
  bool negative = false;
  bool zero = false;
  for (std::size_t i = 0; i < n; ++i) {
    const std::int32_t w = g.weights[i];
    maxWeight = std::max(maxWeight, w);
    negative |= w < 0;
    zero |= w <= 0 && i != static_cast<std::size_t>(g.start);
  }
  BoardGraph clamped;
  const BoardGraph* graph = &g;
  if (negative) {
    clamped = g;
    for (auto& w : clamped.weights) w = std::max(w, 0);
    graph = &clamped;
  }

  const std::int64_t worst = static_cast<std::int64_t>(maxWeight) * static_cast<std::int64_t>(n);
  std::int64_t destination = -1;
  if (maxWeight <= kMaxBucketWeight && worst + 2 * kMaxBucketWeight < kNoWay) {
    if (zero) bucketSearch<true>(*graph, maxWeight, r.costs, r.previous);
    else bucketSearch<false>(*graph, maxWeight, r.costs, r.previous);
    const std::int32_t c = r.costs[static_cast<std::size_t>(g.destination)];
    if (c != kNoWay) destination = c;
  } else {
    std::uint64_t full = 0;
    heapSearch(*graph, maxWeight, r, full);
    if (full != ~std::uint64_t{0}) destination = static_cast<std::int64_t>(full);
  }
  r.previous[static_cast<std::size_t>(g.start)] = -1;
  r.fullCost = destination;
  r.cost = r.costs[static_cast<std::size_t>(g.destination)];
  if (!r.reachable()) return r;
  for (int at = g.destination; at != g.start;) {
    at = r.previous[static_cast<std::size_t>(at)];
    r.path.push_back(at);
  }
  return r;
}

}  // namespace levels
