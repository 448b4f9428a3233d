#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "engine/HeadlessRuntime.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/ui/Build.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/UiAnimation.h"
#include "engine/ui/Widgets.h"

namespace {

using engine::GameObject;
using engine::HeadlessRuntime;
using engine::Vec2;
using engine::World;
using namespace engine::ui;

constexpr float kDuration = 0.25f;  // 7.5 frames at 30 frames per second
// The pause menu's two clips.
constexpr std::string_view kShowPause = "ShowPause";
constexpr std::string_view kHidePause = "HidePause";

// A game screen with a "Play" button and, over it, a pause menu with a "Resume" button; the menu
// shows and hides with its two clips while the game is paused (time scale 0).
class UiMenuAnimation : public ::testing::Test {
 protected:
  HeadlessRuntime rt;
  World& world = rt.world();
  Canvas& canvas = makeCanvas(world);
  Button& play = makeButton(canvas.gameObject(), "Play", Vec2(.5f), Vec2(0.f), Vec2(200.f, 100.f));
  Panel& menu = makePanel(canvas.gameObject(), "PauseMenu");
  Button& resume = makeButton(menu.gameObject(), "Resume", Vec2(.5f), Vec2(0.f, 300.f), Vec2(200.f, 100.f));
  UiAnimation& anim = menu.gameObject().addComponent<UiAnimation>();
  std::vector<std::string> ended;

  UiMenuAnimation() {
    anim.addShowHideClips(kShowPause, kHidePause, kDuration);
    anim.ended.add([this](const std::string& name) { ended.push_back(name); });
    world.setTimeScale(0.f);
    rt.stepFrame();
  }

  // Frames run until the clip stops, or -1 when it runs past `limit`.
  int framesUntilStopped(int limit = 60) {
    for (int i = 1; i <= limit; ++i) {
      rt.stepFrame();
      if (!anim.isPlaying()) return i;
    }
    return -1;
  }
  Vec2 screenCenter(const GameObject& o) const {
    return canvas.canvasToScreen(o.getComponent<Rect>()->drawnBox().center());
  }
};

TEST_F(UiMenuAnimation, HideRunsInUnscaledTimeAndLeavesTheMenuInactiveAndUnclickable) {
  const Vec2 atResume = screenCenter(resume.gameObject());
  const Vec2 atPlay = screenCenter(play.gameObject());
  ASSERT_EQ(clickAt(world, atPlay), nullptr);  // shown, the menu covers the game

  ASSERT_TRUE(anim.play(kHidePause));
  EXPECT_TRUE(anim.isPlaying());
  EXPECT_EQ(anim.currentClip(), kHidePause);
  // On its way out the menu takes no clicks and no longer covers what is below.
  EXPECT_FALSE(resume.click());
  EXPECT_EQ(clickAt(world, atResume), nullptr);
  EXPECT_EQ(clickAt(world, atPlay), &play);

  float lastAlpha = effectiveAlpha(resume.gameObject());
  for (int i = 0; i < 3; ++i) {
    rt.stepFrame();
    const float a = effectiveAlpha(resume.gameObject());
    EXPECT_LT(a, lastAlpha);
    lastAlpha = a;
  }
  const int frames = 3 + framesUntilStopped();
  EXPECT_EQ(frames, static_cast<int>(std::ceil(kDuration * 30.f)));
  EXPECT_DOUBLE_EQ(world.time().time, 0.0);  // the game itself did not move

  EXPECT_FALSE(menu.gameObject().activeSelf());
  EXPECT_EQ(anim.lastEndedClip(), kHidePause);
  EXPECT_EQ(ended, (std::vector<std::string>{std::string(kHidePause)}));
  EXPECT_FLOAT_EQ(anim.pose().alpha, 0.f);
  EXPECT_EQ(world.find("Resume"), nullptr);
  EXPECT_EQ(clickAt(world, atResume), nullptr);
  EXPECT_FALSE(resume.click());
}

TEST_F(UiMenuAnimation, ShowingAgainActivatesAndFadesInOnce) {
  anim.play(kHidePause);
  anim.finish();
  ASSERT_FALSE(menu.gameObject().activeSelf());
  ended.clear();

  ASSERT_TRUE(anim.play(kShowPause));
  EXPECT_TRUE(menu.gameObject().activeSelf());
  EXPECT_EQ(anim.currentClip(), kShowPause);
  EXPECT_FLOAT_EQ(resume.getComponent<Image>()->drawnColor().a, 0.f);  // starts transparent
  EXPECT_TRUE(resume.click());  // a menu coming in takes input at once

  float lastAlpha = 0.f;
  int frames = 0;
  while (anim.isPlaying() && frames < 60) {
    rt.stepFrame();
    ++frames;
    const float a = resume.getComponent<Image>()->drawnColor().a;
    EXPECT_GT(a, lastAlpha);
    lastAlpha = a;
  }
  EXPECT_EQ(frames, static_cast<int>(std::ceil(kDuration * 30.f)));
  EXPECT_FLOAT_EQ(effectiveAlpha(resume.gameObject()), 1.f);
  EXPECT_EQ(anim.pose(), UiPose{});
  // The activation did not start the show clip a second time over the one play() started.
  EXPECT_EQ(ended, (std::vector<std::string>{std::string(kShowPause)}));
  EXPECT_EQ(clickAt(world, screenCenter(resume.gameObject())), &resume);

  // A show clip other than the default one is what plays, not the default the activation would start.
  anim.addClip(showClip("AnimMenuPopIn", 0.1f, Vec2(0.f), 0.5f));
  anim.play(kHidePause);
  anim.finish();
  ASSERT_TRUE(anim.play("AnimMenuPopIn"));
  EXPECT_EQ(anim.currentClip(), "AnimMenuPopIn");
  EXPECT_FLOAT_EQ(anim.pose().scale, 0.5f);
}

TEST_F(UiMenuAnimation, ActivatingTheMenuPlaysTheDefaultClipAndShowInterruptsHide) {
  menu.gameObject().setActive(false);
  menu.gameObject().setActive(true);
  EXPECT_EQ(anim.currentClip(), kShowPause);
  anim.finish();

  anim.play(kHidePause);
  rt.runFrames(3);
  const float midway = anim.pose().alpha;
  ASSERT_GT(midway, 0.f);
  ASSERT_LT(midway, 1.f);
  ended.clear();
  anim.play(kShowPause);  // the player reopens it before it is gone
  EXPECT_TRUE(anim.acceptsInput());
  ASSERT_GE(framesUntilStopped(), 1);
  EXPECT_TRUE(menu.gameObject().activeSelf());
  EXPECT_FLOAT_EQ(anim.pose().alpha, 1.f);
  EXPECT_EQ(ended, (std::vector<std::string>{std::string(kShowPause)}));  // the hide never ended

  // With no default clip on activation, a menu hidden by its clip comes back fully drawn.
  anim.playDefaultOnEnable = false;
  anim.play(kHidePause);
  anim.finish();
  menu.gameObject().setActive(true);
  EXPECT_FALSE(anim.isPlaying());
  EXPECT_FLOAT_EQ(effectiveAlpha(resume.gameObject()), 1.f);
}

TEST_F(UiMenuAnimation, AnEndHandlerMayShowTheMenuItJustHid) {
  anim.ended.add([this](const std::string& name) {
    if (name == kHidePause) anim.play(kShowPause);
  });
  anim.play(kHidePause);
  anim.finish();
  EXPECT_TRUE(menu.gameObject().activeSelf());
  EXPECT_EQ(anim.currentClip(), kShowPause);
}

TEST_F(UiMenuAnimation, AnUnknownClipLogsAWarningAndChangesNothing) {
  std::vector<std::string> warnings;
  engine::log::ScopedSink capture([&](engine::log::Level level, std::string_view text) {
    if (level == engine::log::Level::Warning) warnings.emplace_back(text);
  });
  anim.play(kHidePause);
  rt.runFrames(2);
  const UiPose before = anim.pose();

  EXPECT_FALSE(anim.play("AnimMenuWobble"));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("AnimMenuWobble"), std::string::npos);
  EXPECT_EQ(anim.currentClip(), kHidePause);
  EXPECT_EQ(anim.pose(), before);
  EXPECT_EQ(framesUntilStopped() + 2, static_cast<int>(std::ceil(kDuration * 30.f)));
}

