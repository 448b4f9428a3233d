#pragma once

// Triangle meshes built on the CPU for the 3D picture, and the low-poly primitives the models are
// made of. Nothing here talks to a GPU: the renderer uploads what these functions produce.
//
// Frame: the engine's, +x right, +y up, +z forward. Winding: for every triangle (a, b, c) the cross
// product (b - a) x (c - a) points out of the surface, along the vertex normals; that is the
// counter-clockwise front face of a right-handed view. A renderer that mirrors the engine's frame
// into its own (one axis flipped) sees these faces clockwise and must set its front face to match.
//
// Every face has vertices of its own, so normals are flat: the faceted, low-poly look.

#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>

namespace app::scene3d {

struct Vertex {
  glm::vec3 position{0.f};
  glm::vec3 normal{0.f, 1.f, 0.f};
  glm::vec3 color{1.f};
};

struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;  // triangles, three per face, front faces as described above

  std::size_t triangleCount() const { return indices.size() / 3; }

  // A flat convex polygon given in order around its face (either way round): fanned into
  // triangles and turned so that its front faces `outward` (any vector on the outer side).
  void addPolygon(std::span<const glm::vec3> corners, const glm::vec3& color, const glm::vec3& outward);
  void addTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& color,
                   const glm::vec3& outward);
  void addQuad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
               const glm::vec3& color, const glm::vec3& outward);

  // Appends another mesh moved by `transform`. Normals follow the inverse transpose, and a
  // mirroring transform has its triangles turned round, so the faces stay outward.
  void append(const Mesh& other, const glm::mat4& transform = glm::mat4(1.f));
};

// An axis-aligned box around points; an empty mesh has the zero box.
struct Bounds {
  glm::vec3 min{0.f};
  glm::vec3 max{0.f};

  glm::vec3 size() const { return max - min; }
  glm::vec3 centre() const { return (min + max) * 0.5f; }
  void include(const Bounds& other);
};

Bounds boundsOf(const Mesh& mesh);
Bounds boundsOf(const Mesh& mesh, const glm::mat4& transform);

Mesh transformed(const Mesh& mesh, const glm::mat4& transform);

// Whether a point lies inside a closed convex mesh, at least `margin` behind each of its faces.
bool insideConvex(const Mesh& convex, const glm::vec3& point, float margin = 1e-5f);

// The mesh without its triangles that lie wholly inside any of the closed convex `solids`: drawn
// opaque, a solid hides whatever it encloses from every view outside it. A face that only touches
// a solid's surface stays. Vertices no remaining triangle uses are left out too.
Mesh withoutBuriedTriangles(const Mesh& mesh, std::span<const Mesh* const> solids, float margin = 1e-5f);

// The same triangles over shared corners, for a renderer that shades each triangle flat with the
// normal of its last corner (its provoking vertex, as OpenGL and WebGL2 take it): corners with the
// same position and colour become one vertex, and each triangle is turned (keeping its winding)
// to end on a vertex that carries its normal. A vertex carries one normal, so triangles of
// different directions that would end on it get a copy of their own. Far fewer vertices for the
// same picture.
Mesh withSharedCorners(const Mesh& mesh);

// --- primitives, all centred on the origin ------------------------------------------------------

// A box of the given size; with a bevel, its edges and corners are cut off by that much (the
// bevel is kept below half the smallest side).
Mesh makeBox(const glm::vec3& size, const glm::vec3& color, float bevel = 0.f);

// A prism of `segments` sides along y, from -height/2 to +height/2; radii at the bottom and the top
// (a top radius of 0 makes a cone, equal radii a cylinder).
Mesh makeFrustum(float bottomRadius, float topRadius, float height, int segments, const glm::vec3& color);
Mesh makeCylinder(float radius, float height, int segments, const glm::vec3& color);
// Base at -height/2, apex at +height/2.
Mesh makeCone(float radius, float height, int segments, const glm::vec3& color);

// A faceted sphere: an icosahedron split `subdivisions` times (0: 20 faces, 1: 80, 2: 320).
Mesh makeIcosphere(float radius, int subdivisions, const glm::vec3& color);

// A star in the xy plane, its first point toward +y, `depth` thick along z. With a bulge, the
// front and back rise to points that far in front of and behind the faces, a faceted gem.
Mesh makeStar(int points, float outerRadius, float innerRadius, float depth, float bulge, const glm::vec3& color);

// A flat arrow lying in the xz plane, pointing toward +z: a shaft and a triangular head,
// `length` long overall, `headWidth` across the head, `thickness` high.
Mesh makeArrow(float length, float shaftWidth, float headWidth, float headLength, float thickness,
               const glm::vec3& color);

}  // namespace app::scene3d
