#pragma once

#include <climits>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/Analytics.h"
#include "engine/Clock.h"
#include "engine/Component.h"
#include "engine/Digest.h"
#include "engine/GameObject.h"
#include "engine/HttpClient.h"
#include "engine/Input.h"
#include "engine/MainThreadQueue.h"
#include "engine/NetworkReachability.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Routine.h"
#include "engine/Scheduler.h"
#include "engine/Settings.h"
#include "engine/SocialClient.h"
#include "engine/Store.h"
#include "engine/Time.h"

namespace engine {

// Builds an object tree and returns its root. Runs inside a construction: hooks are held back
// until the whole tree exists.
using TemplateBuilder = std::function<GameObject&(World&)>;
using SceneBuilder = std::function<void(World&)>;

// The running engine: the objects of the active scene, the frame loop, and the process-wide
// parts that outlive a scene load (time, random generator, settings, resources, global values,
// the services and their main-thread queue).
//
// One frame (`step`), in this order: the driver has set the input snapshot before the call; the
// services are polled and the main-thread queue is drained; start() of what has not started;
// physics and its contact callbacks; update(); the delayed calls that are due, then the routines
// whose wait is over; lateUpdate(); the destructions that are due, then a requested scene load.
class World {
 public:
  explicit World(std::uint64_t seed = 0);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // --- objects --------------------------------------------------------------------------------
  GameObject& createObject(std::string name = "GameObject", GameObject* parent = nullptr);
  // Takes effect at the end of the frame in which it is due (this frame when delay is 0).
  void destroy(GameObject& object, float delaySeconds = 0.f);
  void destroy(Component& component);

