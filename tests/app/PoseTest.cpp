// Poses from the game's animation controllers: breathing at rest, the walk cycle, the character's
// fall and revival and the enemies' last spin, read through the transforms the renderer draws.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/scene3d/Models.h"
#include "app/scene3d/Pose.h"
#include "engine/Animator.h"

using app::scene3d::Bounds;
using app::scene3d::Gait;
using app::scene3d::Model;
using app::scene3d::ModelAnimator;
using app::scene3d::ModelPart;
using app::scene3d::PartRole;

namespace {

constexpr float kFrame = 1.f / 60.f;
const char* const kCreatures[] = {"character", "bunny", "zoe", "elephant"};

const Model& model(const char* name) {
  const Model* m = app::scene3d::findModel(name);
  EXPECT_NE(m, nullptr) << name;
  return *m;
}

void run(ModelAnimator& a, const engine::Animator* anim, float seconds, float dt = kFrame) {
  const int frames = static_cast<int>(std::lround(seconds / dt));
  for (int i = 0; i < frames; ++i) a.update(anim, dt);
}

// The model as drawn: every part moved by its transform.
Bounds posedBounds(const Model& m, const std::vector<glm::mat4>& pose) {
  Bounds out;
  for (std::size_t i = 0; i < m.parts.size(); ++i) {
    const Bounds b = boundsOf(m.parts[i].mesh, pose[i]);
    if (i == 0) out = b;
    else out.include(b);
  }
  return out;
}

float largestDifference(const std::vector<glm::mat4>& a, const std::vector<glm::mat4>& b) {
  EXPECT_EQ(a.size(), b.size());
  float d = 0.f;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) d = std::max(d, std::abs(a[i][c][r] - b[i][c][r]));
  return d;
}

// Where a part's rest centre is drawn.
glm::vec3 drawnCentre(const Model& m, const std::vector<glm::mat4>& pose, std::string_view part) {
  for (std::size_t i = 0; i < m.parts.size(); ++i)
    if (m.parts[i].name == part) return glm::vec3(pose[i] * glm::vec4(boundsOf(m.parts[i].mesh).centre(), 1.f));
  ADD_FAILURE() << "no part " << part;
  return glm::vec3(0.f);
}

std::size_t partIndex(const Model& m, PartRole role) {
  for (std::size_t i = 0; i < m.parts.size(); ++i)
    if (m.parts[i].role == role) return i;
  ADD_FAILURE() << m.name << " has no part of that role";
  return 0;
}

// The controller of a figure in mid-step (a component, so built in place).
struct Walker : engine::Animator {
  explicit Walker(float s) {
    setBool("IsWalking", true);
    speed = s;
  }
};

}  // namespace

TEST(Pose, EveryPartHasATransform) {
  for (std::string_view name : app::scene3d::modelNames()) {
    const Model& m = *app::scene3d::findModel(name);
    ModelAnimator a;
    a.update(nullptr, kFrame);
    EXPECT_EQ(a.partTransforms(m).size(), m.parts.size()) << name;
  }
  // Props stand still whatever the clock says.
  ModelAnimator a;
  run(a, nullptr, 1.3f);
  for (const char* prop : {"slab", "column", "star"})
    for (const glm::mat4& t : a.partTransforms(model(prop))) EXPECT_EQ(t, glm::mat4(1.f)) << prop;
}

TEST(Pose, RestingCreaturesBreatheOnTheSpot) {
  for (const char* name : kCreatures) {
    SCOPED_TRACE(name);
    const Model& m = model(name);
    engine::Animator anim;
    anim.speed = 0.8f;
    ModelAnimator a;
    a.update(&anim, kFrame);
    const auto start = a.partTransforms(m);
    // A quarter breath later the figure is taller, its soles where they were.
    const float breath = ModelAnimator::kBreathSeconds / anim.speed;
    run(a, &anim, breath / 4.f, breath / 240.f);
    const auto quarter = a.partTransforms(m);
    EXPECT_GT(largestDifference(start, quarter), 0.01f);
    EXPECT_NEAR(posedBounds(m, quarter).min.y, m.groundY, 0.005f);
    EXPECT_GT(posedBounds(m, quarter).max.y, posedBounds(m, start).max.y + 0.005f);
    // A whole breath later it is as it began.
    run(a, &anim, breath * 0.75f, breath / 240.f);
    EXPECT_LT(largestDifference(start, a.partTransforms(m)), 1e-4f);
    EXPECT_FLOAT_EQ(a.walkWeight(), 0.f);
  }
}

