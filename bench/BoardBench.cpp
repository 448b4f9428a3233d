// Building a board and letting its tiles find their neighbours, and how fast a whole match runs
// headless compared with real time.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "actors/Player.h"
#include "levels/GameManager.h"
#include "levels/JSLevel.h"
#include "scenes/MatchSimulation.h"

namespace {

// A square board of random tiles (1 to 10) with scattered holes that never wall a way off.
std::string boardLevel(int tiles, const std::string& enemies = "") {
  int side = 1;
  while ((side + 1) * (side + 1) <= tiles) ++side;
  std::string codes = "S-V-0";
  for (int i = 1; i < tiles - 1; ++i) codes += (i / side) % 2 == 1 && i % side % 4 == 2 ? ",N-0" : ",R-1-10";
  codes += ",D-V-5";
  return levels::JSLevel(1, tiles, codes, 10, 0.f, enemies, "", "").toJson();
}

// The bytes the heap has handed out and not had back.
double heapBytes() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd);
}

// From an empty world to a linked board: the scene build, the frames up to the neighbour search
// at 1 s, and the search itself. Measuring the heap and tearing the board down are not timed.
void BM_BoardSetupAndLinks(benchmark::State& state) {
  const int tiles = static_cast<int>(state.range(0));
  const std::string text = boardLevel(tiles);
  double grown = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    const double before = heapBytes();
    scenes::SimOptions o;
    o.levelsText = text;
    state.ResumeTiming();
    auto sim = std::make_unique<scenes::MatchSimulation>(o);
    std::string error;
    if (!sim->load(error) || !sim->gameManager()) {
      state.SkipWithError((error.empty() ? std::string("the board was not set up") : error).c_str());
      break;
    }
    sim->wait(1.0);
    benchmark::DoNotOptimize(sim->gameManager()->listPiastrelle.size());
    state.PauseTiming();
    grown = std::max(grown, heapBytes() - before);
    sim.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(tiles);
  state.counters["tiles"] = tiles;
  state.counters["bytesPerTile"] = grown / tiles;
  state.counters["secondsPerTile"] = benchmark::Counter(static_cast<double>(state.iterations()) * tiles,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BoardSetupAndLinks)->Arg(1024)->Arg(4096)->Arg(16384)->Arg(65536)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_BoardSetupAndLinks)->Arg(1048576)->Iterations(1)->Unit(benchmark::kMillisecond);

// A 60-second match on a 6 x 6 board with 25 enemies, the player walking back and forth: game
// seconds per wall second.
void BM_MatchSimulationSpeed(benchmark::State& state) {
  std::string enemies;
  for (int i = 0; i < 25; ++i) enemies += (i ? "," : "") + std::string(i % 3 == 0 ? "Z-" : "B-") + std::to_string(6 + i % 28);
  std::string codes = "S-V-0";
  for (int i = 1; i < 35; ++i) codes += ",V-1";
  codes += ",D-V-1";
  const std::string text = levels::JSLevel(1, 36, codes, 900, 0.f, enemies, "", "").toJson();
  double gameSeconds = 0.0;
  double wallSeconds = 0.0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    scenes::SimOptions o;
    o.levelsText = text;
    o.maxSeconds = 60.0;
    scenes::MatchSimulation sim(o);
    std::string error;
    if (!sim.load(error)) state.SkipWithError(error.c_str());
    sim.wait(3.6);
    for (int i = 0; sim.gameSeconds() < 60.0; ++i) {
      sim.swipe(i % 2 == 0 ? scenes::SimMove::Kind::Up : scenes::SimMove::Kind::Down);
      sim.wait(0.5);
    }
    gameSeconds += sim.gameSeconds();
    wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["gameSecondsPerWallSecond"] = gameSeconds / wallSeconds;
}
BENCHMARK(BM_MatchSimulationSpeed)->Unit(benchmark::kMillisecond);

}  // namespace
