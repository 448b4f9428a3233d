/*
 * Builds triangle meshes and reworks finished ones. The primitive builders work out corner
 * positions and hand their faces to addPolygon, directly or through addTriangle and addQuad; it
 * finds the normal, settles the winding and writes vertices and indices. The builders therefore
 * pass only a rough outward direction and may list corners either way round. append copies a moved
 * mesh into another, and transformed and makeArrow rest on it. withoutBuriedTriangles and
 * withSharedCorners return new meshes. A mesh that went through withSharedCorners can't serve as a
 * solid for insideConvex, which reads a triangle's normal from its first corner, not its last.
 */
#include "app/scene3d/Mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

namespace app::scene3d {

namespace {

constexpr float kTwoPi = 2.f * std::numbers::pi_v<float>;

// Newell's normal of a polygon: robust for slightly bent or near-degenerate corners.
glm::vec3 newellNormal(std::span<const glm::vec3> p) {
  // The sum's length is twice the polygon's area: a unit square in the xy plane, listed
  // counter-clockwise, gives (0, 0, 2). Callers must normalise it.
  glm::vec3 n(0.f);
  for (std::size_t i = 0; i < p.size(); ++i) {
    const glm::vec3& a = p[i];
    // The index wraps, so the edge from the last corner back to the first is counted too.
    const glm::vec3& b = p[(i + 1) % p.size()];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  return n;
}

// Needs at least one point, as it divides by their number.
glm::vec3 centroid(std::span<const glm::vec3> p) {
  glm::vec3 c(0.f);
  for (const auto& v : p) c += v;
  return c / static_cast<float>(p.size());
}

}  // namespace

void Mesh::addPolygon(std::span<const glm::vec3> corners, const glm::vec3& color, const glm::vec3& outward) {
  if (corners.size() < 3) return;
  glm::vec3 n = newellNormal(corners);
  const float len = glm::length(n);
  if (len < 1e-9f) return;  // no area: nothing to see, and no normal to give it
  n /= len;
  // Only the sign of the dot product counts, so `outward` needs neither unit length nor exact
  // direction. At exactly 0 the given order stands.
  const bool reversed = glm::dot(n, outward) < 0.f;
  if (reversed) n = -n;

  // Indices count from the vertices already in the mesh, so this must be read before the corners
  // are pushed.
  const auto base = static_cast<std::uint32_t>(vertices.size());
  for (const auto& c : corners) vertices.push_back({c, n, color});
  const auto count = static_cast<std::uint32_t>(corners.size());
  // The fan shares corner 0: a quad gives (0, 1, 2) and (0, 2, 3), or (0, 2, 1) and (0, 3, 2) when
  // reversed. This covers the face only if it is convex. The winding must flip together with the
  // normal, or the two would disagree.
  for (std::uint32_t i = 1; i + 1 < count; ++i) {
    indices.push_back(base);
    if (reversed) {
      indices.push_back(base + i + 1);
      indices.push_back(base + i);
    } else {
      indices.push_back(base + i);
      indices.push_back(base + i + 1);
    }
  }
}

void Mesh::addTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& color,
                       const glm::vec3& outward) {
  const std::array<glm::vec3, 3> p{a, b, c};
  addPolygon(p, color, outward);
}

void Mesh::addQuad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                   const glm::vec3& color, const glm::vec3& outward) {
  const std::array<glm::vec3, 4> p{a, b, c, d};
  addPolygon(p, color, outward);
}

void Mesh::append(const Mesh& other, const glm::mat4& transform) {
  const glm::mat3 linear(transform);
  const float det = glm::determinant(linear);
  // A transform that flattens space has no inverse; its linear part then stands in for the normal
  // matrix. A tiny uniform scale lands here as well, and gets the same directions either way.
  const glm::mat3 normalMatrix = std::abs(det) > 1e-12f ? glm::transpose(glm::inverse(linear)) : linear;
  // Copied indices are shifted by this: after 24 existing vertices, the other mesh's index 0
  // becomes 24. `other` must be a different mesh, because the index loop rereads its size while
  // this one grows.
  const auto base = static_cast<std::uint32_t>(vertices.size());
  vertices.reserve(vertices.size() + other.vertices.size());
  for (const auto& v : other.vertices) {
    glm::vec3 n = normalMatrix * v.normal;
    const float len = glm::length(n);
    // A normal that the matrix squashes to zero can't be normalised, so the vertex keeps the one
    // it had.
    vertices.push_back({glm::vec3(transform * glm::vec4(v.position, 1.f)), len > 0.f ? n / len : v.normal, v.color});
  }
  indices.reserve(indices.size() + other.indices.size());
  for (std::size_t i = 0; i + 2 < other.indices.size(); i += 3) {
    indices.push_back(base + other.indices[i]);
    // A mirror turns every triangle round; swapping two corners turns it back.
    if (det < 0.f) {
      indices.push_back(base + other.indices[i + 2]);
      indices.push_back(base + other.indices[i + 1]);
    } else {
      indices.push_back(base + other.indices[i + 1]);
      indices.push_back(base + other.indices[i + 2]);
    }
  }
}

