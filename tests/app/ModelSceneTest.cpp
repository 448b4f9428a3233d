// The 3D picture of a real match, played headless and drawn frame by frame on the CPU as the
// renderer does: every renderer and effect of the play scene has its model or particles, the
// models fit the bodies the physics moves, and the game's animation controllers and particle
// systems come out as walking, dying enemies, lightning, the forced tile's arrow and the fireworks.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "actors/Player.h"
#include "app/scene3d/Models.h"
#include "app/scene3d/Particles.h"
#include "app/scene3d/Pose.h"
#include "engine/Animator.h"
#include "engine/Physics.h"
#include "engine/Ref.h"
#include "engine/Rendering.h"
#include "engine/World.h"
#include "levels/JSLevel.h"
#include "scenes/MatchSimulation.h"

using app::scene3d::Bounds;
using app::scene3d::Model;
using app::scene3d::ModelAnimator;
using app::scene3d::ParticleEmitter;
using app::scene3d::Particle;
using Kind = scenes::SimMove::Kind;

namespace {

// 3 x 3, rows along +x, columns along +z: tile 1 may only be left to the right (toward 4); the
// bunny, Zoe and the elephant stand off the path 0, 1, 4, 7, 8.
levels::JSLevel board() {
  return levels::JSLevel(1, 9, "S-V-0,F-DX-V-1,V-1,V-1,V-1,V-1,V-1,V-1,D-V-1", 100, 0.f, "B-2,Z-6,E-5", "", "PK");
}

// What the renderer keeps between frames: a pose per drawn object, an emitter per particle system.
struct Picture {
  std::map<std::uint64_t, ModelAnimator> poses;
  std::map<std::uint64_t, ParticleEmitter> effects;

  void update(engine::World& w, float dt) {
    for (engine::Renderer* r : w.findComponents<engine::Renderer>())
      poses[r->gameObject().id()].update(r->gameObject().getComponent<engine::Animator>(), dt);
    for (engine::ParticleSystem* ps : w.findComponents<engine::ParticleSystem>()) {
      auto [it, added] = effects.try_emplace(ps->id(), ps->id());
      it->second.update(*ps, ps->gameObject().localToWorldMatrix(), dt);
    }
  }
  const ModelAnimator& pose(const engine::GameObject& o) { return poses[o.id()]; }
  ParticleEmitter& effect(const engine::ParticleSystem& ps) { return effects.at(ps.id()); }
  ParticleEmitter& effect(std::uint64_t systemId) { return effects.at(systemId); }
};

struct Match {
  std::unique_ptr<scenes::MatchSimulation> sim;
  Picture picture;

  Match() {
    scenes::SimOptions o;
    o.levelsText = board().toJson();
    o.level = 1;
    o.maxSeconds = 60.0;
    sim = std::make_unique<scenes::MatchSimulation>(o);
    sim->world().settings().setInt("powKillEnemy", 1);
    std::string error;
    if (!sim->load(error)) ADD_FAILURE() << error;
  }
  engine::World& world() { return sim->world(); }
  float dt() { return sim->runtime().frameTime(); }
  // Runs frame by frame, drawing each.
  void run(double seconds) {
    const auto frames = static_cast<long long>(std::llround(seconds / static_cast<double>(dt())));
    for (long long i = 0; i < frames; ++i) {
      sim->wait(static_cast<double>(dt()));
      picture.update(world(), dt());
    }
  }
  void until(double t) { run(t - sim->gameSeconds()); }
  engine::GameObject& playerModel() { return sim->player()->gameObject().child(0); }
  std::vector<engine::ParticleSystem*> systems(std::string_view effect) {
    std::vector<engine::ParticleSystem*> out;
    for (auto* ps : world().findComponents<engine::ParticleSystem>())
      if (ps->effect == effect) out.push_back(ps);
    return out;
  }
  // The drawn object (the one with the renderer) of every enemy.
  std::vector<engine::GameObject*> enemyModels() {
    std::vector<engine::GameObject*> out;
    for (auto* r : world().findComponents<engine::Renderer>())
      if (r->mesh == "bunny" || r->mesh == "zoe" || r->mesh == "elephant") out.push_back(&r->gameObject());
    return out;
  }
};

Bounds posed(const Model& m, const ModelAnimator& a, const glm::mat4& toWorld) {
  const auto pose = a.partTransforms(m);
  Bounds out;
  for (std::size_t i = 0; i < m.parts.size(); ++i) {
    const Bounds b = boundsOf(m.parts[i].mesh, toWorld * pose[i]);
    if (i == 0) out = b;
    else out.include(b);
  }
  return out;
}

}  // namespace

