#pragma once

// The game in a browser page: the world on the browser's stored settings, a WebGL2 context on the
// page's canvas, the shared renderers and sound output, and the page's touch, mouse, key,
// visibility and size events through the same input model as the desktop. The page calls
// frame() once per animation frame; a hidden page draws nothing and the game stands still.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "app/platform/InputModel.h"
#include "engine/World.h"

namespace app {

namespace audio {
class OpenAlOutput;
}
namespace render {
class FrameRenderer;
class TextRenderer;
}  // namespace render

class WebGame {
 public:
  static constexpr const char* kCanvas = "#canvas";

  WebGame();
  ~WebGame();
  WebGame(const WebGame&) = delete;
  WebGame& operator=(const WebGame&) = delete;

  // The world, the context, the renderers and the event handlers; false with the reason.
  bool init(std::string& error);
  void frame();

  engine::World& world() { return world_; }
  platform::InputModel& input() { return input_; }
  // Framebuffer pixels per CSS pixel of the canvas.
  glm::vec2 pixelScale() const { return pixelScale_; }
  glm::ivec2 drawableSize() const { return drawable_; }

  // The recent frames' work in milliseconds (the step, the sound and the drawing, with the GPU's
  // work finished when measuring is on) and the intervals between animation frames.
  void setMeasuring(bool on) { measuring_ = on; }
  const std::vector<double>& workMs() const { return workMs_; }
  const std::vector<double>& stepMs() const { return stepMs_; }  // the game's step and the sound
  const std::vector<double>& intervalMs() const { return intervalMs_; }
  std::uint64_t framesDrawn() const { return framesDrawn_; }

  void setHidden(bool hidden);

 private:
  void syncSurface();
  void registerEvents();

  engine::World world_;
  platform::InputModel input_;
  std::unique_ptr<render::TextRenderer> text_;
  std::unique_ptr<render::FrameRenderer> renderer_;
  std::unique_ptr<audio::OpenAlOutput> audio_;
  glm::ivec2 drawable_{1, 1};
  glm::vec2 pixelScale_{1.f};
  double lastFrame_ = 0.0;
  bool hidden_ = false;
  bool measuring_ = false;
  std::vector<double> workMs_, stepMs_, intervalMs_;
  std::uint64_t framesDrawn_ = 0;
};

}  // namespace app
