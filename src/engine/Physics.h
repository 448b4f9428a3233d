#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class GameObject;
class World;

class BoxCollider;

namespace detail {
// A setting of a collider, read as the value it holds. Physics reads a collider's box again only
// when something it is made of changed, so a new value tells it: assign a setting whole
// (`size = {1.f, 2.f, 1.f}`, `size *= 2.f`), since a single coordinate written alone
// (`size.x = 2.f`) goes unseen.
class ColliderVector : public Vec3 {
 public:
  ColliderVector(BoxCollider& owner, const Vec3& value) : Vec3(value), owner_(&owner) {}
  ColliderVector(const ColliderVector&) = delete;
  ColliderVector& operator=(const ColliderVector& v) { return *this = static_cast<const Vec3&>(v); }
  ColliderVector& operator=(const Vec3& v);
  ColliderVector& operator+=(const Vec3& v) { return *this = static_cast<const Vec3&>(*this) + v; }
  ColliderVector& operator-=(const Vec3& v) { return *this = static_cast<const Vec3&>(*this) - v; }
  ColliderVector& operator*=(const Vec3& v) { return *this = static_cast<const Vec3&>(*this) * v; }
  ColliderVector& operator*=(float f) { return *this = static_cast<const Vec3&>(*this) * f; }
  ColliderVector& operator/=(const Vec3& v) { return *this = static_cast<const Vec3&>(*this) / v; }
  ColliderVector& operator/=(float f) { return *this = static_cast<const Vec3&>(*this) / f; }

 private:
  BoxCollider* owner_;
};

class ColliderFlag {
 public:
  ColliderFlag(BoxCollider& owner, bool value) : owner_(&owner), value_(value) {}
  ColliderFlag(const ColliderFlag&) = delete;
  ColliderFlag& operator=(const ColliderFlag& f) { return *this = static_cast<bool>(f); }
  ColliderFlag& operator=(bool value);
  operator bool() const { return value_; }

 private:
  BoxCollider* owner_;
  bool value_;
};
}  // namespace detail

// An axis-aligned box in world space, centred on the object's position plus `center`, sized by
// `size` times the object's world scale. The object's rotation does not turn it.
//
// The collider takes part while it is enabled and its object is active in the hierarchy. It
// belongs to the Body on its own object or, failing that, on the nearest ancestor; without one
// it is static.
class BoxCollider : public Component {
 public:
  detail::ColliderVector center{*this, Vec3(0.f)};
  detail::ColliderVector size{*this, Vec3(1.f)};
  detail::ColliderFlag isTrigger{*this, false};  // reports contacts but never pushes

 protected:
  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class Physics;
  friend class detail::ColliderVector;
  friend class detail::ColliderFlag;
  void changed();
  static constexpr std::uint32_t kNoSlot = ~std::uint32_t{0};
  std::uint32_t slot_ = kNoSlot;  // where the world's physics keeps it
};

// Makes its object's colliders move: gravity, resolution against other colliders. A kinematic
// body is moved only by code and pushes dynamic ones; a non-colliding body has no contacts and
// falls through everything. A disabled Body holds still like a kinematic one.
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
  Vec3 normal{0.f};  // of the face the ray entered through
  float distance = 0.f;
};

// `a` is the object of the collider registered first, `b` the other one.
struct ContactEvent {
  enum class Kind { Begin, End };
  Kind kind;
  GameObject* a;
  GameObject* b;
};

// The physics of the world: boxes that do not turn, gravity, push-out resolution, contacts with
// hysteresis, and ray casts, over a uniform hash grid so that nothing is quadratic in the number
// of colliders.
//
// A step (`step(dt)`), in this order:
//   - Reads the box again of each collider whose object (or an ancestor) moved, whose settings,
//     enabled or active state changed, or that belongs to a body (transforms set by code count
//     from here on), and refreshes the grid where a box changed cells. Colliders where nothing
//     changed cost the step nothing.
//   - Moves: when dt > 0, each moving body (dynamic, enabled, active) gets velocity += gravity
//     * dt when it uses gravity, then moves by velocity * dt in equal sub-steps shared by all
//     bodies, as many as the fastest needs for none to travel more than the smallest half extent
//     of its solid boxes in one (so no box passes through another between two sub-steps, however thin);
//     after each sub-step up to kSolverIterations rounds push overlapping boxes apart:
//       - against a static collider or a kinematic / disabled body: the moving body goes out
//         entirely and loses its velocity component into the other box;
//       - two moving bodies: each goes half the way, and if they were approaching along that
//         axis both take their mean velocity on it (a perfectly inelastic, equal-mass knock), so
//         stacks come to rest instead of bouncing.
//     The push axis is the one along which the boxes were still apart at the start of the
//     sub-step (the last axis to close, vertical first on ties), so a body sliding over the seam
//     between two tiles is lifted, never shoved sideways. Boxes that already overlapped then
//     (placed into each other by code) are pushed along the axis of least penetration.
//     With dt == 0 nothing moves; the contacts below are still brought up to date.
//   - Measures the contacts, then reports their events (see below).
//
// Contacts. A pair is a body's collider and any other collider (two static colliders never
// touch; two colliders of one body neither). Their gap is the largest per-axis distance between
// the boxes (negative when they overlap). A pair begins touching when the gap is at most
// kContactSkin and keeps touching until the gap exceeds kContactRelease, so a body resting on a
// tile, hovering at a fixed height or crossing the seam between two tiles does not flicker.
// Contacts are measured once per step, after the moves, so a body that crosses a trigger
// thinner than one step's travel is not told. Triggers take part in contacts like any other
// collider. A collider that stops taking part
// (object inactive, collider disabled, its body made non-colliding) ends its contacts at the next
// step. Events are per collider pair. The events of a step are sent after all resolution: first
// the begins, then the ends, each group ordered by the registration order of the pair's first
// collider, then of its second. So a body stepping from one tile onto the next is never seen
// touching nothing in between. removeCollider ends the collider's contacts at once.
//
// Ray casts see every collider that takes part except triggers (unless asked for), and see
// activation and removal at once, but boxes where they were at the last step: a transform set by
// code reaches ray casts at the next step, or at once after syncTransforms(). The first ray cast
// after colliders or bodies were added brings every box up to date by itself, so objects built
// and placed in one go can cast rays at each other right away.
//
// Not thread-safe. Nested bodies (a Body under another Body's object) are not supported.
class Physics {
 public:
  using ContactSink = std::function<void(const ContactEvent&)>;

