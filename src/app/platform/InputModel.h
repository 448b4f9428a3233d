#pragma once

// The engine's input model fed by any platform, one frame at a time. A platform layer (the SDL
// events on the desktop, the browser's touch, mouse and key events) turns what it gets into
// fingers, a mouse, keys and wheel notches here, in framebuffer pixels with +y up, like the
// engine's touches and canvases. Fingers on a touch screen are touches; a mouse drag with the
// left button is a one-finger touch (so a swipe with the mouse plays like a finger) and also the
// pointer that presses buttons. The arrow keys and W A S D make a short synthetic swipe through
// the same touch model, so they reach the game by the one path a finger takes. The mouse wheel
// zooms the camera by holding its zoom keys, as a pinch does on a phone.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "engine/Input.h"

namespace app::platform {

class InputModel {
 public:
  // Finger id of the mouse's touch. Screen fingers get ids from 1.
  static constexpr int kMouseFinger = 0;
  // The synthetic swipe of a key: pressed, then moved by this many pixels on one frame, then lifted.
  static constexpr float kKeySwipePixels = 120.f;
  // Frames one notch of the mouse wheel holds a zoom key.
  static constexpr int kWheelFrames = 6;

  // The framebuffer's size in pixels and its pixels per window unit (what converts a platform's
  // window or page coordinates to drawing pixels).
  void setSurface(glm::ivec2 drawableSize, glm::vec2 pixelScale);
  glm::ivec2 drawableSize() const { return drawable_; }

  // A point given in window units from the top left, in framebuffer pixels with +y up.
  engine::Vec2 fromWindowUnits(float x, float y) const;
  // A point given in fractions of the window from the top left, likewise.
  engine::Vec2 fromFraction(float x, float y) const;

  // A finger of the platform, known by the platform's own id, on the glass, moving, lifted.
  void fingerDown(std::int64_t platformId, engine::Vec2 at);
  void fingerMove(std::int64_t platformId, engine::Vec2 at);
  void fingerUp(std::int64_t platformId, engine::Vec2 at, bool cancelled);

  // The left mouse button and the mouse's moves.
  void mouseDown(engine::Vec2 at);
  void mouseMove(engine::Vec2 at);
  void mouseUp(engine::Vec2 at);
  // Notches of the wheel, positive away from the player.
  void wheel(int notches);

  // A key went down (`repeat`: held down long enough that the platform repeats it) or up.
  void keyDown(engine::Key key, bool repeat);
  void keyUp(engine::Key key);

  // The input of the frame about to run, built from the events since the last call.
  engine::InputFrame nextFrame();

  // One-off requests of the player to the program, cleared when read.
  bool takeFullscreenToggle() { return std::exchange(fullscreenToggle_, false); }
  bool takeEscape() { return std::exchange(escape_, false); }

  // Queues the synthetic swipe a direction key makes (+y up the screen): for the keys, and for
  // anything that plays like a player pressing them.
  void queueSwipe(engine::Vec2 direction) { pendingKeySwipe_ = direction; }
  bool swipePending() const { return pendingKeySwipe_.has_value() || keySwipe_.has_value(); }

  // Releases everything held (the window lost the focus: keys and buttons may come up elsewhere).
  void releaseAll();

 private:
  struct Finger {
    engine::Vec2 position{0.f};
    engine::Vec2 reported{0.f};  // the position given in the last frame
    bool reportedBegan = false;  // its Began phase has been sent
    bool lifted = false;         // up, to be reported as Ended
    bool cancelled = false;
  };
  struct KeySwipe {
    engine::Vec2 direction{0.f};
    int step = 0;  // 0 begin, 1 move, 2 end
  };

  void pressFinger(int id, engine::Vec2 at);
  void moveFinger(int id, engine::Vec2 at);
  void liftFinger(int id, engine::Vec2 at, bool cancelled);
  int fingerIdFor(std::int64_t platformId, bool create);

  glm::ivec2 drawable_{720, 1280};
  glm::vec2 pixelScale_{1.f};
  std::map<int, Finger> fingers_;
  std::map<std::int64_t, int> platformFingers_;
  int nextFinger_ = 1;
  std::set<engine::Key> keysHeld_;
  std::map<engine::Key, int> heldForFrames_;  // keys held by the wheel for a few frames
  std::optional<KeySwipe> keySwipe_;
  std::optional<engine::Vec2> pendingKeySwipe_;
  bool mouseDown_ = false;
  engine::Vec2 pointer_{0.f};
  bool pointerPressed_ = false;
  bool pointerReleased_ = false;
  bool fullscreenToggle_ = false;
  bool escape_ = false;
};

}  // namespace app::platform
