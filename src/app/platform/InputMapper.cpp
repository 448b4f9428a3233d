#include "app/platform/InputMapper.h"

#include <algorithm>
#include <optional>

namespace app::platform {

namespace {

constexpr int kSyntheticFinger = 900;

std::optional<engine::Key> keyOf(const SDL_Keysym& k) {
  switch (k.scancode) {
    case SDL_SCANCODE_UP: return engine::Key::Up;
    case SDL_SCANCODE_DOWN: return engine::Key::Down;
    case SDL_SCANCODE_LEFT: return engine::Key::Left;
    case SDL_SCANCODE_RIGHT: return engine::Key::Right;
    case SDL_SCANCODE_W: return engine::Key::W;
    case SDL_SCANCODE_A: return engine::Key::A;
    case SDL_SCANCODE_S: return engine::Key::S;
    case SDL_SCANCODE_D: return engine::Key::D;
    // The top row's plus shares its key with "=" on most layouts.
    case SDL_SCANCODE_EQUALS: return engine::Key::Plus;
    case SDL_SCANCODE_MINUS: return engine::Key::Minus;
    case SDL_SCANCODE_0: return engine::Key::Alpha0;
    case SDL_SCANCODE_9: return engine::Key::Alpha9;
    case SDL_SCANCODE_KP_PLUS: return engine::Key::KeypadPlus;
    case SDL_SCANCODE_KP_MINUS: return engine::Key::KeypadMinus;
    case SDL_SCANCODE_ESCAPE: return engine::Key::Escape;
    case SDL_SCANCODE_RETURN: return engine::Key::Return;
    case SDL_SCANCODE_SPACE: return engine::Key::Space;
    case SDL_SCANCODE_BACKSPACE: return engine::Key::Backspace;
    case SDL_SCANCODE_F11: return engine::Key::F11;
    case SDL_SCANCODE_P: return engine::Key::P;
    case SDL_SCANCODE_L: return engine::Key::L;
    default: break;
  }
  if (k.sym == SDLK_PLUS) return engine::Key::Plus;
  return std::nullopt;
}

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

void InputMapper::setSurface(glm::ivec2 drawableSize, glm::vec2 pixelScale) {
  drawable_ = glm::max(drawableSize, glm::ivec2(1));
  pixelScale_ = pixelScale;
}

engine::Vec2 InputMapper::fromWindowUnits(int x, int y) const {
  const engine::Vec2 p = engine::Vec2(static_cast<float>(x), static_cast<float>(y)) * pixelScale_;
  return {p.x, static_cast<float>(drawable_.y) - p.y};
}

engine::Vec2 InputMapper::fromFraction(float x, float y) const {
  return {x * static_cast<float>(drawable_.x), (1.f - y) * static_cast<float>(drawable_.y)};
}

int InputMapper::fingerIdFor(SDL_FingerID sdlId, bool create) {
  auto it = sdlFingers_.find(sdlId);
  if (it != sdlFingers_.end()) return it->second;
  if (!create) return -1;
  const int id = nextFinger_++;
  if (nextFinger_ >= kSyntheticFinger) nextFinger_ = 1;
  sdlFingers_[sdlId] = id;
  return id;
}

void InputMapper::pressFinger(int id, engine::Vec2 at) {
  Finger f;
  f.position = f.reported = at;
  fingers_[id] = f;
}

void InputMapper::moveFinger(int id, engine::Vec2 at) {
  auto it = fingers_.find(id);
  if (it != fingers_.end() && !it->second.lifted) it->second.position = at;
}

void InputMapper::liftFinger(int id, engine::Vec2 at, bool cancelled) {
  auto it = fingers_.find(id);
  if (it == fingers_.end()) return;
  it->second.position = at;
  it->second.lifted = true;
  it->second.cancelled = cancelled;
}

bool InputMapper::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_FINGERDOWN: {
      const int id = fingerIdFor(e.tfinger.fingerId, true);
      const engine::Vec2 at = fromFraction(e.tfinger.x, e.tfinger.y);
      pressFinger(id, at);
      // The first finger on the glass is also the pointer.
      if (!mouseDown_ && std::count_if(fingers_.begin(), fingers_.end(), [](const auto& kv) { return !kv.second.lifted; }) == 1) {
        pointer_ = at;
        pointerPressed_ = true;
      }
      return true;
    }
    case SDL_FINGERMOTION: {
      const int id = fingerIdFor(e.tfinger.fingerId, false);
      if (id < 0) return true;
      const engine::Vec2 at = fromFraction(e.tfinger.x, e.tfinger.y);
      moveFinger(id, at);
      if (!mouseDown_ && !fingers_.empty() && id == fingers_.begin()->first) pointer_ = at;
      return true;
    }
    case SDL_FINGERUP: {
      const int id = fingerIdFor(e.tfinger.fingerId, false);
      if (id < 0) return true;
      const engine::Vec2 at = fromFraction(e.tfinger.x, e.tfinger.y);
      liftFinger(id, at, false);
      sdlFingers_.erase(e.tfinger.fingerId);
      if (!mouseDown_ && std::none_of(fingers_.begin(), fingers_.end(), [](const auto& kv) { return !kv.second.lifted; })) {
        pointer_ = at;
        pointerReleased_ = true;
      }
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
      pointer_ = fromWindowUnits(e.button.x, e.button.y);
      mouseDown_ = true;
      pointerPressed_ = true;
      pressFinger(kMouseFinger, pointer_);
      return true;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
      pointer_ = fromWindowUnits(e.motion.x, e.motion.y);
      if (mouseDown_) moveFinger(kMouseFinger, pointer_);
      return true;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
      pointer_ = fromWindowUnits(e.button.x, e.button.y);
      if (mouseDown_) {
        mouseDown_ = false;
        pointerReleased_ = true;
        liftFinger(kMouseFinger, pointer_, false);
      }
      return true;
    case SDL_MOUSEWHEEL: {
      const int notches = e.wheel.y * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1);
      if (notches == 0) return true;
      // Wheel up brings the camera close, wheel down lifts it to the top view.
      const engine::Key key = notches > 0 ? engine::Key::Minus : engine::Key::Plus;
      const engine::Key other = notches > 0 ? engine::Key::Plus : engine::Key::Minus;
      heldForFrames_.erase(other);
      int& frames = heldForFrames_[key];
      frames = std::min(frames + kWheelFrames * std::abs(notches), 8 * kWheelFrames);
      return true;
    }
    case SDL_KEYDOWN:
      keyDown(e.key);
      return true;
    case SDL_KEYUP:
      keyUp(e.key);
      return true;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll();
      return false;
    default:
      return false;
  }
}

