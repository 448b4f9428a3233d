// The window records a match (`passo --record`) that the headless replay plays again to the same
// end: every tile, enemy and the energy, as the window left them.

#include <gtest/gtest.h>

#include <fstream>

#include "../support/TestFolder.h"
#include "VirtualDisplay.h"
#include "app/DesktopGame.h"
#include "engine/Resources.h"
#include "scenes/MatchSimulation.h"
#include "scenes/Replay.h"

namespace {

TEST(WindowRecord, AMatchWithEnemiesPlayedInTheWindowIsReplayedHeadlessToTheSameEnd) {
  std::string why;
  if (!test_support::ensureDisplay(why)) GTEST_SKIP() << why;
  const auto folder = test_support::freshTestFolder("app");
  app::DesktopOptions o;
  o.levelsText = engine::Resources().loadText("levels");
  ASSERT_TRUE(o.levelsText);
  o.scene = 1;
  o.level = 38;  // a bunny and Zoe
  o.seed = 9;
  o.width = 360;
  o.height = 640;
  o.fitToDisplay = false;
  o.hidden = true;
  o.sound = false;
  o.memorySettings = true;
  o.autoplay = true;
  o.record = folder / "match.replay";
  app::DesktopGame game(o);
  std::string error;
  ASSERT_TRUE(game.init(error)) << error;
  // Ten seconds: the match starts at 3.5 s, then the character walks and the enemies with it.
  for (int i = 0; i < 10 * 30; ++i) game.frame();
  ASSERT_TRUE(game.writeRecording(error)) << error;
  const nlohmann::ordered_json window = scenes::sceneState(game.world(), 38, 9);
  ASSERT_EQ(window["enemies"].size(), 2u);
  ASSERT_LT(window["energia"].get<int>(), window["energiaIniziale"].get<int>()) << "the character has walked";

  const scenes::ReplayRun run = scenes::replayFile(folder / "match.replay");
  EXPECT_EQ(run.status, 0) << run.message;
  ASSERT_FALSE(run.state.is_null()) << run.message;
  for (std::size_t i = 0; i < window["tiles"].size(); ++i) EXPECT_EQ(run.state["tiles"][i], window["tiles"][i]) << "tile " << i;
  EXPECT_EQ(run.state["enemies"], window["enemies"]);
  EXPECT_EQ(run.state["energia"], window["energia"]);
  EXPECT_EQ(run.state["settings"], window["settings"]);
}

}  // namespace
