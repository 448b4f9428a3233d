#pragma once

// Text drawn with stb_truetype into textures, cached by what was asked: the same label costs one
// texture until it changes or goes unused for a while. The same code draws on the desktop and in
// the browser; the font file is read once into memory.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "app/render/Gl.h"

struct stbtt_fontinfo;

namespace app::render {

enum class TextHAlign { Left, Center, Right };

struct TextImage {
  Texture texture;  // white text, premultiplied alpha
  glm::ivec2 size{0};
  std::uint64_t lastUsed = 0;
};

// One line of laid-out text: the code points it shows and its width in pixels.
struct TextLine {
  std::u32string characters;
  float width = 0.f;
};

// Text laid out at a size: its lines, the height of one line and the size of the whole picture.
struct TextLayout {
  std::vector<TextLine> lines;
  float lineHeight = 0.f;
  float ascent = 0.f;  // from the top of a line to its baseline
  glm::ivec2 size{0};
};

// Coverage of laid-out text as white RGBA8 with straight alpha, rows from the top.
struct TextPixels {
  glm::ivec2 size{0};
  std::vector<std::uint8_t> rgba;
};

class TextRenderer {
 public:
  // The font families the game uses, looked for in `fontDir` (DejaVu).
  static constexpr const char* kUiFont = "DejaVuSans-Bold.ttf";

  TextRenderer();
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // False with the reason when the font cannot be read.
  bool open(const std::filesystem::path& fontDir, std::string& error);

  // The text as a texture: `pixelSize` the font's em in pixels, lines broken between words at
  // `wrapWidth` pixels (0: only at line feeds). Null for empty text or when no font is open.
  const TextImage* get(std::string_view text, int pixelSize, int wrapWidth, TextHAlign align);
  // The size `get` would give, without making a texture.
  glm::ivec2 measure(std::string_view text, int pixelSize, int wrapWidth);

  // The lines of UTF-8 text: broken at line feeds and, with a wrap width, before a word that
  // would pass it (a word longer than the width keeps a line of its own). Needs no GL context.
  TextLayout layout(std::string_view text, int pixelSize, int wrapWidth) const;
  // The laid-out text drawn, each line placed by `align`. Needs no GL context.
  TextPixels rasterize(const TextLayout& layout, int pixelSize, TextHAlign align) const;

  // Whether the font draws this character (rather than a box for a missing glyph).
  bool hasGlyph(char32_t character) const;

  // The key of a text asked at that size, wrap width and alignment.
  static std::string cacheKey(std::string_view text, int pixelSize, int wrapWidth, TextHAlign align);
  static int clampedPixels(int pixelSize);

  // Call once per drawn frame: textures unused for a few seconds are released.
  void endFrame();
  std::size_t cachedCount() const { return cache_.size(); }

 private:
  float scaleFor(int pixelSize) const;
  float advance(char32_t c, char32_t next, float scale) const;

  std::filesystem::path fontFile_;
  std::vector<unsigned char> fontData_;
  std::unique_ptr<stbtt_fontinfo> font_;
  bool fontOpen_ = false;
  std::unordered_map<std::string, std::unique_ptr<TextImage>> cache_;
  std::uint64_t frame_ = 0;
};

// Texts side by side in one texture, so that the labels that show them are drawn together: a text
// is drawn into it the first time it is asked for and kept. A full atlas hands out nothing more
// for the rest of the frame (what it handed out stays valid until then) and starts empty in the
// next; a text larger than the atlas never fits. Its callers then draw from TextRenderer::get.
class TextAtlas {
 public:
  struct Entry {
    glm::vec4 uv{0.f};  // left, top, right, bottom in the atlas (v = 0 at the top)
    glm::ivec2 size{0};
  };
  static constexpr int kPadding = 1;  // clear texels round every text, so none filters into another

  explicit TextAtlas(int side) : side_(side) {}

  const Entry* get(TextRenderer& text, std::string_view s, int pixelSize, int wrapWidth, TextHAlign align);
  const Texture& texture() const { return texture_; }
  // Call before a frame's first get: an atlas that filled up in the last frame starts empty.
  void newFrame();
  std::size_t size() const { return entries_.size(); }
  // How many times a text was drawn into the atlas (its texture updated).
  std::uint64_t uploads() const { return uploads_; }

 private:
  int side_;
  Texture texture_;
  std::unordered_map<std::string, Entry> entries_;
  // Shelves from the top: each row of texts is as tall as its tallest; texts go left to right.
  int shelfTop_ = 0, shelfHeight_ = 0, shelfX_ = 0;
  bool full_ = false;
  std::uint64_t uploads_ = 0;
};

}  // namespace app::render
