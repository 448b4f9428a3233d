#pragma once

#include <cstdint>
#include <functional>
#include <new>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/BlockPool.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {

class GameObject;
class World;
class Component;

namespace detail {
// Whether a component class (or a base between it and Component) overrides update() and
// lateUpdate(): naming the hook through a class derived from it finds the engine's own when
// nothing overrides it. Never made, only looked into.
template <class T>
struct HookProbe : T {
  static constexpr bool ownUpdate = !std::is_same_v<decltype(&HookProbe::update), void (Component::*)()>;
  static constexpr bool ownLateUpdate = !std::is_same_v<decltype(&HookProbe::lateUpdate), void (Component::*)()>;
};
}  // namespace detail

// A behaviour bound to an object. The world calls its hooks in the frame order of the engine:
// awake (once, when its object is first live and active), onEnable, start (once, before the first
// update), update, lateUpdate, onDisable, onDestroy, and the contact callbacks.
class Component {
 public:
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  // Components are placed by the engine's block pool, one after another with no heap header each:
  // a board has millions. (A class aligned beyond 8 bytes goes to the heap.)
  static void* operator new(std::size_t bytes) { return detail::BlockPool::allocate(bytes); }
  static void operator delete(void* block, std::size_t bytes) noexcept { detail::BlockPool::release(block, bytes); }
  static void* operator new(std::size_t bytes, std::align_val_t align) { return ::operator new(bytes, align); }
  static void operator delete(void* block, std::align_val_t align) noexcept { ::operator delete(block, align); }

  GameObject& gameObject() const { return *owner_; }
  World& world() const;
  std::uint64_t id() const { return id_; }
  // Made when first asked for (on the world's thread, as everything of a component is): most
  // components are never referred to from outside.
  std::shared_ptr<const Lifetime> lifetime() const;
  // What a Ref to it checks (detail::LifeSlots), taken on the first ask; 0 once it is destroyed.
  std::uint32_t lifeSlot() const {
    if (lifeSlot_ == 0 && !destroyQueued_) lifeSlot_ = detail::LifeSlots::acquire();
    return lifeSlot_;
  }

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // Enabled and on an object that is active with all its parents.
  bool isActiveAndEnabled() const;

  // Scaled frame time of the current frame.
  float deltaTime() const;

  template <class T>
  T* getComponent() const;

  // Delayed calls by name, in scaled time. Several calls of one name may be pending at once.
  void invoke(std::string name, float delaySeconds, std::function<void()> fn);
  // Cancels every pending call of that name on this component, and nothing else.
  void cancelInvoke(std::string_view name);
  void cancelAllInvokes();
  bool isInvoking(std::string_view name) const;
  bool isInvoking() const;

  // Routines run at once up to their first wait; they end with this component or when its
  // object is deactivated.
  RoutineId startRoutine(Routine routine);
  void stopRoutine(RoutineId id);
  void stopAllRoutines();
  bool isRoutineRunning(RoutineId id) const;

 protected:
  // For a component whose per-frame work comes and goes. Called from update(), it leaves the
  // update() pass after that update; once resumed it is called again from the next pass on.
  void pauseUpdates() { noUpdate_ = true; }
  void resumeUpdates();

  Component() = default;

  // Its start() has begun (it runs once, before the first update).
  bool started() const { return started_; }

  // Gives `part`, a component this one owns and draws or runs with itself but that is attached to
  // no object (a renderer's overlay), this one's object; std::logic_error while this one is on none.
  void adoptPart(Component& part) const;

  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  // The engine's own versions tell the world that the class has no per-frame work of that kind,
  // so that it stops calling them.
  virtual void update();
  virtual void lateUpdate();
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onContactBegin(GameObject& /*other*/) {}
  virtual void onContactEnd(GameObject& /*other*/) {}

 private:
  friend class World;
  friend class GameObject;

  GameObject* owner_ = nullptr;
  std::uint64_t id_ = 0;
  mutable std::uint32_t lifeSlot_ = 0;  // taken when first referred to; given back when destroyed
  // Flags, one bit each: a board has millions of components. Last, so that a derived class's
  // first small fields (a renderer's colour) take the room after them.
  bool enabled_ : 1 = true;
  bool awoken_ : 1 = false;
  bool started_ : 1 = false;
  bool onEnableDelivered_ : 1 = false;  // between an onEnable and its onDisable
  bool destroyQueued_ : 1 = false;
  bool noUpdate_ : 1 = false;      // update() is the engine's empty one
  bool noLateUpdate_ : 1 = false;  // lateUpdate() is
  bool listed_ : 1 = true;         // in the world's update list
  bool lateListed_ : 1 = true;     // in its late update list
  mutable bool sharedLife_ : 1 = false;  // a shared Lifetime was made for it

  void endLife();  // destroyed: its Refs and its Lifetime read as gone
};

}  // namespace engine

// Component's templates reach into its object; the object's header defines them.
#include "engine/GameObject.h"
