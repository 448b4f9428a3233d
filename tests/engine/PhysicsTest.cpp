#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"
#include "engine/HeadlessRuntime.h"

namespace physics_test {
namespace {

using engine::HeadlessRuntime;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

HeadlessRuntime::Options at(float frameTime) { return {frameTime, 0}; }

// --- landing --------------------------------------------------------------------------------------

struct LandingCase {
  const char* name;
  float frameTime;
  float tileThickness;
  float bodySize;
  float tileWidth = 3.4f;
  friend void PrintTo(const LandingCase& c, std::ostream* os) { *os << c.name; }
};

class PhysicsLanding : public ::testing::TestWithParam<LandingCase> {};

// Dropped 12 units onto a thin tile: one begin, resting on top (not below), then 10 s of silence.
TEST_P(PhysicsLanding, OneBeginThenRestsWithoutFurtherCallbacks) {
  const LandingCase& c = GetParam();
  std::vector<Contact> log;
  HeadlessRuntime rt(at(c.frameTime));
  World& w = rt.world();
  const Vec3 tileSize{c.tileWidth, c.tileThickness, c.tileWidth};
  GameObject& tile = makeStatic(w, "tile", {0.f, 0.f, 0.f}, tileSize);
  const float rest = restingY(tile, tileSize, c.bodySize);
  GameObject& crate = makeBody(w, "crate", {0.f, rest + 12.f, 0.f}, Vec3(c.bodySize));
  crate.addComponent<ContactLog>(log);

  ASSERT_TRUE(rt.runUntil([&] { return !log.empty(); }, static_cast<std::uint64_t>(4.f / c.frameTime)));
  rt.runSeconds(10.0);

  EXPECT_THAT(texts(log), ElementsAre("begin crate tile"));
  EXPECT_NEAR(crate.position().y, rest, 1e-3f);
  EXPECT_NEAR(crate.getComponent<Body>()->velocity.y, 0.f, 1e-4f);
  EXPECT_EQ(w.physics().contactCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsLanding,
    ::testing::Values(LandingCase{"thirtyFps", kFrame, 0.2f, 1.f}, LandingCase{"thirdOfSecond", 1.f / 3.f, 0.2f, 1.f},
                      LandingCase{"paperTileSlowFrames", 1.f / 3.f, 0.02f, 1.f},
                      LandingCase{"smallBodySlowFrames", 1.f / 3.f, 0.2f, 0.3f},
                      LandingCase{"smallBodyPaperTile", kFrame, 0.02f, 0.3f},
                      // A floor far larger than the grid's cells.
                      LandingCase{"hugeFloor", 1.f / 3.f, 0.2f, 1.f, 5000.f}),
    CaseName());

// --- walking across a seam ---------------------------------------------------------------------

// Moves its object from one point to another over a time, at a fixed height, as the character is
// moved between tiles; notes how far physics moved it sideways since it was last placed.
class Walker : public engine::Component {
 public:
  Walker(Vec3 from, Vec3 to, float startAt, float duration)
      : from_(from), to_(to), startAt_(startAt), duration_(duration) {}
  float sideways = 0.f;

 protected:
  void update() override {
    const Vec3 now = gameObject().position();
    if (placed_) sideways = std::max(sideways, std::abs(now.x - last_.x) + std::abs(now.z - last_.z));
    const float t = std::clamp((static_cast<float>(world().time().time) - startAt_) / duration_, 0.f, 1.f);
    last_ = from_ + (to_ - from_) * t;
    placed_ = true;
    gameObject().setPosition(last_);
  }

 private:
  Vec3 from_, to_;
  float startAt_, duration_;
  Vec3 last_{0.f};
  bool placed_ = false;
};

struct WalkCase {
  const char* name;
  float frameTime;
  float hover;     // above the resting height
  float duration;  // of the walk from one tile centre to the next
  friend void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }
};

class PhysicsSeam : public ::testing::TestWithParam<WalkCase> {};

TEST_P(PhysicsSeam, BeginsNextTileOnceAndEndsFirstOnceWithoutFlicker) {
  const WalkCase& c = GetParam();
  std::vector<Contact> log;
  HeadlessRuntime rt(at(c.frameTime));
  World& w = rt.world();
  GameObject& first = makeStatic(w, "first", {0.f, 0.f, 0.f});
  makeStatic(w, "second", {kSpacing, 0.f, 0.f});
  const float y = restingY(first, kTileSize, 1.f) + c.hover;
  GameObject& hero = makeBody(w, "hero", {0.f, y, 0.f});
  hero.addComponent<ContactLog>(log);
  auto& walker = hero.addComponent<Walker>(Vec3(0.f, y, 0.f), Vec3(kSpacing, y, 0.f), 1.f, c.duration);

  rt.runSeconds(2.0 + c.duration);

  EXPECT_THAT(texts(log), ElementsAre("begin hero first", "begin hero second", "end hero first"));
  EXPECT_LT(walker.sideways, 1e-4f) << "pushed sideways at the seam";
  EXPECT_NEAR(hero.position().x, kSpacing, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsSeam,
    ::testing::Values(WalkCase{"restingHeight", kFrame, 0.f, 1.f},
                      // Steps smaller than gravity's pull of a frame: the body's edge goes over
                      // the next tile's edge by less than it sinks into the tiles.
                      WalkCase{"creeping", kFrame, 0.f, 10.f},
                      // Between the begin and the end distances: gravity pulls it down a little
                      // every frame and code puts it back up, so the gap keeps changing.
                      WalkCase{"hoveringInsideHysteresis", kFrame,
                               0.5f * (engine::Physics::kContactSkin + engine::Physics::kContactRelease), 1.f},
                      // Three frames for the whole walk: begin and end fall in the same step.
                      WalkCase{"slowFrames", 1.f / 3.f, 0.f, 1.f}),
    CaseName());

// --- leaving the simulation ------------------------------------------------------------------------

TEST(PhysicsNonColliding, FallsThroughEndsItsContactAndCollidesAgainWhenSwitchedBack) {
  std::vector<Contact> log;
  HeadlessRuntime rt;
  World& w = rt.world();
  GameObject& upper = makeStatic(w, "upper", {0.f, 0.f, 0.f});
  GameObject& lower = makeStatic(w, "lower", {0.f, -6.f, 0.f});
  GameObject& crate = makeBody(w, "crate", {0.f, restingY(upper, kTileSize, 1.f), 0.f});
  crate.addComponent<ContactLog>(log);
  auto* body = crate.getComponent<Body>();
  rt.runSeconds(1.0);
  ASSERT_THAT(texts(log), ElementsAre("begin crate upper"));

  body->setColliding(false);
  const std::uint64_t switched = w.time().frame;
  rt.runSeconds(0.6);  // about 1.8 units down: clear of the upper tile, above the lower one
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].text, "end crate upper");
  EXPECT_EQ(log[1].frame, switched + 1) << "the contact ends at the next step";
  EXPECT_LT(crate.position().y + 0.5f, upper.position().y - 0.1f) << "did not fall through";

