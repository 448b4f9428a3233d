/*
 * Turns a named effect (fireworks, arrow or lightning) into moving points of light and, from
 * these, a list of positions, colours and sizes to draw. The caller runs update once a frame: it
 * ages the live particles, emits those whose scheduled moments fall within the frame, moves the
 * clock on and rebuilds the draw list. The schedule rests on two shared values, the time since the
 * play began and the number of events emitted so far, which must be reset together. Particles are
 * placed in world space as they are born, so later movement of the object does not carry them
 * along.
 */
#include "app/scene3d/Particles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/Rendering.h"

namespace app::scene3d {

namespace {

using glm::vec3;

constexpr float kTwoPi = 2.f * std::numbers::pi_v<float>;

// How often each effect emits: a fireworks burst, an arrow chevron, a lightning re-strike.
constexpr float kBurstInterval = 0.4f;
constexpr float kChevronInterval = 0.35f;
constexpr float kStrikeInterval = 0.06f;

constexpr int kSparksPerBurst = 36;
constexpr std::array<vec3, 6> kFireworkColours = {
    {{1.f, 0.82f, 0.2f}, {1.f, 0.3f, 0.3f}, {0.35f, 1.f, 0.45f}, {0.35f, 0.8f, 1.f}, {1.f, 0.4f, 0.95f}, {0.9f, 0.9f, 1.f}}};

constexpr vec3 kArrowColour{0.55f, 0.95f, 1.f};
constexpr float kArrowLife = 2.5f;  // at the game's 0.6 units a second, across the tile and a little more
constexpr float kChevronSpacing = 0.08f;

constexpr vec3 kBoltColour{0.82f, 0.88f, 1.f};
constexpr float kBoltLife = 0.08f;  // a little over a re-strike, so a steady bolt has no gaps
constexpr float kBoltSpacing = 0.09f;
constexpr float kFlickerChance = 0.2f;  // a re-strike that does not come leaves the sky dark a moment

vec3 point(const glm::mat4& m, const vec3& p) { return vec3(m * glm::vec4(p, 1.f)); }
// Going through the 3x3 part drops the translation but keeps rotation and scale, so the result
// need not be of unit length.
vec3 direction(const glm::mat4& m, const vec3& d) { return glm::mat3(m) * d; }

// The fallback covers vectors too short to divide by, which would otherwise give NaN or a
// meaningless direction.
vec3 safeNormalize(const vec3& v, const vec3& fallback) {
  const float len = glm::length(v);
  return len > 1e-6f ? v / len : fallback;
}

}  // namespace

EffectKind effectKind(std::string_view effectName) {
  if (effectName == "fireworks") return EffectKind::Fireworks;
  if (effectName == "arrow") return EffectKind::Arrow;
  if (effectName == "lightning") return EffectKind::Lightning;
  return EffectKind::Unknown;
}

// The angle is in radians about the y axis: 0 gives -z and a quarter turn gives -x.
glm::vec3 ParticleEmitter::arrowDirection(float startRotation) {
  return {-std::sin(startRotation), 0.f, -std::cos(startRotation)};
}

ParticleEmitter::ParticleEmitter(std::uint64_t seed) : rng_(seed) {}

void ParticleEmitter::update(const engine::ParticleSystem& system, const glm::mat4& objectToWorld, float dt) {
  dt = std::max(dt, 0.f);
  if (system.playCount() != plays_) {
    // A new play starts the effect over; particles already out carry on.
    plays_ = system.playCount();
    sincePlay_ = 0.f;
    emitted_ = 0;
  }
  // An unknown effect name emits nothing, yet the clock below still runs and particles already out
  // still age.
  const bool known = effectKind(system.effect) != EffectKind::Unknown;
  emitting_ = known && system.isPlaying() && (system.loop || sincePlay_ < system.duration);

  // Ageing must come before emitting: emit ages its new particles itself by their share of the
  // frame, and advancing afterwards would age them twice.
  advance(dt);
  if (emitting_) emit(system, objectToWorld, sincePlay_, sincePlay_ + dt);
  if (system.isPlaying()) sincePlay_ += dt;
  // The clock has just moved, so a one-shot effect that ends within this frame stops counting as
  // emitting now rather than a frame later.
  if (emitting_ && !system.loop && sincePlay_ >= system.duration) emitting_ = false;
  draw();
}

// Velocity changes before position, so the move uses the new speed. Drag is an exponential of dt,
// so splitting a frame in two slows a particle by the same factor: at 1.4, about a quarter of the
// speed is left after a second.
void ParticleEmitter::step(Live& p, float dt) {
  p.velocity.y -= p.gravity * dt;
  if (p.drag > 0.f) p.velocity *= std::exp(-p.drag * dt);
  p.position += p.velocity * dt;
  p.age += dt;
}

void ParticleEmitter::advance(float dt) {
  for (Live& p : live_) step(p, dt);
  std::erase_if(live_, [](const Live& p) { return p.age >= p.life; });
}

void ParticleEmitter::emit(const engine::ParticleSystem& system, const glm::mat4& objectToWorld, float from, float to) {
  const EffectKind kind = effectKind(system.effect);
  const float interval = kind == EffectKind::Fireworks ? kBurstInterval
                         : kind == EffectKind::Arrow   ? kChevronInterval
                                                       : kStrikeInterval;
  // Events fall on a fixed schedule from the play, so what is emitted does not depend on the
  // frame rate; each is aged by the part of this frame that followed it.
  for (;;) {
    const float at = static_cast<float>(emitted_) * interval;
    // An event due exactly at the frame's end belongs to this frame. A one-shot effect excludes
    // its duration: an arrow lasting 1 second emits at 0, 0.35 and 0.7, and 1.05 is refused.
    if (at > to || (!system.loop && at >= system.duration)) break;
    const std::size_t first = live_.size();
    switch (kind) {
      case EffectKind::Fireworks: burst(objectToWorld); break;
      case EffectKind::Arrow: chevron(system, objectToWorld); break;
      case EffectKind::Lightning: strike(system, objectToWorld, at); break;
      case EffectKind::Unknown: return;
    }
    ++emitted_;
    // With a frame from 0.39 to 0.42, the burst due at 0.4 is aged by 0.02. Taking the later of
    // the two times caps the lag at one frame for an overdue event.
    const float lag = std::max(0.f, to - std::max(at, from));
    for (std::size_t i = first; i < live_.size(); ++i) step(live_[i], lag);
  }
  // After a long frame the lag can exceed a short life, such as a bolt's 0.08 seconds, so some
  // newcomers are already spent.
  std::erase_if(live_, [](const Live& p) { return p.age >= p.life; });
  // A looping effect keeps its schedule from growing without bound.
  if (system.loop && emitted_ > 10000) {
    // Both values shift by the same amount, so the rhythm holds. For lightning this happens at
    // 10001 events, taking off about 600 seconds; the clock lands just below zero and the next
    // event, now at 0, comes when it would have come anyway.
    sincePlay_ -= static_cast<float>(emitted_) * interval;
    emitted_ = 0;
  }
}

void ParticleEmitter::burst(const glm::mat4& objectToWorld) {
  const vec3 centre = point(objectToWorld, {rng_.range(-0.7f, 0.7f), rng_.range(0.4f, 1.4f), rng_.range(-0.7f, 0.7f)});
  // The index stays inside the array because the integer range leaves out its upper bound.
  const vec3 colour = kFireworkColours[static_cast<std::size_t>(rng_.range(0, static_cast<int>(kFireworkColours.size())))];

  Live flash;
  flash.position = centre;
  flash.color = vec3(1.f);
  flash.life = 0.18f;
  flash.size = 0.45f;
  flash.endSize = 0.1f;
  live_.push_back(flash);

  for (int i = 0; i < kSparksPerBurst; ++i) {
    // A direction spread evenly over the sphere.
    const float z = rng_.range(-1.f, 1.f);
    const float phi = rng_.range(0.f, kTwoPi);
    // Slices of equal height on a sphere have equal area, so an even z does not crowd the poles.
    // At z = 0.6 the radius is 0.8; the max guards the root against rounding below zero.
    const float r = std::sqrt(std::max(0.f, 1.f - z * z));
    const vec3 dir(r * std::cos(phi), z, r * std::sin(phi));
    Live p;
    p.position = centre;
    p.velocity = dir * rng_.range(1.6f, 2.4f);
    p.color = glm::mix(colour, vec3(1.f), rng_.range(0.f, 0.25f));
    p.life = rng_.range(0.8f, 1.25f);
    p.size = 0.09f;
    p.endSize = 0.03f;
    p.gravity = 3.f;
    p.drag = 1.4f;
    p.hot = 0.12f;
    live_.push_back(p);
  }
}

void ParticleEmitter::chevron(const engine::ParticleSystem& system, const glm::mat4& objectToWorld) {
  // A set start rotation decides where the chevron points, even when a velocity is set too; the
  // velocity still decides how it moves.
  vec3 localDir(0.f, 0.f, 1.f);
  if (system.startRotationSet) localDir = arrowDirection(system.startRotation);
  else if (system.velocitySet) localDir = safeNormalize(system.velocityOverLifetime, localDir);
  const vec3 forward = safeNormalize(direction(objectToWorld, localDir), {0.f, 0.f, 1.f});
  const vec3 up = safeNormalize(direction(objectToWorld, {0.f, 1.f, 0.f}), {0.f, 1.f, 0.f});
  // The fallback matters when forward is parallel to up and their cross product vanishes.
  const vec3 side = safeNormalize(glm::cross(up, forward), {1.f, 0.f, 0.f});
  const vec3 velocity = system.velocitySet ? direction(objectToWorld, system.velocityOverLifetime) : vec3(0.f);
  const vec3 tip = point(objectToWorld, vec3(0.f)) + forward * 0.1f;

  auto add = [&](const vec3& at, float size) {
    Live p;
    p.position = at;
    p.velocity = velocity;
    p.color = kArrowColour;
    p.life = kArrowLife;
    p.size = size;
    p.endSize = size;
    p.fadeIn = 0.3f;
    p.fadeOut = 0.6f;
    p.brightness = 0.9f;
    live_.push_back(p);
  };
  add(tip, 0.12f);
  for (int i = 1; i <= 3; ++i) {
    const float k = kChevronSpacing * static_cast<float>(i);
    // Stepping back and sideways by the same k sets the arms at 45 degrees, at 0.08, 0.16 and 0.24
    // from the tip: seven points in all.
    add(tip - forward * k + side * k, 0.1f);
    add(tip - forward * k - side * k, 0.1f);
  }
}

void ParticleEmitter::strike(const engine::ParticleSystem& system, const glm::mat4& objectToWorld, float since) {
  // The count is zero for the strike that opens a play, and again after emit restarts a looping
  // schedule. Such a strike is never skipped and throws the sparks.
  const bool first = emitted_ == 0;
  // A skipped strike still counts in emit, so later ones keep their times. Skipping the one at
  // 0.06 leaves the sky dark from 0.08 to 0.12.
  if (!first && rng_.value() < kFlickerChance) return;
  // A one-shot bolt dims steadily from 1 to 0.4 over its duration; the small minimum avoids
  // dividing by zero.
  const float envelope = system.loop ? 1.f : 1.f - 0.6f * std::clamp(since / std::max(system.duration, 1e-3f), 0.f, 1.f);
  const vec3 top = point(objectToWorld, {0.f, kBoltHeight, 0.f});
  const vec3 bottom = point(objectToWorld, {0.f, -kBoltReach, 0.f});

  // A jagged path: each round splits every segment and pushes its middle sideways by a share of
  // its length.
  std::vector<vec3> path{top, bottom};
  for (int round = 0; round < 4; ++round) {
    std::vector<vec3> next;
    next.reserve(path.size() * 2);
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
      const float len = glm::length(path[i + 1] - path[i]);
      const vec3 offset(rng_.range(-1.f, 1.f), 0.f, rng_.range(-1.f, 1.f));
      next.push_back(path[i]);
      // The push is horizontal and shrinks with the segment, so later rounds add finer detail.
      // Four rounds take the path from 2 points to 3, 5, 9 and 17.
      next.push_back((path[i] + path[i + 1]) * 0.5f + offset * (len * 0.22f));
    }
    next.push_back(path.back());
    path = std::move(next);
  }

