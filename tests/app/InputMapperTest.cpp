/*
 * Feeds hand-made SDL events to an InputMapper and checks the engine input frames that come out,
 * with no window or event queue involved. Events given to handle() gather until nextFrame() turns
 * them into one frame of touches, pointer flags and held keys. Each nextFrame() call moves the
 * state on, so the order and number of calls is part of what is tested: a touch goes through
 * Began, Moved or Stationary, then Ended or Cancelled, and is gone the frame after. Full-screen
 * and escape requests bypass the frames and are taken straight from the mapper.
 */
#include "app/platform/InputMapper.h"

#include <gtest/gtest.h>

#include "actors/Player.h"

namespace {

using app::platform::InputMapper;
using engine::TouchPhase;

// Coordinates are window units with y down, as SDL reports them. A which of 0 marks a real mouse;
// tests overwrite button or which to get the events that must be ignored.
SDL_Event mouseButton(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.which = 0;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// The relative fields xrel and yrel stay zero, so expected deltas can only come from the
// difference between absolute positions.
SDL_Event mouseMotion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = 0;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// Only the scancode is filled in and keysym.sym stays zero, so these tests hold only for a mapping
// by physical key.
SDL_Event key(Uint32 type, SDL_Scancode code, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = code;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// SDL gives finger positions as fractions of the window, 0 to 1 with y down, not in the units the
// mouse uses.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// A surface of 200 x 400 framebuffer pixels behind a window of 100 x 200 units (a high-DPI screen).
InputMapper hiDpiMapper() {
  InputMapper m;
  m.setSurface({200, 400}, {2.f, 2.f});
  return m;
}

TEST(InputMapperTest, AMouseDragIsOneTouchInFramebufferPixelsWithYUp) {
  InputMapper m = hiDpiMapper();
  m.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 50, 150));
  engine::InputFrame f = m.nextFrame();
  ASSERT_EQ(f.touches.size(), 1u);
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Began);
  // x is 50 * 2 = 100; y is 400 - 150 * 2 = 100.
  EXPECT_EQ(f.touches[0].position, engine::Vec2(100.f, 100.f));  // x2 for the pixels, y flipped
  EXPECT_TRUE(f.pointerPressed);
  EXPECT_TRUE(f.pointerDown);

  // Two motions between frames add up to one movement.
  m.handle(mouseMotion(50, 140));
  m.handle(mouseMotion(50, 130));
  f = m.nextFrame();
  ASSERT_EQ(f.touches.size(), 1u);
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Moved);
  // Window y went from 150 to 130: 20 units, or 40 pixels, and positive because up is positive
  // here.
  EXPECT_EQ(f.touches[0].delta, engine::Vec2(0.f, 40.f));
  EXPECT_FALSE(f.pointerPressed);

  // With no event in between, the held touch is still reported, with its delta back at zero.
  f = m.nextFrame();
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Stationary);
  EXPECT_EQ(f.touches[0].delta, engine::Vec2(0.f));

  m.handle(mouseButton(SDL_MOUSEBUTTONUP, 50, 120));
  f = m.nextFrame();
  ASSERT_EQ(f.touches.size(), 1u);
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Ended);
  // No motion event led to y 120, so the release's own position has to count: (130 - 120) * 2 =
  // 20.
  EXPECT_EQ(f.touches[0].delta, engine::Vec2(0.f, 20.f));
  EXPECT_TRUE(f.pointerReleased);
  EXPECT_FALSE(f.pointerDown);
  EXPECT_TRUE(m.nextFrame().touches.empty());
}

TEST(InputMapperTest, AClickBetweenTwoFramesStillShowsItsPressAndRelease) {
  InputMapper m = hiDpiMapper();
  m.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10));
  m.handle(mouseButton(SDL_MOUSEBUTTONUP, 10, 10));
  engine::InputFrame f = m.nextFrame();
  ASSERT_EQ(f.touches.size(), 1u);
  // A touch has one phase per frame, so its Ended waits for the next frame, while both pointer
  // flags already show in this one and must not repeat.
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Began);
  EXPECT_TRUE(f.pointerPressed);
  EXPECT_TRUE(f.pointerReleased);
  f = m.nextFrame();
  ASSERT_EQ(f.touches.size(), 1u);
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Ended);
  EXPECT_FALSE(f.pointerPressed);
  EXPECT_FALSE(f.pointerReleased);
}

