#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "app/paint/Painter.h"

namespace {

using namespace app::paint;

constexpr float kPi = std::numbers::pi_v<float>;

// A 200-pixel canvas over 100 units: two pixels per unit.
constexpr int kSide = 200;
constexpr float kUnits = 100.f;
constexpr float kScale = kSide / kUnits;

Rgba8Image paintOne(const Shape& s, Color c = {1.f, 1.f, 1.f, 1.f}) {
  Canvas2D canvas(kSide, kSide, kUnits);
  canvas.fill(s, c);
  return canvas.image();
}

// The painted area in square units: the sum of coverage over the pixels.
double coveredArea(const Rgba8Image& im) {
  double sum = 0.0;
  for (int y = 0; y < im.height; ++y) {
    for (int x = 0; x < im.width; ++x) sum += im.alphaAt(x, y) / 255.0;
  }
  return sum / (kScale * kScale);
}

// The alpha at a point given in units.
int alphaAtUnits(const Rgba8Image& im, float x, float y) {
  return im.alphaAt(static_cast<int>(x * kScale), static_cast<int>(y * kScale));
}

struct AreaCase {
  std::string name;
  Shape shape;
  double area;
};

Shape triangle(bool clockwise) {
  std::vector<Point> pts{{10.f, 10.f}, {90.f, 10.f}, {50.f, 80.f}};
  if (!clockwise) std::reverse(pts.begin(), pts.end());
  return polygon(pts);
}

TEST(PainterShapes, CoverageAddsUpToTheShapesArea) {
  const Box square{20.f, 30.f, 80.f, 60.f};
  const double halfRing = kPi * (35.0 * 35.0 - 25.0 * 25.0) / 2.0;
  const std::vector<AreaCase> cases{
      {"circle", circle({50.f, 50.f}, 30.f), kPi * 900.0},
      {"ellipse", ellipse({50.f, 50.f}, 30.f, 15.f), kPi * 450.0},
      {"rect", rect(square), 1800.0},
      {"rounded rect", roundedRect(square, 10.f), 1800.0 - (4.0 - kPi) * 100.0},
      {"clockwise triangle", triangle(true), 2800.0},
      {"anticlockwise triangle", triangle(false), 2800.0},
      {"five-pointed star", star({50.f, 50.f}, 40.f, 20.f, 5), 5.0 * 40.0 * 20.0 * std::sin(kPi / 5.0)},
      {"eight-pointed star", star({50.f, 50.f}, 40.f, 25.f, 8, 0.3f), 8.0 * 40.0 * 25.0 * std::sin(kPi / 8.0)},
      {"ring", ring({50.f, 50.f}, 30.f, 10.f), kPi * (35.0 * 35.0 - 25.0 * 25.0)},
      {"segment", segment({20.f, 50.f}, {80.f, 50.f}, 10.f), 600.0 + kPi * 25.0},
      // Two 60-unit strokes meeting at a right angle: their rectangles less the shared corner square,
      // the round caps, and the quarter of the round joint outside both.
      {"polyline", polyline({{20.f, 20.f}, {80.f, 20.f}, {80.f, 80.f}}, 6.f), 720.0 - 9.0 + kPi * 9.0 * 1.25},
      {"half-turn arc", arc({50.f, 50.f}, 30.f, 10.f, kPi, kPi), halfRing + kPi * 25.0},
      {"backwards arc", arc({50.f, 50.f}, 30.f, 10.f, 0.f, -kPi), halfRing + kPi * 25.0},
      {"quarter pie", pie({50.f, 50.f}, 30.f, 0.f, kPi / 2.f), kPi * 900.0 / 4.0},
      {"three-quarter pie", pie({50.f, 50.f}, 30.f, -kPi / 2.f, 1.5f * kPi), kPi * 900.0 * 0.75},
      {"disc with a hole", subtract(circle({50.f, 50.f}, 30.f), circle({50.f, 50.f}, 10.f)), kPi * 800.0},
      {"square cut below a line", intersect(rect({20.f, 20.f, 80.f, 80.f}), halfPlane({0.f, 50.f}, {100.f, 50.f})),
       1800.0},
      {"overlapping squares", unite(rect({10.f, 30.f, 50.f, 70.f}), rect({30.f, 30.f, 70.f, 70.f})), 2400.0},
      {"grown square", grow(rect({30.f, 30.f, 70.f, 70.f}), 5.f), 1600.0 + 4.0 * 40.0 * 5.0 + kPi * 25.0},
      {"shrunk square", grow(rect({30.f, 30.f, 70.f, 70.f}), -5.f), 900.0},
      {"outline of a circle", outline(circle({50.f, 50.f}, 30.f), 4.f), kPi * (32.0 * 32.0 - 28.0 * 28.0)},
      {"square turned on its corner", rotated(rect({30.f, 30.f, 70.f, 70.f}), {50.f, 50.f}, kPi / 4.f), 1600.0},
      {"doubled circle", scaled(circle({40.f, 40.f}, 10.f), {30.f, 30.f}, 2.f), kPi * 400.0},
      {"moved circle", translated(circle({20.f, 20.f}, 15.f), {55.f, 55.f}), kPi * 225.0},
      {"mirrored triangle", mirroredX(triangle(true), 50.f), 2800.0},
      {"smooth union of far circles", smoothUnite(circle({25.f, 50.f}, 10.f), circle({75.f, 50.f}, 10.f), 4.f),
       2.0 * kPi * 100.0},
  };
  for (const AreaCase& c : cases) {
    EXPECT_NEAR(coveredArea(paintOne(c.shape)), c.area, c.area * 0.01) << c.name;
  }
}

TEST(PainterShapes, PlacesShapesWhereTheyAreDrawn) {
  // The half plane keeps what lies on the right looking from a to b: below a line drawn rightwards.
  const Rgba8Image cut = paintOne(intersect(rect({0.f, 0.f, 100.f, 100.f}), halfPlane({0.f, 50.f}, {100.f, 50.f})));
  EXPECT_EQ(alphaAtUnits(cut, 50.f, 75.f), 255);
  EXPECT_EQ(alphaAtUnits(cut, 50.f, 25.f), 0);

  // A quarter pie from angle 0 sweeps clockwise on screen: towards +y, the lower right quadrant.
  const Rgba8Image slice = paintOne(pie({50.f, 50.f}, 30.f, 0.f, kPi / 2.f));
  EXPECT_EQ(alphaAtUnits(slice, 60.f, 60.f), 255);
  EXPECT_EQ(alphaAtUnits(slice, 60.f, 40.f), 0);
  EXPECT_EQ(alphaAtUnits(slice, 40.f, 60.f), 0);

  // A star's first tip points straight up by default.
  const Rgba8Image starUp = paintOne(star({50.f, 50.f}, 40.f, 15.f, 5));
  EXPECT_EQ(alphaAtUnits(starUp, 50.f, 20.f), 255);
  EXPECT_EQ(alphaAtUnits(starUp, 50.f, 86.f), 0);  // between the two lower tips

  // Mirroring and turning move the shape with them.
  const Shape leftDot = circle({20.f, 50.f}, 5.f);
  EXPECT_EQ(alphaAtUnits(paintOne(mirroredX(leftDot, 50.f)), 80.f, 50.f), 255);
  EXPECT_EQ(alphaAtUnits(paintOne(rotated(leftDot, {50.f, 50.f}, kPi / 2.f)), 50.f, 20.f), 255);
  EXPECT_EQ(alphaAtUnits(paintOne(translated(leftDot, {0.f, 30.f})), 20.f, 80.f), 255);

  // The arc runs from its start angle over its sweep and nowhere else.
  const Rgba8Image top = paintOne(arc({50.f, 50.f}, 30.f, 6.f, kPi, kPi));
  EXPECT_EQ(alphaAtUnits(top, 50.f, 20.f), 255);
  EXPECT_EQ(alphaAtUnits(top, 50.f, 80.f), 0);
}

TEST(PainterShapes, SkippingWholeBlocksChangesNoPixel) {
  // The painter decides far-away blocks by one distance; the result must equal the coverage of
  // every pixel worked out on its own.
  const Shape shape = unite({rotated(star({45.f, 50.f}, 38.f, 17.f, 5), {45.f, 50.f}, 0.2f),
                             subtract(circle({70.f, 70.f}, 22.f), ellipse({72.f, 68.f}, 9.f, 5.f)),
                             segment({5.f, 95.f}, {95.f, 60.f}, 3.f)});
  const Rgba8Image im = paintOne(shape);
  int worst = 0;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const Point p{(static_cast<float>(x) + 0.5f) / kScale, (static_cast<float>(y) + 0.5f) / kScale};
      const float expected = std::clamp(0.5f - shape.distance(p) * kScale, 0.f, 1.f) * 255.f;
      worst = std::max(worst, std::abs(static_cast<int>(im.alphaAt(x, y)) - static_cast<int>(std::lround(expected))));
    }
  }
  EXPECT_LE(worst, 1);
}

