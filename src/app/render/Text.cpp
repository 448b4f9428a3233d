/*
 * Turns UTF-8 text into textures. After open() has loaded the font, layout() breaks the text into
 * measured lines and rasterize() draws them as white pixels with coverage in alpha.
 * TextRenderer::get() keeps one texture per text, while TextAtlas::get() packs many into a shared
 * one; both look texts up by cacheKey(). endFrame() drops images unused for long, and newFrame()
 * empties an atlas that has filled up.
 */
#include "app/render/Text.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace app::render {

namespace {

constexpr std::uint64_t kKeepFrames = 300;  // about ten seconds at 30 frames per second
constexpr int kMinPixels = 4;
constexpr int kMaxPixels = 512;

// The code points of UTF-8 text; a malformed byte becomes U+FFFD.
std::u32string decodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    char32_t c = b;
    // The lead byte's top bits tell how many bytes follow, and its low bits start the code point.
    // For C3 A9 that is 3, then (3 << 6) | 0x29 = 0xE9.
    if ((b & 0xE0u) == 0xC0u) {
      extra = 1;
      c = b & 0x1Fu;
    } else if ((b & 0xF0u) == 0xE0u) {
      extra = 2;
      c = b & 0x0Fu;
    } else if ((b & 0xF8u) == 0xF0u) {
      extra = 3;
      c = b & 0x07u;
    } else if (b >= 0x80u) {
      // This count makes the length test below fail for whatever `i` is, which sends the byte to
      // the malformed branch.
      extra = s.size();  // a continuation or invalid lead byte
    }
    bool ok = i + extra < s.size();
    for (std::size_t k = 1; ok && k <= extra; ++k) {
      const auto n = static_cast<unsigned char>(s[i + k]);
      ok = (n & 0xC0u) == 0x80u;
      c = (c << 6) | (n & 0x3Fu);
    }
    if (!ok) {
      out.push_back(U'\uFFFD');
      // Only one byte is skipped, so a valid character right after a broken sequence is still
      // decoded.
      ++i;
      continue;
    }
    out.push_back(c);
    i += extra + 1;
  }
  return out;
}

}  // namespace

TextRenderer::TextRenderer() : font_(std::make_unique<stbtt_fontinfo>()) {}

TextRenderer::~TextRenderer() = default;

bool TextRenderer::open(const std::filesystem::path& fontDir, std::string& error) {
  fontFile_ = fontDir / kUiFont;
  std::ifstream in(fontFile_, std::ios::binary);
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) data.clear();
  if (data.empty()) {
    error = "cannot open the font " + fontFile_.string();
    return false;
  }
  const int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
  if (offset < 0 || stbtt_InitFont(font_.get(), data.data(), offset) == 0) {
    error = "the font " + fontFile_.string() + " is not a TrueType font";
    return false;
  }
  // The font info points into the bytes: they move in together and stay.
  fontData_ = std::move(data);
  stbtt_InitFont(font_.get(), fontData_.data(), offset);
  fontOpen_ = true;
  // Cached images show the former font. Pointers got from get() end here.
  cache_.clear();
  return true;
}

// The font's em is `pixelSize` pixels, as a point size at 72 dots per inch gives it.
float TextRenderer::scaleFor(int pixelSize) const {
  return stbtt_ScaleForMappingEmToPixels(font_.get(), static_cast<float>(std::clamp(pixelSize, kMinPixels, kMaxPixels)));
}

// Width and kerning are added in font units and then scaled. `next` is 0 for the last character of
// a line, which has no kerning. layout() and rasterize() both step by this, so the pen ends at the
// measured width.
float TextRenderer::advance(char32_t c, char32_t next, float scale) const {
  int width = 0, bearing = 0;
  stbtt_GetCodepointHMetrics(font_.get(), static_cast<int>(c), &width, &bearing);
  float a = static_cast<float>(width);
  if (next != 0) a += static_cast<float>(stbtt_GetCodepointKernAdvance(font_.get(), static_cast<int>(c), static_cast<int>(next)));
  return a * scale;
}