  // Gap at which a contact begins, and the larger gap beyond which it ends.
  static constexpr float kContactSkin = 0.02f;
  static constexpr float kContactRelease = 0.1f;
  // Push-out rounds per sub-step; the rounds stop early once nothing overlaps.
  static constexpr int kSolverIterations = 8;
  // Sub-steps per step at most; a body faster than (smallest half extent x kMaxSubsteps) per step
  // may pass through thin boxes.
  static constexpr int kMaxSubsteps = 64;
  // Edge of a grid cell: about one tile, so that a tile spans a few cells and a short ray a few.
  static constexpr float kCellSize = 4.f;

  Physics();
  ~Physics();
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  Vec3 gravity{0.f, -9.81f, 0.f};

  // Where contact events go; the world installs a sink that calls the components' callbacks.
  void setContactSink(ContactSink sink) { sink_ = std::move(sink); }

  // Moves the bodies by dt, resolves them against the colliders, then reports the contacts that
  // began and ended, in the order described above.
  void step(float dt);

  // The nearest collider hit along the ray within maxDistance (inclusive, give or take 1e-4),
  // `ignore` skipped. The direction need not be of unit length; a zero one hits nothing. A box
  // the ray starts inside is not hit (the ray leaves it; one starting on a face and pointing in
  // hits at distance 0). Ties in distance go to the collider registered first. Triggers are hit
  // only with includeTriggers.
  std::optional<RayHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                const BoxCollider* ignore = nullptr, bool includeTriggers = false) const;

  // Re-reads every box from its object now, for ray casts right after code moved colliders.
  void syncTransforms();

  // Registration is idempotent; removing what is not registered does nothing.
  void addCollider(BoxCollider* collider);
  // Ends the collider's contacts at once (reporting them) and forgets it.
  void removeCollider(BoxCollider* collider);
  void addBody(Body* body);
  // The body's colliders become static; their contacts with static colliders end at the next step.
  void removeBody(Body* body);

  // Makes room for this many colliders more, about to come (a board built at once): their records
  // then take one block of the size asked for, rather than being moved and held twice over as
  // they come.
  void reserveColliders(std::size_t more);

  // Forgets everything without reporting (a scene load).
  void clear();

  // What keeps a frame's cost to what changed: the object (and so everything under it) moved or
  // changed parent; the object began or stopped following a shared turn. The world's objects call
  // these for objects that hold colliders or have some below them.
  void objectMoved(GameObject& object);
  void objectFollowsTurn(GameObject& object);

  std::size_t colliderCount() const;
  std::size_t bodyCount() const;
  // Collider pairs touching after the last step.
  std::size_t contactCount() const;

 private:
  struct State;
  friend class BoxCollider;
  void report(const std::vector<ContactEvent>& events) const;
  void colliderChanged(BoxCollider& collider);
  bool registered(const BoxCollider& collider) const;
  // What an object's moves are told for (GameObject::physicsWatch_): it holds colliders; it has
  // some below it; every collider on it is listed for the next step already (a tile placed after
  // it was made need not be looked at again).
  static constexpr std::uint8_t kHoldsColliders = 1;
  static constexpr std::uint8_t kCollidersBelow = 2;
  static constexpr std::uint8_t kAllListed = 4;
  // Marks the object as holding colliders and its ancestors as having some below.
  static void watch(GameObject& object);
  static void watchAbove(GameObject& object);
  static void settled(GameObject& object);
  static void listedAlways(GameObject& object);
  // `skipListed`: leaves out the colliders of objects whose colliders are all listed already.
  template <class F>
  static void forEachCollider(GameObject& root, F&& f, bool skipListed = false);

  ContactSink sink_;
  std::unique_ptr<State> state_;
};

}  // namespace engine
