// Texts packed into one texture (Mesa's software renderer on a private display): where they are
// placed, what a full atlas does, and the floating labels and the interface drawn together from it.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GlContextTest.h"
#include "app/render/FrameRenderer.h"
#include "app/render/Gl.h"
#include "app/render/Text.h"
#include "app/render/UiRenderer.h"
#include "engine/HeadlessRuntime.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/ui/Build.h"
#include "engine/ui/Widgets.h"

namespace {

using app::render::TextAtlas;
using app::render::TextHAlign;

class TextAtlasWindow : public test_support::GlContextTest {
 protected:
  void SetUp() override {
    GlContextTest::SetUp();
    if (!ready()) return;
    ASSERT_TRUE(text_.open(PASSO_FONT_DIR, error_)) << error_;
  }
  void TearDown() override {
    atlas_.reset();
    renderer_.reset();
    GlContextTest::TearDown();
  }

  std::string error_;
  app::render::TextRenderer text_;
  std::unique_ptr<TextAtlas> atlas_;
  std::unique_ptr<app::render::FrameRenderer> renderer_;
};

// The atlas's pixel rectangle of an entry, its clear border included.
glm::ivec4 placeOf(const TextAtlas::Entry& e, int side) {
  const glm::ivec4 r(glm::round(e.uv * static_cast<float>(side)));
  return r + glm::ivec4(-TextAtlas::kPadding, -TextAtlas::kPadding, TextAtlas::kPadding, TextAtlas::kPadding);
}

TEST_F(TextAtlasWindow, TextsGetPlacesOfTheirOwnAndAreDrawnOnce) {
  constexpr int kSide = 256;
  atlas_ = std::make_unique<TextAtlas>(kSide);
  struct Ask {
    std::string text;
    int pixels;
    TextHAlign align;
  };
  // The same text at another size or alignment is another picture.
  const std::vector<Ask> asks = {{"12", 40, TextHAlign::Center}, {"12", 30, TextHAlign::Center},
                                 {"1\n12", 30, TextHAlign::Left}, {"1\n12", 30, TextHAlign::Right},
                                 {"0", 40, TextHAlign::Center},   {"energia", 30, TextHAlign::Center}};
  std::vector<TextAtlas::Entry> got;
  for (const Ask& a : asks) {
    const TextAtlas::Entry* e = atlas_->get(text_, a.text, a.pixels, 0, a.align);
    ASSERT_NE(e, nullptr) << a.text;
    EXPECT_EQ(e->size, text_.measure(a.text, a.pixels, 0)) << a.text;
    const glm::ivec4 p = placeOf(*e, kSide);
    EXPECT_EQ(glm::ivec2(p.z - p.x, p.w - p.y), e->size + 2 * TextAtlas::kPadding) << a.text;
    EXPECT_GE(p.x, 0);
    EXPECT_GE(p.y, 0);
    EXPECT_LE(p.z, kSide);
    EXPECT_LE(p.w, kSide);
    got.push_back(*e);
  }
  EXPECT_EQ(atlas_->uploads(), asks.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    for (std::size_t j = i + 1; j < got.size(); ++j) {
      const glm::ivec4 a = placeOf(got[i], kSide), b = placeOf(got[j], kSide);
      EXPECT_TRUE(a.z <= b.x || b.z <= a.x || a.w <= b.y || b.w <= a.y) << asks[i].text << " and " << asks[j].text << " overlap";
    }
  // Asked again, in this frame or a later one: the same place, nothing drawn again.
  atlas_->newFrame();
  for (std::size_t i = 0; i < asks.size(); ++i) {
    const TextAtlas::Entry* e = atlas_->get(text_, asks[i].text, asks[i].pixels, 0, asks[i].align);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->uv, got[i].uv);
  }
  EXPECT_EQ(atlas_->uploads(), asks.size());
  EXPECT_EQ(atlas_->get(text_, "", 40, 0, TextHAlign::Center), nullptr);
}

TEST_F(TextAtlasWindow, AFullAtlasTakesNothingMoreUntilTheNextFrameAndThenStartsEmpty) {
  constexpr int kSide = 128;
  atlas_ = std::make_unique<TextAtlas>(kSide);
  EXPECT_EQ(atlas_->get(text_, "far too wide for the atlas", 40, 0, TextHAlign::Center), nullptr);
  std::vector<std::string> held;
  std::vector<glm::vec4> places;
  for (int n = 0; n < 100; ++n) {
    const TextAtlas::Entry* e = atlas_->get(text_, std::to_string(n), 40, 0, TextHAlign::Center);
    if (e == nullptr) break;
    held.push_back(std::to_string(n));
    places.push_back(e->uv);
  }
  ASSERT_GT(held.size(), 2u);
  ASSERT_LT(held.size(), 100u) << "the atlas never filled";
  // Full: even a small text is refused now, and what was handed out stays where it was.
  EXPECT_EQ(atlas_->get(text_, ".", 10, 0, TextHAlign::Center), nullptr);
  for (std::size_t i = 0; i < held.size(); ++i) {
    const TextAtlas::Entry* e = atlas_->get(text_, held[i], 40, 0, TextHAlign::Center);
    ASSERT_NE(e, nullptr) << held[i];
    EXPECT_EQ(e->uv, places[i]);
  }
  atlas_->newFrame();
  EXPECT_EQ(atlas_->size(), 0u);
  const TextAtlas::Entry* e = atlas_->get(text_, ".", 10, 0, TextHAlign::Center);
  ASSERT_NE(e, nullptr) << "an emptied atlas takes texts again";
  EXPECT_EQ(placeOf(*e, kSide).x, 0);
  EXPECT_EQ(placeOf(*e, kSide).y, 0);
}

// Floating labels (on no canvas) in view are one draw from the atlas; a text too large for it
// comes from a texture of its own and splits the draws where it stands, keeping their order.
TEST_F(TextAtlasWindow, TheFloatingLabelsAreOneDrawFromTheAtlas) {
  renderer_ = std::make_unique<app::render::FrameRenderer>(text_, app::render::SpriteSource{});
  ASSERT_TRUE(renderer_->init(engine::Resources(PASSO_ASSETS_DIR), error_)) << error_;
  engine::World world;
  world.createObject("Camera").setTag("MainCamera");
  auto label = [&world](const std::string& text, float x) {
    engine::GameObject& o = world.createObject("Weight");
    o.setPosition({x, 0.f, 8.f});
    o.addComponent<engine::ui::Label>(text, 0.8f);
  };
  for (int n = 0; n < 6; ++n) label(std::to_string(n * 3), -2.5f + static_cast<float>(n));
  auto drawn = [&]() {
    renderer_->update(world, 0.f);
    renderer_->draw(world, {180, 320});
    int w = 0, h = 0;
    return renderer_->readPixels(w, h);
  };
  const std::vector<std::uint8_t> withSix = drawn();
  EXPECT_EQ(renderer_->lastFrame().labels, 6);
  EXPECT_EQ(renderer_->lastFrame().labelDrawCalls, 1);
  // White numbers in a dark rim, over the plain blue of a frame without a sky.
  int white = 0, dark = 0;
  for (std::size_t i = 0; i < withSix.size(); i += 4) {
    const int lo = std::min({withSix[i], withSix[i + 1], withSix[i + 2]}), hi = std::max({withSix[i], withSix[i + 1], withSix[i + 2]});
    white += lo > 230 ? 1 : 0;
    dark += hi < 60 ? 1 : 0;
  }
  EXPECT_GT(white, 20) << "the numbers";
  EXPECT_GT(dark, 20) << "their rims";
  // Drawn again from the atlas as it is: the same picture.
  EXPECT_EQ(drawn(), withSix);

  label("a floating label far wider than the atlas of the labels", 0.f);
  label("7", 0.f);
  const std::vector<std::uint8_t> withEight = drawn();
  EXPECT_EQ(renderer_->lastFrame().labels, 8);
  EXPECT_EQ(renderer_->lastFrame().labelDrawCalls, 3);
  EXPECT_NE(withEight, withSix) << "the long label and the 7 are drawn";
}

// The interface is one draw per run of elements that share a texture (flat ones join any run,
// the texts share the atlas), and its vertices go to the buffer only in a frame where they changed.
TEST_F(TextAtlasWindow, TheInterfaceIsOneDrawPerRunOfATextureAndUploadedOnlyWhenItChanged) {
  app::render::UiRenderer ui(text_, app::render::paintedSprite);
  const engine::Resources resources(PASSO_ASSETS_DIR);
  const auto vs = resources.loadText("shaders/ui.vert"), fs = resources.loadText("shaders/ui.frag");
  ASSERT_TRUE(vs && fs);
  ASSERT_TRUE(ui.init(*vs, *fs, error_)) << error_;
  app::render::RenderTarget target;
  ASSERT_TRUE(target.resize(180, 320, 0));

  engine::HeadlessRuntime rt;
  auto& canvas = engine::ui::makeCanvas(rt.world(), "C", {180.f, 320.f});
  engine::GameObject& root = canvas.gameObject();
  engine::ui::makeImage(root, "flat", {0.5f, 0.5f}, {0.f, 100.f}, {160.f, 40.f}, engine::Color{0.2f, 0.6f, 0.3f, 1.f});
  auto& energy = engine::ui::makeLabel(root, "energy", {0.5f, 0.5f}, {0.f, 100.f}, {160.f, 40.f}, "40");
  engine::ui::makeLabel(root, "title", {0.5f, 0.5f}, {0.f, 50.f}, {160.f, 40.f}, "passo");
  engine::ui::makeImage(root, "star", {0.5f, 0.5f}, {0.f, 0.f}, {40.f, 40.f}).sprite = "star";
  engine::ui::makeLabel(root, "below", {0.5f, 0.5f}, {0.f, -50.f}, {160.f, 40.f}, "3");
  rt.runFrames(1);

  auto drawn = [&]() {
    target.bindForDrawing();
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    ui.draw(rt.world(), {180, 320});
    return target.readPixels();
  };
  const std::vector<std::uint8_t> first = drawn();
  EXPECT_EQ(ui.lastFrame().quads, 5);
  // The flat box and two texts; the star; the last text.
  EXPECT_EQ(ui.lastFrame().drawCalls, 3);
  EXPECT_TRUE(ui.lastFrame().uploaded);
  EXPECT_NE(first, std::vector<std::uint8_t>(first.size(), 0));

  EXPECT_EQ(drawn(), first);
  EXPECT_FALSE(ui.lastFrame().uploaded) << "nothing changed";
  EXPECT_EQ(ui.lastFrame().drawCalls, 3);

  energy.text = "39";
  const std::vector<std::uint8_t> changed = drawn();
  EXPECT_TRUE(ui.lastFrame().uploaded) << "a text changed";
  EXPECT_NE(changed, first);
  EXPECT_EQ(ui.lastFrame().drawCalls, 3);
  energy.text = "40";
  EXPECT_EQ(drawn(), first) << "the same texts, the same picture";
}

}  // namespace
