/*
 * Opens a desktop window with an OpenGL 3.3 core context through SDL2 and reports its size in
 * window units and in framebuffer pixels. An SdlVideo must be alive and ok before Window::open
 * runs and must outlive the window, because its destructor shuts SDL down. Opening goes from
 * context attributes to window to context, and the first of the two creations to fail returns null
 * with a reason.
 */
#include "app/platform/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

namespace app::platform {

SdlVideo::SdlVideo() {
  // A mouse is a mouse and a finger a finger: the input mapping makes touches of mouse drags
  // itself, so SDL must not synthesise one from the other.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  ok_ = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  if (!ok_) error_ = SDL_GetError();
}

SdlVideo::~SdlVideo() {
  // Only a successful start is undone here, but SDL_Quit runs either way and ends the other SDL
  // subsystems too.
  if (ok_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  SDL_Quit();
}

std::unique_ptr<Window> Window::open(const Options& options, std::string& error) {
  // SDL reads these attributes when it creates the window and context, so they have to be set
  // first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

  int w = options.width;
  int h = options.height;
  if (options.fitToDisplay) {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
      // The tighter side decides, and 1.0 prevents enlarging. With 720 x 1280 on a usable 1920 x
      // 1040, the height gives 0.92 * 1040 / 1280 = 0.7475, so the window becomes 538 x 957.
      const double scale = std::min({1.0, 0.92 * usable.w / w, 0.92 * usable.h / h});
      w = std::max(64, static_cast<int>(std::lround(w * scale)));
      h = std::max(64, static_cast<int>(std::lround(h * scale)));
    }
  }
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  // From here an early return destroys win, whose destructor frees whichever handles exist by
  // then.
  std::unique_ptr<Window> win(new Window());
  win->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (win->window_ == nullptr) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  win->context_ = SDL_GL_CreateContext(win->window_);
  if (win->context_ == nullptr) {
    error = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(win->window_, win->context_);
  // epoxy gives the version as major * 10 + minor, so 3.3 is 33; it asks the current context,
  // hence the call above.
  if (epoxy_gl_version() < 33) {
    error = "OpenGL 3.3 is needed, the driver offers " + std::to_string(epoxy_gl_version() / 10) + "." +
            std::to_string(epoxy_gl_version() % 10);
    return nullptr;
  }
  SDL_SetWindowMinimumSize(win->window_, 240, 240);
  // swapInterval_ starts at -2, so this first 0 counts as a change and reaches SDL.
  win->setSwapInterval(0);
  return win;
}

Window::~Window() {
  if (context_ != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

glm::ivec2 Window::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  // At least 1 each way, so the divisions in pixelScale and in aspect ratios never meet a zero.
  return {std::max(w, 1), std::max(h, 1)};
}

glm::ivec2 Window::windowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {std::max(w, 1), std::max(h, 1)};
}

glm::vec2 Window::pixelScale() const {
  return glm::vec2(drawableSize()) / glm::vec2(windowSize());
}

void Window::toggleFullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::setSwapInterval(int interval) {
  if (interval == swapInterval_) return;
  swapInterval_ = interval;
  SDL_GL_SetSwapInterval(interval);
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

}  // namespace app::platform
