/*
 * Registers scenes as setup functions, steps a World by hand and checks what a scene load removes,
 * what it keeps and which hooks it lets through. A call to loadScene only asks; a step carries the
 * load out, so the tests step before they look. Where the order or number of hooks matters,
 * components write to a Journal. That journal is declared before the world, because hooks may
 * still write to it while the world is torn down.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "engine/HeadlessRuntime.h"

using engine::GameObject;
using engine::World;
using testing_support::Journal;
using testing_support::Recorder;
using testing_support::Script;

namespace {

constexpr float kDt = 1.f / 30.f;

// Reached by type through globals: the old scene sets level to 7, and the setup of p1 reads it
// back.
struct ProcessValues {
  int level = 0;
  std::string loaded;
};

TEST(Scenes, ALoadReplacesEveryObjectAfterTheFrameButKeepsProcessWideValues) {
  Journal j;
  World world;
  engine::Ref<GameObject> menuObject;
  world.registerScene(0, "StartMenuScene", [&](World& w) {
    GameObject& o = w.createObject("menu");
    o.addComponent<Recorder>(j, "menu");
    w.createObject("menu-child", &o);
    menuObject = &o;
    auto& s = w.createObject("button").addComponent<Script>();
    s.onUpdate = [&](Script& self) {
      if (self.world().time().frame == 3) {
        self.world().globals<ProcessValues>().level = 7;
        self.world().loadScene("p1");
        j.add("load asked");
      }
    };
    w.registerTemplate("menu-only", [](World& ww) -> GameObject& { return ww.createObject("x"); });
  });
  world.registerScene(1, "p1", [&](World& w) {
    w.createObject("board").addComponent<Recorder>(j, "board");
    w.globals<ProcessValues>().loaded = "p1 saw level " + std::to_string(w.globals<ProcessValues>().level);
  });

  world.loadScene(0);
  world.step(kDt);
  EXPECT_EQ(world.activeSceneName(), "StartMenuScene");
  world.step(kDt);
  world.step(kDt);  // frame 3 asks for the load

  // The old scene finished its frame: its lateUpdate ran after the request, then it was torn down.
  EXPECT_GT(j.lastIndexOf("menu.lateUpdate"), j.indexOf("load asked"));
  // indexOf gives -1 for a missing line, so this also fails if onDestroy was never called.
  EXPECT_LT(j.lastIndexOf("menu.lateUpdate"), j.indexOf("menu.onDestroy"));
  EXPECT_EQ(j.count("menu.onDestroy"), 1);
  EXPECT_EQ(world.activeSceneName(), "p1");
  EXPECT_EQ(world.activeSceneNumber(), 1);
  EXPECT_FALSE(menuObject);
  EXPECT_EQ(world.find("menu-child"), nullptr);
  EXPECT_EQ(world.objectCount(), 1u);
  EXPECT_FALSE(world.hasTemplate("menu-only")) << "templates belong to their scene";
  EXPECT_EQ(world.globals<ProcessValues>().level, 7);
  EXPECT_EQ(world.globals<ProcessValues>().loaded, "p1 saw level 7");

  // Frame 3 ended with p1 built; frame 4 is the first that p1 runs, and frame 5 is one step of
  // 1/30 s later.
  world.step(kDt);
  EXPECT_EQ(j.count("board.start"), 1);
  EXPECT_DOUBLE_EQ(world.time().timeSinceSceneLoad(), 0.0) << "the first frame of a scene is its time 0";
  world.step(kDt);
  EXPECT_NEAR(world.time().timeSinceSceneLoad(), kDt, 1e-6);
}

TEST(Scenes, PendingCallsAndRoutinesOfTheOldSceneDoNotSurvive) {
  World world;
  bool ran = false;
  world.registerScene(0, "a", [&](World& w) {
    auto& s = w.createObject("s").addComponent<Script>();
    s.onStart = [&](Script& self) { self.invoke("late", 1.f, [&] { ran = true; }); };
  });
  world.registerScene(1, "b", [](World&) {});
  world.loadScene(0);
  world.step(kDt);
  world.loadScene(1);
  // The call asks for a delay of 1 s, which is 30 frames; 60 steps leave ample time for one that
  // survived the load to show itself.
  for (int i = 0; i < 60; ++i) world.step(kDt);
  EXPECT_FALSE(ran);
  EXPECT_EQ(world.scheduler().pendingCalls(), 0u);
}

TEST(Scenes, UnknownScenesAreRefused) {
  World world;
  world.registerScene(0, "a", [](World&) {});
  EXPECT_THROW(world.loadScene(5), std::out_of_range);
  EXPECT_THROW(world.loadScene("nope"), std::out_of_range);
  // A refused request must leave nothing waiting for a later step to load.
  EXPECT_FALSE(world.sceneLoadPending());
}

}  // namespace

namespace {

TEST(Scenes, TearingDownAScenePutsNoContactCallbacksThrough) {
  Journal j;
  World world;
  world.registerScene(0, "board", [&](World& w) {
    GameObject& tile = w.createObject("tile");
    tile.addComponent<engine::BoxCollider>().size = {3.4f, 0.2f, 3.4f};
    tile.addComponent<Recorder>(j, "tile").recordUpdates = false;
    GameObject& hero = w.createObject("hero");
    // The tile's top is at 0.1, half its thickness, so this centre leaves 0.5 for the lower half
    // of the hero's box.
    hero.setPosition({0.f, 0.6f, 0.f});
    hero.addComponent<engine::BoxCollider>();
    hero.addComponent<engine::Body>();
    hero.addComponent<Recorder>(j, "hero").recordUpdates = false;
  });
  world.registerScene(1, "empty", [](World&) {});
  world.loadScene(0);
  for (int i = 0; i < 10; ++i) world.step(kDt);
  // The contact must exist before the load, or the zero count of end lines below would prove
  // nothing.
  ASSERT_EQ(j.count("tile.begin:hero"), 1);
  world.loadScene(1);
  world.step(kDt);
  EXPECT_EQ(j.count("tile.end:hero") + j.count("hero.end:tile"), 0)
      << "a scene load is not the hero leaving its tile";
  // Shows that the hero was torn down and that its hooks still reached the journal.
  EXPECT_EQ(j.count("hero.onDestroy"), 1);
}

}  // namespace
