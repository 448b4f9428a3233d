#include "app/render/UiRenderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "app/paint/Sprites.h"
#include "app/paint/Theme.h"
#include "engine/World.h"
#include "engine/ui/Widgets.h"

namespace app::render {

SpritePixels paintedSprite(std::string_view name) {
  // Painted at about twice the size they usually have on screen, in canvas pixels; the tutorial's
  // pictures are the largest.
  const int size = name.rfind("pic-", 0) == 0 ? 512 : 256;
  paint::Rgba8Image image = paint::paintSprite(name, size);
  SpritePixels px;
  if (image.empty()) return px;
  px.width = image.width;
  px.height = image.height;
  px.rgba = std::move(image.pixels);
  px.border = paint::nineSliceBorder(name, size);
  return px;
}

using engine::ui::Box;

namespace {
constexpr std::size_t kVertexFloats = 13;
// An element is blended over the picture with at most its alpha: below half of one of the
// picture's 255 steps it cannot change a pixel (a fade that has all but ended still covers the
// whole screen).
constexpr float kInvisibleAlpha = 0.5f / 255.f;
}  // namespace

UiRenderer::UiRenderer(TextRenderer& text, SpriteSource sprites) : text_(text), source_(std::move(sprites)) {}

bool UiRenderer::init(const std::string& vertexSource, const std::string& fragmentSource, std::string& error) {
  if (!program_.build(vertexSource, fragmentSource, error)) return false;
  // position (2), texture coordinate (2), place within the element (2), colour (4), radial fill,
  // mipmap level and textured (3)
  quad_.create({{0, 2}, {1, 2}, {2, 2}, {3, 4}, {4, 3}}, true);
  return true;
}

std::string UiRenderer::spriteFor(const engine::ui::Image& image) {
  if (isMissingStar(image)) return "star-empty";
  if (!image.sprite.empty()) return image.sprite;
  if (image.fillDirection == engine::ui::FillDirection::Radial) return "ring";
  const engine::GameObject& o = image.gameObject();
  if (o.getComponent<engine::ui::Button>() || o.getComponent<engine::ui::Toggle>() || o.getComponent<engine::ui::InputField>())
    return "button";
  if (o.getComponent<engine::ui::Panel>()) return "panel";
  if (o.getComponent<engine::ui::Slider>()) return "button";
  if (const engine::GameObject* p = o.parent(); p && p->getComponent<engine::ui::Slider>()) return "button";
  // Boxes that hold widgets (menus, counters) read as panels unless they cover the screen.
  if (const auto* rect = o.getComponent<engine::ui::Rect>()) {
    const Box b = rect->box();
    if (b.size.x < 2000.f && b.size.y < 2000.f && o.childCount() > 0) return "panel";
  }
  return {};
}

const UiRenderer::Sprite* UiRenderer::sprite(const std::string& name) {
  if (name.empty()) return nullptr;
  auto it = sprites_.find(name);
  if (it == sprites_.end()) {
    Sprite s;
    SpritePixels px = source_ ? source_(name) : SpritePixels{};
    if (px.width > 0 && px.height > 0 && px.rgba.size() == static_cast<std::size_t>(px.width * px.height * 4)) {
      s.texture.upload(px.width, px.height, px.rgba.data(), true, true);
      s.border = px.border;
    } else {
      s.missing = true;
    }
    it = sprites_.emplace(name, std::move(s)).first;
  }
  return it->second.missing ? nullptr : &it->second;
}

void UiRenderer::drawQuad(const Box& b, const engine::Color& color, const Texture* texture, float radialFill, int border,
                          float borderScale, glm::vec4 uv, float turnRadians) {
  if (color.a < kInvisibleAlpha || b.size.x <= 0.f || b.size.y <= 0.f) return;
  const std::size_t first = vertices_.size() / kVertexFloats;
  const glm::vec2 centre = b.center();
  const float cs = std::cos(turnRadians), sn = std::sin(turnRadians);
  float lod = -1.f;
  auto vertex = [&](float x, float y, float u, float v) {
    // Turned about the box's centre (a spinner), counter-clockwise for a positive angle.
    const glm::vec2 d(x - centre.x, y - centre.y);
    const glm::vec2 p = centre + glm::vec2(d.x * cs - d.y * sn, d.x * sn + d.y * cs);
    vertices_.insert(vertices_.end(), {p.x, p.y, u, v, (x - b.min.x) / b.size.x, (y - b.min.y) / b.size.y, color.r, color.g,
                                       color.b, color.a, radialFill, lod, texture != nullptr ? 1.f : 0.f});
  };
  auto rect = [&vertex](float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
    // v runs down the texture, y up the screen
    vertex(x0, y0, u0, v1);
    vertex(x1, y0, u1, v1);
    vertex(x1, y1, u1, v0);
    vertex(x0, y0, u0, v1);
    vertex(x1, y1, u1, v0);
    vertex(x0, y1, u0, v0);
  };
  if (texture != nullptr && border > 0 && texture->width() > 2 * border && texture->height() > 2 * border) {
    const float bs = std::min({static_cast<float>(border) * borderScale, b.size.x * 0.5f, b.size.y * 0.5f});
    // All nine pieces sample the mipmap level of the corners, the only pieces drawn at the
    // picture's own proportions: the edges and the middle are stretched (or squeezed, on a box
    // lower than its two borders) along one axis or both, and left to choose their own level each
    // would blur differently from its neighbours, a line where two pieces meet.
    lod = std::max(0.f, std::log2(static_cast<float>(border) / std::max(bs, 1e-3f)));
    const float xs[4] = {b.min.x, b.min.x + bs, b.max().x - bs, b.max().x};
    const float ys[4] = {b.min.y, b.min.y + bs, b.max().y - bs, b.max().y};
    const float bu = static_cast<float>(border) / static_cast<float>(texture->width());
    const float bv = static_cast<float>(border) / static_cast<float>(texture->height());
    const float us[4] = {0.f, bu, 1.f - bu, 1.f};
    const float vs[4] = {1.f, 1.f - bv, bv, 0.f};  // matching ys: bottom of the screen is the texture's last row
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) rect(xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j + 1], us[i + 1], vs[j]);
  } else {
    rect(b.min.x, b.min.y, b.max().x, b.max().y, uv.x, uv.y, uv.z, uv.w);
  }
  const std::size_t count = vertices_.size() / kVertexFloats - first;
  ++counts_.quads;
  // A flat element joins the run before it whatever its texture; a textured one joins a run of
  // its texture or of flat elements only.
  if (!runs_.empty() && (texture == nullptr || runs_.back().texture == nullptr || runs_.back().texture == texture)) {
    runs_.back().count += count;
    if (texture != nullptr) runs_.back().texture = texture;
  } else {
    runs_.push_back({texture, first, count});
  }
}

