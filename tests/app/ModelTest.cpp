// The meshes of the 3D picture: the primitives are closed, outward-facing solids of the size asked
// for, and every model the game names is well formed and faces forward.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "app/scene3d/Mesh.h"
#include "app/scene3d/Models.h"

using app::scene3d::Bounds;
using app::scene3d::makeArrow;
using app::scene3d::makeBox;
using app::scene3d::makeCone;
using app::scene3d::makeCylinder;
using app::scene3d::makeFrustum;
using app::scene3d::makeIcosphere;
using app::scene3d::makeStar;
using app::scene3d::Gait;
using app::scene3d::Mesh;
using app::scene3d::Model;
using app::scene3d::ModelPart;
using app::scene3d::PartRole;
using app::scene3d::Vertex;

namespace {

constexpr double kPi = std::numbers::pi;

// Indices name vertices in whole triangles; normals are unit length, and each triangle's corners
// in index order turn about its normals (front faces where the normals point), with some area.
void expectWellFormed(const Mesh& m, const std::string& what) {
  ASSERT_FALSE(m.vertices.empty()) << what;
  ASSERT_EQ(m.indices.size() % 3, 0u) << what;
  for (std::uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size()) << what;
  for (const auto& v : m.vertices) ASSERT_NEAR(glm::length(v.normal), 1.f, 1e-4f) << what;
  for (std::size_t t = 0; t < m.indices.size(); t += 3) {
    const auto& a = m.vertices[m.indices[t]];
    const auto& b = m.vertices[m.indices[t + 1]];
    const auto& c = m.vertices[m.indices[t + 2]];
    const glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
    ASSERT_GT(glm::length(n), 1e-9f) << what << ": triangle " << t / 3 << " has no area";
    const glm::vec3 u = glm::normalize(n);
    for (const auto* v : {&a, &b, &c})
      ASSERT_GT(glm::dot(u, v->normal), 0.999f) << what << ": triangle " << t / 3 << " winds against its normal";
  }
}

// Closed and consistently wound: every edge is crossed once each way.
bool isClosed(const Mesh& m) {
  using Key = std::tuple<long long, long long, long long>;
  auto key = [](const glm::vec3& p) {
    return Key{std::llround(p.x * 1e4), std::llround(p.y * 1e4), std::llround(p.z * 1e4)};
  };
  std::map<std::pair<Key, Key>, int> edges;
  for (std::size_t t = 0; t < m.indices.size(); t += 3)
    for (int e = 0; e < 3; ++e) {
      const Key a = key(m.vertices[m.indices[t + e]].position);
      const Key b = key(m.vertices[m.indices[t + (e + 1) % 3]].position);
      ++edges[{a, b}];
    }
  for (const auto& [edge, count] : edges) {
    auto back = edges.find({edge.second, edge.first});
    if (back == edges.end() || back->second != count) return false;
  }
  return true;
}

// Positive when the faces point outward.
double signedVolume(const Mesh& m) {
  double v = 0.0;
  for (std::size_t t = 0; t < m.indices.size(); t += 3) {
    const glm::dvec3 a(m.vertices[m.indices[t]].position);
    const glm::dvec3 b(m.vertices[m.indices[t + 1]].position);
    const glm::dvec3 c(m.vertices[m.indices[t + 2]].position);
    v += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  return v;
}

void expectBounds(const Bounds& b, const glm::vec3& min, const glm::vec3& max, float tol, const std::string& what) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(b.min[i], min[i], tol) << what << " min axis " << i;
    EXPECT_NEAR(b.max[i], max[i], tol) << what << " max axis " << i;
  }
}

double polygonArea(int n, double r) { return 0.5 * n * r * r * std::sin(2.0 * kPi / n); }

// The chamfered box: a core, six face slabs, twelve edge wedges and eight corner tetrahedra.
double bevelledBoxVolume(glm::dvec3 size, double b) {
  const glm::dvec3 in = size * 0.5 - glm::dvec3(b);
  return 8.0 * in.x * in.y * in.z + 8.0 * b * (in.y * in.z + in.x * in.z + in.x * in.y) +
         4.0 * b * b * (in.x + in.y + in.z) + 8.0 * b * b * b / 6.0;
}

struct Primitive {
  std::string name;
  Mesh mesh;
  double volume;      // exact, or the upper end when `lowest` is set
  double lowest;      // 0: the volume must equal `volume`
  glm::vec3 min, max;
};

