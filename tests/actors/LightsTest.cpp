/*
 * Checks the gradient and curve lookups, the day cycle that turns the sun and uses them, and the
 * flash of a light that rises once and fades. The lookups are sampled alone first, as the day
 * cycle takes its colour and intensity from them. The day cycle tests step a bare world by 1/8 s
 * and record the star offsets the driver sends, while the flash runs in a headless runtime at 1/30
 * s. Expectations are fixed numbers or follow from the value one frame earlier.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "actors/Curve.h"
#include "actors/Gradient.h"
#include "actors/LightDriver.h"
#include "actors/LightLerp.h"
#include "engine/HeadlessRuntime.h"
#include "engine/Rendering.h"

using actors::Curve;
using actors::Gradient;
using actors::LightDriver;
using actors::LightLerp;
using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

testing::AssertionResult near(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f) {
  if (glm::length(actual - expected) <= tolerance) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                     << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// Alpha is part of the distance, so a colour that matches in red, green and blue but differs in
// opacity fails.
testing::AssertionResult near(const Color& actual, const Color& expected, float tolerance = 1e-5f) {
  if (glm::length(actual.toVec4() - expected.toVec4()) <= tolerance) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "(" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a
                                     << ") is not (" << expected.r << ", " << expected.g << ", " << expected.b
                                     << ", " << expected.a << ")";
}

// --- gradient and curve ----------------------------------------------------------------------------

struct SampleCase {
  float time;
  Color color;  // of the gradient below
  float value;  // of the curve below
};

void PrintTo(const SampleCase& c, std::ostream* os) { *os << "at " << c.time; }

class GradientAndCurve : public testing::TestWithParam<SampleCase> {
 protected:
  // Keys given out of order on purpose, with a step at 0.5 (two keys at the same place).
  Gradient gradient{{1.f, Color::transparent()}, {0.25f, Color::black()}, {0.5f, Color::white()},
                    {0.5f, Color::red()}};
  // The two keys at 0.5 keep the order they are given in: the first, 2, ends the ramp from the
  // left and the second, 8, starts the one to the right. A sort that swapped equal times would
  // change the samples between the keys.
  Curve curve{{1.f, 0.f}, {0.25f, -2.f}, {0.5f, 2.f}, {0.5f, 8.f}};
};

TEST_P(GradientAndCurve, InterpolateLinearlyBetweenTheirKeysAndHoldTheEndsBeyondThem) {
  const SampleCase c = GetParam();
  EXPECT_TRUE(near(gradient.evaluate(c.time), c.color));
  EXPECT_NEAR(curve.evaluate(c.time), c.value, 1e-5f);
}

// 0.375 is halfway from 0.25 to 0.5, so the curve gives (-2 + 2) / 2 = 0; heading for the later
// key of the step would give 3 and a red tint.
INSTANTIATE_TEST_SUITE_P(
    Samples, GradientAndCurve,
    testing::Values(SampleCase{-1.f, Color::black(), -2.f},               // before the first key
                    SampleCase{0.25f, Color::black(), -2.f},              // on the first key
                    SampleCase{0.375f, {0.5f, 0.5f, 0.5f, 1.f}, 0.f},     // halfway to the earlier key of the step
                    SampleCase{0.5f, Color::red(), 8.f},                  // the later key of the step holds on it
                    SampleCase{0.75f, {0.5f, 0.f, 0.f, 0.5f}, 4.f},       // halfway from the step to the last key
                    SampleCase{1.f, Color::transparent(), 0.f},           // on the last key
                    SampleCase{2.f, Color::transparent(), 0.f}));         // after the last key

TEST(GradientAndCurve, EmptyOnesAreWhiteAndZeroAndAddedKeysKeepTheOrder) {
  EXPECT_EQ(Gradient{}.evaluate(0.3f), Color::white());
  EXPECT_EQ(Curve{}.evaluate(0.3f), 0.f);

  Gradient g;
  g.addKey(1.f, Color::white());
  g.addKey(0.f, Color::black());
  EXPECT_TRUE(near(g.evaluate(0.25f), {0.25f, 0.25f, 0.25f, 1.f}));
  Curve k;
  k.addKey(1.f, 4.f);
  EXPECT_EQ(k.evaluate(0.f), 4.f) << "one key: constant";
  k.addKey(0.f, 0.f);
  EXPECT_NEAR(k.evaluate(0.25f), 1.f, 1e-6f);
}

// --- day cycle -------------------------------------------------------------------------------------

// Steps of 1/8 s, which binary floats hold exactly, so cycle positions such as exactly 1 can be hit.
constexpr float kStep = 0.125f;

class DayCycle : public testing::Test {
 protected:
  DayCycle() {
    // Records what the driver sends, so a test can tell a step that sent nothing from one that
    // sent the same offset again.
    driver.onStarOffset = [this](Vec2 offset) { offsetsSent.push_back(offset); };
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) world.step(kStep);
  }

  engine::World world;
  GameObject& sun = world.createObject("Sun");
  engine::Light& light = sun.addComponent<engine::Light>();
  LightDriver& driver = sun.addComponent<LightDriver>();
  std::vector<Vec2> offsetsSent;
};

TEST_F(DayCycle, ASpeedOfZeroTakesTheStartTimeAndOtherwiseDoesNothing) {
  // Start time and time differ, so the first update shows which one counts. Work done at 0.6 would
  // show too: the light would turn to grey 0.6 with intensity 1.8.
  driver.startTime = 0.6f;
  driver.time = 0.1f;
  driver.starsSpeed = 2.f;
  driver.sunColor = Gradient{{0.f, Color::black()}, {1.f, Color::white()}};
  driver.intensity = Curve{{0.f, 0.f}, {1.f, 3.f}};
  const engine::Quat turn = engine::fromEulerDegrees({10.f, 20.f, 0.f});
  sun.setRotation(turn);
  light.color = {0.2f, 0.3f, 0.4f, 1.f};
  light.intensity = 0.7f;

  run(5);
  EXPECT_EQ(driver.time, 0.6f);
  EXPECT_EQ(sun.rotation(), turn);
  EXPECT_EQ(light.color, Color(0.2f, 0.3f, 0.4f, 1.f));
  EXPECT_EQ(light.intensity, 0.7f);
  EXPECT_TRUE(offsetsSent.empty());
  EXPECT_EQ(driver.starOffset(), Vec2(0.f));

  // The step takes the time from 0.6 to 0.7, the intensity to 3 x 0.7 = 2.1 and the stars to 2 x
  // 0.7 = 1.4. The start time is not taken again.
  driver.setSpeed(0.8f);  // 0.1 of the cycle per step
  run(1);
  EXPECT_NEAR(driver.time, 0.7f, 1e-6f);
  EXPECT_NEAR(light.intensity, 2.1f, 1e-5f);
  ASSERT_EQ(offsetsSent.size(), 1u);
  EXPECT_NEAR(offsetsSent[0].y, 1.4f, 1e-5f);

  driver.setSpeed(0.f);
  run(3);
  EXPECT_NEAR(driver.time, 0.7f, 1e-6f) << "stopped again";
  EXPECT_EQ(offsetsSent.size(), 1u);
}

struct WrapCase {
  std::string name;
  float startTime;
  float timeSpeed;
  std::vector<float> times;  // after each step
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

class DayCycleWrap : public DayCycle, public testing::WithParamInterface<WrapCase> {};

TEST_P(DayCycleWrap, TheCycleWrapsOnlyOnceAboveOne) {
  const WrapCase& c = GetParam();
  driver.startTime = c.startTime;
  driver.timeSpeed = c.timeSpeed;
  for (std::size_t i = 0; i < c.times.size(); ++i) {
    run(1);
    EXPECT_FLOAT_EQ(driver.time, c.times[i]) << c.name << ", step " << i;
  }
}

// A step adds timeSpeed x 0.125 and takes off 1 only when the sum is above 1: 0.9375 + 0.125 =
// 1.0625 becomes 0.0625, while a sum of exactly 1 stays until the next step. At speed 8 each step
// goes from 0.5 to 1.5 and back to 0.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, DayCycleWrap,
    testing::Values(WrapCase{"Quarters", 0.f, 2.f, {0.25f, 0.5f, 0.75f, 1.f, 0.25f}},  // exactly 1 is kept
                    WrapCase{"WholeCyclePerStep", 0.5f, 8.f, {0.5f, 0.5f}},
                    WrapCase{"JustOver", 0.9375f, 1.f, {0.0625f, 0.1875f}}),
    [](const auto& p) { return p.param.name; });

struct SunCase {
  std::string name;
  float time;
  Vec3 forward;  // where the sunlight shines
};

void PrintTo(const SunCase& c, std::ostream* os) { *os << c.name << " (" << c.time << ")"; }

class DayCycleSun : public DayCycle, public testing::WithParamInterface<SunCase> {};

TEST_P(DayCycleSun, TheSunTurnsAboutXAndIsAtTheHorizonAtAQuarterAndThreeQuarters) {
  const SunCase& c = GetParam();
  // Midnight needs speed 8 and lands on exactly 1, which is not wrapped, so that case tests time 1
  // and not 0. The start time has to be left at 0 for this.
  driver.timeSpeed = c.time / kStep;  // from 0 to the case's time in one step
  run(1);
  ASSERT_FLOAT_EQ(driver.time, c.time);
  EXPECT_TRUE(near(sun.forward(), c.forward)) << c.name;
  // At sunset the light shines along -z, which a half turn about y would give as well; the
  // unchanged right axis rules that out.
  EXPECT_TRUE(near(sun.right(), engine::kRight)) << c.name << ": a turn about x only";
}

const float kHalfRoot2 = std::sqrt(0.5f);

// These directions match a pitch of (time - 0.25) x 360 degrees: 0.375 gives 45, and 1 gives 270,
// which points straight up.
INSTANTIATE_TEST_SUITE_P(
    Times, DayCycleSun,
    testing::Values(SunCase{"Sunrise", 0.25f, {0.f, 0.f, 1.f}},             // level
                    SunCase{"Morning", 0.375f, {0.f, -kHalfRoot2, kHalfRoot2}},  // 45 degrees up, shining down
                    SunCase{"Noon", 0.5f, {0.f, -1.f, 0.f}},                 // straight down
                    SunCase{"Sunset", 0.75f, {0.f, 0.f, -1.f}},              // level, the other way
                    SunCase{"Midnight", 1.f, {0.f, 1.f, 0.f}}),              // under the board
    [](const auto& p) { return p.param.name; });

TEST_F(DayCycle, TheLightTakesTheColourAndIntensityOfTheTimeAndTheStarsMoveWithIt) {
  driver.sunColor = Gradient{{0.f, Color::black()}, {0.5f, Color::white()}, {1.f, Color::black()}};
  driver.intensity = Curve{{0.f, 0.f}, {0.5f, 2.f}, {1.f, 0.5f}};
  driver.timeSpeed = 1.f;  // 1/8 of the cycle per step
  driver.starsSpeed = 3.f;

  struct Expected {
    float grey;
    float intensity;
  };
  // Up to t = 0.5 grey is 2t and intensity 4t; after it they fall as 2 - 2t and 2 - 3(t - 0.5).
  // The fifth step, t = 0.625, gives 0.75 and 1.625.
  const std::vector<Expected> expected{{0.25f, 0.5f},   {0.5f, 1.f},  {0.75f, 1.5f},  {1.f, 2.f},
                                       {0.75f, 1.625f}, {0.5f, 1.25f}, {0.25f, 0.875f}, {0.f, 0.5f}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    run(1);
    const float t = kStep * static_cast<float>(i + 1);
    const Expected& e = expected[i];
    EXPECT_TRUE(near(light.color, {e.grey, e.grey, e.grey, 1.f})) << "at " << t;
    EXPECT_NEAR(light.intensity, e.intensity, 1e-5f) << "at " << t;
    EXPECT_NEAR(driver.starOffset().x, 0.f, 0.f);
    EXPECT_NEAR(driver.starOffset().y, t * 3.f, 1e-5f) << "at " << t;
  }
  ASSERT_EQ(offsetsSent.size(), expected.size()) << "the sky hears of every step";
  EXPECT_EQ(offsetsSent.back(), driver.starOffset());
}

TEST(DayCycleWithoutLight, StillTurnsTheSunAndMovesTheStars) {
  engine::World world;
  GameObject& sun = world.createObject("Sun");
  auto& driver = sun.addComponent<LightDriver>();
  // 4 x 0.125 s brings the time to 0.5, noon, where the sun points straight down. Turning the sun
  // and moving the stars must not depend on a light component.
  driver.timeSpeed = 4.f;
  driver.starsSpeed = 1.f;
  world.step(kStep);
  EXPECT_TRUE(near(sun.forward(), {0.f, -1.f, 0.f}));
  EXPECT_NEAR(driver.starOffset().y, 0.5f, 1e-6f);
}

// --- flash ------------------------------------------------------------------------------------------

constexpr float kDt = 1.f / 30.f;

struct Flash {
  engine::HeadlessRuntime rt;
  GameObject& object = rt.world().createObject("Flash");
  engine::Light& light = object.addComponent<engine::Light>();
  LightLerp& flash = object.addComponent<LightLerp>();
};

TEST(LightLerp, RisesToAboutSevenThenDiesAwayOnce) {
  Flash f;
  f.light.intensity = 0.f;
  f.rt.stepFrame();
  // The test does not set myLight; the component has found the light on its own object by the end
  // of the first frame.
  EXPECT_EQ(f.flash.myLight.get(), &f.light);
  EXPECT_NEAR(f.light.intensity, 7.f * 10.f * kDt, 1e-5f) << "toward 7 with factor 10 x dt";

  // Rising: each frame a third of the way to 7, until at 6.8 or more.
  float previous = f.light.intensity;
  int frames = 1;
  while (!f.flash.riduciLuminosita) {
    // Keeps a flash that never turns from looping forever. Each frame leaves two thirds of the gap
    // to 7, so the intensity passes 6.8 in the ninth frame, at about 6.818, and the tenth turns to
    // fading.
    ASSERT_LT(frames, 100) << "never reached the peak";
    const float before = f.light.intensity;
    f.rt.stepFrame();
    ++frames;
    if (f.flash.riduciLuminosita) {
      EXPECT_EQ(f.light.intensity, before) << "the frame that turns to fading changes nothing else";
      EXPECT_GE(before, 6.8f);
      EXPECT_LT(before, 7.f);
    } else {
      EXPECT_NEAR(f.light.intensity, before + (7.f - before) * 10.f * kDt, 1e-5f);
      EXPECT_GT(f.light.intensity, previous);
    }
    previous = f.light.intensity;
  }

  // Fading for good: toward 0 with factor 8 x dt, never rising again.
  for (int frame = 0; frame < 90; ++frame) {
    const float before = f.light.intensity;
    f.rt.stepFrame();
    ASSERT_TRUE(f.flash.riduciLuminosita);
    // Each frame keeps 22/30 of the intensity, so from about 6.82 it falls below 0.01 after some
    // 22 frames, well within the 90.
    ASSERT_NEAR(f.light.intensity, before * (1.f - 8.f * kDt), 1e-5f) << "frame " << frame;
  }
  EXPECT_LT(f.light.intensity, 0.01f);
}

class LightLerpAtPeak : public testing::TestWithParam<float> {};

TEST_P(LightLerpAtPeak, ALightStartingAtOrAboveTheThresholdGoesStraightToFading) {
  Flash f;
  // 6.8 itself is among the values, as reaching the threshold is enough. The first frame only sets
  // the flag; the second takes 12 down to 8.8.
  const float start = GetParam();
  f.light.intensity = start;
  f.rt.stepFrame();
  EXPECT_TRUE(f.flash.riduciLuminosita);
  EXPECT_EQ(f.light.intensity, start);
  f.rt.stepFrame();
  EXPECT_NEAR(f.light.intensity, start * (1.f - 8.f * kDt), 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Starts, LightLerpAtPeak, testing::Values(6.8f, 7.f, 12.f));

TEST(LightLerp, JustBelowTheThresholdItRisesOneFrameFirst) {
  Flash f;
  f.light.intensity = 6.75f;
  // A third of the missing 0.25 brings it to 6.833, past 6.8, but the threshold is checked against
  // the value before the rise, so the next frame is the one that notices.
  f.rt.stepFrame();
  EXPECT_FALSE(f.flash.riduciLuminosita);
  EXPECT_NEAR(f.light.intensity, 6.75f + 0.25f * 10.f * kDt, 1e-5f);
  f.rt.stepFrame();
  EXPECT_TRUE(f.flash.riduciLuminosita);
}

}  // namespace
