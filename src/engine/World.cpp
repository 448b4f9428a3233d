#include "engine/World.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <typeinfo>

namespace engine {

World::World(std::uint64_t seed)
    : random_(seed), settings_(std::make_unique<MemorySettings>()), clock_(std::make_unique<SystemClock>()),
      analytics_(std::make_unique<MemoryAnalytics>()), digest_(std::make_unique<NoDigest>()),
      reachability_(std::make_unique<ManualReachability>()),
      http_(std::make_unique<OfflineHttpClient>(mainThreadQueue_)),
      store_(std::make_unique<UnavailableStore>(mainThreadQueue_)),
      social_(std::make_unique<OfflineSocialClient>(mainThreadQueue_)) {
  physics_.setContactSink([this](const ContactEvent& e) { dispatchContact(e); });
}

World::~World() {
  // Tear the scene down with its hooks, so components can let go of what they hold. Physics goes
  // first: objects torn down later must not hear of contacts ending with those torn down before.
  physics_.clear();
  for (auto& o : objects_)
    if (o->parent_ == nullptr && !o->dying_) destroyNow(*o);
  scheduler_.clear();
  physics_.setContactSink({});
  sweep();
}

void World::setSettings(std::unique_ptr<SettingsStore> settings) {
  settings_ = settings ? std::move(settings) : std::make_unique<MemorySettings>();
}

void World::setClock(std::unique_ptr<Clock> clock) {
  clock_ = clock ? std::move(clock) : std::make_unique<SystemClock>();
}

void World::setDigest(std::unique_ptr<Digest> digest) {
  digest_ = digest ? std::move(digest) : std::make_unique<NoDigest>();
}

void World::setAnalytics(std::unique_ptr<Analytics> analytics) {
  analytics_ = analytics ? std::move(analytics) : std::make_unique<MemoryAnalytics>();
}

namespace {
template <class S>
void requireQueue(const S& service, const MainThreadQueue& queue) {
  if (&service.completions() != &queue)
    throw std::invalid_argument("a service must be made with the world's own main-thread queue");
}
}  // namespace

void World::setReachability(std::unique_ptr<NetworkReachability> reachability) {
  reachability_ = reachability ? std::move(reachability) : std::make_unique<ManualReachability>();
}

void World::setHttp(std::unique_ptr<HttpClient> http) {
  if (http) requireQueue(*http, mainThreadQueue_);
  http_ = http ? std::move(http) : std::make_unique<OfflineHttpClient>(mainThreadQueue_);
}

void World::setStore(std::unique_ptr<Store> store) {
  if (store) requireQueue(*store, mainThreadQueue_);
  store_ = store ? std::move(store) : std::make_unique<UnavailableStore>(mainThreadQueue_);
}

void World::setSocial(std::unique_ptr<SocialClient> social) {
  if (social) requireQueue(*social, mainThreadQueue_);
  social_ = social ? std::move(social) : std::make_unique<OfflineSocialClient>(mainThreadQueue_);
}

// --- objects ------------------------------------------------------------------------------------

std::uint32_t World::intern(std::string_view text) {
  auto it = texts_.find(text);
  if (it == texts_.end()) {
    it = texts_.emplace(std::string(text), static_cast<std::uint32_t>(textByNumber_.size())).first;
    textByNumber_.push_back(&it->first);
  }
  return it->second;
}

GameObject& World::createObject(std::string name, GameObject* parent) {
  auto owned = std::unique_ptr<GameObject>(new GameObject(*this, nextObjectId_++, std::move(name)));
  GameObject& o = *owned;
  objects_.push_back(std::move(owned));
  if (constructionDepth_ > 0) constructed_.push_back(&o);
  else o.live_ = true;
  if (parent) {
    o.parent_ = parent;
    parent->children_.push_back(&o);
    o.activeInHierarchy_ = parent->activeInHierarchy_;
  }
  return o;
}

void World::registerComponent(Component& c) {
  c.id_ = nextComponentId_++;
  // A class whose update() or lateUpdate() is known to be the engine's empty one (seen at
  // addComponent, or by the hook's first run) never joins that pass: a board's slabs, columns,
  // colliders and texts are not called once a frame.
  const auto known = quietClasses_.find(&typeid(c));
  const unsigned quiet = (known == quietClasses_.end() ? 0u : known->second) | (c.noUpdate_ ? kNoUpdate : 0u) |
                         (c.noLateUpdate_ ? kNoLateUpdate : 0u);
  if ((quiet & kNoUpdate) != 0) {
    c.noUpdate_ = true;
    c.listed_ = false;
  } else {
    updaters_.push_back(&c);
  }
  if ((quiet & kNoLateUpdate) != 0) {
    c.noLateUpdate_ = true;
    c.lateListed_ = false;
  } else {
    lateUpdaters_.push_back(&c);
  }
}

void World::noteQuietClass(const Component& c, unsigned quiet) {
  quietClasses_[&typeid(c)] |= quiet;
}

std::size_t World::objectCount() const {
  return static_cast<std::size_t>(std::count_if(objects_.begin(), objects_.end(), [](const auto& o) { return o->alive_; }));
}

std::size_t World::componentCount() const {
  std::size_t n = 0;
  for (const auto& o : objects_)
    for (const auto& c : o->components_) n += c->destroyQueued_ ? 0 : 1;
  return n;
}

std::vector<GameObject*> World::allObjects() const {
  std::vector<GameObject*> out;
  for (const auto& o : objects_)
    if (o->alive_) out.push_back(o.get());
  return out;
}

// Names and tags are kept once, so an object has the text asked for when it holds the very copy.
std::uint32_t World::known(std::string_view text) const {
  const auto it = texts_.find(text);
  return it == texts_.end() ? kUnknownText : it->second;
}

GameObject* World::find(std::string_view name) const {
  const std::uint32_t n = known(name);
  if (n == kUnknownText) return nullptr;
  for (const auto& o : objects_)
    if (o->activeInHierarchy_ && !o->dying_ && o->name_ == n) return o.get();
  return nullptr;
}

GameObject* World::findWithTag(std::string_view tag) const {
  const std::uint32_t t = known(tag);
  if (t == kUnknownText) return nullptr;
  for (const auto& o : objects_)
    if (o->activeInHierarchy_ && !o->dying_ && o->tag_ == t) return o.get();
  return nullptr;
}

std::vector<GameObject*> World::findAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  const std::uint32_t t = known(tag);
  if (t == kUnknownText) return out;
  for (const auto& o : objects_)
    if (o->activeInHierarchy_ && !o->dying_ && o->tag_ == t) out.push_back(o.get());
  return out;
}

