/*
 * Casts rays through worlds of axis-aligned boxes and checks which collider is hit, at what
 * distance and on which face. Small scenes with hand-worked distances cover the range limit,
 * ignored and inactive boxes, ties and moved objects; a random scene then compares raycast with a
 * brute-force search, and a large board adds falling crates. Some tests cast straight after
 * building a World, while others use HeadlessRuntime to step frames, since a later move by code
 * reaches rays only through a step or syncTransforms.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"
#include "engine/HeadlessRuntime.h"

namespace physics_test {
namespace {

using engine::HeadlessRuntime;
using engine::RayHit;

// Three unit boxes along +x at 2, 5 and 8, registered farthest first.
class PhysicsRayLine : public ::testing::Test {
 protected:
  // With the farthest box registered first, a cast that simply returned the first box it met in
  // registration order would fail.
  PhysicsRayLine() {
    far_ = &makeStatic(w_, "far", {8.f, 0.f, 0.f}, Vec3(1.f));
    mid_ = &makeStatic(w_, "mid", {5.f, 0.f, 0.f}, Vec3(1.f));
    near_ = &makeStatic(w_, "near", {2.f, 0.f, 0.f}, Vec3(1.f));
  }
  // The direction has length 2 on purpose: the distance must still come out in world units, so the
  // near face at 2 - 0.5 reads 1.5 and not 0.75.
  std::optional<RayHit> cast(float maxDistance, const GameObject* ignore = nullptr, Vec3 origin = Vec3(0.f)) {
    return w_.physics().raycast(origin, {2.f, 0.f, 0.f}, maxDistance,
                                ignore ? ignore->getComponent<BoxCollider>() : nullptr);
  }
  World w_;
  // The world owns these objects; the pointers stay good because no test in this fixture destroys
  // one.
  GameObject* far_;
  GameObject* mid_;
  GameObject* near_;
};

TEST_F(PhysicsRayLine, NearestFirstIgnoredSkippedNothingBeyondTheMaximum) {
  struct Case {
    float maxDistance;
    GameObject* ignore;
    const char* hits;  // nullptr: nothing
    float distance;
  };
  // The near faces lie at 1.5, 4.5 and 7.5. With the nearest box ignored, a maximum of 4.4
  // therefore ends just short of the middle one.
  const Case cases[] = {
      {100.f, nullptr, "near", 1.5f},
      {std::numeric_limits<float>::infinity(), nullptr, "near", 1.5f},
      {1.5f, nullptr, "near", 1.5f},  // the maximum is inclusive
      {1.49f, nullptr, nullptr, 0.f},
      {100.f, near_, "mid", 4.5f},
      {4.4f, near_, nullptr, 0.f},
      {100.f, mid_, "near", 1.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "max " << c.maxDistance << " ignoring "
                                      << (c.ignore ? c.ignore->name() : std::string("nothing")));
    const auto hit = cast(c.maxDistance, c.ignore);
    if (!c.hits) {
      // The message is built only when the expectation fails, which is when hit holds a value, so
      // reading it there is valid.
      EXPECT_FALSE(hit.has_value()) << "hit " << hit->object->name();
      continue;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object->name(), c.hits);
    EXPECT_EQ(hit->collider, hit->object->getComponent<BoxCollider>());
    EXPECT_NEAR(hit->distance, c.distance, 1e-5f);
    // The ray starts at the world origin and runs along +x, so the x of the hit point equals the
    // distance.
    EXPECT_NEAR(hit->point.x, c.distance, 1e-5f);
    EXPECT_EQ(hit->normal, Vec3(-1.f, 0.f, 0.f));
  }
}

TEST_F(PhysicsRayLine, StartingInsideABoxPassesOutOfItStartingOnItsFaceHitsIt) {
  // The near box spans 1.5 to 2.5 in x, so 2.2 is inside it and the next face entered belongs to
  // the middle box.
  const auto inside = cast(100.f, nullptr, {2.2f, 0.1f, 0.f});
  ASSERT_TRUE(inside.has_value());
  EXPECT_EQ(inside->object, mid_);
  const auto onFace = cast(100.f, nullptr, {1.5f, 0.f, 0.f});
  ASSERT_TRUE(onFace.has_value());
  EXPECT_EQ(onFace->object, near_);
  EXPECT_FLOAT_EQ(onFace->distance, 0.f);
}

TEST_F(PhysicsRayLine, SkipsWhatDoesNotTakePartAtOnce) {
  // Each of these takes the nearest box out of ray casts without a physics step.
  near_->setActive(false);
  EXPECT_EQ(cast(100.f)->object, mid_);
  near_->setActive(true);
  EXPECT_EQ(cast(100.f)->object, near_);

  near_->getComponent<BoxCollider>()->setEnabled(false);
  EXPECT_EQ(cast(100.f)->object, mid_);
  near_->getComponent<BoxCollider>()->setEnabled(true);

  // The collider is enabled again by now, so only the body's colliding flag can keep the box out
  // of this cast.
  auto& body = near_->addComponent<Body>();
  body.useGravity = false;
  body.setColliding(false);
  EXPECT_EQ(cast(100.f)->object, mid_);

  near_->getComponent<BoxCollider>()->isTrigger = true;
  // Colliding goes back on after the box becomes a trigger, which leaves the trigger flag as the
  // only reason to skip it.
  body.setColliding(true);
  EXPECT_EQ(cast(100.f)->object, mid_) << "triggers are skipped by default";
  const auto withTriggers = w_.physics().raycast(Vec3(0.f), {1.f, 0.f, 0.f}, 100.f, nullptr, true);
  ASSERT_TRUE(withTriggers.has_value());
  EXPECT_EQ(withTriggers->object, near_);
}

TEST(PhysicsRay, EqualDistancesGoToTheColliderRegisteredFirst) {
  HeadlessRuntime rt;
  World& w = rt.world();
  // The sizes differ so that the centres do too while the near faces agree: 10 - 1 and 13 - 4.
  GameObject& early = makeStatic(w, "early", {10.f, 0.f, 0.f}, {2.f, 1.f, 1.f});
  makeStatic(w, "late", {13.f, 0.f, 0.f}, {8.f, 1.f, 1.f});
  rt.stepFrame();
  // Away and back, so that the grid now lists it after the later one.
  early.setPosition({10.f, 50.f, 0.f});
  // This step lets physics take in the far position; without it the two moves would cancel out and
  // the grid would have nothing to update.
  rt.stepFrame();
  early.setPosition({10.f, 0.f, 0.f});
  rt.stepFrame();
  // Both near faces are at x = 9.
  const auto hit = w.physics().raycast({0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, 100.f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->object, &early);
  EXPECT_FLOAT_EQ(hit->distance, 9.f);
}

TEST(PhysicsRay, HitsTheEnteredFaceInEveryDirection) {
  World w;
  const Vec3 dirs[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  // Boxes of different sizes far out on each side, a cell-crossing walk away.
  for (int i = 0; i < 6; ++i) makeStatic(w, "box" + std::to_string(i), dirs[i] * (17.f + i), Vec3(1.f + 0.5f * i));
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    // Off the axes but by less than 0.5, the smallest half size, so every ray still meets its box
    // while the origin's offset shows up in the distance.
    const Vec3 origin{0.3f, -0.2f, 0.1f};
    const auto hit = w.physics().raycast(origin, dirs[i] * 0.25f, 100.f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object->name(), "box" + std::to_string(i));
    EXPECT_EQ(hit->normal, -dirs[i]);
    // The centre's distance less half the size: for box 2 that is 19 - 1 = 18. The origin's own
    // progress along the ray is then taken off, so box 0 gives 16.5 - 0.3 = 16.2.
    const float face = 17.f + static_cast<float>(i) - 0.5f * (1.f + 0.5f * static_cast<float>(i));
    EXPECT_NEAR(hit->distance, face - glm::dot(origin, dirs[i]), 1e-4f);
  }
}

// A 3 x 3 board of tiles `width` wide at the board spacing; each tile casts 3 units to each side
// from its centre, ignoring its own box, as the tiles look for their neighbours.
struct NeighbourCase {
  // The gap to the next tile is kSpacing less half the width, so a narrower tile leaves a longer
  // gap; between 1 and 0.9 it passes the ray's 3 units.
  float width;
  bool reaches;
  // googletest finds this by argument lookup and prints the width in place of the raw bytes of the
  // case.
  friend void PrintTo(const NeighbourCase& c, std::ostream* os) { *os << "width " << c.width; }
};

class PhysicsNeighbours : public ::testing::TestWithParam<NeighbourCase> {};

TEST_P(PhysicsNeighbours, ShortRayFromATileCentreReachesTheAdjacentTile) {
  const NeighbourCase& c = GetParam();
  World w;
  // Placed after the collider registers, as code outside a construction does: the first cast
  // must see the boxes where they are now.
  std::vector<GameObject*> tiles;
  for (int i = 0; i < 9; ++i) {
    GameObject& t = w.createObject("tile-" + std::to_string(i));
    t.addComponent<BoxCollider>().size = {c.width, 0.5f, c.width};
    t.setPosition({kSpacing * static_cast<float>(i % 3), 0.f, kSpacing * static_cast<float>(i / 3)});
    tiles.push_back(&t);
  }
  const GameObject& centre = *tiles[4];
  // Index i stands at column i % 3 along x and row i / 3 along z, so the neighbours of tile 4 are
  // one index away in x and three in z.
  const std::pair<Vec3, int> sides[] = {{{1, 0, 0}, 5}, {{-1, 0, 0}, 3}, {{0, 0, 1}, 7}, {{0, 0, -1}, 1}};
  for (const auto& [dir, expected] : sides) {
    const auto hit = w.physics().raycast(centre.position(), dir, 3.f, centre.getComponent<BoxCollider>());
    if (!c.reaches) {
      EXPECT_FALSE(hit.has_value());
      continue;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object, tiles[static_cast<std::size_t>(expected)]);
    EXPECT_NEAR(hit->distance, kSpacing - c.width * 0.5f, 1e-4f);
    EXPECT_EQ(hit->normal, -dir);
  }
}

INSTANTIATE_TEST_SUITE_P(Physics, PhysicsNeighbours,
                         ::testing::Values(NeighbourCase{1.f, true}, NeighbourCase{2.f, true},
                                           NeighbourCase{3.4f, true}, NeighbourCase{0.9f, false}),
                         [](const ::testing::TestParamInfo<NeighbourCase>& p) {
                           // Test names cannot hold a decimal point, so the width is given in
                           // tenths: 3.4 becomes width34. Two widths that agree in tenths would
                           // clash.
                           return "width" + std::to_string(static_cast<int>(p.param.width * 10.f));
                         });

TEST(PhysicsRay, MovedByCodeReachesRaysAtTheNextStepOrOnSync) {
  HeadlessRuntime rt;
  World& w = rt.world();
  GameObject& tile = makeStatic(w, "tile", {0.f, 0.f, 0.f});
  rt.stepFrame();
  // Casts straight down from 5 above the tile's level, so a hit tells whether physics has the tile
  // at that x.
  const auto down = [&](float x) { return w.physics().raycast({x, 5.f, 0.f}, {0.f, -1.f, 0.f}, 10.f); };
  ASSERT_TRUE(down(0.f).has_value());
  tile.setPosition({20.f, 0.f, 0.f});
  // Brings the move in without a frame. Both places are then checked, since a stale entry at the
  // old one would be as wrong as a missing one at the new.
  w.physics().syncTransforms();
  EXPECT_FALSE(down(0.f).has_value());
  EXPECT_TRUE(down(20.f).has_value());
  tile.setPosition({40.f, 0.f, 0.f});
  rt.stepFrame();
  EXPECT_FALSE(down(20.f).has_value());
  EXPECT_TRUE(down(40.f).has_value());
}

TEST(PhysicsRay, SeesBodiesWherePhysicsMovedThem) {
  HeadlessRuntime rt;
  World& w = rt.world();
  makeStatic(w, "tile", {0.f, 0.f, 0.f});
  GameObject& probe = makeBody(w, "probe", {0.f, 5.f, 0.f});
  auto* body = probe.getComponent<Body>();
  body->useGravity = false;
  body->velocity = {0.f, 0.f, 60.f};  // out past everything else, 2 units a frame
  rt.runFrames(10);
  const float z = probe.position().z;
  EXPECT_NEAR(z, 20.f, 1e-3f);
  // Comes back along -z at the probe's height, well above the tile, so the probe is the only box
  // in its way.
  const auto hit = w.physics().raycast({0.f, 5.f, 100.f}, {0.f, 0.f, -1.f}, 200.f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->object, &probe);
  // The face towards the ray is half a unit nearer than the centre: 100 - 20 - 0.5 = 79.5.
  EXPECT_NEAR(hit->distance, 100.f - z - 0.5f, 1e-3f);
}

// The grid walk against looking at every box: same collider, same distance, for random boxes
// (some far larger than a cell) and random rays, with and without an ignored box.
TEST(PhysicsRay, GridWalkFindsWhatTestingEveryBoxFinds) {
  World w;
  // The fixed seed keeps the scene and rays the same from run to run, so a ray number in a failure
  // message can be looked up again.
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> coord(-40.f, 40.f);
  std::uniform_real_distribution<float> extent(0.05f, 6.f);
  std::uniform_real_distribution<float> unit(-1.f, 1.f);
  struct Box {
    BoxCollider* collider;
    engine::Vec3 lo, hi;
  };
  std::vector<Box> boxes;
  for (int i = 0; i < 400; ++i) {
    // Every 50th box, eight in all, is 400 long in x and so spans the whole field of origins.
    const Vec3 size = i % 50 == 0 ? Vec3(400.f, extent(rng), extent(rng)) : Vec3(extent(rng), extent(rng), extent(rng));
    GameObject& o = makeStatic(w, "b" + std::to_string(i), {coord(rng), coord(rng), coord(rng)}, size);
    boxes.push_back({o.getComponent<BoxCollider>(), o.position() - size * 0.5f, o.position() + size * 0.5f});
  }
  // Reference: the nearest box entered at a distance >= 0 (boxes holding the origin are left).
  auto reference = [&](const Vec3& o, const Vec3& d, const BoxCollider* ignore) {
    // Infinity with a null collider stands for no hit, and lets the first box entered win the
    // comparison.
    std::pair<float, const BoxCollider*> best{std::numeric_limits<float>::infinity(), nullptr};
    for (const Box& b : boxes) {
      if (b.collider == ignore) continue;
      float enter = -std::numeric_limits<float>::infinity(), exit = std::numeric_limits<float>::infinity();
      for (int k = 0; k < 3; ++k) {
        // Where the ray crosses the two planes of the box on this axis. The ray is inside the box
        // only while it is between both planes on all three axes, hence the latest entry and the
        // earliest exit.
        const float t1 = (b.lo[k] - o[k]) / d[k], t2 = (b.hi[k] - o[k]) / d[k];
        enter = std::max(enter, std::min(t1, t2));
        exit = std::min(exit, std::max(t1, t2));
      }
      // A box around the origin has a negative entry and is left out. The strict comparison keeps
      // the earlier box on a tie, matching the rule that the collider registered first wins.
      if (enter <= exit && enter >= 0.f && enter < best.first) best = {enter, b.collider};
    }
    return best;
  };
  int compared = 0, hits = 0;
  for (int i = 0; i < 3000; ++i) {
    const Vec3 origin{coord(rng), coord(rng), coord(rng)};
    Vec3 dir{unit(rng), unit(rng), unit(rng)};
    // Very short vectors are dropped before normalizing, which is one reason fewer than 3000 rays
    // are compared.
    if (glm::length(dir) < 0.1f) continue;
    dir = glm::normalize(dir);
    // unit + 1 runs from 0 to 2, so finite limits fall between 2 and 122; every third ray has no
    // limit.
    const float maxDistance = i % 3 == 0 ? std::numeric_limits<float>::infinity() : 2.f + 60.f * (unit(rng) + 1.f);
    const BoxCollider* ignore = i % 4 == 0 ? boxes[static_cast<std::size_t>(i) % boxes.size()].collider : nullptr;
    const auto [distance, collider] = reference(origin, dir, ignore);
    const bool expectHit = collider != nullptr && distance <= maxDistance;
    // Within a thousandth of the limit, rounding alone could decide between hit and miss. An
    // infinite limit never gets skipped here.
    if (collider && std::abs(distance - maxDistance) < 1e-3f) continue;  // too close to call
    const auto hit = w.physics().raycast(origin, dir, maxDistance, ignore);
    ++compared;
    ASSERT_EQ(hit.has_value(), expectHit) << "ray " << i;
    if (!expectHit) continue;
    ++hits;
    EXPECT_NEAR(hit->distance, distance, 1e-3f) << "ray " << i;
    // The collider is compared only when the distances practically agree, as rounding may order
    // two nearly level faces differently.
    if (std::abs(hit->distance - distance) < 1e-5f) {
      EXPECT_EQ(hit->collider, collider) << "ray " << i;
    }
  }
  EXPECT_GT(compared, 2500);
  EXPECT_GT(hits, 500);  // the comparison is not all misses
}

// A 100 x 100 board with 200 crates dropped on it: every crate lands on its own tile with one
// begin, and every tile finds exactly its neighbours.
TEST(PhysicsBoard, LargeBoardLandsEveryCrateAndLinksEveryNeighbour) {
  constexpr int kSide = 100;
  // Declared before the runtime, so it is destroyed after it: the ContactLog components write into
  // this vector.
  std::vector<Contact> log;
  HeadlessRuntime rt;
  World& w = rt.world();
  std::vector<GameObject*> tiles;
  w.construct([&] {
    for (int i = 0; i < kSide * kSide; ++i)
      tiles.push_back(&makeStatic(w, "tile-" + std::to_string(i),
                                  {kSpacing * static_cast<float>(i % kSide), 0.f, kSpacing * static_cast<float>(i / kSide)}));
  });

  // Before any step, as tiles do when they start.
  int links = 0, wrong = 0;
  // Tiles are numbered row by row along x, so a step in z changes the index by kSide.
  const std::pair<Vec3, int> sides[] = {{{1, 0, 0}, 1}, {{-1, 0, 0}, -1}, {{0, 0, 1}, kSide}, {{0, 0, -1}, -kSide}};
  for (int i = 0; i < kSide * kSide; ++i)
    for (const auto& [dir, offset] : sides) {
      const auto hit = w.physics().raycast(tiles[static_cast<std::size_t>(i)]->position(), dir, 3.f,
                                           tiles[static_cast<std::size_t>(i)]->getComponent<BoxCollider>());
      // Tiles on the rim have open sides. Tile 0 looking towards -x would give index -1, so a miss
      // has to leave before the index is used.
      if (!hit) continue;
      ++links;
      if (hit->object != tiles[static_cast<std::size_t>(i + offset)]) ++wrong;
    }
  // Each of 100 rows has 99 adjacent pairs, each pair is seen from both ends, and columns add as
  // many again: 4 * 100 * 99 = 39600.
  EXPECT_EQ(links, 4 * kSide * (kSide - 1));
  EXPECT_EQ(wrong, 0);

  std::vector<int> under;
  for (int n = 0; n < 200; ++n) {
    // 7919 shares no factor with 10000, so the 200 crates get 200 different tiles: 0, 7919, 5838
    // and so on. No crate can land on another.
    const int t = (n * 7919) % (kSide * kSide);
    under.push_back(t);
    GameObject& crate = makeBody(w, "crate-" + std::to_string(n),
                                 tiles[static_cast<std::size_t>(t)]->position() + Vec3(0.f, 12.6f, 0.f));
    crate.addComponent<ContactLog>(log);
  }
  rt.runSeconds(3.0);
  // One entry for each crate also rules out a second begin from bouncing or from touching a
  // neighbouring tile.
  ASSERT_EQ(log.size(), 200u);
  std::vector<std::string> got = texts(log), want;
  for (int n = 0; n < 200; ++n)
    want.push_back("begin crate-" + std::to_string(n) + " tile-" + std::to_string(under[static_cast<std::size_t>(n)]));
  // The order of landing is not part of the check, so both lists are sorted before they are
  // compared.
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace physics_test
