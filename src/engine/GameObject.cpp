/*
 * Keeps an object's place in the hierarchy and works out its world transform on demand by walking
 * up the parents, from the local position, rotation and scale it stores. Changes of a transform or
 * a shared turn take ticks of one world clock, so comparing stamps tells which came later. A
 * follower takes its shared turn lazily, when its rotation or stamp is read. Changes of activity
 * are gathered over the whole subtree before the world hears of them.
 */
#include "engine/GameObject.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/World.h"

namespace engine {

void SharedTurn::set(const Quat& turn) {
  // A stamp of 0 means never set, so the first turn counts even when it equals the initial value.
  if (stamp_ != 0 && turn == turn_) return;
  turn_ = turn;
  stamp_ = ++world_->transformClock_;
}

GameObject::GameObject(World& world, std::uint64_t id, std::string_view name)
    : world_(&world), id_(id), name_(world.intern(name)), tag_(world.untagged_) {
  moved();
}

std::shared_ptr<const Lifetime> GameObject::lifetime() const {
  if (!alive_) return std::make_shared<const Lifetime>(Lifetime{false});  // already gone
  sharedLife_ = true;
  return detail::sharedLifetime(this);
}

void GameObject::markDead() {
  alive_ = false;
  detail::endLife(lifeSlot_, sharedLife_, this);
  sharedLife_ = false;
}

const std::string& GameObject::name() const { return world_->text(name_); }

const std::string& GameObject::tag() const { return world_->text(tag_); }

void GameObject::setName(std::string_view name) { name_ = world_->intern(name); }

void GameObject::setTag(std::string_view tag) { tag_ = world_->intern(tag); }

void GameObject::moved() {
  moved_ = ++world_->transformClock_;
  if (physicsWatch_ != 0) world_->physics().objectMoved(*this);
}

std::uint64_t GameObject::parentsStamp() const {
  std::uint64_t stamp = 0;
  for (const GameObject* p = parent_; p != nullptr; p = p->parent_) stamp = std::max(stamp, p->moved_);
  return stamp;
}

std::uint64_t GameObject::transformStamp() const {
  // A follower of a shared turn takes it first, so that the stamp tells of the turn it shows.
  std::uint64_t stamp = 0;
  // Moving a parent does not touch its children's moved_, so the newest tick along the chain
  // stands for the world transform.
  for (const GameObject* o = this; o != nullptr; o = o->parent_) {
    o->takeFollowedTurn();
    stamp = std::max(stamp, o->moved_);
  }
  return stamp;
}

void GameObject::followTurn(const SharedTurn* turn) {
  if (turn == followed_) return;
  takeFollowedTurn();  // it keeps what it showed
  followed_ = turn;
  // Forces the first take whatever the stamps say: with a turn stamped 5 and an object last moved
  // at 9, the comparison alone would call the object up to date.
  turnStale_ = turn != nullptr;
  if (physicsWatch_ != 0 && turn != nullptr) world_->physics().objectFollowsTurn(*this);
}

void GameObject::retakeFollowedTurn() {
  const std::uint64_t turned = followed_->stamp();
  if (turned == 0) return;  // nothing to take yet: it keeps its own turn
  // Every stamp is a tick of its own, so the follower is up to date when it took the turn after
  // the turn and its parents last changed.
  if (!turnStale_ && turned < moved_ && parentsStamp() < moved_) return;
  // A turn is a unit quaternion: its conjugate undoes the parents' turn, with no division.
  const Quat& turn = followed_->turn();
  localRotation_ = glm::normalize(parent_ ? glm::conjugate(parent_->rotation()) * turn : turn);
  turnStale_ = false;
  // The take counts as a move, which puts moved_ past the stamps just compared, so the next read
  // can return early.
  moved();
}

void GameObject::setLocalPosition(const Vec3& p) {
  if (p == localPosition_) return;
  localPosition_ = p;
  moved();
}

void GameObject::setLocalRotation(const Quat& q) {
  // Normalised before the comparison, so a scaled copy of the same quaternion is no move;
  // retakeFollowedTurn() also relies on unit length.
  const Quat n = glm::normalize(q);
  if (n == localRotation_) return;
  localRotation_ = n;
  // Once the followed turn has been set, a rotation given here lasts only until the next take.
  turnStale_ = followed_ != nullptr;
  moved();
}

void GameObject::setLocalScale(const Vec3& s) {
  if (s == localScale_) return;
  localScale_ = s;
  moved();
}

GameObject::~GameObject() { markDead(); }

void GameObject::attach(std::unique_ptr<Component> component) {
  // The reference stays good after the move below, since only the pointer changes hands.
  Component& c = *component;
  c.owner_ = this;
  components_.push_back(std::move(component));
  world_->registerComponent(c);
  if (live_ && activeInHierarchy_ && !dying_) world_->wake(*this);
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  std::vector<GameObject*> changed;
  // The flags of the whole subtree are settled before the first report, so whatever a report sets
  // off sees the final state.
  refreshActiveInHierarchy(changed);
  for (GameObject* o : changed)
    if (o->live_) world_->activeChanged(*o);
}

void GameObject::refreshActiveInHierarchy(std::vector<GameObject*>& changed) {
  // Reads the parent's flag, so parents must be refreshed before their children. A child that is
  // itself switched off stays inactive when its parent comes back, and is not reported.
  const bool now = activeSelf_ && (parent_ == nullptr || parent_->activeInHierarchy_);
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    changed.push_back(this);
  }
  for (GameObject* c : children_) c->refreshActiveInHierarchy(changed);
}

