#include "app/render/Text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

namespace app::render {

namespace {

constexpr std::uint64_t kKeepFrames = 300;  // about ten seconds at 30 frames per second
constexpr int kMinPixels = 4;
constexpr int kMaxPixels = 512;

}  // namespace

TextRenderer::~TextRenderer() {
  cache_.clear();
  for (auto& [size, f] : fonts_) TTF_CloseFont(f);
  fonts_.clear();
  if (ttfStarted_) TTF_Quit();
}

bool TextRenderer::open(const std::filesystem::path& fontDir, std::string& error) {
  if (!ttfStarted_) {
    if (TTF_Init() != 0) {
      error = std::string("SDL_ttf: ") + TTF_GetError();
      return false;
    }
    ttfStarted_ = true;
  }
  fontFile_ = fontDir / kUiFont;
  if (font(32) == nullptr) {
    error = "cannot open the font " + fontFile_.string() + ": " + TTF_GetError();
    return false;
  }
  return true;
}

TTF_Font* TextRenderer::font(int pixelSize) {
  pixelSize = std::clamp(pixelSize, kMinPixels, kMaxPixels);
  auto it = fonts_.find(pixelSize);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(fontFile_.c_str(), pixelSize);
  if (f == nullptr) return nullptr;
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  fonts_[pixelSize] = f;
  return f;
}

glm::ivec2 TextRenderer::measure(std::string_view text, int pixelSize, int wrapWidth) {
  if (text.empty()) return {0, 0};
  const TextImage* image = get(text, pixelSize, wrapWidth, TextHAlign::Left);
  return image ? image->size : glm::ivec2(0);
}

const TextImage* TextRenderer::get(std::string_view text, int pixelSize, int wrapWidth, TextHAlign align) {
  if (text.empty()) return nullptr;
  pixelSize = std::clamp(pixelSize, kMinPixels, kMaxPixels);
  wrapWidth = std::max(wrapWidth, 0);
  std::string key = std::to_string(pixelSize) + "|" + std::to_string(wrapWidth) + "|" +
                    std::to_string(static_cast<int>(align)) + "|";
  key.append(text);
  if (auto it = cache_.find(key); it != cache_.end()) {
    it->second->lastUsed = frame_;
    return it->second.get();
  }
  TTF_Font* f = font(pixelSize);
  if (f == nullptr) return nullptr;
  TTF_SetFontWrappedAlign(f, align == TextHAlign::Left     ? TTF_WRAPPED_ALIGN_LEFT
                             : align == TextHAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                          : TTF_WRAPPED_ALIGN_CENTER);
  const std::string s(text);
  SDL_Surface* rendered = TTF_RenderUTF8_Blended_Wrapped(f, s.c_str(), SDL_Color{255, 255, 255, 255},
                                                         static_cast<Uint32>(wrapWidth));
  if (rendered == nullptr) return nullptr;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(rendered);
  if (rgba == nullptr) return nullptr;
  auto image = std::make_unique<TextImage>();
  image->size = {rgba->w, rgba->h};
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h) * 4);
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y)
    std::copy_n(static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                static_cast<std::size_t>(rgba->w) * 4,
                pixels.begin() + static_cast<std::ptrdiff_t>(y) * rgba->w * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  image->texture.upload(image->size.x, image->size.y, pixels.data(), true, false);
  image->lastUsed = frame_;
  return cache_.emplace(std::move(key), std::move(image)).first->second.get();
}

bool TextRenderer::hasGlyph(char32_t character) {
  TTF_Font* f = font(32);
  return f != nullptr && TTF_GlyphIsProvided32(f, static_cast<Uint32>(character)) != 0;
}

void TextRenderer::endFrame() {
  ++frame_;
  if (frame_ % 60 != 0) return;
  for (auto it = cache_.begin(); it != cache_.end();)
    if (frame_ - it->second->lastUsed > kKeepFrames)
      it = cache_.erase(it);
    else
      ++it;
}

}  // namespace app::render
