#include "app/render/Text.h"

#include <gtest/gtest.h>

namespace {

// Every character the game writes must be in the interface's font: a missing one would show as a
// box. The time lock writes an infinity sign in the timer's ring.
TEST(TextRenderer, TheInterfaceFontHasEveryCharacterTheGameWrites) {
  app::render::TextRenderer text;
  std::string error;
  ASSERT_TRUE(text.open(PASSO_FONT_DIR, error)) << error;
  for (char32_t c : {U'\u221E', U'0', U'9', U'-', U'+', U'!', U'?', U'%', U'<', U'>', U'\u2022'})
    EXPECT_TRUE(text.hasGlyph(c)) << "U+" << std::hex << static_cast<unsigned>(c);
  EXPECT_FALSE(text.hasGlyph(U'\U0010FFFD')) << "a private character no font has";
}

TEST(TextRenderer, AMissingFontIsAClearError) {
  app::render::TextRenderer text;
  std::string error;
  EXPECT_FALSE(text.open("/nonexistent-fonts", error));
  EXPECT_NE(error.find("DejaVuSans-Bold.ttf"), std::string::npos) << error;
}

}  // namespace
