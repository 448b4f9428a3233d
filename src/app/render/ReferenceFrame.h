#pragma once

#include <string>

#include <glm/glm.hpp>

#include "app/render/Gl.h"

namespace app::render {

// The yardstick of the frame statistics: the cheapest whole picture a frame can be, one textured
// quad over the whole target with a shader that only samples its texture, drawn into an
// off-screen target like the game's (multisampled alike) and copied to the window the same way.
// The game's frame time over this one's holds on any machine.
class ReferenceFrame {
 public:
  bool init(int samples, std::string& error);
  void draw(glm::ivec2 size);
  void present(glm::ivec2 windowDrawableSize);

 private:
  int samples_ = 0;
  Program program_;
  Texture texture_;
  VertexArray quad_;
  RenderTarget target_;
};

}  // namespace app::render
