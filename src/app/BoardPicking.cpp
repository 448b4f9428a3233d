/*
 * Turns a point of the framebuffer into a world ray and follows it through the scene's colliders
 * until it meets an accepted object. Each refused hit becomes the start of the next cast.
 */
#include "app/BoardPicking.h"

#include <glm/glm.hpp>

#include "app/render/FrameRenderer.h"
#include "engine/Physics.h"
#include "engine/World.h"

namespace app {

bool rayThrough(const engine::World& world, engine::Vec2 pixel, glm::ivec2 drawableSize, engine::Vec3& origin,
                engine::Vec3& direction) {
  // At least 1 by 1, so an empty surface causes no division by zero.
  const glm::vec2 size = glm::max(glm::vec2(drawableSize), glm::vec2(1.f));
  const render::CameraView view = render::cameraViewOf(world, size.x / size.y);
  if (!view.found) return false;
  // From the window's point back through the projection and the view into the world.
  const glm::vec2 ndc = pixel / size * 2.f - 1.f;
  const glm::mat4 back = glm::inverse(view.projection * view.view);
  glm::vec4 near = back * glm::vec4(ndc, -1.f, 1.f);
  glm::vec4 far = back * glm::vec4(ndc, 1.f, 1.f);
  // Undoing a perspective projection leaves w different from 1; this division gives real world
  // points.
  near /= near.w;
  far /= far.w;
  origin = glm::vec3(near);
  direction = glm::normalize(glm::vec3(far) - glm::vec3(near));
  return true;
}

engine::GameObject* pickObject(engine::World& world, engine::Vec2 pixel, glm::ivec2 drawableSize,
                               const std::function<bool(engine::GameObject&)>& wanted) {
  engine::Vec3 origin, direction;
  if (!rayThrough(world, pixel, drawableSize, origin, direction)) return nullptr;
  float left = 1000.f;
  const engine::BoxCollider* passed = nullptr;
  // What stands in front (the character on its tile, an enemy) is looked through.
  for (int tries = 0; tries < 16 && left > 0.f; ++tries) {
    const auto hit = world.physics().raycast(origin, direction, left, passed);
    if (!hit) return nullptr;
    if (!wanted || wanted(*hit->object)) return hit->object;
    // All casts share one reach: after a refused hit 30 away, 970 of the 1000 remain.
    left -= glm::length(hit->point - origin);
    origin = hit->point;
    passed = hit->collider;
  }
  // Sixteen refused hits, or a spent reach, count as no hit.
  return nullptr;
}

}  // namespace app