TEST(InputMapperTest, OtherMouseButtonsAndTouchMadeMouseEventsAreNotTouches) {
  InputMapper m = hiDpiMapper();
  SDL_Event right = mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10);
  right.button.button = SDL_BUTTON_RIGHT;
  m.handle(right);
  SDL_Event fromTouch = mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10);
  // SDL marks the mouse events it makes out of touches with this id; counting them would double a
  // finger that also arrives as a finger event.
  fromTouch.button.which = SDL_TOUCH_MOUSEID;
  m.handle(fromTouch);
  const engine::InputFrame f = m.nextFrame();
  EXPECT_TRUE(f.touches.empty());
  EXPECT_FALSE(f.pointerPressed);
}

// Each direction key makes the swipe a finger would: pressed, one fast move, lifted; and it is
// enough for the character at any usual frame rate.
TEST(InputMapperTest, DirectionKeysSwipeThroughTheTouchModel) {
  struct Case {
    SDL_Scancode code;
    engine::Vec2 direction;
  };
  const Case cases[] = {{SDL_SCANCODE_UP, {0, 1}},    {SDL_SCANCODE_W, {0, 1}},    {SDL_SCANCODE_DOWN, {0, -1}},
                        {SDL_SCANCODE_S, {0, -1}},    {SDL_SCANCODE_LEFT, {-1, 0}}, {SDL_SCANCODE_A, {-1, 0}},
                        {SDL_SCANCODE_RIGHT, {1, 0}}, {SDL_SCANCODE_D, {1, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.code));
    // A fresh mapper per key keeps one case's swipe and held key out of the next.
    InputMapper m = hiDpiMapper();
    m.handle(key(SDL_KEYDOWN, c.code));
    m.handle(key(SDL_KEYDOWN, c.code, true));  // auto-repeat makes no second swipe
    engine::InputFrame f = m.nextFrame();
    ASSERT_EQ(f.touches.size(), 1u);
    EXPECT_EQ(f.touches[0].phase, TouchPhase::Began);
    f = m.nextFrame();
    ASSERT_EQ(f.touches.size(), 1u);
    EXPECT_EQ(f.touches[0].phase, TouchPhase::Moved);
    EXPECT_EQ(f.touches[0].delta, c.direction * InputMapper::kKeySwipePixels);
    const float along = glm::dot(f.touches[0].delta, c.direction);
    // Distance over frame time gives pixels per second, here with frames of 1/20 s. The swipe's
    // distance is fixed, so a longer frame means a lower speed, and higher frame rates pass if
    // this one does.
    EXPECT_GT(along / (1.f / 20.f) / actors::Player::kScalaSwipe, actors::Player::kSogliaSwipe)
        << "too slow to read as a swipe at 20 frames per second";
    f = m.nextFrame();
    ASSERT_EQ(f.touches.size(), 1u);
    EXPECT_EQ(f.touches[0].phase, TouchPhase::Ended);
    EXPECT_TRUE(m.nextFrame().touches.empty());
    EXPECT_FALSE(m.swipePending());
    // The key itself is held too, for whoever reads keys.
    m.handle(key(SDL_KEYDOWN, c.code));
    EXPECT_FALSE(m.nextFrame().keysHeld.empty());
  }
}

TEST(InputMapperTest, AKeySwipeWaitsNotWhileAFingerIsDown) {
  InputMapper m = hiDpiMapper();
  m.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10));
  m.handle(key(SDL_KEYDOWN, SDL_SCANCODE_UP));
  // A second touch would read as a pinch: the key's swipe is dropped.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m.nextFrame().touches.size(), 1u);
  m.handle(mouseButton(SDL_MOUSEBUTTONUP, 10, 10));
  // This call uses up the frame in which the mouse touch ends. An empty frame after it shows the
  // key's swipe was not merely postponed until the release.
  m.nextFrame();
  EXPECT_TRUE(m.nextFrame().touches.empty());
}