  body->setColliding(true);
  rt.runSeconds(2.0);
  EXPECT_THAT(texts(log), ElementsAre("begin crate upper", "end crate upper", "begin crate lower"));
  EXPECT_NEAR(crate.position().y, restingY(lower, kTileSize, 1.f), 1e-3f);
}

// Something under or on top of a resting crate leaves; who is told, and what a ray straight down
// from `rayFrom` hits afterwards.
struct GoneCase {
  const char* name;
  std::function<void(World&, GameObject& crate, GameObject& tile)> act;
  std::vector<std::string> expected;  // both logs together, after the landing
  Vec3 rayFrom;
  const char* rayHits;  // nullptr: nothing
  enum class Crate { Falls, Stays, Gone } crate;
  friend void PrintTo(const GoneCase& c, std::ostream* os) { *os << c.name; }
};
using Crate = GoneCase::Crate;

class PhysicsGone : public ::testing::TestWithParam<GoneCase> {};

TEST_P(PhysicsGone, ContactEndsAfterOneFrameAndRaysMissIt) {
  const GoneCase& c = GetParam();
  std::vector<Contact> log;
  HeadlessRuntime rt;
  World& w = rt.world();
  GameObject& tile = makeStatic(w, "tile", {0.f, 0.f, 0.f});
  tile.addComponent<ContactLog>(log);
  const float rest = restingY(tile, kTileSize, 1.f);
  GameObject& crate = makeBody(w, "crate", {0.f, rest, 0.f});
  crate.addComponent<ContactLog>(log);
  rt.runSeconds(0.5);
  ASSERT_THAT(texts(log), ElementsAre("begin tile crate", "begin crate tile"));
  log.clear();
  const auto rayDown = [&] { return w.physics().raycast(c.rayFrom, {0.f, -1.f, 0.f}, 10.f); };
  ASSERT_TRUE(rayDown().has_value());

  c.act(w, crate, tile);
  rt.stepFrame();
  EXPECT_EQ(texts(log), c.expected);
  const auto hit = rayDown();
  if (c.rayHits) {
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object->name(), c.rayHits);
  } else {
    EXPECT_FALSE(hit.has_value()) << "hit " << hit->object->name();
  }
  rt.runSeconds(1.0);
  EXPECT_EQ(texts(log), c.expected) << "nothing more after the end";
  if (c.crate == Crate::Falls) {
    EXPECT_LT(crate.position().y, rest - 1.f);
  } else if (c.crate == Crate::Stays) {
    EXPECT_NEAR(crate.position().y, rest, 1e-3f);
  }
}

const Vec3 kBesideCrate{1.2f, 5.f, 0.f};
const Vec3 kAboveCrate{0.f, 5.f, 0.f};

INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsGone,
    ::testing::Values(
        GoneCase{"tileDeactivated", [](World&, GameObject&, GameObject& tile) { tile.setActive(false); },
                 {"end crate tile"}, kBesideCrate, nullptr, Crate::Falls},
        GoneCase{"tileColliderDisabled",
                 [](World&, GameObject&, GameObject& tile) { tile.getComponent<BoxCollider>()->setEnabled(false); },
                 {"end tile crate", "end crate tile"}, kBesideCrate, nullptr, Crate::Falls},
        // Destroyed at the end of the frame: the end must come then, not at the next step.
        GoneCase{"tileDestroyed", [](World& w, GameObject&, GameObject& tile) { w.destroy(tile); }, {"end crate tile"},
                 kBesideCrate, nullptr, Crate::Falls},
        GoneCase{"crateDeactivated", [](World&, GameObject& crate, GameObject&) { crate.setActive(false); },
                 {"end tile crate"}, kAboveCrate, "tile", Crate::Stays},
        GoneCase{"crateDestroyed", [](World& w, GameObject& crate, GameObject&) { w.destroy(crate); }, {"end tile crate"},
                 kAboveCrate, "tile", Crate::Gone}),
    CaseName());

