#pragma once

// What the board pass draws in a frame, worked out without a GPU: every shown renderer whose
// posed model reaches the view, with each part placed in the world, nearest first. Drawing the
// opaque models front to back lets the depth test reject covered fragments before they are shaded;
// leaving out what lies outside the view saves its draw calls and vertices. The picture is the
// same: the depth test decides what shows, whatever the order, and nothing left out could reach a
// pixel.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "app/render/ViewFrustum.h"
#include "app/scene3d/Mesh.h"

namespace engine {
class World;
class Renderer;
}  // namespace engine

namespace app::scene3d {
class ModelAnimator;
struct Model;
}  // namespace app::scene3d

namespace app::render {

struct MeshDraw {
  const engine::Renderer* renderer = nullptr;
  const scene3d::Model* model = nullptr;
  std::vector<glm::mat4> partToWorld;  // one per part of the model, in its order
  WorldBox bounds;                     // of the posed parts with a mesh
  float depth = 0.f;                   // of the bounds' centre, along the view direction
  std::size_t found = 0;               // the renderer's place in the world's order
};

// The model drawn for a mesh name: its own, or a grey box of the object's size for a name nobody
// modelled.
const scene3d::Model& modelFor(const std::string& meshName);

class MeshDrawList {
 public:
  // The pose of a drawn object by its id; nullptr (or no function) draws it at rest.
  using PoseOf = std::function<const scene3d::ModelAnimator*(std::uint64_t objectId)>;

  // Fills draws() for a camera with this view and projection (OpenGL's frame, looking down -z).
  void collect(const engine::World& world, const glm::mat4& view, const glm::mat4& projection, const PoseOf& poseOf);

  std::span<const MeshDraw> draws() const { return {draws_.data(), count_}; }
  // Shown renderers left out this frame because no part of them reaches the view.
  int culled() const { return culled_; }

 private:
  const scene3d::Bounds& restBounds(const scene3d::Mesh& mesh);

  std::unordered_map<const scene3d::Mesh*, scene3d::Bounds> bounds_;
  // The draws of this frame are the first count_; the others keep their storage for the next
  // frames, so a frame allocates nothing once the world has stopped growing.
  std::vector<MeshDraw> draws_;
  std::size_t count_ = 0;
  std::vector<glm::mat4> pose_;
  int culled_ = 0;
};

}  // namespace app::render
