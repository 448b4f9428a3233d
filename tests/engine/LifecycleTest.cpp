#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Recorder.h"
#include "engine/HeadlessRuntime.h"

using engine::GameObject;
using engine::World;
using testing_support::Journal;
using testing_support::Recorder;
using testing_support::Script;

namespace {

constexpr float kDt = 1.f / 30.f;

TEST(Lifecycle, FrameOrderIsStartContactsUpdateCallsRoutinesLateUpdate) {
  Journal j;
  World world;
  world.construct([&] {
    GameObject& floor = world.createObject("floor");
    floor.addComponent<engine::BoxCollider>().size = {10.f, 1.f, 10.f};
    floor.addComponent<Recorder>(j, "floor").recordUpdates = false;
    GameObject& box = world.createObject("box");
    box.setPosition({0.f, 0.9f, 0.f});  // already within reach of the floor: the contact begins in frame 1
    box.addComponent<engine::BoxCollider>();
    box.addComponent<engine::Body>();
    auto& s = box.addComponent<Script>();
    s.onStart = [&](Script& self) {
      j.add("box.start");
      self.invoke("call", 0.f, [&] { j.add("box.call"); });
      self.startRoutine([](Journal& jj) -> engine::Routine {
        co_await engine::nextFrame();
        jj.add("box.routine");
      }(j));
    };
    s.onUpdate = [&](Script&) { j.add("box.update"); };
    s.onLateUpdate = [&](Script&) { j.add("box.lateUpdate"); };
  });
  world.step(kDt);
  world.step(kDt);

  const int start = j.indexOf("box.start");
  const int update = j.indexOf("box.update");
  const int call = j.indexOf("box.call");
  const int late = j.indexOf("box.lateUpdate");
  ASSERT_GE(start, 0);
  EXPECT_LT(start, update);
  EXPECT_LT(update, call) << "delayed calls run after update";
  EXPECT_LT(call, late) << "lateUpdate runs last";
  const int contact = j.indexOf("floor.begin:box");
  ASSERT_GE(contact, 0) << "the body resting on the floor touches it";
  EXPECT_LT(start, contact);
  EXPECT_LT(contact, update) << "contact callbacks come before update";

  // Frame 2: the routine that waited a frame resumes after update and before lateUpdate.
  std::vector<std::string> second(j.lines.begin() + late + 1, j.lines.end());
  ASSERT_EQ(second, (std::vector<std::string>{"box.update", "box.routine", "box.lateUpdate"}));
}

TEST(Lifecycle, StartRunsOnceBeforeTheFirstUpdateAlsoForObjectsMadeDuringAFrame) {
  Journal j;
  World world;
  world.registerTemplate("child", [&](World& w) -> GameObject& {
    GameObject& o = w.createObject("spawned");
    o.addComponent<Recorder>(j, "spawned");
    return o;
  });
  int frame = 0;
  world.construct([&] {
    auto& s = world.createObject("spawner").addComponent<Script>();
    s.onUpdate = [&](Script&) {
      if (++frame == 2) {
        j.add("instancing");
        world.instantiate("child", {1.f, 2.f, 3.f});
      }
    };
    s.onLateUpdate = [&](Script&) { j.add("spawner.lateUpdate"); };
  });
  for (int i = 0; i < 4; ++i) world.step(kDt);

  // awake and onEnable at once; no update or lateUpdate before start; start exactly once.
  const int inst = j.indexOf("instancing");
  ASSERT_GE(inst, 0);
  EXPECT_EQ(j.lines[static_cast<std::size_t>(inst) + 1], "spawned.awake");
  EXPECT_EQ(j.lines[static_cast<std::size_t>(inst) + 2], "spawned.onEnable");
  EXPECT_EQ(j.count("spawned.start"), 1);
  const int start = j.indexOf("spawned.start");
  EXPECT_LT(start, j.indexOf("spawned.update"));
  EXPECT_LT(start, j.indexOf("spawned.lateUpdate")) << "no lateUpdate in the frame it was made, before start";
  EXPECT_EQ(j.count("spawned.update"), 2);  // frames 3 and 4
  EXPECT_EQ(world.find("spawned")->position(), engine::Vec3(1.f, 2.f, 3.f));
}

TEST(Lifecycle, InactiveObjectsWakeOnFirstActivationAndDisableStopsUpdates) {
  Journal j;
  World world;
  GameObject* parent = nullptr;
  GameObject* child = nullptr;
  world.construct([&] {
    parent = &world.createObject("parent");
    child = &world.createObject("child", parent);
    child->addComponent<Recorder>(j, "c");
    parent->setActive(false);
  });
  world.step(kDt);
  EXPECT_TRUE(j.lines.empty()) << "nothing runs under an inactive parent, not even awake";
  EXPECT_FALSE(child->activeInHierarchy());

  parent->setActive(true);
  EXPECT_EQ(j.lines, (std::vector<std::string>{"c.awake", "c.onEnable"}));
  world.step(kDt);
  EXPECT_EQ(j.count("c.start"), 1);
  EXPECT_EQ(j.count("c.update"), 1);

  parent->setActive(false);
  EXPECT_EQ(j.lines.back(), "c.onDisable");
  world.step(kDt);
  EXPECT_EQ(j.count("c.update"), 1);

  parent->setActive(true);
  world.step(kDt);
  EXPECT_EQ(j.count("c.awake"), 1);
  EXPECT_EQ(j.count("c.start"), 1);
  EXPECT_EQ(j.count("c.onEnable"), 2);
  EXPECT_EQ(j.count("c.update"), 2);

  // A disabled component keeps its object but gets no updates.
  child->getComponent<Recorder>()->setEnabled(false);
  world.step(kDt);
  EXPECT_EQ(j.count("c.update"), 2);
  EXPECT_EQ(j.count("c.onDisable"), 2);
}

// Disabled components and those on inactive objects are out of the frame's passes; when they
// come back they are called in creation order again, once a pass, from their first frame back on.
TEST(Lifecycle, ComponentsBackFromBeingDisabledRejoinUpdatesInCreationOrder) {
  Journal j;
  World world;
  Recorder* b = nullptr;
  GameObject* cObject = nullptr;
  world.construct([&] {
    world.createObject("a").addComponent<Recorder>(j, "a");
    b = &world.createObject("b").addComponent<Recorder>(j, "b");
    cObject = &world.createObject("c");
    cObject->addComponent<Recorder>(j, "c");
  });
  const auto passes = [&j] {
    std::vector<std::string> out;
    for (const auto& line : j.lines)
      if (line.ends_with("pdate")) out.push_back(line);
    return out;
  };
  world.step(kDt);
  j.clear();

  b->setEnabled(false);
  cObject->setActive(false);
  world.step(kDt);
  world.step(kDt);
  EXPECT_EQ(passes(), (std::vector<std::string>{"a.update", "a.lateUpdate", "a.update", "a.lateUpdate"}));

  // Back in the reverse order of leaving, and b twice over within one frame.
  j.clear();
  cObject->setActive(true);
  b->setEnabled(true);
  b->setEnabled(false);
  b->setEnabled(true);
  world.step(kDt);
  EXPECT_EQ(passes(), (std::vector<std::string>{"a.update", "b.update", "c.update", "a.lateUpdate", "b.lateUpdate", "c.lateUpdate"}));

  // Disabled during the update pass, after its turn: its late update is skipped; enabled again
  // before the late pass, it has it.
  j.clear();
  auto& toggler = world.createObject("toggler").addComponent<testing_support::Script>();
  world.step(kDt);  // the new component starts
  j.clear();
  toggler.onUpdate = [&](testing_support::Script&) { b->setEnabled(false); };
  world.step(kDt);
  EXPECT_EQ(passes(), (std::vector<std::string>{"a.update", "b.update", "c.update", "a.lateUpdate", "c.lateUpdate"}));
  j.clear();
  toggler.onUpdate = [&](testing_support::Script&) { b->setEnabled(true); };
  world.step(kDt);
  EXPECT_EQ(passes(), (std::vector<std::string>{"a.update", "c.update", "a.lateUpdate", "b.lateUpdate", "c.lateUpdate"}));
}

// A component whose per-frame work comes and goes leaves the update pass while it has none.
class Pausing : public engine::Component {
 public:
  explicit Pausing(Journal& journal) : journal_(&journal) {}
  bool pauseNext = false;
  bool resumeRightAway = false;
  void wakeUp() { resumeUpdates(); }

