#include "engine/Physics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <unordered_map>

#include "engine/GameObject.h"
#include "engine/SpatialGrid.h"
#include "engine/World.h"

namespace engine {

void BoxCollider::awake() { world().physics().addCollider(this); }
void BoxCollider::onEnable() { changed(); }
void BoxCollider::onDisable() { changed(); }
void BoxCollider::onDestroy() { world().physics().removeCollider(this); }
void BoxCollider::changed() {
  if (slot_ != kNoSlot) world().physics().colliderChanged(*this);
}

namespace detail {
ColliderVector& ColliderVector::operator=(const Vec3& v) {
  if (static_cast<const Vec3&>(*this) == v) return *this;
  static_cast<Vec3&>(*this) = v;
  owner_->changed();
  return *this;
}

ColliderFlag& ColliderFlag::operator=(bool value) {
  if (value_ == value) return *this;
  value_ = value;
  owner_->changed();
  return *this;
}
}  // namespace detail
void Body::awake() { world().physics().addBody(this); }
void Body::onDestroy() { world().physics().removeBody(this); }

namespace {

constexpr std::int32_t kNoBody = -1;
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Penetration up to this is touching, not overlapping: nothing to push.
constexpr float kOverlapEpsilon = 1e-5f;
// Before a sub-step's move, boxes this far into each other on an axis still count as apart on
// it: the float noise of a body placed by code exactly on a surface.
constexpr float kApartTolerance = 1e-3f;
// A body smaller than this asks for no more sub-steps than one of this size would.
constexpr float kMinSubstepTravel = 0.02f;
constexpr float kRayDistanceTolerance = 1e-4f;
// Axes in the order ties are settled: vertical first (things stack), then x, then z.
constexpr int kAxisOrder[3] = {1, 0, 2};
// How far a moving collider's box (grown by the contact release) may travel beyond where its
// neighbourhood was last worked out before it is worked out again: a walk of a few frames.
constexpr float kNeighbourhoodMargin = 0.75f;

bool isFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool holds(const Aabb& outer, const Aabb& inner) {
  return outer.min.x <= inner.min.x && outer.min.y <= inner.min.y && outer.min.z <= inner.min.z &&
         inner.max.x <= outer.max.x && inner.max.y <= outer.max.y && inner.max.z <= outer.max.z;
}
float minComponent(const Vec3& v) { return std::min({v.x, v.y, v.z}); }
float maxComponent(const Vec3& v) { return std::max({v.x, v.y, v.z}); }
float signOf(float v) { return v > 0.f ? 1.f : (v < 0.f ? -1.f : 0.f); }

// A touching pair of collider slots, the lower slot in the high half.
std::uint64_t pairKey(std::uint32_t i, std::uint32_t j) {
  if (i > j) std::swap(i, j);
  return (static_cast<std::uint64_t>(i) << 32) | j;
}
std::uint32_t keyFirst(std::uint64_t key) { return static_cast<std::uint32_t>(key >> 32); }
std::uint32_t keySecond(std::uint64_t key) { return static_cast<std::uint32_t>(key & 0xFFFFFFFFu); }

// Slab test: the distance at which the ray enters the box and the normal of the face it enters
// through. False when it misses, and when the origin is inside the box.
bool rayEntersBox(const Vec3& origin, const Vec3& dir, const Aabb& box, float& distance, Vec3& normal) {
  float enter = -kInfinity;
  float exit = kInfinity;
  int axis = -1;
  for (int k = 0; k < 3; ++k) {
    if (dir[k] == 0.f) {
      if (origin[k] < box.min[k] || origin[k] > box.max[k]) return false;
      continue;
    }
    const float inv = 1.f / dir[k];
    const float ta = (box.min[k] - origin[k]) * inv;
    const float tb = (box.max[k] - origin[k]) * inv;
    const float nearT = std::min(ta, tb);
    if (nearT > enter) {
      enter = nearT;
      axis = k;
    }
    exit = std::min(exit, std::max(ta, tb));
  }
  if (axis < 0 || enter > exit || enter < 0.f) return false;
  distance = enter;
  normal = Vec3(0.f);
  normal[axis] = dir[axis] > 0.f ? -1.f : 1.f;
  return true;
}

}  // namespace

struct Physics::State {
  // One registered collider. Slots are reused after removal; `order` keeps registration order.
  struct Slot {
    BoxCollider* collider = nullptr;  // null: a free slot
    std::uint64_t order = 0;
    Vec3 center{0.f};  // the world box, as of the last sync and the moves since
    Vec3 half{0.f};
    std::int32_t body = kNoBody;  // index into `bodies`, bound at each sync
    std::uint32_t hood = kNoHood;  // into `hoods`, once it had one
    bool active = false;          // takes part in the step (as of the last sync)
    bool trigger = false;         // its collider's isTrigger then
    // What the box was read from: a collider whose object has not moved and whose own box is as
    // it was is not read again.
    std::uint64_t readAt = 0;  // the object's transform stamp then; 0: never read
    Vec3 readCenter{0.f};
    Vec3 readSize{0.f};
    Vec3 readBoxCenter{0.f};  // the box then
    Vec3 readBoxHalf{0.f};
    // Listed to be looked at by the next sync: its object moved, or its settings or state changed.
    bool queued = false;
    bool rebind = false;  // and its body is to be found again (bodies came or went)
    // Under an object that follows a shared turn, whose moves are worked out only when read: its
    // transform stamp is compared at every sync.
    bool polled = false;
    // A collider of a moving body has a neighbourhood (see below), kept apart: a board's
    // colliders never move, and a slot stays small for the ray casts that walk them.
    bool moving = false;
    bool stale = false;  // the grid holds an older box, brought up to date by flush()
  };
  static constexpr std::uint32_t kNoHood = ~std::uint32_t{0};
  struct Hood {
    Aabb home;                         // holds the box grown by kContactRelease while `moving`
    std::vector<std::uint32_t> fixed;  // colliders not moving whose box overlaps `home`, by order
    std::uint64_t fixedAt = 0;         // `fixedGeneration` when `fixed` was found; 0: never
    std::vector<std::uint32_t> peers;  // the other moving colliders whose home overlaps, by order
  };

