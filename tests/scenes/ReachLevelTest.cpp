// A save opened up to a level, as a player who has come that far has it: the start scene's level
// selection offers that level and none past it.

#include <gtest/gtest.h>

#include <string>

#include "engine/HeadlessRuntime.h"
#include "engine/Settings.h"
#include "engine/ui/Widgets.h"
#include "progress/LevelManager.h"
#include "scenes/Game.h"
#include "scenes/StartScene.h"

namespace {

// Each case writes its progress into a fresh in-memory store, assembles the game on it, opens the
// start scene and reads back both the save and the selection.
TEST(ReachLevel, TheSelectionOpensAtTheLevelReachedAndStopsThere) {
  // Five levels are listed but the highest case is 4, so a disabled forward button comes from the
  // progress in the save and not from the end of the list.
  std::string levels;
  for (int i = 1; i <= 5; ++i)
    levels += "{\"level\":" + std::to_string(i) +
              ",\"dimensione\":4,\"piastrelle\":\"S-V-0,V-1,V-1,D-V-5\",\"bonusDifficolta\":20}\n";
  struct Case {
    int level;
    const char* progress;
  };
  // Level 4 expects "1-1-1-", one entry for each of the three levels before it, while level 1
  // expects "0-".
  for (const Case c : {Case{1, "0-"}, Case{2, "1-"}, Case{4, "1-1-1-"}}) {
    engine::HeadlessRuntime rt;
    auto settings = std::make_unique<engine::MemorySettings>();
    settings->setInt("nCoins", 40);
    // This has to come before the store is moved into the config below; from then on it is reached
    // only through the world.
    scenes::reachLevel(*settings, c.level);
    scenes::GameConfig config;
    config.levelsText = levels;
    config.services.settings = std::move(settings);
    scenes::assembleGame(rt.world(), std::move(config));
    std::string error;
    ASSERT_TRUE(scenes::openScene(rt.world(), scenes::kStartSceneNumber, 1, error)) << error;
    rt.runFrames(2);

    EXPECT_EQ(rt.world().settings().getString("statusLVL", ""), c.progress) << "level " << c.level;
    EXPECT_EQ(rt.world().settings().getInt("nCoins", 0), 40) << "the rest of the save stays";
    const auto* selection = rt.world().findComponent<progress::LevelManager>();
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->lvlSelezionato(), c.level);
    ASSERT_NE(selection->btnAvanti, nullptr);
    EXPECT_FALSE(selection->btnAvanti->interactable) << "the selection goes past level " << c.level;
  }
}

}  // namespace
