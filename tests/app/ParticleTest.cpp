// The particles of the game's effects: when they are emitted, how they move and fade, and that
// the same seed draws the same picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "app/scene3d/Particles.h"
#include "engine/Rendering.h"

using app::scene3d::EffectKind;
using app::scene3d::Particle;
using app::scene3d::ParticleEmitter;

namespace {

constexpr float kFrame = 1.f / 30.f;

void run(ParticleEmitter& e, const engine::ParticleSystem& ps, float seconds, const glm::mat4& at = glm::mat4(1.f)) {
  const int frames = static_cast<int>(std::lround(seconds / kFrame));
  for (int i = 0; i < frames; ++i) e.update(ps, at, kFrame);
}

// A particle system as the scenes set one up (a component, so built in place).
struct Effect : engine::ParticleSystem {
  Effect(const char* name, bool looping, float seconds) {
    effect = name;
    loop = looping;
    duration = seconds;
  }
};

bool same(const std::vector<Particle>& a, const std::vector<Particle>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].position != b[i].position || a[i].color != b[i].color || a[i].size != b[i].size) return false;
  return true;
}

float meanAlpha(const std::vector<Particle>& ps) {
  float sum = 0.f;
  for (const Particle& p : ps) sum += p.color.a;
  return ps.empty() ? 0.f : sum / static_cast<float>(ps.size());
}

}  // namespace

TEST(Particles, EffectsAreKnownByTheGamesNames) {
  EXPECT_EQ(app::scene3d::effectKind("fireworks"), EffectKind::Fireworks);
  EXPECT_EQ(app::scene3d::effectKind("arrow"), EffectKind::Arrow);
  EXPECT_EQ(app::scene3d::effectKind("lightning"), EffectKind::Lightning);
  EXPECT_EQ(app::scene3d::effectKind("smoke"), EffectKind::Unknown);
  // An effect nobody drew shows nothing, even while playing.
  Effect smoke("smoke", true, 1.f);
  smoke.play();
  ParticleEmitter e;
  run(e, smoke, 1.f);
  EXPECT_TRUE(e.particles().empty());
  EXPECT_TRUE(e.finished());
}

TEST(Particles, FireworksBurstOnlyOncePlayedAndDieOutAfterwards) {
  Effect ps("fireworks", false, 2.f);
  ParticleEmitter e(7);
  run(e, ps, 1.f);
  EXPECT_TRUE(e.particles().empty()) << "nothing before the win";
  EXPECT_FALSE(e.emitting());

  ps.play();
  e.update(ps, glm::mat4(1.f), kFrame);
  ASSERT_FALSE(e.particles().empty());
  EXPECT_TRUE(e.emitting());
  const std::size_t firstBurst = e.particles().size();
  // More bursts follow while it plays.
  run(e, ps, 0.5f);
  EXPECT_GT(e.particles().size(), firstBurst);

  // Sparks spread, fall and fade: a second into a burst they are lower and dimmer on the whole.
  ParticleEmitter single(7);
  Effect once("fireworks", false, 0.1f);
  once.play();
  single.update(once, glm::mat4(1.f), kFrame);
  std::vector<Particle> start = single.particles();
  run(single, once, 0.6f);
  float y0 = 0.f, y1 = 0.f;
  for (const Particle& p : start) y0 += p.position.y;
  for (const Particle& p : single.particles()) y1 += p.position.y;
  y0 /= static_cast<float>(start.size());
  y1 /= static_cast<float>(single.particles().size());
  EXPECT_LT(y1, y0);
  EXPECT_LT(meanAlpha(single.particles()), meanAlpha(start) * 0.7f);
  std::vector<glm::vec4> colours;
  for (const Particle& p : single.particles()) colours.push_back(p.color);
  EXPECT_NE(colours.front(), colours.back()) << "sparks of one burst vary";

  // Stopped: no new sparks; those out finish their lives and the emitter is done.
  ps.stop();
  e.update(ps, glm::mat4(1.f), kFrame);
  EXPECT_FALSE(e.emitting());
  std::size_t count = e.particles().size();
  for (int i = 0; i < 60; ++i) {
    e.update(ps, glm::mat4(1.f), kFrame);
    EXPECT_LE(e.particles().size(), count);
    count = e.particles().size();
  }
  EXPECT_TRUE(e.particles().empty());
  EXPECT_TRUE(e.finished());
}