std::vector<Primitive> primitives() {
  const glm::vec3 c(0.5f);
  const double starArea = 5 * 0.6 * 0.26 * std::sin(kPi / 5);
  const double icoEdge = 0.5 / std::sin(2.0 * kPi / 5.0);
  const double ico = 5.0 / 12.0 * (3.0 + std::sqrt(5.0)) * icoEdge * icoEdge * icoEdge;
  const double ball = 4.0 / 3.0 * kPi * 0.125;
  const double a1 = polygonArea(8, 0.3), a2 = polygonArea(8, 0.1);
  return {
      {"box", makeBox({1.f, 2.f, 3.f}, c), 6.0, 0.0, {-0.5f, -1.f, -1.5f}, {0.5f, 1.f, 1.5f}},
      {"bevelled box", makeBox({1.f, 0.5f, 2.f}, c, 0.1f), bevelledBoxVolume({1.0, 0.5, 2.0}, 0.1), 0.0,
       {-0.5f, -0.25f, -1.f}, {0.5f, 0.25f, 1.f}},
      {"cylinder", makeCylinder(0.5f, 2.f, 12, c), polygonArea(12, 0.5) * 2.0, 0.0, {-0.5f, -1.f, -0.5f}, {0.5f, 1.f, 0.5f}},
      {"cone", makeCone(0.4f, 0.9f, 6, c), polygonArea(6, 0.4) * 0.9 / 3.0, 0.0, {-0.4f, -0.45f, -0.3464f},
       {0.4f, 0.45f, 0.3464f}},
      {"frustum", makeFrustum(0.3f, 0.1f, 0.6f, 8, c), 0.6 / 3.0 * (a1 + a2 + std::sqrt(a1 * a2)), 0.0,
       {-0.3f, -0.3f, -0.3f}, {0.3f, 0.3f, 0.3f}},
      {"icosahedron", makeIcosphere(0.5f, 0, c), ico, 0.0, {-0.4253f, -0.4253f, -0.4253f}, {0.4253f, 0.4253f, 0.4253f}},
      {"icosphere", makeIcosphere(0.5f, 2, c), ball, ico, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"flat star", makeStar(5, 0.6f, 0.26f, 0.2f, 0.f, c), starArea * 0.2, 0.0, {-0.5706f, -0.4854f, -0.1f},
       {0.5706f, 0.6f, 0.1f}},
      {"faceted star", makeStar(5, 0.6f, 0.26f, 0.2f, 0.1f, c), starArea * (0.2 + 2.0 * 0.1 / 3.0), 0.0,
       {-0.5706f, -0.4854f, -0.2f}, {0.5706f, 0.6f, 0.2f}},
      {"arrow", makeArrow(1.f, 0.2f, 0.6f, 0.4f, 0.1f, c), (0.2 * 0.6 + 0.5 * 0.6 * 0.4) * 0.1, 0.0,
       {-0.3f, -0.05f, -0.5f}, {0.3f, 0.05f, 0.5f}},
  };
}

}  // namespace

TEST(Primitives, AreClosedOutwardSolidsOfTheSizeAsked) {
  for (const Primitive& p : primitives()) {
    SCOPED_TRACE(p.name);
    expectWellFormed(p.mesh, p.name);
    EXPECT_TRUE(isClosed(p.mesh));
    const double v = signedVolume(p.mesh);
    if (p.lowest > 0.0) {
      EXPECT_GT(v, p.lowest);
      EXPECT_LT(v, p.volume);
    } else {
      EXPECT_NEAR(v, p.volume, p.volume * 1e-4);
    }
    expectBounds(boundsOf(p.mesh), p.min, p.max, 1e-3f, p.name);
  }
}

TEST(Primitives, FacesAreFlatShaded) {
  // Low-poly: no vertex is shared between faces of different directions, so a cube has 24
  // corners for its 6 faces and each face's normal is one of the six axes.
  const Mesh box = makeBox(glm::vec3(1.f), glm::vec3(1.f));
  EXPECT_EQ(box.vertices.size(), 24u);
  EXPECT_EQ(box.triangleCount(), 12u);
  std::set<std::tuple<int, int, int>> normals;
  for (const auto& v : box.vertices)
    normals.insert({static_cast<int>(std::lround(v.normal.x)), static_cast<int>(std::lround(v.normal.y)),
                    static_cast<int>(std::lround(v.normal.z))});
  EXPECT_EQ(normals.size(), 6u);
  // Subdividing multiplies the faces by four.
  EXPECT_EQ(makeIcosphere(1.f, 0, glm::vec3(1.f)).triangleCount(), 20u);
  EXPECT_EQ(makeIcosphere(1.f, 1, glm::vec3(1.f)).triangleCount(), 80u);
}

