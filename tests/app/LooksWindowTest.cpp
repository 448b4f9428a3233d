// What a player sees in a real window (a private Xvfb display, Mesa's software renderer): the
// character stands out on its tile in the view from above, and a rounded button is one smooth
// picture, without lines where the pieces of its nine-slice meet.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "TestWindow.h"
#include "VirtualDisplay.h"
#include "actors/Player.h"
#include "app/DesktopGame.h"
#include "app/platform/Window.h"
#include "app/render/FrameRenderer.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"
#include "levels/GameManager.h"
#include "levels/Piastrella.h"

namespace {

// A 3 x 3 day board: the character starts on the middle tile.
constexpr const char* kLevels =
    "{\"level\":1,\"dimensione\":9,\"piastrelle\":\"V-1,V-1,V-1,V-1,S-V-0,V-1,V-1,V-1,D-V-5\",\"bonusDifficolta\":20}";

struct Frame {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;

  // y from the top.
  glm::vec3 at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return glm::vec3(rgba[i], rgba[i + 1], rgba[i + 2]) / 255.f;
  }
  float luminance(int x, int y) const { return glm::dot(at(x, y), glm::vec3(0.3f, 0.59f, 0.11f)); }
};

class LooksWindow : public testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!test_support::ensureDisplay(why)) GTEST_SKIP() << why;
  }

  void open(int scene, int width, int height) {
    app::DesktopOptions o = test_support::testWindow(scene, 1);
    o.levelsText = kLevels;
    o.width = width;
    o.height = height;
    o.hidden = true;
    game_ = std::make_unique<app::DesktopGame>(o);
    std::string error;
    ASSERT_TRUE(game_->init(error)) << error;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) game_->frame();
  }
  Frame frame() {
    Frame f;
    f.rgba = game_->readFrame(f.width, f.height);
    return f;
  }
  engine::World& world() { return game_->world(); }

  // Where a point of the world is drawn, in frame pixels from the top left.
  glm::vec2 drawnAt(const engine::Vec3& p, const Frame& f) {
    const auto view = app::render::cameraViewOf(world(), static_cast<float>(f.width) / static_cast<float>(f.height));
    const glm::vec4 clip = view.projection * view.view * glm::vec4(p, 1.f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    const glm::vec2 px = (ndc * 0.5f + 0.5f) * glm::vec2(f.width, f.height);
    return {px.x, static_cast<float>(f.height) - px.y};
  }

  std::unique_ptr<app::DesktopGame> game_;
};