  struct BodyState {
    Body* body = nullptr;  // null: removed, dropped at the next sync
    std::vector<std::uint32_t> slots;  // its colliders, taking part or not
    Vec3 position{0.f};   // of its object, followed through the step and written back at the end
    Vec3 stepStart{0.f};  // position at the start of the current sub-step
    Vec3 initial{0.f};    // position at the start of the step
    bool moves = false;   // dynamic, enabled, active
    bool solid = false;   // has a box that pushes and is pushed
    float maxTravel = kInfinity;  // longest move of one sub-step: its smallest half extent
    Vec3 startVelocity{0.f};      // before this step's gravity
    Vec3 startCenter{0.f};        // of its one collider, when it has one
    // A body of one collider that nothing moving came near in a step is worked out from what it
    // started from and the colliders not moving alone; the next step that starts from the same
    // is not worked out again but ends where that one ended.
    struct Replay {
      bool valid = false;
      Vec3 position{0.f}, velocity{0.f}, center{0.f}, half{0.f};
      Vec3 pull{0.f};
      float dt = 0.f;
      int substeps = 0;
      std::uint64_t fixedAt = 0;
      std::uint32_t slot = 0;
      bool active = false, trigger = false, useGravity = false;
      Vec3 endPosition{0.f}, endVelocity{0.f}, endCenter{0.f};
    } replay;
    bool replaying = false;  // this step ends as `replay` did
    bool company = false;    // a moving collider was or came near during this step
    std::vector<std::uint64_t> touched;  // the touching pairs found from its side at the last step
    bool contactsSettled = false;        // and the same at the step before
  };

  std::vector<Slot> slots;
  std::vector<std::uint32_t> freeSlots;
  std::vector<Hood> hoods;
  std::vector<std::uint32_t> freeHoods;
  std::size_t colliders = 0;
  // What a sync looks at besides the colliders of bodies: a frame costs what changed in it, not
  // what exists.
  std::vector<std::uint32_t> queuedSlots;
  std::vector<std::uint32_t> polledSlots;
  std::vector<std::uint32_t> visit;
  std::vector<std::uint32_t> homed;          // the colliders that had a home at the last rebuild
  std::size_t boxesMoved = 0;                // boxes changed since the ray region was last shrunk
  std::vector<BodyState> bodies;  // registration order
  std::unordered_map<const Body*, std::int32_t> bodyIndex;
  std::unordered_map<const GameObject*, std::int32_t> bodyOnObject;
  bool bodiesChanged = false;
  bool dirty = false;  // registrations changed since the last sync
  std::uint64_t nextOrder = 0;
  SpatialGrid grid{Physics::kCellSize};
  std::vector<std::uint64_t> contacts;  // touching pairs, sorted
  std::vector<SpatialGrid::Id> scratch;
  std::vector<SpatialGrid::Id> found;

  // Neighbourhoods. Within a step the moving bodies are looked up against the grid many times
  // (each push-out round, then the contacts) though the colliders near them change seldom. So each
  // collider of a moving body keeps a home, its box grown by the contact release and a margin, and
  // two lists of what may come near it while it stays at home: the colliders not moving whose box
  // overlaps the home, and the moving ones whose home overlaps it. What a grid query would find
  // for a region within the home is then exactly what of those lists overlaps the region. A
  // collider that leaves its home gets a new one, and its lists and its peers' are mended; the
  // lists of colliders not moving are found again after any of them changed (`fixedGeneration`).
  // Meanwhile the grid holds moving colliders' old boxes (`stale`) until the end of the step.
  SpatialGrid homes{Physics::kCellSize};
  bool homesValid = false;  // every moving collider has its home and peers
  bool useHomes = false;    // this step's look-ups of moving colliders go through the lists
  std::uint64_t fixedGeneration = 1;
  std::vector<std::uint32_t> staleIds;
  bool replayBroken = false;  // a replayed body got company: the step is worked out again
  std::vector<Vec3> startCenters;  // per slot, for working a step out again
  std::vector<std::uint64_t> now;
  std::vector<std::uint64_t> begun;
  std::vector<std::uint64_t> ended;

  static Aabb boxOf(const Slot& s) { return Aabb::fromCenter(s.center, s.half); }

  Hood& hoodOf(std::uint32_t id) {
    Slot& s = slots[id];
    if (s.hood == kNoHood) {
      if (!freeHoods.empty()) {
        s.hood = freeHoods.back();
        freeHoods.pop_back();
      } else {
        s.hood = static_cast<std::uint32_t>(hoods.size());
        hoods.emplace_back();
      }
    }
    return hoods[s.hood];
  }
  Hood* hoodIf(std::uint32_t id) { return slots[id].hood == kNoHood ? nullptr : &hoods[slots[id].hood]; }
  bool noPeers(std::uint32_t id) const { return slots[id].hood == kNoHood || hoods[slots[id].hood].peers.empty(); }
  void releaseHood(std::uint32_t id) {
    Slot& s = slots[id];
    if (s.hood == kNoHood) return;
    hoods[s.hood] = {};
    freeHoods.push_back(s.hood);
    s.hood = kNoHood;
  }