void InputMapper::keyDown(const SDL_KeyboardEvent& k) {
  const auto key = keyOf(k.keysym);
  if (!key) return;
  keysHeld_.insert(*key);
  if (k.repeat != 0) return;
  if (*key == engine::Key::F11) fullscreenToggle_ = true;
  if (*key == engine::Key::Escape) escape_ = true;
  if (const auto dir = swipeDirectionOf(*key)) pendingKeySwipe_ = *dir;
}

void InputMapper::keyUp(const SDL_KeyboardEvent& k) {
  if (const auto key = keyOf(k.keysym)) keysHeld_.erase(*key);
}

void InputMapper::releaseAll() {
  keysHeld_.clear();
  heldForFrames_.clear();
  for (auto& [id, f] : fingers_) {
    f.lifted = true;
    f.cancelled = true;
  }
  sdlFingers_.clear();
  if (mouseDown_) pointerReleased_ = true;
  mouseDown_ = false;
}

engine::InputFrame InputMapper::nextFrame() {
  engine::InputFrame frame;

  // A key's swipe runs only while no real finger is down: two touches would read as a pinch.
  const bool realFingers = std::any_of(fingers_.begin(), fingers_.end(), [](const auto& kv) { return kv.first != kSyntheticFinger; });
  if (!keySwipe_ && pendingKeySwipe_ && !realFingers) {
    keySwipe_ = KeySwipe{*pendingKeySwipe_, 0};
    pendingKeySwipe_.reset();
  } else if (realFingers) {
    pendingKeySwipe_.reset();
  }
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
    frame.keysHeld.insert(it->first);
    if (--it->second <= 0)
      it = heldForFrames_.erase(it);
    else
      ++it;
  }
  frame.pointerDown = mouseDown_ || std::any_of(fingers_.begin(), fingers_.end(), [](const auto& kv) {
                        return kv.first != kSyntheticFinger && !kv.second.lifted;
                      });
  frame.pointerPressed = std::exchange(pointerPressed_, false);
  frame.pointerReleased = std::exchange(pointerReleased_, false);
  frame.pointerPosition = pointer_;
  return frame;
}

}  // namespace app::platform
