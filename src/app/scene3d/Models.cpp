#include "app/scene3d/Models.h"

#include <array>
#include <map>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

namespace app::scene3d {

namespace {

using glm::mat4;
using glm::vec3;

mat4 at(const vec3& p) { return glm::translate(mat4(1.f), p); }
mat4 rotX(float degrees) { return glm::rotate(mat4(1.f), glm::radians(degrees), vec3(1.f, 0.f, 0.f)); }
mat4 rotY(float degrees) { return glm::rotate(mat4(1.f), glm::radians(degrees), vec3(0.f, 1.f, 0.f)); }
mat4 scale(const vec3& s) { return glm::scale(mat4(1.f), s); }
// Turns +y onto `dir` (a unit vector).
mat4 alongY(const vec3& dir) { return glm::mat4_cast(glm::rotation(vec3(0.f, 1.f, 0.f), glm::normalize(dir))); }

ModelPart makePart(std::string name, PartRole role, const vec3& pivot, bool tinted = false) {
  ModelPart p;
  p.name = std::move(name);
  p.role = role;
  p.pivot = pivot;
  p.tinted = tinted;
  return p;
}

// The convex pieces each part of a model is made of, kept while the model is built: a face that
// one piece buries inside another piece moving with it is never seen, and is left out of the
// drawn model.
class Pieces {
 public:
  void add(ModelPart& part, const Mesh& piece, const mat4& place = mat4(1.f)) {
    Mesh placed = transformed(piece, place);
    part.mesh.append(placed);
    byPart_[part.name].push_back(std::move(placed));
  }

  // Rebuilds the parts of `model` from their pieces, each without the triangles that lie inside
  // another piece of a part that moves with it (the same part, or one with the same role and
  // joint, which every pose turns alike) or inside what covers the model.
  void bury(Model& model) const {
    for (ModelPart& part : model.parts) {
      const auto own = byPart_.find(part.name);
      if (own == byPart_.end()) continue;  // a part made whole (not of convex pieces)
      std::vector<const Mesh*> companions;
      for (const Mesh& cover : model.coveredBy) companions.push_back(&cover);
      for (const ModelPart& other : model.parts) {
        if (other.role != part.role || other.pivot != part.pivot) continue;
        if (const auto it = byPart_.find(other.name); it != byPart_.end())
          for (const Mesh& m : it->second) companions.push_back(&m);
      }
      Mesh rebuilt;
      std::vector<const Mesh*> solids;
      for (const Mesh& piece : own->second) {
        solids.clear();
        for (const Mesh* c : companions)
          if (c != &piece) solids.push_back(c);
        rebuilt.append(withoutBuriedTriangles(piece, solids));
      }
      part.mesh = std::move(rebuilt);
    }
  }

