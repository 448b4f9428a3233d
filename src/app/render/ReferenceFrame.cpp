/*
 * Draws one textured quad into an off-screen target and copies it to the window. init() must
 * succeed before draw(), and present() shows what the last draw() left in the target.
 */
#include "app/render/ReferenceFrame.h"

#include <cstdint>
#include <vector>

namespace app::render {
namespace {

// Corners from -1 to 1 serve as clip positions and become texture coordinates from 0 to 1.
constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
out vec2 vUv;
void main() {
  vUv = aPos * 0.5 + 0.5;
  gl_Position = vec4(aPos, 0.0, 1.0);
}
)";

constexpr const char* kFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv); }
)";

constexpr int kTextureSide = 256;

}  // namespace

bool ReferenceFrame::init(int samples, std::string& error) {
  samples_ = samples;
  if (!program_.build(kVertex, kFragment, error)) return false;
  // A checkerboard, so that sampling is real work and not one colour.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kTextureSide) * kTextureSide * 4);
  for (int y = 0; y < kTextureSide; ++y)
    for (int x = 0; x < kTextureSide; ++x) {
      // Squares are 16 pixels wide: (16, 0) gives 1 and is 220, while (16, 16) gives 2 and is 60.
      const std::uint8_t v = ((x / 16 + y / 16) % 2) != 0 ? 220 : 60;
      std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * kTextureSide + static_cast<std::size_t>(x)) * 4];
      p[0] = v;
      p[1] = static_cast<std::uint8_t>(255 - v);
      p[2] = 128;
      p[3] = 255;
    }
  texture_.upload(kTextureSide, kTextureSide, pixels.data(), false, true);
  quad_.create({{0, 2}}, false);
  // Two triangles of three corners each, sharing the diagonal from bottom left to top right.
  const float corners[] = {-1.f, -1.f, 1.f, -1.f, 1.f, 1.f, -1.f, -1.f, 1.f, 1.f, -1.f, 1.f};
  quad_.upload(corners, 12);
  return true;
}

void ReferenceFrame::draw(glm::ivec2 size) {
  // A minimised window may report size 0, which would make no usable target.
  size = glm::max(size, glm::ivec2(1));
  if (!target_.resize(size.x, size.y, samples_)) {
    // Remembering 0 keeps later frames from retrying the refused sample count.
    samples_ = 0;
    target_.resize(size.x, size.y, 0);
  }
  target_.bindForDrawing();
  glClearColor(0.f, 0.f, 0.f, 1.f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  program_.use();
  texture_.bind(0);
  program_.set("uTexture", 0);
  quad_.draw(GL_TRIANGLES);
}

void ReferenceFrame::present(glm::ivec2 windowDrawableSize) { target_.presentToWindow(windowDrawableSize.x, windowDrawableSize.y); }

}  // namespace app::render
