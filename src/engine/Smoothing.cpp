/*
 * Moves values part of the way to a target, limiting the factor with clamp01() so that a long
 * frame lands on the target instead of overshooting.
 */
#include "engine/Smoothing.h"

#include <cmath>

namespace engine::smooth {

float clamp01(float f) {
  if (!(f > 0.f)) return 0.f;  // also catches NaN
  return f > 1.f ? 1.f : f;
}

float lerp(float value, float target, float factor) { return value + (target - value) * clamp01(factor); }

Vec3 lerp(const Vec3& value, const Vec3& target, float factor) {
  return value + (target - value) * clamp01(factor);
}

Color lerp(const Color& v, const Color& t, float factor) {
  const float k = clamp01(factor);
  return {v.r + (t.r - v.r) * k, v.g + (t.g - v.g) * k, v.b + (t.b - v.b) * k, v.a + (t.a - v.a) * k};
}

Quat lerp(const Quat& value, const Quat& target, float factor) {
  const float k = clamp01(factor);
  Quat to = target;
  // A quaternion and its negative are the same rotation; a negative dot product means the negated
  // one is nearer.
  if (glm::dot(value, target) < 0.f) to = -target;  // the shorter arc
  return glm::normalize(glm::slerp(value, to, k));
}

float lerpAngle(float degrees, float targetDegrees, float factor) {
  // From 350 to 10 the difference -340 becomes 20, so a factor of 0.5 gives 360.
  float delta = std::fmod(targetDegrees - degrees, 360.f);
  if (delta > 180.f) delta -= 360.f;
  if (delta < -180.f) delta += 360.f;
  return degrees + delta * clamp01(factor);
}

}  // namespace engine::smooth
