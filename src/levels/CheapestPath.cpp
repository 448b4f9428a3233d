#include "levels/CheapestPath.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <functional>
#include <new>
#include <utility>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

namespace levels {
namespace {

// --- the bucket queue ---------------------------------------------------------------------------
//
// Weights are small integers, so the open tiles are kept in buckets by cost (Dial's method): the
// tiles still open all cost between the cost being settled and that plus the largest weight, so
// that many buckets used round and round hold them. Settling walks the costs upward.
//
// Entering a tile costs the same whichever tile it is entered from, and tiles are settled in order
// of cost, so the first way that reaches a tile is already its cheapest: a tile enters a bucket
// once, its cost never drops afterwards, and a later way can at best tie. Ties decide which of two
// equal ways is kept. The rule is: among the open tiles of the lowest cost, the lowest-numbered
// goes first, and a way of equal cost never replaces the one found first. Without weights of 0,
// every tile of a cost is known before the first of them is settled, so they go in ascending
// order and the way kept is the one from the lowest-numbered tile of the cost before: the bucket
// can be walked in any order, a tie taking the lower tile. With weights of 0, settling a tile can
// open another of the same cost, which may be numbered below tiles already settled; the bucket is
// then settled in the rule's exact order (sorted, with a small heap for the tiles it opens as it
// goes), and a tie never replaces the way found first.

// Boards whose weights, ored together, pass this go to the heap: the buckets would be many and
// mostly empty.
constexpr std::int64_t kMaxBucketWeight = 4096;
// From this many tiles on the board no longer stays in the nearest caches: a bucket's tiles are
// fetched ahead of their turn, and narrower buckets are walked without branches (below).
constexpr unsigned kFarTiles = 1u << 15;
// A bucket of this many tiles or more is walked without branching on what each link finds: in a
// narrow one the branches are cheaper than the extra pass that sorts the new tiles into buckets.
// On a board beyond the nearest caches a guess gone wrong also holds up the fetches of the links
// after it, so the walk without branches pays from fewer tiles on.
constexpr std::size_t kWideBucket = 32;
constexpr std::size_t kWideBucketFar = 12;
// How many places ahead in a bucket the links, and then the neighbours' ways, are fetched.
constexpr std::size_t kFarLinks = 8;
constexpr std::size_t kFarWays = 4;

// The open tiles of one cost: the first, one past the last, and the end of the room there is. One
// to a cache line, so that finding a cost's bucket is a single shift.
struct alignas(64) Bucket {
  int* first = nullptr;
  int* last = nullptr;
  int* end = nullptr;
  std::vector<int> store;

  std::size_t size() const { return static_cast<std::size_t>(last - first); }
  void put(int tile) {
    if (last == end) [[unlikely]] {
      const std::size_t used = size();
      store.resize(std::max<std::size_t>(64, 2 * store.size()));
      first = store.data();
      last = first + used;
      end = first + store.size();
    }
    *last++ = tile;
  }
};

// How a tile was first reached: the cost of the tile it was reached from and that tile. Without
// weights of 0 the first way to a tile is its cheapest (see above), so its cost is that cost plus
// its own weight and need not be kept apart; a neighbour looked at again needs only this one entry
// to tell whether it is new and whether the way ties with the first. Side by side, so that one
// fetch from memory brings both.
struct Way {
  std::int32_t from;  // kNoWay while the tile is unknown
  int prev;
};

// The ways of every tile. On a large board the search reaches all over them, a few entries on each
// page, so they are asked of the system in large pages where it has them: far fewer of the page
// translations the processor keeps at hand are then needed.
class WayStore {
 public:
  WayStore() = default;
  WayStore(const WayStore&) = delete;
  WayStore& operator=(const WayStore&) = delete;
  ~WayStore() { std::free(ways_); }
  Way* data() { return ways_; }
  // Makes room for count ways, all unknown.
  void assign(std::size_t count, Way unknown) {
    if (count > capacity_) {
      std::free(ways_);
      ways_ = nullptr;
      capacity_ = 0;
      std::size_t bytes = count * sizeof(Way);
      void* room = nullptr;
      if (bytes >= kLargeFrom) {
        bytes = (bytes + kLargePage - 1) / kLargePage * kLargePage;
        room = std::aligned_alloc(kLargePage, bytes);
#ifdef MADV_HUGEPAGE
        if (room != nullptr) madvise(room, bytes, MADV_HUGEPAGE);
#endif
      } else {
        room = std::malloc(bytes);
      }
      if (room == nullptr) throw std::bad_alloc();
      ways_ = static_cast<Way*>(room);
      capacity_ = bytes / sizeof(Way);
    }
    std::fill(ways_, ways_ + count, unknown);
  }

