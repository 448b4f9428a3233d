#include "engine/Physics.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/World.h"

// Placeholder so the world links; the real solver replaces this file.

namespace engine {

void BoxCollider::awake() { world().physics().addCollider(this); }
void BoxCollider::onDestroy() { world().physics().removeCollider(this); }
void Body::awake() { world().physics().addBody(this); }
void Body::onDestroy() { world().physics().removeBody(this); }

Physics::Physics() = default;
Physics::~Physics() = default;

void Physics::step(float) {}

std::optional<RayHit> Physics::raycast(const Vec3&, const Vec3&, float, const BoxCollider*) const {
  return std::nullopt;
}

void Physics::addCollider(BoxCollider* c) { colliders_.push_back(c); }
void Physics::removeCollider(BoxCollider* c) { std::erase(colliders_, c); }
void Physics::addBody(Body* b) { bodies_.push_back(b); }
void Physics::removeBody(Body* b) { std::erase(bodies_, b); }
void Physics::clear() {
  colliders_.clear();
  bodies_.clear();
}

}  // namespace engine