TEST(PainterEdges, EdgesAreAntiAliasedOverAboutOnePixel) {
  const Rgba8Image im = paintOne(circle({50.f, 50.f}, 30.f));
  int partial = 0;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const int a = im.alphaAt(x, y);
      if (a > 0 && a < 255) ++partial;
    }
  }
  // A band about one pixel wide along the circumference (60π units = 377 pixels).
  const double circumference = 2.0 * kPi * 30.0 * kScale;
  EXPECT_GT(partial, circumference * 0.6);
  EXPECT_LT(partial, circumference * 1.6);
  EXPECT_EQ(alphaAtUnits(im, 50.f, 50.f), 255);
  EXPECT_EQ(alphaAtUnits(im, 50.f, 50.f - 31.f), 0);
  // A pixel whose centre lies on the edge is half covered.
  Canvas2D c(10, 10, 10.f);
  c.fill(rect({0.f, 0.f, 5.5f, 10.f}), Color{1.f, 1.f, 1.f, 1.f});
  const Rgba8Image half = c.image();
  EXPECT_EQ(half.alphaAt(4, 5), 255);
  EXPECT_NEAR(half.alphaAt(5, 5), 128, 1);
  EXPECT_EQ(half.alphaAt(6, 5), 0);
}

TEST(PainterEdges, SoftFillsFadeSmoothlyAcrossTheirWidth) {
  const Shape disc = circle({50.f, 50.f}, 25.f);
  const float softness = 12.f;  // 24 pixels
  Canvas2D c(kSide, kSide, kUnits);
  c.fillSoft(disc, Paint::solid({0.f, 0.f, 0.f, 1.f}), softness);
  const Rgba8Image im = c.image();
  // Along a radius the alpha falls steadily, through many levels, and is half at the edge.
  int previous = 256;
  std::vector<int> levels;
  for (int x = 100; x < kSide; ++x) {
    const int a = im.alphaAt(x, 100);
    EXPECT_LE(a, previous) << "at x " << x;
    previous = a;
    if (levels.empty() || levels.back() != a) levels.push_back(a);
  }
  EXPECT_GT(levels.size(), 15u);
  EXPECT_NEAR(im.alphaAt(150, 100), 128, 10);
  // Compared with the smooth step of the exact distance, everywhere.
  int worst = 0;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const Point p{(static_cast<float>(x) + 0.5f) / kScale, (static_cast<float>(y) + 0.5f) / kScale};
      const float t = std::clamp(0.5f - disc.distance(p) / softness, 0.f, 1.f);
      const float expected = t * t * (3.f - 2.f * t) * 255.f;
      worst = std::max(worst, std::abs(static_cast<int>(im.alphaAt(x, y)) - static_cast<int>(std::lround(expected))));
    }
  }
  EXPECT_LE(worst, 4);
}