  auto trace = [&](const std::vector<vec3>& line, float size, float brightness) {
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      const vec3 d = line[i + 1] - line[i];
      // Rounding up keeps gaps within the spacing: a 0.25 segment gets 3 points about 0.083 apart.
      // The segment's end is left to the next one, so joints are not drawn twice, and the last
      // point is added after the loop.
      const int steps = std::max(1, static_cast<int>(std::ceil(glm::length(d) / kBoltSpacing)));
      for (int s = 0; s < steps; ++s) {
        Live p;
        p.position = line[i] + d * (static_cast<float>(s) / static_cast<float>(steps));
        p.color = kBoltColour;
        p.life = kBoltLife;
        p.size = size;
        p.endSize = size * 0.7f;
        p.brightness = brightness;
        live_.push_back(p);
      }
    }
    Live end;
    end.position = line.back();
    end.color = kBoltColour;
    end.life = kBoltLife;
    end.size = end.endSize = size;
    end.brightness = brightness;
    live_.push_back(end);
  };
  trace(path, 0.15f, envelope);

  // Two forks off the upper part of the bolt, thinner and dimmer.
  for (int b = 0; b < 2; ++b) {
    // With 17 points this picks an index from 2 to 9, from near the top to just past the middle.
    const auto from = static_cast<std::size_t>(rng_.range(2, static_cast<int>(path.size()) / 2 + 2));
    const vec3 dir = glm::normalize(vec3(rng_.range(-1.f, 1.f), -1.2f, rng_.range(-1.f, 1.f)));
    const float len = rng_.range(0.6f, 1.2f);
    std::vector<vec3> fork{path[from]};
    for (int s = 1; s <= 3; ++s) {
      const vec3 jitter(rng_.range(-0.12f, 0.12f), 0.f, rng_.range(-0.12f, 0.12f));
      fork.push_back(path[from] + dir * (len * static_cast<float>(s) / 3.f) + jitter);
    }
    trace(fork, 0.09f, 0.7f * envelope);
  }

  if (!first) return;
  // Where it strikes, a spray of sparks.
  for (int i = 0; i < 14; ++i) {
    const float phi = rng_.range(0.f, kTwoPi);
    const float up = rng_.range(0.3f, 1.f);
    // With up at least 0.3, this makes a unit vector that always points above the horizon.
    const float r = std::sqrt(1.f - up * up);
    Live p;
    p.position = bottom;
    p.velocity = vec3(r * std::cos(phi), up, r * std::sin(phi)) * rng_.range(1.f, 2.2f);
    p.color = {1.f, 0.95f, 0.7f};
    p.life = rng_.range(0.3f, 0.55f);
    p.size = 0.07f;
    p.endSize = 0.03f;
    p.gravity = 6.f;
    p.drag = 0.8f;
    live_.push_back(p);
  }
}

void ParticleEmitter::draw() {
  drawn_.clear();
  drawn_.reserve(live_.size());
  for (const Live& p : live_) {
    const float t = std::clamp(p.age / p.life, 0.f, 1.f);
    // With a fade-out time, alpha holds until the last seconds of life; without one it falls
    // evenly from birth. An arrow point is at half strength at age 0.15 and again at 2.2, before
    // its 0.9 brightness is applied.
    float alpha = p.fadeOut > 0.f ? std::clamp((p.life - p.age) / p.fadeOut, 0.f, 1.f) : 1.f - t;
    if (p.fadeIn > 0.f) alpha *= std::clamp(p.age / p.fadeIn, 0.f, 1.f);
    vec3 colour = p.color;
    if (p.hot > 0.f && p.age < p.hot) colour = glm::mix(vec3(1.f), p.color, p.age / p.hot);
    drawn_.push_back({p.position, glm::vec4(colour, alpha * p.brightness), p.size + (p.endSize - p.size) * t});
  }
}

}  // namespace app::scene3d
