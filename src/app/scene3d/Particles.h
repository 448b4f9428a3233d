#pragma once

// The particles of the game's effects, simulated on the CPU for the renderer to draw as glowing
// points. An engine::ParticleSystem says which effect plays and when; a ParticleEmitter per
// system turns that into particles in world space:
//  - "fireworks" (on the character when a level is won): bursts of coloured sparks that fall and
//    fade;
//  - "arrow" (on a tile whose exit direction is forced): a looping stream of small glowing
//    chevrons that drift along the system's velocity over lifetime and point the way its start
//    rotation gives;
//  - "lightning" (where an enemy is killed): a jagged bolt from high above down onto the enemy,
//    one unit below the effect, re-striking and flickering for the system's duration.
// Emission follows the system: it starts with a play (a new play restarts the effect) and stops
// when the system stops or its duration runs out (unless it loops); particles already out finish
// their lives. Each emitter draws from its own generator, never the game's, so drawing cannot
// change a match; the same seed and the same updates give the same particles.

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Random.h"

namespace engine {
class ParticleSystem;
}

namespace app::scene3d {

struct Particle {
  glm::vec3 position{0.f};  // world space
  glm::vec4 color{1.f};     // glowing colour; alpha is how bright it still is (made for additive blending)
  float size = 0.1f;        // diameter in world units
};

enum class EffectKind { Unknown, Fireworks, Arrow, Lightning };

EffectKind effectKind(std::string_view effectName);

class ParticleEmitter {
 public:
  // The direction of the arrow effect's chevrons for a start rotation (radians about the vertical,
  // in the effect's frame): 0 points toward -z, a quarter turn toward -x, half a turn toward +z.
  static glm::vec3 arrowDirection(float startRotation);

  // The lightning strikes from this high above the effect down to this far below it.
  static constexpr float kBoltHeight = 6.f;
  static constexpr float kBoltReach = 1.f;

  explicit ParticleEmitter(std::uint64_t seed = 1);

  // Advances by `dt` seconds (the game's scaled frame time) with the system's state of this
  // frame; `objectToWorld` places the system's object. An effect name the emitter does not know
  // shows nothing.
  void update(const engine::ParticleSystem& system, const glm::mat4& objectToWorld, float dt);

  // The particles to draw this frame.
  const std::vector<Particle>& particles() const { return drawn_; }
  // Whether the effect is emitting; when it is not and nothing is left to draw, the renderer may
  // drop the emitter.
  bool emitting() const { return emitting_; }
  bool finished() const { return !emitting_ && live_.empty(); }

 private:
  struct Live {
    glm::vec3 position{0.f};
    glm::vec3 velocity{0.f};
    glm::vec3 color{1.f};
    float age = 0.f;
    float life = 1.f;
    float size = 0.1f;
    float endSize = 0.1f;  // the size at the end of its life
    float gravity = 0.f;   // downward acceleration, units per second squared
    float drag = 0.f;      // fraction of speed lost per second, as a rate
    float fadeIn = 0.f;    // seconds to reach full brightness
    float fadeOut = 0.f;   // seconds of fading before it dies (0: over its whole life)
    float brightness = 1.f;
    float hot = 0.f;       // seconds for which it starts white-hot
  };

  static void step(Live& p, float dt);
  void advance(float dt);
  void emit(const engine::ParticleSystem& system, const glm::mat4& objectToWorld, float from, float to);
  void burst(const glm::mat4& objectToWorld);
  void chevron(const engine::ParticleSystem& system, const glm::mat4& objectToWorld);
  void strike(const engine::ParticleSystem& system, const glm::mat4& objectToWorld, float since);
  void draw();

  engine::Random rng_;
  int plays_ = -1;            // the system's play count when this emitter last started its effect
  float sincePlay_ = 0.f;     // seconds of emission since that play
  int emitted_ = 0;           // bursts, chevrons or strikes emitted since that play
  bool emitting_ = false;
  std::vector<Live> live_;
  std::vector<Particle> drawn_;
};

}  // namespace app::scene3d
