/*
 * Checks text handling without a window: which characters the font holds, how text breaks into
 * lines, how large the picture is and where the ink lands. Each renderer must open the font
 * directory before it is asked for anything else. After that, layout turns UTF-8 into lines and a
 * pixel size, measure gives that size alone, and rasterize paints a finished layout into RGBA
 * pixels at the chosen alignment.
 */
#include "app/render/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every character the game writes must be in the interface's font: a missing one would show as a
// box. The time lock writes an infinity sign in the timer's ring.
TEST(TextRenderer, TheInterfaceFontHasEveryCharacterTheGameWrites) {
  app::render::TextRenderer text;
  std::string error;
  ASSERT_TRUE(text.open(PASSO_FONT_DIR, error)) << error;
  for (char32_t c : {U'\u221E', U'0', U'9', U'-', U'+', U'!', U'?', U'%', U'<', U'>', U'\u2022'})
    EXPECT_TRUE(text.hasGlyph(c)) << "U+" << std::hex << static_cast<unsigned>(c);
  // Guards the loop above: a hasGlyph that answered yes to everything would pass there but fail
  // here.
  EXPECT_FALSE(text.hasGlyph(U'\U0010FFFD')) << "a private character no font has";
}

TEST(TextRenderer, AMissingFontIsAClearError) {
  app::render::TextRenderer text;
  std::string error;
  EXPECT_FALSE(text.open("/nonexistent-fonts", error));
  EXPECT_NE(error.find("DejaVuSans-Bold.ttf"), std::string::npos) << error;
}

// Layout and drawing need no GL context: they are the same in the desktop's and the browser's build.
class TextLayoutTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // A fatal failure in SetUp keeps the test body from running, so no layout is tried without a
    // font.
    ASSERT_TRUE(text_.open(PASSO_FONT_DIR, error)) << error;
  }
  std::vector<std::u32string> lines(std::string_view s, int wrap) {
    std::vector<std::u32string> out;
    for (const auto& l : text_.layout(s, kSize, wrap).lines) out.push_back(l.characters);
    return out;
  }
  // Wrap 0 turns wrapping off, so this is the natural width of the text.
  int widthOf(std::string_view s) { return text_.layout(s, kSize, 0).size.x; }
  static constexpr int kSize = 32;
  app::render::TextRenderer text_;
};

TEST_F(TextLayoutTest, LinesBreakBetweenWordsAtTheWrapWidthAndAtLineFeeds) {
  const int twoWords = widthOf("AAA BBB");
  struct Case {
    const char* name;
    std::string text;
    int wrap;
    std::vector<std::u32string> lines;
  };
  // The spare pixel in twoWords + 1 admits two words but not a third, while 10 pixels is narrower
  // than any word here. In the malformed text, 0xff can never occur in UTF-8 and 0xc3 lacks its
  // second byte, so each becomes one U+FFFD. That literal is split because the b would otherwise
  // be read as a hex digit of \xff.
  const Case cases[] = {
      {"no wrap width keeps one line", "AAA BBB CCC", 0, {U"AAA BBB CCC"}},
      {"words join while they fit", "AAA BBB CCC", twoWords + 1, {U"AAA BBB", U"CCC"}},
      {"a narrow width puts a word on each line", "AAA BBB CCC", 10, {U"AAA", U"BBB", U"CCC"}},
      {"a word wider than the width is never split", "ABCDEFGHIJKLMNOP", 10, {U"ABCDEFGHIJKLMNOP"}},
      {"line feeds break, empty lines stay", "A\n\nB", 0, {U"A", U"", U"B"}},
      {"line feeds and wrapping together", "AAA BBB\nC", 10, {U"AAA", U"BBB", U"C"}},
      {"UTF-8 is decoded", "\xe2\x88\x9e \xc3\xa9", 0, {U"\u221E \u00E9"}},
      {"a malformed byte is a replacement character", "a\xff" "b\xc3", 0, {U"a\uFFFDb\uFFFD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lines(c.text, c.wrap), c.lines);
  }
}

TEST_F(TextLayoutTest, ThePictureIsAsWideAsTheWidestLineAndOneLineHighPerLine) {
  const auto one = text_.layout("WWW", kSize, 0);
  const auto two = text_.layout("WWW\nW", kSize, 0);
  EXPECT_GT(one.size.x, 2 * kSize) << "three wide letters at 32 pixels";
  EXPECT_EQ(two.size.x, one.size.x);
  EXPECT_EQ(two.size.y, 2 * one.size.y);
  EXPECT_GE(one.size.y, kSize) << "a line holds the font's ascent and descent";
  EXPECT_EQ(text_.measure("WWW", kSize, 0), one.size);
  // Empty text takes no room at all, not the height of one blank line.
  EXPECT_EQ(text_.measure("", kSize, 0), glm::ivec2(0));
}

// Where the ink of the short second line of "WWWWWW\nI" falls, as a share of the picture's width.
TEST_F(TextLayoutTest, EachLineIsPlacedByTheAlignment) {
  const auto layout = text_.layout("WWWWWW\nI", kSize, 0);
  struct Case {
    app::render::TextHAlign align;
    float from, to;  // the ink of line 2 lies within these shares of the width
  };
  const Case cases[] = {{app::render::TextHAlign::Left, 0.f, 0.25f},
                        {app::render::TextHAlign::Center, 0.35f, 0.65f},
                        {app::render::TextHAlign::Right, 0.75f, 1.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.align));
    const auto px = text_.rasterize(layout, kSize, c.align);
    ASSERT_EQ(px.size, layout.size);
    int minX = px.size.x, maxX = -1;
    // Both lines are equally high, so rows below the middle hold only the I. Offset 3 of each
    // four-byte pixel is alpha, and the threshold skips faint edge pixels.
    for (int y = px.size.y / 2 + 1; y < px.size.y; ++y)
      for (int x = 0; x < px.size.x; ++x)
        if (px.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(px.size.x) + static_cast<std::size_t>(x)) * 4 + 3] > 128) {
          minX = std::min(minX, x);
          maxX = std::max(maxX, x);
        }
    // Without ink maxX keeps its starting -1.
    ASSERT_GE(maxX, 0) << "the second line has ink";
    // In a picture 200 pixels wide, Left needs the ink within 0 to 50 and Right within 150 to 200.
    EXPECT_GE(minX, static_cast<int>(c.from * static_cast<float>(px.size.x)));
    EXPECT_LE(maxX, static_cast<int>(c.to * static_cast<float>(px.size.x)));
  }
}

}  // namespace
