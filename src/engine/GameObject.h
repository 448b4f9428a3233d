#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/PackedList.h"
#include "engine/Ref.h"

namespace engine {

// A turn in world space that several objects take at once, such as the camera's turn that every
// camera-facing label takes: one write turns them all, and each follower works its own turn out
// only when something reads it, so a turning camera costs one write a frame, not one per label.
// It belongs to one world and must outlive its followers.
class SharedTurn {
 public:
  explicit SharedTurn(World& world) : world_(&world) {}
  SharedTurn(const SharedTurn&) = delete;
  SharedTurn& operator=(const SharedTurn&) = delete;

  const Quat& turn() const { return turn_; }
  // A new turn for every follower; the same turn again changes nothing.
  void set(const Quat& turn);
  // The world's transform clock when the turn last changed; 0 while it has never been set.
  std::uint64_t stamp() const { return stamp_; }

 private:
  World* world_;
  Quat turn_ = identityRotation();
  std::uint64_t stamp_ = 0;
};

// A scene object: name, tag, active flag, a transform in a hierarchy, and components.
// Objects are made by the world (World::createObject, templates, scene builders) and owned by it.
// Names and tags are kept once per world however many objects share them.
class GameObject {
 public:
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  // Objects are placed by the engine's block pool, like components.
  static void* operator new(std::size_t bytes) { return detail::BlockPool::allocate(bytes); }
  static void operator delete(void* block, std::size_t bytes) noexcept { detail::BlockPool::release(block, bytes); }

  World& world() const { return *world_; }
  std::uint64_t id() const { return id_; }
  // Made when first asked for (on the world's thread, as everything of an object is): most objects
  // are never referred to from outside.
  std::shared_ptr<const Lifetime> lifetime() const;
  // What a Ref to it checks (detail::LifeSlots), taken on the first ask; 0 once it is destroyed.
  std::uint32_t lifeSlot() const {
    if (lifeSlot_ == 0 && alive_) lifeSlot_ = detail::LifeSlots::acquire();
    return lifeSlot_;
  }

  const std::string& name() const;
  void setName(std::string_view name);
  const std::string& tag() const;
  void setTag(std::string_view tag);
  bool compareTag(std::string_view tag) const { return this->tag() == tag; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Deactivation calls onDisable at once, stops the routines of the object's components and takes
  // it out of updates, contacts and ray hits; activation calls awake (the first time) and onEnable.
  void setActive(bool active);
  // The object goes at the end of this frame: destruction without delay was asked for it (not
  // for a parent; a delayed destruction does not count until it is carried out).
  bool destroyRequested() const { return destroyRequested_; }

  // Transform. Local values are relative to the parent; the others are in world space.
  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(const Vec3& p);
  Quat localRotation() const {
    takeFollowedTurn();
    return localRotation_;
  }
  void setLocalRotation(const Quat& q);
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(const Vec3& s);
  // Grows whenever the object's place, turn or scale in the world may have changed: its own
  // transform or parent, or those of an ancestor. Equal stamps mean an unchanged world transform.
  std::uint64_t transformStamp() const;

  Vec3 position() const;
  void setPosition(const Vec3& p);
  Quat rotation() const;
  void setRotation(const Quat& q);
  Vec3 lossyScale() const;  // the scale in world space, ignoring rotation

  Vec3 forward() const { return rotation() * kForward; }
  Vec3 right() const { return rotation() * kRight; }
  Vec3 up() const { return rotation() * kUp; }

  void translate(const Vec3& worldDelta) { setPosition(position() + worldDelta); }
  // Turns about an axis of the object's own frame.
  void rotateLocal(const Vec3& axis, float degrees);
  // Turns so that forward points at the target.
  void lookAt(const Vec3& target, const Vec3& up = kUp);

  // The object takes `turn` in world space from now on, whatever its parents do, until it follows
  // none (null), when it keeps the turn it has. Its own turn, set or not, gives way to the shared
  // one the next time it is read.
  void followTurn(const SharedTurn* turn);
  const SharedTurn* followedTurn() const { return followed_; }

  Vec3 transformPoint(const Vec3& local) const;
  Vec3 inverseTransformPoint(const Vec3& world) const;
  glm::mat4 localToWorldMatrix() const;

  // Hierarchy.
  GameObject* parent() const { return parent_; }
  void setParent(GameObject* parent, bool keepWorldTransform = true);
  std::size_t childCount() const { return children_.size(); }
  GameObject& child(std::size_t index) const { return *children_.at(index); }
  const PackedList<GameObject*>& children() const { return children_; }
  // A direct child by name, or a path of names separated by "/".
  GameObject* findChild(std::string_view path) const;

  // Components.
  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    static_assert(alignof(T) <= 8 || alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                  "the block pool aligns to 8 bytes; a class aligned to 16 must be aligned beyond that");
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    // A class that keeps the engine's empty hooks never joins their passes: a board's million
    // slabs, columns and colliders made in one frame are not listed for a pass they would leave
    // at its first run. (A final class is not looked into; its first pass tells.)
    if constexpr (!std::is_final_v<T>) {
      owned->noUpdate_ = !detail::HookProbe<T>::ownUpdate;
      owned->noLateUpdate_ = !detail::HookProbe<T>::ownLateUpdate;
    }
    attach(std::move(owned));
    return ref;
  }