  // Active objects only, in creation order.
  GameObject* find(std::string_view name) const;
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
  template <class T>
  T* findComponent() const {
    for (const auto& o : objects_)
      if (o->alive_ && o->activeInHierarchy())
        if (auto* t = o->getComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> findComponents() const {
    std::vector<T*> out;
    for (const auto& o : objects_)
      if (o->alive_ && o->activeInHierarchy())
        for (T* t : o->getComponents<T>()) out.push_back(t);
    return out;
  }
  std::size_t objectCount() const;
  std::size_t componentCount() const;
  // Every object of the scene, active or not, in creation order.
  std::vector<GameObject*> allObjects() const;

  // --- templates ------------------------------------------------------------------------------
  void registerTemplate(std::string name, TemplateBuilder builder);
  bool hasTemplate(std::string_view name) const;
  // Builds the template, places the root (keeping the template's own rotation when none is
  // given), then wakes every component: awake and onEnable at once, start before its first update.
  GameObject& instantiate(std::string_view templateName);
  GameObject& instantiate(std::string_view templateName, const Vec3& position);
  GameObject& instantiate(std::string_view templateName, const Vec3& position, const Quat& rotation);
  // Builds objects with `build` inside one construction (as a scene builder does).
  template <class Build>
  void construct(Build&& build) {
    ++constructionDepth_;
    try {
      build();
    } catch (...) {
      abandonConstruction();
      throw;
    }
    endConstruction();
  }

  // --- scenes ---------------------------------------------------------------------------------
  void registerScene(int number, std::string name, SceneBuilder builder);
  // Replaces the active scene at the end of the current frame (or before the next one when asked
  // between frames). Throws std::out_of_range for an unknown scene.
  void loadScene(int number);
  void loadScene(std::string_view name);
  bool hasScene(int number) const { return scenes_.count(number) != 0; }
  int activeSceneNumber() const { return activeScene_; }
  const std::string& activeSceneName() const { return activeSceneName_; }
  bool sceneLoadPending() const { return pendingScene_ >= 0; }

  // --- the frame ------------------------------------------------------------------------------
  void step(float frameSeconds);
  const Time& time() const { return time_; }
  float deltaTime() const { return time_.deltaTime; }
  void setTimeScale(float scale) { time_.timeScale = scale < 0.f ? 0.f : scale; }
  float timeScale() const { return time_.timeScale; }
  void setTargetFrameRate(int fps) { time_.targetFrameRate = fps; }
  void setVSyncCount(int count) { time_.vSyncCount = count; }
  void setMaxDeltaTime(float seconds) { time_.maxDeltaTime = seconds; }
  bool inFrame() const { return inFrame_; }

  // --- the parts ------------------------------------------------------------------------------
  Input& input() { return input_; }
  const Input& input() const { return input_; }
  Physics& physics() { return physics_; }
  Scheduler& scheduler() { return scheduler_; }
  Random& random() { return random_; }
  SettingsStore& settings() { return *settings_; }
  void setSettings(std::unique_ptr<SettingsStore> settings);
  Resources& resources() { return resources_; }
  void setResources(Resources resources) { resources_ = std::move(resources); }
  // The device's date and time; the system clock unless another is installed.
  const Clock& clock() const { return *clock_; }
  void setClock(std::unique_ptr<Clock> clock);
  // Where analytics events go; kept in memory unless another is installed.
  Analytics& analytics() { return *analytics_; }
  void setAnalytics(std::unique_ptr<Analytics> analytics);
  // Digests for signed requests; none unless the program installs them.
  const Digest& digest() const { return *digest_; }
  void setDigest(std::unique_ptr<Digest> digest);

  // --- outside the process --------------------------------------------------------------------
  // Where services and other threads post what the game must handle; drained once per frame,
  // after the services' poll, before start().
  MainThreadQueue& mainThreadQueue() { return mainThreadQueue_; }
  // The services, each with a default for a run with no network, no store and no social network
  // (see their headers). Install one between frames, made with this world's mainThreadQueue()
  // (std::invalid_argument otherwise); null puts the default back.
  NetworkReachability& reachability() { return *reachability_; }
  void setReachability(std::unique_ptr<NetworkReachability> reachability);
  HttpClient& http() { return *http_; }
  void setHttp(std::unique_ptr<HttpClient> http);
  Store& store() { return *store_; }
  void setStore(std::unique_ptr<Store> store);
  SocialClient& social() { return *social_; }
  void setSocial(std::unique_ptr<SocialClient> social);

  // A process-wide value of type T, made on first use; it survives scene loads.
  template <class T>
  T& globals() {
    auto it = globals_.find(std::type_index(typeid(T)));
    if (it == globals_.end()) {
      auto holder = std::make_unique<Holder<T>>();
      T& ref = holder->value;
      globals_.emplace(std::type_index(typeid(T)), std::move(holder));
      return ref;
    }
    return static_cast<Holder<T>*>(it->second.get())->value;
  }

 private:
  friend class GameObject;
  friend class Component;
  friend class SharedTurn;

  struct HolderBase {
    virtual ~HolderBase() = default;
  };
  template <class T>
  struct Holder final : HolderBase {
    T value{};
  };
  struct SceneEntry {
    std::string name;
    SceneBuilder builder;
  };
  struct PendingDestroy {
    double due;
    std::uint64_t seq;
    Ref<GameObject> object;
    Ref<Component> component;
  };

  // Names and tags: one copy of each text for the whole run of the world.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  // A number for the text, the same for every object given it; an object keeps the number.
  std::uint32_t intern(std::string_view text);
  static constexpr std::uint32_t kUnknownText = UINT32_MAX;
  std::uint32_t known(std::string_view text) const;  // kUnknownText for a text no object was given
  const std::string& text(std::uint32_t number) const { return *textByNumber_[number]; }

  // Hooks.
  void registerComponent(Component& c);
  void resumeUpdates(Component& c);  // back into update() from the next pass on
  // The engine's empty update() (kNoUpdate) or lateUpdate() (kNoLateUpdate) ran for c's class.
  static constexpr unsigned kNoUpdate = 1;
  static constexpr unsigned kNoLateUpdate = 2;
  void noteQuietClass(const Component& c, unsigned quiet);
  void wake(GameObject& object);  // awake and onEnable where due, after construction or activation
  void enableComponent(Component& c);
  void disableComponent(Component& c);
  void activeChanged(GameObject& object);  // after activeInHierarchy changed
  void queueStart(Component& c);

  void runStarts();
  void runUpdates(bool late);
  void relist(bool late);  // resumed_ back into the update or the late update list
  void dispatchContact(const ContactEvent& e);
  void runDestructions();
  void destroyNow(GameObject& object);
  void destroyComponentNow(Component& c);
  void sweep();
  void loadPendingScene();
  void runOutsideWork();

  Time time_;
  Input input_;
  Physics physics_;
  Scheduler scheduler_{time_};
  Random random_;
  std::unique_ptr<SettingsStore> settings_;
  Resources resources_;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<Analytics> analytics_;
  std::unique_ptr<Digest> digest_;
  // The queue before the services: they go first, so nothing posts to a queue that is gone.
  MainThreadQueue mainThreadQueue_;
  std::unique_ptr<NetworkReachability> reachability_;
  std::unique_ptr<HttpClient> http_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<SocialClient> social_;
  std::unordered_map<std::type_index, std::unique_ptr<HolderBase>> globals_;

  std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> texts_;
  std::vector<const std::string*> textByNumber_;  // the keys of texts_, by their number
  std::uint32_t untagged_ = intern("Untagged");

  std::uint64_t nextObjectId_ = 1;
  std::uint64_t nextComponentId_ = 1;
  // In creation order; in blocks, so a board of millions neither keeps room for as many again
  // nor holds the old and the new array at once while it grows.
  std::deque<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> dead_;                      // destroyed since the last sweep
  // The components whose update() / lateUpdate() may do something this frame, in creation order
  // (destroyed ones stay until the sweep): a component leaves its list the first time the
  // engine's empty hook runs for it, and while it is disabled.
  std::vector<Component*> updaters_;
  std::vector<Component*> lateUpdaters_;
  std::unordered_map<const void*, unsigned> quietClasses_;  // by the class a component was made as
  std::vector<Component*> resumed_;  // enabled or resumed, to go back into those lists
  std::uint64_t transformClock_ = 0;  // stamps of GameObject::transformStamp
  // Components waiting for start(); the sweep takes out those destroyed before it.
  std::vector<Component*> startQueue_;
  std::vector<PendingDestroy> destroyQueue_;
  std::uint64_t nextDestroySeq_ = 1;
  bool needsSweep_ = false;

  void abandonConstruction();  // the build threw: what it made is live, nothing wakes
  void endConstruction();      // the outermost build ended: everything it made wakes
  int constructionDepth_ = 0;
  std::vector<GameObject*> constructed_;
  std::vector<GameObject*> spareBatch_;

  std::map<std::string, TemplateBuilder, std::less<>> templates_;
  std::map<int, SceneEntry> scenes_;
  int activeScene_ = -1;
  std::string activeSceneName_;
  int pendingScene_ = -1;
  bool inFrame_ = false;
  bool firstFrameDone_ = false;
  bool sceneJustLoaded_ = false;
  std::vector<std::unique_ptr<Component>> componentGraveyard_;
};

}  // namespace engine
