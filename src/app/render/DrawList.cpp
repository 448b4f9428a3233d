/*
 * Turns the world's visible, enabled renderers into a depth-sorted list of draws for one camera.
 * For each, collect finds the model, places its parts by the object's matrix and any pose, joins
 * their boxes into one and tests that against the view frustum. The draw slots are reused, so a
 * span from draws() is good only until the next collect.
 */
#include "app/render/DrawList.h"

#include <algorithm>

#include "app/scene3d/Models.h"
#include "app/scene3d/Pose.h"
#include "engine/Rendering.h"
#include "engine/World.h"

namespace app::render {

const scene3d::Model& modelFor(const std::string& meshName) {
  if (const scene3d::Model* model = scene3d::findModel(meshName)) return *model;
  // Built on the first unknown name and shared from then on. The box is one unit wide, so the
  // object's matrix gives it its size, and being tinted it takes the renderer's colour.
  static const scene3d::Model fallback = [] {
    scene3d::Model m;
    scene3d::ModelPart part;
    part.name = "box";
    part.mesh = scene3d::makeBox(glm::vec3(1.f), glm::vec3(0.8f), 0.05f);
    part.tinted = true;
    m.parts.push_back(std::move(part));
    return m;
  }();
  return fallback;
}

const scene3d::Bounds& MeshDrawList::restBounds(const scene3d::Mesh& mesh) {
  // Models are made once and never change, so a part's box at rest is worked out once.
  auto it = bounds_.find(&mesh);
  // The key is the mesh's address, so a mesh must stay in place, unchanged, while this list lives.
  if (it == bounds_.end()) it = bounds_.emplace(&mesh, scene3d::boundsOf(mesh)).first;
  return it->second;
}

void MeshDrawList::collect(const engine::World& world, const glm::mat4& view, const glm::mat4& projection,
                           const PoseOf& poseOf) {
  count_ = 0;
  culled_ = 0;
  const ViewFrustum frustum(projection * view);
  std::size_t found = 0;
  const auto add = [&](const engine::Renderer* r) {
    const engine::GameObject& o = r->gameObject();
    // The slot is counted only at the end of add; a renderer that returns early leaves it for the
    // next one to overwrite.
    if (count_ == draws_.size()) draws_.emplace_back();
    MeshDraw& d = draws_[count_];
    d.renderer = r;
    d.model = &modelFor(r->mesh);
    d.found = found++;
    const glm::mat4 toWorld = o.localToWorldMatrix();
    pose_.clear();
    if (const scene3d::ModelAnimator* animator = poseOf ? poseOf(o.id()) : nullptr) animator->partTransforms(*d.model, pose_);
    d.partToWorld.clear();
    bool any = false;
    for (std::size_t i = 0; i < d.model->parts.size(); ++i) {
      // Parts beyond the end of the pose, or all of them without an animator, stay at rest.
      const glm::mat4 m = i < pose_.size() ? toWorld * pose_[i] : toWorld;
      // Pushed before the empty-mesh check, so that index i still matches part i of the model.
      d.partToWorld.push_back(m);
      const scene3d::Mesh& mesh = d.model->parts[i].mesh;
      if (mesh.vertices.empty()) continue;
      const scene3d::Bounds& rest = restBounds(mesh);
      const WorldBox box = WorldBox::around(rest.min, rest.max, m);
      // The first box replaces the old value, since a reused slot still holds bounds from earlier.
      if (any) d.bounds.include(box);
      else d.bounds = box;
      any = true;
    }
    // A model without any vertices is dropped without counting as culled.
    if (!any) return;
    if (!frustum.intersects(d.bounds)) {
      ++culled_;
      return;
    }
    // The camera looks down -z, so a centre at z = -5 in view space gets depth 5.
    d.depth = -(view * glm::vec4(d.bounds.centre(), 1.f)).z;
    ++count_;
  };
  for (engine::Renderer* r : world.findComponents<engine::Renderer>()) {
    if (!r->visible || !r->enabled()) continue;
    add(r);
    // A renderer's overlay is drawn where its object is, as a renderer of its own.
    if (const engine::Renderer* overlay = r->overlay(); overlay != nullptr && overlay->visible && overlay->enabled()) add(overlay);
  }
  // Nearest first; objects as far as each other keep the order the world made them in.
  std::sort(draws_.begin(), draws_.begin() + static_cast<std::ptrdiff_t>(count_), [](const MeshDraw& a, const MeshDraw& b) {
    // std::sort is not stable, so found settles ties and keeps equal depths from swapping places.
    return a.depth != b.depth ? a.depth < b.depth : a.found < b.found;
  });
}

}  // namespace app::render