TEST(UiAnimationPose, MovesScalesAndFadesTheElementAndItsChildren) {
  World world;
  Canvas& canvas = makeCanvas(world);
  Panel& panel = makePanel(canvas.gameObject(), "Panel");  // the whole canvas: pivot at (360, 640)
  UiAnimation& outer = panel.gameObject().addComponent<UiAnimation>();
  Button& button = makeButton(panel.gameObject(), "Button", Vec2(.5f), Vec2(0.f), Vec2(100.f));  // 310..410
  UiAnimation& inner = button.gameObject().addComponent<UiAnimation>();
  Image& image = *button.getComponent<Image>();
  image.color.a = 0.8f;

  outer.setPose({Vec2(10.f, 0.f), 2.f, 0.5f});
  inner.setPose({Vec2(0.f), 1.f, 0.5f});
  const Box drawn = button.getComponent<Rect>()->drawnBox();
  EXPECT_NEAR(drawn.min.x, 270.f, 1e-3f);
  EXPECT_NEAR(drawn.min.y, 540.f, 1e-3f);
  EXPECT_NEAR(drawn.size.x, 200.f, 1e-3f);
  EXPECT_NEAR(image.drawnColor().a, 0.8f * 0.5f * 0.5f, 1e-6f);
  EXPECT_NEAR(button.getComponent<Rect>()->box().min.x, 310.f, 1e-3f);  // the layout is untouched

  // Hits follow what is drawn: outside the layout box but inside the drawn one.
  EXPECT_EQ(clickAt(world, {280.f, 640.f}), &button);

  inner.setEnabled(false);  // a disabled animation does not change how its element is drawn
  EXPECT_NEAR(image.drawnColor().a, 0.8f * 0.5f, 1e-6f);
}

}  // namespace
