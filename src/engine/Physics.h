#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class GameObject;
class World;

// An axis-aligned box in world space, centred on the object's position plus `center`, sized by
// `size` times the object's world scale. The object's rotation does not turn it.
class BoxCollider : public Component {
 public:
  Vec3 center{0.f};
  Vec3 size{1.f};
  bool isTrigger = false;  // reports contacts but never pushes

 protected:
  void awake() override;
  void onDestroy() override;
};

// Makes its object's collider move: gravity, resolution against other colliders. A kinematic
// body is moved only by code and pushes dynamic ones; a non-colliding body has no contacts and
// falls through everything.
class Body : public Component {
 public:
  Vec3 velocity{0.f};
  bool useGravity = true;
  bool kinematic = false;
  bool colliding() const { return colliding_; }
  void setColliding(bool colliding) { colliding_ = colliding; }

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  bool colliding_ = true;
};

struct RayHit {
  BoxCollider* collider = nullptr;
  GameObject* object = nullptr;
  Vec3 point{0.f};
  Vec3 normal{0.f};
  float distance = 0.f;
};

struct ContactEvent {
  enum class Kind { Begin, End };
  Kind kind;
  GameObject* a;
  GameObject* b;
};

class Physics {
 public:
  using ContactSink = std::function<void(const ContactEvent&)>;

  Physics();
  ~Physics();
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  Vec3 gravity{0.f, -9.81f, 0.f};

  // Where contact events go; the world installs a sink that calls the components' callbacks.
  void setContactSink(ContactSink sink) { sink_ = std::move(sink); }

  // Moves the bodies by dt, resolves them against the colliders, then reports the contacts that
  // began and ended, in a stable order.
  void step(float dt);

  // The first collider hit along the ray within maxDistance; `ignore` is skipped.
  std::optional<RayHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                const BoxCollider* ignore = nullptr) const;

  void addCollider(BoxCollider* collider);
  // Ends the collider's contacts at once (reporting them) and forgets it.
  void removeCollider(BoxCollider* collider);
  void addBody(Body* body);
  void removeBody(Body* body);

  // Forgets everything without reporting (a scene load).
  void clear();

 private:
  ContactSink sink_;
  std::vector<BoxCollider*> colliders_;
  std::vector<Body*> bodies_;
};

}  // namespace engine
