// What the board pass submits: only renderers whose posed model reaches the camera's view, nearest
// first. Seen from a camera at the origin looking along +z through the front end's lens, with tiles
// ("slab", 3.4 x 0.5 x 3.4) placed inside, across and beyond the edges of the view.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/render/DrawList.h"
#include "app/render/FrameRenderer.h"
#include "app/render/ViewFrustum.h"
#include "app/scene3d/Models.h"
#include "engine/HeadlessRuntime.h"
#include "engine/Rendering.h"
#include "engine/World.h"

namespace {

using app::render::MeshDrawList;
using app::render::ViewFrustum;

constexpr float kAspect = 1.f;
constexpr float kHalf = 1.7f;  // half a tile's width

// Half the width of the view at distance z along the camera's axis (a square picture).
float halfWidthAt(float z) {
  const float halfHeight = std::tan(glm::radians(app::render::FrameRenderer::kFieldOfViewDegrees * 0.5f));
  return halfHeight * kAspect * z;
}

struct Scene {
  engine::HeadlessRuntime runtime;

  engine::World& world() { return runtime.world(); }

  Scene() {
    world().construct([&] {
      engine::GameObject& camera = world().createObject("camera");
      camera.setTag("MainCamera");
    });
  }
  engine::GameObject& add(const std::string& name, const char* mesh, glm::vec3 at, glm::vec3 scale = glm::vec3(1.f)) {
    engine::GameObject* made = nullptr;
    world().construct([&] {
      made = &world().createObject(name);
      made->setPosition({at.x, at.y, at.z});
      made->setLocalScale({scale.x, scale.y, scale.z});
      made->addComponent<engine::Renderer>(mesh);
    });
    return *made;
  }
  // The names of the objects submitted, in the order they are drawn.
  std::vector<std::string> submitted(MeshDrawList& list) {
    const app::render::CameraView view = app::render::cameraViewOf(world(), kAspect);
    EXPECT_TRUE(view.found);
    list.collect(world(), view.view, view.projection, nullptr);
    std::vector<std::string> names;
    for (const auto& d : list.draws()) names.push_back(d.renderer->gameObject().name());
    return names;
  }
};

TEST(DrawList, ATileOutsideTheViewIsNotSubmittedAndOnePartlyInsideIs) {
  struct Case {
    const char* what;
    glm::vec3 at;
    glm::vec3 scale;
    bool submitted;
  };
  const float z = 20.f;
  const Case cases[] = {
      {"in the middle of the view", {0.f, 0.f, z}, glm::vec3(1.f), true},
      {"behind the camera", {0.f, 0.f, -z}, glm::vec3(1.f), false},
      {"its edge a little inside the right side", {halfWidthAt(z) + kHalf - 0.2f, 0.f, z}, glm::vec3(1.f), true},
      {"its edge a little inside the left side", {-halfWidthAt(z) - kHalf + 0.2f, 0.f, z}, glm::vec3(1.f), true},
      // Beyond the right side even at its far edge, where the view is widest.
      {"just beyond the right side", {halfWidthAt(z + kHalf) + kHalf + 0.3f, 0.f, z}, glm::vec3(1.f), false},
      {"just above the top", {0.f, halfWidthAt(z + kHalf) + 0.25f + 0.3f, z}, glm::vec3(1.f), false},
      {"beyond the far plane", {0.f, 0.f, 700.f}, glm::vec3(1.f), false},
      // Its centre is far below the view, but its height reaches into it.
      {"a tall pillar from below", {0.f, -60.f, z}, {1.f, 100.f, 1.f}, true},
      {"the same pillar, too short to reach", {0.f, -60.f, z}, {1.f, 40.f, 1.f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene;
    scene.add("tile", c.scale == glm::vec3(1.f) ? "slab" : "column", c.at, c.scale);
    MeshDrawList list;
    const auto names = scene.submitted(list);
    EXPECT_EQ(names.size(), c.submitted ? 1u : 0u);
    EXPECT_EQ(list.culled(), c.submitted ? 0 : 1);
  }
}

TEST(DrawList, ShownRenderersAreDrawnNearestFirstAndHiddenOnesNotAtAll) {
  Scene scene;
  scene.add("far", "slab", {0.f, 0.f, 30.f});
  scene.add("near", "slab", {0.f, 0.f, 10.f});
  scene.add("middle", "bunny", {2.f, 0.f, 20.f});
  scene.add("hidden", "slab", {0.f, 0.f, 15.f}).getComponent<engine::Renderer>()->visible = false;
  scene.add("switched off", "slab", {0.f, 0.f, 16.f}).getComponent<engine::Renderer>()->setEnabled(false);
  scene.add("unmodelled", "no such mesh", {0.f, 0.f, 25.f});
  MeshDrawList list;
  EXPECT_EQ(scene.submitted(list), (std::vector<std::string>{"near", "middle", "unmodelled", "far"}));
  EXPECT_EQ(list.culled(), 0);
  // Every part is placed: the object's place times the part's pose (at rest here).
  for (const auto& d : list.draws()) {
    ASSERT_EQ(d.partToWorld.size(), d.model->parts.size());
    const glm::vec3 at(d.renderer->gameObject().position().x, d.renderer->gameObject().position().y,
                       d.renderer->gameObject().position().z);
    EXPECT_EQ(glm::vec3(d.partToWorld.front()[3]), at);
  }
}

TEST(ViewFrustum, ASphereCountsAsSoonAsAnyOfItReachesTheView) {
  const app::render::CameraView view = [] {
    Scene scene;
    return app::render::cameraViewOf(scene.world(), kAspect);
  }();
  const ViewFrustum frustum(view.projection * view.view);
  struct Case {
    const char* what;
    glm::vec3 centre;
    float radius;
    bool inside;
  };
  const float z = 10.f;
  const float edge = halfWidthAt(z);
  // The side plane leans outward: a point's distance from it is its distance from the edge times
  // the cosine of half the horizontal angle.
  const float cosine = std::cos(std::atan(halfWidthAt(1.f)));
  const Case cases[] = {
      {"at the centre", {0.f, 0.f, z}, 0.1f, true},
      {"centre outside, reaching in", {edge + 0.5f, 0.f, z}, 0.5f * cosine + 0.05f, true},
      {"centre outside, not reaching", {edge + 0.5f, 0.f, z}, 0.5f * cosine - 0.05f, false},
      {"in front of the near plane", {0.f, 0.f, 0.f}, 0.05f, false},
      {"across the near plane", {0.f, 0.f, 0.f}, 0.2f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(frustum.intersects(c.centre, c.radius), c.inside);
  }
}

}  // namespace

// A tile's face is its slab renderer's overlay: drawn as a renderer of its own in the slab's place,
// with its own mesh and colour, only while both are shown, and left out with the slab when the slab
// lies outside the view.
TEST(DrawList, AnOverlayIsDrawnInItsRenderersPlaceWhileBothAreShown) {
  struct Case {
    const char* what;
    bool slabShown;
    bool overlayShown;
    glm::vec3 at;
    std::vector<std::string> meshes;
  };
  const Case cases[] = {
      {"both shown", true, true, {0.f, 0.f, 20.f}, {"slab", "tileFace"}},
      {"the overlay hidden", true, false, {0.f, 0.f, 20.f}, {"slab"}},
      {"the slab hidden", false, true, {0.f, 0.f, 20.f}, {}},
      {"behind the camera", true, true, {0.f, 0.f, -20.f}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene;
    engine::GameObject& tile = scene.add("tile", "slab", c.at);
    auto& slab = *tile.getComponent<engine::Renderer>();
    engine::Renderer& face = slab.addOverlay("tileFace", engine::Color::red());
    EXPECT_EQ(&slab.addOverlay("other"), &face) << "one overlay, as it was made";
    EXPECT_EQ(face.mesh, "tileFace");
    EXPECT_EQ(&face.gameObject(), &tile);
    EXPECT_EQ(tile.getComponents<engine::Renderer>().size(), 1u) << "not a component of the object";
    slab.visible = c.slabShown;
    face.visible = c.overlayShown;
    MeshDrawList list;
    scene.submitted(list);
    std::vector<std::string> meshes;
    for (const auto& d : list.draws()) {
      meshes.push_back(d.renderer->mesh);
      ASSERT_FALSE(d.partToWorld.empty());
      EXPECT_EQ(d.partToWorld.front(), tile.localToWorldMatrix()) << "in the slab's place";
    }
    std::sort(meshes.begin(), meshes.end());
    EXPECT_EQ(meshes, c.meshes);
    for (const auto& d : list.draws())
      EXPECT_EQ(d.renderer->color, d.renderer == &face ? engine::Color::red() : engine::Color::white()) << d.renderer->mesh;
  }
}

namespace {

// The figures' triangles are culled before the driver sees them: a triangle kept must be every one
// that faces the camera, as the models' outward normals say, and one dropped for its size must
// reach no pixel centre.
TEST(ScreenTriangles, AFaceIsKeptWhenItsOutsideIsTowardTheCamera) {
  const app::scene3d::Model& column = *app::scene3d::findModel("column");
  const app::scene3d::Mesh& mesh = column.parts.front().mesh;
  struct Case {
    const char* what;
    glm::vec3 eye;
  };
  for (const Case c : {Case{"from above", {0.3f, 4.f, -0.2f}}, Case{"from the front", {0.f, 0.f, 5.f}},
                       Case{"from behind and below", {-2.f, -3.f, -4.f}}, Case{"from a corner", {3.f, 3.f, 3.f}}}) {
    SCOPED_TRACE(c.what);
    int kept = 0;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
      const auto& a = mesh.vertices[mesh.indices[t]];
      const glm::vec3 b = mesh.vertices[mesh.indices[t + 1]].position, d = mesh.vertices[mesh.indices[t + 2]].position;
      // The flat normal of the triangle is its last corner's.
      const glm::vec3 outward = mesh.vertices[mesh.indices[t + 2]].normal;
      const float toward = glm::dot(outward, glm::normalize(c.eye - a.position));
      if (std::abs(toward) < 1e-3f) continue;  // edge-on: either answer is drawn alike
      EXPECT_EQ(app::render::facesCamera(a.position, b, d, c.eye), toward > 0.f) << "triangle " << t / 3;
      kept += toward > 0.f ? 1 : 0;
    }
    EXPECT_GT(kept, 0);
  }
}

TEST(ScreenTriangles, OnlyATriangleThatMissesEveryPixelCentreIsDropped) {
  struct Case {
    const char* what;
    glm::vec3 a, b, c;
    bool dropped;
  };
  const Case cases[] = {
      {"covers a centre", {10.1f, 10.1f, 1.f}, {10.9f, 10.1f, 1.f}, {10.5f, 10.9f, 1.f}, false},
      {"a sliver between two columns of centres", {10.6f, 5.f, 1.f}, {11.4f, 5.f, 1.f}, {11.f, 30.f, 1.f}, true},
      {"a sliver between two rows of centres", {5.f, 20.55f, 1.f}, {40.f, 20.6f, 1.f}, {22.f, 21.45f, 1.f}, true},
      {"its corner just short of a centre", {10.49f, 10.1f, 1.f}, {10.2f, 10.2f, 1.f}, {10.3f, 10.9f, 1.f}, false},
      {"small but over a centre", {7.45f, 3.45f, 1.f}, {7.55f, 3.45f, 1.f}, {7.5f, 3.55f, 1.f}, false},
      {"small, between centres", {7.6f, 3.6f, 1.f}, {7.9f, 3.6f, 1.f}, {7.7f, 3.9f, 1.f}, true},
      {"a corner too near the camera to place", {7.6f, 3.6f, 0.f}, {7.9f, 3.6f, 1.f}, {7.7f, 3.9f, 1.f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(app::render::betweenPixelCentres(c.a, c.b, c.c), c.dropped);
  }
}

}  // namespace
