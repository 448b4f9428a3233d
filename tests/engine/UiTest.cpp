/*
 * Tests the UI from layout up to widgets: canvas scaling, boxes computed from anchors, hit
 * testing, and the behaviour of buttons, sliders, toggles, input fields and panels. Layout is
 * worked out in canvas pixels, while pointer input arrives in screen pixels, so the scene tests
 * convert with canvasToScreen() before they press. Clicks come either through stepped frames that
 * carry pointer input or directly through click() and clickAt(). Destruction and scene loads asked
 * for during a frame have taken effect once the tap's frames have run, and several tests rely on
 * that order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/HeadlessRuntime.h"
#include "engine/World.h"
#include "engine/ui/Build.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/Widgets.h"

namespace {

using engine::GameObject;
using engine::HeadlessRuntime;
using engine::InputFrame;
using engine::Ref;
using engine::Vec2;
using engine::World;
using namespace engine::ui;

// Compares the lower left corner and the size one number at a time, so a failure names the
// coordinate that is off. Callers pass a wider tolerance where a scaled canvas leaves larger
// rounding errors.
void expectBox(const Box& actual, Vec2 min, Vec2 size, float tol = 1e-3f) {
  EXPECT_NEAR(actual.min.x, min.x, tol);
  EXPECT_NEAR(actual.min.y, min.y, tol);
  EXPECT_NEAR(actual.size.x, size.x, tol);
  EXPECT_NEAR(actual.size.y, size.y, tol);
}

// A headless runtime with one canvas and a pointer dispatch, driven frame by frame like a front end.
class UiScene : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared: the world reference needs the runtime,
  // and the canvas needs the world. Keep this order.
  HeadlessRuntime rt;
  World& world = rt.world();
  Canvas& canvas = makeCanvas(world);

  // The frames' pointer input reaches the widgets through this component, so press(), release()
  // and tap() depend on it.
  UiScene() { world.createObject("EventSystem").addComponent<PointerInput>(); }

  // Uses the drawn box rather than the layout box, since hits follow what is drawn, and returns
  // the screen pixels that raycast(), clickAt() and frame() expect.
  Vec2 screenCenter(const GameObject& o) const {
    return canvas.canvasToScreen(o.getComponent<Rect>()->drawnBox().center());
  }
  // Runs exactly one frame. The input has to be handed over before the step that consumes it.
  // `down` is the held state, while `pressed` and `released` mark the change within this frame.
  void frame(bool down, bool pressed, bool released, Vec2 at) {
    InputFrame f;
    f.pointerDown = down;
    f.pointerPressed = pressed;
    f.pointerReleased = released;
    f.pointerPosition = at;
    rt.setNextInput(f);
    rt.stepFrame();
  }
  void press(Vec2 at) { frame(true, true, false, at); }
  // Held without a press edge, so after a release this moves the pointer without starting a new
  // press.
  void dragTo(Vec2 at) { frame(true, false, false, at); }
  void release(Vec2 at) { frame(false, false, true, at); }
  // Takes two frames, so what a handler requests during the release has been carried out when this
  // returns.
  void tap(Vec2 at) {
    press(at);
    release(at);
  }
};

// --- canvas and layout --------------------------------------------------------------------------

struct ScaleCase {
  // The text doubles as the trace that tells a failing row apart.
  const char* name;
  ScaleMode mode;
  Vec2 screen;
  // Weighs the two ratios in MatchWidthOrHeight: 0 takes the width's, 1 the height's.
  float match;
  float scale;
};

TEST(UiCanvas, ScaleFactorFitsTheReferenceIntoTheScreen) {
  // With a 720 x 1280 reference, a 1080 x 2340 screen has the ratios 1.5 and about 1.83: Fit takes
  // the smaller, Fill the larger. The half match has 1440 / 720 = 2 and 640 / 1280 = 0.5, whose
  // geometric mean is 1, where a plain average would give 1.25. Without a screen the factor falls
  // back to 1 instead of 0.
  const ScaleCase cases[] = {
      {"fit tall phone: width decides", ScaleMode::Fit, {1080.f, 2340.f}, 0.f, 1.5f},
      {"fit wide window: height decides", ScaleMode::Fit, {2560.f, 1280.f}, 0.f, 1.f},
      {"fill tall phone: height decides", ScaleMode::Fill, {1080.f, 2340.f}, 0.f, 2340.f / 1280.f},
      {"match width", ScaleMode::MatchWidthOrHeight, {1080.f, 2340.f}, 0.f, 1.5f},
      {"match height", ScaleMode::MatchWidthOrHeight, {1080.f, 2340.f}, 1.f, 2340.f / 1280.f},
      {"match half: geometric mean", ScaleMode::MatchWidthOrHeight, {1440.f, 640.f}, 0.5f, 1.f},
      {"constant", ScaleMode::ConstantPixelSize, {100.f, 100.f}, 0.f, 2.f},
      {"no screen yet", ScaleMode::Fit, {0.f, 0.f}, 0.f, 1.f},
  };
  World world;
  Canvas& canvas = makeCanvas(world, "Canvas", {720.f, 1280.f});
  // Set for the whole table, though just the ConstantPixelSize row may show it; the other rows
  // would fail if it leaked into their factor.
  canvas.constantScale = 2.f;
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    canvas.scaleMode = c.mode;
    canvas.screenSize = c.screen;
    canvas.match = c.match;
    EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-4f);
    // Canvas size times factor must give back the screen on both axes, whichever axis decided the
    // factor. The row without a screen has nothing to compare with.
    if (c.screen.x > 0.f) {
      EXPECT_NEAR(canvas.size().x * canvas.scaleFactor(), c.screen.x, 1e-2f);
      EXPECT_NEAR(canvas.size().y * canvas.scaleFactor(), c.screen.y, 1e-2f);
    }
  }
}

// Anchors are fractions of the parent's box. The size is the anchors' span plus sizeDelta, and the
// position moves the pivot away from the point that lies at the pivot's fraction between the
// anchors. The last two fields are the expected box.
struct AnchorCase {
  const char* name;
  Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
  Vec2 min, size;
};

TEST(UiRect, BoxFromAnchorsPivotAndSize) {
  // The top bar, traced on a 720 x 1280 canvas: its width is 720 - 20 = 700 and its height 0 + 80
  // = 80. The pivot sits at x 360 and y 1280 - 10 = 1270, so the lower left corner is (360 - 350,
  // 1270 - 80) = (10, 1190).
  const AnchorCase cases[] = {
      {"centred, fixed size", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0.f, 0.f}, {200.f, 100.f}, {260.f, 590.f}, {200.f, 100.f}},
      {"top right corner, inset", {1.f, 1.f}, {1.f, 1.f}, {1.f, 1.f}, {-20.f, -20.f}, {200.f, 100.f}, {500.f, 1160.f}, {200.f, 100.f}},
      {"stretched with margins", {0.f, 0.f}, {1.f, 1.f}, {.5f, .5f}, {0.f, 0.f}, {-40.f, -60.f}, {20.f, 30.f}, {680.f, 1220.f}},
      {"top bar, stretched across", {0.f, 1.f}, {1.f, 1.f}, {.5f, 1.f}, {0.f, -10.f}, {-20.f, 80.f}, {10.f, 1190.f}, {700.f, 80.f}},
      {"stretched, moved by its corner pivot", {0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f}, {15.f, 25.f}, {0.f, 0.f}, {15.f, 25.f}, {720.f, 1280.f}},
      {"bottom left", {0.f, 0.f}, {0.f, 0.f}, {0.f, 0.f}, {10.f, 10.f}, {50.f, 60.f}, {10.f, 10.f}, {50.f, 60.f}},
  };
  World world;
  Canvas& canvas = makeCanvas(world);
  for (const AnchorCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& o = world.createObject(c.name, &canvas.gameObject());
    // The constructor takes the pivot last, whereas AnchorCase lists it before the position.
    Rect& r = o.addComponent<Rect>(c.anchorMin, c.anchorMax, c.position, c.sizeDelta, c.pivot);
    expectBox(r.box(), c.min, c.size);
  }
}

TEST(UiRect, NestedLayoutFollowsTheScaledCanvasAndTheScreen) {
  World world;
  Canvas& canvas = makeCanvas(world, "Canvas", {720.f, 1280.f});
  canvas.screenSize = {1080.f, 2340.f};  // scale 1.5: the canvas is 720 x 1560 reference pixels
  GameObject& root = canvas.gameObject();

  Rect& corner = root.world().createObject("Corner", &root).addComponent<Rect>(
      Vec2(1.f), Vec2(1.f), Vec2(-20.f, -20.f), Vec2(200.f, 100.f), Vec2(1.f));
  Rect& panel = world.createObject("Panel", &root).addComponent<Rect>(Vec2(0.f), Vec2(1.f), Vec2(0.f), Vec2(-40.f));
  // Anchored to the panel, not the canvas: the panel's bottom centre is (360, 20), 50 up puts the
  // footer's centre at (360, 70), and half its size away is the corner (310, 50).
  Rect& footer = world.createObject("Footer", &panel.gameObject())
                     .addComponent<Rect>(Vec2(.5f, 0.f), Vec2(.5f, 0.f), Vec2(0.f, 50.f), Vec2(100.f, 40.f));

  expectBox(corner.box(), {500.f, 1440.f}, {200.f, 100.f});
  expectBox(panel.box(), {20.f, 20.f}, {680.f, 1520.f});
  expectBox(footer.box(), {310.f, 50.f}, {100.f, 40.f});
  // The front end draws the corner element 1.5 times as large, at the screen's top right.
  const Box cornerBox = corner.box();
  // The corner's upper right is (700, 1540) in canvas pixels, or (1050, 2310) on screen: the
  // margin of 20 grows with the scale to 30.
  EXPECT_NEAR(canvas.canvasToScreen(cornerBox.max()).x, 1080.f - 30.f, 1e-2f);
  EXPECT_NEAR(canvas.canvasToScreen(cornerBox.max()).y, 2340.f - 30.f, 1e-2f);

  // Turned to landscape: anchored elements keep to their corners and margins.
  canvas.screenSize = {2340.f, 1080.f};
  // The ratios are now 3.25 and 0.84375. The smaller one wins, so the canvas becomes about 2773
  // wide and the boxes below must follow without being set again.
  const Vec2 size = canvas.size();
  EXPECT_NEAR(size.y, 1280.f, 1e-2f);  // the height fits now
  EXPECT_NEAR(corner.box().max().x, size.x - 20.f, 1e-2f);
  EXPECT_NEAR(corner.box().max().y, size.y - 20.f, 1e-2f);
  expectBox(panel.box(), {20.f, 20.f}, size - Vec2(40.f), 1e-2f);
  EXPECT_NEAR(footer.box().center().x, size.x * 0.5f, 1e-2f);
}

TEST(UiRect, LocalPositionIsThePivotFromTheParentsPivotAndReachesTheTransform) {
  HeadlessRuntime rt;
  Canvas& canvas = makeCanvas(rt.world());
  Rect& parent = makeRect(canvas.gameObject(), "Parent", Vec2(0.f), Vec2(100.f, 200.f), Vec2(100.f, 100.f));
  parent.pivot = Vec2(0.f);  // the parent's pivot is its lower left corner, at (100, 200)
  // Anchored at the parent's upper right corner (200, 300) and moved by -10, its pivot lands on
  // (190, 290). Measured from the parent's pivot at (100, 200), that is (90, 90).
  Rect& child = makeRect(parent.gameObject(), "Child", Vec2(1.f), Vec2(-10.f, -10.f), Vec2(20.f, 20.f));

  EXPECT_NEAR(parent.localPosition().x, 100.f - 360.f, 1e-3f);  // a canvas's pivot is its centre
  EXPECT_NEAR(parent.localPosition().y, 200.f - 640.f, 1e-3f);
  EXPECT_NEAR(child.localPosition().x, 90.f, 1e-3f);
  EXPECT_NEAR(child.localPosition().y, 90.f, 1e-3f);

  // The GameObjects' own positions are read after a frame; the checks above asked the Rects and
  // needed none.
  rt.runFrames(1);
  EXPECT_NEAR(child.gameObject().localPosition().x, 90.f, 1e-3f);
  EXPECT_NEAR(parent.gameObject().localPosition().y, -440.f, 1e-3f);
}

// --- hit testing --------------------------------------------------------------------------------

TEST_F(UiScene, ClickByScreenPositionRespectsTheCanvasScale) {
  canvas.screenSize = {1080.f, 1920.f};  // scale 1.5
  // Its centre, (360, 640) on the canvas, is drawn at (540, 960), which is why the taps below use
  // y 960.
  Button& button = makeButton(canvas.gameObject(), "Play", Vec2(.5f), Vec2(0.f), Vec2(200.f, 100.f), "Play");
  // In canvas pixels the button spans x 260..460; on screen it spans 390..690.

  tap({680.f, 960.f});  // on the button only once scaled (canvas x 453)
  EXPECT_EQ(button.clickCount(), 1u);
  tap({300.f, 960.f});  // canvas x 200: left of the button, though inside 260..460 unscaled
  EXPECT_EQ(button.clickCount(), 1u);

  // The script a front end would record clicks the same way.
  rt.script().click(rt.framesRun(), screenCenter(button.gameObject()));
  rt.runFrames(2);
  EXPECT_EQ(button.clickCount(), 2u);
}

// The rule covers whole subtrees: B, made after A, also lies above A's child C, although C is
// nested deeper.
TEST_F(UiScene, LaterSiblingsAndChildrenAreHitFirst) {
  GameObject& root = canvas.gameObject();
  Button& a = makeButton(root, "A", Vec2(.5f), Vec2(0.f), Vec2(300.f, 300.f));        // x 210..510
  Button& c = makeButton(a.gameObject(), "C", Vec2(.5f), Vec2(0.f), Vec2(100.f));      // x 310..410
  Button& b = makeButton(root, "B", Vec2(.5f), Vec2(120.f, 0.f), Vec2(200.f, 200.f));  // x 380..580

  struct Probe {
    float x;
    Button* expected;
  };
  // 395 is the telling probe, as it lies inside A, C and B at once and must give B. 340 is inside
  // A and C and gives the child. The canvas draws at scale 1 here, so these numbers serve as
  // screen positions too.
  const Probe probes[] = {{250.f, &a}, {340.f, &c}, {395.f, &b}, {450.f, &b}, {570.f, &b}, {100.f, nullptr}};
  for (const Probe& p : probes) {
    SCOPED_TRACE("x = " + std::to_string(p.x));
    const Hit hit = raycast(world, {p.x, 640.f});
    EXPECT_EQ(hit.widget, p.expected);
    // Where nothing is drawn the hit names no object either, so an empty canvas does not count as
    // covering the point.
    EXPECT_EQ(hit.object == nullptr, p.expected == nullptr);
  }
  tap({395.f, 640.f});
  EXPECT_EQ(b.clickCount(), 1u);
  EXPECT_EQ(a.clickCount() + c.clickCount(), 0u);
}

TEST_F(UiScene, APanelAboveBlocksTheButtonsBelowIt) {
  GameObject& root = canvas.gameObject();
  Button& play = makeButton(root, "Play", Vec2(.5f), Vec2(0.f), Vec2(200.f, 100.f));
  Panel& popup = makePanel(root, "Popup");
  // Sits near the top, at y 1130 to 1230, well clear of "Play" at 590 to 690, so the two taps
  // cannot be confused.
  Button& close = makeButton(popup.gameObject(), "Close", Vec2(.5f, 1.f), Vec2(0.f, -100.f), Vec2(100.f));
  const Vec2 atPlay = screenCenter(play.gameObject());

  tap(atPlay);
  EXPECT_EQ(play.clickCount(), 0u);
  const Hit hit = raycast(world, atPlay);
  // The background is hit but is no widget. A hit with an object and no widget is how a click gets
  // swallowed.
  EXPECT_EQ(hit.object, &popup.gameObject());
  EXPECT_EQ(hit.widget, nullptr);

  tap(screenCenter(close.gameObject()));  // the panel's own buttons are above its background
  EXPECT_EQ(close.clickCount(), 1u);

  popup.background()->raycastTarget = false;
  tap(atPlay);
  EXPECT_EQ(play.clickCount(), 1u);

  // Blocking is switched back on first, so that the next click can get through just because the
  // panel is inactive.
  popup.background()->raycastTarget = true;
  popup.gameObject().setActive(false);
  tap(atPlay);
  EXPECT_EQ(play.clickCount(), 2u);
}

TEST_F(UiScene, CanvasSortOrderDecidesWhichCanvasIsOnTop) {
  Button& play = makeButton(canvas.gameObject(), "Play", Vec2(.5f), Vec2(0.f), Vec2(200.f, 100.f));
  Canvas& overlay = makeCanvas(world, "Overlay");  // made later, so on top on equal orders
  // A plain image is enough to block, even half transparent and with no widget on it.
  makeImage(overlay.gameObject(), "Shade", Vec2(.5f), Vec2(0.f), Vec2(720.f, 1280.f), {0.f, 0.f, 0.f, .5f});
  const Vec2 at = screenCenter(play.gameObject());

  tap(at);
  EXPECT_EQ(play.clickCount(), 0u);
  // Below the first canvas, whose order is still the default, so an explicit order beats the order
  // of creation.
  overlay.sortOrder = -1;
  tap(at);
  EXPECT_EQ(play.clickCount(), 1u);
  // -2 is below the overlay's -1, so the shade covers the button again and the count stays at 1.
  canvas.sortOrder = -2;
  tap(at);
  EXPECT_EQ(play.clickCount(), 1u);
}

// The buttons span x 110 to 310 and 410 to 610, so a drag from one centre to the other truly
// leaves the first.
TEST_F(UiScene, AClickNeedsPressAndReleaseOnTheSameWidget) {
  Button& left = makeButton(canvas.gameObject(), "Left", Vec2(.5f), Vec2(-150.f, 0.f), Vec2(200.f, 100.f));
  Button& right = makeButton(canvas.gameObject(), "Right", Vec2(.5f), Vec2(150.f, 0.f), Vec2(200.f, 100.f));
  press(screenCenter(left.gameObject()));
  dragTo(screenCenter(right.gameObject()));
  release(screenCenter(right.gameObject()));
  EXPECT_EQ(left.clickCount() + right.clickCount(), 0u);

  press(screenCenter(left.gameObject()));
  dragTo(screenCenter(right.gameObject()));
  release(screenCenter(left.gameObject()));  // slid off and back: still a click
  EXPECT_EQ(left.clickCount(), 1u);

  // Both edges in one frame must still make a complete click, or a quick tap at a low frame rate
  // would be lost.
  frame(true, true, true, screenCenter(right.gameObject()));  // pressed and released within one frame
  EXPECT_EQ(right.clickCount(), 1u);
}

enum class Unusable { NotInteractable, ObjectInactive, ParentInactive, ComponentDisabled, DestroyRequested };

// Puts one button exactly over another, makes the upper one unusable in a different way each
// round, and tells from the lower one's count whether the upper still covers it.
TEST_F(UiScene, AButtonThatTakesNoInputDoesNothing) {
  struct Case {
    const char* name;
    Unusable how;
    bool buttonBelowGetsTheClick;  // an inactive or dying button is not there; the others still cover
  };
  const Case cases[] = {
      {"not interactable", Unusable::NotInteractable, false},
      {"object inactive", Unusable::ObjectInactive, true},
      {"parent inactive", Unusable::ParentInactive, true},
      {"component disabled", Unusable::ComponentDisabled, false},
      {"destruction requested", Unusable::DestroyRequested, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& holder = makeRect(canvas.gameObject(), "Holder", Vec2(.5f), Vec2(0.f), Vec2(720.f, 1280.f)).gameObject();
    Button& below = makeButton(holder, "Below", Vec2(.5f), Vec2(0.f), Vec2(200.f, 100.f));
    // Made after "Below", so its button lies on top. It is a bare Rect and blocks nothing itself
    // once that button is gone.
    GameObject& topParent = makeRect(holder, "TopParent", Vec2(.5f), Vec2(0.f), Vec2(720.f, 1280.f)).gameObject();
    Button& top = makeButton(topParent, "Top", Vec2(.5f), Vec2(0.f), Vec2(200.f, 100.f));
    int topRuns = 0;
    int belowRuns = 0;
    top.addClickHandler([&] { ++topRuns; });
    below.addClickHandler([&] { ++belowRuns; });
    // Taken before the switch, while the button is sure to be in place; after the tap it may no
    // longer exist.
    const Vec2 at = screenCenter(top.gameObject());

    switch (c.how) {
      case Unusable::NotInteractable: top.interactable = false; break;
      case Unusable::ObjectInactive: top.gameObject().setActive(false); break;
      case Unusable::ParentInactive: topParent.setActive(false); break;
      case Unusable::ComponentDisabled: top.setEnabled(false); break;
      // This is a request: the object can still be asked for a click on the next statement and is
      // removed when a frame runs.
      case Unusable::DestroyRequested: world.destroy(top.gameObject()); break;
    }
    EXPECT_FALSE(top.click());
    // clickAt() returns the widget that took the click and runs its handlers. Together with the
    // tap after it, that makes the 2 expected in belowRuns.
    EXPECT_EQ(clickAt(world, at) == &below, c.buttonBelowGetsTheClick);
    tap(at);
    EXPECT_EQ(topRuns, 0);
    EXPECT_EQ(belowRuns, c.buttonBelowGetsTheClick ? 2 : 0);
    world.destroy(holder);
    // Carries out the destruction, so the next round's buttons do not share the screen with these.
    rt.stepFrame();
  }
}

// --- button handlers ----------------------------------------------------------------------------

enum class HandlerAction { Deactivate, Destroy, LoadScene };

// The first handler changes the world in the middle of a click and the second reports what it sees
// then. The checks after the tap look at what is left once the frames have run.
TEST_F(UiScene, AHandlerMayDeactivateOrDestroyItsButtonOrLoadAScene) {
  const HandlerAction actions[] = {HandlerAction::Deactivate, HandlerAction::Destroy, HandlerAction::LoadScene};
  world.registerScene(1, "Next", [](World& w) { w.createObject("NextRoot"); });
  for (HandlerAction action : actions) {
    SCOPED_TRACE(static_cast<int>(action));
    GameObject& panel = makePanel(canvas.gameObject(), "Menu").gameObject();
    Button& button = makeButton(panel, "Go", Vec2(.5f), Vec2(0.f), Vec2(200.f, 100.f));
    // A Ref turns false when its object is destroyed, so it can be tested after the tap, when the
    // plain reference may dangle.
    const Ref<Button> ref(&button);
    const Vec2 at = screenCenter(button.gameObject());
    int first = 0;
    int second = 0;
    bool interactableInSecond = true;
    button.addClickHandler([&, action] {
      ++first;
      if (action == HandlerAction::Deactivate) button.gameObject().setActive(false);
      if (action == HandlerAction::Destroy) world.destroy(button.gameObject());
      if (action == HandlerAction::LoadScene) world.loadScene("Next");
    });
    button.addClickHandler([&] {
      ++second;
      interactableInSecond = ref->isInteractable();
    });

    tap(at);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);  // the click happened: every handler of it runs
    // Deactivating the button or asking for its destruction shows at once, while a scene load
    // waits: the old button is still interactable for the rest of the click.
    EXPECT_EQ(interactableInSecond, action == HandlerAction::LoadScene);
    switch (action) {
      case HandlerAction::Deactivate:
        ASSERT_TRUE(ref);
        EXPECT_FALSE(ref->gameObject().activeInHierarchy());
        break;
      case HandlerAction::Destroy: EXPECT_FALSE(ref); break;
      case HandlerAction::LoadScene:
        EXPECT_FALSE(ref);
        EXPECT_NE(world.find("NextRoot"), nullptr);
        break;
    }
    // A tap on the same spot must not reach the first handler again, whether its button is
    // inactive or gone.
    tap(at);
    EXPECT_EQ(first, 1);
    if (action == HandlerAction::LoadScene) return;  // the canvas went with the old scene
    // In the Deactivate round the button still exists, so the whole menu goes, and the step makes
    // that final before the next one is built.
    world.destroy(panel);
    rt.stepFrame();
  }
}

TEST(UiButton, HandlersChangedDuringAClickTakeEffectAtOnceForRemovalNextClickForAdding) {
  World world;
  Canvas& canvas = makeCanvas(world);
  Button& button = makeButton(canvas.gameObject(), "B", Vec2(.5f), Vec2(0.f), Vec2(100.f));
  std::vector<std::string> ran;
  // Declared ahead of the handlers because the first one captures both by reference; by the time
  // it runs, the ids assigned below are in place.
  Event<>::Id second = 0;
  Event<>::Id first = 0;
  first = button.addClickHandler([&] {
    ran.push_back("first");
    button.removeClickHandler(first);  // removes itself while running
    button.removeClickHandler(second);
    // Added while the click is being handed out, so it stays silent for this click and runs on the
    // next.
    button.addClickHandler([&] { ran.push_back("added"); });
  });
  second = button.addClickHandler([&] { ran.push_back("second"); });

  EXPECT_TRUE(button.click());
  EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
  EXPECT_TRUE(button.click());
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "added"}));
  button.clearClickHandlers();
  EXPECT_TRUE(button.click());  // a click with no handlers still counts as taken
  EXPECT_EQ(ran.size(), 2u);
  // Counts clicks taken, not handlers run, so the one without handlers is included.
  EXPECT_EQ(button.clickCount(), 3u);
}

// --- slider -------------------------------------------------------------------------------------

TEST(UiSlider, ValueIsClampedRoundedAndReportedOnlyWhenItChanges) {
  struct Step {
    const char* what;
    float set;
    float expected;
  };
  struct Case {
    float min, max;
    bool whole;
    std::vector<Step> steps;
  };
  // The expected values come from clamping and, for whole sliders, rounding: 12 becomes 10, 3.6
  // becomes 4. Steps within a row build on each other, so 15 after 12 clamps to 10 again and
  // reports nothing. A value that is not a number leaves the old one standing.
  const Case cases[] = {
      {0.f, 10.f, false, {{"above max", 12.f, 10.f}, {"same again", 15.f, 10.f}, {"below min", -3.f, 0.f}, {"inside", 2.5f, 2.5f}}},
      {0.f, 10.f, true, {{"rounds down", 3.4f, 3.f}, {"rounds up", 3.6f, 4.f}, {"rounds to the same", 4.2f, 4.f}}},
      {-1.f, 1.f, false, {{"negative range", -0.25f, -0.25f}, {"not a number", std::nanf(""), -0.25f}}},
  };
  World world;
  GameObject& o = world.createObject("Slider");
  for (const Case& c : cases) {
    // Starts at its minimum, which is the value the first step's report is judged against.
    Slider& s = o.addComponent<Slider>(c.min, c.max, c.min, c.whole);
    // The handler refers to this round's vector, so a slider from an earlier round must not be
    // changed later on.
    std::vector<float> reported;
    s.addValueChangedHandler([&](float v) { reported.push_back(v); });
    float last = s.value();
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.what);
      const std::size_t before = reported.size();
      s.setValue(step.set);
      EXPECT_FLOAT_EQ(s.value(), step.expected);
      // The value that counts is the one after clamping and rounding: 4.2 on top of 4 is no change
      // and gives no report.
      EXPECT_EQ(reported.size() - before, step.expected != last ? 1u : 0u);
      if (reported.size() > before) {
        EXPECT_FLOAT_EQ(reported.back(), step.expected);
      }
      last = s.value();
    }
  }
}

TEST(UiSlider, ChangingTheRangeClampsTheValueAndReportsIt) {
  World world;
  Slider& s = world.createObject("Slider").addComponent<Slider>(0.f, 10.f, 8.f);
  std::vector<float> reported;
  s.addValueChangedHandler([&](float v) { reported.push_back(v); });
  // The value 8 no longer fits and is pulled down to 5, which counts as a change and is reported.
  s.setMaxValue(5.f);
  EXPECT_FLOAT_EQ(s.value(), 5.f);
  // With the max at 5, a min of 7 would turn the range inside out. Both ends become 7 and the
  // value goes from 5 to 7 with one report.
  s.setMinValue(7.f);  // above the max: the max follows
  EXPECT_FLOAT_EQ(s.minValue(), 7.f);
  EXPECT_FLOAT_EQ(s.maxValue(), 7.f);
  EXPECT_FLOAT_EQ(s.value(), 7.f);
  EXPECT_FLOAT_EQ(s.normalizedValue(), 0.f);  // an empty range has no fraction to divide by
  EXPECT_EQ(reported, (std::vector<float>{5.f, 7.f}));
}

TEST_F(UiScene, SliderHandleFollowsTheValueHorizontally) {
  canvas.screenSize = {1080.f, 1920.f};
  Slider& slider = makeSlider(canvas.gameObject(), "Volume", Vec2(.5f), Vec2(0.f), Vec2(400.f, 40.f), 0.f, 10.f, 0.f);
  Rect& handle = *slider.handle();
  const Box bar = slider.getComponent<Rect>()->box();  // x 160..560
  ASSERT_NEAR(bar.min.x, 160.f, 1e-3f);

  // Lies left of any handle position, so the first comparison in the loop passes.
  float previousX = -1e9f;
  for (float v : {0.f, 2.5f, 7.5f, 10.f}) {
    SCOPED_TRACE(v);
    slider.setValue(v);
    const float n = v / 10.f;
    const float x = handle.drawnBox().center().x;
    // At 2.5 of 10 the handle is a quarter along the 400 wide bar: 160 + 100 = 260. These are
    // canvas pixels, so the screen scale of 1.5 plays no part.
    EXPECT_NEAR(x, 160.f + 400.f * n, 1e-3f);
    EXPECT_GT(x, previousX);
    previousX = x;
    // Read straight from the handle's transform, with no frame in between.
    EXPECT_NEAR(handle.gameObject().localPosition().x, 400.f * n - 200.f, 1e-3f);
    EXPECT_NEAR(handle.box().center().y, bar.center().y, 1e-3f);  // only x moves
    EXPECT_FLOAT_EQ(slider.fill()->fillAmount(), n);
  }
  // The loop ended at 10, the maximum, so the fill spans the whole bar.
  EXPECT_NEAR(slider.fill()->filledBox().size.x, 400.f, 1e-3f);
  slider.setValue(2.5f);
  EXPECT_NEAR(slider.fill()->filledBox().size.x, 100.f, 1e-3f);
}

TEST_F(UiScene, SliderFollowsThePointerWhilePressedAndClampsAtItsEnds) {
  canvas.screenSize = {1080.f, 1920.f};  // scale 1.5
  Slider& slider = makeSlider(canvas.gameObject(), "Volume", Vec2(.5f), Vec2(0.f), Vec2(400.f, 40.f), 0.f, 10.f, 5.f);
  // The middle of the bar in screen pixels; the drag below adds 300 to leave the bar vertically.
  const float y = canvas.canvasToScreen(Vec2(0.f, 640.f)).y;
  auto screenX = [&](float canvasX) { return canvas.canvasToScreen(Vec2(canvasX, 0.f)).x; };

  // Canvas x 260 is 100 into a bar that starts at 160 and is 400 wide, hence 2.5 of 10.
  press({screenX(260.f), y});  // a quarter along the bar
  EXPECT_NEAR(slider.value(), 2.5f, 1e-3f);
  dragTo({screenX(900.f), y + 300.f});  // off the bar: it still follows, up to its end
  EXPECT_FLOAT_EQ(slider.value(), 10.f);
  dragTo({screenX(-50.f), y});
  EXPECT_FLOAT_EQ(slider.value(), 0.f);
  release({screenX(-50.f), y});
  dragTo({screenX(460.f), y});  // released: moving the pointer no longer changes it
  EXPECT_FLOAT_EQ(slider.value(), 0.f);

  slider.setWholeNumbers(true);
  // A third of the way would be 3.3, which whole numbers round to 3.
  press({screenX(160.f + 400.f * 0.33f), y});
  EXPECT_FLOAT_EQ(slider.value(), 3.f);
  // Let go left of the bar, where a drag would give 0. The value stays 3, as a release does not
  // move it.
  release({screenX(0.f), y});
  slider.interactable = false;
  // Canvas x 460 is three quarters along and would change the value if the slider still took
  // input.
  press({screenX(460.f), y});
  EXPECT_FLOAT_EQ(slider.value(), 3.f);
}

// --- toggle -------------------------------------------------------------------------------------

TEST_F(UiScene, ToggleGroupKeepsExactlyOneOn) {
  GameObject& root = canvas.gameObject();
  ToggleGroup& group = root.addComponent<ToggleGroup>();
  std::vector<Toggle*> toggles;
  std::vector<std::string> events;
  for (int i = 0; i < 3; ++i) {
    Toggle& t = makeToggle(root, "T" + std::to_string(i), Vec2(.5f), Vec2(-200.f + 200.f * static_cast<float>(i), 0.f),
                           Vec2(100.f));
    t.setGroup(&group);
    // The index is captured by value because the handler outlives the loop's variable. The sign
    // tells on from off, so the list also records the order of the switches.
    t.addValueChangedHandler([&events, i](bool on) { events.push_back("T" + std::to_string(i) + (on ? "+" : "-")); });
    toggles.push_back(&t);
  }
  rt.stepFrame();  // the group starts and switches its first member on
  EXPECT_EQ(events, (std::vector<std::string>{"T0+"}));

  tap(screenCenter(toggles[2]->gameObject()));
  EXPECT_EQ(events, (std::vector<std::string>{"T0+", "T0-", "T2+"}));  // the old one goes off first
  // With allowSwitchOff at its default, the group refuses to lose its last member that is on, and
  // the refusal causes no event.
  tap(screenCenter(toggles[2]->gameObject()));  // clicking the one that is on keeps it on
  toggles[2]->setIsOn(false);                   // and so does code
  EXPECT_TRUE(toggles[2]->isOn());
  EXPECT_EQ(events.size(), 3u);
  int on = 0;
  for (Toggle* t : toggles) on += t->isOn() ? 1 : 0;
  EXPECT_EQ(on, 1);

  // Lifts the rule, so the same tap now leaves the group with none on.
  group.allowSwitchOff = true;
  tap(screenCenter(toggles[2]->gameObject()));
  EXPECT_FALSE(group.anyOn());
}

TEST_F(UiScene, ToggleFlipsOnClickOnlyWhenItTakesInput) {
  Toggle& sound = makeToggle(canvas.gameObject(), "Sound", Vec2(.5f), Vec2(0.f), Vec2(100.f), true);
  int changes = 0;
  sound.addValueChangedHandler([&](bool) { ++changes; });
  tap(screenCenter(sound.gameObject()));
  EXPECT_FALSE(sound.isOn());
  sound.interactable = false;
  tap(screenCenter(sound.gameObject()));
  EXPECT_FALSE(sound.toggle());
  EXPECT_FALSE(sound.isOn());
  // Code may still set a toggle that takes no input. This way runs no handler, so the count stays
  // at the 1 from the first tap.
  sound.setIsOnWithoutNotify(true);
  EXPECT_TRUE(sound.isOn());
  EXPECT_EQ(changes, 1);
}

// --- input field --------------------------------------------------------------------------------

TEST_F(UiScene, InputFieldKeepsToItsLimitInCharactersAndReportsEveryChange) {
  InputField& name = makeInputField(canvas.gameObject(), "Name", Vec2(.5f), Vec2(0.f), Vec2(300.f, 60.f), 5);
  std::vector<std::string> changes;
  std::vector<std::string> ended;
  name.addChangedHandler([&](const std::string& t) { changes.push_back(t); });
  name.addEndEditHandler([&](const std::string& t) { ended.push_back(t); });

  tap(screenCenter(name.gameObject()));
  EXPECT_TRUE(name.focused());
  // Typing several characters at once makes one report, not one for each character.
  EXPECT_TRUE(name.typeText("abc"));
  EXPECT_TRUE(name.typeText("d\xC3\xA9" "fg"));  // "dé" fits (é is two bytes, one character)
  EXPECT_EQ(name.text(), "abcd\xC3\xA9");
  EXPECT_FALSE(name.typeText("h"));  // full: no change, no report
  EXPECT_TRUE(name.backspace());     // takes the whole é, leaving valid text
  EXPECT_EQ(name.text(), "abcd");
  // A lower limit cuts text already there, and the cut is reported like an edit.
  name.setCharacterLimit(2);
  EXPECT_EQ(name.text(), "ab");
  EXPECT_EQ(changes, (std::vector<std::string>{"abc", "abcd\xC3\xA9", "abcd", "ab"}));
  EXPECT_TRUE(ended.empty());

  // The field spans x 210 to 510 and y 610 to 670, so this corner is empty.
  tap({10.f, 10.f});  // pressing elsewhere ends the edit
  EXPECT_FALSE(name.focused());
  EXPECT_EQ(ended, (std::vector<std::string>{"ab"}));
  // The edit is already over; a second end returns false and would otherwise add another entry to
  // the list.
  EXPECT_FALSE(name.endEdit());

  name.interactable = false;
  EXPECT_FALSE(name.typeText("x"));
  EXPECT_FALSE(name.focus());
  // Works without input being allowed, but the limit of 2 still holds, so "co" remains. It is also
  // reported, as the fifth change.
  name.setText("code sets it anyway");
  EXPECT_EQ(name.text(), "co");
  EXPECT_EQ(changes.size(), 5u);
}

// --- panel --------------------------------------------------------------------------------------

TEST(UiPanel, FindsItsWidgetsIncludingInactiveOnes) {
  World world;
  Canvas& canvas = makeCanvas(world);
  Panel& options = makePanel(canvas.gameObject(), "Options");
  Button& back = makeButton(options.gameObject(), "Back", Vec2(.5f), Vec2(0.f), Vec2(100.f));
  GameObject& page = makeRect(options.gameObject(), "Page", Vec2(.5f), Vec2(0.f), Vec2(300.f)).gameObject();
  Button& reset = makeButton(page, "Reset", Vec2(.5f), Vec2(0.f), Vec2(100.f));
  page.setActive(false);
  makeButton(canvas.gameObject(), "Outside", Vec2(.5f), Vec2(0.f), Vec2(100.f));

  // Widgets come back in hierarchy order at any depth. "Reset" is listed although its page is
  // inactive, and "Outside" is not, since it hangs from the canvas.
  EXPECT_EQ(options.widgets<Button>(), (std::vector<Button*>{&back, &reset}));
  EXPECT_EQ(options.widget<Button>("Reset"), &reset);
  EXPECT_EQ(options.widget<Button>("Outside"), nullptr);

  // A panel put on a bare object gets its background.
  Panel& bare = world.createObject("Bare", &canvas.gameObject()).addComponent<Panel>();
  // Here no builder function was involved: adding the component to the object is enough to create
  // the background.
  EXPECT_NE(bare.background(), nullptr);
}

}  // namespace