TextLayout TextRenderer::layout(std::string_view text, int pixelSize, int wrapWidth) const {
  TextLayout out;
  if (!fontOpen_ || text.empty()) return out;
  const float scale = scaleFor(pixelSize);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(font_.get(), &ascent, &descent, &gap);
  out.ascent = std::ceil(static_cast<float>(ascent) * scale);
  // The descent is negative below the baseline, so subtracting it adds height: 800, -200 and gap 0
  // at scale 0.015625 give 15.625, raised to 16. Whole numbers keep baselines on pixel rows.
  out.lineHeight = std::ceil(static_cast<float>(ascent - descent + gap) * scale);
  const auto widthOf = [this, scale](std::u32string_view s) {
    float w = 0.f;
    for (std::size_t i = 0; i < s.size(); ++i) w += advance(s[i], i + 1 < s.size() ? s[i + 1] : 0, scale);
    return w;
  };
  const std::u32string all = decodeUtf8(text);
  std::size_t start = 0;
  // With <= a closing line feed yields one more, empty line: "a\n" makes two lines.
  while (start <= all.size()) {
    std::size_t end = all.find(U'\n', start);
    if (end == std::u32string::npos) end = all.size();
    const std::u32string_view paragraph(all.data() + start, end - start);
    // A width of zero or less turns wrapping off.
    if (wrapWidth <= 0 || widthOf(paragraph) <= static_cast<float>(wrapWidth)) {
      out.lines.push_back({std::u32string(paragraph), widthOf(paragraph)});
    } else {
      // Greedy: words join the line while it fits; a word that does not fit starts the next.
      std::u32string line;
      std::size_t w = 0;
      while (w < paragraph.size()) {
        std::size_t wordEnd = paragraph.find(U' ', w);
        if (wordEnd == std::u32string_view::npos) wordEnd = paragraph.size();
        const std::u32string_view word = paragraph.substr(w, wordEnd - w);
        std::u32string candidate = line.empty() ? std::u32string(word) : line + U' ' + std::u32string(word);
        // The test for an empty line lets a word wider than the limit stand alone. It is not
        // broken up, so the layout can be wider than `wrapWidth`.
        if (!line.empty() && widthOf(candidate) > static_cast<float>(wrapWidth)) {
          out.lines.push_back({line, widthOf(line)});
          line = std::u32string(word);
        } else {
          line = std::move(candidate);
        }
        w = wordEnd + 1;
      }
      // The loop stores a line only when the next word overflows it, so the last one is still
      // pending here.
      out.lines.push_back({line, widthOf(line)});
    }
    start = end + 1;
  }
  float widest = 0.f;
  for (const TextLine& l : out.lines) widest = std::max(widest, l.width);
  // At least one pixel each way, so text made only of line feeds still gives a texture size GL
  // accepts.
  out.size = {std::max(1, static_cast<int>(std::ceil(widest))),
              std::max(1, static_cast<int>(out.lineHeight * static_cast<float>(out.lines.size())))};
  return out;
}

