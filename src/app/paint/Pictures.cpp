// The tutorial and hint pictures: full colour, drawn for a white tint on the dark panels.

#include <cmath>
#include <utility>
#include <vector>

#include "app/paint/SpriteKit.h"

namespace app::paint::kit {

namespace {

constexpr Color kTileFace = hex(0xFFE6A8);
constexpr Color kTileSide = hex(0xE39A4C);
constexpr Color kOutline = hex(0x2A2350);

// A white arrow with a dark edge, the kind the tutorial points with.
void paintArrow(Canvas2D& c, const Shape& arrow, Color fillTop, Color fillBottom) {
  dropShadow(c, arrow, 0.3f, 3.f, {0.f, 2.f});
  c.fill(grow(arrow, 2.f), kOutline);
  c.fill(arrow, vertical(arrow.bounds(), fillTop, fillBottom));
}

// A pointing hand, the index finger's tip at `tip`, the hand below and to the right; `k` scales it
// (at 1 it is about 30 units wide and 54 tall).
void paintHand(Canvas2D& c, Point tip, float k) {
  const auto at = [&](float x, float y) { return tip + Point{x, y} * k; };
  const Shape finger = segment(at(0.f, 4.f), at(1.5f, 24.f), 11.f * k);
  const Shape palm = roundedRect({tip.x - 6.f * k, tip.y + 19.f * k, tip.x + 22.f * k, tip.y + 44.f * k}, 9.f * k);
  const Shape knuckles =
      unite({circle(at(10.f, 21.f), 6.f * k), circle(at(16.5f, 23.f), 5.5f * k), circle(at(21.f, 26.f), 4.8f * k)});
  const Shape thumb = segment(at(-8.f, 27.f), at(-1.f, 34.f), 9.5f * k);
  const Shape hand = smoothUnite(unite(finger, palm), unite(knuckles, thumb), 3.f * k);
  const Shape cuff =
      rotated(roundedRect({tip.x - 7.f * k, tip.y + 42.f * k, tip.x + 24.f * k, tip.y + 54.f * k}, 4.f * k),
              at(8.f, 48.f), -0.08f);
  const Shape whole = unite(hand, cuff);
  dropShadow(c, whole, 0.3f, 4.f, {1.5f, 2.5f});
  c.fill(grow(whole, 1.8f), kOutline);
  c.fill(cuff, vertical(cuff.bounds(), hex(0x5AA9FF), hex(0x2F6FE0)));
  c.fill(hand, vertical(hand.bounds(), hex(0xFFE2C4), hex(0xF7B98A)));
  // Creases between the folded fingers and the nail.
  c.fill(segment(at(13.2f, 20.f), at(13.5f, 26.f), 1.1f * k), hex(0xC98455));
  c.fill(segment(at(19.f, 23.f), at(19.2f, 28.f), 1.1f * k), hex(0xC98455));
  c.fill(roundedRect({tip.x - 3.f * k, tip.y + 1.5f * k, tip.x + 3.5f * k, tip.y + 8.f * k}, 3.f * k), hex(0xFFF3E8));
}

// A small four-pointed twinkle.
void paintTwinkle(Canvas2D& c, Point at, float size, Color colour) {
  c.fill(star(at, size, size * 0.28f, 4, 0.f), colour);
}

}  // namespace

void paintSwipePicture(Canvas2D& c) {
  paintTile(c, {5.f, 36.f, 45.f, 64.f}, 7.f, kTileFace, kTileSide);
  paintTile(c, {55.f, 36.f, 95.f, 64.f}, 7.f, hex(0xBFF0D8), hex(0x45B58A));
  // The swipe: a curved arrow from the finger's tile over to the next one.
  const Shape trail = curve({24.f, 28.f}, {48.f, 4.f}, {70.f, 19.f}, 7.f);
  const Shape head = polygon({{66.f, 9.f}, {83.f, 26.f}, {62.f, 29.f}});
  paintArrow(c, unite(trail, head), hex(0xFFFFFF), hex(0xD8E4FF));
  // The touch: a ring where the finger presses, and motion marks behind it.
  c.fill(ring({25.f, 48.f}, 6.5f, 2.2f), grey(1.f, 0.85f));
  for (int i = 0; i < 3; ++i) {
    const float y = 44.f + 5.5f * static_cast<float>(i);
    const float x = 4.f + 2.5f * static_cast<float>(i);
    c.fill(segment({x, y}, {x + 8.f, y}, 2.2f), grey(1.f, 0.85f));
  }
  paintHand(c, {25.f, 47.f}, 0.85f);
}

void paintWeightsPicture(Canvas2D& c) {
  // Three tiles getting heavier from left to right: darker faces, more dots.
  const Color faces[3] = {hex(0xFFF1C9), hex(0xFFC96B), hex(0xF27D52)};
  const Color sides[3] = {hex(0xE0B86A), hex(0xD98A2B), hex(0xB44A2A)};
  const Color pips[3] = {hex(0x8A5A22), hex(0x7A3D10), hex(0x5A1A0E)};
  for (int i = 0; i < 3; ++i) {
    const float x = 4.f + 32.f * static_cast<float>(i);
    const Box face{x, 34.f, x + 28.f, 62.f};
    paintTile(c, face, 6.f + 3.f * static_cast<float>(i), faces[i], sides[i]);
    paintPips(c, face, i + 1, pips[i]);
  }
  // Twinkles of lightness above the first.
  paintTwinkle(c, {10.f, 24.f}, 5.f, hex(0xFFFFFF));
  paintTwinkle(c, {20.f, 17.f}, 3.5f, hex(0xFFF2A8));
}

void paintEnergyPicture(Canvas2D& c) {
  // The energy bar: a track, its fill, and the three star marks above the thresholds.
  const Box track{20.f, 50.f, 96.f, 72.f};
  const Shape trackShape = roundedRect(track, 11.f);
  dropShadow(c, trackShape, 0.3f, 4.f, {0.f, 2.f});
  c.fill(grow(trackShape, 2.f), kOutline);
  c.fill(trackShape, vertical(track, hex(0x1B2459), hex(0x2D3A80)));
  const Box filled{track.x0 + 3.f, track.y0 + 3.f, 72.f, track.y1 - 3.f};
  const Shape fillShape = roundedRect(filled, 8.f);
  c.fill(fillShape, Paint::linear({filled.x0, 0.f}, {filled.x1, 0.f},
                                  {{0.f, hex(0xFFD23F)}, {0.55f, hex(0x9BE15D)}, {1.f, hex(0x4CD964)}}));
  c.fill(roundedRect({filled.x0 + 4.f, filled.y0 + 2.f, filled.x1 - 4.f, filled.y0 + 6.f}, 2.f), grey(1.f, 0.5f));
  // Threshold ticks and their stars: the two the fill still reaches are lit.
  const float marks[3] = {46.f, 64.f, 84.f};
  for (float mark : marks) {
    c.fill(segment({mark, track.y0 + 4.f}, {mark, track.y1 - 4.f}, 1.8f), grey(1.f, 0.6f));
    paintStar(c, {mark, 33.f}, 11.f, mark < filled.x1);
  }
  // The lightning badge at the bar's start.
  const Shape badge = circle({19.f, 61.f}, 15.f);
  dropShadow(c, badge, 0.3f, 4.f, {0.f, 2.f});
  c.fill(grow(badge, 2.f), kOutline);
  c.fill(badge, Paint::radial({15.f, 56.f}, 19.f, hex(0x7BE495), hex(0x1E9E5A)));
  const Shape bolt = boltShape({19.f, 61.f}, 20.f);
  c.fill(grow(bolt, 1.4f), hex(0x0F5A32));
  c.fill(bolt, vertical(bolt.bounds(), hex(0xFFF7B0), hex(0xFFC21A)));
}

void paintStarsPicture(Canvas2D& c) {
  paintStar(c, {21.f, 60.f}, 18.f, true);
  paintStar(c, {79.f, 60.f}, 18.f, false);
  paintStar(c, {50.f, 46.f}, 25.f, true);
  paintTwinkle(c, {30.f, 22.f}, 5.f, hex(0xFFF6B0));
  paintTwinkle(c, {72.f, 20.f}, 3.5f, hex(0xFFFFFF));
  paintTwinkle(c, {12.f, 36.f}, 3.f, hex(0xFFFFFF));
}

void paintHolesPicture(Canvas2D& c) {
  // A three by three board whose middle tile is missing.
  constexpr float kStep = 28.f;
  constexpr float kSize = 24.f;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const Box face{9.f + kStep * static_cast<float>(col), 8.f + kStep * static_cast<float>(row),
                     9.f + kStep * static_cast<float>(col) + kSize, 8.f + kStep * static_cast<float>(row) + kSize};
      if (row == 1 && col == 1) {
        // The hole: a dark pit with its far wall lit and a few stars of depth.
        const Shape pit = roundedRect({face.x0, face.y0, face.x1, face.y1 + 5.f}, 5.f);
        c.fill(grow(pit, 1.2f), kOutline);
        c.fill(pit, vertical(pit.bounds(), hex(0x0B0F2E), hex(0x1E2A66)));
        c.fill(intersect(pit, rect({face.x0, face.y0, face.x1, face.y0 + 6.f})), hex(0x3A477F));
        paintTwinkle(c, {face.x0 + 8.f, face.y0 + 14.f}, 2.5f, grey(1.f, 0.8f));
        paintTwinkle(c, {face.x0 + 17.f, face.y0 + 20.f}, 1.8f, grey(1.f, 0.6f));
        continue;
      }
      paintTile(c, face, 5.f, kTileFace, kTileSide);
    }
  }
}