TEST(Pose, WalkingSwingsTheLegsInAPeriodicCycle) {
  for (const char* name : kCreatures) {
    SCOPED_TRACE(name);
    const Model& m = model(name);
    engine::Animator idleAnim;
    idleAnim.speed = 1.5f;
    Walker anim(1.5f);
    ModelAnimator idle, walk;
    // A quarter of a stride past a whole number of them (the walk fading in over the first),
    // compared with a figure at rest over the same time.
    const float period = 1.f / (m.motion.cyclesPerSecond * anim.speed);
    const float quarter = period * (std::ceil(0.2f / period) + 0.25f);
    run(idle, &idleAnim, quarter, period / 120.f);
    run(walk, &anim, quarter, period / 120.f);
    EXPECT_FLOAT_EQ(walk.walkWeight(), 1.f);
    const auto pose = walk.partTransforms(m);
    const std::size_t left = partIndex(m, PartRole::LeftLeg);
    const std::size_t right = partIndex(m, PartRole::RightLeg);
    EXPECT_GT(largestDifference({pose[left]}, {idle.partTransforms(m)[left]}), 0.05f);

    // A quarter stride in, the legs are at their furthest apart: for two legs one is ahead and
    // the other behind; a hop kicks both back together.
    const float leftZ = drawnCentre(m, pose, m.parts[left].name).z - boundsOf(m.parts[left].mesh).centre().z;
    const float rightZ = drawnCentre(m, pose, m.parts[right].name).z - boundsOf(m.parts[right].mesh).centre().z;
    EXPECT_GT(std::abs(leftZ), 0.02f);
    if (m.motion.gait == Gait::Hop) EXPECT_GT(leftZ * rightZ, 0.f);
    else EXPECT_LT(leftZ * rightZ, 0.f);

    // The cycle repeats after one period and differs half-way through it.
    run(walk, &anim, period / 2.f, period / 60.f);
    const auto half = walk.partTransforms(m);
    EXPECT_GT(largestDifference(pose, half), 0.02f);
    run(walk, &anim, period / 2.f, period / 60.f);
    EXPECT_LT(largestDifference(pose, walk.partTransforms(m)), 2e-3f);
  }
}

TEST(Pose, TheStrideKeepsTimeWithTheAnimationSpeed) {
  // At half the speed the same stride takes twice as long.
  const Model& m = model("character");
  Walker fast(1.5f);
  Walker slow(0.75f);
  ModelAnimator a, b;
  run(a, &fast, 0.4f, 0.01f);
  run(b, &slow, 0.8f, 0.01f);
  EXPECT_LT(largestDifference(a.partTransforms(m), b.partTransforms(m)), 1e-3f);
  // And at speed 0 nothing moves.
  Walker frozen(0.f);
  ModelAnimator c;
  run(c, &frozen, 0.3f);
  const auto before = c.partTransforms(m);
  run(c, &frozen, 0.5f);
  EXPECT_EQ(largestDifference(before, c.partTransforms(m)), 0.f);
}

TEST(Pose, AStepEndsBackAtRest) {
  // The game walks for 1.2 s, then clears the flag; the legs come back together.
  const Model& m = model("character");
  Walker anim(1.5f);
  engine::Animator still;
  still.speed = 1.5f;
  ModelAnimator a, rest;
  run(a, &anim, 1.2f);
  run(rest, &still, 1.2f);
  anim.setBool("IsWalking", false);
  run(a, &anim, 0.5f);
  run(rest, &still, 0.5f);
  EXPECT_FLOAT_EQ(a.walkWeight(), 0.f);
  EXPECT_LT(largestDifference(a.partTransforms(m), rest.partTransforms(m)), 1e-4f);
}

TEST(Pose, TheCharacterFallsOnDeathAndStaysDown) {
  const Model& m = model("character");
  engine::Animator anim;
  anim.speed = 0.65f;
  anim.resetTrigger("Die");
  anim.resetTrigger("rianima");
  ModelAnimator a;
  run(a, &anim, 0.5f);
  const Bounds standing = posedBounds(m, a.partTransforms(m));

  anim.setTrigger("Die");
  run(a, &anim, 0.3f);
  EXPECT_TRUE(a.isDown());
  EXPECT_GT(a.fallDegrees(), 0.f);
  EXPECT_LT(a.fallDegrees(), 45.f) << "a fall takes its time, gathering speed";
  run(a, &anim, ModelAnimator::kFallSeconds - 0.3f + 2.f * kFrame);
  EXPECT_FLOAT_EQ(a.fallDegrees(), 90.f);

  // Lying on its back on the tile: flat, not sunk below its soles' level, the head behind.
  const auto lying = a.partTransforms(m);
  const Bounds down = posedBounds(m, lying);
  EXPECT_LT(down.size().y, standing.size().y * 0.6f);
  EXPECT_GT(down.size().z, standing.size().y * 0.9f);
  EXPECT_NEAR(down.min.y, m.groundY, 0.01f);
  EXPECT_LT(drawnCentre(m, lying, "head").z, -0.6f);
  EXPECT_GT(drawnCentre(m, lying, "eyeLeft").y, drawnCentre(m, lying, "head").y) << "face up";

  // It stays so, although the trigger is never taken, and it does not walk while down.
  anim.setBool("IsWalking", true);
  run(a, &anim, 3.f);
  EXPECT_LT(largestDifference(lying, a.partTransforms(m)), 1e-5f);
  EXPECT_TRUE(anim.isTriggerSet("Die"));
}

