// What each power-up does to the real play scene after the match has started, and for how long.

#include <gtest/gtest.h>

#include <vector>

#include "actors/Enemy.h"
#include "engine/Audio.h"
#include "engine/Rendering.h"
#include "match/GestTimer.h"
#include "progress/SoundManager.h"
#include "PowerUpMatch.h"

namespace {

using powerups_test::livello;
using powerups_test::PowerUpMatch;
using Kind = scenes::SimMove::Kind;

// Effects are seen only when a frame runs, so one may appear up to this much after its due time.
constexpr double kFrame = 1.0 / 30.0;

// The power-ups share this one source, so the name of its clip tells which of them played last.
engine::AudioSource& powerUpSound(PowerUpMatch& m) {
  return *m.world().findWithTag("SoundManager")->getComponent<progress::SoundManager>()->audioSourcePowerUp;
}

TEST(PowerUpEffects, KillStrikesEveryEnemyAndTheirTilesAreFreedWhenTheyFall) {
  // One enemy each on tiles 4, 6 and 2; the one on tile 2 is the elephant, whose tile ends
  // differently.
  PowerUpMatch m(livello("PK", "B-4,Z-6,E-2"), {{"powKillEnemy", 1}});
  m.until(3.6);
  for (int t : {4, 6, 2}) ASSERT_TRUE(m.tile(t)->occupata) << "enemy on tile " << t;
  ASSERT_TRUE(m.press(0));
  const double t0 = m.now();
  std::size_t strikes = 0;
  // Counts by name over all objects, adding each comparison as 0 or 1.
  for (auto* o : m.world().allObjects()) strikes += o->name() == "Fulmine";
  EXPECT_EQ(strikes, 3u) << "a lightning on each enemy";
  // The enemies count as dead at once, in the same step as the press, while their bodies and tiles
  // follow later.
  for (auto& e : m.player().lstEnemy) EXPECT_FALSE(e->getComponent<actors::Enemy>()->nemicoInVita);
  EXPECT_EQ(powerUpSound(m).clip()->name, "powerup-kill");

  // This wait and the next, to 1.6 s, enclose the moment of the fall at 1.5 s, so both a tile
  // freed too early and one freed too late are caught.
  m.until(t0 + 1.45);
  for (int t : {4, 6, 2}) EXPECT_TRUE(m.tile(t)->occupata) << "the bodies lie on their tiles until 1.5 s " << t;
  m.until(t0 + 1.6);
  EXPECT_FALSE(m.tile(4)->occupata);
  EXPECT_FALSE(m.tile(6)->occupata);
  EXPECT_TRUE(m.tile(2)->occupata) << "under the elephant the tile falls away instead";
  // The elephant falls through at 1.5 s and its tile goes 3 s later, at 4.5 s, which the waits to
  // 4.45 s and 4.6 s enclose. From then on looking the tile up gives null.
  m.until(t0 + 4.45);
  EXPECT_NE(m.tile(2), nullptr);
  m.until(t0 + 4.6);
  EXPECT_EQ(m.tile(2), nullptr) << "3 s after the elephant fell through";

  // The way through the freed tile is open: the character steps right onto tile 3 and then 4.
  ASSERT_TRUE(m.sim->swipe(Kind::Right));
  // Tile 4 lies one step up from tile 3, and the enemy stood on it until it was freed.
  ASSERT_TRUE(m.sim->swipe(Kind::Up));
  m.sim->wait(1.0);
  EXPECT_EQ(m.player().piastrellaAttuale->idPiastrella, 4);
  m.until(t0 + 5.1);
  for (auto& e : m.player().lstEnemy) EXPECT_FALSE(e->activeSelf()) << "gone 5 s after their death";
}

TEST(PowerUpEffects, LightFadesTheGeneralLightInOnANightLevel) {
  PowerUpMatch m(livello("PL", "", 0.f, "LOFF"), {{"powLuci", 1}});
  auto& general = *m.world().find("LuceGenerale")->getComponent<engine::Light>();
  m.until(7.0);
  ASSERT_EQ(general.intensity, 0.f) << "a night level lights the blue light, not the general one";
  ASSERT_TRUE(m.press(0));
  const double t0 = m.now();
  EXPECT_EQ(powerUpSound(m).clip()->name, "powerup-light");
  m.until(t0 + 0.45);
  EXPECT_EQ(general.intensity, 0.f) << "the fade starts half a second later";
  m.until(t0 + 1.0);
  // Half a second into the fade the light must be partly up, which rules out a sudden switch to
  // full.
  const float midway = general.intensity;
  EXPECT_GT(midway, 0.f);
  EXPECT_LT(midway, 0.9f);
  m.until(t0 + 2.6);
  // The fade may stop slightly short of 1, so a range is accepted here; the exact comparison below
  // then shows that it has really stopped.
  EXPECT_GT(general.intensity, 0.95f);
  EXPECT_LE(general.intensity, 1.f);
  const float reached = general.intensity;
  m.until(t0 + 5.0);
  EXPECT_EQ(general.intensity, reached) << "and then it stays";
}

TEST(PowerUpEffects, WeightHalvesEveryTileOneAfterTheOtherWithAFlash) {
  PowerUpMatch m(livello("PP"), {{"powPeso", 1}});
  m.until(3.7);
  std::vector<int> before;
  std::vector<engine::Color> labelBefore;
  for (int i = 0; i < 9; ++i) {
    // Weights and label colours are kept per tile, because each tile is checked against its own
    // earlier state and the label must get its own colour back.
    before.push_back(m.tile(i)->pesoPiastrella);
    labelBefore.push_back(m.tile(i)->lblPesoPiastrella->color);
  }
  const int energy = m.player().energia;
  ASSERT_TRUE(m.press(0));
  const double t0 = m.now();

  // Frame by frame: when each tile turns blue with its weight halved, and when it turns white.
  std::vector<double> lit(9, -1.0), unlit(9, -1.0);
  // In the two lists above, and in soundEnd below, -1 means not seen yet, so only the first frame
  // of each change is recorded.
  bool looped = false;
  double soundEnd = -1.0;
  // The last tile turns white at 0.2 + 8 * 0.05 + 0.25 = 0.85 s, so 1.2 s covers the whole
  // sequence.
  while (m.now() < t0 + 1.2) {
    m.frame();
    for (int i = 0; i < 9; ++i) {
      auto& tile = *m.tile(i);
      // The blue flash, the halved weight and the green label must all be there in the same frame.
      if (lit[i] < 0 && tile.meshPiastrella->color == engine::Color::blue()) {
        lit[i] = m.now() - t0;
        EXPECT_EQ(tile.pesoPiastrella, before[static_cast<std::size_t>(i)] / 2) << i;
        EXPECT_EQ(tile.lblPesoPiastrella->color, engine::Color::green()) << i;
      }
      // White counts only after the tile has been seen blue, otherwise a tile that was white from
      // the start would be recorded as finished.
      if (lit[i] >= 0 && unlit[i] < 0 && tile.meshPiastrella->color == engine::Color::white()) {
        unlit[i] = m.now() - t0;
        EXPECT_EQ(tile.lblPesoPiastrella->color, labelBefore[static_cast<std::size_t>(i)]) << i;
      }
      if (lit[i] < 0) {
        EXPECT_EQ(tile.pesoPiastrella, before[static_cast<std::size_t>(i)]) << "not before its flash " << i;
      }
    }
    auto& sound = powerUpSound(m);
    // The first silent frame is taken as the end, so the sound must already be playing in the
    // first frame after the press; a late start would give an end far below 0.7 s.
    if (sound.isPlaying()) looped = looped || (sound.loop() && sound.clip()->name == "powerup-weight");
    else if (soundEnd < 0) soundEnd = m.now() - t0;
  }
  for (int i = 0; i < 9; ++i) {
    // Tile 0 is due at 0.2 s and tile 8 at 0.6 s. The 1e-4 below absorbs rounding, and the upper
    // limit allows one frame of delay.
    const double due = 0.2 + 0.05 * i;
    EXPECT_GE(lit[i], due - 1e-4) << i;
    EXPECT_LT(lit[i], due + kFrame) << i;
    EXPECT_GE(unlit[i], due + 0.25 - 1e-4) << i;
    EXPECT_LT(unlit[i], due + 0.25 + kFrame) << i;
  }
  // Integer division drops the remainder, so a weight of 1 becomes free to step on.
  EXPECT_EQ(m.tile(1)->pesoPiastrella, 3) << "7 halves to 3";
  EXPECT_EQ(m.tile(2)->pesoPiastrella, 0) << "1 halves to 0";
  // The looping sound ends once every tile has flashed: 9 x 0.05 + 0.25 s after the press.
  EXPECT_TRUE(looped);
  EXPECT_GE(soundEnd, 0.7 - 1e-4);
  EXPECT_LT(soundEnd, 0.7 + kFrame);

  // The character pays the halved weight.
  ASSERT_TRUE(m.sim->swipe(Kind::Up));
  m.sim->wait(1.0);
  // Tile 1 now costs 3 instead of 7.
  EXPECT_EQ(m.player().energia, energy - 3);
}

TEST(PowerUpEffects, TimeLockShowsInfinityAndTheTimerNeverBitesAgain) {
  // A 2 s timer; a second's hesitation after its start at 4.5 s, then a long one.
  for (bool lock : {false, true}) {
    SCOPED_TRACE(lock ? "locked" : "not locked");
    PowerUpMatch m(livello("PT", "", 2.f), {{"powTimer", 1}});
    // The timer has run for 1 s of its 2 s here, so the lock comes before it has taken any energy.
    m.until(5.5);
    const int energy = m.player().energia;
    if (lock) {
      ASSERT_TRUE(m.press(0));
      EXPECT_EQ(powerUpSound(m).clip()->name, "powerup-timelock");
    }
    auto& timer = *m.player().gestTimer;
    // Stands still for 6.5 s, well beyond the 2 s limit.
    m.until(12.0);
    ASSERT_TRUE(m.sim->swipe(Kind::Up));  // the end of a move restarts the timer, unless locked
    m.sim->wait(10.0);
    // Takes off the price of the one step, so what remains is the energy the timer took: a total
    // drop of 7 gives 0.
    const int lost = energy - m.player().energia - 7;  // tile 1 weighs 7
    if (lock) {
      EXPECT_EQ(lost, 0);
      EXPECT_EQ(timer.lblTimeRestante->text, "\xE2\x88\x9E");
      EXPECT_TRUE(timer.tempoInfinito);
    } else {
      // Shows that these same waits do cost energy without the lock; otherwise the 0 in the locked
      // case would prove nothing.
      EXPECT_GT(lost, 3) << "the control: without the lock the timer takes energy";
    }
  }
}

}  // namespace
