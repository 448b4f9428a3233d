#pragma once

// What the pointer points at on the board: a ray from the camera through a point of the window,
// cast against the scene's colliders, as the picture is drawn.

#include <functional>

#include <glm/vec2.hpp>

#include "engine/Math.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace app {

// The ray from the camera (the object tagged "MainCamera") through a point of the framebuffer, in
// pixels with +y up; false when there is no camera.
bool rayThrough(const engine::World& world, engine::Vec2 pixel, glm::ivec2 drawableSize, engine::Vec3& origin,
                engine::Vec3& direction);

// The first object the ray hits that `wanted` accepts (any, when empty), looking through the
// others; null for none.
engine::GameObject* pickObject(engine::World& world, engine::Vec2 pixel, glm::ivec2 drawableSize,
                               const std::function<bool(engine::GameObject&)>& wanted = {});

}  // namespace app