void paintForcedPicture(Canvas2D& c) {
  const Box face{10.f, 22.f, 90.f, 74.f};
  paintTile(c, face, 10.f, hex(0xCFE8FF), hex(0x5B8FD9));
  // The only way off this tile: a bold arrow to the right, and faded stops on the other sides.
  const Shape arrow = grow(arrowShape({24.f, 48.f}, {78.f, 48.f}, 12.f, 30.f, 20.f), 1.5f);
  dropShadow(c, arrow, 0.25f, 3.f, {0.f, 2.f});
  c.fill(grow(arrow, 2.f), hex(0x9A3B00));
  c.fill(arrow, vertical(arrow.bounds(), hex(0xFFC24D), hex(0xFF7A1A)));
  c.fill(intersect(arrow, rect({0.f, 0.f, 100.f, 45.f})), grey(1.f, 0.3f));
  for (const Point& p : {Point{50.f, 28.5f}, Point{50.f, 67.5f}, Point{16.5f, 48.f}}) {
    c.fill(circle(p, 2.4f), hex(0x5B8FD9, 0.7f));
  }
}

void paintZoomPicture(Canvas2D& c) {
  // The board seen whole from above: three rows of tiles, the character's tile and the star's.
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      const float x = 27.f + 16.f * static_cast<float>(col);
      const float y = 27.f + 16.f * static_cast<float>(row);
      const bool start = row == 2 && col == 0;
      const bool goal = row == 0 && col == 2;
      paintTile(c, {x, y, x + 14.f, y + 12.f}, 3.f, goal ? hex(0xFFE14D) : start ? hex(0xBFF0D8) : kTileFace,
                goal ? hex(0xC9A200) : start ? hex(0x45B58A) : kTileSide);
    }
  paintStar(c, {66.f, 32.f}, 6.f, true);
  c.fill(circle({34.f, 65.f}, 4.f), hex(0x2F6FE0));
  // Two fingers pinching toward the middle.
  for (const auto& [from, to] : {std::pair{Point{9.f, 9.f}, Point{23.f, 23.f}}, std::pair{Point{91.f, 91.f}, Point{77.f, 77.f}}})
    paintArrow(c, arrowShape(from, to, 5.f, 14.f, 9.f), hex(0xFFFFFF), hex(0xD8E4FF));
}

