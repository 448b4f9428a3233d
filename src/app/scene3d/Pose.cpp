#include "app/scene3d/Pose.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/gtc/matrix_transform.hpp>

#include "app/scene3d/Models.h"
#include "engine/Animator.h"

namespace app::scene3d {

namespace {

using glm::mat4;
using glm::vec3;

constexpr float kTwoPi = 2.f * std::numbers::pi_v<float>;
// A walk fades in and out over this long, so a step neither snaps on nor off.
constexpr float kBlendSeconds = 0.15f;
// The character falls like a plank under gravity: from upright to flat in kFallSeconds.
constexpr float kFallAcceleration = 2.f * 90.f / (ModelAnimator::kFallSeconds * ModelAnimator::kFallSeconds);
constexpr float kDeathTurns = 2.f;         // an enemy's last spin
constexpr float kDeathShrink = 0.4f;       // its size when the spin ends
constexpr float kDeathFlatten = 0.25f;     // its height, of that, once it has flopped
constexpr float kBreathStretch = 0.025f;   // how much taller a breath makes a figure

mat4 rotX(float degrees) { return glm::rotate(mat4(1.f), glm::radians(degrees), vec3(1.f, 0.f, 0.f)); }
mat4 rotY(float degrees) { return glm::rotate(mat4(1.f), glm::radians(degrees), vec3(0.f, 1.f, 0.f)); }
mat4 rotZ(float degrees) { return glm::rotate(mat4(1.f), glm::radians(degrees), vec3(0.f, 0.f, 1.f)); }
mat4 about(const vec3& point, const mat4& m) {
  return glm::translate(mat4(1.f), point) * m * glm::translate(mat4(1.f), -point);
}

float smoothstep01(float x) {
  x = std::clamp(x, 0.f, 1.f);
  return x * x * (3.f - 2.f * x);
}

float wrap(float t) { return std::fmod(t, ModelAnimator::kWrapSeconds); }

}  // namespace

void ModelAnimator::noticeTriggers(const engine::Animator& anim) {
  const int die = anim.triggerCount("Die");
  const int revive = anim.triggerCount("rianima");
  const int dead = anim.triggerCount("Dead");
  if (!seen_) {
    // First sight: show the state the controller is in, as if its animations had long finished.
    // A revival only ever follows a death, so more deaths than revivals means lying down.
    down_ = die > revive;
    fallDegrees_ = down_ ? 90.f : 0.f;
    dead_ = dead > 0;
    deadSeconds_ = dead_ ? kVanishSeconds + kFlopSeconds : 0.f;
  } else {
    if (die > dieSeen_) down_ = true;
    // Both in one frame: the revival is the later of the two.
    if (revive > reviveSeen_) down_ = false;
    if (dead > deadSeen_ && !dead_) {
      dead_ = true;
      deadSeconds_ = 0.f;
    }
  }
  dieSeen_ = die;
  reviveSeen_ = revive;
  deadSeen_ = dead;
}

void ModelAnimator::update(const engine::Animator* anim, float dt) {
  dt = std::max(dt, 0.f);
  if (anim) {
    walking_ = anim->getBool("IsWalking");
    speed_ = std::max(anim->speed, 0.f);
    noticeTriggers(*anim);
  } else {
    walking_ = false;
    if (!seen_) speed_ = 1.f;
  }
  seen_ = true;

  const float animDt = dt * speed_;
  breathClock_ = wrap(breathClock_ + animDt);

  const float target = (walking_ && !down_ && !dead_) ? 1.f : 0.f;
  const float blend = dt / kBlendSeconds;
  walkWeight_ = target > walkWeight_ ? std::min(target, walkWeight_ + blend) : std::max(target, walkWeight_ - blend);
  // Each walk starts from the middle of a stride, legs together.
  walkClock_ = walkWeight_ > 0.f ? wrap(walkClock_ + animDt) : 0.f;

  if (down_) {
    if (fallDegrees_ < 90.f) {
      fallSpeed_ += kFallAcceleration * dt;
      fallDegrees_ = std::min(90.f, fallDegrees_ + fallSpeed_ * dt);
    }
    if (fallDegrees_ >= 90.f) fallSpeed_ = 0.f;
  } else {
    fallSpeed_ = 0.f;
    fallDegrees_ = std::max(0.f, fallDegrees_ - 90.f / kRiseSeconds * dt);
  }

  if (dead_) deadSeconds_ = std::min(deadSeconds_ + dt, kVanishSeconds + kFlopSeconds);
}

float ModelAnimator::breathing() const {
  // Faded out while walking, lying or dying: only a figure standing still breathes visibly.
  const float still = (1.f - walkWeight_) * (1.f - fallDegrees_ / 90.f) * (dead_ ? 0.f : 1.f);
  return std::sin(kTwoPi * breathClock_ / kBreathSeconds) * still;
}

glm::mat4 ModelAnimator::rootTransform(const Model& model) const {
  const Motion& mo = model.motion;
  const vec3 ground(0.f, model.groundY, 0.f);
  mat4 root(1.f);

  // An enemy's death: two turns while shrinking onto its tile, then it flops flat.
  if (dead_) {
    const float p = std::clamp(deadSeconds_ / kVanishSeconds, 0.f, 1.f);
    const float spin = 360.f * kDeathTurns * (1.f - (1.f - p) * (1.f - p));
    const float size = 1.f + (kDeathShrink - 1.f) * smoothstep01(p);
    const float flop = smoothstep01((deadSeconds_ - kVanishSeconds) / kFlopSeconds);
    const float height = 1.f + (kDeathFlatten - 1.f) * flop;
    root = root * about(ground, rotY(spin) * glm::scale(mat4(1.f), vec3(size, size * height, size)));
  }

  // The character's fall: backward, about the back edge of its soles, so it lies on its back on
  // the tile rather than sinking into it.
  if (fallDegrees_ > 0.f) {
    const vec3 heel(0.f, model.groundY, model.bounds().min.z);
    root = root * about(heel, rotX(-fallDegrees_));
  }

  if (mo.gait == Gait::None) return root;

  const float w = walkWeight_;
  const float s = std::sin(kTwoPi * walkClock_ * mo.cyclesPerSecond);
  float lift = 0.f, roll = 0.f, lean = 0.f;
  switch (mo.gait) {
    case Gait::Walk: lift = mo.bob * std::abs(s) * w; break;
    case Gait::Waddle:
    case Gait::Trot:
      lift = mo.bob * std::abs(s) * w;
      roll = mo.rollDegrees * s * w;
      break;
    case Gait::Hop: {
      const float hop = std::max(0.f, s);
      lift = mo.bob * hop * w;
      lean = 8.f * hop * w;
      break;
    }
    case Gait::None: break;
  }
  root = root * glm::translate(mat4(1.f), vec3(0.f, lift, 0.f)) * about(ground, rotZ(roll) * rotX(lean));

  // Breathing: a slow stretch from the soles.
  const float breath = breathing();
  const vec3 stretch(1.f - 0.4f * kBreathStretch * breath, 1.f + kBreathStretch * breath,
                     1.f - 0.4f * kBreathStretch * breath);
  return root * about(ground, glm::scale(mat4(1.f), stretch));
}

std::vector<glm::mat4> ModelAnimator::partTransforms(const Model& model) const {
  std::vector<mat4> out;
  partTransforms(model, out);
  return out;
}

void ModelAnimator::partTransforms(const Model& model, std::vector<glm::mat4>& out) const {
  const mat4 root = rootTransform(model);
  out.clear();
  out.reserve(model.parts.size());
  const Motion& mo = model.motion;
  if (mo.gait == Gait::None) {
    out.assign(model.parts.size(), root);
    return;
  }

  const float w = walkWeight_;
  const float a = kTwoPi * walkClock_ * mo.cyclesPerSecond;
  const float s = std::sin(a);
  const float twice = std::sin(2.f * a);
  const float breath = breathing();
  const bool hop = mo.gait == Gait::Hop;
  const float kick = hop ? std::max(0.f, s) * w : 0.f;
  const float stride = mo.strideDegrees;

  for (const ModelPart& part : model.parts) {
    mat4 joint(1.f);
    const float side = part.pivot.x < 0.f ? -1.f : 1.f;
    switch (part.role) {
      // A positive turn about +x swings a hanging limb backward.
      case PartRole::LeftLeg: joint = rotX(hop ? stride * kick : stride * s * w); break;
      case PartRole::RightLeg: joint = rotX(hop ? stride * kick : -stride * s * w); break;
      case PartRole::LeftArm: joint = rotX(hop ? -0.6f * stride * kick : -0.8f * stride * s * w); break;
      case PartRole::RightArm: joint = rotX(hop ? -0.6f * stride * kick : 0.8f * stride * s * w); break;
      case PartRole::Head: joint = rotX(hop ? -6.f * kick : 3.f * twice * w + 2.f * breath); break;
      case PartRole::Ear:
        // Long ears lie back on a hop; big flat ears flap outward and in.
        joint = hop ? rotX(-25.f * kick + 3.f * breath) : rotY(side * (20.f * s * w + 6.f * breath));
        break;
      case PartRole::Tail: joint = rotY((hop ? 15.f : 25.f) * twice * w + 8.f * breath); break;
      case PartRole::Trunk: joint = rotX(12.f * s * w + 6.f * breath); break;
      case PartRole::Body:
      case PartRole::Fixed: break;
    }
    out.push_back(root * about(part.pivot, joint));
  }
}

}  // namespace app::scene3d