// --- lifecycle ----------------------------------------------------------------------------------

void World::wake(GameObject& o) {
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    if (!o.live_ || !o.activeInHierarchy_ || o.dying_) return;  // a hook deactivated it
    Component* c = o.components_[i].get();
    if (c->destroyQueued_) continue;
    if (!c->awoken_) {
      c->awoken_ = true;
      c->awake();
    }
    if (c->enabled_ && !c->onEnableDelivered_ && o.activeInHierarchy_ && !c->destroyQueued_) enableComponent(*c);
  }
}

void World::enableComponent(Component& c) {
  if (c.onEnableDelivered_) return;
  c.onEnableDelivered_ = true;
  if ((!c.listed_ && !c.noUpdate_) || (!c.lateListed_ && !c.noLateUpdate_)) resumed_.push_back(&c);
  if (!c.started_) queueStart(c);
  c.onEnable();
}

void World::disableComponent(Component& c) {
  if (!c.onEnableDelivered_) return;
  c.onEnableDelivered_ = false;
  c.onDisable();
}

void World::queueStart(Component& c) { startQueue_.push_back(&c); }

void World::resumeUpdates(Component& c) {
  if (!c.listed_) resumed_.push_back(&c);
}

void World::activeChanged(GameObject& o) {
  if (o.activeInHierarchy_) {
    wake(o);
    return;
  }
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    Component* c = o.components_[i].get();
    disableComponent(*c);
    scheduler_.stopRoutines(c->id_);
  }
}

void World::abandonConstruction() {
  --constructionDepth_;
  if (constructionDepth_ == 0) {
    for (GameObject* o : constructed_) o->live_ = true;
    constructed_.clear();
  }
}