TEST_F(LooksWindow, TheCharacterCoversAGoodShareOfItsTileInTheViewFromAbove) {
  open(1, 360, 640);
  ASSERT_NO_FATAL_FAILURE();
  frames(165);  // 5.5 s: the lights are up and the camera still looks down on the whole board
  const Frame f = frame();
  auto* player = world().findComponent<actors::Player>();
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(player->piastrellaAttuale.get() != nullptr) << "the character has not landed";
  const engine::GameObject& tile = player->piastrellaAttuale->gameObject();
  const engine::Vec3 c = tile.position();
  // The tile's top face as drawn: the square between its projected corners.
  glm::vec2 lo(1e9f), hi(-1e9f);
  for (float dx : {-1.7f, 1.7f})
    for (float dz : {-1.7f, 1.7f}) {
      const glm::vec2 p = drawnAt(c + engine::Vec3(dx, 0.25f, dz), f);
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
  ASSERT_GT(hi.x - lo.x, 20.f) << "the tile is too small on screen to judge";
  // The tile is a plain light colour (white, or the yellow of a landing); the character is what
  // differs from it: its red cap, blue shirt, dark hair and skin.
  int figure = 0, all = 0;
  for (int y = static_cast<int>(lo.y) + 2; y < static_cast<int>(hi.y) - 2; ++y)
    for (int x = static_cast<int>(lo.x) + 2; x < static_cast<int>(hi.x) - 2; ++x) {
      if (x < 0 || y < 0 || x >= f.width || y >= f.height) continue;
      ++all;
      const glm::vec3 p = f.at(x, y);
      const bool tileColour = p.r > 0.75f && p.g > 0.75f;  // white or yellow, lit or a little shaded
      if (!tileColour) ++figure;
    }
  ASSERT_GT(all, 0);
  EXPECT_GT(static_cast<float>(figure) / static_cast<float>(all), 0.12f)
      << figure << " of " << all << " pixels of the character's tile show the character";
  // Its red cap faces the camera from above.
  int red = 0;
  for (int y = std::max(0, static_cast<int>(lo.y)); y < std::min(f.height, static_cast<int>(hi.y)); ++y)
    for (int x = std::max(0, static_cast<int>(lo.x)); x < std::min(f.width, static_cast<int>(hi.x)); ++x) {
      const glm::vec3 p = f.at(x, y);
      if (p.r > 0.55f && p.g < 0.35f && p.b < 0.35f) ++red;
    }
  EXPECT_GT(red, all / 40) << "the cap";
}

// The largest jump of a run of pixels from the mean of its two neighbours: a smooth gradient or a
// flat face gives almost nothing, a one-pixel line or a step between two pieces a lot.
float largestKink(const std::vector<float>& run) {
  float worst = 0.f;
  for (std::size_t i = 1; i + 1 < run.size(); ++i)
    worst = std::max(worst, std::abs(run[i] - 0.5f * (run[i - 1] + run[i + 1])));
  return worst;
}

TEST_F(LooksWindow, RoundedButtonsShowNoLinesWhereTheirPiecesMeet) {
  open(0, 720, 1280);
  ASSERT_NO_FATAL_FAILURE();
  frames(60);  // the level selection has slid in
  const Frame f = frame();
  // Buttons lower than their picture (the jumps beside the stars, the social panel's), and the
  // play button, taller than its corners: every one squeezes or stretches the middle of its
  // nine-slice.
  for (const char* name : {"btnStartGame", "btnUltimo", "btnPrimo", "btnIndietro", "btnAvanti"}) {
    SCOPED_TRACE(name);
    engine::GameObject* o = world().find(name);
    ASSERT_NE(o, nullptr);
    const auto* rect = o->getComponent<engine::ui::Rect>();
    ASSERT_NE(rect, nullptr);
    const engine::ui::Box canvasBox = rect->drawnBox();
    const float s = rect->canvas()->scaleFactor();
    // In frame pixels from the top left.
    const float x0 = canvasBox.min.x * s, x1 = canvasBox.max().x * s;
    const float y0 = static_cast<float>(f.height) - canvasBox.max().y * s;
    const float y1 = static_cast<float>(f.height) - canvasBox.min.y * s;
    const float w = x1 - x0, h = y1 - y0;
    ASSERT_GT(w, 40.f);
    ASSERT_GT(h, 40.f);
    // Down the button, through the horizontal boundaries of its pieces: columns in the shadow
    // beside it, on its rim, in its corner pieces and in its middle piece (left of the caption),
    // over the straight part of its sides, above the lip.
    for (float across : {0.01f, 0.05f, 0.1f, 0.2f}) {
      const int x = static_cast<int>(x0 + across * w);
      std::vector<float> run;
      for (int y = static_cast<int>(y0 + 0.25f * h); y < static_cast<int>(y0 + 0.8f * h); ++y) run.push_back(f.luminance(x, y));
      EXPECT_LT(largestKink(run), 0.04f) << "a line across the button, " << across << " of its width from the left";
    }
    // Along its top, through the vertical boundaries of its pieces: the rim and the gloss.
    for (float down : {0.08f, 0.15f, 0.25f}) {
      const int y = static_cast<int>(y0 + down * h);
      std::vector<float> run;
      for (int x = static_cast<int>(x0 + 0.25f * w); x < static_cast<int>(x1 - 0.25f * w); ++x) {
        // The caption sits in the middle; the row stays above it.
        run.push_back(f.luminance(x, y));
      }
      EXPECT_LT(largestKink(run), 0.04f) << "a line down the button, " << down << " of its height from the top";
    }
  }
}

}  // namespace