// The zero box of an empty mesh counts here as a point at the origin and would stretch the result
// to it, so callers leave empty meshes out, as Model::bounds does.
void Bounds::include(const Bounds& other) {
  min = glm::min(min, other.min);
  max = glm::max(max, other.max);
}

Bounds boundsOf(const Mesh& mesh) { return boundsOf(mesh, glm::mat4(1.f)); }

Bounds boundsOf(const Mesh& mesh, const glm::mat4& transform) {
  if (mesh.vertices.empty()) return {};
  Bounds b;
  // Starting from the first vertex rather than the zero box keeps the origin out of the result.
  // Moving each vertex, not the box's corners, keeps the box tight under rotation.
  b.min = b.max = glm::vec3(transform * glm::vec4(mesh.vertices.front().position, 1.f));
  for (const auto& v : mesh.vertices) {
    const glm::vec3 p(transform * glm::vec4(v.position, 1.f));
    b.min = glm::min(b.min, p);
    b.max = glm::max(b.max, p);
  }
  return b;
}

Mesh transformed(const Mesh& mesh, const glm::mat4& transform) {
  Mesh out;
  out.append(mesh, transform);
  return out;
}

// Needs outward unit normals, since the dot product is read as a distance. A point on a face gives
// 0, which is above -margin, so it counts as outside for any positive margin.
bool insideConvex(const Mesh& convex, const glm::vec3& point, float margin) {
  // With no faces to fail, the loop would call every point inside an empty mesh.
  if (convex.indices.empty()) return false;
  for (std::size_t t = 0; t + 2 < convex.indices.size(); t += 3) {
    const Vertex& a = convex.vertices[convex.indices[t]];
    // Every face of a convex solid has the whole solid behind it.
    if (glm::dot(a.normal, point - a.position) > -margin) return false;
  }
  return true;
}

Mesh withoutBuriedTriangles(const Mesh& mesh, std::span<const Mesh* const> solids, float margin) {
  // One solid must hold all three corners. A triangle whose corners are spread over two solids is
  // kept, even if the two together cover it.
  auto buried = [&](const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    // A convex solid that holds a triangle's corners holds the whole triangle.
    return std::any_of(solids.begin(), solids.end(), [&](const Mesh* s) {
      return insideConvex(*s, a, margin) && insideConvex(*s, b, margin) && insideConvex(*s, c, margin);
    });
  };
  Mesh out;
  // Maps old vertex numbers to new ones; UINT32_MAX marks a vertex not copied yet. Copying on
  // first use drops the unused ones and keeps shared vertices shared.
  std::vector<std::uint32_t> renumbered(mesh.vertices.size(), UINT32_MAX);
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const std::uint32_t corners[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
    if (buried(mesh.vertices[corners[0]].position, mesh.vertices[corners[1]].position, mesh.vertices[corners[2]].position))
      continue;
    for (std::uint32_t i : corners) {
      if (renumbered[i] == UINT32_MAX) {
        renumbered[i] = static_cast<std::uint32_t>(out.vertices.size());
        out.vertices.push_back(mesh.vertices[i]);
      }
      out.indices.push_back(renumbered[i]);
    }
  }
  return out;
}