void World::endConstruction() {
  if (--constructionDepth_ > 0) return;
  // The hooks may build more (a construction of their own); the room of the last batch is kept
  // for the next one, so a board built one tile at a time does not allocate a batch per tile.
  std::vector<GameObject*> batch = std::move(constructed_);
  constructed_ = std::move(spareBatch_);
  constructed_.clear();
  for (GameObject* o : batch) o->live_ = true;
  for (GameObject* o : batch)
    if (o->activeInHierarchy_ && !o->dying_) wake(*o);
  batch.clear();
  if (batch.capacity() > constructed_.capacity()) spareBatch_ = std::move(batch);
}

// --- templates ----------------------------------------------------------------------------------

void World::registerTemplate(std::string name, TemplateBuilder builder) {
  templates_.insert_or_assign(std::move(name), std::move(builder));
}

bool World::hasTemplate(std::string_view name) const { return templates_.find(name) != templates_.end(); }

GameObject& World::instantiate(std::string_view templateName) {
  auto it = templates_.find(templateName);
  if (it == templates_.end()) throw std::out_of_range("unknown template \"" + std::string(templateName) + "\"");
  const TemplateBuilder builder = it->second;
  GameObject* root = nullptr;
  construct([&] { root = &builder(*this); });
  return *root;
}

GameObject& World::instantiate(std::string_view templateName, const Vec3& position) {
  auto it = templates_.find(templateName);
  if (it == templates_.end()) throw std::out_of_range("unknown template \"" + std::string(templateName) + "\"");
  const TemplateBuilder builder = it->second;
  GameObject* root = nullptr;
  construct([&] {
    root = &builder(*this);
    root->setPosition(position);
  });
  return *root;
}

GameObject& World::instantiate(std::string_view templateName, const Vec3& position, const Quat& rotation) {
  auto it = templates_.find(templateName);
  if (it == templates_.end()) throw std::out_of_range("unknown template \"" + std::string(templateName) + "\"");
  const TemplateBuilder builder = it->second;
  GameObject* root = nullptr;
  construct([&] {
    root = &builder(*this);
    root->setPosition(position);
    root->setRotation(rotation);
  });
  return *root;
}

// --- destruction --------------------------------------------------------------------------------

void World::destroy(GameObject& object, float delaySeconds) {
  const double delay = delaySeconds > 0.f ? static_cast<double>(delaySeconds) : 0.0;
  // A delayed destruction leaves the object working until it is due.
  if (delay == 0.0) object.destroyRequested_ = true;
  destroyQueue_.push_back({time_.time + delay, nextDestroySeq_++, Ref<GameObject>(&object), {}});
}

void World::destroy(Component& component) {
  destroyQueue_.push_back({time_.time, nextDestroySeq_++, {}, Ref<Component>(&component)});
}

void World::runDestructions() {
  if (destroyQueue_.empty()) return;
  const double now = time_.time + kTimeEpsilon;
  std::vector<PendingDestroy> due;
  std::vector<PendingDestroy> later;
  for (auto& d : destroyQueue_) (d.due <= now ? due : later).push_back(std::move(d));
  destroyQueue_ = std::move(later);
  std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.seq < b.seq; });
  for (auto& d : due) {
    if (GameObject* o = d.object.get(); o && !o->dying_) destroyNow(*o);
    if (Component* c = d.component.get(); c && !c->destroyQueued_) destroyComponentNow(*c);
  }
}

void World::destroyNow(GameObject& root) {
  std::vector<GameObject*> subtree{&root};
  for (std::size_t i = 0; i < subtree.size(); ++i)
    for (GameObject* c : subtree[i]->children_) subtree.push_back(c);
  for (GameObject* o : subtree) o->dying_ = true;
  for (GameObject* o : subtree)
    for (std::size_t i = 0; i < o->components_.size(); ++i) disableComponent(*o->components_[i]);
  for (GameObject* o : subtree)
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (c.awoken_ && !c.destroyQueued_) c.onDestroy();
    }
  for (GameObject* o : subtree) {
    for (auto& c : o->components_) {
      scheduler_.cancelAll(c->id_);
      scheduler_.stopRoutines(c->id_);
      c->destroyQueued_ = true;
      c->endLife();
    }
    o->markDead();
    dead_.push_back(o);
  }
  if (root.parent_) eraseValue(root.parent_->children_, &root);
  root.parent_ = nullptr;
  needsSweep_ = true;  // the memory goes in the sweep, once nothing iterates over it
}

void World::destroyComponentNow(Component& c) {
  disableComponent(c);
  if (c.awoken_) c.onDestroy();
  scheduler_.cancelAll(c.id_);
  scheduler_.stopRoutines(c.id_);
  c.destroyQueued_ = true;
  c.endLife();
  auto& list = c.owner_->components_;
  auto it = std::find_if(list.begin(), list.end(), [&c](const auto& p) { return p.get() == &c; });
  if (it != list.end()) {
    componentGraveyard_.push_back(std::move(*it));
    list.erase(it);
  }
  needsSweep_ = true;
}

void World::sweep() {
  if (!needsSweep_) return;
  // Every list of components lets go of the destroyed ones before their memory goes.
  const auto gone = [](const Component* c) { return c == nullptr || c->destroyQueued_; };
  std::erase_if(updaters_, gone);
  std::erase_if(lateUpdaters_, gone);
  std::erase_if(startQueue_, gone);
  std::erase_if(resumed_, gone);
  // The objects that went are found by id (objects are kept in creation order, and ids grow with
  // it), so a frame in which something goes on a board of a million objects does not look at every
  // one of them; only the places after the first gone are moved up.
  if (dead_.size() > objects_.size() / 8) {
    // Most of the scene went (a scene load, the end): one look at every object is cheaper.
    dead_.clear();
    std::erase_if(objects_, [](const auto& o) { return !o->alive_; });
  } else if (!dead_.empty()) {
    std::vector<std::size_t> at;
    at.reserve(dead_.size());
    for (const GameObject* d : dead_) {
      const auto it = std::lower_bound(objects_.begin(), objects_.end(), d->id_,
                                       [](const std::unique_ptr<GameObject>& o, std::uint64_t id) { return o->id_ < id; });
      if (it != objects_.end() && it->get() == d) at.push_back(static_cast<std::size_t>(it - objects_.begin()));
    }
    dead_.clear();
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    if (!at.empty()) {
      std::size_t write = at.front();
      std::size_t next = 0;
      for (std::size_t read = at.front(); read < objects_.size(); ++read) {
        if (next < at.size() && at[next] == read) {
          ++next;
          objects_[read].reset();
          continue;
        }
        objects_[write++] = std::move(objects_[read]);
      }
      objects_.resize(write);
    }
  }
  componentGraveyard_.clear();
  needsSweep_ = false;
}

// --- scenes -------------------------------------------------------------------------------------

void World::registerScene(int number, std::string name, SceneBuilder builder) {
  scenes_.insert_or_assign(number, SceneEntry{std::move(name), std::move(builder)});
}

void World::loadScene(int number) {
  if (scenes_.count(number) == 0) throw std::out_of_range("no scene number " + std::to_string(number));
  pendingScene_ = number;
}

void World::loadScene(std::string_view name) {
  for (const auto& [number, entry] : scenes_)
    if (entry.name == name) {
      pendingScene_ = number;
      return;
    }
  throw std::out_of_range("no scene named \"" + std::string(name) + "\"");
}

void World::loadPendingScene() {
  const int number = pendingScene_;
  pendingScene_ = -1;
  physics_.clear();  // no contact callbacks between objects of a scene being torn down
  for (auto& o : objects_)
    if (o->parent_ == nullptr && !o->dying_) destroyNow(*o);
  scheduler_.clear();
  startQueue_.clear();
  destroyQueue_.clear();
  physics_.clear();
  templates_.clear();
  sweep();
  const SceneEntry entry = scenes_.at(number);
  activeScene_ = number;
  activeSceneName_ = entry.name;
  sceneJustLoaded_ = true;
  construct([&] { entry.builder(*this); });
}

// --- the frame ----------------------------------------------------------------------------------

void World::runStarts() {
  while (!startQueue_.empty()) {
    std::vector<Component*> batch;
    batch.swap(startQueue_);
    // A board's first frame starts millions of components, mostly waiting for them and their
    // objects to come from memory: ask for them ahead.
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0; i < batch.size(); ++i) {
      if (i + kAhead < batch.size()) __builtin_prefetch(batch[i + kAhead]);
      if (i + kAhead / 2 < batch.size()) __builtin_prefetch(batch[i + kAhead / 2]->owner_);
      Component* c = batch[i];
      if (c->started_ || !c->isActiveAndEnabled()) continue;
      c->started_ = true;
      c->start();
    }
  }
}

