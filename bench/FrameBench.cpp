// Cost of one headless frame of the engine under a load like a busy play scene: many active
// components, bodies resting on a tile floor, pending delayed calls and running routines.

#include <benchmark/benchmark.h>

#include "engine/HeadlessRuntime.h"
#include "engine/Smoothing.h"

namespace {

using engine::GameObject;
using engine::Vec3;
using engine::World;

// A component with a little per-frame work, like the smoothing most of the game's actors do.
class Drifter : public engine::Component {
 public:
  float value = 0.f;

 protected:
  void update() override { value = engine::smooth::lerp(value, 10.f, 2.f * deltaTime()); }
};

// Keeps one delayed call pending at all times by rescheduling itself.
class Repeater : public engine::Component {
 public:
  float period = 1.f;

 protected:
  void start() override { arm(); }

 private:
  void arm() {
    invoke("tick", period, [this] { arm(); });
  }
};

class Looper : public engine::Component {
 protected:
  void start() override { startRoutine(loop()); }

 private:
  engine::Routine loop() {
    for (;;) {
      co_await engine::waitSeconds(0.5f);
      co_await engine::nextFrame();
    }
  }
};

void buildLoad(World& world, int components, int bodies, int calls, int routines) {
  world.construct([&] {
    constexpr int kSide = 6;
    for (int i = 0; i < kSide * kSide; ++i) {
      GameObject& tile = world.createObject("tile");
      tile.setPosition({3.5f * static_cast<float>(i / kSide + 1), 0.f, 3.5f * static_cast<float>(i % kSide + 1)});
      tile.addComponent<engine::BoxCollider>().size = {3.4f, 0.5f, 3.4f};
    }
    engine::Random r(3);
    for (int i = 0; i < bodies; ++i) {
      GameObject& b = world.createObject("body");
      b.setPosition({r.range(2.f, 22.f), 0.5f, r.range(2.f, 22.f)});
      b.addComponent<engine::BoxCollider>().size = {0.5f, 0.5f, 0.5f};
      b.addComponent<engine::Body>();
    }
    int made = 0;
    for (int i = 0; i < calls; ++i, ++made) {
      auto& rep = world.createObject("repeater").addComponent<Repeater>();
      rep.period = 0.5f + 0.01f * static_cast<float>(i);
    }
    for (int i = 0; i < routines; ++i, ++made) world.createObject("looper").addComponent<Looper>();
    for (; made < components; ++made) world.createObject("drifter").addComponent<Drifter>();
  });
}

void BM_Frame(benchmark::State& state) {
  engine::HeadlessRuntime rt;
  const int components = static_cast<int>(state.range(0));
  buildLoad(rt.world(), components, 200, 100, 50);
  rt.runSeconds(3.0);  // let the bodies settle and the schedules fill
  for (auto _ : state) rt.stepFrame();
  state.counters["components"] = static_cast<double>(rt.world().componentCount());
  state.counters["pendingCalls"] = static_cast<double>(rt.world().scheduler().pendingCalls());
  state.counters["routines"] = static_cast<double>(rt.world().scheduler().runningRoutines());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Frame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity();

// The same frame without bodies: how much of the cost above is physics.
void BM_FrameNoPhysics(benchmark::State& state) {
  engine::HeadlessRuntime rt;
  buildLoad(rt.world(), static_cast<int>(state.range(0)), 0, 100, 50);
  rt.runSeconds(1.0);
  for (auto _ : state) rt.stepFrame();
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FrameNoPhysics)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace
