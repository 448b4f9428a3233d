// The tint masks: pictures shaded in near-white that the widget colour colours. Their darker parts
// keep a slight warmth, so a yellow tint gives gold with orange edges rather than flat yellow.

#include <cmath>
#include <vector>

#include "app/paint/SpriteKit.h"

namespace app::paint::kit {

namespace {

constexpr Color kEdgeWarm{0.72f, 0.57f, 0.43f, 1.f};
constexpr Color kEdge{0.55f, 0.55f, 0.58f, 1.f};

// A top-to-bottom gradient over a box that stays flat between the heights `flatFrom` and
// `flatTo` (in the picture's units), at the mean of its two ends. A nine-sliced picture stretches
// or squeezes its middle rows to fit the widget's height; kept flat, they look the same at any
// height, where a gradient running through them would be squeezed into a visible step on a widget
// lower than the picture.
Paint verticalWithFlatMiddle(const Box& box, Color top, Color bottom, float flatFrom, float flatTo) {
  const float h = box.y1 - box.y0;
  const Color mid{(top.r + bottom.r) * 0.5f, (top.g + bottom.g) * 0.5f, (top.b + bottom.b) * 0.5f,
                  (top.a + bottom.a) * 0.5f};
  return Paint::linear({box.x0, box.y0}, {box.x0, box.y1},
                       {{0.f, top}, {(flatFrom - box.y0) / h, mid}, {(flatTo - box.y0) / h, mid}, {1.f, bottom}});
}

}  // namespace

void paintStarMask(Canvas2D& c) {
  const Point centre{50.f, 53.f};
  const float radius = 47.f;
  const Shape body = roundStar(centre, radius);
  dropShadow(c, body, 0.3f, 5.f, {0.f, 2.5f});
  // Gold of its own: the game shows an earned star white (untinted) and a missing one grey or black.
  c.fill(body, Color{0.78f, 0.42f, 0.02f, 1.f});
  const Shape inner = grow(body, -4.2f);
  c.fill(inner, vertical(body.bounds(), {1.f, 0.93f, 0.42f, 1.f}, {1.f, 0.69f, 0.08f, 1.f}));
  for (int i = 0; i < 5; ++i) {
    const float a = -kPi / 2.f + static_cast<float>(i) * 2.f * kPi / 5.f;
    const Point tip = centre + Point{std::cos(a), std::sin(a)} * (radius * 1.2f);
    const Point notch = centre + Point{std::cos(a + kPi / 5.f), std::sin(a + kPi / 5.f)} * (radius * 0.7f);
    c.fill(intersect(inner, polygon({centre, tip, notch})), Color{0.62f, 0.40f, 0.22f, 0.16f});
  }
  const Point shineAt = centre + Point{-10.f, -15.f};
  c.fill(intersect(inner, rotated(ellipse(shineAt, 10.f, 5.5f), shineAt, -0.9f)), grey(1.f, 0.9f));
  c.fill(circle(centre + Point{-19.f, -4.f}, 2.2f), grey(1.f, 0.8f));
}

void paintCoinMask(Canvas2D& c) {
  const Point centre{50.f, 50.f};
  const Shape coin = circle(centre, 46.f);
  dropShadow(c, coin, 0.3f, 5.f, {0.f, 2.5f});
  c.fill(coin, kEdgeWarm);
  // A raised rim lit from the top left around a sunken face.
  const Shape rim = circle(centre, 43.f);
  c.fill(rim, diagonal(rim.bounds(), {1.f, 1.f, 0.97f, 1.f}, {0.80f, 0.68f, 0.55f, 1.f}));
  const Shape groove = circle(centre, 34.f);
  c.fill(groove, diagonal(groove.bounds(), {0.78f, 0.66f, 0.52f, 1.f}, {1.f, 0.98f, 0.92f, 1.f}));
  const Shape face = circle(centre, 31.5f);
  c.fill(face, diagonal(face.bounds(), {0.98f, 0.94f, 0.86f, 1.f}, {0.90f, 0.82f, 0.72f, 1.f}));
  // An embossed star: its shadow to the lower right, its light edge to the upper left.
  const Shape emblem = roundStar(centre + Point{0.f, 1.5f}, 21.f);
  c.fill(translated(emblem, {1.2f, 1.8f}), Color{0.62f, 0.46f, 0.32f, 0.8f});
  c.fill(translated(emblem, {-0.8f, -0.8f}), grey(1.f));
  c.fill(emblem, vertical(emblem.bounds(), {1.f, 0.98f, 0.93f, 1.f}, {0.90f, 0.82f, 0.72f, 1.f}));
  // The shine across the rim.
  const Shape shine = intersect(subtract(rim, groove), rotated(ellipse({31.f, 24.f}, 18.f, 6.f), {31.f, 24.f}, -0.75f));
  c.fill(shine, grey(1.f, 0.9f));
  c.fill(star({72.f, 22.f}, 7.f, 1.6f, 4, 0.f), grey(1.f, 0.95f));
}

void paintHeartMask(Canvas2D& c) {
  const Shape heart = heartShape({50.f, 91.f}, 92.f);
  dropShadow(c, heart, 0.3f, 5.f, {0.f, 2.5f});
  c.fill(heart, grey(0.45f));
  const Shape inner = grow(heart, -4.f);
  c.fill(inner, vertical(heart.bounds(), grey(0.92f), grey(0.66f)));
  // A glossy lobe highlight and a small sparkle: the only parts lighter than the body.
  const Point shineAt{30.f, 30.f};
  c.fill(intersect(inner, rotated(ellipse(shineAt, 11.f, 6.5f), shineAt, -0.75f)), grey(1.f));
  c.fill(circle({44.f, 24.f}, 2.6f), grey(1.f, 0.9f));
  // A soft darker band along the lower edge gives volume.
  c.fill(intersect(inner, outline(grow(heart, -4.f), 7.f)),
         Paint::linear({50.f, 50.f}, {50.f, 92.f}, grey(0.f, 0.f), grey(0.f, 0.16f)));
}

void paintButtonMask(Canvas2D& c) {
  // A pressable slab: the face over a darker lip, on a soft shadow. Everything varies only
  // vertically between x = 30 and x = 70, and not at all between y = 35 and y = 65, so the middle
  // stretches cleanly both ways.
  const Box faceBox{3.f, 3.f, 97.f, 88.f};
  const Box lipBox{3.f, 10.f, 97.f, 95.f};
  const float radius = 22.f;
  const Shape face = roundedRect(faceBox, radius);
  const Shape lip = roundedRect(lipBox, radius);
  c.shadow(roundedRect({3.f, 12.f, 97.f, 96.f}, radius), grey(0.f, 0.35f), 4.f);
  c.fill(grow(unite(face, lip), 1.2f), grey(0.42f));
  c.fill(lip, verticalWithFlatMiddle(lipBox, grey(0.66f), grey(0.56f), 30.f, 70.f));
  c.fill(face, verticalWithFlatMiddle(faceBox, grey(1.f), grey(0.84f), 30.f, 70.f));
  // The gloss on the upper part fades out before the middle of the face.
  const Shape gloss = roundedRect({9.f, 7.f, 91.f, 40.f}, 16.f);
  c.fill(gloss, Paint::linear({0.f, 7.f}, {0.f, 29.f}, grey(1.f, 0.55f), grey(1.f, 0.f)));
  const Shape rim = outline(grow(face, -2.2f), 1.6f);
  c.fill(intersect(rim, rect({0.f, 0.f, 100.f, 26.f})), grey(1.f, 0.9f));
}

void paintPanelMask(Canvas2D& c) {
  const Box box{4.f, 3.f, 96.f, 95.f};
  const float radius = 16.f;
  const Shape panel = roundedRect(box, radius);
  c.shadow(translated(panel, {0.f, 1.5f}), grey(0.f, 0.4f), 5.f);
  c.fill(panel, grey(0.58f));
  const Shape body = grow(panel, -2.5f);
  c.fill(body, verticalWithFlatMiddle(box, grey(1.f), grey(0.96f), 25.f, 75.f));
  // The inner body a shade darker, leaving a light rim inside the edge.
  const Shape inner = grow(panel, -5.5f);
  c.fill(inner, verticalWithFlatMiddle(box, grey(0.86f), grey(0.8f), 25.f, 75.f));
  c.fill(intersect(outline(grow(panel, -6.5f), 0.8f), rect({0.f, 0.f, 100.f, 24.f})), grey(1.f, 0.35f));
}

// A round badge: a disc with a light rim, as a count of news sits on.
void paintDotMask(Canvas2D& c) {
  const Shape disc = circle({50.f, 50.f}, 44.f);
  c.fill(disc, grey(0.78f));
  c.fill(circle({50.f, 50.f}, 38.f), vertical(disc.bounds(), grey(1.f), grey(0.86f)));
}

void paintRingMask(Canvas2D& c) {
  const Point centre{50.f, 50.f};
  const Shape band = ring(centre, 40.f, 16.f);
  c.fill(band, grey(0.52f));
  const Shape inner = ring(centre, 40.f, 12.f);
  c.fill(inner, vertical(band.bounds(), grey(1.f), grey(0.82f)));
  c.fill(intersect(ring(centre, 44.f, 1.6f), rect({0.f, 0.f, 100.f, 40.f})), grey(1.f, 0.7f));
}

void paintSpinnerMask(Canvas2D& c) {
  // Twelve dots round the clock, growing and brightening towards the head at the top: rotating the
  // sprite clockwise makes the head lead.
  const Point centre{50.f, 50.f};
  constexpr int kDots = 12;
  for (int i = 0; i < kDots; ++i) {
    const float t = static_cast<float>(i + 1) / static_cast<float>(kDots);
    const float a = -kPi / 2.f + 2.f * kPi * t;
    const Point at = centre + Point{std::cos(a), std::sin(a)} * 38.f;
    const Shape dot = circle(at, 3.5f + 5.f * t);
    c.fill(dot, vertical(dot.bounds(), grey(1.f, 0.2f + 0.8f * t), grey(0.85f, 0.2f + 0.8f * t)));
  }
}

// A star not earned: the same shape as an outline over a faint dark fill, so that it reads as a
// place for a star still to win rather than a black one.
void paintEmptyStarMask(Canvas2D& c) {
  const Point centre{50.f, 53.f};
  const Shape body = roundStar(centre, 47.f);
  c.fill(body, grey(0.f, 0.32f));
  c.fill(outline(grow(body, -3.f), 6.f), grey(1.f));
}

void paintLockMask(Canvas2D& c) {
  const Shape shackle = unite({arc({50.f, 38.f}, 17.f, 9.f, kPi, kPi), segment({33.f, 38.f}, {33.f, 52.f}, 9.f),
                               segment({67.f, 38.f}, {67.f, 52.f}, 9.f)});
  const Box bodyBox{18.f, 46.f, 82.f, 93.f};
  const Shape body = roundedRect(bodyBox, 11.f);
  const Shape whole = unite(shackle, body);
  dropShadow(c, whole);
  c.fill(grow(whole, 2.f), kEdge);
  c.fill(shackle, vertical(shackle.bounds(), grey(0.95f), grey(0.72f)));
  c.fill(body, vertical(bodyBox, grey(1.f), grey(0.82f)));
  c.fill(intersect(outline(grow(body, -2.5f), 1.5f), rect({0.f, 0.f, 100.f, 60.f})), grey(1.f, 0.9f));
  const Shape keyhole = unite(circle({50.f, 64.f}, 6.5f), roundedRect({46.5f, 64.f, 53.5f, 81.f}, 3.f));
  c.fill(translated(keyhole, {0.f, 1.2f}), grey(1.f));
  c.fill(keyhole, grey(0.36f));
}

void paintGearMask(Canvas2D& c) {
  const Point centre{50.f, 50.f};
  std::vector<Shape> teeth;
  constexpr int kTeeth = 8;
  for (int i = 0; i < kTeeth; ++i) {
    const float a = static_cast<float>(i) * 2.f * kPi / kTeeth;
    teeth.push_back(rotated(roundedRect({43.f, 4.f, 57.f, 30.f}, 4.f), centre, a));
  }
  const Shape gear = subtract(smoothUnite(circle(centre, 33.f), unite(teeth), 5.f), circle(centre, 13.f));
  dropShadow(c, gear);
  c.fill(grow(gear, 1.8f), kEdge);
  c.fill(gear, vertical(gear.bounds(), grey(1.f), grey(0.8f)));
  c.fill(ring(centre, 23.f, 2.4f), grey(0.62f, 0.55f));
  c.fill(intersect(ring(centre, 14.6f, 1.6f), rect({0.f, 50.f, 100.f, 100.f})), grey(1.f, 0.8f));
}

void paintPauseMask(Canvas2D& c) {
  const Shape bars = unite(roundedRect({24.f, 16.f, 43.f, 84.f}, 7.f), roundedRect({57.f, 16.f, 76.f, 84.f}, 7.f));
  dropShadow(c, bars);
  c.fill(grow(bars, 1.8f), kEdge);
  c.fill(bars, vertical(bars.bounds(), grey(1.f), grey(0.84f)));
  c.fill(intersect(outline(grow(bars, -2.2f), 1.4f), rect({0.f, 0.f, 100.f, 40.f})), grey(1.f, 0.9f));
}

// Two joined quavers: the music switch.
void paintNoteMask(Canvas2D& c) {
  const Shape heads = unite(rotated(ellipse({30.f, 76.f}, 13.f, 9.5f), {30.f, 76.f}, -0.35f),
                            rotated(ellipse({72.f, 68.f}, 13.f, 9.5f), {72.f, 68.f}, -0.35f));
  const Shape stems = unite(segment({41.f, 74.f}, {41.f, 22.f}, 7.f), segment({83.f, 66.f}, {83.f, 14.f}, 7.f));
  const Shape beam = polygon({{37.5f, 16.f}, {86.5f, 6.f}, {86.5f, 20.f}, {37.5f, 30.f}});
  const Shape note = unite({heads, stems, beam});
  dropShadow(c, note);
  c.fill(grow(note, 1.8f), kEdge);
  c.fill(note, vertical(note.bounds(), grey(1.f), grey(0.82f)));
}

// A loudspeaker with two sound waves: the sound switch.
void paintSpeakerMask(Canvas2D& c) {
  const Shape box = roundedRect({10.f, 36.f, 30.f, 64.f}, 3.f);
  const Shape cone = polygon({{26.f, 38.f}, {52.f, 16.f}, {52.f, 84.f}, {26.f, 62.f}});
  const Shape waves = unite(arc({50.f, 50.f}, 17.f, 7.f, -0.8f, 1.6f), arc({50.f, 50.f}, 33.f, 7.f, -0.85f, 1.7f));
  const Shape speaker = unite({box, cone, waves});
  dropShadow(c, speaker);
  c.fill(grow(speaker, 1.8f), kEdge);
  c.fill(speaker, vertical(speaker.bounds(), grey(1.f), grey(0.82f)));
}

}  // namespace app::paint::kit