TEST(Primitives, OnlyTrianglesWhollyInsideASolidAreBuried) {
  const glm::vec3 c(1.f);
  const Mesh big = makeBox(glm::vec3(2.f), c);
  const Mesh ball = makeIcosphere(1.f, 1, c);
  const glm::mat4 id(1.f);
  struct Case {
    const char* name;
    Mesh mesh;
    std::vector<const Mesh*> solids;
    std::size_t kept;  // triangles left
  };
  const Case cases[] = {
      {"a box inside a box", makeBox(glm::vec3(0.5f), c), {&big}, 0},
      // Half sunk: the faces across the solid's surface stay, the one deep inside goes.
      {"a box half sunk", transformed(makeBox(glm::vec3(0.5f), c), glm::translate(id, {0.f, 1.f, 0.f})), {&big}, 10},
      {"a box outside", transformed(makeBox(glm::vec3(0.5f), c), glm::translate(id, {0.f, 3.f, 0.f})), {&big}, 12},
      // Touching the solid's top from outside, its underside on that face: not inside, so kept.
      {"a box resting on top", transformed(makeBox(glm::vec3(0.5f), c), glm::translate(id, {0.f, 1.25f, 0.f})), {&big}, 12},
      {"no solids", makeBox(glm::vec3(0.5f), c), {}, 12},
      // A box whose corners poke out of a ball keeps the faces that reach out.
      {"a box with its corners out of a ball", makeBox(glm::vec3(1.4f), c), {&ball}, 12},
      {"a small box in a ball", makeBox(glm::vec3(0.6f), c), {&ball}, 0},
      // Any one of the solids buries.
      {"a box outside every solid", transformed(makeBox(glm::vec3(0.5f), c), glm::translate(id, {0.f, 4.f, 0.f})),
       {&ball, &big, &ball},
       12},
      {"a box inside the second solid", makeBox(glm::vec3(0.5f), c), {&ball, &big}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const Mesh out = app::scene3d::withoutBuriedTriangles(k.mesh, k.solids);
    EXPECT_EQ(out.triangleCount(), k.kept);
    // Every vertex left is used, and the triangles left are the mesh's own, in its order.
    std::set<std::uint32_t> used(out.indices.begin(), out.indices.end());
    EXPECT_EQ(used.size(), out.vertices.size());
    std::vector<std::array<glm::vec3, 3>> all, left;
    for (const Mesh* m : {&k.mesh, &out})
      for (std::size_t t = 0; t < m->indices.size(); t += 3)
        (m == &out ? left : all).push_back({m->vertices[m->indices[t]].position, m->vertices[m->indices[t + 1]].position,
                                           m->vertices[m->indices[t + 2]].position});
    auto next = all.begin();
    for (const auto& t : left) {
      next = std::find(next, all.end(), t);
      ASSERT_NE(next, all.end()) << "a triangle left is one of the mesh's, in order";
    }
  }
  // The half-sunk box lost exactly its underside, which lies inside the big box.
  const Mesh half = transformed(makeBox(glm::vec3(0.5f), c), glm::translate(id, {0.f, 1.f, 0.f}));
  const std::vector<const Mesh*> solids{&big};
  for (const auto& v : app::scene3d::withoutBuriedTriangles(half, solids).vertices) EXPECT_GT(v.normal.y, -0.5f);
  EXPECT_TRUE(app::scene3d::insideConvex(big, glm::vec3(0.99f)));
  EXPECT_FALSE(app::scene3d::insideConvex(big, glm::vec3(1.f, 0.f, 0.f))) << "on the surface is not inside";
  EXPECT_FALSE(app::scene3d::insideConvex(big, glm::vec3(0.f, 1.01f, 0.f)));
  EXPECT_FALSE(app::scene3d::insideConvex(Mesh{}, glm::vec3(0.f)));
}

TEST(Primitives, SharedCornersKeepEveryTriangleAndEndItOnItsNormal) {
  // Drawn flat by their last corner, the triangles over shared corners are the same picture: each
  // is the original triangle turned round (same corners, positions and colours, same winding), and
  // its last corner carries its normal.
  Mesh twoTone = makeBox({1.f, 2.f, 1.f}, glm::vec3(1.f), 0.1f);
  for (auto& v : twoTone.vertices) v.color = glm::vec3(v.position.y > 0.f ? 1.f : 0.2f);  // a colour by height
  const Model& bunny = *app::scene3d::findModel("bunny");
  struct Case {
    const char* name;
    Mesh mesh;
    std::size_t mostVertices;
  };
  const Case cases[] = {
      {"box", makeBox(glm::vec3(1.f), glm::vec3(1.f)), 12},
      {"bevelled box", makeBox(glm::vec3(1.f), glm::vec3(1.f), 0.1f), 44},
      {"icosphere", makeIcosphere(1.f, 1, glm::vec3(1.f)), 90},
      {"shaded by height", twoTone, 60},
      {"a bunny's body", bunny.part("body")->mesh, bunny.part("body")->mesh.triangleCount() + 10},
      {"nothing", Mesh{}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Mesh out = app::scene3d::withSharedCorners(c.mesh);
    ASSERT_EQ(out.indices.size(), c.mesh.indices.size());
    EXPECT_LE(out.vertices.size(), c.mostVertices);
    EXPECT_LE(out.vertices.size(), c.mesh.vertices.size());
    for (std::size_t t = 0; t < out.indices.size(); t += 3) {
      const Vertex* in[3] = {&c.mesh.vertices[c.mesh.indices[t]], &c.mesh.vertices[c.mesh.indices[t + 1]],
                             &c.mesh.vertices[c.mesh.indices[t + 2]]};
      const Vertex* got[3] = {&out.vertices[out.indices[t]], &out.vertices[out.indices[t + 1]],
                              &out.vertices[out.indices[t + 2]]};
      int turn = -1;
      for (int r = 0; r < 3 && turn < 0; ++r) {
        bool same = true;
        for (int i = 0; i < 3; ++i)
          same = same && got[i]->position == in[(i + r) % 3]->position && got[i]->color == in[(i + r) % 3]->color;
        if (same) turn = r;
      }
      ASSERT_GE(turn, 0) << "triangle " << t / 3 << " is not the original turned round";
      EXPECT_EQ(got[2]->normal, in[0]->normal) << "triangle " << t / 3 << " ends on a corner with another normal";
    }
  }
}

TEST(Primitives, AppendingMovesNormalsAndKeepsMirroredFacesOutward) {
  const Mesh cone = makeCone(0.3f, 1.f, 7, {1.f, 0.f, 0.f});
  const double volume = signedVolume(cone);
  struct Case {
    const char* name;
    glm::mat4 transform;
    double volumeFactor;
  };
  const Case cases[] = {
      {"moved and turned", glm::rotate(glm::translate(glm::mat4(1.f), {2.f, -1.f, 3.f}), 1.f, glm::vec3(0.3f, 1.f, 0.2f)), 1.0},
      {"stretched", glm::scale(glm::mat4(1.f), {2.f, 0.5f, 3.f}), 3.0},
      {"mirrored", glm::scale(glm::mat4(1.f), {-1.f, 1.f, 1.f}), 1.0},
      {"mirrored twice", glm::scale(glm::mat4(1.f), {-1.f, -1.f, 1.f}), 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mesh m = makeBox(glm::vec3(0.2f), glm::vec3(0.f, 1.f, 0.f));
    const std::size_t before = m.vertices.size();
    m.append(cone, c.transform);
    ASSERT_EQ(m.vertices.size(), before + cone.vertices.size());
    expectWellFormed(m, c.name);
    EXPECT_TRUE(isClosed(m));
    EXPECT_NEAR(signedVolume(m), 0.008 + volume * c.volumeFactor, 1e-4);
    EXPECT_EQ(m.vertices[before].color, glm::vec3(1.f, 0.f, 0.f));
  }
}

TEST(Primitives, PolygonsTurnToTheirOutside) {
  // The same square given both ways round ends facing the side it was told.
  const std::array<glm::vec3, 4> square = {{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}};
  const std::array<glm::vec3, 4> reversed = {{square[3], square[2], square[1], square[0]}};
  for (const auto* corners : {&square, &reversed})
    for (float up : {1.f, -1.f}) {
      Mesh m;
      m.addPolygon(*corners, glm::vec3(1.f), {0.f, up, 0.f});
      expectWellFormed(m, "square");
      EXPECT_EQ(m.triangleCount(), 2u);
      EXPECT_FLOAT_EQ(m.vertices.front().normal.y, up);
    }
  // A polygon without area adds nothing rather than a triangle without a normal.
  Mesh flat;
  flat.addTriangle({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, glm::vec3(1.f), {0, 1, 0});
  EXPECT_TRUE(flat.vertices.empty());
  EXPECT_TRUE(flat.indices.empty());
}

// --- the models -------------------------------------------------------------------------------------

TEST(Models, EveryNamedModelIsBuiltOnceAndWellFormed) {
  const std::set<std::string> wanted = {"slab", "column", "character", "bunny", "zoe", "elephant", "star", "arrow", "tileFace", "tileGoal", "tileTrail"};
  std::set<std::string> listed;
  for (std::string_view name : app::scene3d::modelNames()) listed.emplace(name);
  EXPECT_EQ(listed, wanted);
  for (const std::string& name : wanted) {
    SCOPED_TRACE(name);
    const Model* m = app::scene3d::findModel(name);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m, app::scene3d::findModel(name)) << "models are cached, not rebuilt";
    // The drawn model leaves out the faces its pieces bury in each other; the whole one, made of
    // the same parts, is a set of closed solids.
    const Model* whole = app::scene3d::findWholeModel(name);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole, app::scene3d::findWholeModel(name));
    ASSERT_EQ(whole->parts.size(), m->parts.size());
    for (std::size_t i = 0; i < m->parts.size(); ++i) {
      SCOPED_TRACE(m->parts[i].name);
      const Mesh& drawn = m->parts[i].mesh;
      EXPECT_EQ(whole->parts[i].name, m->parts[i].name);
      EXPECT_EQ(whole->parts[i].pivot, m->parts[i].pivot);
      expectWellFormed(drawn, name + "/" + m->parts[i].name + " drawn");
      EXPECT_TRUE(isClosed(whole->parts[i].mesh));
      EXPECT_GT(signedVolume(whole->parts[i].mesh), 0.0);
      EXPECT_LE(drawn.triangleCount(), whole->parts[i].mesh.triangleCount());
      expectBounds(boundsOf(drawn), boundsOf(whole->parts[i].mesh).min, boundsOf(whole->parts[i].mesh).max, 1e-4f,
                   "a buried face never reaches the part's outside");
    }
    EXPECT_EQ(m->name, name);
    ASSERT_FALSE(m->parts.empty());
    std::set<std::string> partNames;
    for (const ModelPart& p : m->parts) {
      SCOPED_TRACE(p.name);
      EXPECT_TRUE(partNames.insert(p.name).second) << "part names are unique";
      // A limb's joint sits on (or at the edge of) the limb it turns. (Heads share their joint
      // with the eyes and faces that ride on them.)
      if (p.role != PartRole::Fixed && p.role != PartRole::Body && p.role != PartRole::Head) {
        const Bounds b = boundsOf(p.mesh);
        for (int i = 0; i < 3; ++i) {
          EXPECT_GE(p.pivot[i], b.min[i] - 0.06f) << "axis " << i;
          EXPECT_LE(p.pivot[i], b.max[i] + 0.06f) << "axis " << i;
        }
      }
    }
    EXPECT_EQ(m->part(m->parts.front().name), &m->parts.front());
    EXPECT_EQ(m->part("no such part"), nullptr);
    // The walk cycle must close on the animators' ten-second wrap, or it would hitch.
    if (m->motion.gait != Gait::None) {
      const float cycles = m->motion.cyclesPerSecond * 10.f;
      EXPECT_FLOAT_EQ(cycles, std::round(cycles));
      EXPECT_GT(m->motion.cyclesPerSecond, 0.f);
    }
  }
  EXPECT_EQ(app::scene3d::findModel("teapot"), nullptr);
  EXPECT_EQ(app::scene3d::findModel(""), nullptr);
}

namespace {

// How many times the closed shells of `m` wind around `p` (the solid angles of its triangles over
// 4 pi): the number of its solids that hold p, for solids that overlap too.
double windingNumber(const Mesh& m, const glm::dvec3& p) {
  double sum = 0.0;
  for (std::size_t t = 0; t < m.indices.size(); t += 3) {
    const glm::dvec3 a = glm::dvec3(m.vertices[m.indices[t]].position) - p;
    const glm::dvec3 b = glm::dvec3(m.vertices[m.indices[t + 1]].position) - p;
    const glm::dvec3 c = glm::dvec3(m.vertices[m.indices[t + 2]].position) - p;
    const double la = glm::length(a), lb = glm::length(b), lc = glm::length(c);
    sum += 2.0 * std::atan2(glm::dot(a, glm::cross(b, c)),
                            la * lb * lc + glm::dot(a, b) * lc + glm::dot(a, c) * lb + glm::dot(b, c) * la);
  }
  return sum / (4.0 * kPi);
}

using TriangleKey = std::array<std::tuple<long long, long long, long long>, 3>;

TriangleKey keyOf(const Mesh& m, std::size_t t) {
  TriangleKey k;
  for (std::size_t i = 0; i < 3; ++i) {
    const glm::vec3 p = m.vertices[m.indices[t + i]].position;
    k[i] = {std::llround(p.x * 1e5), std::llround(p.y * 1e5), std::llround(p.z * 1e5)};
  }
  return k;
}

}  // namespace

TEST(Models, OnlyFacesBuriedInsideWhatMovesWithThemAreLeftOut) {
  // Every triangle the drawn model leaves out of a part lies inside another solid of the whole
  // model that every pose moves with it (a part of the same role and joint) or inside what covers
  // the model: just in front of the triangle is still inside a solid, so no view from outside can
  // reach it.
  std::size_t leftOut = 0;
  std::map<std::string, std::size_t, std::less<>> leftOutUnderCovers;  // by model
  for (std::string_view name : app::scene3d::modelNames()) {
    SCOPED_TRACE(std::string(name));
    const Model& drawn = *app::scene3d::findModel(name);
    const Model& whole = *app::scene3d::findWholeModel(name);
    for (std::size_t i = 0; i < whole.parts.size(); ++i) {
      const ModelPart& part = whole.parts[i];
      SCOPED_TRACE(part.name);
      std::multiset<TriangleKey> kept;
      for (std::size_t t = 0; t < drawn.parts[i].mesh.indices.size(); t += 3) kept.insert(keyOf(drawn.parts[i].mesh, t));
      std::size_t found = 0;
      for (std::size_t t = 0; t < part.mesh.indices.size(); t += 3) {
        if (auto it = kept.find(keyOf(part.mesh, t)); it != kept.end()) {
          kept.erase(it);
          ++found;
          continue;
        }
        ++leftOut;
        const auto& a = part.mesh.vertices[part.mesh.indices[t]];
        const glm::dvec3 centre = (glm::dvec3(a.position) + glm::dvec3(part.mesh.vertices[part.mesh.indices[t + 1]].position) +
                                   glm::dvec3(part.mesh.vertices[part.mesh.indices[t + 2]].position)) / 3.0;
        const glm::dvec3 inFront = centre + glm::dvec3(a.normal) * 1e-4;
        double winding = 0.0, covered = 0.0;
        for (const ModelPart& other : whole.parts)
          if (other.role == part.role && other.pivot == part.pivot) winding += windingNumber(other.mesh, inFront);
        for (const Mesh& cover : whole.coveredBy) covered += windingNumber(cover, inFront);
        if (winding < 0.99 && covered > 0.99) ++leftOutUnderCovers[std::string(name)];
        EXPECT_GT(winding + covered, 0.99) << "triangle " << t / 3 << " can be seen";
      }
      EXPECT_TRUE(kept.empty()) << "the drawn part has a triangle the whole one lacks";
      EXPECT_EQ(found, drawn.parts[i].mesh.triangleCount());
    }
  }
  EXPECT_GT(leftOut, 0u);
  for (const auto& [model, why] : {std::pair{"slab", "the slab's top, under the tile's face"},
                                   std::pair{"column", "the column's top, under the slab"}})
    EXPECT_GT(leftOutUnderCovers[model], 0u) << why;
  // The creatures are made of pieces sunk into each other, and draw less than whole.
  for (const char* name : {"character", "bunny", "zoe"}) {
    std::size_t drawnTriangles = 0, wholeTriangles = 0;
    for (const ModelPart& p : app::scene3d::findModel(name)->parts) drawnTriangles += p.mesh.triangleCount();
    for (const ModelPart& p : app::scene3d::findWholeModel(name)->parts) wholeTriangles += p.mesh.triangleCount();
    EXPECT_LT(drawnTriangles, wholeTriangles) << name;
  }
}

TEST(Models, TilesAndTheStarTakeTheGamesColours) {
  // The game paints the tile's column and gives the star its yellow through the renderer's colour:
  // those parts are tinted, and near white so the colour comes through true. The colour painted on
  // the slab reaches the player through the face over it (its tint is checked with the faces); the
  // slab's stone block keeps its own.
  struct Case {
    const char* model;
    bool someUntinted;  // a part that keeps its own colour
  };
  for (const ModelPart& p : app::scene3d::findModel("slab")->parts) EXPECT_FALSE(p.tinted) << "slab/" << p.name;
  for (const Case c : {Case{"column", false}, Case{"star", false}}) {
    SCOPED_TRACE(c.model);
    const Model& m = *app::scene3d::findModel(c.model);
    bool untinted = false;
    for (const ModelPart& p : m.parts) {
      if (!p.tinted) {
        untinted = true;
        continue;
      }
      for (const auto& v : p.mesh.vertices) EXPECT_GT(std::min({v.color.r, v.color.g, v.color.b}), 0.85f);
    }
    EXPECT_EQ(untinted, c.someUntinted);
  }
  // The creatures keep their own colours.
  for (const char* name : {"character", "bunny", "zoe", "elephant"})
    for (const ModelPart& p : app::scene3d::findModel(name)->parts) EXPECT_FALSE(p.tinted) << name << "/" << p.name;
}

TEST(Models, ThePropsFillTheirBoxes) {
  // A tile draws its slab and a face over it, whose plates together fill the tile's body (the
  // face's plate a hair wider and higher, so it wraps the block; the goal's rings and the
  // footprints lie on it); the slab alone stays inside the
  // body and reaches its foot. The column is a unit cube the tile scales; the star stands in the xy
  // plane, as wide as it is tall, and spins about z.
  const glm::vec3 bodyMin{-1.7f, -0.25f, -1.7f}, bodyMax{1.7f, 0.25f, 1.7f};
  const Bounds slab = app::scene3d::findModel("slab")->bounds();
  for (const char* face : {"tileFace", "tileGoal", "tileTrail"}) {
    Bounds tile = slab;
    tile.include(boundsOf(app::scene3d::findModel(face)->part("face")->mesh));
    expectBounds(tile, bodyMin, bodyMax, 0.011f, std::string("slab and ") + face);
  }
  EXPECT_NEAR(slab.min.y, bodyMin.y, 1e-4f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_GE(slab.min[i], bodyMin[i] - 1e-5f) << "axis " << i;
    EXPECT_LE(slab.max[i], bodyMax[i] + 1e-5f) << "axis " << i;
  }
  expectBounds(app::scene3d::findModel("column")->bounds(), glm::vec3(-0.5f), glm::vec3(0.5f), 1e-4f, "column");
  const Bounds star = app::scene3d::findModel("star")->bounds();
  EXPECT_NEAR(star.size().x, 1.14f, 0.1f);
  EXPECT_NEAR(star.size().y, 1.1f, 0.1f);
  EXPECT_LT(star.size().z, 0.5f);
  EXPECT_NEAR(star.centre().x, 0.f, 1e-4f);
  EXPECT_NEAR(star.centre().z, 0.f, 1e-4f);
}

// A tile's face wraps the top of the slab's block, so from above only the face shows, in its colour,
// and stays under the arrow a forced tile paints on it (from 0.255 up); the goal's rings and the
// footprints lie on the face, inside it, and keep their own colours. The slab is covered by the
// face's plate, which the slab's drawn model counts on.
TEST(Models, ATilesFaceWrapsTheSlabsTopAndLiesUnderTheArrow) {
  const Model& slab = *app::scene3d::findModel("slab");
  const Bounds block = slab.bounds();
  ASSERT_EQ(slab.coveredBy.size(), 1u);
  const Bounds arrow = app::scene3d::findModel("arrow")->bounds();
  constexpr float kArrowHeight = 0.27f;  // where a forced tile puts the arrow, over its centre
  for (const char* name : {"tileFace", "tileGoal", "tileTrail"}) {
    SCOPED_TRACE(name);
    const Model& m = *app::scene3d::findModel(name);
    const ModelPart* face = m.part("face");
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->tinted);
    for (const auto& v : face->mesh.vertices) EXPECT_GT(std::min({v.color.r, v.color.g, v.color.b}), 0.95f);
    const Bounds f = boundsOf(face->mesh);
    EXPECT_LT(f.min.x, block.min.x);
    EXPECT_GT(f.max.x, block.max.x);
    EXPECT_LT(f.min.z, block.min.z);
    EXPECT_GT(f.max.z, block.max.z);
    EXPECT_LT(f.min.y, block.max.y - 0.01f) << "the face reaches down over the block's top";
    EXPECT_GT(f.max.y, block.max.y + 0.1f) << "the face lies above the block";
    // The plate the slab counts on covering it is this face's.
    std::multiset<TriangleKey> plate, facePlate;
    const Mesh& cover = slab.coveredBy.front();
    for (std::size_t t = 0; t < cover.indices.size(); t += 3) plate.insert(keyOf(cover, t));
    const Mesh& wholeFace = app::scene3d::findWholeModel(name)->part("face")->mesh;
    for (std::size_t t = 0; t < wholeFace.indices.size(); t += 3) facePlate.insert(keyOf(wholeFace, t));
    EXPECT_EQ(plate, facePlate);
    EXPECT_LT(f.max.y, kArrowHeight + arrow.min.y) << "an arrow painted on the tile shows over the face";
    for (const ModelPart& p : m.parts) {
      if (&p == face) continue;
      EXPECT_FALSE(p.tinted) << p.name;
      const Bounds b = boundsOf(p.mesh);
      EXPECT_GT(b.min.x, f.min.x) << p.name;
      EXPECT_LT(b.max.x, f.max.x) << p.name;
      EXPECT_GT(b.min.z, f.min.z) << p.name;
      EXPECT_LT(b.max.z, f.max.z) << p.name;
      EXPECT_GT(b.max.y, f.max.y) << p.name << " shows on the face";
      EXPECT_LT(b.max.y, f.max.y + 0.05f) << p.name << " lies flat on it";
    }
  }
}

namespace {

// The centre of all the parts with a role, or whose name starts with a prefix.
glm::vec3 centreOf(const Model& m, auto&& select) {
  Bounds out;
  bool first = true;
  for (const ModelPart& p : m.parts)
    if (select(p)) {
      const Bounds b = boundsOf(p.mesh);
      if (first) out = b;
      else out.include(b);
      first = false;
    }
  EXPECT_FALSE(first) << m.name << ": nothing selected";
  return out.centre();
}

bool named(const ModelPart& p, std::string_view prefix) { return p.name.starts_with(prefix); }

// The mean colour of a model, weighted by the area of its faces.
glm::vec3 meanColour(const Model& m) {
  glm::dvec3 sum(0.0);
  double area = 0.0;
  for (const ModelPart& p : m.parts)
    for (std::size_t t = 0; t < p.mesh.indices.size(); t += 3) {
      const auto& a = p.mesh.vertices[p.mesh.indices[t]];
      const auto& b = p.mesh.vertices[p.mesh.indices[t + 1]];
      const auto& c = p.mesh.vertices[p.mesh.indices[t + 2]];
      const double s = 0.5 * glm::length(glm::cross(b.position - a.position, c.position - a.position));
      sum += glm::dvec3(a.color) * s;
      area += s;
    }
  return glm::vec3(sum / area);
}

}  // namespace

// How far a model reaches from its upright axis: the radius of the circle it sweeps as it turns.
float reach(const Model& m) {
  float r = 0.f;
  for (const ModelPart& p : m.parts)
    for (const auto& v : p.mesh.vertices) r = std::max(r, std::hypot(v.position.x, v.position.z));
  return r;
}

TEST(Models, CreaturesStandOnTheirSolesAndFaceForward) {
  struct Case {
    const char* name;
    float bodyFeet;  // how far below its origin the game's body has its underside
  };
  for (const Case c : {Case{"character", 0.6f}, Case{"bunny", 0.35f}, Case{"zoe", 0.35f}, Case{"elephant", 0.35f}}) {
    SCOPED_TRACE(c.name);
    const Model& m = *app::scene3d::findModel(c.name);
    const Bounds b = m.bounds();
    EXPECT_NEAR(m.groundY, -c.bodyFeet, 1e-4f) << "it stands where its body rests";
    EXPECT_NEAR(b.min.y, m.groundY, 1e-4f) << "the soles are where it stands";
    EXPECT_NEAR(b.centre().x, 0.f, 1e-4f) << "left and right mirror each other";
    const float height = b.size().y;
    // Eyes look along +z, from the front of the head, and left is -x.
    const glm::vec3 eyeL = centreOf(m, [](const ModelPart& p) { return named(p, "eyeLeft"); });
    const glm::vec3 eyeR = centreOf(m, [](const ModelPart& p) { return named(p, "eyeRight"); });
    EXPECT_GT(eyeL.z, 0.15f);
    EXPECT_GT(eyeR.z, 0.15f);
    EXPECT_LT(eyeL.x, 0.f);
    EXPECT_GT(eyeR.x, 0.f);
    EXPECT_GT(eyeL.y, m.groundY + 0.5f * height) << "eyes in the upper half";
    // Every leg reaches the ground, and left legs are on the left.
    for (const ModelPart& p : m.parts) {
      if (p.role != PartRole::LeftLeg && p.role != PartRole::RightLeg) continue;
      EXPECT_NEAR(boundsOf(p.mesh).min.y, m.groundY, 0.03f) << p.name;
    }
  }

  const Model& character = *app::scene3d::findModel("character");
  for (PartRole r : {PartRole::Body, PartRole::Head, PartRole::LeftArm, PartRole::RightArm, PartRole::LeftLeg,
                     PartRole::RightLeg}) {
    const glm::vec3 at = centreOf(character, [r](const ModelPart& p) { return p.role == r; });
    if (r == PartRole::LeftArm || r == PartRole::LeftLeg) {
      EXPECT_LT(at.x, -0.05f);
    }
    if (r == PartRole::RightArm || r == PartRole::RightLeg) {
      EXPECT_GT(at.x, 0.05f);
    }
    const float height = character.bounds().size().y;
    if (r == PartRole::Head) {
      EXPECT_GT(at.y, character.groundY + 0.7f * height);
    }
    if (r == PartRole::LeftLeg || r == PartRole::RightLeg) {
      EXPECT_LT(at.y, character.groundY + 0.25f * height);
    }
  }

  // The bunny: long ears are its highest point, its round tail behind.
  const Model& bunny = *app::scene3d::findModel("bunny");
  const ModelPart* ear = bunny.part("earLeft");
  ASSERT_NE(ear, nullptr);
  EXPECT_EQ(ear->role, PartRole::Ear);
  EXPECT_NEAR(boundsOf(ear->mesh).max.y, bunny.bounds().max.y, 1e-4f);
  EXPECT_GT(boundsOf(ear->mesh).size().y, 0.3f * bunny.bounds().size().y);
  ASSERT_NE(bunny.part("tail"), nullptr);
  EXPECT_LT(boundsOf(bunny.part("tail")->mesh).centre().z, -0.3f);

  // The elephant: a trunk at the front, reaching down; big ears; four legs in diagonal pairs.
  const Model& elephant = *app::scene3d::findModel("elephant");
  const ModelPart* trunk = elephant.part("trunk");
  ASSERT_NE(trunk, nullptr);
  EXPECT_EQ(trunk->role, PartRole::Trunk);
  EXPECT_GT(boundsOf(trunk->mesh).max.z, 0.4f);
  EXPECT_GT(boundsOf(trunk->mesh).size().y, 0.2f);
  int ears = 0, legs = 0;
  for (const ModelPart& p : elephant.parts) {
    if (p.role == PartRole::Ear) {
      ++ears;
      EXPECT_GT(boundsOf(p.mesh).size().y, 0.35f * elephant.bounds().size().y) << "big ears";
    }
    if (p.role == PartRole::LeftLeg || p.role == PartRole::RightLeg) {
      ++legs;
      const glm::vec3 at = boundsOf(p.mesh).centre();
      // Front-left and back-right step together: x and z of opposite signs.
      EXPECT_EQ(p.role == PartRole::LeftLeg, (at.x < 0.f) == (at.z > elephant.bounds().centre().z)) << p.name;
    }
  }
  EXPECT_EQ(ears, 2);
  EXPECT_EQ(legs, 4);

  // Zoe is spiky: a crest of points above and behind its round body.
  const Model& zoe = *app::scene3d::findModel("zoe");
  ASSERT_NE(zoe.part("spikes"), nullptr);
  EXPECT_GE(zoe.part("spikes")->mesh.triangleCount(), 8u * 6u);
  EXPECT_NEAR(boundsOf(zoe.part("spikes")->mesh).max.y, zoe.bounds().max.y, 1e-4f);

  // Three enemies that a player tells apart at a glance: different colours.
  const glm::vec3 colours[3] = {meanColour(bunny), meanColour(zoe), meanColour(elephant)};
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j) EXPECT_GT(glm::length(colours[i] - colours[j]), 0.15f) << i << " vs " << j;
}

