// How the board reads in a real window (Xvfb, Mesa's software renderer), through the same
// screenshot path as `passo --screenshot`: the weights' colours on the tiles' faces, the goal apart
// from the tiles walked on, and the floating energy-loss label clear of every tile's weight.
// Places on the board are found on screen by projecting them with the camera the frame was drawn
// with, as the renderer does.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "../support/TestFolder.h"
#include "TestWindow.h"
#include "VirtualDisplay.h"
#include "app/DesktopGame.h"
#include "app/render/FrameRenderer.h"
#include "app/render/Png.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/World.h"
#include "engine/ui/Widgets.h"
#include "levels/GameManager.h"
#include "levels/Piastrella.h"

namespace {

struct Rect {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  bool empty() const { return x1 < x0 || y1 < y0; }
  void include(glm::vec2 p) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  bool overlaps(const Rect& o) const { return !empty() && !o.empty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

struct Shot {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  // Where points of the world fell in the picture (pixels, y from the top), and whether in front.
  std::function<bool(glm::vec3, glm::vec2&)> project;

  glm::vec3 at(int x, int y) const {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return glm::vec3(rgba[i], rgba[i + 1], rgba[i + 2]) / 255.f;
  }
  // The mean colour of a small square around a point of the picture.
  glm::vec3 around(glm::vec2 p, int r = 2) const {
    glm::vec3 sum(0.f);
    for (int y = -r; y <= r; ++y)
      for (int x = -r; x <= r; ++x) sum += at(static_cast<int>(p.x) + x, static_cast<int>(p.y) + y);
    return sum / static_cast<float>((2 * r + 1) * (2 * r + 1));
  }
};

// A tile's weight as drawn: its label's quad, turned to the camera, one font size tall and about
// 0.6 of it wide per character (the font's digits and minus), as the renderer lays it out.
Rect labelRect(const Shot& s, const engine::GameObject& labelObject, const engine::ui::Label& label, const engine::Quat& camTurn) {
  Rect r;
  const float h = label.fontSize;
  const float w = 0.6f * h * static_cast<float>(label.text.size());
  const glm::vec3 centre = labelObject.position();
  for (float dx : {-0.5f, 0.5f})
    for (float dy : {-0.5f, 0.5f}) {
      glm::vec2 p;
      if (s.project(centre + camTurn * glm::vec3(dx * w, dy * h, 0.f), p)) r.include(p);
    }
  return r;
}

class BoardLooksWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!test_support::ensureDisplay(why)) GTEST_SKIP() << why;
    folder_ = test_support::freshTestFolder("app");
  }

  // Plays the level in the window until `after` seconds, saves the frame, and hands it to `look`
  // with the world as it was drawn.
  void shoot(const std::string& codes, double after, bool autoplay, glm::ivec2 size,
             const std::function<void(const Shot&, engine::World&)>& look) {
    app::DesktopOptions o = test_support::testWindow(1, 1);
    o.width = size.x;
    o.height = size.y;
    const int side = static_cast<int>(std::count(codes.begin(), codes.end(), ',')) + 1;
    o.levelsText = "{\"level\":1,\"dimensione\":" + std::to_string(side) + ",\"piastrelle\":\"" + codes +
                   "\",\"bonusDifficolta\":50}";
    o.screenshot = folder_ / ("board-" + std::to_string(shots_++) + ".png");
    o.hidden = true;
    o.after = after;
    o.autoplay = autoplay;
    app::DesktopGame game(o);
    std::string error;
    ASSERT_TRUE(game.init(error)) << error;
    ASSERT_EQ(game.run(), 0);
    Shot s;
    ASSERT_TRUE(app::render::readPng(*o.screenshot, s.width, s.height, s.rgba, error)) << error;
    const float aspect = static_cast<float>(s.width) / static_cast<float>(s.height);
    const app::render::CameraView cam = app::render::cameraViewOf(game.world(), aspect);
    ASSERT_TRUE(cam.found);
    s.project = [&cam, &s](glm::vec3 p, glm::vec2& out) {
      const glm::vec4 c = cam.projection * cam.view * glm::vec4(p, 1.f);
      if (c.w <= 0.f) return false;
      out = {(c.x / c.w + 1.f) * 0.5f * static_cast<float>(s.width), (1.f - c.y / c.w) * 0.5f * static_cast<float>(s.height)};
      return true;
    };
    look(s, game.world());
  }