// `pixelSize` must be the one the layout was made with, because the scale is worked out again
// here. An empty layout gives empty pixels, which the callers take as failure.
TextPixels TextRenderer::rasterize(const TextLayout& layout, int pixelSize, TextHAlign align) const {
  TextPixels out;
  if (!fontOpen_ || layout.lines.empty()) return out;
  out.size = layout.size;
  const float scale = scaleFor(pixelSize);
  const auto w = static_cast<std::size_t>(out.size.x);
  const auto h = static_cast<std::size_t>(out.size.y);
  std::vector<std::uint8_t> coverage(w * h, 0);
  std::vector<std::uint8_t> glyph;
  for (std::size_t li = 0; li < layout.lines.size(); ++li) {
    const TextLine& line = layout.lines[li];
    float pen = align == TextHAlign::Left     ? 0.f
                : align == TextHAlign::Right ? static_cast<float>(out.size.x) - line.width
                                             : (static_cast<float>(out.size.x) - line.width) * 0.5f;
    pen = std::floor(pen + 0.5f);
    const float baseline = layout.ascent + layout.lineHeight * static_cast<float>(li);
    for (std::size_t i = 0; i < line.characters.size(); ++i) {
      const char32_t c = line.characters[i];
      // The pen keeps its fraction between characters, and the glyph is drawn shifted by it, so
      // spacing is not rounded letter by letter.
      const float shift = pen - std::floor(pen);
      int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      stbtt_GetCodepointBitmapBoxSubpixel(font_.get(), static_cast<int>(c), scale, scale, shift, 0.f, &x0, &y0, &x1, &y1);
      const int gw = x1 - x0, gh = y1 - y0;
      // A space has an empty box; it draws nothing but still moves the pen below.
      if (gw > 0 && gh > 0) {
        glyph.assign(static_cast<std::size_t>(gw) * static_cast<std::size_t>(gh), 0);
        stbtt_MakeCodepointBitmapSubpixel(font_.get(), glyph.data(), gw, gh, gw, scale, scale, shift, 0.f, static_cast<int>(c));
        const int ox = static_cast<int>(std::floor(pen)) + x0;
        // y0 is measured from the baseline and is negative above it.
        const int oy = static_cast<int>(baseline) + y0;
        for (int y = 0; y < gh; ++y) {
          const int ty = oy + y;
          // Parts of a glyph that overhang the measured size are cut off, here and for columns
          // below.
          if (ty < 0 || ty >= out.size.y) continue;
          for (int x = 0; x < gw; ++x) {
            const int tx = ox + x;
            if (tx < 0 || tx >= out.size.x) continue;
            std::uint8_t& dst = coverage[static_cast<std::size_t>(ty) * w + static_cast<std::size_t>(tx)];
            // Boxes of neighbouring glyphs can overlap. Adding keeps what is already there, and
            // the cap stops 200 + 100 from wrapping round in a byte.
            const unsigned sum = dst + glyph[static_cast<std::size_t>(y) * static_cast<std::size_t>(gw) + static_cast<std::size_t>(x)];
            dst = static_cast<std::uint8_t>(std::min(sum, 255u));
          }
        }
      }
      pen += advance(c, i + 1 < line.characters.size() ? line.characters[i + 1] : 0, scale);
    }
  }
  out.rgba.resize(w * h * 4);
  for (std::size_t p = 0; p < w * h; ++p) {
    // White with straight alpha; both get() methods ask for premultiplying when they upload.
    out.rgba[p * 4 + 0] = out.rgba[p * 4 + 1] = out.rgba[p * 4 + 2] = 255;
    out.rgba[p * 4 + 3] = coverage[p];
  }
  return out;
}

glm::ivec2 TextRenderer::measure(std::string_view text, int pixelSize, int wrapWidth) {
  if (text.empty()) return {0, 0};
  return layout(text, pixelSize, std::max(wrapWidth, 0)).size;
}

// Both get() methods clamp before they build the key, with the limits scaleFor() uses, so sizes 1
// and 4 share one entry.
int TextRenderer::clampedPixels(int pixelSize) { return std::clamp(pixelSize, kMinPixels, kMaxPixels); }

std::string TextRenderer::cacheKey(std::string_view text, int pixelSize, int wrapWidth, TextHAlign align) {
  // The numbers come first and contain no bar, so bars inside the text cannot make two different
  // requests look alike.
  std::string key = std::to_string(pixelSize) + "|" + std::to_string(wrapWidth) + "|" + std::to_string(static_cast<int>(align)) + "|";
  key.append(text);
  return key;
}

// The image stays the cache's property: use the pointer within the frame and ask again in the
// next. Asking also marks it as used, which holds off its removal in endFrame().
const TextImage* TextRenderer::get(std::string_view text, int pixelSize, int wrapWidth, TextHAlign align) {
  if (text.empty() || !fontOpen_) return nullptr;
  pixelSize = clampedPixels(pixelSize);
  wrapWidth = std::max(wrapWidth, 0);
  std::string key = cacheKey(text, pixelSize, wrapWidth, align);
  if (auto it = cache_.find(key); it != cache_.end()) {
    it->second->lastUsed = frame_;
    return it->second.get();
  }
  const TextPixels pixels = rasterize(layout(text, pixelSize, wrapWidth), pixelSize, align);
  if (pixels.rgba.empty()) return nullptr;
  auto image = std::make_unique<TextImage>();
  image->size = pixels.size;
  image->texture.upload(image->size.x, image->size.y, pixels.rgba.data(), true, false);
  image->lastUsed = frame_;
  return cache_.emplace(std::move(key), std::move(image)).first->second.get();
}