TEST(Particles, AnEffectThatDoesNotLoopStopsEmittingAtItsDuration) {
  // The world stops a system at its duration; an emitter fed a system that still says it plays
  // stops by itself all the same, and a new play starts it again.
  Effect ps("fireworks", false, 1.f);
  ps.play();
  ParticleEmitter e(3);
  run(e, ps, 1.1f);
  EXPECT_FALSE(e.emitting());
  run(e, ps, 1.5f);
  EXPECT_TRUE(e.particles().empty());
  ps.play();
  e.update(ps, glm::mat4(1.f), kFrame);
  EXPECT_TRUE(e.emitting());
  EXPECT_FALSE(e.particles().empty());
}

TEST(Particles, BurstsKeepTheirScheduleAtAnyFrameRate) {
  // The same play at 30 and at 120 frames a second puts out the same number of sparks.
  Effect ps("fireworks", false, 2.f);
  ps.play();
  ParticleEmitter slow(5), fast(5);
  for (int i = 0; i < 30; ++i) slow.update(ps, glm::mat4(1.f), 1.f / 30.f);
  for (int i = 0; i < 120; ++i) fast.update(ps, glm::mat4(1.f), 1.f / 120.f);
  EXPECT_EQ(slow.particles().size(), fast.particles().size());
}

TEST(Particles, ArrowChevronsStreamAlongTheTilesForcedDirection) {
  // The four forced directions as the tiles set them: velocity over lifetime and start rotation.
  struct Case {
    const char* name;
    glm::vec3 velocity;
    float rotation;
  };
  const Case cases[] = {{"forward", {0.f, 0.f, 0.6f}, 3.1415927f},
                        {"backward", {0.f, 0.f, -0.6f}, 0.f},
                        {"right", {0.6f, 0.f, 0.f}, 4.712389f},
                        {"left", {-0.6f, 0.f, 0.f}, 1.5707964f}};
  const glm::vec3 tile(7.f, 0.3f, 3.5f);
  const glm::mat4 at = glm::translate(glm::mat4(1.f), tile);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(glm::length(ParticleEmitter::arrowDirection(c.rotation) - glm::normalize(c.velocity)), 0.f, 1e-5f);

    Effect ps("arrow", true, 1.f);
    ps.setVelocityOverLifetime(c.velocity);
    ps.setStartRotation(c.rotation);
    ps.play();
    ParticleEmitter e(11);
    e.update(ps, at, kFrame);
    const std::vector<Particle> wave = e.particles();
    ASSERT_GE(wave.size(), 5u);
    // The chevron points the way it goes: its largest particle, the tip, leads.
    std::size_t tip = 0;
    for (std::size_t i = 0; i < wave.size(); ++i)
      if (wave[i].size > wave[tip].size) tip = i;
    for (std::size_t i = 0; i < wave.size(); ++i) {
      EXPECT_LT(glm::distance(wave[i].position, tile), 0.5f) << "emitted at the effect";
      if (i != tip) {
        EXPECT_GT(glm::dot(wave[tip].position - wave[i].position, c.velocity), 0.f);
      }
    }
    // Stopped, the particles out keep going at the velocity, each frame by velocity x frame time.
    ps.stop();
    std::vector<Particle> before = wave;
    for (int f = 0; f < 20; ++f) {
      e.update(ps, at, kFrame);
      ASSERT_EQ(e.particles().size(), before.size()) << "nothing new once stopped";
      for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR(glm::length(e.particles()[i].position - before[i].position - c.velocity * kFrame), 0.f, 1e-5f);
      before = e.particles();
    }
    run(e, ps, 3.f, at);
    EXPECT_TRUE(e.finished());
  }
}

