/*
 * Checks seeded random ranges, clamped blending of numbers, colours and rotations, and the
 * conversions between angles, directions and quaternions. The tests share no state; each builds
 * its own inputs and compares with values worked out by hand. Rotations are mostly judged by where
 * they send the forward vector, through near, because a quaternion and its negative are the same
 * rotation and would fail a comparison by component.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/Math.h"
#include "engine/Random.h"
#include "engine/Smoothing.h"

using engine::Quat;
using engine::Vec3;

namespace {

// Compares by the length of the difference, so eps bounds the error of the whole vector, not of
// each component.
bool near(const Vec3& a, const Vec3& b, float eps = 1e-4f) { return glm::length(a - b) < eps; }

TEST(Random, IntegersStayInTheHalfOpenRangeAndCoverIt) {
  engine::Random r(42);
  std::map<int, int> seen;
  for (int i = 0; i < 20000; ++i) ++seen[r.range(1, 10)];
  EXPECT_EQ(seen.size(), 9u);
  EXPECT_EQ(seen.begin()->first, 1);
  EXPECT_EQ(seen.rbegin()->first, 9) << "the upper end is excluded";
  // Nine values share 20000 draws, about 2222 each, so counts from 1922 to 2522 pass. The seed is
  // fixed, so the outcome does not vary between runs.
  for (const auto& [v, n] : seen) EXPECT_NEAR(n, 20000 / 9, 300) << v;
  EXPECT_EQ(r.range(5, 6), 5);
  EXPECT_EQ(r.range(3, 3), 3) << "an empty range gives its lower end";
  EXPECT_EQ(r.range(-4, -2) < -2, true);
}

TEST(Random, FloatsStayInTheClosedRangeAndTheSameSeedRepeats) {
  engine::Random a(7), b(7), c(8);
  bool differs = false;
  for (int i = 0; i < 10000; ++i) {
    const float x = a.range(0.8f, 1.2f);
    ASSERT_GE(x, 0.8f);
    ASSERT_LE(x, 1.2f);
    const float y = b.range(0.8f, 1.2f);
    ASSERT_EQ(x, y);
    differs |= (x != c.range(0.8f, 1.2f));
  }
  EXPECT_TRUE(differs);
  EXPECT_EQ(a.range(2.f, 2.f), 2.f);
}

TEST(Smoothing, FactorIsClampedAndRotationsTakeTheShorterArc) {
  struct Case {
    float value, target, factor, expected;
  } cases[] = {
      {0.f, 10.f, 0.5f, 5.f}, {0.f, 10.f, 2.f, 10.f}, {0.f, 10.f, -1.f, 0.f}, {4.f, 2.f, 0.25f, 3.5f},
  };
  // A factor of 2 acts as 1 and gives 10, -1 acts as 0 and gives 0; 4 towards 2 by 0.25 is 4 - 0.5
  // = 3.5.
  for (const auto& c : cases) EXPECT_FLOAT_EQ(engine::smooth::lerp(c.value, c.target, c.factor), c.expected);

  const engine::Color white = engine::Color::white();
  const engine::Color faded = engine::smooth::lerp(engine::Color::red(), engine::Color::transparent(), 0.5f);
  EXPECT_FLOAT_EQ(faded.r, 0.5f);
  EXPECT_FLOAT_EQ(faded.a, 0.5f);
  EXPECT_EQ(engine::smooth::lerp(white, engine::Color::black(), 3.f), engine::Color::black());

  // 350 -> 10 degrees goes forward through 0, not back through 180.
  EXPECT_FLOAT_EQ(engine::smooth::lerpAngle(350.f, 10.f, 0.5f), 360.f);
  const Quat from = engine::fromEulerDegrees({0.f, 350.f, 0.f});
  const Quat to = -engine::fromEulerDegrees({0.f, 10.f, 0.f});  // same rotation, opposite sign
  const Quat mid = engine::smooth::lerp(from, to, 0.5f);
  // Halfway from yaw 350 to yaw 10 is yaw 0, which leaves forward alone; the long way round would
  // face backwards.
  EXPECT_TRUE(near(mid * engine::kForward, engine::kForward));
}

TEST(Rotation, EulerAnglesAndLookRotationFollowTheBoardAxes) {
  // Yaw 90 turns forward (+z) to the right (+x); pitch 90 points forward down.
  EXPECT_TRUE(near(engine::fromEulerDegrees({0.f, 90.f, 0.f}) * engine::kForward, {1.f, 0.f, 0.f}));
  EXPECT_TRUE(near(engine::fromEulerDegrees({90.f, 0.f, 0.f}) * engine::kForward, {0.f, -1.f, 0.f}));
  const Vec3 angles{30.f, 200.f, 10.f};
  EXPECT_TRUE(near(engine::toEulerDegrees(engine::fromEulerDegrees(angles)), angles, 1e-2f));

  for (const Vec3 dir : {Vec3(0, 0, 1), Vec3(0, 0, -1), Vec3(1, 0, 0), Vec3(-1, 0, 0), Vec3(1, -1, 2)}) {
    const Quat q = engine::lookRotation(dir);
    EXPECT_TRUE(near(q * engine::kForward, glm::normalize(dir))) << dir.x << "," << dir.y << "," << dir.z;
    // Forward alone leaves the roll about it open, so up must also stay on the upper side.
    EXPECT_GT((q * engine::kUp).y, 0.f);
  }
  const Quat down = engine::lookRotation({0.f, -1.f, 0.f});
  EXPECT_TRUE(near(down * engine::kForward, {0.f, -1.f, 0.f})) << "looking straight down is still defined";
  EXPECT_TRUE(near(engine::lookRotation({0.f, 0.f, 0.f}) * engine::kForward, engine::kForward));
}

}  // namespace