 private:
  std::map<std::string, std::vector<Mesh>, std::less<>> byPart_;
};

// Palette. Tinted parts are near white so that the game's colours come through as given.
namespace colour {
constexpr vec3 tileRim{0.6f, 0.52f, 0.44f};
constexpr vec3 tileFoot{0.3f, 0.25f, 0.22f};
constexpr vec3 goalRing{1.f, 0.97f, 0.82f};
constexpr vec3 goalInner{0.55f, 0.32f, 0.05f};
constexpr vec3 footprint{0.66f, 0.52f, 0.3f};
constexpr vec3 column{0.94f, 0.92f, 0.88f};
constexpr vec3 skin{1.f, 0.8f, 0.64f};
constexpr vec3 hair{0.36f, 0.22f, 0.12f};
constexpr vec3 shirt{0.2f, 0.52f, 0.92f};
constexpr vec3 belt{0.25f, 0.2f, 0.18f};
constexpr vec3 trousers{0.22f, 0.27f, 0.4f};
constexpr vec3 shoes{0.85f, 0.3f, 0.22f};
constexpr vec3 eye{0.08f, 0.08f, 0.12f};
constexpr vec3 white{0.97f, 0.97f, 0.97f};
constexpr vec3 cap{0.9f, 0.16f, 0.14f};
constexpr vec3 capBrim{0.7f, 0.1f, 0.1f};
constexpr vec3 fur{0.8f, 0.52f, 0.3f};
constexpr vec3 furLight{0.98f, 0.92f, 0.84f};
constexpr vec3 pink{0.96f, 0.62f, 0.7f};
constexpr vec3 zoeBody{0.56f, 0.26f, 0.78f};
constexpr vec3 zoeBelly{0.82f, 0.64f, 0.92f};
constexpr vec3 zoeSpike{1.f, 0.74f, 0.16f};
constexpr vec3 zoeFeet{0.34f, 0.14f, 0.5f};
constexpr vec3 zoeEye{1.f, 0.96f, 0.55f};
constexpr vec3 elephant{0.46f, 0.56f, 0.74f};
constexpr vec3 elephantLegs{0.38f, 0.46f, 0.64f};
constexpr vec3 ivory{0.96f, 0.94f, 0.85f};
constexpr vec3 star{1.f, 1.f, 0.96f};
constexpr vec3 arrow{1.f, 0.5f, 0.08f};
constexpr vec3 arrowEdge{0.36f, 0.12f, 0.02f};
}  // namespace colour

// A small round part: twenty faces are round enough at its size. The icosahedron is grown a
// little so that it looks as big as the sphere of that radius (its corners reach out a little
// further, its faces stay a little inside).
Mesh smallBall(float radius, const vec3& color) { return makeIcosphere(radius * 1.1f, 0, color); }

// --- the tile --------------------------------------------------------------------------------------

// Heights on the tile, from its centre: the slab's stone block up to 0.13, and the face a tile
// draws over it from there to 0.253, under the arrow a forced tile paints at 0.255 and up. The face
// is wider than the block and reaches down over its top, so the face is all the player sees of
// the tile from above, its colour included, and the block shows only its sides below it.
constexpr float kBlockTop = 0.13f;
constexpr float kFaceTop = 0.253f;
constexpr float kFaceSide = 3.42f;
constexpr float kFaceThickness = 0.14f;

// The plate every tile draws over its slab, white: the face models tint it.
Mesh facePlateMesh() {
  return transformed(makeBox({kFaceSide, kFaceThickness, kFaceSide}, vec3(1.f), 0.06f),
                     at({0.f, kFaceTop - kFaceThickness * 0.5f, 0.f}));
}

// Shades a mesh from `bottom` at its lowest vertex to `top` at its highest, so a side reads as
// a block in shadow below and in light above.
void shadeByHeight(Mesh& mesh, const vec3& bottom, const vec3& top) {
  const Bounds b = boundsOf(mesh);
  const float h = std::max(b.size().y, 1e-6f);
  for (Vertex& v : mesh.vertices) v.color = glm::mix(bottom, top, (v.position.y - b.min.y) / h);
}

Model buildSlab(Pieces& pieces) {
  // The stone block under the face, a little narrower than the tile's 3.4 x 0.5 x 3.4 body, dark
  // at its foot and lighter toward the top, so the tile reads as a solid slab; with the face over
  // it the two fill the body. The top of the block lies inside the face and is left out.
  constexpr vec3 body{3.4f, 0.5f, 3.4f};
  Model m;
  m.name = "slab";
  m.groundY = body.y * 0.5f;
  ModelPart rim = makePart("rim", PartRole::Fixed, {0.f, 0.f, 0.f});
  const float height = kBlockTop + body.y * 0.5f;
  Mesh block = makeBox({body.x - 0.06f, height, body.z - 0.06f}, colour::tileRim, 0.06f);
  shadeByHeight(block, colour::tileFoot, colour::tileRim);
  pieces.add(rim, block, at({0.f, -body.y * 0.5f + height * 0.5f, 0.f}));
  m.coveredBy.push_back(facePlateMesh());
  m.parts.push_back(std::move(rim));
  return m;
}

// Where the tile puts its column, in the tile's frame: scaled into the pillar whose top meets the
// slab's underside.
constexpr vec3 kColumnScale{0.9f, 3.5f, 0.9f};
constexpr float kSlabBottom = -0.25f;
constexpr float kColumnCentreY = -2.f;

Model buildColumn(Pieces& pieces) {
  Model m;
  m.name = "column";
  m.groundY = -0.5f;
  ModelPart p = makePart("column", PartRole::Fixed, {0.f, 0.f, 0.f}, true);
  pieces.add(p, makeBox({1.f, 1.f, 1.f}, colour::column, 0.04f));
  m.parts.push_back(std::move(p));
  // The slab's stone block over it (inside its bevelled edges), in the column's frame, reaching a
  // hair below the underside the column's top lies on: that face is never seen and is left out.
  constexpr float blockInside = 3.4f - 0.06f - 2.f * 0.06f;
  constexpr float hair = 1e-3f;
  const float bottom = (kSlabBottom - kColumnCentreY) / kColumnScale.y - hair;
  const float top = (kBlockTop - 0.06f - kColumnCentreY) / kColumnScale.y;
  m.coveredBy.push_back(
      transformed(makeBox({blockInside / kColumnScale.x, top - bottom, blockInside / kColumnScale.z}, vec3(1.f)),
                  at({0.f, (top + bottom) * 0.5f, 0.f})));
  return m;
}

// The face every tile shows over its slab, in the colour the game gives it: a plate with bevelled
// edges that catch the light.
ModelPart facePlate(Pieces& pieces) {
  ModelPart face = makePart("face", PartRole::Fixed, {0.f, 0.f, 0.f}, true);
  pieces.add(face, facePlateMesh());
  return face;
}

Model buildTileFace(Pieces& pieces) {
  Model m;
  m.name = "tileFace";
  m.groundY = kFaceTop;
  m.parts.push_back(facePlate(pieces));
  return m;
}

// A flat ring of short bars lying on the face, `width` across, its top `height` over the face.
void addFlatRing(Pieces& pieces, ModelPart& part, float radius, float width, float height, int segments, const vec3& color) {
  const float arc = 2.f * glm::pi<float>() * radius / static_cast<float>(segments);
  const Mesh bar = makeBox({arc * 1.08f, height + 0.01f, width}, color);
  for (int i = 0; i < segments; ++i)
    pieces.add(part, bar, rotY(360.f * static_cast<float>(i) / static_cast<float>(segments)) *
                              at({0.f, kFaceTop + (height - 0.01f) * 0.5f, radius}));
}

Model buildTileGoal(Pieces& pieces) {
  // The destination: its face in the goal's gold, with a bright ring and a bronze inner ring
  // around the star's spot, so it never reads as a tile merely walked on.
  Model m;
  m.name = "tileGoal";
  m.groundY = kFaceTop;
  m.parts.push_back(facePlate(pieces));
  ModelPart ring = makePart("ring", PartRole::Fixed, {0.f, 0.f, 0.f});
  addFlatRing(pieces, ring, 1.28f, 0.2f, 0.025f, 28, colour::goalRing);
  addFlatRing(pieces, ring, 0.72f, 0.12f, 0.02f, 20, colour::goalInner);
  m.parts.push_back(std::move(ring));
  return m;
}

Model buildTileTrail(Pieces& pieces) {
  // A tile the character has stood on: a pale trodden face with footprints across it.
  Model m;
  m.name = "tileTrail";
  m.groundY = kFaceTop;
  m.parts.push_back(facePlate(pieces));
  ModelPart prints = makePart("prints", PartRole::Fixed, {0.f, 0.f, 0.f});
  // A shoe print: a broad sole and a heel behind it, pointing toward +z.
  const Mesh sole = makeBox({0.3f, 0.014f, 0.4f}, colour::footprint);
  const Mesh heel = makeBox({0.26f, 0.014f, 0.2f}, colour::footprint);
  const vec3 steps[] = {{-0.3f, 0.f, -1.05f}, {0.3f, 0.f, -0.2f}, {-0.3f, 0.f, 0.65f}};
  for (const vec3& step : steps) {
    const mat4 place = at(step + vec3(0.f, kFaceTop + 0.003f, 0.f)) * rotY(step.x < 0.f ? 6.f : -6.f);
    pieces.add(prints, sole, place * at({0.f, 0.f, 0.12f}));
    pieces.add(prints, heel, place * at({0.f, 0.f, -0.26f}));
  }
  m.parts.push_back(std::move(prints));
  return m;
}
// --- the player's character --------------------------------------------------------------------

Model buildCharacter(Pieces& pieces) {
  // Feet at -0.6, crown at +0.6: the body's 1.2 with the origin at its centre.
  Model m;
  m.name = "character";
  m.groundY = -0.6f;
  m.motion = {Gait::Walk, 1.5f, 32.f, 0.05f, 0.f};

  for (float side : {-1.f, 1.f}) {
    const float x = 0.13f * side;
    ModelPart leg = makePart(side < 0.f ? "legLeft" : "legRight", side < 0.f ? PartRole::LeftLeg : PartRole::RightLeg,
                             {x, -0.25f, 0.f});
    pieces.add(leg, makeBox({0.2f, 0.3f, 0.22f}, colour::trousers, 0.03f), at({x, -0.4f, 0.f}));
    pieces.add(leg, makeBox({0.22f, 0.08f, 0.3f}, colour::shoes, 0.02f), at({x, -0.56f, 0.04f}));
    m.parts.push_back(std::move(leg));
  }

  ModelPart body = makePart("body", PartRole::Body, {0.f, -0.26f, 0.f});
  pieces.add(body, makeBox({0.56f, 0.46f, 0.4f}, colour::shirt, 0.06f), at({0.f, -0.03f, 0.f}));
  pieces.add(body, makeBox({0.58f, 0.06f, 0.42f}, colour::belt, 0.015f), at({0.f, -0.22f, 0.f}));
  m.parts.push_back(std::move(body));

  const vec3 neck{0.f, 0.2f, 0.f};
  ModelPart head = makePart("head", PartRole::Head, neck);
  pieces.add(head, makeBox({0.5f, 0.38f, 0.44f}, colour::skin, 0.07f), at({0.f, 0.37f, 0.f}));
  // A red cap with its brim forward: what tells the character apart from above.
  pieces.add(head, makeBox({0.56f, 0.12f, 0.5f}, colour::cap, 0.04f), at({0.f, 0.56f, -0.01f}));
  pieces.add(head, makeBox({0.44f, 0.04f, 0.2f}, colour::capBrim, 0.015f), at({0.f, 0.51f, 0.31f}));
  pieces.add(head, makeBox({0.54f, 0.24f, 0.1f}, colour::hair, 0.03f), at({0.f, 0.44f, -0.2f}));
  pieces.add(head, makeBox({0.08f, 0.08f, 0.06f}, colour::skin, 0.01f), at({0.f, 0.33f, 0.24f}));
  m.parts.push_back(std::move(head));
  for (float side : {-1.f, 1.f}) {
    ModelPart eye = makePart(side < 0.f ? "eyeLeft" : "eyeRight", PartRole::Head, neck);
    pieces.add(eye, makeBox({0.07f, 0.1f, 0.03f}, colour::eye), at({0.11f * side, 0.41f, 0.225f}));
    m.parts.push_back(std::move(eye));
  }

  for (float side : {-1.f, 1.f}) {
    const float x = 0.36f * side;
    ModelPart arm = makePart(side < 0.f ? "armLeft" : "armRight", side < 0.f ? PartRole::LeftArm : PartRole::RightArm,
                             {x, 0.16f, 0.f});
    pieces.add(arm, makeBox({0.14f, 0.24f, 0.16f}, colour::shirt, 0.03f), at({x, 0.07f, 0.f}));
    pieces.add(arm, makeBox({0.12f, 0.16f, 0.14f}, colour::skin, 0.03f), at({x, -0.12f, 0.f}));
    pieces.add(arm, makeIcosphere(0.07f, 1, colour::skin), at({x, -0.24f, 0.f}));
    m.parts.push_back(std::move(arm));
  }
  return m;
}

// --- the enemies ---------------------------------------------------------------------------------

Model buildBunny(Pieces& pieces) {
  Model m;
  m.name = "bunny";
  m.groundY = -0.35f;
  m.motion = {Gait::Hop, 1.5f, 40.f, 0.16f, 0.f};

  ModelPart body = makePart("body", PartRole::Body, {0.f, -0.16f, 0.f});
  pieces.add(body, makeIcosphere(1.f, 1, colour::fur), at({0.f, -0.16f, -0.04f}) * scale({0.28f, 0.17f, 0.33f}));
  pieces.add(body, smallBall(1.f, colour::furLight), at({0.f, -0.2f, 0.12f}) * scale({0.19f, 0.12f, 0.16f}));
  m.parts.push_back(std::move(body));

  for (float side : {-1.f, 1.f}) {
    const float x = 0.16f * side;
    // The hind feet push off from the toes, heels rising.
    ModelPart foot = makePart(side < 0.f ? "footLeft" : "footRight", side < 0.f ? PartRole::LeftLeg : PartRole::RightLeg,
                              {x, -0.33f, 0.07f});
    pieces.add(foot, makeBox({0.13f, 0.07f, 0.26f}, colour::fur, 0.02f), at({x, -0.315f, -0.06f}));
    m.parts.push_back(std::move(foot));
    const float px = 0.1f * side;
    ModelPart paw = makePart(side < 0.f ? "pawLeft" : "pawRight", side < 0.f ? PartRole::LeftArm : PartRole::RightArm,
                             {px, -0.24f, 0.2f});
    pieces.add(paw, makeBox({0.09f, 0.1f, 0.09f}, colour::furLight, 0.02f), at({px, -0.3f, 0.2f}));
    m.parts.push_back(std::move(paw));
  }

  const vec3 neck{0.f, -0.08f, 0.16f};
  ModelPart head = makePart("head", PartRole::Head, neck);
  pieces.add(head, makeIcosphere(1.f, 1, colour::fur), at({0.f, 0.f, 0.2f}) * scale({0.17f, 0.15f, 0.17f}));
  pieces.add(head, smallBall(1.f, colour::white), at({0.f, -0.05f, 0.32f}) * scale({0.08f, 0.05f, 0.05f}));
  pieces.add(head, makeBox({0.05f, 0.035f, 0.03f}, colour::pink), at({0.f, -0.01f, 0.37f}));
  m.parts.push_back(std::move(head));
  for (float side : {-1.f, 1.f}) {
    ModelPart eye = makePart(side < 0.f ? "eyeLeft" : "eyeRight", PartRole::Head, neck);
    pieces.add(eye, makeIcosphere(0.032f, 0, colour::eye), at({0.085f * side, 0.04f, 0.335f}));
    m.parts.push_back(std::move(eye));
  }

  // The long ears stand on the crown, leaning back a little; each turns about its root.
  for (float side : {-1.f, 1.f}) {
    const vec3 root{0.07f * side, 0.1f, 0.17f};
    ModelPart ear = makePart(side < 0.f ? "earLeft" : "earRight", PartRole::Ear, root);
    const mat4 place = at(root) * rotX(-12.f) * rotY(8.f * side);
    pieces.add(ear, makeBox({0.08f, 0.25f, 0.04f}, colour::fur, 0.015f), place * at({0.f, 0.125f, 0.f}));
    pieces.add(ear, makeBox({0.05f, 0.19f, 0.012f}, colour::pink), place * at({0.f, 0.125f, 0.02f}));
    m.parts.push_back(std::move(ear));
  }

  ModelPart tail = makePart("tail", PartRole::Tail, {0.f, -0.13f, -0.33f});
  pieces.add(tail, makeIcosphere(0.08f, 1, colour::white), at({0.f, -0.13f, -0.38f}));
  m.parts.push_back(std::move(tail));
  return m;
}

Model buildZoe(Pieces& pieces) {
  // A round, spiky little creature: purple with a crest of yellow spikes and big eyes.
  Model m;
  m.name = "zoe";
  m.groundY = -0.35f;
  m.motion = {Gait::Waddle, 2.f, 28.f, 0.03f, 9.f};

  const vec3 centre{0.f, -0.08f, 0.f};
  constexpr float radius = 0.25f;
  ModelPart body = makePart("body", PartRole::Body, {0.f, -0.3f, 0.f});
  pieces.add(body, makeIcosphere(radius, 1, colour::zoeBody), at(centre));
  pieces.add(body, smallBall(1.f, colour::zoeBelly), at({0.f, -0.13f, 0.13f}) * scale({0.17f, 0.14f, 0.1f}));
  pieces.add(body, makeBox({0.12f, 0.025f, 0.02f}, colour::eye), at({0.f, -0.08f, 0.245f}));
  m.parts.push_back(std::move(body));

  ModelPart spikes = makePart("spikes", PartRole::Body, {0.f, -0.3f, 0.f});
  const std::array<vec3, 11> directions = {{{0.f, 1.f, 0.f},
                                            {-0.55f, 0.8f, 0.f},
                                            {0.55f, 0.8f, 0.f},
                                            {0.f, 0.8f, -0.6f},
                                            {-0.55f, 0.6f, -0.55f},
                                            {0.55f, 0.6f, -0.55f},
                                            {0.f, 0.35f, -0.95f},
                                            {-0.8f, 0.35f, -0.4f},
                                            {0.8f, 0.35f, -0.4f},
                                            {0.f, 0.9f, 0.45f},
                                            {0.f, -0.1f, -1.f}}};
  constexpr float spikeLength = 0.16f;
  for (const vec3& d : directions) {
    const vec3 u = glm::normalize(d);
    pieces.add(spikes, makeCone(0.06f, spikeLength, 6, colour::zoeSpike),
                       at(centre + u * (radius * 0.88f + spikeLength * 0.5f)) * alongY(u));
  }
  m.parts.push_back(std::move(spikes));

  for (float side : {-1.f, 1.f}) {
    ModelPart eye = makePart(side < 0.f ? "eyeLeft" : "eyeRight", PartRole::Head, centre);
    pieces.add(eye, smallBall(0.075f, colour::zoeEye), at({0.09f * side, 0.02f, 0.18f}));
    pieces.add(eye, makeIcosphere(0.035f, 0, colour::eye), at({0.09f * side, 0.02f, 0.25f}));
    m.parts.push_back(std::move(eye));
  }

  for (float side : {-1.f, 1.f}) {
    const float x = 0.11f * side;
    ModelPart leg = makePart(side < 0.f ? "legLeft" : "legRight", side < 0.f ? PartRole::LeftLeg : PartRole::RightLeg,
                             {x, -0.23f, 0.f});
    pieces.add(leg, makeCylinder(0.06f, 0.1f, 6, colour::zoeFeet), at({x, -0.27f, 0.f}));
    pieces.add(leg, makeBox({0.12f, 0.05f, 0.16f}, colour::zoeFeet, 0.015f), at({x, -0.325f, 0.03f}));
    m.parts.push_back(std::move(leg));
    ModelPart arm = makePart(side < 0.f ? "armLeft" : "armRight", side < 0.f ? PartRole::LeftArm : PartRole::RightArm,
                             {0.22f * side, -0.05f, 0.f});
    pieces.add(arm, makeIcosphere(0.06f, 1, colour::zoeSpike), at({0.26f * side, -0.1f, 0.02f}));
    m.parts.push_back(std::move(arm));
  }
  return m;
}

Model buildElephant(Pieces& pieces) {
  Model m;
  m.name = "elephant";
  m.groundY = -0.35f;
  m.motion = {Gait::Trot, 1.f, 22.f, 0.025f, 3.f};

  // Diagonal pairs share a role so they step together.
  struct Leg {
    const char* name;
    float x, z;
    PartRole role;
  };
  const std::array<Leg, 4> legs = {{{"legFrontLeft", -0.16f, 0.12f, PartRole::LeftLeg},
                                    {"legBackRight", 0.16f, -0.27f, PartRole::LeftLeg},
                                    {"legFrontRight", 0.16f, 0.12f, PartRole::RightLeg},
                                    {"legBackLeft", -0.16f, -0.27f, PartRole::RightLeg}}};
  for (const Leg& l : legs) {
    ModelPart leg = makePart(l.name, l.role, {l.x, -0.1f, l.z});
    pieces.add(leg, makeCylinder(0.085f, 0.25f, 8, colour::elephantLegs), at({l.x, -0.225f, l.z}));
    m.parts.push_back(std::move(leg));
  }

  ModelPart body = makePart("body", PartRole::Body, {0.f, -0.15f, 0.f});
  pieces.add(body, makeBox({0.5f, 0.34f, 0.62f}, colour::elephant, 0.08f), at({0.f, 0.02f, -0.1f}));
  m.parts.push_back(std::move(body));

  const vec3 neck{0.f, 0.12f, 0.16f};
  ModelPart head = makePart("head", PartRole::Head, neck);
  pieces.add(head, makeBox({0.36f, 0.3f, 0.26f}, colour::elephant, 0.07f), at({0.f, 0.14f, 0.27f}));
  for (float side : {-1.f, 1.f})
    pieces.add(head, makeCone(0.025f, 0.12f, 6, colour::ivory), at({0.08f * side, 0.03f, 0.43f}) * rotX(90.f));
  m.parts.push_back(std::move(head));
  for (float side : {-1.f, 1.f}) {
    ModelPart eye = makePart(side < 0.f ? "eyeLeft" : "eyeRight", PartRole::Head, neck);
    pieces.add(eye, makeBox({0.04f, 0.05f, 0.02f}, colour::eye), at({0.1f * side, 0.2f, 0.405f}));
    m.parts.push_back(std::move(eye));
  }

  // The trunk hangs from the face in two tapering pieces, the lower one curling forward.
  const vec3 trunkRoot{0.f, 0.1f, 0.39f};
  ModelPart trunk = makePart("trunk", PartRole::Trunk, trunkRoot);
  const vec3 d1 = glm::normalize(vec3(0.f, -1.f, 0.25f));
  const vec3 joint = trunkRoot + d1 * 0.16f;
  const vec3 d2 = glm::normalize(vec3(0.f, -1.f, 0.3f));
  pieces.add(trunk, makeFrustum(0.05f, 0.065f, 0.16f, 8, colour::elephant), at(trunkRoot + d1 * 0.08f) * alongY(-d1));
  pieces.add(trunk, makeFrustum(0.035f, 0.05f, 0.12f, 8, colour::elephant), at(joint + d2 * 0.06f) * alongY(-d2));
  m.parts.push_back(std::move(trunk));

  // The big ears: flat discs beside the head, turning about their inner edge.
  for (float side : {-1.f, 1.f}) {
    const vec3 root{0.16f * side, 0.15f, 0.2f};
    ModelPart ear = makePart(side < 0.f ? "earLeft" : "earRight", PartRole::Ear, root);
    const mat4 place = at({0.23f * side, 0.15f, 0.2f}) * rotY(-15.f * side) * rotX(90.f);
    pieces.add(ear, makeCylinder(0.16f, 0.025f, 10, colour::elephant), place);
    pieces.add(ear, makeCylinder(0.11f, 0.01f, 10, colour::pink), place * at({0.f, 0.016f, 0.f}));
    m.parts.push_back(std::move(ear));
  }

  const vec3 tailRoot{0.f, 0.12f, -0.41f};
  ModelPart tail = makePart("tail", PartRole::Tail, tailRoot);
  const vec3 td = glm::normalize(vec3(0.f, -1.f, -0.35f));
  pieces.add(tail, makeCylinder(0.018f, 0.15f, 5, colour::elephantLegs), at(tailRoot + td * 0.075f) * alongY(td));
  pieces.add(tail, makeBox({0.05f, 0.06f, 0.05f}, colour::hair, 0.01f), at(tailRoot + td * 0.16f));
  m.parts.push_back(std::move(tail));
  return m;
}

// --- the destination's star ------------------------------------------------------------------

Model buildStar(Pieces&) {
  Model m;
  m.name = "star";
  m.groundY = 0.f;
  ModelPart p = makePart("star", PartRole::Fixed, {0.f, 0.f, 0.f}, true);
  p.mesh = makeStar(5, 0.6f, 0.26f, 0.18f, 0.1f, colour::star);  // not convex: never a solid that buries
  m.parts.push_back(std::move(p));
  return m;
}

// --- the arrow painted on a tile whose way out is forced ------------------------------------------

Model buildArrow(Pieces&) {
  // A bold orange arrow with a dark edge, lying flat and pointing toward +z, 2.4 long: painted
  // across most of a 3.4 tile, under its weight, it reads from the close view and from above alike.
  Model m;
  m.name = "arrow";
  m.groundY = 0.f;
  ModelPart edge = makePart("edge", PartRole::Fixed, {0.f, 0.f, 0.f});
  edge.mesh = makeArrow(2.4f, 0.8f, 1.8f, 1.05f, 0.03f, colour::arrowEdge);  // not convex, as the star
  m.parts.push_back(std::move(edge));
  ModelPart face = makePart("face", PartRole::Fixed, {0.f, 0.f, 0.f});
  face.mesh = transformed(makeArrow(2.14f, 0.58f, 1.5f, 0.88f, 0.03f, colour::arrow), at({0.f, 0.02f, -0.03f}));
  m.parts.push_back(std::move(face));
  return m;
}

// --- drawn size ----------------------------------------------------------------------------------

// The creatures are modelled at the size of the bodies the game moves (about 1 unit), which reads
// as a speck on a 3.4 tile. They are drawn larger, grown about the point between their soles so
// that they still stand on the tile where their body rests; the bodies and the rules stay as they
// are. Each factor keeps the model's widest reach from its upright axis inside half a tile, so at
// any facing it stays on its own tile.
constexpr float kCharacterGrowth = 1.95f;
constexpr float kBunnyGrowth = 2.6f;
constexpr float kZoeGrowth = 2.9f;
constexpr float kElephantGrowth = 2.9f;

Model grownAboutSoles(Model m, float factor) {
  const vec3 soles(0.f, m.groundY, 0.f);
  const mat4 grow = at(soles) * scale(vec3(factor)) * at(-soles);
  for (ModelPart& p : m.parts) {
    p.mesh = transformed(p.mesh, grow);
    p.pivot = soles + (p.pivot - soles) * factor;
  }
  m.motion.bob *= factor;
  return m;
}

constexpr std::array<std::string_view, 11> kNames = {"slab",      "column",   "character", "bunny",    "zoe",      "elephant",
                                                     "star",      "arrow",    "tileFace",  "tileGoal", "tileTrail"};

using Models = std::map<std::string, Model, std::less<>>;

// Every model, drawn size and all; with `bury`, without the faces its pieces bury in each other.
Models buildAll(bool bury) {
  struct Builder {
    Model (*build)(Pieces&);
    float growth;
  };
  const Builder builders[] = {{buildSlab, 1.f},           {buildColumn, 1.f},         {buildCharacter, kCharacterGrowth},
                              {buildBunny, kBunnyGrowth}, {buildZoe, kZoeGrowth},     {buildElephant, kElephantGrowth},
                              {buildStar, 1.f},           {buildArrow, 1.f},          {buildTileFace, 1.f},
                              {buildTileGoal, 1.f},       {buildTileTrail, 1.f}};
  Models all;
  for (const Builder& b : builders) {
    Pieces pieces;
    Model model = b.build(pieces);
    if (bury) pieces.bury(model);
    if (b.growth != 1.f) model = grownAboutSoles(std::move(model), b.growth);
    std::string key = model.name;
    all.emplace(std::move(key), std::move(model));
  }
  return all;
}

}  // namespace

Bounds Model::bounds() const {
  Bounds out;
  bool first = true;
  for (const auto& p : parts) {
    if (p.mesh.vertices.empty()) continue;
    const Bounds b = boundsOf(p.mesh);
    if (first) out = b;
    else out.include(b);
    first = false;
  }
  return out;
}

const ModelPart* Model::part(std::string_view partName) const {
  for (const auto& p : parts)
    if (p.name == partName) return &p;
  return nullptr;
}

const Model* findModel(std::string_view meshName) {
  static const Models models = buildAll(true);
  auto it = models.find(meshName);
  return it == models.end() ? nullptr : &it->second;
}

const Model* findWholeModel(std::string_view meshName) {
  static const Models models = buildAll(false);
  auto it = models.find(meshName);
  return it == models.end() ? nullptr : &it->second;
}

std::span<const std::string_view> modelNames() { return kNames; }

}  // namespace app::scene3d