TEST(PhysicsRemoval, BodyRemovedAloneLeavesAStaticColliderAndNoDanglingBody) {
  std::vector<Contact> log;
  HeadlessRuntime rt;
  World& w = rt.world();
  GameObject& tile = makeStatic(w, "tile", {0.f, 0.f, 0.f});
  const float rest = restingY(tile, kTileSize, 1.f);
  GameObject& crate = makeBody(w, "crate", {0.f, rest, 0.f});
  crate.addComponent<ContactLog>(log);
  rt.runSeconds(0.5);
  ASSERT_THAT(texts(log), ElementsAre("begin crate tile"));

  w.destroy(*crate.getComponent<Body>());
  rt.runSeconds(1.0);  // the Body's memory is gone after the first of these frames
  EXPECT_THAT(texts(log), ElementsAre("begin crate tile", "end crate tile")) << "two statics never touch";
  EXPECT_EQ(w.physics().bodyCount(), 0u);
  EXPECT_NEAR(crate.position().y, rest, 1e-3f) << "a static collider does not fall";
  const auto hit = w.physics().raycast({0.f, 5.f, 0.f}, {0.f, -1.f, 0.f}, 10.f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->object, &crate);
}

TEST(PhysicsRemoval, RepeatedRegistrationAndRemovalAreHarmless) {
  HeadlessRuntime rt;
  World& w = rt.world();
  GameObject& tile = makeStatic(w, "tile", {0.f, 0.f, 0.f});
  rt.stepFrame();
  auto* collider = tile.getComponent<BoxCollider>();
  w.physics().removeCollider(collider);
  w.physics().removeCollider(collider);
  EXPECT_EQ(w.physics().colliderCount(), 0u);
  EXPECT_FALSE(w.physics().raycast({0.f, 5.f, 0.f}, {0.f, -1.f, 0.f}, 10.f).has_value());
  w.physics().addCollider(collider);
  w.physics().addCollider(collider);
  EXPECT_EQ(w.physics().colliderCount(), 1u);
  EXPECT_TRUE(w.physics().raycast({0.f, 5.f, 0.f}, {0.f, -1.f, 0.f}, 10.f).has_value());
  w.destroy(tile);
  rt.stepFrame();
  EXPECT_EQ(w.physics().colliderCount(), 0u);
}

TEST(PhysicsRemoval, ClearForgetsEverythingWithoutReporting) {
  std::vector<Contact> log;
  HeadlessRuntime rt;
  World& w = rt.world();
  GameObject& tile = makeStatic(w, "tile", {0.f, 0.f, 0.f});
  const float rest = restingY(tile, kTileSize, 1.f);
  GameObject& crate = makeBody(w, "crate", {0.f, rest, 0.f});
  crate.addComponent<ContactLog>(log);
  rt.runSeconds(0.5);
  ASSERT_EQ(log.size(), 1u);

  w.physics().clear();
  rt.runSeconds(0.5);
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(w.physics().colliderCount(), 0u);
  EXPECT_NEAR(crate.position().y, rest, 1e-6f) << "a forgotten body is not moved";
  w.destroy(crate);
  w.destroy(tile);
  rt.stepFrame();  // their onDestroy removes what was already forgotten
  EXPECT_EQ(log.size(), 1u);
}

// --- bodies on bodies ----------------------------------------------------------------------------

struct StackCase {
  const char* name;
  float frameTime;
  float secondDelay;   // seconds after the first is dropped
  float secondOffset;  // along x from the first
  friend void PrintTo(const StackCase& c, std::ostream* os) { *os << c.name; }
};

// Drops a second box some time after the first.
class Dropper : public engine::Component {
 public:
  Dropper(std::vector<Contact>& log, Vec3 at, float delay) : log_(&log), at_(at), delay_(delay) {}

 protected:
  void start() override {
    invoke("drop", delay_, [this] {
      GameObject& o = makeBody(world(), "second", at_);
      o.addComponent<ContactLog>(*log_);
    });
  }

 private:
  std::vector<Contact>* log_;
  Vec3 at_;
  float delay_;
};

class PhysicsStack : public ::testing::TestWithParam<StackCase> {};

TEST_P(PhysicsStack, TwoDroppedOnOneTileSettleStackedAndFallSilent) {
  const StackCase& c = GetParam();
  std::vector<Contact> log;
  HeadlessRuntime rt(at(c.frameTime));
  World& w = rt.world();
  GameObject& tile = makeStatic(w, "tile", {0.f, 0.f, 0.f});
  const Vec3 drop{0.f, restingY(tile, kTileSize, 1.f) + 12.f, 0.f};
  makeBody(w, "first", drop).addComponent<ContactLog>(log);
  const Vec3 secondDrop = drop + Vec3(c.secondOffset, 0.f, 0.f);
  if (c.secondDelay > 0.f) w.createObject("dropper").addComponent<Dropper>(log, secondDrop, c.secondDelay);
  else makeBody(w, "second", secondDrop).addComponent<ContactLog>(log);
  rt.runSeconds(c.secondDelay + 4.0);

  GameObject* first = w.find("first");
  GameObject* second = w.find("second");
  ASSERT_NE(second, nullptr);
  GameObject* low = first->position().y < second->position().y ? first : second;
  GameObject* high = low == first ? second : first;
  const float tileTop = tile.position().y + kTileSize.y * 0.5f;
  EXPECT_NEAR(low->position().y - 0.5f, tileTop, 1e-3f);
  EXPECT_NEAR(high->position().y - low->position().y, 1.f, 1e-3f) << "not resting one on the other";
  EXPECT_NEAR(second->position().x - first->position().x, c.secondOffset, 1e-4f) << "slid sideways";
  // Each told of the other once, the lower one of the tile once, nothing else.
  std::vector<std::string> got = texts(log);
  std::sort(got.begin(), got.end());
  const std::string l = low->name(), h = high->name();
  std::vector<std::string> want{"begin " + l + " " + h, "begin " + l + " tile", "begin " + h + " " + l};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);

  const std::size_t settledEvents = log.size();
  float drift = 0.f;
  Vec3 lastLow = low->position(), lastHigh = high->position();
  for (int i = 0; i < static_cast<int>(10.f / c.frameTime); ++i) {
    rt.stepFrame();
    drift = std::max({drift, glm::length(low->position() - lastLow), glm::length(high->position() - lastHigh)});
    lastLow = low->position();
    lastHigh = high->position();
  }
  EXPECT_EQ(log.size(), settledEvents);
  EXPECT_LT(drift, 1e-4f) << "jitters at rest";
}