bool TextRenderer::hasGlyph(char32_t character) const {
  // Index 0 is the font's glyph for missing characters.
  return fontOpen_ && stbtt_FindGlyphIndex(font_.get(), static_cast<int>(character)) != 0;
}

void TextRenderer::endFrame() {
  ++frame_;
  // The sweep runs once in 60 frames, so removal comes a little late: an image last used at frame
  // 0 survives the sweep at 300 and goes at 360.
  if (frame_ % 60 != 0) return;
  for (auto it = cache_.begin(); it != cache_.end();)
    if (frame_ - it->second->lastUsed > kKeepFrames)
      it = cache_.erase(it);
    else
      ++it;
}

// Returns null for empty text, for text too large for the atlas and when no place is left. Texts
// already placed are still found once the atlas is full.
const TextAtlas::Entry* TextAtlas::get(TextRenderer& text, std::string_view s, int pixelSize, int wrapWidth, TextHAlign align) {
  if (s.empty()) return nullptr;
  pixelSize = TextRenderer::clampedPixels(pixelSize);
  wrapWidth = std::max(wrapWidth, 0);
  std::string key = TextRenderer::cacheKey(s, pixelSize, wrapWidth, align);
  if (auto it = entries_.find(key); it != entries_.end()) return &it->second;
  if (full_) return nullptr;
  const TextPixels pixels = text.rasterize(text.layout(s, pixelSize, wrapWidth), pixelSize, align);
  if (pixels.rgba.empty()) return nullptr;
  const int w = pixels.size.x + 2 * kPadding, h = pixels.size.y + 2 * kPadding;
  // Does not mark the atlas full, since emptying it would not make this text fit.
  if (w > side_ || h > side_) return nullptr;
  // Texts fill a shelf from left to right. With a side of 256 and 200 used, a width of 80 would
  // reach 280, so a new shelf starts below the tallest text of this one.
  if (shelfX_ + w > side_) {  // the next shelf
    shelfTop_ += shelfHeight_;
    shelfX_ = shelfHeight_ = 0;
  }
  if (shelfTop_ + h > side_) {
    full_ = true;
    return nullptr;
  }
  // The texture is made on first use, which needs a current context.
  if (!texture_.valid()) {
    const std::vector<std::uint8_t> clear(static_cast<std::size_t>(side_) * static_cast<std::size_t>(side_) * 4, 0);
    texture_.upload(side_, side_, clear.data(), false, false);
  }
  // The text with its clear border, which also covers whatever an emptied atlas left there.
  std::vector<std::uint8_t> padded(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
  const std::size_t row = static_cast<std::size_t>(pixels.size.x) * 4;
  for (int r = 0; r < pixels.size.y; ++r)
    std::copy_n(pixels.rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(r)), row,
                padded.begin() + static_cast<std::ptrdiff_t>((static_cast<std::size_t>(r + kPadding) * static_cast<std::size_t>(w) + kPadding) * 4));
  texture_.uploadRegion(shelfX_, shelfTop_, w, h, padded.data(), true);
  const int x = shelfX_ + kPadding, y = shelfTop_ + kPadding;
  ++uploads_;
  shelfX_ += w;
  shelfHeight_ = std::max(shelfHeight_, h);
  const float side = static_cast<float>(side_);
  Entry e;
  e.size = pixels.size;
  // Left, top, right and bottom as fractions of the side, without the border: x = 10 and width 54
  // in a side of 256 end at 64 / 256 = 0.25.
  e.uv = glm::vec4(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + pixels.size.x), static_cast<float>(y + pixels.size.y)) / side;
  return &entries_.emplace(std::move(key), e).first->second;
}

// Call it before the frame's first get(). Emptying in the middle of a frame would let new texts
// overwrite places whose coordinates were already handed out. Entry pointers end here if the atlas
// was full.
void TextAtlas::newFrame() {
  if (!full_) return;
  // The places are given out afresh; each new text overwrites its place and border.
  entries_.clear();
  shelfTop_ = shelfHeight_ = shelfX_ = 0;
  full_ = false;
}

}  // namespace app::render