TEST(Models, CreaturesAreDrawnLargeEnoughToTellApartAndKeepToTheirTile) {
  // The game's tiles are 3.4 across, 3.5 apart; its bodies about 1 x 1.2 x 1 (the character) and
  // 1 x 0.7 x 1 (the enemies). A figure drawn at its body's size is a speck from above; one that
  // reaches past half a tile stands on its neighbours when it turns.
  constexpr float kTile = 3.4f;
  struct Case {
    const char* name;
    float bodyHeight;
  };
  std::map<std::string, glm::vec3> sizes;
  for (const Case c : {Case{"character", 1.2f}, Case{"bunny", 0.7f}, Case{"zoe", 0.7f}, Case{"elephant", 0.7f}}) {
    SCOPED_TRACE(c.name);
    const Model& m = *app::scene3d::findModel(c.name);
    const glm::vec3 size = m.bounds().size();
    sizes[c.name] = size;
    EXPECT_LE(reach(m), 0.5f * kTile - 0.05f) << "it stays on its own tile whichever way it faces";
    EXPECT_GE(std::max(size.x, size.z), 0.4f * kTile) << "a good share of its tile, seen from above";
    EXPECT_GE(size.y, 1.5f * c.bodyHeight) << "taller than the body the game moves";
    // Joints grow with the parts: each limb still turns about a point on itself.
    for (const ModelPart& p : m.parts) {
      if (p.role == PartRole::Fixed || p.role == PartRole::Body || p.role == PartRole::Head) continue;
      const Bounds b = boundsOf(p.mesh);
      for (int i = 0; i < 3; ++i) {
        EXPECT_GE(p.pivot[i], b.min[i] - 0.15f) << p.name << " axis " << i;
        EXPECT_LE(p.pivot[i], b.max[i] + 0.15f) << p.name << " axis " << i;
      }
    }
  }
  // Silhouettes of their own: the character stands tallest, the elephant is the widest, and no two
  // enemies share the proportions of their boxes (width : height : length).
  for (const char* enemy : {"bunny", "zoe", "elephant"}) EXPECT_GT(sizes["character"].y, sizes[enemy].y) << enemy;
  for (const char* other : {"bunny", "zoe"}) EXPECT_GT(sizes["elephant"].x, sizes[other].x * 1.15f) << other;
  const char* enemies[3] = {"bunny", "zoe", "elephant"};
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j) {
      const glm::vec3 a = sizes[enemies[i]] / sizes[enemies[i]].y;
      const glm::vec3 b = sizes[enemies[j]] / sizes[enemies[j]].y;
      EXPECT_GT(glm::length(a - b), 0.2f) << enemies[i] << " vs " << enemies[j];
    }
}