  // Live check for ray casts: activation and non-colliding changes count at once.
  bool takesPartNow(const Slot& s) const {
    if (!s.collider) return false;
    if (!s.collider->enabled() || !s.collider->gameObject().activeInHierarchy()) return false;
    return s.body == kNoBody || bodies[static_cast<std::size_t>(s.body)].body->colliding();
  }

  std::int32_t findBody(const GameObject& object) const {
    if (bodyOnObject.empty()) return kNoBody;
    for (const GameObject* o = &object; o != nullptr; o = o->parent())
      if (auto it = bodyOnObject.find(o); it != bodyOnObject.end()) return it->second;
    return kNoBody;
  }

  void queue(std::uint32_t id, bool rebindBody = false) {
    Slot& s = slots[id];
    if (rebindBody) s.rebind = true;
    if (s.queued) return;
    s.queued = true;
    queuedSlots.push_back(id);
  }

  static bool underFollower(const GameObject& o) {
    for (const GameObject* p = o.parent(); p != nullptr; p = p->parent())
      if (p->followedTurn() != nullptr) return true;
    return false;
  }

  void sync() {
    const bool rebind = bodiesChanged;
    if (bodiesChanged) {
      // Only the colliders under a body that came, those of one that went and those of bodies
      // (whose indices move) can belong to another body now.
      for (BodyState& b : bodies)
        for (std::uint32_t id : b.slots) queue(id, true);
      std::erase_if(bodies, [](const BodyState& b) { return b.body == nullptr; });
      bodyIndex.clear();
      bodyOnObject.clear();
      for (std::size_t i = 0; i < bodies.size(); ++i) {
        const auto index = static_cast<std::int32_t>(i);
        bodyIndex.emplace(bodies[i].body, index);
        bodyOnObject.emplace(&bodies[i].body->gameObject(), index);  // the first Body of an object
        for (std::uint32_t id : bodies[i].slots) slots[id].body = index;
      }
      bodiesChanged = false;
    }
    visit.clear();
    for (BodyState& b : bodies) {
      const GameObject& o = b.body->gameObject();
      visit.insert(visit.end(), b.slots.begin(), b.slots.end());
      b.slots.clear();
      b.replaying = false;  // until this step's moves find it may
      b.position = o.position();
      b.moves = o.activeInHierarchy() && b.body->enabled() && !b.body->kinematic;
      b.solid = false;
      b.maxTravel = kInfinity;
    }
    for (std::uint32_t id : queuedSlots) slots[id].queued = false;
    visit.insert(visit.end(), queuedSlots.begin(), queuedSlots.end());
    visit.insert(visit.end(), polledSlots.begin(), polledSlots.end());
    queuedSlots.clear();
    // In slot order, as a look at every collider would go.
    std::sort(visit.begin(), visit.end());
    visit.erase(std::unique(visit.begin(), visit.end()), visit.end());
    // A board set up at once brings thousands of colliders new to the grid, mostly of about a
    // cell each: its table is made that big at once rather than doubled and filled again on the way.
    constexpr std::size_t kManyNew = 4096;
    if (visit.size() >= kManyNew) {
      const auto fresh = static_cast<std::size_t>(
          std::count_if(visit.begin(), visit.end(), [this](std::uint32_t id) { return slots[id].collider && !grid.contains(id); }));
      if (fresh >= kManyNew) grid.reserveCells(fresh);
    }
    bool boxesChanged = false;
    bool movingChanged = false;
    for (std::size_t k = 0; k < visit.size(); ++k) {
      // Most of this loop waits for colliders and objects to come from memory: ask for them ahead.
      if (k + 8 < visit.size() && slots[visit[k + 8]].collider) __builtin_prefetch(slots[visit[k + 8]].collider);
      if (k + 4 < visit.size() && slots[visit[k + 4]].collider)
        __builtin_prefetch(&slots[visit[k + 4]].collider->gameObject());
      const std::uint32_t id = visit[k];
      Slot& s = slots[id];
      if (!s.collider) continue;
      const bool rebindSlot = s.rebind;
      s.rebind = false;
      const GameObject& o = s.collider->gameObject();
      Physics::settled(s.collider->gameObject());
      const bool wasActive = s.active;
      const bool wasTrigger = s.trigger;
      // What a collider not moving takes part as belongs to what the moving ones are worked out against.
      auto noteFlags = [&] {
        if (!s.moving && (s.active != wasActive || s.trigger != wasTrigger)) ++fixedGeneration;
      };
      s.trigger = s.collider->isTrigger;
      // A moved object or ancestor has a new stamp; so has a reparented one, whose body may be
      // another.
      const std::uint64_t stamp = o.transformStamp();
      const bool sameRead = !rebindSlot && s.readAt == stamp && s.readCenter == s.collider->center &&
                            s.readSize == s.collider->size;
      const bool finite = isFinite(s.center) && isFinite(s.half);
      if (sameRead && s.body == kNoBody) {
        s.active = finite && s.collider->enabled() && o.activeInHierarchy();
        noteFlags();
        continue;
      }
      if (!sameRead && !s.polled && underFollower(o)) {
        s.polled = true;
        polledSlots.push_back(id);
      }
      // A body's collider whose object has not moved since it was read, and that the step has
      // not moved either, would read the same box and belong to the same body.
      const bool keep = sameRead && s.center == s.readBoxCenter && s.half == s.readBoxHalf && grid.contains(id) == finite;
      if (!keep) s.body = findBody(o);
      BodyState* b = s.body == kNoBody ? nullptr : &bodies[static_cast<std::size_t>(s.body)];
      // The colliders of an object share its body, and a body's colliders are looked at by
      // every sync: its moves (a body moves every frame) need not list them.
      if (b) Physics::listedAlways(s.collider->gameObject());
      if (b) b->slots.push_back(id);
      const bool moving = b && b->moves;
      if (moving != s.moving) movingChanged = true;
      s.moving = moving;
      if (keep) {
        s.active = finite && s.collider->enabled() && o.activeInHierarchy() && b->body->colliding();
        if (s.active && !s.collider->isTrigger) {
          b->solid = true;
          b->maxTravel = std::min(b->maxTravel, minComponent(s.half));
        }
        noteFlags();
        continue;
      }
      const Vec3 scale = o.lossyScale();
      const Vec3 center = o.position() + s.collider->center * scale;
      const Vec3 half = glm::abs(s.collider->size * scale) * 0.5f;
      s.readAt = stamp;
      s.readCenter = s.collider->center;
      s.readSize = s.collider->size;
      s.readBoxCenter = center;
      s.readBoxHalf = half;
      // Colliders that do not take part stay in the grid, so that ray casts, which check taking
      // part live, see them again as soon as they are switched back on.
      const bool nowFinite = isFinite(center) && isFinite(half);
      s.active = nowFinite && s.collider->enabled() && o.activeInHierarchy() && (!b || b->body->colliding());
      if (center != s.center || half != s.half || nowFinite != finite || !grid.contains(id) == nowFinite) {
        s.center = center;
        s.half = half;
        if (nowFinite && moving && grid.contains(id)) markStale(id);
        else if (nowFinite) grid.set(id, boxOf(s));
        else grid.remove(id);
        if (!moving) ++fixedGeneration;
        boxesChanged = true;
        ++boxesMoved;
      }
      if (s.active && b && !s.collider->isTrigger) {
        b->solid = true;
        b->maxTravel = std::min(b->maxTravel, minComponent(s.half));
      }
      noteFlags();
    }
    // A board's first sync looks at all its colliders, later ones at a few: the room goes back.
    if (visit.capacity() > 4 * visit.size() + 1024) {
      visit = {};
      queuedSlots.shrink_to_fit();
    }
    // The colliders not looked at were not and are not moving.
    if (rebind) movingChanged = true;
    // The region rays are clipped to only grows meanwhile, which costs a ray nothing but empty
    // cells: it is shrunk once as many boxes changed as the grid holds.
    if (boxesChanged && boxesMoved >= grid.size() / 2) {
      grid.recomputeBounds();
      boxesMoved = 0;
    }
    dirty = false;
    if (!homesValid || movingChanged) rebuildHomes();
    else
      for (std::size_t k = 0; k < staleIds.size() && homesValid; ++k) keepHome(staleIds[k]);  // may drop them all
    useHomes = homesValid;
    if (!useHomes) flush();
  }

