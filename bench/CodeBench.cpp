// What reading a level costs for its size: a tile code of many nested prefixes, and a record's
// whole check. Both should grow in proportion to the text; the complexity fit says how they grow.

#include <benchmark/benchmark.h>

#include <string>

#include "levels/BoardCheck.h"
#include "levels/JSLevel.h"
#include "levels/WeightCode.h"

namespace {

// "D-F-S-D-F-S-...-V-5": prefixes nested `state.range(0)` deep.
void BM_ParseNestedWeightCode(benchmark::State& state) {
  std::string code;
  for (int i = 0; i < state.range(0); ++i) code += i % 2 ? "F-S-" : "D-";
  code += "V-5";
  for (auto _ : state) benchmark::DoNotOptimize(levels::parseWeightCode(code));
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * code.size()));
}
BENCHMARK(BM_ParseNestedWeightCode)->RangeMultiplier(4)->Range(16, 65536)->Complexity();

// The game's judgement of a record whose one code is that long: it is refused for its length,
// after a pass over the codes' lengths.
void BM_CheckRecordWithALongCode(benchmark::State& state) {
  std::string codes = "S-V-0,V-1,V-1,";
  for (int i = 0; i < state.range(0); ++i) codes += "D-";
  codes += "V-5";
  const levels::JSLevel level(1, 4, codes, 10, 0.f, "", "", "");
  for (auto _ : state) benchmark::DoNotOptimize(levels::problemiCostruzione(level));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CheckRecordWithALongCode)->RangeMultiplier(4)->Range(16, 65536)->Complexity();

}  // namespace