Mesh withSharedCorners(const Mesh& mesh) {
  Mesh out;
  // Corners are the same vertex when their position and colour are bit for bit the same.
  auto keyOf = [](const Vertex& v) {
    // The normal is left out of the key: corners of differently facing triangles may merge, and
    // the loop below decides whose normal the vertex gets.
    return std::array<float, 6>{v.position.x, v.position.y, v.position.z, v.color.x, v.color.y, v.color.z};
  };
  std::map<std::array<float, 6>, std::uint32_t> shared;
  // Runs parallel to out.vertices, so each push to one needs a push to the other.
  std::vector<bool> carries;  // whether a vertex already carries the normal of a triangle ending on it
  auto vertexFor = [&](const Vertex& v) {
    const auto [it, added] = shared.try_emplace(keyOf(v), static_cast<std::uint32_t>(out.vertices.size()));
    if (added) {
      // The copied normal is provisional until a triangle ends on this vertex and claims it.
      out.vertices.push_back(v);
      carries.push_back(false);
    }
    return it->second;
  };
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const Vertex* corner[3] = {&mesh.vertices[mesh.indices[t]], &mesh.vertices[mesh.indices[t + 1]],
                               &mesh.vertices[mesh.indices[t + 2]]};
    // The input is flat shaded, so the last corner's normal stands for the whole triangle.
    const glm::vec3 normal = corner[2]->normal;
    std::uint32_t id[3];
    for (int i = 0; i < 3; ++i) id[i] = vertexFor(*corner[i]);
    // The first corner that is free, or already carries this normal, goes last; turning the
    // triangle round keeps its winding.
    int last = -1;
    // Trying corner 2 first leaves the triangle's order as it was whenever possible. Normals must
    // match exactly, since a claimed vertex serves other triangles too.
    for (int i = 2; i >= 0 && last < 0; --i) {
      const auto v = id[i];
      if (!carries[v] || out.vertices[v].normal == normal) last = i;
    }
    // All three corners are taken by other directions. The copy isn't entered in `shared`, so
    // later triangles still look up the first vertex at this place.
    if (last < 0) {
      Vertex copy = *corner[2];
      id[2] = static_cast<std::uint32_t>(out.vertices.size());
      out.vertices.push_back(copy);
      carries.push_back(false);
      last = 2;
    }
    const std::uint32_t provoking = id[last];
    out.vertices[provoking].normal = normal;
    carries[provoking] = true;
    // Emits the corners cyclically with the chosen one at the end: last = 0 gives 1, 2, 0, and
    // last = 2 gives 0, 1, 2.
    for (int i = 1; i <= 3; ++i) out.indices.push_back(id[(last + i) % 3]);
  }
  return out;
}

// --- primitives ----------------------------------------------------------------------------------

Mesh makeBox(const glm::vec3& size, const glm::vec3& color, float bevel) {
  Mesh m;
  const glm::vec3 h = size * 0.5f;
  // Stopping at 95% of the smallest half size keeps every face's flat part wider than zero: a unit
  // box with bevel 0.6 gets 0.475, leaving `in` at 0.025. Sizes must not be negative, or the
  // clamp's bounds would cross.
  const float b = std::clamp(bevel, 0.f, std::min({h.x, h.y, h.z}) * 0.95f);
  const glm::vec3 in = h - glm::vec3(b);  // the half size of the flat part of each face

  // The six faces, each inset by the bevel.
  for (int axis = 0; axis < 3; ++axis) {
    const int u = (axis + 1) % 3;
    const int v = (axis + 2) % 3;
    for (float s : {-1.f, 1.f}) {
      std::array<glm::vec3, 4> q;
      const float us[4] = {-1.f, 1.f, 1.f, -1.f};
      const float vs[4] = {-1.f, -1.f, 1.f, 1.f};
      for (int k = 0; k < 4; ++k) {
        q[k][axis] = s * h[axis];
        q[k][u] = us[k] * in[u];
        q[k][v] = vs[k] * in[v];
      }
      // The box is centred on the origin, so a face's centre is itself an outward direction. The
      // edge strips below rely on the same.
      m.addPolygon(q, color, centroid(q));
    }
  }
  // Without a bevel the strips and corner triangles would have no area. A plain box ends here with
  // 12 triangles; a bevelled one goes on to 44.
  if (b <= 0.f) return m;

  // The twelve edge strips between two faces, along the third axis.
  for (int w = 0; w < 3; ++w) {
    const int a = (w + 1) % 3;
    const int c = (w + 2) % 3;
    for (float sa : {-1.f, 1.f})
      for (float sc : {-1.f, 1.f}) {
        std::array<glm::vec3, 4> q;
        // k walks round the strip: two corners at the -w end, then two at the +w end in opposite
        // order, so the quad doesn't cross itself.
        for (int k = 0; k < 4; ++k) {
          const bool onA = k == 0 || k == 3;  // corners on face a, the others on face c
          const float sw = (k < 2) ? -1.f : 1.f;
          q[k][w] = sw * in[w];
          q[k][a] = sa * (onA ? h[a] : in[a]);
          q[k][c] = sc * (onA ? in[c] : h[c]);
        }
        m.addPolygon(q, color, centroid(q));
      }
  }
  // The eight corner triangles.
  for (float sx : {-1.f, 1.f})
    for (float sy : {-1.f, 1.f})
      for (float sz : {-1.f, 1.f}) {
        const glm::vec3 s(sx, sy, sz);
        std::array<glm::vec3, 3> t;
        // Each corner of the triangle is pushed out to the full half size along one axis and stays
        // inset on the other two, which lets it meet the three adjoining strips.
        for (int axis = 0; axis < 3; ++axis) {
          glm::vec3 p = s * in;
          p[axis] = s[axis] * h[axis];
          t[static_cast<std::size_t>(axis)] = p;
        }
        m.addPolygon(t, color, s);
      }
  return m;
}

