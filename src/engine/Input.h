#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen, in pixels with +y up; `delta` is the movement since the last frame.
struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position{0.f};
  Vec2 delta{0.f};
};

enum class Key {
  Up, Down, Left, Right, W, A, S, D,
  Plus, Minus, Alpha0, Alpha9, KeypadPlus, KeypadMinus,
  Escape, Return, Space, Backspace, F11,
  P, L,  // the level editor's print and show-codes keys
};

// What the player does during one frame: the engine reads it, the front end or a script writes it.
struct InputFrame {
  std::vector<Touch> touches;
  std::set<Key> keysHeld;
  bool pointerDown = false;     // a mouse button or the first finger is down
  bool pointerPressed = false;  // went down this frame
  bool pointerReleased = false; // went up this frame
  Vec2 pointerPosition{0.f};
};

// The input snapshot of the current frame, taken once at the start of the frame.
class Input {
 public:
  void setFrame(InputFrame frame);

  int touchCount() const { return static_cast<int>(frame_.touches.size()); }
  const Touch& touch(int index) const { return frame_.touches.at(static_cast<std::size_t>(index)); }
  const std::vector<Touch>& touches() const { return frame_.touches; }

  bool keyHeld(Key key) const { return frame_.keysHeld.count(key) != 0; }
  bool keyPressed(Key key) const { return keyHeld(key) && previousKeys_.count(key) == 0; }

  bool pointerDown() const { return frame_.pointerDown; }
  bool pointerPressed() const { return frame_.pointerPressed; }
  bool pointerReleased() const { return frame_.pointerReleased; }
  Vec2 pointerPosition() const { return frame_.pointerPosition; }

  const InputFrame& frame() const { return frame_; }

 private:
  InputFrame frame_;
  std::set<Key> previousKeys_;
};

}  // namespace engine
