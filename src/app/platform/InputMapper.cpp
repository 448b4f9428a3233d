/*
 * Translates SDL events into calls on the InputModel base class, which holds the input state.
 * Touch and mouse positions are first converted to the model's coordinates, by fromFraction for
 * fingers and fromWindowUnits for the mouse, so setSurface must have been given the current size
 * before events arrive. Keys pass through keyOf, and those without a match are dropped.
 */
#include "app/platform/InputMapper.h"

#include <optional>

namespace app::platform {

namespace {

// Matches by scancode, the key's physical place, so the W, A, S and D cases keep their positions
// on other keyboard layouts.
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
  // Reached only when no scancode matched: on layouts where plus has a key of its own, the symbol
  // identifies it.
  if (k.sym == SDLK_PLUS) return engine::Key::Plus;
  return std::nullopt;
}

}  // namespace

// The result tells whether the event was of an input type, not whether it changed anything: an
// unmapped key or a right click also returns true.
bool InputMapper::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_FINGERDOWN:
      fingerDown(e.tfinger.fingerId, fromFraction(e.tfinger.x, e.tfinger.y));
      return true;
    case SDL_FINGERMOTION:
      fingerMove(e.tfinger.fingerId, fromFraction(e.tfinger.x, e.tfinger.y));
      return true;
    case SDL_FINGERUP:
      fingerUp(e.tfinger.fingerId, fromFraction(e.tfinger.x, e.tfinger.y), false);
      return true;
    case SDL_MOUSEBUTTONDOWN:
      // SDL can also report a touch as mouse events under this id. The finger events already cover
      // it, so taking both would count one touch twice.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
      mouseDown(fromWindowUnits(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      return true;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
      mouseMove(fromWindowUnits(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      return true;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
      mouseUp(fromWindowUnits(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      return true;
    case SDL_MOUSEWHEEL:
      // A flipped wheel reports its values negated, so -2 becomes 2 here and the direction means
      // the same on both settings.
      wheel(e.wheel.y * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1));
      return true;
    case SDL_KEYDOWN:
      if (const auto key = keyOf(e.key.keysym)) keyDown(*key, e.key.repeat != 0);
      return true;
    case SDL_KEYUP:
      if (const auto key = keyOf(e.key.keysym)) keyUp(*key);
      return true;
    case SDL_WINDOWEVENT:
      // The releases may never reach a window without focus, so everything held is let go now. The
      // event still returns false, leaving it for other window handling.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll();
      return false;
    default:
      return false;
  }
}

}  // namespace app::platform
