#pragma once

// Poses of the models from the game's animation controllers. The game drives an engine::Animator
// on each model object: the flag "IsWalking", its `speed` (1.5 when a step begins, then easing
// back toward 0.65 for the character and 0.8 for the enemies), the character's triggers "Die" and
// "rianima" (death and revival) and the enemies' trigger "Dead". Nothing consumes the triggers,
// so they may stay set; a new one is noticed by its count going up.
//
// One ModelAnimator per drawn object keeps the state of its animation between frames: the idle
// breathing, the walk cycle, the fall on death and the getting up again, the enemies' last spin.

#include <vector>

#include <glm/glm.hpp>

namespace engine {
class Animator;
}

namespace app::scene3d {

struct Model;

class ModelAnimator {
 public:
  // How long the character takes to fall over, and to stand up again.
  static constexpr float kFallSeconds = 0.8f;
  static constexpr float kRiseSeconds = 0.6f;
  // How long an enemy spins and shrinks when it dies, and how long it then takes to flop flat.
  static constexpr float kVanishSeconds = 1.2f;
  static constexpr float kFlopSeconds = 0.3f;
  // Animation clocks wrap after this long, so they keep their precision in long sessions.
  static constexpr float kWrapSeconds = 10.f;
  static constexpr float kBreathSeconds = 2.5f;  // one breath at animation speed 1

  // Advances by `dt` seconds of game time, reading the controller (nullptr: an object without
  // one, which only breathes). The first call takes the controller as it stands: an object first
  // seen already dead is shown lying down (or gone), not falling.
  void update(const engine::Animator* anim, float dt);

  // The transform of each part of the model, in the order of model.parts, from the part's rest
  // mesh to the model's frame. The renderer draws part i with objectToWorld * partTransforms[i].
  std::vector<glm::mat4> partTransforms(const Model& model) const;
  // The same into `out` (its storage reused from frame to frame).
  void partTransforms(const Model& model, std::vector<glm::mat4>& out) const;

  // The whole model's own motion (fall, spin, breathing, bob) without the swing of single parts.
  glm::mat4 rootTransform(const Model& model) const;

  // Where the animation stands, for the renderer's choices and for tests.
  float walkWeight() const { return walkWeight_; }     // 0 standing .. 1 in full stride
  float fallDegrees() const { return fallDegrees_; }   // 0 upright .. 90 lying on its back
  bool isDown() const { return down_; }                // fallen (or falling) and not revived
  bool isDead() const { return dead_; }                // an enemy's death has begun
  float deadSeconds() const { return deadSeconds_; }

 private:
  void noticeTriggers(const engine::Animator& anim);
  float breathing() const;  // -1 .. 1, the phase of a breath times how visible breathing is

  bool seen_ = false;
  int dieSeen_ = 0;
  int reviveSeen_ = 0;
  int deadSeen_ = 0;

  float speed_ = 1.f;
  bool walking_ = false;
  float breathClock_ = 0.f;  // seconds of animation time
  float walkClock_ = 0.f;    // seconds of animation time since this walk began
  float walkWeight_ = 0.f;

  bool down_ = false;
  float fallDegrees_ = 0.f;
  float fallSpeed_ = 0.f;  // degrees per second while falling

  bool dead_ = false;
  float deadSeconds_ = 0.f;
};

}  // namespace app::scene3d