TEST(PainterEdges, ShadowIsMovedAndBlurred) {
  Canvas2D c(kSide, kSide, kUnits);
  c.shadow(rect({30.f, 30.f, 70.f, 70.f}), {0.f, 0.f, 0.f, 0.5f}, 6.f, {0.f, 10.f});
  const Rgba8Image im = c.image();
  EXPECT_NEAR(alphaAtUnits(im, 50.f, 60.f), 128, 1);  // the middle, at the shadow's own alpha
  EXPECT_EQ(alphaAtUnits(im, 50.f, 25.f), 0);         // above the moved shape, beyond the blur
  EXPECT_GT(alphaAtUnits(im, 50.f, 81.f), 0);         // below its moved edge the blur reaches on
  EXPECT_LT(alphaAtUnits(im, 50.f, 81.f), 64);
}

TEST(PainterColour, ImagesHoldStraightAlpha) {
  Canvas2D c(kSide, kSide, kUnits);
  c.fill(circle({50.f, 50.f}, 30.f), Color{1.f, 0.f, 0.f, 0.5f});
  const Rgba8Image im = c.image();
  const auto centre = im.at(100, 100);
  EXPECT_EQ(centre[0], 255);
  EXPECT_EQ(centre[1], 0);
  EXPECT_EQ(centre[3], 128);
  // An edge pixel keeps the full colour at a lower alpha.
  bool sawEdge = false;
  for (int x = 100; x < kSide; ++x) {
    const auto p = im.at(x, 100);
    if (p[3] > 0 && p[3] < 128) {
      EXPECT_EQ(p[0], 255);
      sawEdge = true;
    }
  }
  EXPECT_TRUE(sawEdge);
  const Rgba8Image pre = premultiplied(im);
  EXPECT_EQ(pre.at(100, 100)[0], 128);
  EXPECT_EQ(pre.at(100, 100)[3], 128);
}

