// The levels that ship with the game, played through the game itself: each one builds, its
// destination can be reached when the match starts, and a player who walks the cheapest path wins
// it with three stars whenever no enemy can get in the way. Random weights are drawn anew every
// match, so those levels are played on several seeds; so are the levels with enemies, whose drop
// must leave the way open. The pack as a whole (the check, the order of the features, the curve)
// is looked at in tests/tools/ShippedLevelPackTest.cpp.

#include <gtest/gtest.h>

#include "engine/Resources.h"
#include "levels/Dijst.h"
#include "levels/GameManager.h"
#include "levels/JSLevelFileReader.h"
#include "match/GameOverManager.h"
#include "scenes/MatchSimulation.h"

namespace {

TEST(ShippedLevels, EveryLevelIsWonWithThreeStarsAlongTheCheapestPath) {
  const auto text = engine::Resources().loadText("levels");
  ASSERT_TRUE(text);
  const levels::JSLevelFileReader reader;
  const int count = reader.getNumLivelli(*text);
  ASSERT_GE(count, 1);
  int walked = 0;
  for (int n = 1; n <= count; ++n) {
    const auto level = reader.caricaFile(*text, n);
    ASSERT_TRUE(level) << "level " << n;
    const bool enemies = !level->nemici.empty();
    const bool random = level->piastrelle.find("R-") != std::string::npos;
    const std::vector<std::uint64_t> seeds = random    ? std::vector<std::uint64_t>{1, 2, 3, 4, 5}
                                             : enemies ? std::vector<std::uint64_t>{1, 2, 3}
                                                       : std::vector<std::uint64_t>{1};
    for (std::uint64_t seed : seeds) {
      scenes::SimOptions o;
      o.levelsText = *text;
      o.level = n;
      o.seed = seed;
      o.maxSeconds = 120.0;
      scenes::MatchSimulation sim(o);
      sim.world().settings().setInt("nVite", 5);
      std::string error;
      ASSERT_TRUE(sim.load(error)) << error;
      sim.wait(2.1);
      const auto* dijst = sim.gameManager()->getComponent<levels::Dijst>();
      ASSERT_TRUE(dijst->calcolato) << "level " << n;
      EXPECT_TRUE(dijst->raggiungibile) << "level " << n << " seed " << seed;
      if (enemies) continue;  // they wander at random and may stand on the path
      EXPECT_FALSE(sim.walkCheapestPath().empty()) << "level " << n;
      ++walked;
      sim.wait(3.0);
      const auto& gom = *sim.gameManager()->getComponent<match::GameOverManager>();
      EXPECT_TRUE(gom.vinta()) << "level " << n << " seed " << seed;
      EXPECT_EQ(gom.stelle(), 3) << "level " << n << " seed " << seed;
    }
  }
  EXPECT_GE(walked, 1) << "at least the tutorial's level has no enemies and is walked";
}

}  // namespace
