#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>

#include "actors/Stella.h"
#include "engine/World.h"

using engine::GameObject;
using engine::Vec3;

namespace {

constexpr float kDt = 1.f / 30.f;

struct StarScene {
  engine::World world;
  GameObject& star = world.createObject("StellaDestinazione");
  actors::Stella& stella = star.addComponent<actors::Stella>();

  void run(int frames, float dt = kDt) {
    for (int i = 0; i < frames; ++i) world.step(dt);
  }
  // The turn made since `from`, in the star's own frame: its axis and its angle in degrees.
  std::pair<Vec3, float> turnSince(const engine::Quat& from) const {
    engine::Quat d = glm::inverse(from) * star.rotation();
    if (d.w < 0.f) d = -d;
    const Vec3 v(d.x, d.y, d.z);
    const float s = glm::length(v);
    // atan2 stays precise for the small turns of a single frame, where acos(w) does not.
    return {s > 0.f ? v / s : Vec3(0.f), glm::degrees(2.f * std::atan2(s, d.w))};
  }
};

TEST(Stella, SpinsAboutItsOwnForwardAxisAtItsSpeedUntilTheLevelIsWon) {
  StarScene s;
  // Tilted, so that its own forward axis is not the world's.
  const engine::Quat start = engine::fromEulerDegrees({20.f, 30.f, 0.f});
  s.star.setRotation(start);
  const Vec3 forward = s.star.forward();

  s.run(15);  // half a second at 60 degrees per second

  const auto [axis, degrees] = s.turnSince(start);
  EXPECT_NEAR(glm::length(axis - engine::kForward), 0.f, 1e-3f) << "turns about its own +z";
  EXPECT_NEAR(degrees, 30.f, 1e-2f);
  EXPECT_NEAR(glm::length(s.star.forward() - forward), 0.f, 1e-5f) << "the axis itself does not move";
  EXPECT_FLOAT_EQ(s.stella.velocitaRotazione, 60.f);
  EXPECT_EQ(s.star.localScale(), Vec3(1.f)) << "no shrinking before the win";
}

struct WhirlCase {
  float fps;
  float speedAfterOneFrame;  // toward 1500 with factor 100 x dt, clamped to 1
};

void PrintTo(const WhirlCase& c, std::ostream* os) { *os << c.fps << " frames per second"; }

class StellaWhirl : public testing::TestWithParam<WhirlCase> {};

TEST_P(StellaWhirl, SpinsUpTowardFifteenHundredAndShrinksWithTheFrameTime) {
  const WhirlCase c = GetParam();
  const float dt = 1.f / c.fps;
  StarScene s;
  s.star.setLocalScale({2.f, 1.f, 0.5f});
  s.run(3, dt);
  const engine::Quat beforeWin = s.star.rotation();

  s.stella.setPartitaVinta();
  EXPECT_TRUE(s.stella.partitaVinta);
  s.run(1, dt);

  EXPECT_NEAR(s.stella.velocitaRotazione, c.speedAfterOneFrame, 1e-2f);
  EXPECT_NEAR(s.turnSince(beforeWin).second, 60.f * dt, 1e-2f) << "the winning frame still turns at the old speed";
  const float shrink = 1.f - 2.f * dt;
  EXPECT_NEAR(s.star.localScale().x, 2.f * shrink, 1e-5f);
  EXPECT_NEAR(s.star.localScale().y, 1.f * shrink, 1e-5f);
  EXPECT_NEAR(s.star.localScale().z, 0.5f * shrink, 1e-5f);

  const engine::Quat beforeSecond = s.star.rotation();
  s.run(1, dt);
  EXPECT_NEAR(s.turnSince(beforeSecond).second, c.speedAfterOneFrame * dt, 2e-2f) << "then turns at the new speed";
}

INSTANTIATE_TEST_SUITE_P(FrameRates, StellaWhirl,
                         testing::Values(WhirlCase{30.f, 1500.f}, WhirlCase{60.f, 1500.f},
                                         // 100 x dt is 0.5: halfway from 60 to 1500
                                         WhirlCase{200.f, 780.f}),
                         [](const auto& p) { return std::to_string(static_cast<int>(p.param.fps)) + "fps"; });

TEST(Stella, TheWinWhirlShrinksTheStarAwayAndKeepsItsSpeed) {
  StarScene s;
  s.stella.setPartitaVinta();
  float previous = s.star.localScale().x;
  for (int frame = 0; frame < 90; ++frame) {
    s.run(1);
    const float now = s.star.localScale().x;
    ASSERT_GT(now, 0.f);
    ASSERT_NEAR(now / previous, 1.f - 2.f * kDt, 1e-4f) << "frame " << frame;
    previous = now;
  }
  EXPECT_LT(s.star.localScale().x, 0.01f) << "gone after three seconds";
  EXPECT_FLOAT_EQ(s.stella.velocitaRotazione, 1500.f);
}

}  // namespace