TEST(PainterColour, TransparentPixelsBesideAShapeTakeItsColour) {
  Canvas2D c(20, 20, 20.f);
  c.fill(rect({5.f, 5.f, 10.f, 10.f}), Color{0.f, 0.5f, 1.f, 1.f});
  const Rgba8Image im = c.image();
  const auto beside = im.at(10, 7);  // just right of the square
  EXPECT_EQ(beside[3], 0);
  EXPECT_EQ(beside[1], 128);
  EXPECT_EQ(beside[2], 255);
  const auto far = im.at(18, 18);
  EXPECT_EQ(far[0] + far[1] + far[2] + far[3], 0);
}

TEST(PainterColour, PaintingOverAndErasing) {
  Canvas2D c(10, 10, 10.f);
  c.fill(rect({0.f, 0.f, 10.f, 10.f}), Color{0.f, 0.f, 1.f, 1.f});
  c.fill(rect({0.f, 0.f, 10.f, 10.f}), Color{1.f, 0.f, 0.f, 1.f}, 0.5f);
  const auto mixed = c.image().at(5, 5);
  EXPECT_NEAR(mixed[0], 128, 1);
  EXPECT_NEAR(mixed[2], 127, 1);
  EXPECT_EQ(mixed[3], 255);
  c.erase(rect({0.f, 0.f, 5.f, 10.f}));
  c.erase(rect({5.f, 0.f, 10.f, 10.f}), 0.5f);
  const Rgba8Image im = c.image();
  EXPECT_EQ(im.alphaAt(2, 5), 0);
  EXPECT_NEAR(im.alphaAt(7, 5), 128, 1);
  EXPECT_NEAR(im.at(7, 5)[0], 128, 1);  // half erased keeps its colour
}

struct GradientProbe {
  std::string name;
  Paint paint;
  Point at;
  std::array<int, 4> expected;
};

