/*
 * Checks which button the back key presses: app::backActionButton picks one out of a world, and
 * app::pressBackAction clicks it and returns whether there was one to click. The fixture lays out
 * a canvas with two buttons flagged by backAction and one left unflagged; its tests then hide,
 * disable, unflag or cover them and compare the pick and the click counts. The last test does
 * without the fixture: it assembles the real game and asks for the pick in its start and play
 * scenes.
 */
#include <gtest/gtest.h>

#include "app/BackAction.h"
#include "engine/HeadlessRuntime.h"
#include "engine/ui/Build.h"
#include "engine/ui/Widgets.h"
#include "scenes/Game.h"
#include "scenes/PlayScene.h"
#include "scenes/StartScene.h"

namespace {

// A screen with a plain button, a back button on a panel that can be hidden, and a second back
// button further down.
class BackActionTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::GameObject& root = engine::ui::makeCanvas(rt_.world(), "C").gameObject();
    plain_ = &engine::ui::makeButton(root, "btnPlain", {0.5f, 0.5f}, {0.f, 0.f}, {100.f, 50.f});
    panel_ = &engine::ui::makeRect(root, "Panel", {0.5f, 0.5f}, {0.f, 0.f}, {300.f, 300.f}).gameObject();
    first_ = &engine::ui::makeButton(*panel_, "btnClose", {0.5f, 0.5f}, {0.f, 0.f}, {100.f, 50.f});
    first_->backAction = true;
    // Both flagged buttons share one canvas, so the canvas order cannot decide between them.
    second_ = &engine::ui::makeButton(root, "btnPause", {0.5f, 0.5f}, {0.f, 200.f}, {100.f, 50.f});
    second_->backAction = true;
    rt_.runFrames(1);
  }

  engine::HeadlessRuntime rt_;
  // Borrowed pointers into the world that rt_ holds; nothing here deletes them.
  engine::ui::Button* plain_ = nullptr;
  engine::GameObject* panel_ = nullptr;
  engine::ui::Button* first_ = nullptr;
  engine::ui::Button* second_ = nullptr;
};

TEST_F(BackActionTest, TheFirstShownBackButtonThatTakesAClickIsPressed) {
  EXPECT_EQ(app::backActionButton(rt_.world()), first_);
  EXPECT_TRUE(app::pressBackAction(rt_.world()));
  EXPECT_EQ(first_->clickCount(), 1u);
  EXPECT_EQ(second_->clickCount(), 0u);
  EXPECT_EQ(plain_->clickCount(), 0u);

  // No frame is run between this change and the query, so the pick has to follow the current state
  // at once.
  panel_->setActive(false);  // its panel hidden: the other one
  EXPECT_EQ(app::backActionButton(rt_.world()), second_);
  second_->interactable = false;  // and that one greyed out: none
  EXPECT_EQ(app::backActionButton(rt_.world()), nullptr);
  EXPECT_FALSE(app::pressBackAction(rt_.world()));
  // The counts stand where the one successful press left them: a press that finds no button must
  // not click a hidden or disabled one.
  EXPECT_EQ(first_->clickCount(), 1u);
  EXPECT_EQ(second_->clickCount(), 0u);
}

TEST_F(BackActionTest, ABackButtonOnACanvasDrawnOverTheOthersGoesFirst) {
  auto& dialog = engine::ui::makeCanvas(rt_.world(), "Dialog");
  dialog.sortOrder = 60;
  // This button is made last, so going by creation order alone would still pick first_.
  auto& cancel = engine::ui::makeButton(dialog.gameObject(), "btnCancel", {0.5f, 0.5f}, {0.f, 0.f}, {100.f, 50.f});
  cancel.backAction = true;
  rt_.runFrames(1);
  EXPECT_EQ(app::backActionButton(rt_.world()), &cancel);
  dialog.gameObject().setActive(false);
  EXPECT_EQ(app::backActionButton(rt_.world()), first_) << "the scene's own again once the dialog goes";
}

TEST_F(BackActionTest, AScreenWithoutABackButtonIgnoresTheKey) {
  first_->backAction = false;
  second_->backAction = false;
  EXPECT_EQ(app::backActionButton(rt_.world()), nullptr);
  EXPECT_FALSE(app::pressBackAction(rt_.world()));
  // The plain button is still shown and enabled, yet it must not serve as a fallback.
  EXPECT_EQ(plain_->clickCount(), 0u);
}

// The play scene's way back is its settings button; the start scene has none, so the back key
// does nothing there.
TEST(BackActionScenes, ThePlaySceneGoesBackThroughItsSettingsButtonAndTheStartSceneNowhere) {
  engine::HeadlessRuntime rt;
  engine::World& w = rt.world();
  scenes::GameConfig config;
  config.levelsText = "{\"level\":1,\"dimensione\":4,\"piastrelle\":\"S-V-0,V-1,V-1,D-V-5\",\"bonusDifficolta\":20}";
  scenes::assembleGame(w, std::move(config));
  std::string error;
  ASSERT_TRUE(scenes::openScene(w, scenes::kStartSceneNumber, 1, error)) << error;
  rt.runFrames(2);
  EXPECT_EQ(app::backActionButton(w), nullptr);

  ASSERT_TRUE(scenes::openScene(w, scenes::kPlaySceneNumber, 1, error)) << error;
  rt.runSeconds(5.0);  // the match has started
  // Confirms that the play scene is still active after those five seconds, so that the button
  // found below belongs to it.
  ASSERT_EQ(w.activeSceneNumber(), scenes::kPlaySceneNumber);
  const engine::ui::Button* back = app::backActionButton(w);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->gameObject().name(), "btnMenuSetting");
}

}  // namespace