void UiRenderer::flush() {
  if (vertices_ != uploaded_) {
    quad_.upload(vertices_.data(), vertices_.size());
    uploaded_ = vertices_;
    counts_.uploaded = true;
  }
  if (runs_.empty()) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  program_.use();
  program_.set("uProj", glm::ortho(0.f, static_cast<float>(viewport_.x), 0.f, static_cast<float>(viewport_.y), -1.f, 1.f));
  program_.set("uTex", 0);
  for (const Run& r : runs_) {
    if (r.texture != nullptr) r.texture->bind(0);
    quad_.draw(GL_TRIANGLES, r.first, r.count);
    ++counts_.drawCalls;
  }
}

void UiRenderer::draw(const engine::World& world, glm::ivec2 viewport) {
  viewport_ = viewport;
  counts_ = {};
  vertices_.clear();
  runs_.clear();
  atlas_.newFrame();
  std::vector<engine::ui::Canvas*> canvases;
  for (engine::ui::Canvas* c : world.findComponents<engine::ui::Canvas>()) {
    if (!c->enabled()) continue;
    // Only root canvases: a canvas under another one is drawn with it.
    const engine::GameObject* p = c->gameObject().parent();
    bool nested = false;
    for (; p != nullptr && !nested; p = p->parent()) nested = p->getComponent<engine::ui::Canvas>() != nullptr;
    if (!nested) canvases.push_back(c);
  }
  std::stable_sort(canvases.begin(), canvases.end(), [](auto* a, auto* b) { return a->sortOrder < b->sortOrder; });
  for (engine::ui::Canvas* canvas : canvases) {
    for (engine::GameObject* o : engine::ui::drawOrder(*canvas)) {
      if (auto* image = o->getComponent<engine::ui::Image>(); image && image->enabled()) drawImage(*image, *canvas);
      if (o->getComponent<engine::ui::InputField>()) drawInputField(*o, *canvas);
      if (auto* label = o->getComponent<engine::ui::Label>(); label && label->enabled()) drawLabel(*label, *canvas);
    }
  }
  flush();
}

