#include <gtest/gtest.h>

#include "engine/World.h"

using engine::GameObject;
using engine::Vec3;

namespace {

bool near(const Vec3& a, const Vec3& b) { return glm::length(a - b) < 1e-4f; }

TEST(Transform, ChildrenFollowTheirParentAndReparentingKeepsTheWorldPlace) {
  engine::World world;
  GameObject& parent = world.createObject("parent");
  GameObject& child = world.createObject("child", &parent);
  parent.setPosition({10.f, 0.f, 0.f});
  parent.setRotation(engine::fromEulerDegrees({0.f, 90.f, 0.f}));
  parent.setLocalScale({2.f, 2.f, 2.f});
  child.setLocalPosition({0.f, 0.f, 1.f});
  EXPECT_TRUE(near(child.position(), {12.f, 0.f, 0.f})) << "forward of a parent turned right, scaled 2";
  EXPECT_TRUE(near(child.forward(), {1.f, 0.f, 0.f}));

  child.setPosition({0.f, 5.f, 0.f});
  EXPECT_TRUE(near(child.position(), {0.f, 5.f, 0.f}));

  GameObject& other = world.createObject("other");
  other.setPosition({-3.f, 0.f, 0.f});
  child.setParent(&other);
  EXPECT_TRUE(near(child.position(), {0.f, 5.f, 0.f}));
  EXPECT_TRUE(near(child.lossyScale(), {2.f, 2.f, 2.f}));
  EXPECT_EQ(parent.childCount(), 0u);
  EXPECT_EQ(&other.child(0), &child);

  child.setParent(&child);  // a cycle is refused
  EXPECT_EQ(child.parent(), &other);
  world.createObject("grandchild", &child);
  EXPECT_NE(other.findChild("child/grandchild"), nullptr);
  EXPECT_EQ(other.findChild("child/nothing"), nullptr);
}

TEST(Transform, LookAtAndLocalTurns) {
  engine::World world;
  GameObject& o = world.createObject("o");
  o.setPosition({1.f, 0.f, 1.f});
  o.lookAt({1.f, 0.f, 5.f});
  EXPECT_TRUE(near(o.forward(), {0.f, 0.f, 1.f}));
  o.lookAt({-3.f, 0.f, 1.f});
  EXPECT_TRUE(near(o.forward(), {-1.f, 0.f, 0.f}));
  o.rotateLocal(engine::kUp, 180.f);
  EXPECT_TRUE(near(o.forward(), {1.f, 0.f, 0.f}));
}

}  // namespace
