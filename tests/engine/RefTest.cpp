// References that empty when their target goes, and lifetimes kept for handlers: both must tell a
// gone target from whatever takes its memory, or its place in the table of counts, afterwards.

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "engine/Rendering.h"
#include "engine/World.h"

namespace {

using engine::Component;
using engine::GameObject;
using engine::Ref;
using engine::World;

// Length of one frame in seconds, passed to each step.
constexpr float kDt = 1.f / 30.f;

class Marker : public Component {
 public:
  // Set only by the thread test, which reads it back through a Ref to see that the Ref still
  // reaches the marker it was made for.
  int value = 0;
};

// The old Refs are read only after fifty new objects with markers exist, because a Ref that went
// by address alone could by then find a live object there and seem full again.
TEST(Ref, ARefToAGoneTargetStaysEmptyWhenItsMemoryAndCountAreTakenAgain) {
  World world;
  std::vector<Ref<GameObject>> gone;
  std::vector<Ref<Marker>> goneMarkers;
  std::vector<GameObject*> first;
  for (int i = 0; i < 50; ++i) {
    GameObject& o = world.createObject("first");
    goneMarkers.emplace_back(&o.addComponent<Marker>());
    gone.emplace_back(&o);
    first.push_back(&o);
  }
  const Ref<GameObject> copied = gone[7];
  // These raw pointers are good only up to the step below, which ends the frame and destroys the
  // objects; after it only the Refs are asked.
  for (GameObject* o : first) world.destroy(*o);
  EXPECT_TRUE(copied) << "still there until the end of the frame";
  world.step(kDt);

  // What is made next takes the memory and the counts the first ones gave back.
  std::vector<Ref<GameObject>> fresh;
  std::vector<Ref<Marker>> freshMarkers;
  for (int i = 0; i < 50; ++i) {
    GameObject& o = world.createObject("second");
    freshMarkers.emplace_back(&o.addComponent<Marker>());
    fresh.emplace_back(&o);
  }
  for (int i = 0; i < 50; ++i) {
    EXPECT_FALSE(gone[i]) << i;
    EXPECT_FALSE(goneMarkers[i]) << i;
    ASSERT_TRUE(fresh[i]) << i;
    EXPECT_EQ(fresh[i]->name(), "second");
    ASSERT_TRUE(freshMarkers[i]) << i;
    EXPECT_EQ(&freshMarkers[i]->gameObject(), fresh[i].get());
    EXPECT_FALSE(gone[i] == fresh[i]) << "an empty Ref equals no live one";
  }
  EXPECT_FALSE(copied);
  // The two were made for different objects, so equality goes by what a Ref reaches now.
  EXPECT_TRUE(gone[3] == gone[4]) << "empty Refs are equal";
  const Ref<Component> widened = freshMarkers[0];
  EXPECT_EQ(widened.get(), freshMarkers[0].get());
}

TEST(Ref, RefsEmptyWithTheirTargetWhicheverWayItGoes) {
  World world;
  GameObject& root = world.createObject("root");
  GameObject& child = world.createObject("child", &root);
  Marker& onChild = child.addComponent<Marker>();
  GameObject& other = world.createObject("other");
  Marker& alone = other.addComponent<Marker>();
  auto& slab = other.addComponent<engine::Renderer>("slab");
  engine::Renderer& face = slab.addOverlay("face");

  const Ref<GameObject> toChild = &child;
  const Ref<Marker> toOnChild = &onChild;
  const Ref<Marker> toAlone = &alone;
  const Ref<engine::Renderer> toFace = &face;
  const Ref<GameObject> toOther = &other;

  world.destroy(root);  // takes its children and their components along
  world.destroy(alone);  // a component by itself
  // One step carries out both requests. The object named other loses only its marker, so its
  // renderer and overlay must still be reachable.
  world.step(kDt);
  EXPECT_FALSE(toChild);
  EXPECT_FALSE(toOnChild);
  EXPECT_FALSE(toAlone);
  EXPECT_TRUE(toOther) << "its object stays";
  EXPECT_TRUE(toFace);

  world.destroy(other);
  world.step(kDt);
  EXPECT_FALSE(toOther);
  EXPECT_FALSE(toFace) << "an overlay goes with its renderer";

  // No world owns this marker, so it goes the moment reset deletes it, and the Ref empties without
  // a step.
  std::unique_ptr<Marker> loose = std::make_unique<Marker>();
  const Ref<Marker> toLoose = loose.get();
  EXPECT_TRUE(toLoose) << "a component on no object can be referred to";
  loose.reset();
  EXPECT_FALSE(toLoose);
}

// The handles are kept past the end of their holders, and alive is read through the handle, not
// through the object, which is gone by then.
TEST(Ref, ALifetimeReadsAsGoneOnceItsHolderIsDestroyedAndAFreshHolderGetsAFreshOne) {
  World world;
  GameObject& o = world.createObject("o");
  Marker& m = o.addComponent<Marker>();
  const auto objectLife = o.lifetime();
  const auto componentLife = m.lifetime();
  EXPECT_EQ(o.lifetime(), objectLife) << "one per holder";
  EXPECT_TRUE(objectLife->alive);
  EXPECT_TRUE(componentLife->alive);
  world.destroy(o);
  EXPECT_TRUE(objectLife->alive) << "until the end of the frame";
  world.step(kDt);
  EXPECT_FALSE(objectLife->alive);
  EXPECT_FALSE(componentLife->alive);

  GameObject& next = world.createObject("next");
  const auto nextLife = next.addComponent<Marker>().lifetime();
  EXPECT_TRUE(nextLife->alive);
  // The old handle is still held here, so the new marker must have been given another one.
  EXPECT_NE(nextLife, componentLife);
  EXPECT_FALSE(componentLife->alive);
  world.destroy(next);
  world.step(kDt);
  EXPECT_FALSE(nextLife->alive);
}

// Worlds on other threads take and give back places in the one table of counts at the same time.
TEST(Ref, WorldsOnSeveralThreadsKeepTheirRefsApart) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 40;
  // One slot per thread: each thread writes only its own, so no lock is needed, and the slots are
  // read after the joins.
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &wrong] {
      World world;
      for (int round = 0; round < kRounds; ++round) {
        std::vector<Ref<Marker>> refs;
        std::vector<GameObject*> made;
        for (int i = 0; i < 50; ++i) {
          GameObject& o = world.createObject("o");
          Marker& m = o.addComponent<Marker>();
          // Unique within a thread, since i stays below 100: round 3 with i 7 gives 307.
          m.value = round * 100 + i;
          refs.emplace_back(&m);
          made.push_back(&o);
        }
        // Only the even ones go, so the survivors are mixed with the gone: at i 6 the Ref must be
        // empty, at i 7 it must reach its marker.
        for (int i = 0; i < 50; i += 2) world.destroy(*made[i]);
        world.step(kDt);
        for (int i = 0; i < 50; ++i) {
          const bool shouldLive = i % 2 == 1;
          // The value is read only when the Ref is full as expected, so an empty one is counted
          // and not followed.
          if (static_cast<bool>(refs[i]) != shouldLive) ++wrong[t];
          else if (shouldLive && refs[i]->value != round * 100 + i) ++wrong[t];
        }
        for (int i = 1; i < 50; i += 2) world.destroy(*made[i]);
        world.step(kDt);
        for (const auto& r : refs)
          if (r) ++wrong[t];
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
}

}  // namespace
