// The level selection in a real window, with the mouse: the jumps to the last unlocked level and
// to level 1, and an arrow held down that pages on by itself until the button is let go.

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestWindow.h"
#include "VirtualDisplay.h"
#include "app/DesktopGame.h"
#include "engine/World.h"
#include "engine/ui/Widgets.h"
#include "scenes/StartScene.h"

namespace {

// Levels 1..45, each the same 2 x 2 board.
std::string levels() {
  std::string text;
  for (int i = 1; i <= 45; ++i)
    text += (i > 1 ? "\n" : "") + std::string("{\"level\":") + std::to_string(i) +
            ",\"dimensione\":4,\"piastrelle\":\"S-V-0,V-1,V-1,D-V-5\",\"bonusDifficolta\":20}";
  return text;
}

class LevelPagesWindow : public testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!test_support::ensureDisplay(why)) GTEST_SKIP() << why;
    app::DesktopOptions o = test_support::testWindow(0);
    o.levelsText = levels();
    o.hidden = true;
    game_ = std::make_unique<app::DesktopGame>(o);
    std::string error;
    ASSERT_TRUE(game_->init(error)) << error;
    // A player who has won the first 39 levels, and the start scene opened again on that.
    std::string progress;
    for (int i = 0; i < 39; ++i) progress += "3-";
    world().settings().setInt("primoAvvio", 1);
    world().settings().setString("statusLVL", progress);
    world().loadScene(scenes::kStartSceneNumber);
    frames(45);
  }

  engine::World& world() { return game_->world(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) game_->frame();
  }
  std::string shown() { return world().find("lblLevelSelect")->getComponent<engine::ui::Label>()->text; }

  void mouse(Uint32 type, const std::string& widget) {
    const auto at = game_->windowPointOf(widget);
    ASSERT_TRUE(at.has_value()) << widget;
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = at->x;
    e.button.y = at->y;
    SDL_PushEvent(&e);
  }
  // Pressed, held for `frames` frames, released, and a frame after.
  void hold(const std::string& widget, int heldFrames) {
    mouse(SDL_MOUSEBUTTONDOWN, widget);
    frames(1 + heldFrames);
    mouse(SDL_MOUSEBUTTONUP, widget);
    frames(2);
  }

  std::unique_ptr<app::DesktopGame> game_;
};

TEST_F(LevelPagesWindow, TheJumpsAndAHeldArrowGetFarQuickly) {
  ASSERT_EQ(shown(), "40") << "the first showing is the frontier";

  hold("btnPrimo", 1);
  EXPECT_EQ(shown(), "1");
  hold("btnUltimo", 1);
  EXPECT_EQ(shown(), "40");

  // A click is one step.
  hold("btnIndietro", 1);
  EXPECT_EQ(shown(), "39");

  // Held 1.5 s at 30 frames a second: about ten steps, quicker and quicker, and none when let go.
  hold("btnIndietro", 45);
  const int after = std::stoi(shown());
  EXPECT_LE(after, 39 - 8);
  EXPECT_GE(after, 39 - 11);
  frames(10);
  EXPECT_EQ(std::stoi(shown()), after) << "paging stops when the button is let go";

  // Held for 4 s: all the way back to level 1, where it stops.
  hold("btnIndietro", 120);
  EXPECT_EQ(shown(), "1");
  EXPECT_FALSE(world().find("btnIndietro")->getComponent<engine::ui::Button>()->interactable);
}

}  // namespace