Mesh makeFrustum(float bottomRadius, float topRadius, float height, int segments, const glm::vec3& color) {
  Mesh m;
  const int n = std::max(segments, 3);
  const float y0 = -height * 0.5f;
  const float y1 = height * 0.5f;
  std::vector<glm::vec3> bottom, top;
  for (int i = 0; i < n; ++i) {
    const float a = kTwoPi * static_cast<float>(i) / static_cast<float>(n);
    bottom.emplace_back(bottomRadius * std::cos(a), y0, bottomRadius * std::sin(a));
    top.emplace_back(topRadius * std::cos(a), y1, topRadius * std::sin(a));
  }
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    // The direction at the middle of the side. It ignores the slope of a cone, which is enough to
    // choose the outer side.
    const float mid = kTwoPi * (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
    const glm::vec3 radial(std::cos(mid), 0.f, std::sin(mid));
    const auto ui = static_cast<std::size_t>(i);
    const auto uj = static_cast<std::size_t>(j);
    // At a zero radius the ring shrinks to a point, so the side is a triangle; a quad would fan
    // into one real triangle and one without area.
    if (topRadius <= 0.f) m.addTriangle(bottom[ui], bottom[uj], {0.f, y1, 0.f}, color, radial);
    else if (bottomRadius <= 0.f) m.addTriangle({0.f, y0, 0.f}, top[uj], top[ui], color, radial);
    else m.addQuad(bottom[ui], bottom[uj], top[uj], top[ui], color, radial);
  }
  // The caps fan into n - 2 triangles each: a 6-sided cylinder has 12 side triangles and 8 in its
  // caps. A zero radius needs no cap.
  if (bottomRadius > 0.f) m.addPolygon(bottom, color, {0.f, -1.f, 0.f});
  if (topRadius > 0.f) m.addPolygon(top, color, {0.f, 1.f, 0.f});
  return m;
}

Mesh makeCylinder(float radius, float height, int segments, const glm::vec3& color) {
  return makeFrustum(radius, radius, height, segments, color);
}

Mesh makeCone(float radius, float height, int segments, const glm::vec3& color) {
  return makeFrustum(radius, 0.f, height, segments, color);
}

