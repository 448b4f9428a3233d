/*
 * Checks delayed calls and coroutine routines in two ways. The fixture tests step a World holding
 * two scripts and compare journal lines, many of them stamped with the frame number, with lines
 * worked out by hand. The model test drives a Scheduler directly on its own clock, gives the same
 * random operations to a plain list, and compares what both report and the order in which calls
 * run. Time moves only when a test advances it, by 1/30 s a frame, so no test waits on a real
 * clock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Recorder.h"
#include "engine/HeadlessRuntime.h"
#include "engine/Scheduler.h"

using engine::GameObject;
using engine::Routine;
using engine::World;
using testing_support::Journal;
using testing_support::Script;

namespace {

constexpr float kDt = 1.f / 30.f;

struct SchedulerFixture : ::testing::Test {
  World world;
  Script* a = nullptr;
  Script* b = nullptr;
  Journal j;

  void SetUp() override {
    world.construct([&] {
      a = &world.createObject("a").addComponent<Script>();
      b = &world.createObject("b").addComponent<Script>();
    });
  }
  // Frame on which each line was first written, counting the frames stepped here from 1.
  std::vector<int> frames;
  // lastFrame is an absolute frame number: after frame 1, stepUntil(10) takes nine steps, and a
  // frame already reached takes none.
  void stepUntil(int lastFrame) {
    for (int f = static_cast<int>(world.time().frame) + 1; f <= lastFrame; ++f) world.step(kDt);
  }
  // The frame is read when the call runs, not when it is scheduled, so the line shows when it ran.
  std::function<void()> note(std::string s) {
    return [this, s] { j.add(s + "@" + std::to_string(world.time().frame)); };
  }
};

TEST_F(SchedulerFixture, DelayedCallsRunOnTheFrameTheyFallDueInScaledTime) {
  world.step(kDt);  // frame 1, t = 0
  // At 30 frames per second frame n runs at t = (n - 1) / 30.
  a->invoke("x", 0.5f, note("0.5"));
  // A second call under a pending name does not replace the first; both x calls run.
  a->invoke("x", 0.8f, note("0.8"));
  a->invoke("y", 1.0f, note("1.0"));
  a->invoke("z", 3.5f, note("3.5"));
  a->invoke("now", 0.f, note("0"));
  stepUntil(120);
  // 0.5 s is 15 frames after frame 1, so frame 16; 0.8 s is 24 frames, 1.0 s is 30 and 3.5 s is
  // 105. A zero delay still waits for the next step, frame 2.
  EXPECT_EQ(j.lines, (std::vector<std::string>{"0@2", "0.5@16", "0.8@25", "1.0@31", "3.5@106"}));
}

TEST_F(SchedulerFixture, CancelByNameCancelsEveryPendingCallOfThatNameAndNothingElse) {
  world.step(kDt);
  a->invoke("muovi", 0.5f, note("a.muovi1"));
  a->invoke("muovi", 1.0f, note("a.muovi2"));
  a->invoke("fine", 1.0f, note("a.fine"));
  b->invoke("muovi", 0.5f, note("b.muovi"));
  EXPECT_TRUE(a->isInvoking("muovi"));
  EXPECT_TRUE(a->isInvoking());
  EXPECT_FALSE(a->isInvoking("other"));

  a->cancelInvoke("muovi");
  EXPECT_FALSE(a->isInvoking("muovi"));
  EXPECT_TRUE(a->isInvoking("fine"));
  EXPECT_TRUE(b->isInvoking("muovi")) << "another component's call of the same name stays";
  stepUntil(60);
  EXPECT_EQ(j.lines, (std::vector<std::string>{"b.muovi@16", "a.fine@31"}));
  EXPECT_FALSE(a->isInvoking());
}

TEST_F(SchedulerFixture, ACallMayCancelOthersOrRescheduleItselfWhileThePassRuns) {
  world.step(kDt);
  // Both due on the same frame; the first cancels the second.
  a->invoke("first", 0.1f, [&] {
    j.add("first");
    EXPECT_FALSE(a->isInvoking("first")) << "a running call no longer counts as pending";
    a->cancelInvoke("second");
    a->invoke("first", 0.f, [&] { j.add("again@" + std::to_string(world.time().frame)); });
  });
  a->invoke("second", 0.1f, [&] { j.add("second"); });
  stepUntil(10);
  // 0.1 s is three frames, so the first call runs at frame 4 and the one it makes at frame 5. The
  // second, due in the same pass, is cancelled before its turn.
  EXPECT_EQ(j.lines, (std::vector<std::string>{"first", "again@5"}))
      << "a call scheduled during the pass waits for the next frame";
}

TEST_F(SchedulerFixture, TimeScaleZeroHoldsDelayedCallsAndRoutineWaitsButNotFrameWaits) {
  world.step(kDt);
  a->invoke("held", 0.2f, note("held"));
  // The coroutine lambda captures nothing: its closure is a temporary that dies at the end of this
  // statement, while the coroutine's frame lives on and keeps the parameters. The journal and the
  // world go in by reference, so they must outlive the routine's use of them.
  a->startRoutine([](Journal& jj, World& w) -> Routine {
    co_await engine::waitSeconds(0.2f);
    jj.add("waited@" + std::to_string(w.time().frame));
  }(j, world));
  a->startRoutine([](Journal& jj, World& w) -> Routine {
    co_await engine::nextFrame();
    jj.add("frame@" + std::to_string(w.time().frame));
  }(j, world));
  world.setTimeScale(0.f);
  stepUntil(40);
  EXPECT_EQ(j.lines, (std::vector<std::string>{"frame@2"}));
  EXPECT_DOUBLE_EQ(world.time().time, 0.0);
  world.setTimeScale(1.f);
  stepUntil(60);
  // 0.2 s of scaled time from frame 40 on: 6 frames.
  EXPECT_EQ(j.lines, (std::vector<std::string>{"frame@2", "held@46", "waited@46"}));
}

TEST_F(SchedulerFixture, DestroyingTheOwnerCancelsItsCallsAndEndsItsRoutines) {
  world.step(kDt);
  bool destroyedFrameLocalRan = false;
  // Sits in the coroutine's frame beside a loop without end, so its destructor sets the flag only
  // when the frame itself is destroyed.
  struct Probe {
    bool* flag;
    ~Probe() { *flag = true; }
  };
  bool frameFreed = false;
  a->invoke("later", 1.f, [&] { destroyedFrameLocalRan = true; });
  a->startRoutine([](bool* freed) -> Routine {
    Probe p{freed};
    for (;;) co_await engine::nextFrame();
  }(&frameFreed));
  world.destroy(a->gameObject());
  world.step(kDt);
  EXPECT_TRUE(frameFreed) << "the routine's frame is destroyed with its component";
  // The call was due at frame 31; going on to 60 shows that it was dropped and not merely late.
  stepUntil(60);
  EXPECT_FALSE(destroyedFrameLocalRan);
  EXPECT_EQ(world.scheduler().pendingCalls(), 0u);
  EXPECT_EQ(world.scheduler().runningRoutines(), 0u);
}

Routine countdown(Journal& j, World& w, int polls) {
  for (int i = 0; i < polls; ++i) {
    co_await engine::waitSeconds(1.f);
    j.add("poll" + std::to_string(i) + "@" + std::to_string(w.time().frame));
  }
}

Routine outer(Journal& j, World& w) {
  j.add("outer.begin");
  co_await countdown(j, w, 2);
  j.add("outer.end@" + std::to_string(w.time().frame));
}

TEST_F(SchedulerFixture, RoutinesRunAtOnceToTheirFirstWaitAndMayAwaitOtherRoutines) {
  world.step(kDt);
  a->startRoutine(outer(j, world));
  EXPECT_EQ(j.lines, (std::vector<std::string>{"outer.begin"})) << "started at once";
  stepUntil(100);
  // The waits of 1 s end at frames 31 and 61, and the outer routine goes on in the very frame its
  // inner one finishes.
  EXPECT_EQ(j.lines, (std::vector<std::string>{"outer.begin", "poll0@31", "poll1@61", "outer.end@61"}));
  EXPECT_EQ(world.scheduler().runningRoutines(), 0u);
}

TEST_F(SchedulerFixture, WaitUntilIsCheckedEachFrameAndDeactivationStopsRoutines) {
  world.step(kDt);
  bool ready = false;
  auto id = a->startRoutine([](Journal& jj, bool& r) -> Routine {
    // The predicate reads the test's own flag by reference, so the flag has to outlive the wait.
    co_await engine::waitUntil([&r] { return r; });
    jj.add("ready");
  }(j, ready));
  stepUntil(5);
  EXPECT_TRUE(a->isRoutineRunning(id));
  ready = true;
  world.step(kDt);
  EXPECT_EQ(j.lines, (std::vector<std::string>{"ready"}));

  auto id2 = b->startRoutine([](Journal& jj) -> Routine {
    for (;;) {
      co_await engine::nextFrame();
      jj.add("tick");
    }
  }(j));
  world.step(kDt);
  // Takes effect at once, with no step between, so the tick count stays at the one from the step
  // before.
  b->gameObject().setActive(false);
  EXPECT_FALSE(b->isRoutineRunning(id2));
  stepUntil(20);
  EXPECT_EQ(j.count("tick"), 1);
}

TEST_F(SchedulerFixture, ARoutineMayStopItselfAndAnExceptionReachesTheFrame) {
  world.step(kDt);
  a->startRoutine([](Script& self, Journal& jj) -> Routine {
    co_await engine::nextFrame();
    self.stopAllRoutines();
    jj.add("after stop");  // runs on to the next wait, then ends
    co_await engine::nextFrame();
    jj.add("never");
  }(*a, j));
  stepUntil(5);
  EXPECT_EQ(j.lines, (std::vector<std::string>{"after stop"}));

  b->startRoutine([]() -> Routine {
    co_await engine::nextFrame();
    throw std::runtime_error("boom");
  }());
  // The throw comes after the first wait, so it leaves through step and not through startRoutine.
  // The routine is dropped with it, and the next step does not throw again.
  EXPECT_THROW(world.step(kDt), std::runtime_error);
  EXPECT_EQ(world.scheduler().runningRoutines(), 0u);
  EXPECT_NO_THROW(world.step(kDt));
}

}  // namespace

namespace {

// Thousands of calls scheduled, cancelled by name and by owner, and run, some of them scheduling
// and cancelling others while the pass runs, against a plain list kept by the rules: due calls
// run in order of due time, then of scheduling; one scheduled during a pass waits for the next.
struct Pending {
  std::uint64_t owner;
  std::string name;
  double due;
  // Rises with each call scheduled: it breaks ties between equal due times and marks calls made
  // during a pass.
  std::uint64_t seq;
  int label;
};

class Model {
 public:
  std::vector<Pending> calls;
  std::uint64_t nextSeq = 1;

  void invoke(std::uint64_t owner, const std::string& name, double due, int label) {
    calls.push_back({owner, name, due, nextSeq++, label});
  }
  void cancel(std::uint64_t owner, const std::string& name) {
    std::erase_if(calls, [&](const Pending& p) { return p.owner == owner && p.name == name; });
  }
  void cancelAll(std::uint64_t owner) {
    std::erase_if(calls, [&](const Pending& p) { return p.owner == owner; });
  }
  bool invoking(std::uint64_t owner, const std::string& name) const {
    return std::any_of(calls.begin(), calls.end(), [&](const Pending& p) { return p.owner == owner && p.name == name; });
  }
  bool invoking(std::uint64_t owner) const {
    return std::any_of(calls.begin(), calls.end(), [&](const Pending& p) { return p.owner == owner; });
  }
  // The next call to run at `now` in a pass begun with `passLimit`, taken out; -1 for none.
  int takeNext(double now, std::uint64_t passLimit) {
    // The whole list is scanned afresh each time, so whatever the last call cancelled is already
    // gone.
    auto best = calls.end();
    for (auto it = calls.begin(); it != calls.end(); ++it) {
      // A call numbered at or past the limit was made during this pass; with a limit of 10, call
      // 10 waits even if it is already due.
      if (it->seq >= passLimit || it->due > now) continue;
      if (best == calls.end() || it->due < best->due || (it->due == best->due && it->seq < best->seq)) best = it;
    }
    if (best == calls.end()) return -1;
    // Copied first, because erase leaves the iterator invalid.
    const int label = best->label;
    calls.erase(best);
    return label;
  }
};

// Each frame applies random operations to both sides, compares what they report, runs the
// scheduler's pass, then replays that pass on the model and compares the order.
TEST(SchedulerModel, RunsCancelsAndReportsExactlyAsThePlainRulesSay) {
  engine::Time clock;
  engine::Scheduler scheduler(clock);
  Model model;
  std::uint64_t rng = 12345;
  auto next = [&rng](std::uint64_t bound) {
    rng = rng * 6364136223846793005ull + 1442695040888963407ull;
    return (rng >> 33) % bound;
  };
  const std::string names[] = {"muovi", "fine", "trovaVicini"};
  // Plain labels stay far below this, so the two kinds never meet. 2^24 leaves 1 when divided by
  // 7, so a spawned label is no multiple of 7 and spawns nothing further: 7 becomes 16777223.
  constexpr int kSpawned = 1 << 24;  // a call made by a running call: its maker's label plus this
  constexpr std::uint64_t kOwners = 40;
  // What a running call does: some schedule another at once, some cancel calls of a name.
  auto spawns = [](int label) { return label % 7 == 0; };
  auto cancels = [](int label) { return label % 11 == 0; };
  auto ownerOf = [](int label) { return static_cast<std::uint64_t>(label % kOwners); };

  std::vector<int> ran;
  std::function<void(int)> run = [&](int label) {
    ran.push_back(label);
    if (spawns(label)) scheduler.invoke(ownerOf(label), names[label % 3], 0.f, [&run, label] { run(label + kSpawned); });
    // label % 3 and (label + 1) % 3 always differ, so a call does not cancel what it has just
    // spawned: 77 schedules names[2] and cancels names[0].
    if (cancels(label)) scheduler.cancel(ownerOf(label), names[(label + 1) % 3]);
  };
  int labels = 0;
  for (int frame = 0; frame < 400; ++frame) {
    // A burst now and then, as a board's setup schedules a call per tile.
    const int burst = frame % 100 == 0 ? 700 : static_cast<int>(next(12));
    for (int k = 0; k < burst; ++k) {
      const std::uint64_t owner = next(kOwners);
      const std::string& name = names[next(3)];
      switch (next(10)) {
        case 0:
          scheduler.cancel(owner, name);
          model.cancel(owner, name);
          break;
        case 1:
          scheduler.cancelAll(owner);
          model.cancelAll(owner);
          break;
        default: {  // delays on the frame grid and off it, so that due times tie and differ; a few long ones
          const float delay = static_cast<float>(next(next(10) == 0 ? 300 : 90)) / (next(2) == 0 ? 30.f : 47.f);
          const int label = labels++;
          scheduler.invoke(owner, name, delay, [&run, label] { run(label); });
          // The due time is summed in double from the same float delay the scheduler was given;
          // ties, and so the order, hang on the exact sum.
          model.invoke(owner, name, clock.time + static_cast<double>(delay), label);
        }
      }
    }
    if (frame % 100 == 1) {
      // Most owners go at once, as a scene's objects do, leaving the calls of a few.
      for (std::uint64_t owner = 0; owner < kOwners; ++owner) {
        // Every fourth owner is kept, 10 of 40, on the frame after a burst.
        if (owner % 4 == 0) continue;
        scheduler.cancelAll(owner);
        model.cancelAll(owner);
      }
    }
    for (std::uint64_t owner = 0; owner < kOwners; ++owner) {
      ASSERT_EQ(scheduler.isInvoking(owner), model.invoking(owner)) << "frame " << frame << " owner " << owner;
      for (const std::string& name : names)
        ASSERT_EQ(scheduler.isInvoking(owner, name), model.invoking(owner, name)) << "frame " << frame;
    }
    ASSERT_EQ(scheduler.pendingCalls(), model.calls.size()) << "frame " << frame;

    ran.clear();
    scheduler.runDueCalls();
    std::vector<int> expected;
    // Taken before the replay, so calls the model gains while replaying are numbered at or past it
    // and wait.
    const std::uint64_t passLimit = model.nextSeq;
    // The margin lets a call run when adding 1/30 again and again has left the clock a hair short
    // of its due time.
    const double now = clock.time + engine::kTimeEpsilon;
    for (int label = model.takeNext(now, passLimit); label >= 0; label = model.takeNext(now, passLimit)) {
      expected.push_back(label);
      if (spawns(label)) model.invoke(ownerOf(label), names[label % 3], clock.time, label + kSpawned);
      if (cancels(label)) model.cancel(ownerOf(label), names[(label + 1) % 3]);
    }
    ASSERT_EQ(ran, expected) << "frame " << frame;
    clock.time += 1.0 / 30.0;
    ++clock.frame;
  }
  // Calls with long delays may still be pending when the frames end, so the counts are compared
  // and not expected to be zero.
  EXPECT_EQ(scheduler.pendingCalls(), model.calls.size());
}

}  // namespace