  void markStale(std::uint32_t id) {
    Slot& s = slots[id];
    if (s.stale) return;
    s.stale = true;
    staleIds.push_back(id);
  }

  // Writes the moving colliders' boxes into the grid.
  void flush() {
    for (std::uint32_t id : staleIds) {
      Slot& s = slots[id];
      if (!s.stale) continue;  // removed since
      s.stale = false;
      if (grid.contains(id)) grid.set(id, boxOf(s));
    }
    staleIds.clear();
  }

  // Gives up the neighbourhoods for this step (a box that is no longer finite): the grid is
  // brought up to date and used directly, and the next sync starts the neighbourhoods afresh.
  void dropHomes() {
    flush();
    useHomes = false;
    homesValid = false;
    // Without neighbourhoods nothing tells whether a moving body comes near one being replayed.
    for (const BodyState& b : bodies)
      if (b.replaying) replayBroken = true;
  }

  void rebuildHomes() {
    homes.clear();
    ++fixedGeneration;
    homesValid = true;
    // Only colliders of bodies move, and only those that had a home hold lists.
    for (std::uint32_t id : homed) {
      if (Hood* h = hoodIf(id)) {
        h->peers.clear();
        h->fixed.clear();
        h->fixedAt = 0;
      }
    }
    homed.clear();
    for (const BodyState& b : bodies)
      for (std::uint32_t id : b.slots)
        if (slots[id].collider && slots[id].moving) homed.push_back(id);
    std::sort(homed.begin(), homed.end());
    for (std::uint32_t id : homed) {
      Slot& s = slots[id];
      if (!grid.contains(id) || !isFinite(s.center) || !isFinite(s.half)) {
        homesValid = false;
        break;
      }
      Hood& h = hoodOf(id);
      h.home = boxOf(s).expanded(Physics::kContactRelease + kNeighbourhoodMargin);
      homes.set(id, h.home);
    }
    if (!homesValid) {
      homes.clear();
      for (std::uint32_t id : homed)
        if (Hood* h = hoodIf(id)) h->peers.clear();
      return;
    }
    for (std::uint32_t id : homed) findPeers(id, false);
  }

  bool byOrder(std::uint32_t x, std::uint32_t y) const { return slots[x].order < slots[y].order; }

  void findPeers(std::uint32_t id, bool tellThem) {
    Hood& h = hoodOf(id);
    found.clear();
    homes.query(h.home, found, id);
    std::erase(found, id);
    std::sort(found.begin(), found.end(), [this](std::uint32_t x, std::uint32_t y) { return byOrder(x, y); });
    h.peers.assign(found.begin(), found.end());
    if (!tellThem) return;
    for (std::uint32_t j : h.peers) {
      if (slots[j].body != kNoBody) {
        BodyState& joined = bodies[static_cast<std::size_t>(slots[j].body)];
        joined.company = true;
        if (joined.replaying) replayBroken = true;
      }
      auto& theirs = hoods[slots[j].hood].peers;  // a moving collider's: it has a hood
      theirs.insert(std::upper_bound(theirs.begin(), theirs.end(), id,
                                     [this](std::uint32_t x, std::uint32_t y) { return byOrder(x, y); }),
                    id);
    }
  }