void World::runUpdates(bool late) {
  // Components made during the pass wait for the next frame. Those found to have nothing to do
  // (the engine's empty hook ran, or they paused) leave the list after it, and so do those that
  // are disabled or on an inactive object: enabling one lists it again, in creation order, before
  // the next pass. A board's thousands of quiet components cost nothing a frame that way.
  std::vector<Component*>& list = late ? lateUpdaters_ : updaters_;
  if (!resumed_.empty()) relist(late);
  const std::size_t count = list.size();
  bool dropped = false;
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = list[i];
    const auto unlist = [c, late] {
      if (late) c->lateListed_ = false;
      else c->listed_ = false;
    };
    if (!c->isActiveAndEnabled()) {
      unlist();
      dropped = true;
      continue;
    }
    if (!c->started_) continue;
    if (late) c->lateUpdate();
    else c->update();
    if (late ? c->noLateUpdate_ : c->noUpdate_) {
      unlist();
      dropped = true;
    }
  }
  if (dropped) {
    std::erase_if(list, [late](const Component* c) { return !(late ? c->lateListed_ : c->listed_); });
    // A big scene's components mostly leave after their first frame: give their room back.
    if (list.capacity() > 4 * list.size() + 64) list.shrink_to_fit();
  }
}

void World::relist(bool late) {
  std::vector<Component*>& list = late ? lateUpdaters_ : updaters_;
  for (Component* c : resumed_) {
    if ((late ? c->lateListed_ : c->listed_) || c->destroyQueued_ || (late ? c->noLateUpdate_ : c->noUpdate_)) continue;
    // Back in creation order: ids grow with it.
    const auto at = std::lower_bound(list.begin(), list.end(), c->id_, [](const Component* a, std::uint64_t id) { return a->id_ < id; });
    list.insert(at, c);
    if (late) c->lateListed_ = true;
    else c->listed_ = true;
  }
  // What the update pass took back may still be missing from the late one, and the other way round.
  std::erase_if(resumed_, [](const Component* c) {
    return c->destroyQueued_ || ((c->listed_ || c->noUpdate_) && (c->lateListed_ || c->noLateUpdate_));
  });
}

void World::dispatchContact(const ContactEvent& e) {
  auto deliver = [&](GameObject* self, GameObject* other) {
    if (!self->activeInHierarchy_ || self->dying_ || !self->live_) return;
    for (std::size_t i = 0; i < self->components_.size(); ++i) {
      Component* c = self->components_[i].get();
      if (!c->isActiveAndEnabled()) continue;
      if (e.kind == ContactEvent::Kind::Begin) c->onContactBegin(*other);
      else c->onContactEnd(*other);
    }
  };
  deliver(e.a, e.b);
  deliver(e.b, e.a);
}

void World::runOutsideWork() {
  reachability_->poll();
  http_->poll();
  store_->poll();
  social_->poll();
  mainThreadQueue_.drain();
}

void World::step(float frameSeconds) {
  if (pendingScene_ >= 0) loadPendingScene();  // asked for between frames

  struct FrameGuard {
    bool& flag;
    ~FrameGuard() { flag = false; }
  } guard{inFrame_};
  inFrame_ = true;

  float dt = frameSeconds > 0.f ? frameSeconds : 0.f;
  if (dt > time_.maxDeltaTime) dt = time_.maxDeltaTime;
  time_.unscaledDeltaTime = dt;
  time_.deltaTime = dt * time_.timeScale;
  if (firstFrameDone_) {
    time_.unscaledTime += static_cast<double>(time_.unscaledDeltaTime);
    time_.time += static_cast<double>(time_.deltaTime);
  }
  ++time_.frame;
  firstFrameDone_ = true;
  if (sceneJustLoaded_) {
    time_.sceneLoadTime = time_.time;
    sceneJustLoaded_ = false;
  }

  // The driver has set this frame's input before the call. What came from outside since the last
  // frame is handled first, with this frame's time, so its effects reach this frame's updates.
  runOutsideWork();
  runStarts();
  physics_.step(time_.deltaTime);  // contact callbacks come out of the step
  runUpdates(false);
  scheduler_.runDueCalls();
  scheduler_.resumeRoutines();
  runUpdates(true);  // lateUpdate
  // The frame ends: what was destroyed goes, then the scene asked for replaces this one.
  runDestructions();
  sweep();
  if (pendingScene_ >= 0) loadPendingScene();
}

}  // namespace engine
