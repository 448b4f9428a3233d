/*
 * Passes a component's requests on to its world: enabling, delayed calls, routines and the news
 * that a class has no per-frame work. The world is reached through the owner, so these calls need
 * a component that is on an object. Delayed calls and routines are kept by the scheduler under the
 * component's id, while the flags here decide whether the world has to be told of a change at all.
 */
#include "engine/Component.h"

#include <stdexcept>

#include "engine/World.h"

namespace engine {

// A Ref to a component that was never attached (a renderer's overlay) empties with it too.
Component::~Component() { endLife(); }

void Component::endLife() {
  detail::endLife(lifeSlot_, sharedLife_, this);
  // Cleared so that a second call, from the destructor, does not end the shared Lifetime again.
  sharedLife_ = false;
}

// The class the component was made as does not override the hook: no component of it ever
// needs the pass.
void Component::update() {
  noUpdate_ = true;
  world().noteQuietClass(*this, World::kNoUpdate);
}
void Component::lateUpdate() {
  noLateUpdate_ = true;
  world().noteQuietClass(*this, World::kNoLateUpdate);
}

void Component::adoptPart(Component& part) const {
  if (owner_ == nullptr) throw std::logic_error("a component takes parts once it is on an object");
  // Only the owner is set: unlike GameObject::attach(), this neither lists the part among the
  // object's components nor registers it.
  part.owner_ = owner_;
}

World& Component::world() const { return owner_->world(); }

std::shared_ptr<const Lifetime> Component::lifetime() const {
  if (destroyQueued_) return std::make_shared<const Lifetime>(Lifetime{false});  // already gone
  sharedLife_ = true;
  return detail::sharedLifetime(this);
}

void Component::resumeUpdates() {
  if (!noUpdate_ || destroyQueued_) return;
  noUpdate_ = false;
  world().resumeUpdates(*this);
}

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Before awake, or on an inactive object, only the flag changes and the world is not told.
  if (!awoken_ || !owner_->live_ || !owner_->activeInHierarchy_ || destroyQueued_) return;
  if (enabled) world().enableComponent(*this);
  else world().disableComponent(*this);
}

// Goes by the onEnable delivered, not by enabled_, which may be true on an inactive object.
bool Component::isActiveAndEnabled() const { return onEnableDelivered_ && !destroyQueued_ && !owner_->dying_; }

float Component::deltaTime() const { return world().deltaTime(); }

void Component::invoke(std::string name, float delaySeconds, std::function<void()> fn) {
  world().scheduler().invoke(id_, std::move(name), delaySeconds, std::move(fn));
}
void Component::cancelInvoke(std::string_view name) { world().scheduler().cancel(id_, name); }
void Component::cancelAllInvokes() { world().scheduler().cancelAll(id_); }
bool Component::isInvoking(std::string_view name) const { return world().scheduler().isInvoking(id_, name); }
bool Component::isInvoking() const { return world().scheduler().isInvoking(id_); }

RoutineId Component::startRoutine(Routine routine) {
  return world().scheduler().startRoutine(id_, std::move(routine));
}
// This component's id is not passed on, so the call is not limited to its own routines as
// stopAllRoutines() is.
void Component::stopRoutine(RoutineId id) { world().scheduler().stopRoutine(id); }
void Component::stopAllRoutines() { world().scheduler().stopRoutines(id_); }
bool Component::isRoutineRunning(RoutineId id) const { return world().scheduler().isRoutineRunning(id); }

}  // namespace engine
