/*
 * Runs three small components one at a time in a headless runtime: a loading spinner, two colour
 * pins for images and the button logic of the friends panel. Each test creates its objects inside
 * World::construct, advances a fixed number of frames and looks at the state that results. The
 * frame counts matter, because the spinner's angle depends on them and the colour pins act when a
 * frame runs.
 */
#include <gtest/gtest.h>

#include "engine/HeadlessRuntime.h"
#include "engine/ui/Build.h"
#include "engine/ui/UiAnimation.h"
#include "engine/ui/Widgets.h"
#include "progress/PanelFriends.h"
#include "progress/RotateCircleLoading.h"
#include "progress/fixAnimColor.h"
#include "progress/fixAnimColored.h"

namespace {

// Thirty frames make one second here, so the turn is about 3 degrees a frame and 90 degrees in
// total. The tolerance leaves room for the float error of the added steps.
TEST(SmallComponents, TheSpinnerTurnsNinetyDegreesASecondAtThirtyFrames) {
  engine::HeadlessRuntime rt;
  engine::GameObject* spinner = nullptr;
  rt.world().construct([&] {
    spinner = &rt.world().createObject("spinner");
    spinner->addComponent<progress::RotateCircleLoading>();
  });
  rt.runFrames(30);
  const engine::Vec3 up = spinner->rotation() * engine::kUp;
  // -90 degrees about forward turns up toward +x.
  EXPECT_NEAR(up.x, 1.f, 1e-4f);
  EXPECT_NEAR(up.y, 0.f, 1e-4f);
}

TEST(SmallComponents, ColourPinsUndoWhatAnimationsDoToAnImage) {
  engine::HeadlessRuntime rt;
  engine::ui::Image* pinned = nullptr;
  engine::ui::Image* kept = nullptr;
  rt.world().construct([&] {
    auto& canvas = engine::ui::makeCanvas(rt.world());
    pinned = &engine::ui::makeImage(canvas.gameObject(), "pinned", {0.5f, 0.5f}, {0.f, 0.f}, {10.f, 10.f});
    pinned->gameObject().addComponent<progress::fixAnimColor>().c = engine::Color::red();
    kept = &engine::ui::makeImage(canvas.gameObject(), "kept", {0.5f, 0.5f}, {0.f, 0.f}, {10.f, 10.f}, engine::Color::blue());
    kept->gameObject().addComponent<progress::fixAnimColored>();
  });
  // This frame comes before the colours are changed, so the component that keeps the starting
  // colour has met blue before yellow is written.
  rt.runFrames(1);
  EXPECT_EQ(pinned->color, engine::Color::red());
  // Direct writes stand in for an animation. One frame later the first pin is back to its
  // configured c and the second to the colour its image was created with.
  pinned->color = engine::Color::green();
  kept->color = engine::Color::yellow();
  rt.runFrames(1);
  EXPECT_EQ(pinned->color, engine::Color::red());
  EXPECT_EQ(kept->color, engine::Color::blue()) << "back to the colour it started with";
}

TEST(SmallComponents, TheFriendsButtonOpensAndClosesInTurn) {
  engine::HeadlessRuntime rt;
  progress::PanelFriends* friends = nullptr;
  engine::ui::UiAnimation* anim = nullptr;
  rt.world().construct([&] {
    auto& canvas = engine::ui::makeCanvas(rt.world());
    auto& panel = engine::ui::makePanel(canvas.gameObject(), "PanelFriends");
    anim = &panel.gameObject().addComponent<engine::ui::UiAnimation>();
    anim->addShowHideClips("AnimPanelFriend", "AnimPanelFriendClose");
    friends = &canvas.gameObject().addComponent<progress::PanelFriends>();
    friends->animPanelFriend = anim;
  });
  rt.runFrames(1);
  std::vector<std::string> clips;
  // Three clicks show both directions and the return to the first. The clip name is read straight
  // after the click; the 15 frames then let it play on before the next one.
  for (int i = 0; i < 3; ++i) {
    friends->OnClickOpenCloseAnimPanelFriend();
    clips.push_back(anim->currentClip());
    rt.runFrames(15);
  }
  EXPECT_EQ(clips, (std::vector<std::string>{"AnimPanelFriend", "AnimPanelFriendClose", "AnimPanelFriend"}));
  // An odd number of clicks from the closed state ends open, in step with the last clip.
  EXPECT_TRUE(friends->eAperto);
}

}  // namespace
