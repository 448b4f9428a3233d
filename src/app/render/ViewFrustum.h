#pragma once

// What a camera sees: the six planes of its view volume, taken from its view-projection matrix,
// so the renderer can leave out what lies wholly outside the picture. The tests are conservative:
// something reported outside cannot reach a single pixel; something reported inside may still be
// hidden (a box's corner region just outside the view, or something covered).

#include <array>

#include <glm/glm.hpp>

namespace app::render {

// An axis-aligned box in world space.
struct WorldBox {
  glm::vec3 min{0.f};
  glm::vec3 max{0.f};

  glm::vec3 centre() const { return (min + max) * 0.5f; }
  // The box around this box moved by `transform` (a rotated box grows to hold its corners).
  static WorldBox around(const glm::vec3& localMin, const glm::vec3& localMax, const glm::mat4& transform);
  void include(const WorldBox& other);
};

class ViewFrustum {
 public:
  // The volume that `viewProjection` maps into OpenGL's clip cube (-w..w on every axis).
  explicit ViewFrustum(const glm::mat4& viewProjection);

  // False only when the box lies wholly on the outer side of one of the planes.
  bool intersects(const WorldBox& box) const;
  bool intersects(const glm::vec3& centre, float radius) const;

 private:
  // a, b, c, d of a x + b y + c z + d >= 0 on the inner side, (a, b, c) of unit length.
  std::array<glm::vec4, 6> planes_{};
};

// Whether the triangle (a, b, c) in the world shows its front to a camera at `eye`: through the
// view, which mirrors the world, a front face is one whose winding normal, cross(b - a, c - a),
// points toward the camera. One seen edge-on counts as facing it, for the driver to judge.
bool facesCamera(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& eye);

// Whether a triangle with these corners on screen (x, y in pixels; z 0 for a corner too near the
// camera to place, else 1) lies between pixel centres along x or y, so that a single-sampled frame
// draws no pixel for it: a pixel is drawn where its centre (k + 0.5) is inside. A margin far wider
// than the driver's rounding of the corners keeps any triangle that might reach a centre.
bool betweenPixelCentres(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);

}  // namespace app::render
