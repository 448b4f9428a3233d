/*
 * Pins down how a GameObject's local and world transforms stay in step. The first test moves and
 * reparents a child and checks its world values, the second covers facing a point and turning
 * about an axis. The third lets objects follow a SharedTurn, which replaces their world rotation.
 * The values are read straight after the writes, with no frame run in between.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/World.h"

using engine::GameObject;
using engine::Vec3;

namespace {

// The tolerance is an absolute distance, which suits the small coordinates used here.
bool near(const Vec3& a, const Vec3& b) { return glm::length(a - b) < 1e-4f; }

TEST(Transform, ChildrenFollowTheirParentAndReparentingKeepsTheWorldPlace) {
  engine::World world;
  GameObject& parent = world.createObject("parent");
  GameObject& child = world.createObject("child", &parent);
  parent.setPosition({10.f, 0.f, 0.f});
  parent.setRotation(engine::fromEulerDegrees({0.f, 90.f, 0.f}));
  parent.setLocalScale({2.f, 2.f, 2.f});
  child.setLocalPosition({0.f, 0.f, 1.f});
  // Scaling (0, 0, 1) by 2 gives (0, 0, 2), the 90 degree turn about y takes that to (2, 0, 0),
  // and adding the parent's x of 10 gives 12.
  EXPECT_TRUE(near(child.position(), {12.f, 0.f, 0.f})) << "forward of a parent turned right, scaled 2";
  EXPECT_TRUE(near(child.forward(), {1.f, 0.f, 0.f}));

  child.setPosition({0.f, 5.f, 0.f});
  EXPECT_TRUE(near(child.position(), {0.f, 5.f, 0.f}));

  GameObject& other = world.createObject("other");
  other.setPosition({-3.f, 0.f, 0.f});
  child.setParent(&other);
  EXPECT_TRUE(near(child.position(), {0.f, 5.f, 0.f}));
  // The new parent has scale 1, so the 2 that came from the old parent has to move into the
  // child's own scale.
  EXPECT_TRUE(near(child.lossyScale(), {2.f, 2.f, 2.f}));
  EXPECT_EQ(parent.childCount(), 0u);
  EXPECT_EQ(&other.child(0), &child);

  child.setParent(&child);  // a cycle is refused
  EXPECT_EQ(child.parent(), &other);
  world.createObject("grandchild", &child);
  // The path starts below the object searched, so it leaves out "other" itself.
  EXPECT_NE(other.findChild("child/grandchild"), nullptr);
  EXPECT_EQ(other.findChild("child/nothing"), nullptr);
}

TEST(Transform, LookAtAndLocalTurns) {
  engine::World world;
  GameObject& o = world.createObject("o");
  o.setPosition({1.f, 0.f, 1.f});
  o.lookAt({1.f, 0.f, 5.f});
  EXPECT_TRUE(near(o.forward(), {0.f, 0.f, 1.f}));
  // From (1, 0, 1) the target lies 4 units along -x, and forward is that direction at unit length.
  o.lookAt({-3.f, 0.f, 1.f});
  EXPECT_TRUE(near(o.forward(), {-1.f, 0.f, 0.f}));
  o.rotateLocal(engine::kUp, 180.f);
  EXPECT_TRUE(near(o.forward(), {1.f, 0.f, 0.f}));
}

// q and -q are the same rotation, hence the absolute value. For unit quaternions the dot product
// is the cosine of half the angle between them, so the limit allows about 0.16 degrees.
bool sameTurn(const engine::Quat& a, const engine::Quat& b) { return std::abs(glm::dot(a, b)) > 1.f - 1e-6f; }

// Followers of a shared turn show it in world space under any parent, turn with every new one
// when read, and keep what they showed once they follow none.
TEST(Transform, FollowersOfASharedTurnShowItWhateverTheirParentsDo) {
  engine::World world;
  engine::SharedTurn turn(world);
  GameObject& parent = world.createObject("parent");
  parent.setRotation(engine::fromEulerDegrees({0.f, 70.f, 0.f}));
  GameObject& under = world.createObject("under", &parent);
  GameObject& alone = world.createObject("alone");
  GameObject& child = world.createObject("child", &under);
  child.setLocalPosition({0.f, 0.f, 1.f});
  const engine::Quat own = engine::fromEulerDegrees({10.f, 0.f, 0.f});
  alone.setRotation(own);
  under.followTurn(&turn);
  alone.followTurn(&turn);
  EXPECT_TRUE(sameTurn(alone.rotation(), own)) << "a turn never set leaves its own";

  const engine::Quat first = engine::fromEulerDegrees({-40.f, 25.f, 0.f});
  turn.set(first);
  for (const GameObject* o : {&under, &alone}) EXPECT_TRUE(sameTurn(o->rotation(), first)) << o->name();
  // The offset is turned by the shared turn alone; the parent's 70 degrees must not show in it.
  EXPECT_TRUE(near(child.position(), parent.position() + first * Vec3(0.f, 0.f, 1.f))) << "its children go with it";

  // The parent turns: the follower still shows the shared turn; a new turn reaches everyone, and
  // the stamp of what moved tells of it.
  const std::uint64_t before = child.transformStamp();
  parent.setRotation(engine::fromEulerDegrees({0.f, -30.f, 15.f}));
  EXPECT_TRUE(sameTurn(under.rotation(), first));
  const engine::Quat second = engine::fromEulerDegrees({-80.f, 0.f, 0.f});
  turn.set(second);
  EXPECT_GT(child.transformStamp(), before);
  // The child follows no turn itself, so reading it has to bring its parent "under" up to date
  // first.
  EXPECT_TRUE(sameTurn(child.rotation(), second)) << "read through a child first";
  EXPECT_TRUE(sameTurn(under.rotation(), second));
  EXPECT_TRUE(sameTurn(alone.localRotation(), second));
  const std::uint64_t settled = alone.transformStamp();
  turn.set(second);
  EXPECT_EQ(alone.transformStamp(), settled) << "the same turn again changes nothing";

  // Its own turn gives way to the shared one; once it follows none, it keeps what it had.
  alone.setRotation(own);
  EXPECT_TRUE(sameTurn(alone.rotation(), second));
  // From here it keeps the second turn, neither going back to its own nor taking the next one set.
  alone.followTurn(nullptr);
  turn.set(first);
  EXPECT_TRUE(sameTurn(alone.rotation(), second));
  EXPECT_TRUE(sameTurn(under.rotation(), first));
  alone.setRotation(own);
  EXPECT_TRUE(sameTurn(alone.rotation(), own));
}

}  // namespace