TEST(PainterColour, GradientsFollowTheirStops) {
  const Color black{0.f, 0.f, 0.f, 1.f};
  const Color white{1.f, 1.f, 1.f, 1.f};
  const Color red{1.f, 0.f, 0.f, 1.f};
  const Color clearRed{1.f, 0.f, 0.f, 0.f};
  const Paint across = Paint::linear({20.f, 0.f}, {80.f, 0.f}, black, white);
  const Paint threeStops =
      Paint::linear({0.f, 20.f}, {0.f, 80.f}, {{0.f, red}, {0.5f, {0.f, 1.f, 0.f, 1.f}}, {1.f, white}});
  const Paint fading = Paint::linear({20.f, 0.f}, {80.f, 0.f}, red, clearRed);
  const Paint fadingToBlack = Paint::linear({20.f, 0.f}, {80.f, 0.f}, red, {0.f, 0.f, 0.f, 0.f});
  const Paint round = Paint::radial({50.f, 50.f}, 30.f, white, black);
  const std::vector<GradientProbe> probes{
      {"linear start", across, {20.f, 50.f}, {0, 0, 0, 255}},
      {"linear middle", across, {50.f, 50.f}, {128, 128, 128, 255}},
      {"linear end", across, {80.f, 50.f}, {255, 255, 255, 255}},
      {"linear before start", across, {5.f, 50.f}, {0, 0, 0, 255}},
      {"linear past end", across, {95.f, 50.f}, {255, 255, 255, 255}},
      {"middle stop", threeStops, {50.f, 50.f}, {0, 255, 0, 255}},
      {"between stops", threeStops, {50.f, 35.f}, {128, 128, 0, 255}},
      {"fading keeps its colour", fading, {50.f, 50.f}, {255, 0, 0, 128}},
      {"fading to clear black stays red", fadingToBlack, {50.f, 50.f}, {255, 0, 0, 128}},
      {"radial centre", round, {50.f, 50.f}, {255, 255, 255, 255}},
      {"radial halfway", round, {65.f, 50.f}, {128, 128, 128, 255}},
      {"radial outside", round, {50.f, 95.f}, {0, 0, 0, 255}},
  };
  for (const GradientProbe& probe : probes) {
    Canvas2D c(kSide, kSide, kUnits);
    c.fill(rect({0.f, 0.f, 100.f, 100.f}), probe.paint);
    const auto px = c.image().at(static_cast<int>(probe.at.x * kScale), static_cast<int>(probe.at.y * kScale));
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(px[i], probe.expected[i], 3) << probe.name << " channel " << i;
  }
}

TEST(PainterCanvas, EmptyCanvasAndShapesOutsideIt) {
  Canvas2D none(0, 0, 100.f);
  none.fill(circle({50.f, 50.f}, 30.f), Color{1.f, 1.f, 1.f, 1.f});
  EXPECT_TRUE(none.image().empty());

  Canvas2D c(16, 16, 100.f);
  c.fill(circle({-500.f, 300.f}, 30.f), Color{1.f, 1.f, 1.f, 1.f});
  const Rgba8Image im = c.image();
  EXPECT_EQ(im.width, 16);
  EXPECT_EQ(im.pixels.size(), 16u * 16u * 4u);
  EXPECT_TRUE(std::all_of(im.pixels.begin(), im.pixels.end(), [](std::uint8_t v) { return v == 0; }));

  // Units scale with the canvas: the same drawing covers the same share at any size.
  for (int side : {10, 33, 128}) {
    Canvas2D s(side, side, 100.f);
    s.fill(rect({0.f, 0.f, 50.f, 100.f}), Color{1.f, 1.f, 1.f, 1.f});
    double sum = 0.0;
    const Rgba8Image half = s.image();
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) sum += half.alphaAt(x, y) / 255.0;
    }
    EXPECT_NEAR(sum / (side * side), 0.5, 0.01) << side;
  }
}

}  // namespace
