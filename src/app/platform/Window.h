#pragma once

// The desktop window with its OpenGL 3.3 core context, made with SDL2.

#include <memory>
#include <string>

#include <glm/vec2.hpp>

struct SDL_Window;

namespace app::platform {

class Window {
 public:
  struct Options {
    // The window's size in screen units before fitting it to the display: portrait like a phone.
    int width = 720;
    int height = 1280;
    bool fitToDisplay = true;  // scale down, keeping the shape, until it fits the usable screen
    bool hidden = false;       // for screenshots: draw without showing anything
    std::string title = "passo";
  };

  // Opens the window and makes its context current; null with the reason in `error`.
  static std::unique_ptr<Window> open(const Options& options, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* sdl() const { return window_; }
  // In pixels of the framebuffer (larger than the window's size on high-DPI screens).
  glm::ivec2 drawableSize() const;
  glm::ivec2 windowSize() const;
  // Framebuffer pixels per window unit: what converts mouse positions to drawing pixels.
  glm::vec2 pixelScale() const;

  void toggleFullscreen();
  bool fullscreen() const { return fullscreen_; }
  // Vertical sync as the game asks (0: off, so the frame pacer decides).
  void setSwapInterval(int interval);
  void swap();

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool fullscreen_ = false;
  int swapInterval_ = -2;
};

// The SDL video subsystem for the life of the object (a window needs it).
class SdlVideo {
 public:
  SdlVideo();
  ~SdlVideo();
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

 private:
  bool ok_ = false;
  std::string error_;
};

}  // namespace app::platform
