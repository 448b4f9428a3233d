/*
 * Checks the follow camera and the framing point by setting up a scene in a headless runtime,
 * stepping frames and comparing the outcome with expectations worked out here from the smoothing
 * rule. The first half drives the camera alone on a plain target: placement, yaw, and zoom by
 * keys, fingers and game over. The second half links a camera to a framing point that moves
 * between the character and the board's centre, and checks their order within a frame, the switch
 * of target and the rest tolerance.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "actors/PuntoDaInquadrare.h"
#include "actors/SmoothFollow.h"
#include "engine/HeadlessRuntime.h"

using actors::PuntoDaInquadrare;
using actors::SmoothFollow;
using engine::GameObject;
using engine::Key;
using engine::Vec2;
using engine::Vec3;

namespace {

// The length of one frame as the expectations take it: stepFrame() has to advance time by the same
// 1/30 s, or the smoothed values below drift apart from the real ones.
constexpr float kDt = 1.f / 30.f;

// The game's smoothing: toward the target by the factor, clamped to 0..1.
float approach(float value, float target, float factor) {
  // The clamp keeps a large factor from overshooting: 1000 x dt is about 33, counts as 1 and lands
  // on the target. With 0.1 a value covers a tenth of what is left each frame, so it nears the
  // target without passing it.
  return value + (target - value) * std::clamp(factor, 0.f, 1.f);
}
Vec3 approach(const Vec3& value, const Vec3& target, float factor) {
  return value + (target - value) * std::clamp(factor, 0.f, 1.f);
}

// Forward along a yaw: yaw 0 is +z, yaw 90 is +x (right).
Vec3 forwardOfYaw(float degrees) {
  const float r = glm::radians(degrees);
  return {std::sin(r), 0.f, std::cos(r)};
}

float yawOf(const GameObject& o) { return engine::toEulerDegrees(o.rotation()).y; }

// How far apart two angles are, the short way round.
float angleGap(float a, float b) {
  // 350 and 10 differ by 340, which is over half a turn, so the gap is 20. The fmod also makes -8
  // and 352 the same angle, so the sign convention of a yaw does not matter.
  const float d = std::fmod(std::fabs(a - b), 360.f);
  return d > 180.f ? 360.f - d : d;
}

testing::AssertionResult near(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
  // A position holding a NaN fails, as its comparison is false.
  if (glm::length(actual - expected) <= tolerance) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                     << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// The zoom views as the rules give them, for expectations.
struct View {
  float distance;
  float height;
};
// From distance 5 and height 20, one frame of 1/30 s gives 4.9 and 21.667 toward the top view (2,
// 45), and 5.1 and 19 toward the close view (8, 5). Height closes its gap at twice the rate of
// distance.
View topStep(View v, float dt) { return {approach(v.distance, 2.f, 1.f * dt), approach(v.height, 45.f, 2.f * dt)}; }
View closeStep(View v, float dt) { return {approach(v.distance, 8.f, 1.f * dt), approach(v.height, 5.f, 2.f * dt)}; }

// A follow camera on a plain target object.
class FollowCamera : public testing::Test {
 protected:
  FollowCamera() {
    camera.setTag("MainCamera");
    follow.target = &target;
  }
  View view() const { return {follow.distance, follow.height}; }
  void setView(View v) {
    follow.distance = v.distance;
    follow.height = v.height;
  }
  void expectView(View expected, const std::string& what) const {
    EXPECT_NEAR(follow.distance, expected.distance, 1e-4f) << what;
    EXPECT_NEAR(follow.height, expected.height, 1e-4f) << what;
  }

  // Declaration order matters: the world has to exist before its objects, and the camera object
  // before its component.
  engine::HeadlessRuntime rt;
  GameObject& target = rt.world().createObject("target");
  GameObject& camera = rt.world().createObject("Main Camera");
  SmoothFollow& follow = camera.addComponent<SmoothFollow>();
};

class FollowCameraPlacement : public FollowCamera, public testing::WithParamInterface<float> {};

TEST_P(FollowCameraPlacement, SitsDistanceBehindAlongTheTargetsYawAndHeightAboveAndLooksAtIt) {
  const float yaw = GetParam();
  follow.rotationDamping = 1000.f;  // factors above 1 are clamped: one frame gets there
  follow.heightDamping = 1000.f;
  target.setPosition({3.f, 1.f, 4.f});
  target.setRotation(engine::fromEulerDegrees({0.f, yaw, 0.f}));

  rt.stepFrame();

  Vec3 expected = target.position() - forwardOfYaw(yaw) * follow.distance;
  expected.y = 1.f + follow.height;
  EXPECT_TRUE(near(camera.position(), expected));
  EXPECT_TRUE(near(camera.forward(), glm::normalize(target.position() - camera.position())));
}

INSTANTIATE_TEST_SUITE_P(Yaws, FollowCameraPlacement, testing::Values(0.f, 45.f, 90.f, 180.f, 270.f),
                         [](const auto& p) { return "yaw" + std::to_string(static_cast<int>(p.param)); });

TEST_F(FollowCamera, ClimbsTowardTheWantedHeightAtTheHeightDamping) {
  follow.heightDamping = 3.f;
  target.setPosition({0.f, 1.f, 0.f});
  camera.setPosition({0.f, 0.f, -8.f});
  // The factor is 3/30 = 0.1, so from 0 the camera reaches 0.1, 0.19 and 0.271 of the wanted
  // height in three frames. Feeding y back into approach() repeats that series.
  const float wanted = 1.f + follow.height;
  float y = 0.f;
  for (int frame = 0; frame < 3; ++frame) {
    rt.stepFrame();
    y = approach(y, wanted, 3.f * kDt);
    EXPECT_NEAR(camera.position().y, y, 1e-4f) << "frame " << frame;
  }
}

struct YawCase {
  float from;
  float to;
  float after;  // one frame with factor 3 x dt = 0.1, the short way round
};

void PrintTo(const YawCase& c, std::ostream* os) { *os << c.from << " toward " << c.to; }

class FollowCameraYaw : public FollowCamera, public testing::WithParamInterface<YawCase> {};

TEST_P(FollowCameraYaw, TurnsTowardTheTargetsYawTheShortWayRound) {
  const YawCase c = GetParam();
  follow.rotationDamping = 3.f;
  target.setRotation(engine::fromEulerDegrees({0.f, c.to, 0.f}));
  camera.setRotation(engine::fromEulerDegrees({0.f, c.from, 0.f}));

  rt.stepFrame();

  EXPECT_LT(angleGap(yawOf(camera), c.after), 1e-2f) << "yaw " << yawOf(camera);
  // The camera stands behind the smoothed yaw it has just reached, not behind the target's own
  // yaw; otherwise it would be in place before it had turned.
  const Vec3 behind = target.position() - forwardOfYaw(c.after) * follow.distance;
  EXPECT_NEAR(camera.position().x, behind.x, 1e-3f);
  EXPECT_NEAR(camera.position().z, behind.z, 1e-3f);
}

// From 350 to 10 the short way is +20, and a tenth of it gives 352; interpolating the raw numbers
// would go by -340 and give 316. The pairs about 180 do the same where a signed yaw would change
// sign.
INSTANTIATE_TEST_SUITE_P(Arcs, FollowCameraYaw,
                         testing::Values(YawCase{350.f, 10.f, 352.f}, YawCase{10.f, 350.f, 8.f},
                                         YawCase{170.f, 190.f, 172.f}, YawCase{190.f, 170.f, 188.f},
                                         YawCase{0.f, 90.f, 9.f}));

TEST_F(FollowCamera, WithoutATargetItNeitherMovesNorZooms) {
  follow.target = nullptr;
  camera.setPosition({1.f, 2.f, 3.f});
  const View before = view();
  // The zoom key is held meanwhile, so an unchanged view comes from the missing target and not
  // from missing input.
  rt.script().holdKey(0, 5, Key::Plus);
  rt.runFrames(5);
  EXPECT_EQ(camera.position(), Vec3(1.f, 2.f, 3.f));
  expectView(before, "no zoom");

  // A target that is destroyed counts as none: it goes at the end of the next frame, after which
  // the camera stays where that frame put it.
  follow.target = &target;
  rt.world().destroy(target);
  rt.stepFrame();
  ASSERT_FALSE(follow.target);
  const Vec3 last = camera.position();
  rt.runFrames(3);
  EXPECT_EQ(camera.position(), last);
}

struct KeyCase {
  std::string name;
  std::set<Key> keys;
  std::function<View(View, float)> expected;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class FollowCameraKeys : public FollowCamera, public testing::WithParamInterface<KeyCase> {};

TEST_P(FollowCameraKeys, HeldKeysZoomTowardTheTopOrTheCloseView) {
  const KeyCase& c = GetParam();
  const View start{5.f, 20.f};  // between the views, so either direction shows
  setView(start);
  engine::InputFrame in;
  in.keysHeld = c.keys;
  rt.setNextInput(in);
  rt.stepFrame();
  expectView(c.expected(start, kDt), c.name);
}

// With both keys the order shows in the numbers: top then close takes (5, 20) to (4.9, 21.667) and
// then to (5.003, 20.556), while close then top would end at (4.997, 20.733). The differences are
// well above the 1e-4 tolerance.
INSTANTIATE_TEST_SUITE_P(
    Keys, FollowCameraKeys,
    testing::Values(KeyCase{"Plus", {Key::Plus}, topStep}, KeyCase{"KeypadPlus", {Key::KeypadPlus}, topStep},
                    KeyCase{"Alpha0", {Key::Alpha0}, topStep}, KeyCase{"Minus", {Key::Minus}, closeStep},
                    KeyCase{"Alpha9", {Key::Alpha9}, closeStep},
                    KeyCase{"PlusAndMinusTopThenClose", {Key::Plus, Key::Minus},
                            [](View v, float dt) { return closeStep(topStep(v, dt), dt); }},
                    KeyCase{"None", {}, [](View v, float) { return v; }},
                    KeyCase{"OtherKey", {Key::Space}, [](View v, float) { return v; }}),
    [](const auto& p) { return p.param.name; });

TEST_F(FollowCamera, GameOverRisesToTheTopViewEveryFrameAndTheCloseKeysDoNothing) {
  follow.gameOver = true;
  // Starting in the close view, the first frame already gives distance 7.8 and height 7.667. A
  // close step added by one of the scripted keys would show at once, since the expectation takes
  // only the top step.
  View expected{8.f, 5.f};
  setView(expected);
  rt.script().holdKey(2, 2, Key::Minus);
  rt.script().holdKey(4, 2, Key::Alpha9);
  for (int frame = 0; frame < 6; ++frame) {
    rt.stepFrame();
    expected = topStep(expected, kDt);
    expectView(expected, "frame " + std::to_string(frame));
  }

  // Lowered again (a revival): the minus key works again and nothing rises on its own.
  follow.gameOver = false;
  rt.stepFrame();
  expectView(expected, "no key, no game over");
  engine::InputFrame minus;
  minus.keysHeld = {Key::Minus};
  rt.setNextInput(minus);
  rt.stepFrame();
  expectView(closeStep(expected, kDt), "minus after the revival");
}

TEST_F(FollowCamera, TheTopViewEndsHighAboveAndJustBehindTheTargetWithoutLosingTheYaw) {
  follow.gameOver = true;
  target.setPosition({3.f, 1.f, 4.f});
  target.setRotation(engine::fromEulerDegrees({0.f, 30.f, 0.f}));
  // Ten seconds are 300 frames. Distance closes 1/30 of its gap per frame, leaving about 0.00004
  // of it, and height closes 1/15 and gets nearer still, so both fit within 1e-3.
  rt.runSeconds(10.0);

  EXPECT_NEAR(follow.distance, 2.f, 1e-3f);
  EXPECT_NEAR(follow.height, 45.f, 1e-3f);
  Vec3 expected = target.position() - forwardOfYaw(30.f) * 2.f;
  expected.y = 1.f + 45.f;
  EXPECT_TRUE(near(camera.position(), expected, 1e-2f)) << "nearly overhead, still on the target's yaw";
  // At 45 up and 2 back the camera looks down at about 87.5 degrees, close to the vertical, where
  // a yaw is no longer defined; the remaining 2 units keep it readable.
  EXPECT_LT(angleGap(yawOf(camera), 30.f), 1e-2f);
  EXPECT_TRUE(near(camera.forward(), glm::normalize(target.position() - camera.position())));
}

// Two fingers given by their positions now and their movement since the last frame.
engine::InputFrame fingers(std::vector<std::pair<Vec2, Vec2>> positionAndDelta) {
  // A delta is the position now minus the one before, so the earlier place of a finger is position
  // - delta. Ids count up from 0 in list order.
  engine::InputFrame in;
  int id = 0;
  for (const auto& [position, delta] : positionAndDelta)
    in.touches.push_back({id++, engine::TouchPhase::Moved, position, delta});
  return in;
}

struct FingerCase {
  std::string name;
  engine::InputFrame input;
  std::function<View(View, float)> expected;
};

void PrintTo(const FingerCase& c, std::ostream* os) { *os << c.name; }

class FollowCameraFingers : public FollowCamera, public testing::WithParamInterface<FingerCase> {};

TEST_P(FollowCameraFingers, TwoFingersSpreadingZoomInAndPinchingZoomOut) {
  const FingerCase& c = GetParam();
  const View start{5.f, 20.f};
  setView(start);
  rt.setNextInput(c.input);
  rt.stepFrame();
  expectView(c.expected(start, kDt), c.name);
}

const auto kSame = [](View v, float) { return v; };

// The first two fingers of ThreeFingers are those of Spread, so that case fails if the camera
// takes the first two of a larger number of touches.
INSTANTIATE_TEST_SUITE_P(
    Touches, FollowCameraFingers,
    testing::Values(
        // Were 80 apart (each finger minus its movement), now 100: spreading, the close view.
        FingerCase{"Spread", fingers({{{100.f, 100.f}, {-10.f, 0.f}}, {{200.f, 100.f}, {10.f, 0.f}}}), closeStep},
        // Were 120 apart, now 100: pinching, the top view.
        FingerCase{"Pinch", fingers({{{100.f, 100.f}, {10.f, 0.f}}, {{200.f, 100.f}, {-10.f, 0.f}}}), topStep},
        // Both fingers moved alike: the distance is the same.
        FingerCase{"SameDistance", fingers({{{100.f, 100.f}, {0.f, 30.f}}, {{200.f, 100.f}, {0.f, 30.f}}}), kSame},
        FingerCase{"OneFinger", fingers({{{100.f, 100.f}, {-40.f, 0.f}}}), kSame},
        FingerCase{"ThreeFingers",
                   fingers({{{100.f, 100.f}, {-10.f, 0.f}}, {{200.f, 100.f}, {10.f, 0.f}}, {{300.f, 100.f}, {10.f, 0.f}}}),
                   kSame}),
    [](const auto& p) { return p.param.name; });

TEST_F(FollowCamera, UnderGameOverASpreadStillTakesItsCloseStepAfterTheTopStep) {
  follow.gameOver = true;
  const View start{5.f, 20.f};
  setView(start);
  rt.setNextInput(fingers({{{100.f, 100.f}, {-10.f, 0.f}}, {{200.f, 100.f}, {10.f, 0.f}}}));
  rt.stepFrame();
  // Game over shuts out the close keys but not the spread: (5, 20) goes to (4.9, 21.667) by the
  // top step and on to (5.003, 20.556) by the close step.
  expectView(closeStep(topStep(start, kDt), kDt), "top step, then the spread's close step");
}

// The framing point.

struct ToleranceCase {
  float a, b, tolerance;
  bool approximately;
};

void PrintTo(const ToleranceCase& c, std::ostream* os) { *os << c.a << " and " << c.b << " within " << c.tolerance; }

class IsApproximately : public testing::TestWithParam<ToleranceCase> {};

TEST_P(IsApproximately, TrueOnlyWhenTheDifferenceIsBelowTheTolerance) {
  const ToleranceCase c = GetParam();
  EXPECT_EQ(PuntoDaInquadrare::IsApproximately(c.a, c.b, c.tolerance), c.approximately);
  EXPECT_EQ(PuntoDaInquadrare::IsApproximately(c.b, c.a, c.tolerance), c.approximately) << "either order";
}

// Fractions such as 0.125 and 0.25 are exact in binary, so the cases where difference and
// tolerance are equal really tell "below" from "at most", with no rounding to decide them.
INSTANTIATE_TEST_SUITE_P(Cases, IsApproximately,
                         testing::Values(ToleranceCase{0.f, 0.125f, 0.25f, true},
                                         ToleranceCase{0.f, 0.25f, 0.25f, false},  // equal to it is not below
                                         ToleranceCase{-0.5f, 0.f, 0.5f, false},
                                         ToleranceCase{-0.5f, -0.25f, 0.5f, true},
                                         ToleranceCase{3.f, -3.f, 10.f, true},
                                         ToleranceCase{1.f, 1.f, 0.f, false},  // nothing is below 0
                                         ToleranceCase{1.f, 1.f, 0.001f, true}));

// The board as the camera sees it: the character, the board's central point, the framing point
// and the camera that follows the point.
class FramingRig : public testing::Test {
 protected:
  // Creates the camera before or after the point: the order of the frame must not depend on it.
  void build(bool cameraFirst) {
    // The character lies on x and the centre on z, both 6 from the point's start at the origin, so
    // the axis of a movement tells which of them the point is heading for.
    engine::World& w = rt.world();
    player = &w.createObject("Player");
    player->setPosition({6.f, 0.f, 0.f});
    centre = &w.createObject("puntoDaInquadrareCentrale");
    centre->setTag("puntoDaInquadrareCentrale");
    centre->setPosition({0.f, 0.f, 6.f});
    GameObject* cameraObject = nullptr;
    if (cameraFirst) cameraObject = &w.createObject("Main Camera");
    pointObject = &w.createObject("puntoDaInquadrare");
    if (!cameraFirst) cameraObject = &w.createObject("Main Camera");
    cameraObject->setTag("MainCamera");
    camera = &cameraObject->addComponent<SmoothFollow>();
    point = &pointObject->addComponent<PuntoDaInquadrare>();
    // idInquadra indexes this list: 0 is the character and 1 the board's centre. The links run
    // both ways, as the point's choice depends on the camera's height and the camera follows the
    // point.
    point->transDaInquadrare = {player, centre};
    point->smoothFollow = camera;
    camera->target = pointObject;
  }

  engine::HeadlessRuntime rt;
  GameObject* player = nullptr;
  GameObject* centre = nullptr;
  GameObject* pointObject = nullptr;
  PuntoDaInquadrare* point = nullptr;
  SmoothFollow* camera = nullptr;
};

class FramingOrder : public FramingRig, public testing::WithParamInterface<bool> {};

TEST_P(FramingOrder, ThePointMovesOnceAndBeforeTheCameraFramesIt) {
  build(GetParam());
  // The factor is 10/30, a third, so x goes 2, 3.333, 4.222 toward 6. A point moved twice in a
  // frame would be at 3.333 after the first.
  Vec3 expected(0.f);
  for (int frame = 0; frame < 3; ++frame) {
    rt.stepFrame();
    // Rate 10 stays 10 while following the character: one step of 10 x dt per frame, not two.
    expected = approach(expected, player->position(), 10.f * kDt);
    ASSERT_TRUE(near(pointObject->position(), expected)) << "frame " << frame;
    // The camera was placed behind the point where it is now, and looks at it.
    const GameObject& cam = camera->gameObject();
    // A camera that ran before its point would still stand behind the place of the frame before,
    // at x = 0 in the first frame instead of 2.
    const Vec3 behind = pointObject->position() - forwardOfYaw(0.f) * camera->distance;
    EXPECT_NEAR(cam.position().x, behind.x, 1e-4f) << "frame " << frame;
    EXPECT_NEAR(cam.position().z, behind.z, 1e-4f) << "frame " << frame;
    EXPECT_TRUE(near(cam.forward(), glm::normalize(pointObject->position() - cam.position()))) << "frame " << frame;
  }
}

INSTANTIATE_TEST_SUITE_P(CreationOrders, FramingOrder, testing::Bool(),
                         [](const auto& p) { return p.param ? "CameraFirst" : "PointFirst"; });

TEST_F(FramingRig, TheTopViewGlidesToTheBoardCentreAndComingDownSwitchesBackToTheCharacter) {
  build(true);
  camera->height = 30.f;  // above 25: the top view

  rt.stepFrame();  // this frame still follows the character, then picks the centre for the next
  Vec3 expected = approach(Vec3(0.f), player->position(), 10.f * kDt);
  ASSERT_TRUE(near(pointObject->position(), expected));
  EXPECT_EQ(point->idInquadra, 1);
  EXPECT_FLOAT_EQ(point->velocitaSmoothPiastrella, 2.f);

  for (int frame = 0; frame < 3; ++frame) {
    rt.stepFrame();
    // The point leaves (2, 0, 0) for (0, 0, 6) by 2/30 of the way per frame, so the first step
    // ends at (1.867, 0, 0.4).
    expected = approach(expected, centre->position(), 2.f * kDt);
    ASSERT_TRUE(near(pointObject->position(), expected)) << "toward the centre at rate 2, frame " << frame;
    EXPECT_EQ(point->idInquadra, 1);
    EXPECT_FLOAT_EQ(point->velocitaSmoothPiastrella, 2.f);
  }

  camera->height = 20.f;  // coming down below 25
  rt.stepFrame();
  // The move comes before the choice within a frame, so this one still heads for the centre and
  // the next one for the character.
  expected = approach(expected, centre->position(), 2.f * kDt);
  ASSERT_TRUE(near(pointObject->position(), expected)) << "the frame that notices still moves at rate 2";
  EXPECT_EQ(point->idInquadra, 0) << "back to the character at once";
  // 2 + 8 x 2/30 gives 2.533: the rate itself is smoothed toward 10, so the point sets off slowly
  // instead of going back at full rate.
  float rate = approach(2.f, 10.f, 2.f * kDt);
  EXPECT_NEAR(point->velocitaSmoothPiastrella, rate, 1e-5f);

  for (int frame = 0; frame < 90; ++frame) {
    rt.stepFrame();
    // Position first, then rate: a frame moves with the rate left by the one before it, 2.533 in
    // the first pass. Swapping the two lines would put the expected rate one step ahead.
    expected = approach(expected, player->position(), rate * kDt);
    rate = approach(rate, 10.f, 2.f * kDt);
    // Later on the point comes to rest within the tolerance of the character.
    if (frame < 15) {
      ASSERT_TRUE(near(pointObject->position(), expected, 1e-4f)) << "frame " << frame;
    }
    ASSERT_NEAR(point->velocitaSmoothPiastrella, rate, 1e-4f) << "frame " << frame;
  }
  // About 0.002 of the rate's gap of 7.467 is left after these frames, which puts it near 9.985.
  EXPECT_GT(point->velocitaSmoothPiastrella, 9.9f) << "the rate has climbed back to about 10";
  EXPECT_LE(point->velocitaSmoothPiastrella, 10.f);
}

TEST_F(FramingRig, WithoutItsTargetThePointStaysAndKeepsItsChoice) {
  build(false);
  point->transDaInquadrare[0] = nullptr;  // the character has not registered yet
  // A height of 30 would otherwise switch the choice to 1 and the rate to 2; with the current
  // target empty neither happens.
  camera->height = 30.f;
  rt.runFrames(5);
  EXPECT_EQ(pointObject->position(), Vec3(0.f));
  EXPECT_EQ(point->idInquadra, 0) << "the top view is not taken up either";
  EXPECT_FLOAT_EQ(point->velocitaSmoothPiastrella, 10.f);

  point->transDaInquadrare[0] = player;
  camera->height = 5.f;
  rt.stepFrame();
  const Vec3 moved = pointObject->position();
  EXPECT_TRUE(near(moved, approach(Vec3(0.f), player->position(), 10.f * kDt)));

  rt.world().destroy(*player);
  rt.stepFrame();  // destroyed at the end of this frame, after the point moved once more
  const Vec3 last = pointObject->position();
  rt.runFrames(5);
  EXPECT_EQ(pointObject->position(), last) << "a destroyed character is no target";
}

TEST_F(FramingRig, ADisabledPointIsNotMovedByTheCamera) {
  build(true);
  // Enabled, the point would be at x = 2 after one frame. The camera goes on following it and must
  // not move it in its stead.
  point->setEnabled(false);
  rt.runFrames(3);
  EXPECT_EQ(pointObject->position(), Vec3(0.f));
}

struct StopCase {
  std::string name;
  Vec3 offset;  // from the character
  bool moves;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class FramingStop : public FramingRig, public testing::WithParamInterface<StopCase> {};

TEST_P(FramingStop, ThePointRestsOnlyWhenWithinAToleranceOnEveryAxis) {
  const StopCase& c = GetParam();
  build(false);
  const Vec3 start = player->position() + c.offset;
  pointObject->setPosition(start);
  rt.stepFrame();
  if (c.moves)
    EXPECT_TRUE(near(pointObject->position(), approach(start, player->position(), 10.f * kDt), 1e-5f)) << c.name;
  else
    EXPECT_EQ(pointObject->position(), start) << c.name;
}

// WithinOnAll is 0.0069 long, farther than OutOnX at 0.006, yet only the latter moves: the
// tolerance applies to each axis and not to the distance. In OutOnY the x offset of 0.004 shrinks
// as well, since one axis beyond the tolerance moves the whole point.
INSTANTIATE_TEST_SUITE_P(Offsets, FramingStop,
                         testing::Values(StopCase{"WithinOnAll", {0.004f, -0.004f, 0.004f}, false},
                                         StopCase{"OutOnX", {0.006f, 0.f, 0.f}, true},
                                         StopCase{"OutOnY", {0.004f, 0.006f, 0.f}, true},
                                         StopCase{"OutOnZ", {0.f, 0.f, -0.006f}, true}),
                         [](const auto& p) { return p.param.name; });

}  // namespace