TEST(Pose, RevivalStandsTheCharacterBackUp) {
  const Model& m = model("character");
  engine::Animator anim, alive;
  anim.speed = alive.speed = 0.65f;
  ModelAnimator a, twin;
  auto both = [&](float seconds) {
    run(a, &anim, seconds);
    run(twin, &alive, seconds);
  };
  both(0.4f);
  anim.setTrigger("Die");
  both(1.5f);
  ASSERT_FLOAT_EQ(a.fallDegrees(), 90.f);
  anim.setTrigger("rianima");
  both(0.3f);
  EXPECT_FALSE(a.isDown());
  EXPECT_GT(a.fallDegrees(), 0.f) << "getting up takes a moment";
  both(ModelAnimator::kRiseSeconds);
  EXPECT_FLOAT_EQ(a.fallDegrees(), 0.f);
  // Back at rest, breathing in step with one that never fell; both triggers still set.
  EXPECT_LT(largestDifference(a.partTransforms(m), twin.partTransforms(m)), 1e-5f);
  EXPECT_TRUE(anim.isTriggerSet("Die"));
  both(2.f);
  EXPECT_LT(largestDifference(a.partTransforms(m), twin.partTransforms(m)), 1e-5f);
  // A second death falls again.
  anim.setTrigger("Die");
  both(1.f);
  EXPECT_FLOAT_EQ(a.fallDegrees(), 90.f);
}

TEST(Pose, FirstSightShowsTheStateTheControllerIsIn) {
  struct Case {
    const char* name;
    int deaths, revivals;
    bool down;
  };
  const Case cases[] = {{"never died", 0, 0, false}, {"dead", 1, 0, true}, {"revived", 1, 1, false}, {"dead again", 2, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Animator anim;
    for (int i = 0; i < c.deaths; ++i) anim.setTrigger("Die");
    for (int i = 0; i < c.revivals; ++i) anim.setTrigger("rianima");
    ModelAnimator a;
    a.update(&anim, kFrame);
    EXPECT_EQ(a.isDown(), c.down);
    EXPECT_FLOAT_EQ(a.fallDegrees(), c.down ? 90.f : 0.f) << "no fall replayed";
  }
  engine::Animator dead;
  dead.setTrigger("Dead");
  ModelAnimator e;
  e.update(&dead, kFrame);
  EXPECT_TRUE(e.isDead());
  EXPECT_FLOAT_EQ(e.deadSeconds(), ModelAnimator::kVanishSeconds + ModelAnimator::kFlopSeconds);
}

TEST(Pose, EnemiesSpinAndShrinkOnDeath) {
  for (const char* name : {"bunny", "zoe", "elephant"}) {
    SCOPED_TRACE(name);
    const Model& m = model(name);
    Walker anim(1.5f);
    ModelAnimator a;
    run(a, &anim, 0.5f);
    const Bounds alive = posedBounds(m, a.partTransforms(m));

    anim.speed = 1.f;
    anim.setTrigger("Dead");
    run(a, &anim, 0.3f);
    EXPECT_TRUE(a.isDead());
    // Turned about the vertical: its forward axis no longer points along +z.
    const glm::mat4 body = a.partTransforms(m)[partIndex(m, PartRole::Body)];
    const glm::vec3 forward = glm::normalize(glm::vec3(body * glm::vec4(0.f, 0.f, 1.f, 0.f)));
    EXPECT_LT(forward.z, 0.95f);

    run(a, &anim, ModelAnimator::kVanishSeconds + ModelAnimator::kFlopSeconds);
    const auto gone = a.partTransforms(m);
    const Bounds small = posedBounds(m, gone);
    const glm::vec3 s0 = alive.size(), s1 = small.size();
    EXPECT_LT(s1.x * s1.y * s1.z, 0.1f * s0.x * s0.y * s0.z);
    EXPECT_NEAR(small.min.y, m.groundY, 0.01f) << "it shrinks onto its tile";
    EXPECT_FLOAT_EQ(a.walkWeight(), 0.f) << "the dead do not walk";
    // And stays so.
    run(a, &anim, 2.f);
    EXPECT_LT(largestDifference(gone, a.partTransforms(m)), 1e-5f);
  }
}
