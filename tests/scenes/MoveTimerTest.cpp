// The move timer on the real play scene: it starts at 4.5 s, costs one energy at each timeout, tests
// the timeout before counting down, pauses during a move and never bites on a level without it.

#include <gtest/gtest.h>

#include "actors/Player.h"
#include "engine/World.h"
#include "engine/ui/Widgets.h"
#include "levels/GameManager.h"
#include "levels/JSLevel.h"
#include "match/GestTimer.h"
#include "scenes/MatchSimulation.h"

namespace {

// Every test calls open() first: sim is null until then, and timer(), player() and shown() all
// dereference it.
struct MoveTimer : ::testing::Test {
  std::unique_ptr<scenes::MatchSimulation> sim;
  void open(float timeToMove) {
    scenes::SimOptions o;
    // A 3 x 3 board whose cheapest way costs 4; the 500 % bonus makes that 4 x 6 = 24 energy, so a
    // few timeouts cannot end the match.
    o.levelsText = levels::JSLevel(1, 9, "S-V-0,V-1,V-1,V-1,V-1,V-1,V-1,V-1,D-V-1", 500, timeToMove, "", "", "").toJson();
    sim = std::make_unique<scenes::MatchSimulation>(o);
    std::string error;
    ASSERT_TRUE(sim->load(error)) << error;
  }
  match::GestTimer& timer() {
    // Walks every object because the timer's own may be inactive, as it is on a level with no time
    // per move.
    for (auto* o : sim->world().allObjects())
      if (auto* t = o->getComponent<match::GestTimer>()) return *t;
    throw std::runtime_error("no timer");
  }
  actors::Player& player() { return *sim->player(); }
  std::string shown() { return timer().lblTimeRestante->text; }
};

TEST_F(MoveTimer, StandingStillCostsOneEnergyAtEachTimeoutAndTheCountRestarts) {
  open(2.f);
  sim->wait(4.4);
  EXPECT_FALSE(timer().isStarted);
  EXPECT_EQ(shown(), "2") << "the full time, shown before the count starts";
  sim->wait(0.2);
  ASSERT_TRUE(timer().isStarted);
  const int energy = player().energia;
  // Frames after the start at 4.5 s: 2 s of count-down is 60 frames at 30 fps.
  int frame = 0;
  // The cap of 200 frames ends the loop if the count never runs down.
  while (timer().timeRestante >= 0.f && frame < 200) {
    sim->wait(1.0 / 30.0);
    ++frame;
  }
  EXPECT_EQ(shown(), "1") << "the frame that first goes below 0 still shows 1";
  EXPECT_EQ(player().energia, energy) << "the penalty comes on the next frame";
  sim->wait(1.0 / 30.0);
  EXPECT_EQ(player().energia, energy - 1);
  // The penalty frame refills the count and then takes its own 1/30 s off.
  EXPECT_NEAR(timer().timeRestante, 2.f - 1.f / 30.f, 1e-3f) << "counting again from the full time";
  // 4.1 s is 123 frames; a full cycle takes about 61, so two more penalties fit and a third does
  // not.
  sim->wait(4.1);
  EXPECT_EQ(player().energia, energy - 3) << "three timeouts, three energy";
}

TEST_F(MoveTimer, AMovePausesTheCountAndItsEndRestartsItFull) {
  open(3.f);
  sim->wait(5.5);
  // One second has been counted off the 3 s, so a value above 2.7 later can only come from a
  // refill.
  ASSERT_LT(timer().timeRestante, 2.1f);
  ASSERT_TRUE(sim->swipe(scenes::SimMove::Kind::Up));
  EXPECT_FALSE(timer().isStarted) << "paused while walking";
  EXPECT_TRUE(timer().ricaricaAnim);
  sim->wait(0.8);
  EXPECT_TRUE(timer().isStarted);
  EXPECT_GT(timer().timeRestante, 2.7f) << "restarted from the full time";
}

TEST_F(MoveTimer, ALevelWithoutATimerHasNoneVisibleAndNeverCostsEnergy) {
  open(0.f);
  sim->wait(4.0);
  EXPECT_FALSE(timer().gameObject().activeSelf());
  // Read after 3.5 s, when the match starts and the starting energy is set.
  const int energy = player().energia;
  sim->wait(20.0);
  EXPECT_EQ(player().energia, energy);
}

TEST_F(MoveTimer, TheTimeLockFreezesItForGood) {
  open(2.f);
  sim->wait(5.0);
  timer().tempoInfinito = true;
  timer().lblTimeRestante->text = "∞";
  const int energy = player().energia;
  // Even an explicit reset and start must not end the lock; unlocked, 10 s would hold several 2 s
  // timeouts.
  timer().resetTimer();
  timer().startCountDown();
  sim->wait(10.0);
  EXPECT_EQ(player().energia, energy);
  EXPECT_EQ(shown(), "∞");
}

}  // namespace