INSTANTIATE_TEST_SUITE_P(Physics, PhysicsStack,
                         ::testing::Values(StackCase{"samePlaceSameTime", kFrame, 0.f, 0.f},
                                           StackCase{"oneAfterTheOther", kFrame, 1.f, 0.f},
                                           StackCase{"offCentreLater", kFrame, 1.f, 0.3f},
                                           StackCase{"samePlaceSlowFrames", 1.f / 3.f, 0.f, 0.f},
                                           StackCase{"laterSlowFrames", 1.f / 3.f, 1.f, 0.3f}),
                         CaseName());

// --- resolution ----------------------------------------------------------------------------------

TEST(PhysicsResolution, FastBodyStopsAtThinWallKeepingItsSlidingVelocity) {
  HeadlessRuntime rt;
  World& w = rt.world();
  GameObject& wall = makeStatic(w, "wall", {-6.f, 0.f, 0.f}, {0.05f, 4.f, 40.f});
  GameObject& puck = makeBody(w, "puck", {0.f, 0.f, 0.f});
  auto* body = puck.getComponent<Body>();
  body->useGravity = false;
  body->velocity = {-120.f, 0.f, 2.f};  // 4 units a frame, far more than the wall is thick
  rt.runSeconds(0.5);
  EXPECT_NEAR(puck.position().x, wall.position().x + 0.025f + 0.5f, 1e-4f);
  EXPECT_EQ(body->velocity.x, 0.f);
  EXPECT_FLOAT_EQ(body->velocity.z, 2.f);
  EXPECT_NEAR(puck.position().z, 2.f * 0.5f, 0.1f);
}

TEST(PhysicsResolution, OverlapsPlacedByCodeGoOutAlongLeastPenetration) {
  HeadlessRuntime rt;
  World& w = rt.world();
  makeStatic(w, "wall", {0.f, 0.f, 0.f}, {2.f, 10.f, 10.f});
  // 0.3 into the wall's +x face, deep on the other axes.
  GameObject& a = makeBody(w, "a", {1.2f, 0.5f, -0.5f});
  a.getComponent<Body>()->useGravity = false;
  // Two free boxes 0.4 into each other along z: half the way each.
  GameObject& b = makeBody(w, "b", {10.f, 0.f, 0.f});
  GameObject& c = makeBody(w, "c", {10.f, 0.f, 0.6f});
  b.getComponent<Body>()->useGravity = false;
  c.getComponent<Body>()->useGravity = false;
  rt.stepFrame();
  EXPECT_NEAR(a.position().x, 1.5f, 1e-5f);
  EXPECT_FLOAT_EQ(a.position().y, 0.5f);
  EXPECT_FLOAT_EQ(a.position().z, -0.5f);
  EXPECT_NEAR(b.position().z, -0.2f, 1e-5f);
  EXPECT_NEAR(c.position().z, 0.8f, 1e-5f);
  EXPECT_FLOAT_EQ(b.position().x, 10.f);
}

// Raises its object a little every frame, as code moves a platform.
class Lift : public engine::Component {
 protected:
  void update() override { gameObject().translate({0.f, 0.02f, 0.f}); }
};

TEST(PhysicsResolution, KinematicBodyIgnoresGravityAndCarriesADynamicOne) {
  std::vector<Contact> log;
  HeadlessRuntime rt;
  World& w = rt.world();
  GameObject& platform = makeBody(w, "platform", {0.f, 0.f, 0.f}, kTileSize);
  auto* kinematic = platform.getComponent<Body>();
  kinematic->kinematic = true;
  kinematic->velocity = {0.f, -3.f, 0.f};  // not used: only code moves it
  platform.addComponent<Lift>();
  GameObject& crate = makeBody(w, "crate", {0.f, restingY(platform, kTileSize, 1.f), 0.f});
  crate.addComponent<ContactLog>(log);
  rt.runFrames(90);
  // The lift has moved the platform in 90 updates; physics has not moved it at all.
  EXPECT_NEAR(platform.position().y, 90 * 0.02f, 1e-4f);
  EXPECT_NEAR(crate.position().y, restingY(platform, kTileSize, 1.f), 0.03f);
  EXPECT_THAT(texts(log), ElementsAre("begin crate platform"));
}

// --- triggers ------------------------------------------------------------------------------------

