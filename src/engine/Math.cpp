#include "engine/Math.h"

#include <cmath>

namespace engine {

Quat angleAxisDegrees(float degrees, const Vec3& axis) {
  return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

Quat fromEulerDegrees(const Vec3& d) {
  const Quat qx = angleAxisDegrees(d.x, kRight);
  const Quat qy = angleAxisDegrees(d.y, kUp);
  const Quat qz = angleAxisDegrees(d.z, kForward);
  return glm::normalize(qy * qx * qz);
}

Vec3 toEulerDegrees(const Quat& qIn) {
  const Quat q = glm::normalize(qIn);
  // Rotation matrix of qy * qx * qz; read back the angles of that order.
  const glm::mat3 m = glm::mat3_cast(q);
  // m[col][row]
  const float sinX = -m[2][1];
  float x, y, z;
  if (std::abs(sinX) < 0.99999f) {
    x = std::asin(sinX);
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    x = sinX > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.f;
  }
  auto wrap = [](float rad) {
    float deg = glm::degrees(rad);
    deg = std::fmod(deg, 360.f);
    if (deg < 0.f) deg += 360.f;
    if (deg >= 360.f) deg -= 360.f;
    return deg;
  };
  return {wrap(x), wrap(y), wrap(z)};
}

bool isZero(const Vec3& v) { return v.x == 0.f && v.y == 0.f && v.z == 0.f; }

Quat lookRotation(const Vec3& forwardIn, const Vec3& upIn) {
  if (glm::length(forwardIn) < 1e-12f) return identityRotation();
  const Vec3 f = glm::normalize(forwardIn);
  Vec3 up = glm::length(upIn) < 1e-12f ? kUp : glm::normalize(upIn);
  if (std::abs(glm::dot(f, up)) > 0.99999f) {
    // Looking straight along the up vector: pick another up so the frame is defined.
    up = std::abs(f.z) < 0.9f ? kForward : kRight;
  }
  // Left-handed basis: right = up x forward.
  const Vec3 r = glm::normalize(glm::cross(up, f));
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m;
  m[0] = r;
  m[1] = u;
  m[2] = f;
  return glm::normalize(glm::quat_cast(m));
}

}  // namespace engine
