/*
 * Gathers fingers, mouse, wheel and keys between frames and turns them into one engine::InputFrame
 * per nextFrame call. The event methods only update shared state: fingers_ holds the live touches,
 * platformFingers_ maps platform ids to them, and the pointer follows the mouse or a finger. A
 * lifted finger stays in fingers_ until nextFrame has reported its end. The mouse and direction
 * keys feed the same touch list under reserved ids, so a drag or a key press reads as a swipe.
 * Call setSurface before converting positions.
 */
#include "app/platform/InputModel.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace app::platform {

namespace {

// Id of the touch that plays a key's swipe. fingerIdFor wraps before reaching it, so no platform
// finger can take it.
constexpr int kSyntheticFinger = 900;

std::optional<engine::Vec2> swipeDirectionOf(engine::Key key) {
  switch (key) {
    case engine::Key::Up:
    case engine::Key::W: return engine::Vec2(0.f, 1.f);
    case engine::Key::Down:
    case engine::Key::S: return engine::Vec2(0.f, -1.f);
    case engine::Key::Left:
    case engine::Key::A: return engine::Vec2(-1.f, 0.f);
    case engine::Key::Right:
    case engine::Key::D: return engine::Vec2(1.f, 0.f);
    default: return std::nullopt;
  }
}

}  // namespace

void InputModel::setSurface(glm::ivec2 drawableSize, glm::vec2 pixelScale) {
  // At least 1 by 1, so a surface reported as empty still has a usable size.
  drawable_ = glm::max(drawableSize, glm::ivec2(1));
  pixelScale_ = pixelScale;
}

engine::Vec2 InputModel::fromWindowUnits(float x, float y) const {
  const engine::Vec2 p = engine::Vec2(x, y) * pixelScale_;
  // Window y grows downwards and the model's grows upwards. With a drawable of 800 by 600 and a
  // scale of 2, the window point (100, 50) becomes (200, 500).
  return {p.x, static_cast<float>(drawable_.y) - p.y};
}

engine::Vec2 InputModel::fromFraction(float x, float y) const {
  return {x * static_cast<float>(drawable_.x), (1.f - y) * static_cast<float>(drawable_.y)};
}

// Finds the model's id for a platform finger; without create, an unknown finger gives -1 and its
// event is ignored.
int InputModel::fingerIdFor(std::int64_t platformId, bool create) {
  auto it = platformFingers_.find(platformId);
  if (it != platformFingers_.end()) return it->second;
  if (!create) return -1;
  // A fresh id per touch keeps a new press apart from a lifted finger still waiting to be
  // reported, even if the platform reuses its own id. After 899 the count restarts at 1.
  const int id = nextFinger_++;
  if (nextFinger_ >= kSyntheticFinger) nextFinger_ = 1;
  platformFingers_[platformId] = id;
  return id;
}

void InputModel::pressFinger(int id, engine::Vec2 at) {
  Finger f;
  // Both positions start equal, so the first delta is not measured from the origin.
  f.position = f.reported = at;
  fingers_[id] = f;
}

void InputModel::moveFinger(int id, engine::Vec2 at) {
  auto it = fingers_.find(id);
  if (it != fingers_.end() && !it->second.lifted) it->second.position = at;
}

void InputModel::liftFinger(int id, engine::Vec2 at, bool cancelled) {
  auto it = fingers_.find(id);
  if (it == fingers_.end()) return;
  it->second.position = at;
  // Only marked here; erasing the finger now would lose its Ended or Cancelled phase.
  it->second.lifted = true;
  it->second.cancelled = cancelled;
}

void InputModel::fingerDown(std::int64_t platformId, engine::Vec2 at) {
  const int id = fingerIdFor(platformId, true);
  pressFinger(id, at);
  // The first finger on the glass is also the pointer.
  if (!mouseDown_ && std::count_if(fingers_.begin(), fingers_.end(), [](const auto& kv) { return !kv.second.lifted; }) == 1) {
    pointer_ = at;
    pointerPressed_ = true;
  }
}

void InputModel::fingerMove(std::int64_t platformId, engine::Vec2 at) {
  const int id = fingerIdFor(platformId, false);
  if (id < 0) return;
  moveFinger(id, at);
  // Only the first entry of fingers_ steers the pointer, so it does not jump between two moving
  // fingers.
  if (!mouseDown_ && !fingers_.empty() && id == fingers_.begin()->first) pointer_ = at;
}

void InputModel::fingerUp(std::int64_t platformId, engine::Vec2 at, bool cancelled) {
  const int id = fingerIdFor(platformId, false);
  if (id < 0) return;
  liftFinger(id, at, cancelled);
  platformFingers_.erase(platformId);
  // Lifting one of two fingers releases nothing; the pointer is released when the last one goes
  // up.
  if (!mouseDown_ && std::none_of(fingers_.begin(), fingers_.end(), [](const auto& kv) { return !kv.second.lifted; })) {
    pointer_ = at;
    pointerReleased_ = true;
  }
}

void InputModel::mouseDown(engine::Vec2 at) {
  pointer_ = at;
  mouseDown_ = true;
  pointerPressed_ = true;
  pressFinger(kMouseFinger, pointer_);
}

void InputModel::mouseMove(engine::Vec2 at) {
  pointer_ = at;
  if (mouseDown_) moveFinger(kMouseFinger, pointer_);
}

void InputModel::mouseUp(engine::Vec2 at) {
  pointer_ = at;
  // After releaseAll the button no longer counts as held, so a late mouse up only moves the
  // pointer and does not release it twice.
  if (mouseDown_) {
    mouseDown_ = false;
    pointerReleased_ = true;
    liftFinger(kMouseFinger, pointer_, false);
  }
}