 private:
  static constexpr std::size_t kLargePage = std::size_t{2} << 20;
  static constexpr std::size_t kLargeFrom = 4 * kLargePage;
  Way* ways_ = nullptr;
  std::size_t capacity_ = 0;
};

// Kept from one search to the next on the same thread, so that a search allocates nothing once
// the buckets have grown to the boards it is given.
struct Ring {
  std::vector<Bucket> buckets;
  std::vector<int> late;     // a min-heap: tiles opened at the cost being settled
  std::vector<int> reached;  // the tiles first reached while a wide bucket is settled
  WayStore ways;
  std::size_t cleanWays = 0;  // how many of the ways, from the first, are known to be unknown
  Bucket* prepare(std::size_t count) {
    if (buckets.size() < count) buckets.resize(count);
    for (std::size_t i = 0; i < count; ++i) buckets[i].last = buckets[i].first;
    late.clear();
    return buckets.data();
  }
};

// Settles every tile the start reaches when no tile but the start weighs 0. way has two entries
// past the last tile: way[n] stands for every empty neighbour slot in a wide bucket (it is known,
// and from a cost no bucket has) and way[n + 1] takes what is not kept. The start is known from
// that same cost of -1, so that no way to it counts.
void settleWithoutZeros(const BoardGraph& g, std::size_t mask, Bucket* ring, std::vector<int>& reached, Way* way) {
  const auto n = static_cast<unsigned>(g.weights.size());
  const std::int32_t* const weight = g.weights.data();
  const std::array<int, 4>* const links = g.links.data();
  const unsigned spare = n + 1;
  const bool farAhead = n >= kFarTiles;
  const std::size_t wide = n >= kFarTiles ? kWideBucketFar : kWideBucket;
  way[n] = Way{-1, -1};
  way[g.start] = Way{-1, -1};
  ring[0].put(g.start);
  std::size_t open = 1;
  for (std::int32_t d = 0; open != 0; ++d) {
    Bucket& bucket = ring[static_cast<std::size_t>(d) & mask];
    const std::size_t count = bucket.size();
    if (count == 0) continue;
    open -= count;
    // Every weight but the start's is at least 1, so settling this cost fills only other buckets
    // and this one can be walked as it stands. A tile looked at again was reached from this cost
    // or a lower one; only from this one is the way a tie, and the lower tile keeps it.
    const int* const tiles = bucket.first;
    if (count < wide) {
      for (std::size_t k = 0; k < count; ++k) {
        const int u = tiles[k];
        const std::array<int, 4>& out = links[u];
#pragma GCC unroll 4
        for (std::size_t s = 0; s < 4; ++s) {
          const auto v = static_cast<unsigned>(out[s]);
          if (v >= n) continue;
          const std::int32_t f = way[v].from;
          if (f == kNoWay) {
            way[v] = Way{d, u};
            ring[static_cast<std::size_t>(d + weight[v]) & mask].put(static_cast<int>(v));
            ++open;
          } else if (f == d && u < way[v].prev) {
            way[v].prev = u;
          }
        }
      }
      bucket.last = bucket.first;
      continue;
    }
    if (reached.size() < 4 * count) reached.resize(8 * count);
    int* const fresh = reached.data();
    std::size_t m = 0;
    for (std::size_t k = 0; k < count; ++k) {
      if (farAhead) {
        // Tiles of one cost lie scattered along the front of the search: what the tiles a few
        // places on will read is asked of memory now, their links first and then their
        // neighbours' ways. The weights are left to come when asked: only the few neighbours
        // reached for the first time need theirs, and fetching all of them crowds out the rest.
        if (k + kFarLinks < count) __builtin_prefetch(&links[tiles[k + kFarLinks]]);
        if (k + kFarWays < count) {
          const std::array<int, 4>& ahead = links[tiles[k + kFarWays]];
#pragma GCC unroll 4
          for (std::size_t s = 0; s < 4; ++s) {
            const auto raw = static_cast<unsigned>(ahead[s]);
            const unsigned inside = 0u - static_cast<unsigned>(raw < n);
            __builtin_prefetch(&way[raw & inside]);
          }
        }
      }
      const int u = tiles[k];
      const std::array<int, 4>& out = links[u];
#pragma GCC unroll 4
      for (std::size_t s = 0; s < 4; ++s) {
        // Whether a neighbour is reached for the first time is as likely as not in a wide
        // bucket, so no branch hangs on it: an empty slot reads the entry at n, which is known,
        // and what is not kept is written to the entry past it, which nothing reads.
        const auto raw = static_cast<unsigned>(out[s]);
        const unsigned inside = 0u - static_cast<unsigned>(raw < n);
        const unsigned v = n ^ ((raw ^ n) & inside);
        const std::int32_t f = way[v].from;
        const unsigned firstMask = 0u - static_cast<unsigned>(f == kNoWay);
        const unsigned to = spare ^ ((v ^ spare) & firstMask);
        way[to] = Way{d, u};
        if (f == d && u < way[v].prev) [[unlikely]] way[v].prev = u;
        fresh[m] = static_cast<int>(v);
        m += firstMask & 1u;
      }
    }
    for (std::size_t k = 0; k < m; ++k) {
      const int v = fresh[k];
      ring[static_cast<std::size_t>(d + weight[v]) & mask].put(v);
    }
    open += m;
    bucket.last = bucket.first;
  }
}

// Settles every tile the start reaches in the exact order of the rule, weights of 0 included.
void settleWithZeros(const BoardGraph& g, std::size_t mask, Bucket* ring, std::vector<int>& late, std::int32_t* cost,
                     int* prev) {
  const auto n = static_cast<unsigned>(g.weights.size());
  const std::int32_t* const weight = g.weights.data();
  const std::array<int, 4>* const links = g.links.data();
  cost[g.start] = 0;
  ring[0].put(g.start);
  std::size_t open = 1;
  for (std::int32_t d = 0; open != 0; ++d) {
    Bucket& bucket = ring[static_cast<std::size_t>(d) & mask];
    const std::size_t count = bucket.size();
    if (count == 0) continue;
    open -= count;
    int* const tiles = bucket.first;
    std::sort(tiles, tiles + count);
    std::size_t next = 0;
    for (;;) {
      int u;
      if (!late.empty() && (next == count || late.front() < tiles[next])) {
        std::pop_heap(late.begin(), late.end(), std::greater<>{});
        u = late.back();
        late.pop_back();
      } else if (next < count) {
        u = tiles[next++];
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
          ring[static_cast<std::size_t>(via) & mask].put(v);
          ++open;
        }
      }
    }
    bucket.last = bucket.first;
  }
}

// Each tile's cost and previous tile from the way it was first reached, leaving the way unknown
// for the next search. The arrays never overlap, which lets the loop go several tiles a step; kept
// out of line, since the compiler forgets that once the loop is inlined.
[[gnu::noinline]] void readOut(Way* __restrict way, const std::int32_t* __restrict weight, std::size_t n,
                               std::int32_t* __restrict cost, int* __restrict prev) {
  for (std::size_t i = 0; i < n; ++i) {
    const std::int32_t from = way[i].from;
    const std::uint32_t sum = static_cast<std::uint32_t>(from) + static_cast<std::uint32_t>(weight[i]);
    cost[i] = from == kNoWay ? kNoWay : static_cast<std::int32_t>(sum);
    prev[i] = way[i].prev;
    way[i].from = kNoWay;
    way[i].prev = -1;
  }
}

// Fills cost and prev, n entries each, for every tile.
void bucketSearch(const BoardGraph& g, std::int32_t maxWeight, bool zeros, std::int32_t* cost, int* prev) {
  thread_local Ring ring;
  const std::size_t n = g.weights.size();
  // A power of two at least one more than the largest weight: a cost's bucket is its low bits.
  const std::size_t mask = std::bit_ceil(static_cast<std::size_t>(maxWeight) + 1) - 1;
  Bucket* const buckets = ring.prepare(mask + 1);
  if (zeros) {
    std::fill(cost, cost + n, kNoWay);
    std::fill(prev, prev + n, -1);
    settleWithZeros(g, mask, buckets, ring.late, cost, prev);
    return;
  }
  // Two entries past the last tile: the stand-in for an empty slot and the one nobody reads. The
  // ways are left unknown after each search, as they are read out, so the next one need not
  // clear them; a search cut short leaves them to be cleared.
  const std::size_t clean = ring.cleanWays;
  ring.cleanWays = 0;
  if (clean < n + 2) ring.ways.assign(n + 2, Way{kNoWay, -1});
  Way* const way = ring.ways.data();
  settleWithoutZeros(g, mask, buckets, ring.reached, way);
  readOut(way, g.weights.data(), n, cost, prev);
  cost[g.start] = 0;
  way[n] = way[n + 1] = Way{kNoWay, -1};
  ring.cleanWays = std::max(clean, n + 2);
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

void findCheapestPath(const BoardGraph& g, CheapestPath& r) {
  const std::size_t n = g.weights.size();
  r.cost = kNoWay;
  r.fullCost = -1;
  r.path.clear();
  if (n == 0 || g.links.size() != n || g.start < 0 || static_cast<std::size_t>(g.start) >= n ||
      g.destination < 0 || static_cast<std::size_t>(g.destination) >= n) {
    r.costs.assign(n, kNoWay);
    r.previous.assign(n, -1);
    return;
  }
  // Each search writes every entry.
  r.costs.resize(n);
  r.previous.resize(n);

  // Entering a tile never pays back: a negative weight counts as 0 here (tiles never have one).
  // The start's own weight is never paid, so only the others' zeros change the order of settling.
  // One pass of bitwise ors tells both, and bounds the largest weight from above by a number with
  // the same highest bit, which is all the buckets need to know.
  const auto start = static_cast<std::size_t>(g.start);
  const std::int32_t* const w = g.weights.data();
  std::uint32_t others = 0;   // the others' bits
  std::uint32_t lessOne = 0;  // the bits of each other weight less one: the top one shows a 0
  for (std::size_t i = 0; i < start; ++i) {
    others |= static_cast<std::uint32_t>(w[i]);
    lessOne |= static_cast<std::uint32_t>(w[i]) - 1u;
  }
  for (std::size_t i = start + 1; i < n; ++i) {
    others |= static_cast<std::uint32_t>(w[i]);
    lessOne |= static_cast<std::uint32_t>(w[i]) - 1u;
  }
  constexpr std::uint32_t kSign = 0x80000000u;
  const bool negative = ((others | static_cast<std::uint32_t>(w[start])) & kSign) != 0;
  const bool zero = ((others | lessOne) & kSign) != 0;
  BoardGraph clamped;
  const BoardGraph* graph = &g;
  std::uint32_t heaviest = others | static_cast<std::uint32_t>(w[start]);
  if (negative) {
    clamped = g;
    heaviest = 0;
    for (auto& weight : clamped.weights) {
      weight = std::max(weight, 0);
      heaviest |= static_cast<std::uint32_t>(weight);
    }
    graph = &clamped;
  }
  const auto maxWeight = static_cast<std::int32_t>(heaviest);  // at least the largest weight

  const std::int64_t worst = static_cast<std::int64_t>(maxWeight) * static_cast<std::int64_t>(n);
  std::int64_t destination = -1;
  if (maxWeight <= kMaxBucketWeight && worst + 2 * kMaxBucketWeight < kNoWay) {
    bucketSearch(*graph, maxWeight, zero, r.costs.data(), r.previous.data());
    const std::int32_t c = r.costs[static_cast<std::size_t>(g.destination)];
    if (c != kNoWay) destination = c;
  } else {
    std::fill(r.costs.begin(), r.costs.end(), kNoWay);
    std::fill(r.previous.begin(), r.previous.end(), -1);
    std::uint64_t full = 0;
    heapSearch(*graph, maxWeight, r, full);
    if (full != ~std::uint64_t{0}) destination = static_cast<std::int64_t>(full);
  }
  r.previous[start] = -1;
  r.fullCost = destination;
  r.cost = r.costs[static_cast<std::size_t>(g.destination)];
  if (!r.reachable()) return;
  for (int at = g.destination; at != g.start;) {
    at = r.previous[static_cast<std::size_t>(at)];
    r.path.push_back(at);
  }
}

CheapestPath findCheapestPath(const BoardGraph& g) {
  CheapestPath r;
  findCheapestPath(g, r);
  return r;
}

}  // namespace levels
