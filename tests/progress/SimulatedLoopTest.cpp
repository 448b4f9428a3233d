// The whole loop a player goes through, driven the way passo-sim drives it: the start scene, the
// tutorial, a won match with real swipes, and back to the level selection.

#include <gtest/gtest.h>

#include "engine/Resources.h"
#include "scenes/MatchSimulation.h"

namespace {

TEST(SimulatedLoop, FromTheStartSceneThroughTheTutorialToAWinAndBack) {
  const auto text = engine::Resources().loadText("levels");
  ASSERT_TRUE(text) << "the game's levels text";
  scenes::SimOptions o;
  o.levelsText = *text;
  o.level = 1;
  // With fromStart the run begins in the menu, so the tutorial and the first-run grant happen on
  // the way to the match.
  o.fromStart = true;
  std::string error;
  o.moves = *scenes::parseMoves("up up right right", error);
  o.then = *scenes::parsePanelPresses("continue", error);
  scenes::MatchSimulation sim(o);
  ASSERT_TRUE(sim.load(error)) << error;
  ASSERT_TRUE(sim.run(error)) << error;
  const auto r = sim.report();
  EXPECT_EQ(r["scene"], "StartMenuScene");
  EXPECT_EQ(r["result"], "win");
  EXPECT_EQ(r["settings"]["primoAvvio"], 1) << "the first run was granted on the way";
  EXPECT_EQ(r["settings"]["nVite"], 5) << "the life spent on the match came back";
  // One record of three stars: only level 1 has been won, and the report shows the progress text
  // as it is stored.
  EXPECT_EQ(r["settings"]["statusLVL"], "3-");
  EXPECT_EQ(r["static"]["lvlSelezionato"], 2) << "the selection stepped on by itself";
  int tutorialPages = 0;
  // rfind with position 0 is a prefix test, and the resulting bool adds 0 or 1. The type is
  // checked first, so the button name is read from press events alone.
  for (const auto& e : r["events"]) tutorialPages += e["type"] == "press" && e["button"].get<std::string>().rfind("tutorial", 0) == 0;
  EXPECT_EQ(tutorialPages, 4);
}

TEST(SimulatedLoop, ALevelBeyondTheFrontierCannotBeSelected) {
  const auto text = engine::Resources().loadText("levels");
  ASSERT_TRUE(text);
  scenes::SimOptions o;
  o.levelsText = *text;
  // Nothing here gives the player any progress, so the frontier is level 1 and a request for level
  // 3 has to fail in load, before any move is played.
  o.level = 3;
  o.fromStart = true;
  scenes::MatchSimulation sim(o);
  std::string error;
  EXPECT_FALSE(sim.load(error));
  EXPECT_NE(error.find("cannot reach level 3"), std::string::npos) << error;
  EXPECT_FALSE(scenes::parseMoves("use:PX", error));
  EXPECT_TRUE(scenes::parseMoves("use:PK up", error));
}

}  // namespace
