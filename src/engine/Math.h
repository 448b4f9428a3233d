#pragma once

// Vector and rotation conventions of the engine: +y is up, +z is forward, +x is right
// (a left-handed frame, as the boards and swipes are described). Angles given to these
// helpers are in degrees unless a name says otherwise.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

inline constexpr Vec3 kForward{0.f, 0.f, 1.f};
inline constexpr Vec3 kUp{0.f, 1.f, 0.f};
inline constexpr Vec3 kRight{1.f, 0.f, 0.f};

inline Quat identityRotation() { return Quat(1.f, 0.f, 0.f, 0.f); }

// A rotation about the axes z, then x, then y (so yaw is applied last), from angles in degrees.
Quat fromEulerDegrees(const Vec3& degrees);
// The inverse of fromEulerDegrees, each angle in [0, 360).
Vec3 toEulerDegrees(const Quat& q);

Quat angleAxisDegrees(float degrees, const Vec3& axis);

// The rotation that turns +z to `forward` and keeps +y as close to `up` as possible.
// A zero or vertical-parallel forward falls back to a sensible answer instead of NaN.
Quat lookRotation(const Vec3& forward, const Vec3& up = kUp);

bool isZero(const Vec3& v);

}  // namespace engine