 protected:
  void update() override {
    journal_->add("p.update");
    if (!pauseNext) return;
    pauseNext = false;
    pauseUpdates();
    if (resumeRightAway) resumeUpdates();
  }

 private:
  Journal* journal_;
};

// Per-frame hooks a class takes from a base between it and Component, or overrides in a final
// class, are called every frame; a class keeping the engine's empty ones is not.
struct CountsUpdates : engine::Component {
  int updates = 0;

 protected:
  void update() override { ++updates; }
};
struct TakesUpdateFromItsBase : CountsUpdates {};
struct CountsLateUpdates final : engine::Component {
  int lateUpdates = 0;

 protected:
  void lateUpdate() override { ++lateUpdates; }
};
struct FinalAndUpdating final : CountsUpdates {};

TEST(Lifecycle, HooksTakenFromABaseOrOverriddenInAFinalClassAreCalledEveryFrame) {
  World world;
  TakesUpdateFromItsBase* derived = nullptr;
  CountsLateUpdates* late = nullptr;
  FinalAndUpdating* sealed = nullptr;
  world.construct([&] {
    GameObject& o = world.createObject("o");
    derived = &o.addComponent<TakesUpdateFromItsBase>();
    late = &o.addComponent<CountsLateUpdates>();
    sealed = &o.addComponent<FinalAndUpdating>();
  });
  for (int i = 0; i < 3; ++i) world.step(kDt);
  EXPECT_EQ(derived->updates, 3);
  EXPECT_EQ(late->lateUpdates, 3);
  EXPECT_EQ(sealed->updates, 3);
  // Made during play, once the classes are known, they are called from their first frame too.
  TakesUpdateFromItsBase& another = world.createObject("p").addComponent<TakesUpdateFromItsBase>();
  world.step(kDt);
  world.step(kDt);
  EXPECT_EQ(another.updates, 2);
}

TEST(Lifecycle, APausedComponentGetsNoUpdatesUntilItResumesAndThenKeepsItsPlace) {
  Journal j;
  World world;
  Pausing* p = nullptr;
  world.construct([&] {
    world.createObject("a").addComponent<Recorder>(j, "a").recordUpdates = true;
    p = &world.createObject("p").addComponent<Pausing>(j);
    world.createObject("c").addComponent<Recorder>(j, "c");
  });
  const auto updates = [&j] {
    std::vector<std::string> out;
    for (const auto& line : j.lines)
      if (line.ends_with(".update")) out.push_back(line);
    return out;
  };
  world.step(kDt);
  j.clear();
  p->pauseNext = true;
  world.step(kDt);
  world.step(kDt);
  world.step(kDt);
  EXPECT_EQ(updates(), (std::vector<std::string>{"a.update", "p.update", "c.update", "a.update", "c.update", "a.update", "c.update"}));

  j.clear();
  p->wakeUp();
  p->wakeUp();  // once is enough: it is called once a pass
  world.step(kDt);
  world.step(kDt);
  EXPECT_EQ(updates(), (std::vector<std::string>{"a.update", "p.update", "c.update", "a.update", "p.update", "c.update"}));

  // Paused and resumed within one update: it stays, once.
  j.clear();
  p->pauseNext = true;
  p->resumeRightAway = true;
  world.step(kDt);
  world.step(kDt);
  EXPECT_EQ(updates(), (std::vector<std::string>{"a.update", "p.update", "c.update", "a.update", "p.update", "c.update"}));

  // Another of its class, made while it is paused, has its updates all the same.
  j.clear();
  p->pauseNext = true;
  p->resumeRightAway = false;
  world.step(kDt);
  auto& other = world.createObject("q").addComponent<Pausing>(j);
  world.step(kDt);
  world.step(kDt);
  EXPECT_EQ(updates(), (std::vector<std::string>{"a.update", "p.update", "c.update", "a.update", "c.update", "p.update", "a.update", "c.update", "p.update"}));
  world.destroy(other);
  p->wakeUp();
  world.step(kDt);

  // Disabled while paused and resumed: it waits for being enabled.
  j.clear();
  p->pauseNext = true;
  p->resumeRightAway = false;
  world.step(kDt);
  p->setEnabled(false);
  p->wakeUp();
  world.step(kDt);
  p->setEnabled(true);
  world.step(kDt);
  EXPECT_EQ(updates(), (std::vector<std::string>{"a.update", "p.update", "c.update", "a.update", "c.update", "a.update", "p.update", "c.update"}));
}

// A component made during a frame and destroyed at its end never starts, and nothing it left
// in the start queue outlives it.
TEST(Lifecycle, AComponentDestroyedBeforeItStartsNeverStarts) {
  Journal j;
  World world;
  auto& made = world.createObject("maker").addComponent<testing_support::Script>();
  made.onUpdate = [&](testing_support::Script&) {
    GameObject& late = world.createObject("late");
    late.addComponent<Recorder>(j, "late");
    world.destroy(late);
    made.onUpdate = nullptr;
  };
  world.step(kDt);
  world.step(kDt);
  world.step(kDt);
  EXPECT_EQ(j.count("late.awake"), 1);
  EXPECT_EQ(j.count("late.start"), 0);
  EXPECT_EQ(j.count("late.onDestroy"), 1);
  EXPECT_EQ(world.find("late"), nullptr);
}

TEST(Lifecycle, DestructionHappensAtTheEndOfTheDueFrameAndRefsEmpty) {
  Journal j;
  World world;
  GameObject* a = nullptr;
  GameObject* b = nullptr;
  world.construct([&] {
    a = &world.createObject("a");
    a->addComponent<Recorder>(j, "a");
    world.createObject("a-child", a).addComponent<Recorder>(j, "ac");
    b = &world.createObject("b");
    b->addComponent<Recorder>(j, "b");
  });
  engine::Ref<GameObject> refA = a;
  engine::Ref<Recorder> refB = b->getComponent<Recorder>();
  world.step(kDt);

  world.destroy(*a);
  world.destroy(*b, 0.5f);
  EXPECT_TRUE(refA) << "still there until the end of the frame";
  world.step(kDt);
  EXPECT_FALSE(refA);
  EXPECT_EQ(world.find("a-child"), nullptr) << "children go with their parent";
  EXPECT_EQ(j.count("a.onDestroy"), 1);
  EXPECT_EQ(j.count("ac.onDestroy"), 1);
  EXPECT_LT(j.indexOf("a.onDisable"), j.indexOf("a.onDestroy"));

  // b was asked for between frames 1 and 2, at t = 0: due at t = 0.5, the 16th frame.
  int frames = 0;
  while (refB) {
    world.step(kDt);
    ++frames;
    ASSERT_LT(frames, 100);
  }
  EXPECT_EQ(frames, 14);  // frames 3 to 16
  EXPECT_EQ(world.objectCount(), 0u);
}

// Objects going a few at a time, whole subtrees and single children, some destroyed twice, some
// made in the same frame: the world keeps the rest in creation order, finds only them, and lets
// the memory of the gone go (a Probe on each tells when its object's components are freed).
TEST(Lifecycle, DestroyedObjectsLeaveTheRestInCreationOrder) {
  struct Probe : engine::Component {
    explicit Probe(std::vector<std::string>& freed) : freed_(&freed) {}
    ~Probe() override { freed_->push_back(gameObject().name()); }
    std::vector<std::string>* freed_;
  };
  std::vector<std::string> freed;
  std::vector<std::string> expected;
  World world;
  std::vector<GameObject*> roots;
  for (int i = 0; i < 300; ++i) {
    GameObject& o = world.createObject("o" + std::to_string(i));
    o.addComponent<Probe>(freed);
    o.setTag(i % 2 == 0 ? "even" : "odd");
    expected.push_back(o.name());
    if (i % 10 == 0) {
      GameObject& child = world.createObject("c" + std::to_string(i), &o);
      child.addComponent<Probe>(freed);
      expected.push_back(child.name());
    }
    roots.push_back(&o);
  }
  const auto names = [&world] {
    std::vector<std::string> out;
    for (const GameObject* o : world.allObjects()) out.push_back(o->name());
    return out;
  };
  world.step(kDt);
  for (int round = 0; round < 6; ++round) {
    std::vector<std::string> gone;
    for (int i = round; i < 300; i += 7 + round) {
      GameObject* o = roots[static_cast<std::size_t>(i)];
      if (o == nullptr) continue;
      world.destroy(*o);
      if (i % 3 == 0) world.destroy(*o);  // asked twice: goes once
      gone.push_back(o->name());
      if (i % 10 == 0) gone.push_back("c" + std::to_string(i));
      roots[static_cast<std::size_t>(i)] = nullptr;
    }
    // Made in the frame of the destructions, at the end of the creation order.
    GameObject& late = world.createObject("late" + std::to_string(round));
    expected.push_back(late.name());
    std::erase_if(expected, [&](const std::string& n) { return std::find(gone.begin(), gone.end(), n) != gone.end(); });
    freed.clear();
    world.step(kDt);
    EXPECT_EQ(names(), expected) << "round " << round;
    std::sort(freed.begin(), freed.end());
    std::sort(gone.begin(), gone.end());
    EXPECT_EQ(freed, gone) << "round " << round;
    EXPECT_EQ(world.objectCount(), expected.size());
  }
  // What is left is still found by name and tag, in creation order.
  EXPECT_EQ(world.find("o0"), nullptr);
  EXPECT_EQ(world.find(expected.front()), world.allObjects().front());
  std::vector<std::string> oddLeft;
  for (const std::string& n : expected)
    if (n[0] == 'o' && std::stoi(n.substr(1)) % 2 == 1) oddLeft.push_back(n);
  std::vector<std::string> oddFound;
  for (const GameObject* o : world.findAllWithTag("odd")) oddFound.push_back(o->name());
  ASSERT_FALSE(oddLeft.empty());
  EXPECT_EQ(oddFound, oddLeft);
}

TEST(Lifecycle, FindSkipsInactiveObjectsAndLooksUpByTagAndName) {
  World world;
  world.construct([&] {
    auto& t1 = world.createObject("tile-1");
    t1.setTag("Piastrella");
    auto& t2 = world.createObject("tile-2");
    t2.setTag("Piastrella");
    auto& t3 = world.createObject("tile-3");
    t3.setTag("Piastrella");
    t3.setActive(false);
    world.createObject("camera").setTag("MainCamera");
  });
  EXPECT_EQ(world.findAllWithTag("Piastrella").size(), 2u);
  EXPECT_EQ(world.findWithTag("MainCamera")->name(), "camera");
  EXPECT_EQ(world.find("tile-2")->tag(), "Piastrella");
  EXPECT_EQ(world.find("tile-3"), nullptr);
  EXPECT_EQ(world.findWithTag("nothing"), nullptr);
}

// Names and tags are compared as texts, whatever object gave them first.
TEST(Lifecycle, NamesAndTagsAreFoundAsTheTextsTheyAre) {
  engine::World world;
  GameObject& a = world.createObject("tile");
  GameObject& b = world.createObject(std::string("ti") + "le");
  a.setTag("Piastrella");
  b.setTag(std::string("Piastr") + "ella");
  EXPECT_EQ(b.name(), "tile");
  EXPECT_EQ(world.findAllWithTag("Piastrella").size(), 2u);
  EXPECT_EQ(world.findWithTag("Nobody"), nullptr);
  EXPECT_EQ(world.find("nobody"), nullptr);
  b.setName("other");
  EXPECT_EQ(a.name(), "tile") << "renaming one leaves the others";
  EXPECT_EQ(world.find("other"), &b);
  b.setTag("Untagged");
  EXPECT_TRUE(b.compareTag("Untagged"));
  EXPECT_EQ(world.findWithTag("Piastrella"), &a);
  EXPECT_EQ(world.createObject("new").tag(), "Untagged");
}

TEST(Lifecycle, UnknownTemplateIsAClearError) {
  World world;
  EXPECT_THROW(world.instantiate("missing", {0.f, 0.f, 0.f}), std::out_of_range);
}

}  // namespace
