#pragma once

// Text drawn with SDL2_ttf into textures, cached by what was asked: the same label costs one
// texture until it changes or goes unused for a while.

#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <glm/vec2.hpp>

#include "app/render/Gl.h"

typedef struct _TTF_Font TTF_Font;

namespace app::render {

enum class TextHAlign { Left, Center, Right };

struct TextImage {
  Texture texture;  // white text, premultiplied alpha
  glm::ivec2 size{0};
  std::uint64_t lastUsed = 0;
};

class TextRenderer {
 public:
  // The font families the game uses, looked for in `fontDir` (DejaVu).
  static constexpr const char* kUiFont = "DejaVuSans-Bold.ttf";

  TextRenderer() = default;
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // False with the reason when SDL2_ttf or the font cannot be opened.
  bool open(const std::filesystem::path& fontDir, std::string& error);

  // The text as a texture: `pixelSize` the font's size in pixels, lines broken at `wrapWidth`
  // pixels (0: only at line feeds). Null for empty text or when the font failed.
  const TextImage* get(std::string_view text, int pixelSize, int wrapWidth, TextHAlign align);
  // The size `get` would give, without making a texture.
  glm::ivec2 measure(std::string_view text, int pixelSize, int wrapWidth);

  // Whether the font draws this character (rather than a box for a missing glyph).
  bool hasGlyph(char32_t character);

  // Call once per drawn frame: textures unused for a few seconds are released.
  void endFrame();
  std::size_t cachedCount() const { return cache_.size(); }

 private:
  TTF_Font* font(int pixelSize);

  std::filesystem::path fontFile_;
  bool ttfStarted_ = false;
  std::unordered_map<int, TTF_Font*> fonts_;
  std::unordered_map<std::string, std::unique_ptr<TextImage>> cache_;
  std::uint64_t frame_ = 0;
};

}  // namespace app::render