TEST(ModelScene, EverythingTheMatchDrawsHasItsModelAndFitsItsBody) {
  Match m;
  m.until(4.5);  // the enemies have landed, the match has started

  std::set<std::string> meshes;
  for (auto* r : m.world().findComponents<engine::Renderer>()) {
    meshes.insert(r->mesh);
    EXPECT_NE(app::scene3d::findModel(r->mesh), nullptr) << r->mesh;
  }
  for (const char* wanted : {"slab", "column", "character", "bunny", "zoe", "elephant", "star"})
    EXPECT_TRUE(meshes.count(wanted)) << wanted;
  for (auto* ps : m.world().findComponents<engine::ParticleSystem>())
    EXPECT_NE(app::scene3d::effectKind(ps->effect), app::scene3d::EffectKind::Unknown) << ps->effect;

  // A tile draws its slab and, in its frame, the face over it (which the slab's model counts on
  // covering its top): the two fill the tile's body. The column under it meets the slab's underside.
  const Model& slab = *app::scene3d::findModel("slab");
  const Model& column = *app::scene3d::findModel("column");
  float tileTop = 0.f;
  int tiles = 0;
  for (auto* r : m.world().findComponents<engine::Renderer>()) {
    if (r->mesh != "slab") continue;
    engine::GameObject& tile = r->gameObject();
    ++tiles;
    const auto* body = tile.getComponent<engine::BoxCollider>();
    ASSERT_NE(body, nullptr);
    const engine::Renderer* face = r->overlay();
    ASSERT_NE(face, nullptr) << "the tile draws a face";
    EXPECT_TRUE(face->mesh.str().starts_with("tile")) << face->mesh.str();
    EXPECT_TRUE(face->visible && face->enabled());
    EXPECT_EQ(face->gameObject().localToWorldMatrix(), tile.localToWorldMatrix()) << "the face is placed as the slab";
    Bounds drawnTile = slab.bounds();
    drawnTile.include(boundsOf(app::scene3d::findModel(face->mesh)->part("face")->mesh));  // its plate
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(drawnTile.size()[i], body->size[i], 0.021f);
      EXPECT_NEAR(drawnTile.centre()[i], body->center[i], 0.005f);
      EXPECT_LE(slab.bounds().size()[i], body->size[i] + 1e-4f);
    }
    tileTop = tile.position().y + drawnTile.max.y;
    engine::GameObject& col = tile.child(1);
    ASSERT_EQ(col.getComponent<engine::Renderer>()->mesh, "column");
    const Bounds drawn = boundsOf(column.parts.front().mesh, col.localToWorldMatrix());
    EXPECT_NEAR(drawn.max.y, tile.position().y + slab.bounds().min.y, 1e-3f);
    EXPECT_LT(drawn.size().x, slab.bounds().size().x);
    EXPECT_LT(drawn.size().z, slab.bounds().size().z);
    // What the column's model counts on covering its top is this slab, where the tile puts both.
    ASSERT_FALSE(column.coveredBy.empty());
    const Bounds block = boundsOf(slab.parts.front().mesh, tile.localToWorldMatrix());
    for (const auto& cover : column.coveredBy) {
      const Bounds c = boundsOf(cover, col.localToWorldMatrix());
      for (int i : {0, 2}) {
        EXPECT_GE(c.min[i], block.min[i]) << "axis " << i;
        EXPECT_LE(c.max[i], block.max[i]) << "axis " << i;
      }
      EXPECT_LE(c.max.y, block.max.y);
      EXPECT_GE(c.min.y, block.min.y - 0.005f) << "no more than a hair under the slab";
      EXPECT_LT(c.min.y, drawn.max.y) << "it reaches the column's top";
    }
  }
  EXPECT_EQ(tiles, 9);

  // The character and the enemies stand on the tiles with their soles, drawn larger than the
  // bodies that physics rests there but inside the footprint of the tile they stand on.
  struct Figure {
    engine::GameObject* drawn;
    const char* mesh;
  };
  std::vector<Figure> figures{{&m.playerModel(), "character"}};
  for (auto* e : m.enemyModels()) figures.push_back({e, e->getComponent<engine::Renderer>()->mesh.c_str()});
  ASSERT_EQ(figures.size(), 4u);
  for (const Figure& f : figures) {
    SCOPED_TRACE(f.mesh);
    const Model& model = *app::scene3d::findModel(f.mesh);
    const glm::vec3 soles(f.drawn->localToWorldMatrix() * glm::vec4(0.f, model.groundY, 0.f, 1.f));
    EXPECT_NEAR(soles.y, tileTop, 0.03f);
    const auto* body = f.drawn->parent()->getComponent<engine::BoxCollider>();
    ASSERT_NE(body, nullptr);
    // Drawn where the game keeps it, breathing, feet on the tile.
    const Bounds drawn = posed(model, m.picture.pose(*f.drawn), f.drawn->localToWorldMatrix());
    EXPECT_NEAR(drawn.min.y, tileTop, 0.03f);
    EXPECT_GT(drawn.size().y, 1.5f * body->size.y) << "larger than its body";
    // The tile under it: the one whose centre is nearest its body's.
    const glm::vec3 at = f.drawn->parent()->position();
    const engine::GameObject* under = nullptr;
    for (auto* r : m.world().findComponents<engine::Renderer>())
      if (r->mesh == "slab" &&
          (under == nullptr || glm::distance(glm::vec2(r->gameObject().position().x, r->gameObject().position().z),
                                             glm::vec2(at.x, at.z)) <
                                   glm::distance(glm::vec2(under->position().x, under->position().z), glm::vec2(at.x, at.z))))
        under = &r->gameObject();
    ASSERT_NE(under, nullptr);
    const glm::vec3 half = under->getComponent<engine::BoxCollider>()->size * 0.5f;
    const glm::vec3 centre = under->position();
    EXPECT_GE(drawn.min.x, centre.x - half.x);
    EXPECT_LE(drawn.max.x, centre.x + half.x);
    EXPECT_GE(drawn.min.z, centre.z - half.z);
    EXPECT_LE(drawn.max.z, centre.z + half.z);
    EXPECT_GE(std::max(drawn.size().x, drawn.size().z), 0.4f * 2.f * half.x) << "a good share of the tile";
  }
}