void paintNightPicture(Canvas2D& c) {
  const Shape sky = roundedRect({3.f, 3.f, 97.f, 97.f}, 16.f);
  dropShadow(c, sky, 0.3f, 4.f, {0.f, 2.f});
  c.fill(sky, vertical(sky.bounds(), hex(0x141C4A), hex(0x2B3C86)));
  // The moon with its glow.
  c.fillSoft(intersect(sky, circle({68.f, 28.f}, 18.f)), Paint::solid(hex(0xFFE27A, 0.35f)), 14.f);
  const Shape moon = subtract(circle({68.f, 28.f}, 15.f), circle({76.f, 22.f}, 12.f));
  c.fill(moon, vertical(moon.bounds(), hex(0xFFF3B0), hex(0xFFCF4A)));
  c.fill(circle({61.f, 34.f}, 2.f), hex(0xE8B23A, 0.6f));
  c.fill(circle({64.f, 40.f}, 1.3f), hex(0xE8B23A, 0.6f));
  // Stars.
  const Point stars[] = {{18.f, 18.f}, {34.f, 30.f}, {45.f, 14.f}, {86.f, 48.f}, {14.f, 44.f}, {50.f, 40.f}};
  const float sizes[] = {4.f, 2.5f, 3.2f, 2.6f, 2.f, 1.8f};
  for (int i = 0; i < 6; ++i) paintTwinkle(c, stars[i], sizes[i], i % 2 == 0 ? hex(0xFFFFFF) : hex(0xFFF2A8));
  // Dim tiles, one of them lit by a small light.
  const Color face = hex(0x4C5B96);
  const Color side = hex(0x27326A);
  paintTile(c, {9.f, 62.f, 33.f, 80.f}, 5.f, face, side);
  paintTile(c, {38.f, 62.f, 62.f, 80.f}, 5.f, hex(0xFFE6A8), kTileSide);
  paintTile(c, {67.f, 62.f, 91.f, 80.f}, 5.f, face, side);
  c.fillSoft(ellipse({50.f, 70.f}, 20.f, 13.f), Paint::solid(hex(0xFFE9A0, 0.25f)), 10.f);
}