namespace {

Box toScreen(const Box& canvasBox, const engine::ui::Canvas& canvas) {
  const float s = canvas.scaleFactor();
  return {canvasBox.min * s, canvasBox.size * s};
}

// How much the animations above an element scale it: its drawn size over its layout size.
float animationScale(const engine::ui::Rect& rect) {
  const Box layout = rect.box();
  const Box drawn = rect.drawnBox();
  if (layout.size.y > 0.f) return drawn.size.y / layout.size.y;
  if (layout.size.x > 0.f) return drawn.size.x / layout.size.x;
  return 1.f;
}

// A button that takes no input, and everything drawn on it, looks switched off: its colours
// washed out toward grey and a little faded, so that a player does not try it; kept mostly opaque
// so that the sky behind a menu does not tint it back to a usable colour.
bool onDisabledButton(const engine::GameObject& o) {
  for (const engine::GameObject* p = &o; p != nullptr; p = p->parent())
    if (const auto* b = p->getComponent<engine::ui::Button>(); b && !b->interactable) return true;
  return false;
}

engine::Color washedOut(engine::Color c) {
  const float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
  constexpr float kKeep = 0.1f;  // of the colour's own hue
  return {grey + (c.r - grey) * kKeep, grey + (c.g - grey) * kKeep, grey + (c.b - grey) * kKeep, c.a * 0.9f};
}

}  // namespace

bool UiRenderer::isMissingStar(const engine::ui::Image& image) {
  const engine::Color& c = image.color;
  return image.sprite == "star" && 0.3f * c.r + 0.59f * c.g + 0.11f * c.b < 0.75f;
}

engine::Color UiRenderer::drawnColorOf(const engine::ui::Image& image) {
  const engine::Color c = styledColor(image);
  return onDisabledButton(image.gameObject()) ? washedOut(c) : c;
}

engine::Color UiRenderer::styledColor(const engine::ui::Image& image) {
  engine::Color c = image.drawnColor();
  // A star the game shows as not earned (grey or black) is drawn as an empty outline, untinted.
  if (isMissingStar(image)) return {1.f, 1.f, 1.f, c.a};
  const engine::GameObject& o = image.gameObject();
  const bool plainWhite = image.color.r >= 0.999f && image.color.g >= 0.999f && image.color.b >= 0.999f;
  // A slider the scene left in its plain colours is drawn as the theme's bar: a dark track with a
  // bright fill (the energy bar).
  if (image.sprite.empty() && o.getComponent<engine::ui::Slider>() && image.color == engine::Color::grey()) {
    const engine::Color t = paint::kTheme.energyTrack;
    return {t.r, t.g, t.b, c.a * t.a};
  }
  if (const engine::GameObject* p = o.parent(); image.sprite.empty() && plainWhite && p)
    if (const auto* slider = p->getComponent<engine::ui::Slider>(); slider && slider->fill() == &image) {
      const engine::Color t = paint::kTheme.energyFull;
      return {t.r, t.g, t.b, c.a};
    }
  // A button the scene left plain white takes the theme's colour of its style: green for the
  // primary actions, blue for the rest. Any other colour is the game's own (a switch shown off).
  const auto* button = o.getComponent<engine::ui::Button>();
  if (!image.sprite.empty() || button == nullptr || !plainWhite) return c;
  const engine::Color t =
      button->style == engine::ui::ButtonStyle::Primary ? paint::kTheme.buttonPrimary : paint::kTheme.buttonSecondary;
  return {t.r, t.g, t.b, c.a};
}

void UiRenderer::drawImage(const engine::ui::Image& image, const engine::ui::Canvas& canvas) {
  const auto* rect = image.gameObject().getComponent<engine::ui::Rect>();
  if (!rect) return;
  const engine::Color colour = drawnColorOf(image);
  if (colour.a < kInvisibleAlpha) return;
  const Sprite* s = sprite(spriteFor(image));
  const float scale = canvas.scaleFactor() * animationScale(*rect) / kSpriteDensity;
  const Box drawn = rect->drawnBox();
  // Widgets lie flat on the screen; only a turn about the view axis (a spinning circle) shows.
  const glm::vec3 turn = glm::eulerAngles(image.gameObject().rotation());
  if (std::abs(turn.z) > 1e-4f) {
    drawQuad(toScreen(drawn, canvas), colour, s ? &s->texture : nullptr, -1.f, 0, 1.f, {0.f, 0.f, 1.f, 1.f}, turn.z);
    return;
  }
  if (image.fillDirection == engine::ui::FillDirection::Radial) {
    drawQuad(toScreen(drawn, canvas), colour, s ? &s->texture : nullptr, image.fillAmount());
    return;
  }
  const Box filled = image.filledBox();
  if (filled.size.x <= 0.f || filled.size.y <= 0.f) return;
  if (filled == drawn) {
    drawQuad(toScreen(drawn, canvas), colour, s ? &s->texture : nullptr, -1.f, s ? s->border : 0, scale);
    return;
  }
  // A linear fill shows part of the picture: the same part of its texture.
  const glm::vec2 from = (filled.min - drawn.min) / drawn.size;
  const glm::vec2 to = (filled.max() - drawn.min) / drawn.size;
  if (s != nullptr && s->border > 0) {
    drawQuad(toScreen(filled, canvas), colour, &s->texture, -1.f, s->border, scale);
  } else {
    drawQuad(toScreen(filled, canvas), colour, s ? &s->texture : nullptr, -1.f, 0, 1.f,
             {from.x, 1.f - to.y, to.x, 1.f - from.y});
  }
}