  // Keeps a moving collider inside its home, giving it a new one when it left.
  void keepHome(std::uint32_t id) {
    const Slot& s = slots[id];
    if (!isFinite(s.center) || !isFinite(s.half)) {
      dropHomes();
      return;
    }
    Hood& h = hoodOf(id);
    if (holds(h.home, boxOf(s).expanded(Physics::kContactRelease))) return;
    for (std::uint32_t j : h.peers) std::erase(hoods[slots[j].hood].peers, id);
    h.home = boxOf(s).expanded(Physics::kContactRelease + kNeighbourhoodMargin);
    homes.set(id, h.home);
    findPeers(id, true);
    h.fixedAt = 0;
  }

  // What a grid query for `region`, within the home of moving collider `id`, would find, in
  // registration order.
  void nearby(std::uint32_t id, const Aabb& region, std::vector<std::uint32_t>& out) {
    Hood& h = hoodOf(id);
    if (h.fixedAt != fixedGeneration) {
      found.clear();
      grid.query(h.home, found);  // moving colliders' boxes there may be old: they are not kept
      std::erase_if(found, [this](std::uint32_t x) { return slots[x].moving; });
      std::sort(found.begin(), found.end(), [this](std::uint32_t x, std::uint32_t y) { return byOrder(x, y); });
      h.fixed.assign(found.begin(), found.end());
      h.fixedAt = fixedGeneration;
    }
    auto f = h.fixed.begin();
    auto p = h.peers.begin();
    while (f != h.fixed.end() || p != h.peers.end()) {
      const bool takeFixed = p == h.peers.end() || (f != h.fixed.end() && byOrder(*f, *p));
      const std::uint32_t x = takeFixed ? *f++ : *p++;
      if (boxOf(slots[x]).overlaps(region)) out.push_back(x);
    }
  }

  void translate(BodyState& b, const Vec3& delta) {
    b.position += delta;
    for (std::uint32_t id : b.slots) {
      Slot& s = slots[id];
      s.center += delta;
      if (!grid.contains(id)) continue;
      if (useHomes) {
        markStale(id);
        keepHome(id);
      } else {
        grid.set(id, boxOf(s));
      }
    }
  }

  void simulate(const Vec3& pull, float dt) {
    int substeps = 1;
    bool finiteStep = useHomes;
    for (BodyState& b : bodies) {
      b.initial = b.position;
      b.replaying = false;
      b.company = false;
      if (!b.moves) continue;
      b.startVelocity = b.body->velocity;
      b.company = !alone(b);
      if (!b.company) b.startCenter = slots[b.slots[0]].center;
      if (b.body->useGravity) b.body->velocity += pull * dt;
      // Far from overflow, so that no box stops being finite during the step.
      constexpr float kFar = 1e30f;
      if (!(maxComponent(glm::abs(b.body->velocity)) < kFar && maxComponent(glm::abs(b.position)) < kFar))
        finiteStep = false;
      if (!b.solid) continue;
      const float travel = glm::length(b.body->velocity) * dt;
      // Rounded up only when it asks for more: the ceiling of a ratio exceeds a whole number
      // exactly when the ratio does.
      const float ratio = travel / std::max(b.maxTravel, kMinSubstepTravel);
      if (ratio > static_cast<float>(substeps)) {
        const float needed = std::ceil(ratio);
        substeps = needed >= static_cast<float>(kMaxSubsteps) ? kMaxSubsteps : static_cast<int>(needed);
      }
    }
    const float h = dt / static_cast<float>(substeps);
    bool replays = false;
    if (finiteStep) {
      for (BodyState& b : bodies) {
        b.replaying = b.moves && canReplay(b, pull, dt, substeps);
        replays = replays || b.replaying;
      }
    }
    if (replays) {
      startCenters.resize(slots.size());
      for (const BodyState& b : bodies)
        if (b.moves)
          for (std::uint32_t id : b.slots) startCenters[id] = slots[id].center;
    }
    replayBroken = false;
    moveAll(h, substeps);
    if (replayBroken) {
      // Something came near a body that was to end as before: back to the start, all worked out.
      for (BodyState& b : bodies) {
        b.replaying = false;
        if (!b.moves) continue;
        b.position = b.initial;
        b.body->velocity = b.startVelocity;
        if (b.body->useGravity) b.body->velocity += pull * dt;
        for (std::uint32_t id : b.slots) {
          slots[id].center = startCenters[id];
          if (!useHomes) {
            if (grid.contains(id)) grid.set(id, boxOf(slots[id]));
          } else {
            markStale(id);
            keepHome(id);
          }
        }
      }
      moveAll(h, substeps);
    }
    for (BodyState& b : bodies) {
      if (b.replaying) {
        const BodyState::Replay& r = b.replay;
        b.position = r.endPosition;
        b.body->velocity = r.endVelocity;
        if (slots[r.slot].center != r.endCenter) {
          slots[r.slot].center = r.endCenter;
          markStale(r.slot);
          keepHome(r.slot);
        }
      } else if (finiteStep && b.moves) {
        remember(b, pull, dt, substeps);
      } else {
        b.replay.valid = false;
      }
    }
    for (BodyState& b : bodies)
      if (b.moves && b.position != b.initial) b.body->gameObject().setPosition(b.position);
  }

  void moveAll(float h, int substeps) {
    for (int n = 0; n < substeps; ++n) {
      bool anySolid = false;
      for (BodyState& b : bodies) {
        b.stepStart = b.position;
        if (!b.moves || b.replaying) continue;
        anySolid = anySolid || b.solid;
        const Vec3 delta = b.body->velocity * h;
        if (delta != Vec3(0.f)) translate(b, delta);
      }
      if (anySolid) resolveOverlaps();
    }
  }