  template <class T>
  T* getComponent() const {
    for (const auto& c : components_)
      if (!c->destroyQueued_)
        if (T* t = componentAs<T>(c.get())) return t;
    return nullptr;
  }

  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (!c->destroyQueued_)
        if (T* t = componentAs<T>(c.get())) out.push_back(t);
    return out;
  }

  // The component as a T, or null: the class it was made as is compared first (by the address of
  // its type_info, which its virtual table holds); whether that class is a T otherwise is asked of
  // the language once per pair of classes and remembered.
  template <class T>
  static T* componentAs(Component* c) {
    using Plain = std::remove_cv_t<T>;
    if constexpr (std::is_base_of_v<Component, Plain>) {
      const void* made = &typeid(*c);
      if (made == &typeid(Plain)) return static_cast<T*>(c);
      thread_local std::vector<std::pair<const void*, bool>> known;
      for (const auto& [key, is] : known)
        if (key == made) return is ? static_cast<T*>(c) : nullptr;
      T* t = dynamic_cast<T*>(c);
      known.emplace_back(made, t != nullptr);
      return t;
    } else {
      return dynamic_cast<T*>(c);
    }
  }

  // This object first, then its descendants depth first in child order.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_ && parent_ != nullptr) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (GameObject* c : children_) {
      if (!includeInactive && !c->activeSelf_) continue;
      if (auto* t = c->getComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }

  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collectInChildren<T>(out, includeInactive);
    return out;
  }

  template <class T>
  T* getComponentInParent() const {
    for (const GameObject* o = this; o != nullptr; o = o->parent_)
      if (auto* t = o->getComponent<T>()) return t;
    return nullptr;
  }

  const PackedList<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  friend class Component;
  friend class Physics;
  GameObject(World& world, std::uint64_t id, std::string_view name);

  void attach(std::unique_ptr<Component> component);
  void moved();
  void refreshActiveInHierarchy(std::vector<GameObject*>& changed);
  // The stamp of its ancestors' transforms, as they stand (0 for a root).
  std::uint64_t parentsStamp() const;
  // A follower of a shared turn whose turn, or whose place under its parents, changed since it
  // last took it takes it again (the object is never const itself: the world owns it).
  void takeFollowedTurn() const {
    if (followed_ != nullptr) const_cast<GameObject*>(this)->retakeFollowedTurn();
  }
  void retakeFollowedTurn();
  void markDead();

  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
    for (const auto& c : components_)
      if (!c->destroyQueued_)
        if (T* t = componentAs<T>(c.get())) out.push_back(t);
    for (GameObject* c : children_)
      if (includeInactive || c->activeSelf_) c->collectInChildren<T>(out, includeInactive);
  }

  // Words first, then the transform's floats, then the flags, with no gaps: a board has millions
  // of objects.
  World* world_;
  std::uint64_t id_;
  std::uint64_t moved_ = 0;  // the world's transform clock when this object's own transform changed
  const SharedTurn* followed_ = nullptr;  // a follower's moved_ tells when it last took the turn
  GameObject* parent_ = nullptr;
  PackedList<GameObject*> children_;
  PackedList<std::unique_ptr<Component>> components_;
  Vec3 localPosition_{0.f};
  Quat localRotation_ = identityRotation();
  Vec3 localScale_{1.f};
  std::uint32_t name_;  // the world's number for the text (World::intern)
  std::uint32_t tag_;
  mutable std::uint32_t lifeSlot_ = 0;  // taken when first referred to (detail::LifeSlots)
  bool alive_ : 1 = true;  // until destroyed; its Refs and Lifetime follow it
  bool activeSelf_ : 1 = true;
  bool activeInHierarchy_ : 1 = true;
  bool live_ : 1 = false;  // construction has finished; hooks may run
  bool destroyRequested_ : 1 = false;
  bool dying_ : 1 = false;  // its destruction is under way; it gets no more callbacks
  bool turnStale_ : 1 = false;  // a follower whose own turn was set, or that has just begun to follow
  mutable bool sharedLife_ : 1 = false;  // a shared Lifetime was made for it
  std::uint8_t physicsWatch_ = 0;  // holds colliders or has some below it: physics hears of its moves
};

template <class T>
T* Component::getComponent() const {
  return owner_->getComponent<T>();
}

}  // namespace engine