Mesh makeIcosphere(float radius, int subdivisions, const glm::vec3& color) {
  // The golden ratio: the twelve points, with coordinates 0, ±1 and ±t, are an icosahedron's
  // corners, moved onto the unit sphere next.
  const float t = (1.f + std::sqrt(5.f)) * 0.5f;
  std::vector<glm::vec3> pts = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  for (auto& p : pts) p = glm::normalize(p);
  std::vector<std::array<std::uint32_t, 3>> faces = {
      {0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
      {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
      {3, 8, 9},  {4, 9, 5},  {2, 4, 11},  {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
  // Each level makes four faces of one, so the cap of 4 limits the mesh to 20 * 256 = 5120
  // triangles.
  for (int level = 0; level < std::clamp(subdivisions, 0, 4); ++level) {
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> midpoints;
    auto mid = [&](std::uint32_t a, std::uint32_t b) {
      // Two neighbouring faces walk their common edge in opposite directions; ordering the pair
      // lets both find the same midpoint. `key` refers to a and b, so it mustn't outlive this
      // call.
      const auto key = std::minmax(a, b);
      if (auto it = midpoints.find(key); it != midpoints.end()) return it->second;
      // Normalising pushes the midpoint out to the sphere; left on the edge, it would split the
      // face without making it rounder.
      pts.push_back(glm::normalize(pts[a] + pts[b]));
      const auto id = static_cast<std::uint32_t>(pts.size() - 1);
      midpoints.emplace(key, id);
      return id;
    };
    std::vector<std::array<std::uint32_t, 3>> next;
    next.reserve(faces.size() * 4);
    for (const auto& f : faces) {
      const std::uint32_t ab = mid(f[0], f[1]), bc = mid(f[1], f[2]), ca = mid(f[2], f[0]);
      // Three corner triangles and the middle one, all wound like the face they replace.
      next.push_back({f[0], ab, ca});
      next.push_back({f[1], bc, ab});
      next.push_back({f[2], ca, bc});
      next.push_back({ab, bc, ca});
    }
    faces = std::move(next);
  }
  Mesh m;
  for (const auto& f : faces) {
    const glm::vec3 a = pts[f[0]] * radius, b = pts[f[1]] * radius, c = pts[f[2]] * radius;
    // The corner sum points from the sphere's centre through the face. Points were shared only for
    // splitting; here every face gets its own three vertices.
    m.addTriangle(a, b, c, color, a + b + c);
  }
  return m;
}

Mesh makeStar(int points, float outerRadius, float innerRadius, float depth, float bulge, const glm::vec3& color) {
  Mesh m;
  const int n = std::max(points, 3);
  const int corners = 2 * n;
  const float zf = depth * 0.5f;
  // The outline goes counter-clockwise seen from +z, starting at the point toward +y.
  std::vector<glm::vec2> outline;
  for (int k = 0; k < corners; ++k) {
    // Starts at 90 degrees and steps half a point at a time: five points give ten corners, 36
    // degrees apart, outer and inner in turn.
    const float a = std::numbers::pi_v<float> * 0.5f + kTwoPi * static_cast<float>(k) / static_cast<float>(corners);
    const float r = (k % 2 == 0) ? outerRadius : innerRadius;
    outline.emplace_back(r * std::cos(a), r * std::sin(a));
  }
  const glm::vec3 front(0.f, 0.f, zf + bulge);
  const glm::vec3 back(0.f, 0.f, -zf - bulge);
  for (int k = 0; k < corners; ++k) {
    const auto i = static_cast<std::size_t>(k);
    const auto j = static_cast<std::size_t>((k + 1) % corners);
    const glm::vec3 fi(outline[i], zf), fj(outline[j], zf), bi(outline[i], -zf), bj(outline[j], -zf);
    // A star's outline isn't convex, so it can't go to addPolygon as one face. Triangles round the
    // centre cover it, and with no bulge they simply lie flat.
    m.addTriangle(front, fi, fj, color, {0.f, 0.f, 1.f});
    m.addTriangle(back, bj, bi, color, {0.f, 0.f, -1.f});
    // The right-hand side of a counter-clockwise outline's edge is its outside.
    const glm::vec2 e = outline[j] - outline[i];
    m.addQuad(fi, fj, bj, bi, color, {e.y, -e.x, 0.f});
  }
  return m;
}

Mesh makeArrow(float length, float shaftWidth, float headWidth, float headLength, float thickness,
               const glm::vec3& color) {
  Mesh m;
  // A head longer than the arrow is cut to its length, which leaves no shaft. For length 2.4 and
  // head 1.05 the shaft is 1.35, running from z = -1.2 to the neck at 0.15, with the tip at 1.2.
  const float head = std::clamp(headLength, 0.f, length);
  const float shaft = length - head;
  const float z0 = -length * 0.5f;
  const float zNeck = z0 + shaft;
  const float zTip = length * 0.5f;
  const float y = thickness * 0.5f;
  if (shaft > 0.f) {
    Mesh box = makeBox({shaftWidth, thickness, shaft}, color);
    // makeBox centres its box on the origin, so it is moved to the middle of the shaft's stretch
    // of z.
    m.append(box, glm::translate(glm::mat4(1.f), glm::vec3(0.f, 0.f, z0 + shaft * 0.5f)));
  }
  const float w = headWidth * 0.5f;
  const glm::vec3 l0(-w, -y, zNeck), r0(w, -y, zNeck), t0(0.f, -y, zTip);
  const glm::vec3 l1(-w, y, zNeck), r1(w, y, zNeck), t1(0.f, y, zTip);
  m.addTriangle(l1, r1, t1, color, {0.f, 1.f, 0.f});
  m.addTriangle(l0, r0, t0, color, {0.f, -1.f, 0.f});
  m.addQuad(l0, r0, r1, l1, color, {0.f, 0.f, -1.f});
  // The edge runs from the neck to the tip by (-w, head) in x and z, so (head, w) is at right
  // angles to it and points outward; the other side mirrors x.
  m.addQuad(r0, t0, t1, r1, color, {head, 0.f, w});
  m.addQuad(t0, l0, l1, t1, color, {-head, 0.f, w});
  return m;
}

}  // namespace app::scene3d
