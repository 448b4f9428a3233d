// A swipe that cannot be made (the board's edge, a hole, against a tile's forced way, onto an
// enemy) costs nothing and moves nobody, but the player sees and hears it: the model nudges that
// way and back, and a knock plays.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "actors/Player.h"
#include "engine/Audio.h"
#include "engine/World.h"
#include "levels/JSLevel.h"
#include "levels/Piastrella.h"
#include "scenes/MatchSimulation.h"

namespace {

using Kind = scenes::SimMove::Kind;

TEST(RefusedMove, AnImpossibleSwipeNudgesAndKnocksAndCostsNothing) {
  // 3 x 3 boards, the character starting at tile 4 (the middle); up is +z (tile 5), right is +x
  // (tile 7), down tile 3, left tile 1.
  struct Case {
    const char* what;
    const char* codes;
    const char* enemies;
    Kind swipe;
  } cases[] = {
      {"a hole", "V-1,V-1,V-1,V-1,S-V-0,N-0,V-1,V-1,D-V-1", "", Kind::Up},
      {"against the forced way", "V-1,V-1,V-1,V-1,F-S-S-V-0,V-1,V-1,V-1,D-V-1", "", Kind::Right},
      {"an enemy's tile", "V-1,V-1,V-1,V-1,S-V-0,V-1,V-1,V-1,D-V-1", "B-5", Kind::Up},
      {"the board's edge", "V-1,V-1,V-1,S-V-0,V-1,V-1,V-1,V-1,D-V-1", "", Kind::Down},
  };
  for (const Case& c : cases) {
    scenes::SimOptions o;
    o.levelsText = levels::JSLevel(1, 9, c.codes, 50, 0.f, c.enemies, "", "").toJson();
    scenes::MatchSimulation sim(o);
    std::string error;
    ASSERT_TRUE(sim.load(error)) << error;
    sim.wait(6.0);
    actors::Player& p = *sim.player();
    ASSERT_TRUE(p.partitaIniziata) << c.what;
    const int tile = p.piastrellaAttuale->idPiastrella;
    const std::int32_t energy = p.energia;
    const auto knocks = p.audioRifiuto->playCount();
    EXPECT_FALSE(sim.swipe(c.swipe)) << c.what;
    EXPECT_EQ(p.mosseRifiutate(), 1) << c.what;
    EXPECT_EQ(p.audioRifiuto->playCount(), knocks + 1) << c.what << ": no knock";
    // The nudge: out along the refused way and back within a third of a second.
    float furthest = 0.f;
    for (int f = 0; f < 12; ++f) {
      sim.wait(1.0 / 30.0);
      furthest = std::max(furthest, p.urto());
    }
    EXPECT_GT(furthest, 0.15f) << c.what << ": no nudge";
    EXPECT_EQ(p.urto(), 0.f) << c.what << ": the nudge should be over";
    EXPECT_EQ(p.gameObject().child(0).localPosition(), engine::Vec3(0.f)) << c.what << ": the model is back in place";
    EXPECT_EQ(p.piastrellaAttuale->idPiastrella, tile) << c.what;
    EXPECT_EQ(p.energia, energy) << c.what;
    EXPECT_TRUE(p.puoiMuoverti) << c.what;
  }
}

TEST(RefusedMove, AMadeMoveIsNotARefusal) {
  scenes::SimOptions o;
  o.levelsText = levels::JSLevel(1, 9, "V-1,V-1,V-1,V-1,S-V-0,V-1,V-1,V-1,D-V-1", 50, 0.f, "", "", "").toJson();
  scenes::MatchSimulation sim(o);
  std::string error;
  ASSERT_TRUE(sim.load(error)) << error;
  ASSERT_TRUE(sim.swipe(Kind::Up));
  EXPECT_EQ(sim.player()->mosseRifiutate(), 0);
  EXPECT_EQ(sim.player()->audioRifiuto->playCount(), 0u);
}

}  // namespace