TEST(InputMapperTest, TheWheelHoldsAZoomKeyForAFewFrames) {
  InputMapper m = hiDpiMapper();
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 1;  // up: the close view
  m.handle(wheel);
  int framesHeld = 0;
  // Watching three times longer than the expected hold catches a key that stays down too long or
  // comes back.
  for (int i = 0; i < 3 * InputMapper::kWheelFrames; ++i) {
    const engine::InputFrame f = m.nextFrame();
    if (f.keysHeld.count(engine::Key::Minus)) ++framesHeld;
    EXPECT_EQ(f.keysHeld.count(engine::Key::Plus), 0u);
  }
  EXPECT_EQ(framesHeld, InputMapper::kWheelFrames);
  wheel.wheel.y = -2;  // down two notches: the top view, for twice as long
  m.handle(wheel);
  framesHeld = 0;
  for (int i = 0; i < 4 * InputMapper::kWheelFrames; ++i)
    if (m.nextFrame().keysHeld.count(engine::Key::Plus)) ++framesHeld;
  EXPECT_EQ(framesHeld, 2 * InputMapper::kWheelFrames);
}

TEST(InputMapperTest, FingersAreTouchesWithIdsOfTheirOwnAndTheFirstIsThePointer) {
  InputMapper m = hiDpiMapper();
  m.handle(finger(SDL_FINGERDOWN, 77, 0.25f, 0.5f));
  m.handle(finger(SDL_FINGERDOWN, 78, 0.75f, 0.5f));
  engine::InputFrame f = m.nextFrame();
  ASSERT_EQ(f.touches.size(), 2u);
  EXPECT_NE(f.touches[0].fingerId, f.touches[1].fingerId);
  // x is 0.25 * 200 = 50; y is 400 - 0.5 * 400 = 200.
  EXPECT_EQ(f.touches[0].position, engine::Vec2(50.f, 200.f));
  EXPECT_TRUE(f.pointerPressed);
  EXPECT_EQ(f.pointerPosition, engine::Vec2(50.f, 200.f));
  // Spreading: each finger moves away from the other.
  m.handle(finger(SDL_FINGERMOTION, 77, 0.2f, 0.5f));
  m.handle(finger(SDL_FINGERMOTION, 78, 0.8f, 0.5f));
  f = m.nextFrame();
  ASSERT_EQ(f.touches.size(), 2u);
  // (0.2 - 0.25) * 200 = -10; the fractions are not exact in binary, hence the float comparison.
  EXPECT_FLOAT_EQ(f.touches[0].delta.x, -10.f);
  EXPECT_FLOAT_EQ(f.touches[1].delta.x, 10.f);
  m.handle(finger(SDL_FINGERUP, 77, 0.2f, 0.5f));
  f = m.nextFrame();
  // The lifted finger keeps its place in the list for the frame that reports its end.
  ASSERT_EQ(f.touches.size(), 2u);
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Ended);
  EXPECT_TRUE(f.pointerDown);  // one finger is still on the glass
  m.handle(finger(SDL_FINGERUP, 78, 0.8f, 0.5f));
  f = m.nextFrame();
  // The pointer is released when the last finger lifts, although the finger that first pressed it
  // left earlier.
  EXPECT_TRUE(f.pointerReleased);
  EXPECT_TRUE(m.nextFrame().touches.empty());
}

TEST(InputMapperTest, LosingTheFocusCancelsTouchesAndReleasesKeys) {
  InputMapper m = hiDpiMapper();
  m.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10));
  m.handle(key(SDL_KEYDOWN, SDL_SCANCODE_EQUALS));
  engine::InputFrame f = m.nextFrame();
  EXPECT_TRUE(f.keysHeld.count(engine::Key::Plus));
  // No button-up or key-up is sent, so the focus loss alone has to end the touch and the held key.
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  m.handle(focus);
  f = m.nextFrame();
  ASSERT_EQ(f.touches.size(), 1u);
  // Cancelled, unlike Ended, lets a reader tell an interrupted touch from a lifted one; the
  // pointer still counts as released.
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Cancelled);
  EXPECT_TRUE(f.keysHeld.empty());
  EXPECT_TRUE(f.pointerReleased);
}

TEST(InputMapperTest, F11AndEscapeAreRequestsReadOnce) {
  InputMapper m = hiDpiMapper();
  m.handle(key(SDL_KEYDOWN, SDL_SCANCODE_F11));
  m.handle(key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
  EXPECT_TRUE(m.takeFullscreenToggle());
  // Taking a request clears it, so one key press can't toggle twice.
  EXPECT_FALSE(m.takeFullscreenToggle());
  EXPECT_TRUE(m.takeEscape());
  EXPECT_FALSE(m.takeEscape());
  m.handle(key(SDL_KEYDOWN, SDL_SCANCODE_F11, true));  // held down: no second toggle
  EXPECT_FALSE(m.takeFullscreenToggle());
}

}  // namespace