TEST(ModelScene, TheGamesControllersAndEffectsComeOutInThePicture) {
  Match m;
  m.until(4.5);

  // The forced tile's arrow: it stands behind the centre of tile 1, at (3.5, 0, 7), and its
  // chevrons stream from there toward the tile's only exit, +x.
  const auto arrows = m.systems("arrow");
  ASSERT_EQ(arrows.size(), 1u);
  ParticleEmitter& arrow = m.picture.effect(*arrows.front());
  ASSERT_FALSE(arrow.particles().empty());
  for (const Particle& p : arrow.particles()) {
    EXPECT_GT(p.position.x, 3.5f - 0.75f - 0.3f);
    EXPECT_LT(p.position.x, 3.5f + 1.f);
    EXPECT_NEAR(p.position.y, 0.3f, 1e-4f);
    EXPECT_NEAR(p.position.z, 7.f, 0.3f);
  }
  const std::vector<Particle> before = arrow.particles();
  m.run(m.dt());
  // A particle of the middle of the stream is found again one frame further along +x, and
  // nothing is left where it was.
  const glm::vec3 was = before[before.size() / 2].position;
  auto nearest = [&](const glm::vec3& at) {
    float best = 1e9f;
    for (const Particle& p : arrow.particles()) best = std::min(best, glm::distance(p.position, at));
    return best;
  };
  EXPECT_LT(nearest(was + glm::vec3(0.6f * m.dt(), 0.f, 0.f)), 1e-4f);
  EXPECT_GT(nearest(was), 1e-2f);

  // Killing the enemies: a lightning bolt onto each from above; each spins, shrinks and goes.
  auto enemies = m.enemyModels();
  ASSERT_EQ(enemies.size(), 3u);
  std::vector<engine::Ref<engine::GameObject>> enemyRefs;
  for (auto* e : enemies) {
    EXPECT_FALSE(m.picture.pose(*e).isDead());
    enemyRefs.emplace_back(e);
  }
  ASSERT_TRUE(m.sim->usePowerUp("PK"));
  // A re-strike may flicker out, leaving a frame with no bolt whatever the seed of its emitter: the
  // bolt's reach is the highest particle over its first frames.
  std::map<std::uint64_t, float> tops;
  for (int i = 0; i < 3; ++i) {
    m.run(m.dt());
    for (auto* ps : m.systems("lightning")) {
      float& top = tops.try_emplace(ps->id(), -1e9f).first->second;
      for (const Particle& p : m.picture.effect(*ps).particles()) top = std::max(top, p.position.y);
    }
  }
  const auto bolts = m.systems("lightning");
  ASSERT_EQ(bolts.size(), 3u);
  std::vector<std::uint64_t> boltIds;
  for (auto* ps : bolts) {
    boltIds.push_back(ps->id());
    EXPECT_GT(tops[ps->id()], ps->gameObject().position().y + 4.f);
  }
  for (auto& ref : enemyRefs) {
    ASSERT_TRUE(ref.get());
    EXPECT_TRUE(m.picture.pose(*ref.get()).isDead());
  }
  m.run(1.3);
  for (auto& ref : enemyRefs) {
    ASSERT_TRUE(ref.get());
    const Model& model = *app::scene3d::findModel(ref->getComponent<engine::Renderer>()->mesh);
    const glm::vec3 alive = model.bounds().size();
    const glm::vec3 now = posed(model, m.picture.pose(*ref.get()), glm::mat4(1.f)).size();
    EXPECT_LT(now.x * now.y * now.z, 0.2f * alive.x * alive.y * alive.z);
  }
  for (std::uint64_t id : boltIds) EXPECT_TRUE(m.picture.effect(id).finished()) << "the bolt is over";

  // A step: the character's legs swing while the game says it walks, then it stands again.
  m.until(7.0);
  const ModelAnimator& walker = m.picture.pose(m.playerModel());
  ASSERT_TRUE(m.sim->swipe(Kind::Up));
  float most = 0.f;
  for (int i = 0; i < 20; ++i) {
    m.run(m.dt());
    most = std::max(most, walker.walkWeight());
  }
  EXPECT_FLOAT_EQ(most, 1.f);
  m.run(1.5);
  EXPECT_FLOAT_EQ(walker.walkWeight(), 0.f);

  // Through the forced tile to the star: the fireworks burst above the character.
  for (Kind k : {Kind::Right, Kind::Right, Kind::Up}) {
    ASSERT_TRUE(m.sim->swipe(k));
    m.run(1.2);
  }
  const auto fireworks = m.systems("fireworks");
  ASSERT_EQ(fireworks.size(), 1u);
  EXPECT_EQ(fireworks.front()->playCount(), 1);
  const auto& sparks = m.picture.effect(*fireworks.front()).particles();
  ASSERT_FALSE(sparks.empty());
  float high = 0.f;
  for (const Particle& p : sparks) high += p.position.y;
  EXPECT_GT(high / static_cast<float>(sparks.size()), m.sim->player()->gameObject().position().y);
}