TEST(PhysicsTrigger, ReportsContactsButNeverPushes) {
  std::vector<Contact> log;
  HeadlessRuntime rt;
  World& w = rt.world();
  // A trigger tile: a crate dropped on it falls through, told on the way in and out.
  GameObject& zone = makeStatic(w, "zone", {0.f, 0.f, 0.f});
  zone.getComponent<BoxCollider>()->isTrigger = true;
  GameObject& crate = makeBody(w, "crate", {0.f, 3.f, 0.f});
  crate.addComponent<ContactLog>(log);
  // A trigger crate on a solid tile falls through it.
  makeStatic(w, "floor", {20.f, 0.f, 0.f});
  GameObject& ghost = makeBody(w, "ghost", {20.f, 3.f, 0.f});
  ghost.getComponent<BoxCollider>()->isTrigger = true;
  ghost.addComponent<ContactLog>(log);
  // A weightless crate placed half inside a trigger stays exactly where it is.
  GameObject& sensor = makeStatic(w, "sensor", {40.f, 0.f, 0.f}, Vec3(2.f));
  sensor.getComponent<BoxCollider>()->isTrigger = true;
  GameObject& still = makeBody(w, "still", {40.9f, 0.2f, 0.f});
  still.getComponent<Body>()->useGravity = false;
  still.addComponent<ContactLog>(log);

  rt.runSeconds(2.0);
  EXPECT_LT(crate.position().y, -2.f);
  EXPECT_LT(ghost.position().y, -2.f);
  EXPECT_EQ(still.position(), Vec3(40.9f, 0.2f, 0.f));
  std::vector<std::string> got = texts(log);
  std::sort(got.begin(), got.end());
  EXPECT_THAT(got, ElementsAre("begin crate zone", "begin ghost floor", "begin still sensor", "end crate zone",
                               "end ghost floor"));
}

// --- order and time ------------------------------------------------------------------------------

TEST(PhysicsEvents, OneStepReportsBeginsThenEndsInRegistrationOrder) {
  std::vector<Contact> log;
  HeadlessRuntime rt;
  World& w = rt.world();
  GameObject& a = makeStatic(w, "a", {0.f, 0.f, 0.f});
  // Registered before b although it lies further along.
  makeStatic(w, "c", {kSpacing, 0.f, kSpacing});
  makeStatic(w, "b", {kSpacing, 0.f, 0.f});
  const float y = restingY(a, kTileSize, 1.f);
  GameObject& hero = makeBody(w, "hero", {0.f, y, 0.f});
  hero.addComponent<ContactLog>(log);
  rt.runSeconds(0.5);
  ASSERT_THAT(texts(log), ElementsAre("begin hero a"));

  hero.setPosition({kSpacing, y, 0.5f * kSpacing});  // over the seam between b and c, off a
  rt.stepFrame();
  EXPECT_THAT(texts(log), ElementsAre("begin hero a", "begin hero c", "begin hero b", "end hero a"));
  EXPECT_EQ(log[1].frame, log[3].frame);
}

TEST(PhysicsEvents, AtTimeScaleZeroNothingMovesButContactsFollowCode) {
  std::vector<Contact> log;
  HeadlessRuntime rt;
  World& w = rt.world();
  GameObject& tile = makeStatic(w, "tile", {0.f, 0.f, 0.f});
  const float rest = restingY(tile, kTileSize, 1.f);
  GameObject& crate = makeBody(w, "crate", {0.f, rest, 0.f});
  crate.addComponent<ContactLog>(log);
  rt.runSeconds(0.5);
  ASSERT_THAT(texts(log), ElementsAre("begin crate tile"));

  w.setTimeScale(0.f);
  rt.runFrames(30);
  EXPECT_THAT(texts(log), ElementsAre("begin crate tile"));
  // Lifted well clear by code while paused: no fall, and the contact ends.
  crate.setPosition({0.f, rest + 2.f, 0.f});
  rt.runFrames(30);
  EXPECT_FLOAT_EQ(crate.position().y, rest + 2.f);
  EXPECT_THAT(texts(log), ElementsAre("begin crate tile", "end crate tile"));

  w.setTimeScale(1.f);
  rt.runSeconds(2.0);
  EXPECT_THAT(texts(log), ElementsAre("begin crate tile", "end crate tile", "begin crate tile"));
  EXPECT_NEAR(crate.position().y, rest, 1e-3f);
}

// --- far travel ----------------------------------------------------------------------------------
// Moving bodies keep track of what is near them between look-ups; these cases move them, or what
// is around them, far beyond where they were and check that nothing there is missed.

struct FarCase {
  const char* name;
  // Sets the scene up and returns the body to watch; `after` runs once the body has rested.
  std::function<GameObject&(World&)> build;
  std::function<void(World&, GameObject&)> after;
  std::vector<std::string> contacts;  // what the watched body is told, in order
  Vec3 restsAt;                       // where it ends, within 0.05
  friend void PrintTo(const FarCase& c, std::ostream* os) { *os << c.name; }
};

class PhysicsFarTravel : public ::testing::TestWithParam<FarCase> {};

TEST_P(PhysicsFarTravel, MeetsWhatIsWhereItArrives) {
  const FarCase& c = GetParam();
  std::vector<Contact> log;
  HeadlessRuntime rt;
  World& w = rt.world();
  GameObject& hero = c.build(w);
  hero.addComponent<ContactLog>(log);
  rt.runSeconds(1.0);
  c.after(w, hero);
  rt.runSeconds(3.0);
  EXPECT_THAT(texts(log), ::testing::ElementsAreArray(c.contacts));
  EXPECT_NEAR(hero.position().x, c.restsAt.x, 0.05f);
  EXPECT_NEAR(hero.position().y, c.restsAt.y, 0.05f);
  EXPECT_NEAR(hero.position().z, c.restsAt.z, 0.05f);
}

const float kOnTile = kTileSize.y * 0.5f + 0.5f;  // a unit box resting on a tile at height 0

INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsFarTravel,
    ::testing::Values(
        FarCase{"CarriedByCodeOntoAFarTile",
                [](World& w) -> GameObject& {
                  makeStatic(w, "near", {0.f, 0.f, 0.f});
                  makeStatic(w, "far", {40.f, 0.f, 0.f});
                  return makeBody(w, "hero", {0.f, kOnTile, 0.f});
                },
                [](World&, GameObject& hero) { hero.setPosition({40.f, kOnTile + 1.f, 0.f}); },
                {"begin hero near", "end hero near", "begin hero far"},
                {40.f, kOnTile, 0.f}},
        FarCase{"SlidingAlongARowOfTilesIntoAWall",
                [](World& w) -> GameObject& {
                  for (int i = 0; i < 5; ++i)
                    makeStatic(w, "t" + std::to_string(i), {kSpacing * static_cast<float>(i), 0.f, 0.f},
                               {kSpacing, kTileSize.y, kSpacing});
                  makeStatic(w, "wall", {kSpacing * 4.f + 1.f, 1.f, 0.f}, {0.1f, 2.f, 4.f});
                  return makeBody(w, "hero", {0.f, kOnTile, 0.f});
                },
                [](World&, GameObject& hero) { hero.getComponent<Body>()->velocity = {8.f, 0.f, 0.f}; },
                {"begin hero t0", "begin hero t1", "end hero t0", "begin hero t2", "end hero t1",
                 "begin hero t3", "end hero t2", "begin hero t4", "end hero t3", "begin hero wall"},
                {kSpacing * 4.f + 1.f - 0.05f - 0.5f, kOnTile, 0.f}},
        FarCase{"TheTileUnderItMovedAwayAndAnotherBroughtIn",
                [](World& w) -> GameObject& {
                  makeStatic(w, "first", {0.f, 0.f, 0.f});
                  makeStatic(w, "second", {30.f, -5.f, 30.f});
                  return makeBody(w, "hero", {0.f, kOnTile, 0.f});
                },
                [](World& w, GameObject&) {
                  w.find("first")->setPosition({-30.f, 0.f, 0.f});
                  w.find("second")->setPosition({0.f, -1.f, 0.f});
                },
                {"begin hero first", "end hero first", "begin hero second"},
                {0.f, kOnTile - 1.f, 0.f}},
        FarCase{"ThrownAcrossTheBoardIntoAnotherBodyThatMeetsAWall",
                [](World& w) -> GameObject& {
                  makeStatic(w, "floor", {0.f, 0.f, 0.f}, {60.f, kTileSize.y, 4.f});
                  makeStatic(w, "wall", {25.f, 1.f, 0.f}, {0.2f, 2.f, 4.f});
                  GameObject& other = makeBody(w, "other", {20.f, kOnTile, 0.f});
                  other.getComponent<Body>()->useGravity = false;
                  return makeBody(w, "hero", {-20.f, kOnTile, 0.f});
                },
                [](World&, GameObject& hero) { hero.getComponent<Body>()->velocity = {30.f, 0.f, 0.f}; },
                {"begin hero floor", "begin hero other"},
                // The other against the wall, the hero against the other.
                {25.f - 0.1f - 0.5f - 1.f, kOnTile, 0.f}}),
    CaseName{});

// A resting body moves not at all; what comes to it must still be seen.
TEST(PhysicsFarTravel, AColliderBroughtNextToARestingBodyTouchesIt) {
  std::vector<Contact> log;
  HeadlessRuntime rt;
  World& w = rt.world();
  makeStatic(w, "tile", {0.f, 0.f, 0.f});
  GameObject& hero = makeBody(w, "hero", {0.f, kOnTile, 0.f});
  hero.addComponent<ContactLog>(log);
  GameObject& post = makeStatic(w, "post", {20.f, 1.f, 0.f}, {0.2f, 2.f, 2.f});
  GameObject& trigger = makeStatic(w, "trigger", {-20.f, 1.f, 0.f}, {0.2f, 2.f, 2.f});
  trigger.getComponent<BoxCollider>()->isTrigger = true;
  rt.runSeconds(0.5);
  post.setPosition({0.61f, 1.f, 0.f});     // 0.01 clear of its +x face
  trigger.setPosition({0.f, 1.f, -0.5f});  // through its middle
  rt.runSeconds(0.5);
  EXPECT_THAT(texts(log), ElementsAre("begin hero tile", "begin hero post", "begin hero trigger"));
  EXPECT_FLOAT_EQ(hero.position().x, 0.f);
}

// Slots of removed colliders are handed to new ones: the bodies near the old one must neither
// keep seeing it nor miss the new one.
TEST(PhysicsFarTravel, AColliderMadeWhereARemovedOneWasIsMetByTheBodiesNearIt) {
  std::vector<Contact> log;
  HeadlessRuntime rt;
  World& w = rt.world();
  makeStatic(w, "floor", {0.f, 0.f, 0.f}, {80.f, kTileSize.y, 4.f});
  GameObject& hero = makeBody(w, "hero", {0.f, kOnTile, 0.f});
  hero.addComponent<ContactLog>(log);
  GameObject& old = makeBody(w, "old", {1.6f, kOnTile, 0.f});
  rt.runSeconds(0.5);
  w.destroy(old);
  rt.stepFrame();
  makeBody(w, "far", {15.f, kOnTile, 0.f});  // elsewhere: takes the freed slot
  makeStatic(w, "post", {1.3f, 1.f, 0.f}, {0.2f, 2.f, 2.f});  // close by, where the old one stood
  hero.getComponent<Body>()->velocity = {3.f, 0.f, 0.f};
  rt.runSeconds(2.0);
  EXPECT_THAT(texts(log), ElementsAre("begin hero floor", "begin hero post"));
  EXPECT_NEAR(hero.position().x, 1.3f - 0.1f - 0.5f, 1e-3f);
}

