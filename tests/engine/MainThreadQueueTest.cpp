#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Recorder.h"
#include "engine/World.h"

using engine::GameObject;
using engine::MainThreadQueue;
using engine::World;
using testing_support::Journal;
using testing_support::Script;

namespace {

constexpr float kDt = 1.f / 30.f;

// A world with one component that notes each of its updates, so a test can tell where in the
// frame a handler ran.
struct QueueFixture : ::testing::Test {
  World world;
  Journal j;
  Script* script = nullptr;

  void SetUp() override {
    world.construct([&] { script = &world.createObject("script").addComponent<Script>(); });
    script->onUpdate = [this](Script&) { j.add("update@" + frame()); };
  }
  std::string frame() const { return std::to_string(world.time().frame); }
  MainThreadQueue& queue() { return world.mainThreadQueue(); }
  void post(std::string name) {
    queue().post([this, name] { j.add(name + "@" + frame()); });
  }
};

TEST_F(QueueFixture, HandlersFromOtherThreadsRunOnTheMainThreadInsideStepBeforeTheUpdatesInPostOrder) {
  constexpr int kPosters = 4;
  constexpr int kPerPoster = 2000;
  const std::thread::id mainId = std::this_thread::get_id();

  struct Run {
    int poster;
    int seq;
    std::uint64_t frame;
    std::size_t journalAt;  // journal lines before it: the updates of its frame must come later
  };
  std::vector<Run> runs;       // written by handlers only, so on the main thread only
  int offThread = 0;
  int outsideStep = 0;

  std::atomic<bool> go{false};
  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p)
    posters.emplace_back([&, p] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < kPerPoster; ++i) {
        queue().post([&, p, i] {
          if (std::this_thread::get_id() != mainId) ++offThread;
          if (!world.inFrame()) ++outsideStep;
          runs.push_back({p, i, world.time().frame, j.lines.size()});
        });
        if (i % 64 == 0) std::this_thread::yield();  // let frames pass while the posters post
      }
    });

  world.step(kDt);
  go = true;
  std::size_t ranBeforeStep = 0;
  bool ranBetweenFrames = false;
  for (int f = 0; f < 200000 && runs.size() < std::size_t{kPosters * kPerPoster}; ++f) {
    if (runs.size() != ranBeforeStep) ranBetweenFrames = true;
    world.step(kDt);
    ranBeforeStep = runs.size();
    std::this_thread::yield();
  }
  for (auto& t : posters) t.join();
  world.step(kDt);  // whatever the last posts left

  ASSERT_EQ(runs.size(), std::size_t{kPosters * kPerPoster});
  EXPECT_EQ(offThread, 0);
  EXPECT_EQ(outsideStep, 0);
  EXPECT_FALSE(ranBetweenFrames) << "nothing runs between two calls of step";

  std::vector<int> next(kPosters, 0);
  for (const Run& r : runs) {
    ASSERT_EQ(r.seq, next[static_cast<std::size_t>(r.poster)]) << "poster " << r.poster << " out of order";
    ++next[static_cast<std::size_t>(r.poster)];
    // The first update line written after the handler is its own frame's: it ran before them.
    ASSERT_LT(r.journalAt, j.lines.size());
    EXPECT_EQ(j.lines[r.journalAt], "update@" + std::to_string(r.frame));
  }
}

TEST_F(QueueFixture, AHandlerPostedWhileTheQueueDrainsRunsOnTheNextFrame) {
  world.step(kDt);  // frame 1
  queue().post([this] {
    j.add("first@" + frame());
    post("second");
  });
  // A handler that posts itself again runs once a frame and never holds the frame up.
  int echoes = 0;
  std::function<void()> echo = [&] {
    ++echoes;
    queue().post([&] { echo(); });
  };
  queue().post([&] { echo(); });
  j.clear();

  world.step(kDt);  // frame 2
  world.step(kDt);  // frame 3
  world.step(kDt);  // frame 4
  EXPECT_EQ(j.lines, (std::vector<std::string>{"first@2", "update@2", "second@3", "update@3", "update@4"}));
  EXPECT_EQ(echoes, 3);
}

