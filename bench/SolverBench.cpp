// The cheapest-path search on square boards from 64 to 1,048,576 tiles, side by side with Boost's
// Dijkstra and a breadth-first walk on the same graph, so the three can be compared as ratios
// within one run.

#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include <algorithm>
#include <map>

#include "engine/Random.h"
#include "levels/CheapestPath.h"

namespace {

// A board linked as tiles link themselves, with holes, forced tiles and weights 1 to 9.
levels::BoardGraph makeBoard(int side) {
  engine::Random r(11);
  const int n = side * side;
  levels::BoardGraph g;
  g.links.assign(static_cast<std::size_t>(n), {-1, -1, -1, -1});
  g.weights.resize(static_cast<std::size_t>(n));
  std::vector<bool> hole(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    g.weights[static_cast<std::size_t>(i)] = r.range(1, 10);
    hole[static_cast<std::size_t>(i)] = i != 0 && i != n - 1 && r.range(0, 10) == 0;
  }
  for (int i = 0; i < n; ++i) {
    if (hole[static_cast<std::size_t>(i)]) continue;
    const int row = i / side, col = i % side;
    const int cand[4] = {col + 1 < side ? i + 1 : -1, col > 0 ? i - 1 : -1, row > 0 ? i - side : -1,
                         row + 1 < side ? i + side : -1};
    const int forced = r.range(0, 20) == 0 ? r.range(0, 4) : -1;
    for (int d = 0; d < 4; ++d)
      if (cand[d] >= 0 && !hole[static_cast<std::size_t>(cand[d])] && (forced < 0 || forced == d))
        g.links[static_cast<std::size_t>(i)][static_cast<std::size_t>(d)] = cand[d];
  }
  g.start = 0;
  g.destination = n - 1;
  return g;
}

const levels::BoardGraph& board(int side) {
  static std::map<int, levels::BoardGraph> cache;
  auto it = cache.find(side);
  if (it == cache.end()) it = cache.emplace(side, makeBoard(side)).first;
  return it->second;
}

// The search into one answer kept across runs, as Boost's and the walk's below fill maps and
// arrays made once: the three are compared on the search alone.
void BM_CheapestPath(benchmark::State& state) {
  const auto& g = board(static_cast<int>(state.range(0)));
  levels::CheapestPath r;
  for (auto _ : state) {
    levels::findCheapestPath(g, r);
    benchmark::DoNotOptimize(r.cost);
  }
  state.SetComplexityN(static_cast<std::int64_t>(g.weights.size()));
  state.counters["tiles"] = static_cast<double>(g.weights.size());
}

// The same with a new answer every time, as a match asks for it once: what allocating and
// clearing the answer's costs and previous tiles adds.
void BM_CheapestPathFresh(benchmark::State& state) {
  const auto& g = board(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto r = levels::findCheapestPath(g);
    benchmark::DoNotOptimize(r.cost);
  }
  state.SetComplexityN(static_cast<std::int64_t>(g.weights.size()));
}

void BM_BoostDijkstra(benchmark::State& state) {
  const auto& g = board(static_cast<int>(state.range(0)));
  using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                      boost::property<boost::edge_weight_t, int>>;
  // The graph is built once, outside the timing; the search is what is compared.
  Graph bg(g.weights.size());
  for (std::size_t i = 0; i < g.links.size(); ++i)
    for (int j : g.links[i])
      if (j >= 0) boost::add_edge(i, static_cast<std::size_t>(j), g.weights[static_cast<std::size_t>(j)], bg);
  std::vector<int> dist(g.weights.size());
  std::vector<std::size_t> pred(g.weights.size());
  for (auto _ : state) {
    boost::dijkstra_shortest_paths(bg, static_cast<std::size_t>(g.start),
                                   boost::predecessor_map(pred.data()).distance_map(dist.data()));
    benchmark::DoNotOptimize(dist[static_cast<std::size_t>(g.destination)]);
  }
  state.SetComplexityN(static_cast<std::int64_t>(g.weights.size()));
}

// The floor for any exact search: a breadth-first walk of the same graph from the start, which
// visits every tile it reaches once and looks at each link once, with no order of costs to keep.
void BM_BreadthFirst(benchmark::State& state) {
  const auto& g = board(static_cast<int>(state.range(0)));
  const auto n = static_cast<unsigned>(g.weights.size());
  std::vector<int> hops(n);
  std::vector<int> queue(n);
  for (auto _ : state) {
    std::fill(hops.begin(), hops.end(), -1);
    std::size_t head = 0, tail = 0;
    hops[static_cast<std::size_t>(g.start)] = 0;
    queue[tail++] = g.start;
    while (head < tail) {
      const int u = queue[head++];
      for (int v : g.links[static_cast<std::size_t>(u)])
        if (static_cast<unsigned>(v) < n && hops[static_cast<std::size_t>(v)] < 0) {
          hops[static_cast<std::size_t>(v)] = hops[static_cast<std::size_t>(u)] + 1;
          queue[tail++] = v;
        }
    }
    benchmark::DoNotOptimize(hops[static_cast<std::size_t>(g.destination)]);
  }
  state.SetComplexityN(static_cast<std::int64_t>(n));
}

BENCHMARK(BM_CheapestPath)->Arg(8)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
BENCHMARK(BM_CheapestPathFresh)->Arg(8)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
BENCHMARK(BM_BoostDijkstra)->Arg(8)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oNLogN);
BENCHMARK(BM_BreadthFirst)->Arg(8)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

}  // namespace