TEST(Particles, ArrowsLoopAndFollowTheirObject) {
  Effect ps("arrow", true, 1.f);
  ps.setVelocityOverLifetime({0.f, 0.f, 0.6f});
  ps.setStartRotation(3.1415927f);
  ps.play();
  // An effect turned a quarter about the vertical streams along its own forward, turned with it.
  const glm::mat4 turned = glm::rotate(glm::mat4(1.f), std::numbers::pi_v<float> / 2.f, glm::vec3(0.f, 1.f, 0.f));
  ParticleEmitter e(2);
  run(e, ps, 5.f, turned);
  EXPECT_TRUE(e.emitting()) << "a looping effect outlasts its duration";
  const std::size_t steady = e.particles().size();
  run(e, ps, 2.f, turned);
  EXPECT_NEAR(static_cast<float>(e.particles().size()), static_cast<float>(steady), 8.f) << "a steady stream";
  std::vector<Particle> before = e.particles();
  e.update(ps, turned, kFrame);
  const glm::vec3 moved = e.particles().front().position - before.front().position;
  EXPECT_NEAR(moved.x, 0.6f * kFrame, 1e-5f);
  EXPECT_NEAR(moved.z, 0.f, 1e-5f);
  // Particles fade in and out rather than popping.
  for (const Particle& p : e.particles()) {
    EXPECT_GE(p.color.a, 0.f);
    EXPECT_LE(p.color.a, 1.f);
  }
  EXPECT_LT(std::min_element(e.particles().begin(), e.particles().end(),
                             [](const Particle& a, const Particle& b) { return a.color.a < b.color.a; })
                ->color.a,
            0.5f);
}

TEST(Particles, LightningStrikesFromAboveAndFlickersForItsDuration) {
  Effect ps("lightning", false, 1.f);
  ps.play();
  const glm::vec3 origin(4.f, 1.6f, 8.f);  // the effect, one unit above the enemy it strikes
  const glm::mat4 at = glm::translate(glm::mat4(1.f), origin);
  ParticleEmitter e(9);
  e.update(ps, at, kFrame);
  ASSERT_FALSE(e.particles().empty());
  float top = -1e9f, bottom = 1e9f, sideways = 0.f;
  for (const Particle& p : e.particles()) {
    top = std::max(top, p.position.y);
    bottom = std::min(bottom, p.position.y);
    sideways = std::max(sideways, glm::length(glm::vec2(p.position.x - origin.x, p.position.z - origin.z)));
  }
  EXPECT_NEAR(top, origin.y + ParticleEmitter::kBoltHeight, 0.2f);
  EXPECT_NEAR(bottom, origin.y - ParticleEmitter::kBoltReach, 0.3f);
  EXPECT_GT(sideways, 0.15f) << "jagged, not a straight line";
  EXPECT_LT(sideways, 3.f);

  // Its shape changes from one strike to the next: the middle of the bolt wanders.
  std::vector<float> middles;
  for (int f = 0; f < 25; ++f) {
    e.update(ps, at, kFrame);
    const Particle* mid = nullptr;
    for (const Particle& p : e.particles())
      if (!mid || std::abs(p.position.y - origin.y - 2.5f) < std::abs(mid->position.y - origin.y - 2.5f)) mid = &p;
    if (mid && std::abs(mid->position.y - origin.y - 2.5f) < 0.1f) middles.push_back(mid->position.x);
  }
  std::sort(middles.begin(), middles.end());
  middles.erase(std::unique(middles.begin(), middles.end()), middles.end());
  EXPECT_GT(middles.size(), 5u);
  EXPECT_TRUE(e.emitting());

  // After its duration, the last bolt fades at once and the emitter is done.
  run(e, ps, 0.3f, at);
  EXPECT_FALSE(e.emitting());
  run(e, ps, 0.6f, at);
  EXPECT_TRUE(e.particles().empty());
  EXPECT_TRUE(e.finished());
}

TEST(Particles, TheSameSeedDrawsTheSamePicture) {
  for (const char* name : {"fireworks", "arrow", "lightning"}) {
    SCOPED_TRACE(name);
    Effect ps(name, std::string(name) == "arrow", 2.f);
    ps.setVelocityOverLifetime({0.6f, 0.f, 0.f});
    ps.play();
    const glm::mat4 at = glm::translate(glm::mat4(1.f), {1.f, 2.f, 3.f});
    ParticleEmitter a(42), b(42), c(43);
    bool differs = false;
    for (int f = 0; f < 40; ++f) {
      a.update(ps, at, kFrame);
      b.update(ps, at, kFrame);
      c.update(ps, at, kFrame);
      ASSERT_TRUE(same(a.particles(), b.particles())) << "frame " << f;
      differs = differs || !same(a.particles(), c.particles());
    }
    // The arrow is drawn the same whatever the seed; the others are random.
    EXPECT_EQ(differs, std::string(name) != "arrow");
  }
}