  bool alone(const BodyState& b) const { return b.slots.size() == 1 && noPeers(b.slots[0]); }

  bool canReplay(const BodyState& b, const Vec3& pull, float dt, int substeps) const {
    const BodyState::Replay& r = b.replay;
    if (!r.valid || !alone(b) || b.slots[0] != r.slot) return false;
    const Slot& s = slots[r.slot];
    return r.position == b.position && r.velocity == b.startVelocity && r.useGravity == b.body->useGravity &&
           r.pull == pull && r.dt == dt && r.substeps == substeps && r.fixedAt == fixedGeneration &&
           r.center == s.center && r.half == s.half && r.active == s.active && r.trigger == s.trigger;
  }

  // Called after the step with the body's start still in `initial` and `startVelocity`.
  void remember(BodyState& b, const Vec3& pull, float dt, int substeps) {
    BodyState::Replay& r = b.replay;
    r.valid = !b.company && alone(b);
    if (!r.valid) return;
    const Slot& s = slots[b.slots[0]];
    r.slot = b.slots[0];
    r.position = b.initial;
    r.velocity = b.startVelocity;
    r.useGravity = b.body->useGravity;
    r.pull = pull;
    r.dt = dt;
    r.substeps = substeps;
    r.fixedAt = fixedGeneration;
    r.center = b.startCenter;
    r.half = s.half;
    r.active = s.active;
    r.trigger = s.trigger;
    r.endPosition = b.position;
    r.endVelocity = b.body->velocity;
    r.endCenter = s.center;
  }

  void resolveOverlaps() {
    for (int iteration = 0; iteration < Physics::kSolverIterations; ++iteration) {
      bool pushed = false;
      for (std::size_t bi = 0; bi < bodies.size(); ++bi) {
        if (!bodies[bi].moves || !bodies[bi].solid || bodies[bi].replaying) continue;
        const auto self = static_cast<std::int32_t>(bi);
        for (std::size_t n = 0; n < bodies[bi].slots.size(); ++n) {
          const std::uint32_t si = bodies[bi].slots[n];
          if (!slots[si].active || slots[si].trigger) continue;
          scratch.clear();
          if (useHomes) {
            nearby(si, boxOf(slots[si]), scratch);
          } else {
            grid.query(boxOf(slots[si]), scratch, si);
            std::sort(scratch.begin(), scratch.end(),
                      [this](std::uint32_t x, std::uint32_t y) { return slots[x].order < slots[y].order; });
          }
          for (std::uint32_t oi : scratch) {
            const Slot& o = slots[oi];
            if (oi == si || !o.active || o.trigger || o.body == self) continue;
            const bool otherMoves = o.body != kNoBody && bodies[static_cast<std::size_t>(o.body)].moves;
            if (otherMoves && o.body < self) continue;  // that body's own pass handles the pair
            if (pushApart(self, si, otherMoves ? o.body : kNoBody, oi)) pushed = true;
          }
        }
      }
      if (!pushed) break;
    }
  }

  // Pushes the boxes of slots si (of the moving body `self`) and oi apart if they overlap; `other`
  // is oi's body when that one moves too. True when something was pushed.
  bool pushApart(std::int32_t self, std::uint32_t si, std::int32_t other, std::uint32_t oi) {
    const Slot& a = slots[si];
    const Slot& o = slots[oi];
    const Vec3 reach = a.half + o.half;
    const Vec3 pen = reach - glm::abs(a.center - o.center);
    if (minComponent(pen) <= kOverlapEpsilon) return false;

    BodyState& ba = bodies[static_cast<std::size_t>(self)];
    BodyState* bo = other == kNoBody ? nullptr : &bodies[static_cast<std::size_t>(other)];
    const Vec3 preA = a.center - (ba.position - ba.stepStart);
    const Vec3 preO = bo ? o.center - (bo->position - bo->stepStart) : o.center;
    const Vec3 prePen = reach - glm::abs(preA - preO);

    // The axis on which the boxes were apart before this sub-step and closed last.
    int axis = -1;
    float latest = -1.f;
    for (int k : kAxisOrder) {
      if (prePen[k] > kApartTolerance) continue;
      const float gap = std::max(0.f, -prePen[k]);
      const float fraction = gap / (gap + pen[k]);
      if (fraction > latest) {
        latest = fraction;
        axis = k;
      }
    }
    float sign = axis >= 0 ? signOf(preA[axis] - preO[axis]) : 0.f;
    if (sign == 0.f) {
      // They overlapped already: out along the axis of least penetration.
      axis = kAxisOrder[0];
      for (int k : {kAxisOrder[1], kAxisOrder[2]})
        if (pen[k] < pen[axis]) axis = k;
      sign = signOf(a.center[axis] - o.center[axis]);
      // Boxes at the very same place: the later body goes up (or towards +x, +z).
      if (sign == 0.f) sign = bo ? -1.f : 1.f;
    }

    const float depth = pen[axis];
    Vec3& va = ba.body->velocity;
    if (!bo) {
      Vec3 delta(0.f);
      delta[axis] = sign * depth;
      translate(ba, delta);
      if (va[axis] * sign < 0.f) va[axis] = 0.f;
      return true;
    }
    Vec3 delta(0.f);
    delta[axis] = sign * depth * 0.5f;
    translate(ba, delta);
    translate(*bo, -delta);
    Vec3& vo = bo->body->velocity;
    if ((va[axis] - vo[axis]) * sign < 0.f) {
      const float mean = 0.5f * (va[axis] + vo[axis]);
      va[axis] = mean;
      vo[axis] = mean;
    }
    return true;
  }

