#include "app/render/ViewFrustum.h"

#include <cmath>

namespace app::render {

WorldBox WorldBox::around(const glm::vec3& localMin, const glm::vec3& localMax, const glm::mat4& transform) {
  // Arvo's method: each axis of the transform adds its smaller and larger reach to the box.
  WorldBox out;
  out.min = out.max = glm::vec3(transform[3]);
  for (int axis = 0; axis < 3; ++axis) {
    const glm::vec3 column(transform[axis]);
    const glm::vec3 a = column * localMin[axis];
    const glm::vec3 b = column * localMax[axis];
    out.min += glm::min(a, b);
    out.max += glm::max(a, b);
  }
  return out;
}

void WorldBox::include(const WorldBox& other) {
  min = glm::min(min, other.min);
  max = glm::max(max, other.max);
}

ViewFrustum::ViewFrustum(const glm::mat4& m) {
  // Gribb and Hartmann: a point is inside when -w <= x, y, z <= w of its clip coordinates, so each
  // plane is the fourth row of the matrix plus or minus one of the other three.
  const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
  const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
  const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
  const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
  planes_ = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
  for (glm::vec4& p : planes_) {
    const float length = glm::length(glm::vec3(p));
    if (length > 0.f) p /= length;
  }
}

bool ViewFrustum::intersects(const WorldBox& box) const {
  for (const glm::vec4& p : planes_) {
    // The corner farthest along the plane's normal: if even that one is outside, all are.
    const glm::vec3 far(p.x >= 0.f ? box.max.x : box.min.x, p.y >= 0.f ? box.max.y : box.min.y,
                        p.z >= 0.f ? box.max.z : box.min.z);
    if (glm::dot(glm::vec3(p), far) + p.w < 0.f) return false;
  }
  return true;
}

bool ViewFrustum::intersects(const glm::vec3& centre, float radius) const {
  for (const glm::vec4& p : planes_)
    if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
  return true;
}

bool facesCamera(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& eye) {
  const glm::vec3 n = glm::cross(b - a, c - a);
  const glm::vec3 toEye = eye - a;
  const float facing = glm::dot(n, toEye);
  return facing >= 0.f || facing * facing < 1e-8f * glm::dot(n, n) * glm::dot(toEye, toEye);
}

bool betweenPixelCentres(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
  if (a.z == 0.f || b.z == 0.f || c.z == 0.f) return false;
  constexpr float kMargin = 1.f / 32.f;
  const glm::vec2 lo = glm::min(glm::vec2(a), glm::min(glm::vec2(b), glm::vec2(c))) - kMargin - 0.5f;
  const glm::vec2 hi = glm::max(glm::vec2(a), glm::max(glm::vec2(b), glm::vec2(c))) + kMargin - 0.5f;
  return std::floor(hi.x) < std::ceil(lo.x) || std::floor(hi.y) < std::ceil(lo.y);
}

}  // namespace app::render