void UiRenderer::drawText(std::string_view text, const Box& box, float pixelSize, bool wrap, int align,
                          const engine::Color& color) {
  if (text.empty() || color.a < kInvisibleAlpha || pixelSize < 1.f) return;
  const int column = align % 3;  // 0 left, 1 centre, 2 right
  const int row = align / 3;     // 0 top, 1 middle, 2 bottom
  const TextHAlign h = column == 0 ? TextHAlign::Left : column == 2 ? TextHAlign::Right : TextHAlign::Center;
  const int pixels = static_cast<int>(std::lround(pixelSize));
  // Lines break between words only: a word too long for its box is drawn smaller, never split.
  int wrapWidth = 0;
  if (wrap && text.find(' ') != std::string_view::npos) {
    const glm::ivec2 oneLine = text_.measure(text, pixels, 0);
    if (static_cast<float>(oneLine.x) > box.size.x) wrapWidth = std::max(1, static_cast<int>(box.size.x));
  }
  // From the atlas, or from a texture of its own when the atlas cannot take it.
  glm::ivec2 imageSize{0};
  glm::vec4 uv{0.f, 0.f, 1.f, 1.f};
  const Texture* texture = nullptr;
  if (const TextAtlas::Entry* e = atlas_.get(text_, text, pixels, wrapWidth, h)) {
    imageSize = e->size;
    uv = e->uv;
    texture = &atlas_.texture();
  } else if (const TextImage* image = text_.get(text, pixels, wrapWidth, h)) {
    imageSize = image->size;
    texture = &image->texture;
  } else {
    return;
  }
  glm::vec2 size(imageSize);
  // Text that would overflow its box is drawn smaller rather than cut or spilled.
  const float fit = std::min({1.f, box.size.x > 0.f ? box.size.x / size.x : 1.f, box.size.y > 0.f ? box.size.y / size.y : 1.f});
  size *= fit;
  glm::vec2 at;
  at.x = column == 0 ? box.min.x : column == 2 ? box.max().x - size.x : box.center().x - size.x * 0.5f;
  at.y = row == 0 ? box.max().y - size.y : row == 2 ? box.min.y : box.center().y - size.y * 0.5f;
  at = glm::floor(at + 0.5f);
  drawQuad(Box{at, size}, color, texture, -1.f, 0, 1.f, uv);
}

void UiRenderer::drawLabel(const engine::ui::Label& label, const engine::ui::Canvas& canvas) {
  const auto* rect = label.gameObject().getComponent<engine::ui::Rect>();
  if (!rect) return;
  const Box box = toScreen(rect->drawnBox(), canvas);
  const float size = label.fontSize * canvas.scaleFactor() * animationScale(*rect);
  const engine::Color colour = onDisabledButton(label.gameObject()) ? washedOut(label.drawnColor()) : label.drawnColor();
  drawText(label.text, box, size, label.wrap, static_cast<int>(label.align), colour);
}

void UiRenderer::drawInputField(const engine::GameObject& object, const engine::ui::Canvas& canvas) {
  const auto* field = object.getComponent<engine::ui::InputField>();
  const auto* rect = object.getComponent<engine::ui::Rect>();
  if (!field || !rect) return;
  const Box box = toScreen(rect->drawnBox(), canvas);
  const float pad = 16.f * canvas.scaleFactor();
  const Box inner{box.min + glm::vec2(pad, 0.f), box.size - glm::vec2(2.f * pad, 0.f)};
  const float size = std::min(box.size.y * 0.5f, 36.f * canvas.scaleFactor());
  const bool empty = field->text().empty();
  std::string shown = empty ? field->placeholder : field->text();
  if (field->focused()) shown += "|";
  drawText(shown, inner, size, false, static_cast<int>(engine::ui::TextAlign::Left),
           empty && !field->focused() ? engine::Color{0.45f, 0.45f, 0.5f, 1.f} : engine::Color{0.1f, 0.1f, 0.15f, 1.f});
}

}  // namespace app::render