// --- bodies at rest -------------------------------------------------------------------------------
// A body resting alone is not worked out again while nothing it depends on changes; each case
// changes one thing after it has rested a while and looks for the effect.

struct RestCase {
  const char* name;
  std::function<void(World&, GameObject& hero, GameObject& tile)> change;
  std::function<void(const GameObject& hero, float restY)> check;  // after 1 s more
  friend void PrintTo(const RestCase& c, std::ostream* os) { *os << c.name; }
};

class PhysicsAtRest : public ::testing::TestWithParam<RestCase> {};

TEST_P(PhysicsAtRest, WakesWhenWhatItRestsOnOrIsMovedByChanges) {
  HeadlessRuntime rt;
  World& w = rt.world();
  makeStatic(w, "floor", {-20.f, -3.f, 0.f}, {4.f, 0.2f, 4.f});  // far off: the world is not empty
  GameObject& tile = makeStatic(w, "tile", {0.f, 0.f, 0.f}, {80.f, kTileSize.y, 4.f});
  const float restY = restingY(tile, {80.f, kTileSize.y, 4.f}, 1.f);
  GameObject& hero = makeBody(w, "hero", {0.f, restY, 0.f});
  rt.runSeconds(1.0);
  ASSERT_NEAR(hero.position().y, restY, 1e-3f);
  GetParam().change(w, hero, tile);
  rt.runSeconds(1.0);
  GetParam().check(hero, restY);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsAtRest,
    ::testing::Values(
        RestCase{"TheTileSwitchedOff", [](World&, GameObject&, GameObject& tile) { tile.setActive(false); },
                 [](const GameObject& hero, float restY) { EXPECT_LT(hero.position().y, restY - 2.f); }},
        RestCase{"TheTileMadeATrigger",
                 [](World&, GameObject&, GameObject& tile) { tile.getComponent<BoxCollider>()->isTrigger = true; },
                 [](const GameObject& hero, float restY) { EXPECT_LT(hero.position().y, restY - 2.f); }},
        RestCase{"TheTileRaisedByCode",
                 [](World&, GameObject&, GameObject& tile) { tile.setPosition({0.f, 0.3f, 0.f}); },
                 [](const GameObject& hero, float restY) { EXPECT_NEAR(hero.position().y, restY + 0.3f, 1e-3f); }},
        RestCase{"GivenASpeedByCode",
                 [](World&, GameObject& hero, GameObject&) { hero.getComponent<Body>()->velocity = {2.f, 0.f, 0.f}; },
                 [](const GameObject& hero, float) { EXPECT_NEAR(hero.position().x, 2.f, 0.1f); }},
        RestCase{"GravityTurnedUpsideDown",
                 [](World& w, GameObject&, GameObject&) { w.physics().gravity = {0.f, 9.81f, 0.f}; },
                 [](const GameObject& hero, float restY) { EXPECT_GT(hero.position().y, restY + 3.f); }}),
    CaseName{});

// What a static collider is made of changes without the collider being touched: its parent
// moves, its settings are written, a shared turn swings what it hangs from. A body resting on it
// follows at the next steps, and a ray cast after a step meets the box where it now is.
struct StaticChangeCase {
  const char* name;
  std::function<void(World&, GameObject& pivot, GameObject& tile)> change;
  float expectedLift;  // how far the body ends above where it rested; NaN: it falls away
  friend void PrintTo(const StaticChangeCase& c, std::ostream* os) { *os << c.name; }
};

class PhysicsStaticChange : public ::testing::TestWithParam<StaticChangeCase> {};