void InputModel::wheel(int notches) {
  if (notches == 0) return;
  // Wheel up brings the camera close, wheel down lifts it to the top view.
  const engine::Key key = notches > 0 ? engine::Key::Minus : engine::Key::Plus;
  const engine::Key other = notches > 0 ? engine::Key::Plus : engine::Key::Minus;
  // Turning the wheel back cancels what is left of the other direction, so the two keys are not
  // held together by the wheel.
  heldForFrames_.erase(other);
  int& frames = heldForFrames_[key];
  // Notches add up: two give 2 * kWheelFrames frames of holding. The cap of eight notches' worth
  // stops a fast spin from running on for long.
  frames = std::min(frames + kWheelFrames * std::abs(notches), 8 * kWheelFrames);
}

void InputModel::keyDown(engine::Key key, bool repeat) {
  keysHeld_.insert(key);
  // A repeat keeps the key held but must not toggle fullscreen, signal escape or queue a swipe
  // again.
  if (repeat) return;
  if (key == engine::Key::F11) fullscreenToggle_ = true;
  if (key == engine::Key::Escape) escape_ = true;
  // There is one slot, so a later direction replaces one still waiting.
  if (const auto dir = swipeDirectionOf(key)) pendingKeySwipe_ = *dir;
}

void InputModel::keyUp(engine::Key key) { keysHeld_.erase(key); }

void InputModel::releaseAll() {
  keysHeld_.clear();
  heldForFrames_.clear();
  // The fingers are cancelled rather than erased, so nextFrame can report the end to the game.
  // Clearing platformFingers_ below makes later events for them count as unknown.
  for (auto& [id, f] : fingers_) {
    f.lifted = true;
    f.cancelled = true;
  }
  platformFingers_.clear();
  if (mouseDown_) pointerReleased_ = true;
  mouseDown_ = false;
}

// Call once per frame: it advances the key swipe, ends lifted touches, counts down wheel keys and
// clears the pointer's press and release flags.
engine::InputFrame InputModel::nextFrame() {
  engine::InputFrame frame;

  // A key's swipe runs only while no real finger is down: two touches would read as a pinch.
  const bool realFingers = std::any_of(fingers_.begin(), fingers_.end(), [](const auto& kv) { return kv.first != kSyntheticFinger; });
  if (!keySwipe_ && pendingKeySwipe_ && !realFingers) {
    keySwipe_ = KeySwipe{*pendingKeySwipe_, 0};
    pendingKeySwipe_.reset();
  } else if (realFingers) {
    pendingKeySwipe_.reset();
  }
  // The swipe takes three calls: press at the centre, move by kKeySwipePixels, then lift at the
  // same spot. These steps run before the touch loop, so each shows in this frame as Began, Moved
  // and Ended.
  if (keySwipe_) {
    const engine::Vec2 centre = glm::vec2(drawable_) * 0.5f;
    if (keySwipe_->step == 0) {
      pressFinger(kSyntheticFinger, centre);
    } else if (keySwipe_->step == 1) {
      moveFinger(kSyntheticFinger, centre + keySwipe_->direction * kKeySwipePixels);
    } else {
      liftFinger(kSyntheticFinger, centre + keySwipe_->direction * kKeySwipePixels, false);
      keySwipe_.reset();
    }
    if (keySwipe_) ++keySwipe_->step;
  }

  for (auto it = fingers_.begin(); it != fingers_.end();) {
    Finger& f = it->second;
    engine::Touch t;
    t.fingerId = it->first;
    t.position = f.position;
    // Skips the lifted test below, so a quick tap gives Began now and Ended in the next frame.
    // Movement before this first report is in the position, with a delta of zero.
    if (!f.reportedBegan) {
      // A finger pressed and lifted between two frames still shows as pressed for one frame.
      t.phase = engine::TouchPhase::Began;
      t.delta = engine::Vec2(0.f);
      f.reportedBegan = true;
      f.reported = f.position;
      frame.touches.push_back(t);
      ++it;
      continue;
    }
    t.delta = f.position - f.reported;
    f.reported = f.position;
    if (f.lifted) {
      t.phase = f.cancelled ? engine::TouchPhase::Cancelled : engine::TouchPhase::Ended;
      frame.touches.push_back(t);
      it = fingers_.erase(it);
      continue;
    }
    t.phase = t.delta == engine::Vec2(0.f) ? engine::TouchPhase::Stationary : engine::TouchPhase::Moved;
    frame.touches.push_back(t);
    ++it;
  }

  frame.keysHeld = keysHeld_;
  for (auto it = heldForFrames_.begin(); it != heldForFrames_.end();) {
    // Added to the frame's copy, not to keysHeld_, so wheel holding never mixes with real key
    // state. A count of 3 shows in three frames and is erased in the third.
    frame.keysHeld.insert(it->first);
    if (--it->second <= 0)
      it = heldForFrames_.erase(it);
    else
      ++it;
  }
  // The key swipe's touch is left out, so arrow keys do not press whatever lies under the pointer.
  frame.pointerDown = mouseDown_ || std::any_of(fingers_.begin(), fingers_.end(), [](const auto& kv) {
                        return kv.first != kSyntheticFinger && !kv.second.lifted;
                      });
  // Each flag is read and cleared in one step, so it lasts a single frame. A tap that starts and
  // ends between frames sets both while pointerDown is false.
  frame.pointerPressed = std::exchange(pointerPressed_, false);
  frame.pointerReleased = std::exchange(pointerReleased_, false);
  frame.pointerPosition = pointer_;
  return frame;
}

}  // namespace app::platform
