#pragma once

#include "engine/Color.h"
#include "engine/Math.h"

namespace engine::smooth {

// The per-frame smoothing of the game: value + (target - value) * t, with t = factor
// clamped to 0..1. The factor is usually a rate times the frame time.
float clamp01(float factor);

float lerp(float value, float target, float factor);
Vec3 lerp(const Vec3& value, const Vec3& target, float factor);
Color lerp(const Color& value, const Color& target, float factor);
// Along the shorter arc.
Quat lerp(const Quat& value, const Quat& target, float factor);
// Angles in degrees, along the shorter way round; the result is not wrapped.
float lerpAngle(float degrees, float targetDegrees, float factor);

}  // namespace engine::smooth