void paintTimerPicture(Canvas2D& c) {
  const Point centre{50.f, 56.f};
  const float r = 36.f;
  const Shape knob = roundedRect({43.f, 6.f, 57.f, 14.f}, 3.f);
  const Shape stem = rect({47.f, 12.f, 53.f, 20.f});
  const Shape side = rotated(roundedRect({47.f, 12.f, 55.f, 20.f}, 2.5f), centre, 0.8f);
  const Shape body = circle(centre, r);
  const Shape whole = unite({knob, stem, side, body});
  dropShadow(c, whole, 0.3f, 4.f, {0.f, 2.5f});
  c.fill(grow(whole, 2.f), kOutline);
  c.fill(unite({knob, stem, side}), vertical({40.f, 6.f, 60.f, 20.f}, hex(0xFF8A8A), hex(0xD93B4A)));
  c.fill(body, vertical(body.bounds(), hex(0xFF7070), hex(0xD0263A)));
  const Shape dial = circle(centre, r - 6.f);
  c.fill(dial, vertical(dial.bounds(), hex(0xFFFFFF), hex(0xE4EAF6)));
  // Time left: a slice of the dial running clockwise from the top.
  const float left = 0.62f;
  c.fill(pie(centre, r - 9.f, -kPi / 2.f, 2.f * kPi * left),
         Paint::radial(centre, r - 9.f, hex(0xFFD27A), hex(0xFFA53A)));
  for (int i = 0; i < 12; ++i) {
    const float a = static_cast<float>(i) * kPi / 6.f;
    const Point dir{std::cos(a), std::sin(a)};
    const float inner = i % 3 == 0 ? r - 14.f : r - 11.f;
    c.fill(segment(centre + dir * inner, centre + dir * (r - 8.5f), i % 3 == 0 ? 2.6f : 1.6f), kOutline);
  }
  const float hand = -kPi / 2.f + 2.f * kPi * left;
  c.fill(segment(centre, centre + Point{std::cos(hand), std::sin(hand)} * (r - 12.f), 3.f), kOutline);
  c.fill(circle(centre, 4.f), kOutline);
  c.fill(circle(centre + Point{-0.8f, -0.8f}, 1.5f), grey(1.f, 0.8f));
  c.fill(intersect(ring(centre, r - 3.f, 1.8f), rect({0.f, 0.f, 44.f, 44.f})), grey(1.f, 0.6f));
}

void paintPowerUpsPicture(Canvas2D& c) {
  paintPowerUp(c, PowerUpIcon::Kill, {27.f, 27.f}, 22.f);
  paintPowerUp(c, PowerUpIcon::Light, {73.f, 27.f}, 22.f);
  paintPowerUp(c, PowerUpIcon::Weight, {27.f, 73.f}, 22.f);
  paintPowerUp(c, PowerUpIcon::Time, {73.f, 73.f}, 22.f);
}

}  // namespace app::paint::kit
