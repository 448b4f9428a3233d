/*
 * Checks painted sprites by reading their pixels rather than comparing them with stored pictures.
 * A table lists, for each sprite, points that must be opaque or clear, and it is tied to
 * spriteNames() in both directions, so a new sprite fails here until it has a row. Other tests
 * loop over spriteNames() themselves and pick up a new sprite without being edited. Tests share
 * nothing but constant data and paint afresh, so they can run in any order. The last test paints
 * nothing: it computes the contrast between the theme's text and background colours.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/paint/Sprites.h"
#include "app/paint/Theme.h"

namespace {

using namespace app::paint;

// Side in pixels of the pictures the table is checked on. It also serves as the least number of
// half-transparent pixels, so changing it moves that threshold as well.
constexpr int kSize = 96;

// A point given as a share of the sprite's side.
struct Probe {
  // Shares run from 0 up to 1, with y counted from row 0 of the image, so {0.5, 0.12} lies in the
  // middle of the width near the first rows.
  float x;
  float y;
};

// Turns a share into a pixel by truncating, so 0.5 of 96 is column 48 and 0.999 is column 95. A
// share of exactly 1 would give 96, one past the end, and is pulled back to 95; negative shares
// are not caught.
int alphaAt(const Rgba8Image& im, Probe p) {
  return im.alphaAt(std::min(static_cast<int>(p.x * static_cast<float>(im.width)), im.width - 1),
                    std::min(static_cast<int>(p.y * static_cast<float>(im.height)), im.height - 1));
}

// An empty clear list is valid: it means the sprite has no hole to probe, and its four corners are
// still tested.
struct SpriteCase {
  std::string_view name;
  std::vector<Probe> solid;  // fully opaque there
  std::vector<Probe> clear;  // fully transparent there, beyond the four corners
};

// Where each picture is painted and where it must leave holes.
const std::vector<SpriteCase>& spriteCases() {
  // Built on the first call and kept until the program ends, so the returned reference and the
  // names taken from it stay valid.
  static const std::vector<SpriteCase> cases{
      {"star", {{0.5f, 0.55f}, {0.5f, 0.12f}, {0.1f, 0.42f}}, {{0.5f, 0.9f}, {0.15f, 0.15f}, {0.85f, 0.15f}}},
      {"star-empty", {{0.5f, 0.1f}}, {{0.5f, 0.97f}, {0.15f, 0.15f}, {0.85f, 0.15f}}},
      {"coin", {{0.5f, 0.5f}, {0.1f, 0.5f}, {0.5f, 0.1f}}, {}},
      {"heart", {{0.3f, 0.35f}, {0.7f, 0.35f}, {0.5f, 0.7f}}, {{0.5f, 0.04f}, {0.1f, 0.85f}, {0.9f, 0.85f}}},
      {"button", {{0.5f, 0.5f}, {0.05f, 0.5f}, {0.5f, 0.93f}}, {}},
      {"panel", {{0.5f, 0.5f}, {0.06f, 0.5f}, {0.5f, 0.06f}}, {}},
      {"ring", {{0.5f, 0.1f}, {0.1f, 0.5f}, {0.9f, 0.5f}}, {{0.5f, 0.5f}, {0.35f, 0.5f}}},
      {"dot", {{0.5f, 0.5f}, {0.1f, 0.5f}, {0.5f, 0.9f}}, {{0.1f, 0.1f}, {0.9f, 0.9f}}},
      {"spinner", {{0.5f, 0.12f}}, {{0.5f, 0.5f}}},
      {"lock", {{0.5f, 0.7f}, {0.33f, 0.45f}, {0.5f, 0.22f}}, {{0.5f, 0.38f}}},
      {"gear", {{0.5f, 0.2f}, {0.8f, 0.5f}}, {{0.5f, 0.5f}}},
      {"pause", {{0.33f, 0.5f}, {0.67f, 0.5f}}, {{0.5f, 0.5f}}},
      {"note", {{0.3f, 0.76f}, {0.41f, 0.5f}, {0.62f, 0.17f}}, {{0.15f, 0.2f}, {0.62f, 0.5f}}},
      {"speaker", {{0.2f, 0.5f}, {0.45f, 0.5f}, {0.67f, 0.5f}, {0.83f, 0.5f}}, {{0.58f, 0.5f}, {0.75f, 0.5f}}},
      {"pic-zoom", {{0.5f, 0.49f}, {0.14f, 0.14f}, {0.66f, 0.32f}}, {{0.9f, 0.1f}, {0.1f, 0.9f}}},
      {"pic-swipe", {{0.8f, 0.5f}, {0.1f, 0.5f}}, {{0.9f, 0.92f}}},
      {"pic-weights", {{0.18f, 0.48f}, {0.5f, 0.48f}, {0.82f, 0.48f}}, {{0.5f, 0.9f}}},
      {"pic-energy", {{0.6f, 0.61f}, {0.19f, 0.61f}}, {{0.6f, 0.9f}}},
      {"pic-stars", {{0.5f, 0.48f}, {0.21f, 0.62f}, {0.79f, 0.62f}}, {{0.5f, 0.9f}}},
      {"pic-holes", {{0.2f, 0.2f}, {0.5f, 0.5f}, {0.8f, 0.8f}}, {}},
      {"pic-forced", {{0.5f, 0.5f}, {0.15f, 0.3f}}, {{0.5f, 0.1f}}},
      {"pic-bunny", {{0.5f, 0.65f}, {0.35f, 0.2f}, {0.65f, 0.2f}}, {{0.5f, 0.2f}}},
      {"pic-zoe", {{0.5f, 0.55f}, {0.5f, 0.12f}}, {{0.05f, 0.1f}}},
      {"pic-elephant", {{0.5f, 0.45f}, {0.12f, 0.45f}, {0.88f, 0.45f}, {0.5f, 0.75f}}, {{0.1f, 0.85f}}},
      {"pic-night", {{0.5f, 0.5f}, {0.68f, 0.28f}}, {}},
      {"pic-timer", {{0.5f, 0.56f}, {0.5f, 0.1f}}, {{0.1f, 0.1f}}},
      {"pic-powerups", {{0.27f, 0.27f}, {0.73f, 0.27f}, {0.27f, 0.73f}, {0.73f, 0.73f}}, {{0.5f, 0.5f}}},
      {"pu-kill", {{0.5f, 0.5f}, {0.1f, 0.5f}}, {}},
      {"pu-light", {{0.5f, 0.5f}, {0.1f, 0.5f}}, {}},
      {"pu-weight", {{0.5f, 0.5f}, {0.1f, 0.5f}}, {}},
      {"pu-time", {{0.5f, 0.5f}, {0.1f, 0.5f}}, {}},
      {"pu-freeze", {{0.5f, 0.5f}, {0.1f, 0.5f}}, {}},
      {"connection-wait", {{0.5f, 0.76f}, {0.5f, 0.55f}, {0.5f, 0.25f}}, {{0.5f, 0.05f}, {0.1f, 0.6f}, {0.9f, 0.6f}}},
      {"connection-error", {{0.5f, 0.76f}, {0.72f, 0.72f}, {0.5f, 0.25f}}, {{0.5f, 0.05f}, {0.1f, 0.6f}}},
  };
  return cases;
}

TEST(Sprites, EveryNamePaintsItsShapeWithHolesAndSoftEdges) {
  // Collects the names that have a row, to be compared with spriteNames() after the loop.
  std::set<std::string_view> covered;
  for (const SpriteCase& c : spriteCases()) {
    covered.insert(c.name);
    const Rgba8Image im = paintSprite(c.name, kSize);
    // The size checks are ASSERTs because the probes and loops below index pixels by kSize; a
    // picture of another size ends the test here. At 96 the buffer must hold 96 * 96 * 4 = 36864
    // bytes.
    ASSERT_EQ(im.width, kSize) << c.name;
    ASSERT_EQ(im.height, kSize) << c.name;
    ASSERT_EQ(im.pixels.size(), static_cast<std::size_t>(kSize * kSize * 4)) << c.name;
    for (const Probe& p : c.solid) EXPECT_EQ(alphaAt(im, p), 255) << c.name << " at " << p.x << ", " << p.y;
    for (const Probe& p : c.clear) EXPECT_EQ(alphaAt(im, p), 0) << c.name << " at " << p.x << ", " << p.y;
    // Every picture is a rounded thing on a clear background.
    for (const Probe& corner : {Probe{0.f, 0.f}, Probe{0.999f, 0.f}, Probe{0.f, 0.999f}, Probe{0.999f, 0.999f}}) {
      EXPECT_EQ(alphaAt(im, corner), 0) << c.name << " corner " << corner.x << ", " << corner.y;
    }
    // Edges are anti-aliased: plenty of pixels between clear and opaque.
    int between = 0;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const int a = im.alphaAt(x, y);
        if (a > 0 && a < 255) ++between;
      }
    }
    // More than 96 of the 9216 pixels, about one in a hundred, must be partly transparent. A shape
    // cut out with hard edges would have none.
    EXPECT_GT(between, kSize) << c.name;
  }
  // The table above checks every sprite there is.
  for (std::string_view name : spriteNames()) EXPECT_TRUE(covered.count(name)) << name << " has no case";
  // The loop above finds sprites without a row; equal counts also rule out a row whose name
  // spriteNames() does not list.
  EXPECT_EQ(covered.size(), spriteNames().size());
}

TEST(Sprites, TheScenesNamesAreKnownAndNamesAreUnique) {
  const auto names = spriteNames();
  // The set drops duplicates, so a repeated name makes it smaller than the list.
  const std::set<std::string_view> unique(names.begin(), names.end());
  EXPECT_EQ(unique.size(), names.size());
  // What the scenes put on their images, and what the power-ups call their icons.
  for (std::string_view used : {"star", "coin", "heart", "spinner", "connection-wait", "connection-error",
                                "imgPowerUp/powKillEnemy", "imgPowerUp/powLuci", "imgPowerUp/powPeso", "imgPowerUp/powTimer",
                                "imgPowerUp/powFreeze"}) {
    // Eight pixels are enough, as this asks only whether the name is known, not what it looks
    // like.
    EXPECT_FALSE(paintSprite(used, 8).empty()) << used;
  }
}

TEST(Sprites, PowerUpNamesDrawTheSameIcons) {
  const std::vector<std::pair<std::string_view, std::string_view>> aliases{{"imgPowerUp/powKillEnemy", "pu-kill"},
                                                                           {"imgPowerUp/powLuci", "pu-light"},
                                                                           {"imgPowerUp/powPeso", "pu-weight"},
                                                                           {"imgPowerUp/powTimer", "pu-time"},
                                                                           {"imgPowerUp/powFreeze", "pu-freeze"}};
  for (const auto& [alias, name] : aliases) {
    EXPECT_EQ(paintSprite(alias, 48).pixels, paintSprite(name, 48).pixels) << alias;
  }
  // And the icons differ from one another.
  std::vector<std::vector<std::uint8_t>> icons;
  for (const auto& [alias, name] : aliases) icons.push_back(paintSprite(name, 48).pixels);
  // Compares each pair once, ten pairs for five icons. Testing the result of == keeps a failure
  // from printing two whole pixel buffers.
  for (std::size_t i = 0; i < icons.size(); ++i)
    for (std::size_t j = i + 1; j < icons.size(); ++j) EXPECT_FALSE(icons[i] == icons[j]) << i << " and " << j;
}

TEST(Sprites, UnknownNamesAndSizesGiveNoPicture) {
  // Near misses on purpose: a capital, a trailing space and a bare prefix show that names must
  // match exactly.
  for (std::string_view name : {"", "Star", "star ", "pic-dragon", "imgPowerUp/powNothing", "imgPowerUp/"}) {
    const Rgba8Image im = paintSprite(name, 64);
    EXPECT_TRUE(im.empty()) << name;
    EXPECT_EQ(im.width, 0) << name;
    EXPECT_TRUE(im.pixels.empty()) << name;
    // The other lookups must also accept an unknown name, answering no tint and no border.
    EXPECT_FALSE(isTintMask(name)) << name;
    EXPECT_EQ(nineSliceBorder(name), 0) << name;
  }
  EXPECT_TRUE(paintSprite("star", 0).empty());
  EXPECT_TRUE(paintSprite("star", -5).empty());
}

TEST(Sprites, PaintingIsRepeatableAtAnySize) {
  for (std::string_view name : spriteNames()) {
    // Two separate paintings must agree byte for byte, so nothing random or left over from an
    // earlier call may enter a picture.
    EXPECT_EQ(paintSprite(name, 40).pixels, paintSprite(name, 40).pixels) << name;
  }
  for (int size : {1, 7, 33, 255}) {
    const Rgba8Image im = paintSprite("coin", size);
    EXPECT_EQ(im.width, size);
    EXPECT_EQ(im.height, size);
    EXPECT_EQ(im.pixels.size(), static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
  }
  // A bigger picture is the same picture: the covered share of the side hardly changes.
  const auto coveredShare = [](const Rgba8Image& im) {
    // Adds alpha as a fraction, so an edge pixel of alpha 128 counts as about half covered.
    // Counting whole pixels instead would make the share depend more on the size.
    double sum = 0.0;
    for (int y = 0; y < im.height; ++y) {
      for (int x = 0; x < im.width; ++x) sum += im.alphaAt(x, y) / 255.0;
    }
    return sum / (im.width * im.height);
  };
  for (std::string_view name : {"star", "heart", "pic-zoe"}) {
    EXPECT_NEAR(coveredShare(paintSprite(name, 64)), coveredShare(paintSprite(name, 256)), 0.01) << name;
  }
}

TEST(Sprites, TintMasksAreNearWhiteAndPicturesAreColourful) {
  for (std::string_view name : spriteNames()) {
    const Rgba8Image im = paintSprite(name, 64);
    double light = 0.0;
    int opaque = 0;
    int saturated = 0;
    int chromatic = 0;
    for (int y = 0; y < im.height; ++y) {
      for (int x = 0; x < im.width; ++x) {
        const auto p = im.at(x, y);
        // Soft edges are left out; the colour is judged on fully opaque pixels alone.
        if (p[3] < 255) continue;
        ++opaque;
        const int hi = std::max({p[0], p[1], p[2]});
        const int lo = std::min({p[0], p[1], p[2]});
        light += hi / 255.0;
        // Saturated means the channels spread over more than half the brightest one: (200, 150,
        // 90) spreads 110, more than 100, and counts, while (200, 150, 110) spreads 90 and is only
        // chromatic. Pixels with a brightest channel of 80 or less are skipped, since there a
        // small spread is already a large proportion.
        if (hi > 80 && hi - lo > hi / 2) ++saturated;
        if (hi - lo > 40) ++chromatic;
      }
    }
    // Must come before the average below, which divides by this count.
    ASSERT_GT(opaque, 0) << name;
    if (isTintMask(name)) {
      // The tint decides the hue: nearly no saturated pixel, and mostly light.
      EXPECT_LT(saturated, opaque / 50 + 1) << name;
      EXPECT_GT(light / opaque, 0.7) << name;
    } else {
      // Drawn in colour: a good share of pixels is visibly tinted (the pastel elephant too).
      EXPECT_GT(chromatic, opaque / 20) << name;
    }
  }
}

TEST(Sprites, TheStarsPictureShowsGoldAndGrey) {
  const Rgba8Image im = paintSprite("pic-stars", 128);
  const auto pixelAt = [&](float fx, float fy) {
    // No clamping here, so shares must stay below 1; 0.79 and 0.64 give column 101 and row 81.
    return im.at(static_cast<int>(fx * 128.f), static_cast<int>(fy * 128.f));
  };
  const auto gold = pixelAt(0.5f, 0.5f);
  EXPECT_GT(gold[0], 200);
  EXPECT_LT(gold[2], 120);
  const auto grey = pixelAt(0.79f, 0.64f);
  // Grey means red and blue lie close together, while the gold above needs them far apart.
  EXPECT_LT(std::abs(grey[0] - grey[2]), 40);
  EXPECT_GT(grey[0], 110);
}

TEST(Sprites, NineSliceBordersHoldTheCornersAndLeaveAMiddleThatStretches) {
  for (std::string_view name : spriteNames()) {
    const bool stretches = name == "button" || name == "panel";
    for (int size : {16, 64, 128, 256}) {
      const int border = nineSliceBorder(name, size);
      if (!stretches) {
        EXPECT_EQ(border, 0) << name;
        continue;
      }
      ASSERT_GT(border, 0) << name << " " << size;
      // Leaves at least one middle column and row. For size 16 a border of 7 leaves two, but 8
      // would leave none, and the loops below would then pass without checking a pixel.
      ASSERT_LT(2 * border, size) << name << " " << size;
      const Rgba8Image im = paintSprite(name, size);
      // The rounded corners lie inside the border: the middle is solid...
      for (int y = border; y < size - border; ++y) {
        for (int x = border; x < size - border; ++x)
          ASSERT_EQ(im.alphaAt(x, y), 255) << name << " " << size << " at " << x << ", " << y;
      }
      // ...and every row is the same across the middle columns, so stretching it sideways
      // changes nothing.
      for (int y = 0; y < size; ++y) {
        // Each column is compared with the first middle one, not with its neighbour, so a slow
        // gradient cannot creep past the tolerance of 2 step by step.
        const auto first = im.at(border, y);
        for (int x = border + 1; x < size - border; ++x) {
          const auto p = im.at(x, y);
          for (std::size_t ch = 0; ch < 4; ++ch) {
            ASSERT_NEAR(p[ch], first[ch], 2) << name << " " << size << " row " << y << " column " << x;
          }
        }
      }
      // ...and every column the same down the middle rows, so a widget lower or taller than the
      // picture squeezes or stretches nothing that shows.
      for (int x = 0; x < size; ++x) {
        // Along with the row check, this leaves the middle practically one flat colour; shading
        // that runs down the picture has to stay within the borders.
        const auto first = im.at(x, border);
        for (int y = border + 1; y < size - border; ++y) {
          const auto p = im.at(x, y);
          for (std::size_t ch = 0; ch < 4; ++ch) {
            ASSERT_NEAR(p[ch], first[ch], 2) << name << " " << size << " column " << x << " row " << y;
          }
        }
      }
    }
  }
  // Pins the default size argument to kDefaultSpritePixels.
  EXPECT_EQ(nineSliceBorder("button"), nineSliceBorder("button", kDefaultSpritePixels));
}

TEST(Sprites, TintMaskListMatchesTheirUse) {
  for (std::string_view name :
       {"coin", "heart", "button", "panel", "ring", "spinner", "lock", "gear", "pause", "note", "speaker",
        "star-empty"}) {
    EXPECT_TRUE(isTintMask(name)) << name;
  }
  // The star is gold of its own: the game shows an earned one untinted (white).
  for (std::string_view name : {"star", "pic-swipe", "pic-bunny", "pu-kill", "imgPowerUp/powLuci"})
    EXPECT_FALSE(isTintMask(name)) << name;
}

TEST(Theme, TextStandsOutOnPanelsAndButtons) {
  const Theme& t = kTheme;
  // Contrast of light text on the panel and of dark text on the coloured buttons, as the ratio of
  // relative luminances (of linearised sRGB) used for legibility guidelines.
  const auto linear = [](float v) { return v <= 0.04045f ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  // Takes the colour channels as sRGB values from 0 to 1; the weights add up to 1, so white has
  // luminance 1 and black 0. Alpha is ignored.
  const auto luminance = [&](const engine::Color& c) {
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
  };
  const auto contrast = [&](const engine::Color& a, const engine::Color& b) {
    const double la = luminance(a) + 0.05;
    const double lb = luminance(b) + 0.05;
    // The lighter colour goes on top, so argument order does not matter and the ratio is at least
    // 1. White against black gives 1.05 / 0.05 = 21.
    return std::max(la, lb) / std::min(la, lb);
  };
  EXPECT_GT(contrast(t.textPrimary, t.panel), 4.5);
  EXPECT_GT(contrast(t.textSecondary, t.panel), 4.5);
  for (const engine::Color& button : {t.buttonPrimary, t.buttonSecondary, t.buttonWarm}) {
    EXPECT_GT(contrast(t.textDark, button), 4.5);
  }
}

}  // namespace