TEST_P(PhysicsStaticChange, ABodyRestingOnTheColliderFollowsIt) {
  HeadlessRuntime rt;
  World& w = rt.world();
  engine::SharedTurn turn(w);
  w.globals<engine::SharedTurn*>() = &turn;
  const Vec3 size{8.f, kTileSize.y, 8.f};
  // The tile hangs 30 units off a pivot, so that turning the pivot swings it away.
  GameObject& pivot = w.createObject("pivot");
  pivot.setPosition({-30.f, 0.f, 0.f});
  GameObject& tile = w.createObject("tile", &pivot);
  tile.setLocalPosition({30.f, 0.f, 0.f});
  tile.addComponent<BoxCollider>().size = size;
  makeStatic(w, "far", {-200.f, -3.f, 0.f});  // the world holds more than the tile
  const float restY = restingY(tile, size, 1.f);
  GameObject& hero = makeBody(w, "hero", {0.f, restY, 0.f});
  rt.runSeconds(1.0);
  ASSERT_NEAR(hero.position().y, restY, 1e-3f);
  GetParam().change(w, pivot, tile);
  rt.runSeconds(1.0);
  const float lift = GetParam().expectedLift;
  if (std::isnan(lift)) {
    EXPECT_LT(hero.position().y, restY - 2.f);
  } else {
    EXPECT_NEAR(hero.position().y, restY + lift, 1e-3f);
    // A ray straight down from above meets the tile's top where the body now rests on it.
    const auto hit = w.physics().raycast({2.f, 20.f, 2.f}, {0.f, -1.f, 0.f}, 40.f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object, &tile);
    EXPECT_NEAR(hit->point.y, restY + lift - 0.5f, 1e-3f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsStaticChange,
    ::testing::Values(
        StaticChangeCase{"ItsParentRaised", [](World&, GameObject& pivot, GameObject&) { pivot.setPosition({-30.f, 0.4f, 0.f}); },
                         0.4f},
        StaticChangeCase{"ItsParentScaledUpright",
                         [](World&, GameObject& pivot, GameObject&) { pivot.setLocalScale({1.f, 3.f, 1.f}); },
                         kTileSize.y},  // three times as thick about the same centre
        StaticChangeCase{"ItsSizeWrittenWhole",
                         [](World&, GameObject&, GameObject& tile) {
                           tile.getComponent<BoxCollider>()->size = {8.f, kTileSize.y + 0.6f, 8.f};
                         },
                         0.3f},
        StaticChangeCase{"ItsSizeScaledInPlace",
                         [](World&, GameObject&, GameObject& tile) { tile.getComponent<BoxCollider>()->size *= 3.f; },
                         kTileSize.y},
        StaticChangeCase{"ItsCentreRaised",
                         [](World&, GameObject&, GameObject& tile) {
                           tile.getComponent<BoxCollider>()->center += Vec3(0.f, 0.25f, 0.f);
                         },
                         0.25f},
        StaticChangeCase{"ItsColliderDisabled",
                         [](World&, GameObject&, GameObject& tile) { tile.getComponent<BoxCollider>()->setEnabled(false); },
                         std::nanf("")},
        StaticChangeCase{"ItsParentDeactivated", [](World&, GameObject& pivot, GameObject&) { pivot.setActive(false); },
                         std::nanf("")},
        StaticChangeCase{"MovedUnderANewParentThatRises",
                         [](World& w, GameObject&, GameObject& tile) {
                           GameObject& lift = w.createObject("lift");
                           tile.setParent(&lift);
                           w.step(kFrame);  // read once under it; the lift's own move comes later
                           lift.setPosition({0.f, 0.5f, 0.f});
                         },
                         0.5f},
        StaticChangeCase{"SwungAwayByTheTurnItsParentFollows",
                         [](World& w, GameObject& pivot, GameObject&) {
                           engine::SharedTurn& turn = *w.globals<engine::SharedTurn*>();
                           pivot.followTurn(&turn);
                           turn.set(engine::angleAxisDegrees(90.f, {0.f, 1.f, 0.f}));
                         },
                         std::nanf("")},
        StaticChangeCase{"MovedUnderAFollowerOfATurnThatThenTurns",
                         [](World& w, GameObject&, GameObject& tile) {
                           engine::SharedTurn& turn = *w.globals<engine::SharedTurn*>();
                           turn.set(engine::angleAxisDegrees(0.f, {0.f, 1.f, 0.f}));
                           GameObject& follower = w.createObject("follower");
                           follower.setPosition({-30.f, 0.f, 0.f});
                           follower.followTurn(&turn);
                           tile.setParent(&follower);
                           w.step(kFrame);  // the tile is read where it is, under the follower
                           turn.set(engine::angleAxisDegrees(90.f, {0.f, 1.f, 0.f}));
                         },
                         std::nanf("")},
        StaticChangeCase{"GivenABodyOfItsOwn",
                         [](World&, GameObject&, GameObject& tile) { tile.addComponent<Body>(); },
                         std::nanf("")}),
    CaseName{});

// Two static colliders never touch; a Body given to one of them, even one that never moves,
// makes its colliders and those below it the body's from the next step on.
TEST(PhysicsStaticChange, ABodyGivenToAnObjectTakesTheCollidersAlreadyOnItAndBelow) {
  std::vector<Contact> log;
  HeadlessRuntime rt;
  World& w = rt.world();
  GameObject& wall = makeStatic(w, "wall", {0.f, 0.f, 0.f}, {1.f, 1.f, 1.f});
  wall.addComponent<ContactLog>(log);
  GameObject& cart = makeStatic(w, "cart", {1.f, 0.f, 0.f}, {1.f, 1.f, 1.f});
  GameObject& load = makeStatic(w, "load", {0.f, 1.f, 0.f}, {1.f, 1.f, 1.f});
  load.setParent(&cart);
  rt.runSeconds(0.5);
  EXPECT_THAT(texts(log), IsEmpty());
  cart.addComponent<Body>().kinematic = true;
  rt.stepFrame();
  EXPECT_THAT(texts(log), ElementsAre("begin wall cart", "begin wall load"));
}

// A body arriving faster than a frame's worth of neighbourhood meets a resting one within the
// step in which it first comes near: the two never end a frame inside each other.
TEST(PhysicsAtRest, ARestingBodyHitWithinOneStepIsPushedLikeAnyOther) {
  for (const float speed : {75.f, 150.f, 300.f}) {
    SCOPED_TRACE(speed);
    HeadlessRuntime rt;
    World& w = rt.world();
    const Vec3 floorSize{200.f, kTileSize.y, 4.f};
    GameObject& floor = makeStatic(w, "floor", {0.f, 0.f, 0.f}, floorSize);
    const float y = restingY(floor, floorSize, 1.f);
    GameObject& hero = makeBody(w, "hero", {0.f, y, 0.f});
    rt.runSeconds(1.0);
    GameObject& other = makeBody(w, "other", {-15.f, y, 0.f});
    other.getComponent<Body>()->velocity = {speed, 0.f, 0.f};
    float deepest = 0.f;
    for (int frame = 0; frame < 20; ++frame) {
      rt.stepFrame();
      deepest = std::max(deepest, 1.f - std::abs(hero.position().x - other.position().x));
    }
    EXPECT_LT(deepest, 1e-3f);
    EXPECT_GT(hero.position().x, 1.f);
  }
}

}  // namespace
}  // namespace physics_test