  std::vector<ContactEvent> eventsFor(ContactEvent::Kind kind, const std::vector<std::uint64_t>& keys) const {
    struct Item {
      std::uint64_t first;
      std::uint64_t second;
      ContactEvent event;
    };
    std::vector<Item> items;
    items.reserve(keys.size());
    for (std::uint64_t key : keys) {
      const Slot* x = &slots[keyFirst(key)];
      const Slot* y = &slots[keySecond(key)];
      if (y->order < x->order) std::swap(x, y);
      items.push_back({x->order, y->order, {kind, &x->collider->gameObject(), &y->collider->gameObject()}});
    }
    std::sort(items.begin(), items.end(), [](const Item& p, const Item& q) {
      return p.first != q.first ? p.first < q.first : p.second < q.second;
    });
    std::vector<ContactEvent> events;
    events.reserve(items.size());
    for (const Item& item : items) events.push_back(item.event);
    return events;
  }

  std::vector<ContactEvent> updateContacts() {
    now.clear();
    for (std::size_t bi = 0; bi < bodies.size(); ++bi) {
      BodyState& b = bodies[bi];
      if (!b.body) continue;
      // A body that ends as it did, with what it touched then as it was the step before, touches
      // the same again.
      if (b.replaying && b.contactsSettled) {
        now.insert(now.end(), b.touched.begin(), b.touched.end());
        continue;
      }
      const std::size_t from = now.size();
      const auto self = static_cast<std::int32_t>(bi);
      for (std::uint32_t si : b.slots) {
        const Slot& a = slots[si];
        if (!a.active) continue;
        scratch.clear();
        const Aabb reach = boxOf(a).expanded(Physics::kContactRelease);
        if (useHomes && a.moving) {
          nearby(si, reach, scratch);
        } else {
          flush();
          grid.query(reach, scratch);
        }
        for (std::uint32_t oi : scratch) {
          const Slot& o = slots[oi];
          if (oi == si || !o.active || o.body == self) continue;
          if (o.body != kNoBody && o.order < a.order) continue;  // found from the other body's side
          const float gap = maxComponent(glm::abs(a.center - o.center) - (a.half + o.half));
          const std::uint64_t key = pairKey(si, oi);
          const bool touching = std::binary_search(contacts.begin(), contacts.end(), key);
          if (gap <= (touching ? Physics::kContactRelease : Physics::kContactSkin)) now.push_back(key);
        }
      }
      const auto mine = now.begin() + static_cast<std::ptrdiff_t>(from);
      b.contactsSettled = std::equal(mine, now.end(), b.touched.begin(), b.touched.end());
      if (!b.contactsSettled) b.touched.assign(mine, now.end());
    }
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    begun.clear();
    ended.clear();
    std::set_difference(now.begin(), now.end(), contacts.begin(), contacts.end(), std::back_inserter(begun));
    std::set_difference(contacts.begin(), contacts.end(), now.begin(), now.end(), std::back_inserter(ended));
    contacts.swap(now);
    std::vector<ContactEvent> events = eventsFor(ContactEvent::Kind::Begin, begun);
    std::vector<ContactEvent> ends = eventsFor(ContactEvent::Kind::End, ended);
    events.insert(events.end(), ends.begin(), ends.end());
    return events;
  }
};

Physics::Physics() : state_(std::make_unique<State>()) {}
Physics::~Physics() = default;

void Physics::report(const std::vector<ContactEvent>& events) const {
  if (!sink_ || events.empty()) return;
  const ContactSink sink = sink_;  // a callback may install another sink
  for (const ContactEvent& e : events) sink(e);
}

void Physics::step(float dt) {
  State& s = *state_;
  s.sync();
  if (dt > 0.f && std::isfinite(dt)) s.simulate(gravity, dt);
  const std::vector<ContactEvent> events = s.updateContacts();
  s.flush();
  report(events);
}

void Physics::syncTransforms() {
  state_->sync();
  state_->flush();
}

std::optional<RayHit> Physics::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                       const BoxCollider* ignore, bool includeTriggers) const {
  State& s = *state_;
  if (s.dirty) {
    s.sync();
    s.flush();
  }
  const float length = glm::length(direction);
  if (!(length > 0.f) || !std::isfinite(length) || !isFinite(origin) || !(maxDistance >= 0.f)) return std::nullopt;
  const Vec3 dir = direction / length;
  const float limit = maxDistance + kRayDistanceTolerance;

  float bestDistance = kInfinity;
  const State::Slot* best = nullptr;
  Vec3 bestNormal(0.f);
  s.grid.walkRay(origin, dir, limit, [&](SpatialGrid::Id id) {
    const State::Slot& slot = s.slots[id];
    if (slot.collider == ignore) return bestDistance;
    // The box first: what the slot holds is at hand, whereas whether the collider takes part is
    // asked of it and its object, which are seldom in the cache on a big board.
    float distance = 0.f;
    Vec3 normal(0.f);
    if (!rayEntersBox(origin, dir, State::boxOf(slot), distance, normal) || distance > limit) return bestDistance;
    if (!(distance < bestDistance || (distance == bestDistance && best && slot.order < best->order))) return bestDistance;
    if (!s.takesPartNow(slot)) return bestDistance;
    if (slot.collider->isTrigger && !includeTriggers) return bestDistance;
    bestDistance = distance;
    best = &slot;
    bestNormal = normal;
    return bestDistance;
  });
  if (!best) return std::nullopt;
  return RayHit{best->collider, &best->collider->gameObject(), origin + dir * bestDistance, bestNormal, bestDistance};
}

