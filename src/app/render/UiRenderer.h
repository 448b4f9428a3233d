#pragma once

// Draws the engine's user interface model: every active canvas of the world, in drawing order,
// over the 3D picture. Images come from painted sprites (nine-sliced when they have a border),
// labels from the text renderer; panel clips, fades and fills are already in the model's drawn
// rectangles and colours, so what is drawn is what the pointer hits.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/render/Gl.h"
#include "app/render/Text.h"
#include "engine/Color.h"
#include "engine/ui/Canvas.h"

namespace engine {
class World;
class GameObject;
}  // namespace engine
namespace engine::ui {
class Image;
class Label;
}  // namespace engine::ui

namespace app::render {

// A picture for a sprite name: RGBA8 rows from the top, straight alpha, and the width in
// texture pixels of its nine-slice border (0: stretched whole).
struct SpritePixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  int border = 0;
};
// Paints the sprite of a name; an empty picture (width 0) for names it does not know.
using SpriteSource = std::function<SpritePixels(std::string_view name)>;
// The game's own sprites, painted by app/paint: the source the window and the page draw with.
SpritePixels paintedSprite(std::string_view name);

class UiRenderer {
 public:
  // Painted sprites are drawn at this many texture pixels per canvas pixel.
  static constexpr float kSpriteDensity = 2.f;

  UiRenderer(TextRenderer& text, SpriteSource sprites);
  bool init(const std::string& vertexSource, const std::string& fragmentSource, std::string& error);

  void draw(const engine::World& world, glm::ivec2 viewport);

  // The sprite name an image is drawn with: its own, or for a plain image the look of what it
  // belongs to (a button, a panel, a slider), so an unstyled widget still looks like one.
  static std::string spriteFor(const engine::ui::Image& image);
  // The colour an image is drawn with: its own, or the theme's for a widget left plain (a white
  // button by its style, a grey slider and its white fill as the energy bar).
  static engine::Color styledColor(const engine::ui::Image& image);
  // The colour an image is drawn with: its styled colour, washed out on a button that takes no
  // input (or under one).
  static engine::Color drawnColorOf(const engine::ui::Image& image);
  // A "star" image in a dark colour (grey, black): a star not earned, drawn as an empty outline.
  static bool isMissingStar(const engine::ui::Image& image);

  // What the last frame drew, for tests.
  struct FrameCounts {
    int quads = 0, drawCalls = 0;
    bool uploaded = false;  // the vertices went to the buffer (else the last frame's were the same)
  };
  const FrameCounts& lastFrame() const { return counts_; }

 private:
  // A rectangle of flat or textured colour, in framebuffer pixels, added to the frame's vertices.
  void drawQuad(const engine::ui::Box& screenBox, const engine::Color& color, const Texture* texture,
                float radialFill = -1.f, int border = 0, float borderScale = 1.f, glm::vec4 uv = {0.f, 0.f, 1.f, 1.f},
                float turnRadians = 0.f);
  // Draws the frame's vertices: one draw for each run of elements with one texture.
  void flush();

  struct Sprite {
    Texture texture;
    int border = 0;
    bool missing = false;
  };
  const Sprite* sprite(const std::string& name);
  void drawImage(const engine::ui::Image& image, const engine::ui::Canvas& canvas);
  void drawLabel(const engine::ui::Label& label, const engine::ui::Canvas& canvas);
  void drawText(std::string_view text, const engine::ui::Box& box, float pixelSize, bool wrap, int align,
                const engine::Color& color);
  void drawInputField(const engine::GameObject& object, const engine::ui::Canvas& canvas);

  TextRenderer& text_;
  SpriteSource source_;
  Program program_;
  VertexArray quad_;
  std::unordered_map<std::string, Sprite> sprites_;
  // The interface's texts, side by side, so that the labels between two pictures are one draw.
  TextAtlas atlas_{1024};
  glm::ivec2 viewport_{1};
  // The frame's vertices and the runs drawn from them; the last frame's vertices, to leave the
  // buffer as it is when nothing moved.
  struct Run {
    const Texture* texture;  // null: flat elements only so far
    std::size_t first, count;
  };
  std::vector<float> vertices_, uploaded_;
  std::vector<Run> runs_;
  FrameCounts counts_;
};

}  // namespace app::render