TEST_F(QueueFixture, AHandlerWhoseOwnerIsGoneDoesNotRun) {
  struct Case {
    const char* what;
    std::function<void(World&, GameObject&)> meanwhile;
    bool runs;
  };
  const std::vector<Case> cases{
      {"owner left alone", [](World&, GameObject&) {}, true},
      {"owner deactivated (still alive)", [](World&, GameObject& o) { o.setActive(false); }, true},
      {"owner's component destroyed", [](World& w, GameObject& o) { w.destroy(*o.getComponent<Script>()); }, false},
      {"owner's object destroyed", [](World& w, GameObject& o) { w.destroy(o); }, false},
      {"owner's parent destroyed", [](World& w, GameObject& o) { w.destroy(*o.parent()); }, false},
      {"scene replaced", [](World& w, GameObject&) { w.loadScene("next"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    bool ownedRan = false;
    bool unownedRan = false;
    w.registerScene(0, "first", [&](World& ww) {
      GameObject& parent = ww.createObject("parent");
      GameObject& owner = ww.createObject("owner", &parent);
      // In its second frame the component asks for something, then its owner goes in that frame.
      owner.addComponent<Script>().onUpdate = [&](Script& self) {
        if (self.world().time().frame != 2) return;
        self.world().mainThreadQueue().post(self, [&] { ownedRan = true; });
        self.world().mainThreadQueue().post([&] { unownedRan = true; });
        c.meanwhile(self.world(), owner);
      };
    });
    w.registerScene(1, "next", [](World& ww) { ww.createObject("other"); });
    w.loadScene(0);
    for (int f = 0; f < 4; ++f) w.step(kDt);
    EXPECT_EQ(ownedRan, c.runs);
    EXPECT_TRUE(unownedRan) << "a handler that belongs to nobody always runs, across a scene load too";
  }
}

TEST_F(QueueFixture, AnExceptionFromAHandlerReachesTheCallerOfStepAndTheRestRunNextFrameFirst) {
  world.step(kDt);  // frame 1
  post("a");
  queue().post([] { throw std::runtime_error("reply handler failed"); });
  post("c");
  post("d");
  j.clear();

  EXPECT_THROW(world.step(kDt), std::runtime_error);  // frame 2 stops there, as for a routine
  EXPECT_EQ(j.lines, (std::vector<std::string>{"a@2"}));
  EXPECT_EQ(queue().pending(), 2u);
  EXPECT_FALSE(world.inFrame());

  post("e");  // posted after the failure: behind those that waited
  world.step(kDt);
  EXPECT_EQ(j.lines, (std::vector<std::string>{"a@2", "c@3", "d@3", "e@3", "update@3"}));
}

TEST(MainThreadQueue, DrainsOnlyOnItsOwnThreadAndNotInsideAHandler) {
  MainThreadQueue queue;
  int ran = 0;
  queue.post([&] { ++ran; });

  std::string offThread;
  std::thread other([&] {
    try {
      queue.drain();
    } catch (const std::logic_error& e) {
      offThread = e.what();
    }
  });
  other.join();
  EXPECT_NE(offThread, "") << "a drain off the main thread is refused";
  EXPECT_EQ(ran, 0);

  queue.post([&] {
    queue.post([&] { ++ran; });
    queue.drain();  // nested: does nothing
    ++ran;
  });
  queue.drain();
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(queue.pending(), 1u);

  // Handlers may hold what cannot be copied; clear() destroys them unrun.
  auto token = std::make_shared<int>(7);
  const std::weak_ptr<int> watch = token;
  queue.post([owned = std::make_unique<std::shared_ptr<int>>(std::move(token))] { ADD_FAILURE() << "cleared"; });
  queue.clear();
  EXPECT_EQ(queue.pending(), 0u);
  EXPECT_TRUE(watch.expired());
}

}  // namespace