// The colliders of an object and of everything below it that holds colliders.
template <class F>
void Physics::forEachCollider(GameObject& root, F&& f, bool skipListed) {
  const std::uint8_t watch = root.physicsWatch_;
  if ((watch & kHoldsColliders) != 0 && !(skipListed && (watch & kAllListed) != 0))
    for (const auto& c : root.components())
      if (auto* collider = GameObject::componentAs<BoxCollider>(c.get())) f(*collider);
  if ((watch & kCollidersBelow) != 0)
    for (GameObject* child : root.children())
      if (child->physicsWatch_ != 0) forEachCollider(*child, f, skipListed);
}

bool Physics::registered(const BoxCollider& collider) const {
  const State& s = *state_;
  return collider.slot_ < s.slots.size() && s.slots[collider.slot_].collider == &collider;
}

void Physics::watch(GameObject& object) {
  object.physicsWatch_ |= kHoldsColliders;
  watchAbove(object);
}

void Physics::watchAbove(GameObject& object) {
  for (GameObject* p = object.parent_; p != nullptr && (p->physicsWatch_ & kCollidersBelow) == 0; p = p->parent_)
    p->physicsWatch_ |= kCollidersBelow;
}

void Physics::settled(GameObject& object) { object.physicsWatch_ &= static_cast<std::uint8_t>(~kAllListed); }
void Physics::listedAlways(GameObject& object) { object.physicsWatch_ |= kAllListed; }

void Physics::colliderChanged(BoxCollider& collider) {
  if (registered(collider)) state_->queue(collider.slot_);
}

void Physics::objectMoved(GameObject& object) {
  State& s = *state_;
  forEachCollider(
      object,
      [&](BoxCollider& c) {
        if (registered(c)) s.queue(c.slot_);
      },
      true);
  // A new parent learns that something below it holds colliders.
  watchAbove(object);
}

void Physics::objectFollowsTurn(GameObject& object) {
  State& s = *state_;
  forEachCollider(object, [&](BoxCollider& c) {
    if (!registered(c) || &c.gameObject() == &object) return;
    State::Slot& slot = s.slots[c.slot_];
    if (!slot.polled) {
      slot.polled = true;
      s.polledSlots.push_back(c.slot_);
    }
    s.queue(c.slot_);
  });
}

void Physics::addCollider(BoxCollider* collider) {
  State& s = *state_;
  if (!collider || registered(*collider)) return;
  std::uint32_t id = 0;
  if (!s.freeSlots.empty()) {
    id = s.freeSlots.back();
    s.freeSlots.pop_back();
  } else {
    id = static_cast<std::uint32_t>(s.slots.size());
    s.slots.emplace_back();
  }
  State::Slot& slot = s.slots[id];
  slot = {};
  slot.collider = collider;
  slot.order = s.nextOrder++;
  collider->slot_ = id;
  ++s.colliders;
  s.queue(id);
  GameObject& object = collider->gameObject();
  // Its first collider is listed now; a later one joins colliders that may have been read since.
  if ((object.physicsWatch_ & kHoldsColliders) == 0) object.physicsWatch_ |= kAllListed;
  watch(object);
  s.dirty = true;
}

void Physics::removeCollider(BoxCollider* collider) {
  State& s = *state_;
  if (!collider || !registered(*collider)) return;
  const std::uint32_t id = collider->slot_;
  std::vector<std::uint64_t> ended;
  std::vector<std::uint64_t> kept;
  for (std::uint64_t key : s.contacts) (keyFirst(key) == id || keySecond(key) == id ? ended : kept).push_back(key);
  s.contacts.swap(kept);
  const std::vector<ContactEvent> events = s.eventsFor(ContactEvent::Kind::End, ended);

  s.grid.remove(id);
  s.homes.remove(id);
  s.homesValid = false;
  State::Slot& slot = s.slots[id];
  if (slot.body != kNoBody) std::erase(s.bodies[static_cast<std::size_t>(slot.body)].slots, id);
  if (slot.polled) std::erase(s.polledSlots, id);
  s.releaseHood(id);
  slot = {};
  s.freeSlots.push_back(id);
  --s.colliders;
  collider->slot_ = BoxCollider::kNoSlot;
  report(events);
}

void Physics::addBody(Body* body) {
  State& s = *state_;
  if (!body || s.bodyIndex.count(body)) return;
  s.bodies.emplace_back();
  s.bodies.back().body = body;
  s.bodyIndex.emplace(body, static_cast<std::int32_t>(s.bodies.size() - 1));
  // The colliders on its object and below may be its own now.
  forEachCollider(body->gameObject(), [&](BoxCollider& c) {
    if (registered(c)) s.queue(c.slot_, true);
  });
  s.bodiesChanged = true;
  s.dirty = true;
}

void Physics::removeBody(Body* body) {
  State& s = *state_;
  auto it = s.bodyIndex.find(body);
  if (it == s.bodyIndex.end()) return;
  State::BodyState& b = s.bodies[static_cast<std::size_t>(it->second)];
  for (std::uint32_t id : b.slots) {
    s.slots[id].body = kNoBody;
    s.queue(id, true);
  }
  b = {};
  s.bodyIndex.erase(it);
  s.bodiesChanged = true;
  s.dirty = true;
}

void Physics::clear() { state_ = std::make_unique<State>(); }

void Physics::reserveColliders(std::size_t more) {
  State& s = *state_;
  if (s.slots.capacity() < s.slots.size() + more) s.slots.reserve(s.slots.size() + more);
}

std::size_t Physics::colliderCount() const { return state_->colliders; }
std::size_t Physics::bodyCount() const { return state_->bodyIndex.size(); }
std::size_t Physics::contactCount() const { return state_->contacts.size(); }

}  // namespace engine