Vec3 GameObject::lossyScale() const {
  // Multiplied axis by axis without regard to rotation, so the skew of a turned child under an
  // uneven scale is not represented.
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

Quat GameObject::rotation() const {
  takeFollowedTurn();
  return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}

Vec3 GameObject::position() const { return parent_ ? parent_->transformPoint(localPosition_) : localPosition_; }

// Scale, then rotation, then position: at (10, 0, 0) with scale 2 and no turn, the local point (1,
// 0, 0) lands at (12, 0, 0).
Vec3 GameObject::transformPoint(const Vec3& local) const { return position() + rotation() * (lossyScale() * local); }

Vec3 GameObject::inverseTransformPoint(const Vec3& worldPoint) const {
  const Vec3 s = lossyScale();
  const Vec3 r = glm::inverse(rotation()) * (worldPoint - position());
  // An axis scaled to 0 has no inverse; its coordinate comes back as 0 rather than infinite or
  // NaN.
  auto div = [](float a, float b) { return b == 0.f ? 0.f : a / b; };
  return {div(r.x, s.x), div(r.y, s.y), div(r.z, s.z)};
}

void GameObject::setPosition(const Vec3& p) { setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p); }

void GameObject::setRotation(const Quat& q) {
  setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void GameObject::rotateLocal(const Vec3& axis, float degrees) {
  // Multiplying on the right turns about the axis as the object's own frame has it, not the
  // parent's.
  setLocalRotation(localRotation() * angleAxisDegrees(degrees, axis));
}

void GameObject::lookAt(const Vec3& target, const Vec3& up) {
  const Vec3 dir = target - position();
  // A target at the object's own position gives no direction, so the rotation is kept.
  if (glm::length(dir) < 1e-12f) return;
  setRotation(lookRotation(dir, up));
}

glm::mat4 GameObject::localToWorldMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.f), position());
  m = m * glm::mat4_cast(rotation());
  return glm::scale(m, lossyScale());
}

void GameObject::setParent(GameObject* newParent, bool keepWorldTransform) {
  if (newParent == parent_) return;
  // The walk starts at the new parent itself, so making an object its own parent is refused too,
  // silently.
  for (GameObject* p = newParent; p != nullptr; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // Read before the link changes, as all three depend on the old parent.
  const Vec3 pos = position();
  const Quat rot = rotation();
  const Vec3 scale = lossyScale();
  if (parent_) eraseValue(parent_->children_, this);
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  moved();
  if (keepWorldTransform) {
    setPosition(pos);
    setRotation(rot);
    const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.f);
    // Unlike in inverseTransformPoint(), a parent scale of 0 keeps the world value. Otherwise a
    // world scale of 6 under a parent of scale 2 becomes a local 3.
    auto div = [](float a, float b) { return b == 0.f ? a : a / b; };
    localScale_ = {div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)};
  }
  std::vector<GameObject*> changed;
  refreshActiveInHierarchy(changed);
  for (GameObject* o : changed)
    if (o->live_) world_->activeChanged(*o);
}

GameObject* GameObject::findChild(std::string_view path) const {
  const GameObject* at = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    // The first child of the name is taken with no way back: if two are called "a" and only the
    // second holds "b", the path "a/b" finds nothing.
    for (GameObject* c : at->children_)
      if (c->name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  // An empty path never leaves this object and gives null.
  return at == this ? nullptr : const_cast<GameObject*>(at);
}

}  // namespace engine