  static levels::Piastrella& tile(engine::World& w, int i) {
    return *w.findWithTag("GameManager")->getComponent<levels::GameManager>()->piastrellaAt(i);
  }
  // A spot on a tile's face away from its weight, its footprints and the goal's rings: toward one
  // of its corners (x and z of `corner` are -1 or 1).
  static glm::vec3 faceSpot(engine::World& w, int i, glm::vec2 corner = {1.f, -1.f}) {
    return tile(w, i).centro() + glm::vec3(1.2f * corner.x, 0.26f, 1.2f * corner.y);
  }

  std::filesystem::path folder_;
  int shots_ = 0;  // each picture keeps a file of its own, to look at after a failure
};

// From above at the start of the match: a weight of 15 is red and a weight of 0 white on the same
// board, a weight between them in between, in the close view too.
TEST_F(BoardLooksWindowTest, TheWeightsColourTheFacesFromWhiteToRed) {
  // 3 x 3 from the start at 0: tile 2 weighs 15, tile 6 (a row over) weighs 0, tile 4 weighs 7.
  const std::string codes = "S-V-0,V-1,V-15,V-1,V-7,V-1,V-0,V-1,D-V-1";
  struct Case {
    double after;
    const char* view;
  } cases[] = {{5.9, "from above"}, {10.0, "close"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    shoot(codes, c.after, false, {360, 640}, [](const Shot& s, engine::World& w) {
      glm::vec2 heavy, light, middle;
      ASSERT_TRUE(s.project(faceSpot(w, 2), heavy));
      ASSERT_TRUE(s.project(faceSpot(w, 6), light));
      ASSERT_TRUE(s.project(faceSpot(w, 4), middle));
      const glm::vec3 red = s.around(heavy), white = s.around(light), mid = s.around(middle);
      EXPECT_GT(red.r, 0.55f);
      EXPECT_LT(red.g, 0.25f * red.r) << "a weight of 15 is full red";
      EXPECT_LT(red.b, 0.25f * red.r);
      EXPECT_GT(std::min({white.r, white.g, white.b}), 0.7f) << "a weight of 0 is white";
      EXPECT_LT(white.r - std::min(white.g, white.b), 0.08f) << "and not tinted";
      const float redness = [](glm::vec3 v) { return (v.r - v.g) / std::max(v.r, 1e-3f); }(mid);
      EXPECT_GT(redness, 0.25f) << "a weight of 7 is clearly pink";
      EXPECT_LT(redness, 0.75f) << "and not yet red";
    });
  }
}

// The goal is a gold pad and the tiles walked on are pale and trodden: both carry the game's
// yellow, but on screen they are far apart, and neither looks like an unvisited white tile.
TEST_F(BoardLooksWindowTest, TheGoalLooksNothingLikeATileWalkedOn) {
  // 4 x 4: the walk goes up from the start along row 0, then right to the goal at 15.
  const std::string codes = "S-V-0,V-1,V-1,V-1,V-9,V-9,V-9,V-1,V-9,V-9,V-9,V-2,V-9,V-9,V-9,D-V-3";
  for (const glm::ivec2 size : {glm::ivec2(360, 640), glm::ivec2(640, 360)}) {
    SCOPED_TRACE(size.x > size.y ? "landscape" : "portrait");
    shoot(codes, 6.5, true, size, [](const Shot& s, engine::World& w) {
      ASSERT_EQ(tile(w, 1).meshPiastrella->color, engine::Color::yellow()) << "the walk has passed tile 1";
      ASSERT_EQ(tile(w, 15).meshPiastrella->color, engine::Color::yellow());
      glm::vec2 walked, goal, start;
      // The lower left corners, toward the board's middle: on screen all along the walk.
      ASSERT_TRUE(s.project(faceSpot(w, 1, {-1.f, -1.f}), walked));
      ASSERT_TRUE(s.project(faceSpot(w, 15, {-1.f, -1.f}), goal));
      ASSERT_TRUE(s.project(faceSpot(w, 0, {-1.f, -1.f}), start));
      const glm::vec3 trail = s.around(walked), gold = s.around(goal), first = s.around(start);
      EXPECT_LT(gold.b, 0.3f * gold.r) << "the goal is a deep gold";
      EXPECT_GT(trail.b, 0.45f * trail.r) << "a tile walked on is pale";
      EXPECT_GT(glm::length(gold - trail), 0.3f);
      EXPECT_LT(glm::length(first - trail), 0.12f) << "every tile walked on looks the same";
      EXPECT_GT(trail.r - trail.b, 0.2f) << "and still reads as yellowish, not white";
    });
  }
}

// The floating "-N" of each landing: red, whole on screen, and nowhere over a tile's weight, at
// every landing of walks that start in the view from above and end in the close view, in portrait
// and in landscape: one up the left of the board and across it, one up its right-hand edge.
TEST_F(BoardLooksWindowTest, TheLossLabelNeverCoversATilesWeight) {
  struct Walk {
    const char* what;
    std::string codes;
    double until;
  } walks[] = {
      // 4 x 4, the cheapest way along row 0 then up column 3, every step costing 1 or more.
      {"across", "S-V-0,V-1,V-1,V-1,V-9,V-9,V-9,V-1,V-9,V-9,V-9,V-2,V-9,V-9,V-9,D-V-3", 9.2},
      // 4 x 4, up the last row, the right-hand edge seen from above.
      {"along the right edge", "V-9,V-9,V-9,V-9,V-9,V-9,V-9,V-9,V-9,V-9,V-9,V-9,S-V-0,V-5,V-5,D-V-1", 6.8},
  };
  int seen = 0;
  for (const Walk& walk : walks)
    for (const glm::ivec2 size : {glm::ivec2(360, 640), glm::ivec2(640, 360)})
      for (double after = 3.6; after < walk.until; after += 0.25) {  // a landing every 0.8 s or so
      shoot(walk.codes, after, true, size, [&](const Shot& s, engine::World& w) {
        engine::GameObject* lossObject = w.findWithTag("lblEnergiaPersa");
        ASSERT_NE(lossObject, nullptr);
        const auto* loss = lossObject->getComponent<engine::ui::Label>();
        if (loss->color.a < 0.7f || loss->text.empty()) return;  // faded: nothing much to see
        ++seen;
        SCOPED_TRACE(std::string(walk.what) + ", " + std::to_string(size.x) + "x" + std::to_string(size.y) + " at " +
                     std::to_string(after) + " s");
        // The label's red pixels, where the projection says it is.
        const engine::Quat camTurn = w.findWithTag("MainCamera")->rotation();
        const Rect expected = labelRect(s, *lossObject, *loss, camTurn);
        // The character wears a red cap: its drawn box (about 1.7 across, feet 0.6 below its
        // centre, 2.4 tall), with room for the lean of a jump, is left out of the search.
        Rect character;
        const glm::vec3 body = w.findWithTag("Player")->position();
        for (float dx : {-1.3f, 1.3f})
          for (float dz : {-1.3f, 1.3f})
            for (float dy : {-0.8f, 2.4f}) {
              glm::vec2 p;
              if (s.project(body + glm::vec3(dx, dy, dz), p)) character.include(p);
            }
        auto inCharacter = [&character](float x, float y) {
          return x >= character.x0 && x <= character.x1 && y >= character.y0 && y <= character.y1;
        };
        Rect red;
        for (int y = s.height / 6; y < s.height; ++y)  // below the head-up display
          for (int x = 0; x < s.width; ++x) {
            const glm::vec3 c = s.at(x, y);
            const glm::vec2 at{static_cast<float>(x), static_cast<float>(y)};
            if (c.r > 0.4f && c.g < 0.3f * c.r && c.b < 0.3f * c.r && !inCharacter(at.x, at.y)) red.include(at);
          }
        ASSERT_FALSE(red.empty()) << "no red label on screen";
        EXPECT_TRUE(red.overlaps(expected)) << "the red pixels are not where the label is";
        EXPECT_GE(expected.x0, 0.f) << "the label runs off the screen";
        EXPECT_LE(expected.x1, static_cast<float>(s.width)) << "the label runs off the screen";
        EXPECT_GE(expected.y0, 0.f) << "the label runs off the screen";
        EXPECT_LE(expected.y1, static_cast<float>(s.height)) << "the label runs off the screen";
        for (engine::GameObject* t : w.findAllWithTag("Piastrella")) {
          const auto* p = t->getComponent<levels::Piastrella>();
          if (!p || !p->lblPesoPiastrella) continue;
          const Rect weight = labelRect(s, p->lblPesoPiastrella->gameObject(), *p->lblPesoPiastrella, camTurn);
          EXPECT_FALSE(weight.overlaps(red)) << "the label covers the weight of tile " << p->idPiastrella << " in picture " << shots_ - 1;
          EXPECT_FALSE(weight.overlaps(expected)) << "the label's place covers the weight of tile " << p->idPiastrella;
        }
      });
    }
  EXPECT_GE(seen, 12) << "the walks should show the label at several landings in each shape";
}

}  // namespace
