#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>
#include <tuple>

#include "actors/LookAtText.h"
#include "engine/HeadlessRuntime.h"
#include "engine/ui/Widgets.h"

using engine::Color;
using engine::GameObject;
using engine::Vec3;

namespace {

constexpr float kDt = 1.f / 30.f;

testing::AssertionResult near(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
  if (glm::length(actual - expected) <= tolerance) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                     << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

testing::AssertionResult near(const Color& actual, const Color& expected, float tolerance = 1e-5f) {
  const float d = glm::length(actual.toVec4() - expected.toVec4());
  if (d <= tolerance) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "(" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a
                                     << ") is not (" << expected.r << ", " << expected.g << ", " << expected.b
                                     << ", " << expected.a << ")";
}

// A camera, the energy-loss label over the character (a child of it, 1 unit up) and a plain label.
class LabelScene : public testing::Test {
 protected:
  LabelScene() {
    camera.setTag("MainCamera");
    camera.setPosition({0.f, 10.f, -10.f});
    player.setPosition({3.f, 0.f, 4.f});
    lossObject.setTag("lblEnergiaPersa");
    lossObject.setLocalPosition({0.5f, 1.f, -0.25f});
    lossLabel.color = Color::transparent();
    plainObject.setPosition({-5.f, 2.f, 5.f});
    plainLabel.color = Color::white();
  }

  // A label reads correctly when it has the camera's turn: its front away from the camera, its
  // up the screen's up and its right the screen's right (not mirrored).
  testing::AssertionResult upright(const GameObject& label) const {
    for (const auto& [axis, got, want] : {std::tuple{"forward", label.forward(), camera.forward()},
                                          std::tuple{"up", label.up(), camera.up()},
                                          std::tuple{"right", label.right(), camera.right()}})
      if (auto r = near(got, want); !r) return r << " (" << axis << ")";
    return testing::AssertionSuccess();
  }

  engine::HeadlessRuntime rt;
  GameObject& camera = rt.world().createObject("Main Camera");
  GameObject& player = rt.world().createObject("Player");
  GameObject& lossObject = rt.world().createObject("lblEnergiaPersa", &player);
  engine::ui::Label& lossLabel = lossObject.addComponent<engine::ui::Label>("");
  actors::LookAtText& loss = lossObject.addComponent<actors::LookAtText>();
  GameObject& plainObject = rt.world().createObject("lblNome");
  engine::ui::Label& plainLabel = plainObject.addComponent<engine::ui::Label>("Zoe");
  actors::LookAtText& plain = plainObject.addComponent<actors::LookAtText>();
};

TEST_F(LabelScene, EveryLabelTakesTheCameraTurnWhereverTheCameraAndTheLabelGo) {
  camera.lookAt(player.position());
  rt.stepFrame();
  EXPECT_EQ(loss.transCamera.get(), &camera);
  EXPECT_TRUE(upright(lossObject));
  EXPECT_TRUE(upright(plainObject));
  EXPECT_GT(glm::dot(plainObject.forward(), plainObject.position() - camera.position()), 0.f) << "its front faces away";

  // The camera moves and turns, and the character carrying the energy-loss label turns too.
  camera.setPosition({12.f, 3.f, 9.f});
  camera.lookAt({0.f, 0.f, 0.f});
  player.setPosition({1.f, 0.f, -2.f});
  player.setRotation(engine::fromEulerDegrees({0.f, 90.f, 0.f}));
  rt.stepFrame();
  EXPECT_TRUE(upright(lossObject)) << "after the camera and the character moved";
  EXPECT_TRUE(upright(plainObject)) << "after the camera moved";

  // Nothing moves for a while, then only the character turns: its label follows the camera still.
  rt.runFrames(5);
  player.setRotation(engine::fromEulerDegrees({0.f, -120.f, 0.f}));
  rt.stepFrame();
  EXPECT_TRUE(upright(lossObject)) << "after only its parent turned";
}

// From the top view the camera looks almost straight down on the board's centre. Labels on either
// side of the centre must read the same way up on the screen: a label that looked at a point with
// the world's up would turn its text around the centre, so a "6" across the board read as a "9".
TEST_F(LabelScene, FromTheTopViewLabelsAroundTheCentreAllReadUprightOnTheScreen) {
  GameObject& across = rt.world().createObject("lblPeso");
  across.addComponent<engine::ui::Label>("6");
  across.addComponent<actors::LookAtText>();
  const Vec3 centre{0.f, 0.f, 0.f};
  plainObject.setPosition({-5.f, 1.f, 0.f});
  across.setPosition({5.f, 1.f, 0.f});
  for (const Vec3& from : {Vec3{0.f, 45.f, -2.f}, Vec3{-2.f, 45.f, 0.f}, Vec3{1.5f, 45.f, 1.5f}}) {
    camera.setPosition(from);
    camera.lookAt(centre);
    rt.stepFrame();
    EXPECT_TRUE(upright(plainObject)) << "seen from " << from.x << ", " << from.z;
    EXPECT_TRUE(upright(across)) << "seen from " << from.x << ", " << from.z;
    EXPECT_GT(glm::dot(plainObject.up(), across.up()), 0.999f) << "both read the same way up";
  }
}

// The plain labels of a board share the camera's turn: whichever of them goes, is disabled or
// comes back, those that remain keep facing the camera, and a disabled one keeps the turn it had.
TEST_F(LabelScene, PlainLabelsKeepFacingTheCameraWhicheverOfThemGoesOrComesBack) {
  GameObject& tile = rt.world().createObject("Piastrella");
  tile.setPosition({7.f, 0.f, 7.f});
  std::vector<GameObject*> labels{&plainObject};
  for (int i = 0; i < 3; ++i) {
    GameObject& o = rt.world().createObject("lblPesoPiastrella", &tile);
    o.setLocalPosition({static_cast<float>(i), 0.6f, 0.f});
    o.addComponent<engine::ui::Label>(std::to_string(i));
    o.addComponent<actors::LookAtText>();
    labels.push_back(&o);
  }
  const auto lookFrom = [this](const Vec3& from) {
    camera.setPosition(from);
    camera.lookAt({0.f, 0.f, 0.f});
    rt.stepFrame();
  };
  lookFrom({0.f, 20.f, -15.f});
  for (const GameObject* o : labels) EXPECT_TRUE(upright(*o)) << o->name();

  // The first label goes, the camera moves on, the tile under three of them turns.
  rt.world().destroy(plainObject);
  rt.stepFrame();
  lookFrom({15.f, 12.f, 3.f});
  tile.setRotation(engine::fromEulerDegrees({0.f, 135.f, 0.f}));
  rt.stepFrame();
  for (std::size_t i = 1; i < labels.size(); ++i) EXPECT_TRUE(upright(*labels[i])) << "label " << i;

  // One is disabled, then another is: the camera moves and only those still enabled follow it;
  // the disabled ones keep their turn until they are enabled again.
  auto* second = labels[2]->getComponent<actors::LookAtText>();
  auto* third = labels[3]->getComponent<actors::LookAtText>();
  second->setEnabled(false);
  third->setEnabled(false);
  const engine::Quat kept = labels[2]->rotation();
  lookFrom({-9.f, 30.f, -4.f});
  EXPECT_TRUE(upright(*labels[1]));
  EXPECT_NEAR(std::abs(glm::dot(labels[2]->rotation(), kept)), 1.f, 1e-6f) << "a disabled label keeps its turn";
  EXPECT_FALSE(upright(*labels[3]));
  labels[1]->setActive(false);  // the last enabled one goes quiet too
  second->setEnabled(true);
  lookFrom({4.f, 8.f, 20.f});
  EXPECT_TRUE(upright(*labels[2])) << "enabled again, it follows the camera";
  EXPECT_FALSE(upright(*labels[3]));
  third->setEnabled(true);
  labels[1]->setActive(true);
  lookFrom({-20.f, 5.f, 9.f});
  for (std::size_t i = 1; i < labels.size(); ++i) EXPECT_TRUE(upright(*labels[i])) << "label " << i;
}

// Labels made after the camera changed take the new one's turn; those of a camera that is gone
// keep the last turn they had.
TEST_F(LabelScene, LabelsOfACameraThatIsGoneKeepTheirTurnAndNewOnesTakeTheNextCamera) {
  camera.setPosition({3.f, 14.f, -6.f});
  camera.lookAt({0.f, 0.f, 0.f});
  rt.stepFrame();
  const engine::Quat last = plainObject.rotation();
  rt.world().destroy(camera);
  rt.stepFrame();
  GameObject& next = rt.world().createObject("Second Camera");
  next.setTag("MainCamera");
  next.setPosition({-12.f, 4.f, 2.f});
  next.lookAt({0.f, 0.f, 0.f});
  GameObject& fresh = rt.world().createObject("lblNuovo");
  fresh.addComponent<engine::ui::Label>("7");
  fresh.addComponent<actors::LookAtText>();
  rt.runFrames(2);
  EXPECT_NEAR(std::abs(glm::dot(plainObject.rotation(), last)), 1.f, 1e-6f);
  EXPECT_NEAR(std::abs(glm::dot(fresh.rotation(), next.rotation())), 1.f, 1e-6f);
  next.lookAt({5.f, 0.f, 5.f});
  rt.stepFrame();
  EXPECT_NEAR(std::abs(glm::dot(fresh.rotation(), next.rotation())), 1.f, 1e-6f) << "and follows it";
}

TEST_F(LabelScene, OnlyTheLabelTaggedForEnergyLossKnowsItselfAsSuchAndRemembersItsLocalPlace) {
  rt.stepFrame();
  EXPECT_TRUE(loss.isLblEnergiaPersa);
  EXPECT_EQ(loss.lblEnergPersa(), &lossLabel);
  EXPECT_EQ(loss.lblRectPos(), &lossObject);
  EXPECT_EQ(loss.posIniz(), Vec3(0.5f, 1.f, -0.25f)) << "the local place, not the world one";

  EXPECT_FALSE(plain.isLblEnergiaPersa);
  EXPECT_EQ(plain.lblEnergPersa(), nullptr) << "a plain label has no loss to show";
  EXPECT_EQ(plain.lblRectPos(), nullptr);
  plain.isPersa(4);
  rt.runFrames(10);
  EXPECT_EQ(plainLabel.text, "Zoe") << "a plain label shows no loss";
  EXPECT_EQ(plainLabel.color, Color::white()) << "and neither fades";
  EXPECT_TRUE(near(plainObject.position(), {-5.f, 2.f, 5.f})) << "nor rises";
}

TEST_F(LabelScene, ALossShowsInRedAtTheStartPlaceThenRisesTowardTwoAndFades) {
  rt.stepFrame();
  loss.isPersa(5);
  EXPECT_EQ(lossLabel.text, "-5");
  EXPECT_EQ(lossLabel.color, Color::red());
  EXPECT_EQ(lossObject.localPosition(), loss.posIniz());

  rt.stepFrame();
  // One frame of smoothing with factor 1 x dt toward transparent and toward height 2.
  const float k = 1.f * kDt;
  EXPECT_TRUE(near(lossLabel.color, {1.f - k, 0.f, 0.f, 1.f - k}));
  EXPECT_TRUE(near(lossObject.localPosition(), {0.5f, 1.f + (2.f - 1.f) * k, -0.25f})) << "x and z stay";

  rt.runSeconds(10.0);
  EXPECT_LT(lossLabel.color.a, 1e-3f) << "faded out";
  EXPECT_TRUE(near(lossObject.localPosition(), {0.5f, 2.f, -0.25f}, 1e-3f)) << "risen to 2, x and z as they were";
  EXPECT_EQ(lossLabel.text, "-5") << "the text stays until the next loss";
}

TEST_F(LabelScene, ASecondLossSoonAfterReplacesTheTextAndSnapsBackInFullRed) {
  rt.stepFrame();
  loss.isPersa(5);
  rt.runFrames(6);
  ASSERT_LT(lossLabel.color.a, 1.f);
  ASSERT_GT(lossObject.localPosition().y, 1.f);

  loss.isPersa(12);
  EXPECT_EQ(lossLabel.text, "-12");
  EXPECT_EQ(lossLabel.color, Color::red());
  EXPECT_EQ(lossObject.localPosition(), loss.posIniz());

  rt.stepFrame();
  EXPECT_NEAR(lossObject.localPosition().y, 1.f + kDt, 1e-5f) << "the rise starts over from the start place";
  EXPECT_NEAR(lossLabel.color.a, 1.f - kDt, 1e-5f) << "and so does the fade";
}

TEST(LookAtText, WithoutACameraTheLabelKeepsItsTurnButStillRisesAndFades) {
  engine::HeadlessRuntime rt;
  GameObject& o = rt.world().createObject("lblEnergiaPersa");
  o.setTag("lblEnergiaPersa");
  const engine::Quat turn = engine::fromEulerDegrees({0.f, 40.f, 0.f});
  o.setRotation(turn);
  auto& label = o.addComponent<engine::ui::Label>("");
  auto& text = o.addComponent<actors::LookAtText>();
  rt.stepFrame();
  text.isPersa(3);
  rt.stepFrame();
  EXPECT_FALSE(text.transCamera);
  EXPECT_NEAR(std::abs(glm::dot(o.rotation(), turn)), 1.f, 1e-6f);
  EXPECT_NEAR(label.color.a, 1.f - kDt, 1e-5f);
  EXPECT_NEAR(o.localPosition().y, 2.f * kDt, 1e-5f);
}

// The main camera and the character, with the loss label's pivot where the play scene hangs it:
// at the front-right corner of the character's tile.
struct PivotRig {
  engine::HeadlessRuntime rt;
  GameObject& camera = tagged(rt.world().createObject("Main Camera"), "MainCamera");
  GameObject& player = rt.world().createObject("Player");
  GameObject& pivot = placed(rt.world().createObject("Perno", &player), {1.75f, -0.5f, -1.6f});
  actors::PernoVersoCamera& perno = pivot.addComponent<actors::PernoVersoCamera>();

  static GameObject& tagged(GameObject& o, const char* tag) {
    o.setTag(tag);
    return o;
  }
  static GameObject& placed(GameObject& o, Vec3 local) {
    o.setLocalPosition(local);
    return o;
  }
};

}  // namespace

// The energy-loss label hung from a pivot that keeps its up toward the camera: as the label rises
// toward 2 it comes straight at the camera, so it stays on the pivot's spot of the screen (on the
// line from the pivot to the camera), still upright, from a close view and from above, and while
// the character walks.
TEST(PernoVersoCamera, TheRisingLabelStaysOnTheLineFromItsPivotToTheCamera) {
  PivotRig rig;
  auto& [rt, camera, player, pivot, perno] = rig;
  GameObject& lossObject = rt.world().createObject("lblEnergiaPersa", &pivot);
  lossObject.setTag("lblEnergiaPersa");
  lossObject.setLocalPosition({0.f, 1.f, 0.f});
  auto& label = lossObject.addComponent<engine::ui::Label>("");
  auto& loss = lossObject.addComponent<actors::LookAtText>();

  struct View {
    const char* name;
    Vec3 camera, player, walk;  // the character walks `walk` a frame
  } views[] = {{"close", {3.f, 5.85f, -4.5f}, {3.f, 0.85f, 3.5f}, {0.f, 0.f, 0.1f}},
               {"from above", {5.f, 45.f, 3.f}, {0.f, 0.85f, 0.f}, {0.1f, 0.f, 0.f}}};
  for (const View& v : views) {
    SCOPED_TRACE(v.name);
    camera.setPosition(v.camera);
    player.setPosition(v.player);
    camera.lookAt(player.position());
    rt.stepFrame();
    EXPECT_EQ(perno.transCamera.get(), &camera);
    loss.isPersa(5);
    ASSERT_EQ(label.text, "-5");
    float before = 0.f;
    for (int frame = 0; frame < 20; ++frame) {
      player.setPosition(player.position() + v.walk);
      camera.setPosition(camera.position() + v.walk);
      rt.stepFrame();
      const Vec3 toCamera = glm::normalize(camera.position() - pivot.position());
      const Vec3 toLabel = lossObject.position() - pivot.position();
      EXPECT_NEAR(glm::length(glm::cross(toCamera, toLabel)), 0.f, 1e-3f) << "frame " << frame << ": off the line";
      EXPECT_GT(glm::dot(toCamera, toLabel), before) << "frame " << frame << ": it comes toward the camera";
      before = glm::dot(toCamera, toLabel);
      EXPECT_NEAR(before, lossObject.localPosition().y, 1e-3f) << "its rise is its distance from the pivot";
      EXPECT_NEAR(glm::dot(lossObject.up(), camera.up()), 1.f, 1e-3f) << "frame " << frame << ": upright";
    }
  }
}

// The pivot stands on the screen's right of the character, but on its left when the character is
// well right of where the camera looks (from above, right of the board's middle), so the label
// stays on the screen; the close view, which follows the character, keeps it on the right.
TEST(PernoVersoCamera, ItStandsOnTheSideOfTheCharacterThatHasRoomOnTheScreen) {
  PivotRig rig;
  auto& [rt, camera, player, pivot, perno] = rig;
  const struct {
    const char* what;
    Vec3 camera, looksAt, player;
    float side;
  } cases[] = {
      {"close, following", {3.f, 5.85f, -4.5f}, {3.f, 0.85f, 3.5f}, {3.f, 0.85f, 3.5f}, 1.f},
      {"close, the camera a step behind", {2.5f, 5.85f, -4.5f}, {2.5f, 0.85f, 3.5f}, {3.2f, 0.85f, 3.5f}, 1.f},
      {"from above, left of the middle", {7.f, 45.f, 5.f}, {7.f, 0.f, 7.f}, {0.f, 0.85f, 0.f}, 1.f},
      {"from above, in the middle column", {7.f, 45.f, 5.f}, {7.f, 0.f, 7.f}, {7.f, 0.85f, 14.f}, 1.f},
      {"from above, right of the middle", {7.f, 45.f, 5.f}, {7.f, 0.f, 7.f}, {14.f, 0.85f, 3.5f}, -1.f},
      {"close again", {14.f, 5.85f, -4.5f}, {14.f, 0.85f, 3.5f}, {14.f, 0.85f, 3.5f}, 1.f},
  };
  for (const auto& c : cases) {
    camera.setPosition(c.camera);
    camera.lookAt(c.looksAt);
    player.setPosition(c.player);
    rt.stepFrame();
    EXPECT_TRUE(near(pivot.localPosition(), {1.75f * c.side, -0.5f, -1.6f})) << c.what;
  }
}
