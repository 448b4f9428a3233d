// The three enemies as friendly flat icons, in the colours they have on the board: the brown
// bunny, purple Zoe and the blue-grey elephant.

#include <cmath>
#include <vector>

#include "app/paint/SpriteKit.h"

namespace app::paint::kit {

namespace {

constexpr Color kInk = hex(0x2A2350);

// A cartoon eye: dark oval, two glints.
void paintEye(Canvas2D& c, Point at, float size) {
  c.fill(ellipse(at, size * 0.8f, size), kInk);
  c.fill(circle(at + Point{-0.3f, -0.4f} * size, size * 0.32f), grey(1.f));
  c.fill(circle(at + Point{0.3f, 0.35f} * size, size * 0.14f), grey(1.f, 0.8f));
}

void paintBlush(Canvas2D& c, Point at, float rx, float ry) {
  c.fillSoft(ellipse(at, rx, ry), Paint::solid(hex(0xFF6F91, 0.45f)), 3.f);
}

}  // namespace

void paintBunny(Canvas2D& c) {
  // The caramel brown of the bunny on the board, so the hints show the enemy the player meets.
  const Color fur = hex(0xE0A06A);
  const Color furShade = hex(0xB8743F);
  const Color pink = hex(0xFFA8C0);
  const Shape earL = rotated(ellipse({35.f, 27.f}, 9.5f, 24.f), {35.f, 45.f}, -0.22f);
  const Shape earR = rotated(ellipse({65.f, 27.f}, 9.5f, 24.f), {65.f, 45.f}, 0.22f);
  const Shape head = ellipse({50.f, 64.f}, 32.f, 27.f);
  const Shape whole = smoothUnite(head, unite(earL, earR), 6.f);
  dropShadow(c, whole, 0.3f, 5.f, {0.f, 2.5f});
  c.fill(grow(whole, 2.2f), kInk);
  c.fill(whole, vertical(whole.bounds(), fur, furShade));
  c.fill(rotated(ellipse({35.f, 28.f}, 4.8f, 17.f), {35.f, 45.f}, -0.22f),
         vertical({30.f, 10.f, 40.f, 45.f}, pink, hex(0xFF8FB0)));
  c.fill(rotated(ellipse({65.f, 28.f}, 4.8f, 17.f), {65.f, 45.f}, 0.22f),
         vertical({60.f, 10.f, 70.f, 45.f}, pink, hex(0xFF8FB0)));
  // The muzzle, a little lighter.
  c.fill(ellipse({50.f, 75.f}, 15.f, 10.f), grey(1.f, 0.9f));
  paintEye(c, {37.f, 61.f}, 5.f);
  paintEye(c, {63.f, 61.f}, 5.f);
  paintBlush(c, {27.f, 72.f}, 6.f, 3.5f);
  paintBlush(c, {73.f, 72.f}, 6.f, 3.5f);
  // Nose, mouth and the two front teeth.
  const Shape nose = grow(polygon({{45.f, 68.f}, {55.f, 68.f}, {50.f, 73.f}}), 1.4f);
  c.fill(nose, hex(0xFF6F91));
  c.fill(roundedRect({45.6f, 77.f, 54.4f, 85.f}, 1.8f), kInk);
  c.fill(roundedRect({46.6f, 77.f, 49.6f, 84.f}, 1.f), grey(1.f));
  c.fill(roundedRect({50.4f, 77.f, 53.4f, 84.f}, 1.f), grey(1.f));
  c.fill(curve({43.f, 75.f}, {47.f, 79.f}, {50.f, 74.f}, 1.8f), kInk);
  c.fill(curve({50.f, 74.f}, {53.f, 79.f}, {57.f, 75.f}, 1.8f), kInk);
  // Whiskers.
  for (float side : {-1.f, 1.f}) {
    c.fill(segment({50.f + side * 17.f, 73.f}, {50.f + side * 29.f, 70.f}, 1.2f), hex(0x8C7FA0));
    c.fill(segment({50.f + side * 17.f, 77.f}, {50.f + side * 29.f, 78.f}, 1.2f), hex(0x8C7FA0));
  }
  c.fill(rotated(ellipse({30.f, 48.f}, 6.f, 3.f), {30.f, 48.f}, -0.6f), grey(1.f, 0.9f));
}

void paintZoe(Canvas2D& c) {
  // A round purple creature with soft spikes all around and a tuft on top.
  const Point centre{50.f, 56.f};
  const Shape spikes = grow(star(centre, 40.f, 29.f, 12, -kPi / 2.f), 2.5f);
  const Shape tuft = unite(grow(polygon({{44.f, 22.f}, {50.f, 3.f}, {54.f, 22.f}}), 1.5f),
                           grow(polygon({{54.f, 22.f}, {66.f, 8.f}, {62.f, 26.f}}), 1.5f));
  const Shape body = smoothUnite(spikes, tuft, 4.f);
  dropShadow(c, body, 0.3f, 5.f, {0.f, 2.5f});
  c.fill(grow(body, 2.2f), hex(0x2C0E5C));
  c.fill(body, Paint::radial(centre + Point{-8.f, -12.f}, 48.f, hex(0xD9A6FF), hex(0x7B2FD0)));
  // Belly and feet.
  c.fill(ellipse(centre + Point{0.f, 14.f}, 19.f, 14.f), hex(0xE9CCFF, 0.9f));
  for (float side : {-1.f, 1.f}) {
    const Shape foot = ellipse({50.f + side * 15.f, 93.f}, 9.f, 5.f);
    c.fill(grow(foot, 2.f), hex(0x2C0E5C));
    c.fill(foot, hex(0x9D50E8));
  }
  // Two big eyes with white sclera.
  for (float side : {-1.f, 1.f}) {
    const Point at = centre + Point{side * 12.f, -6.f};
    const Shape white = ellipse(at, 9.f, 10.f);
    c.fill(grow(white, 1.6f), hex(0x2C0E5C));
    c.fill(white, vertical(white.bounds(), grey(1.f), hex(0xE6DAF5)));
    paintEye(c, at + Point{side * 1.5f, 1.5f}, 5.f);
  }
  // Eyebrows, a grin and one little fang.
  c.fill(curve({32.f, 42.f}, {37.f, 37.f}, {43.f, 40.f}, 2.4f), hex(0x2C0E5C));
  c.fill(curve({57.f, 40.f}, {63.f, 37.f}, {68.f, 42.f}, 2.4f), hex(0x2C0E5C));
  const Shape mouth = intersect(ellipse(centre + Point{0.f, 8.f}, 11.f, 7.f), rect({30.f, centre.y + 8.f, 70.f, 80.f}));
  c.fill(grow(mouth, 1.f), hex(0x2C0E5C));
  c.fill(intersect(mouth, circle(centre + Point{0.f, 19.f}, 7.f)), hex(0xFF6F91));
  c.fill(grow(polygon({centre + Point{3.f, 8.f}, centre + Point{8.f, 8.f}, centre + Point{5.5f, 13.f}}), 0.6f),
         grey(1.f));
  paintBlush(c, centre + Point{-22.f, 6.f}, 5.f, 3.f);
  paintBlush(c, centre + Point{22.f, 6.f}, 5.f, 3.f);
  c.fill(rotated(ellipse({30.f, 36.f}, 6.f, 3.f), {30.f, 36.f}, -0.7f), grey(1.f, 0.55f));
}

void paintElephant(Canvas2D& c) {
  const Color skin = hex(0xAFC0E0);
  const Color skinDark = hex(0x7F92BE);
  const Color earInner = hex(0xF7B7CB);
  const Shape earL = ellipse({21.f, 46.f}, 19.f, 23.f);
  const Shape earR = ellipse({79.f, 46.f}, 19.f, 23.f);
  const Shape head = ellipse({50.f, 48.f}, 27.f, 26.f);
  // The trunk hangs down and curls up to the right at its end.
  const Shape trunk = unite(curve({50.f, 58.f}, {47.f, 80.f}, {60.f, 86.f}, 13.f, 20),
                            curve({60.f, 86.f}, {69.f, 88.f}, {68.f, 78.f}, 9.f, 12));
  const Shape whole = unite({earL, earR, smoothUnite(head, trunk, 6.f)});
  dropShadow(c, whole, 0.3f, 5.f, {0.f, 2.5f});
  c.fill(grow(whole, 2.2f), kInk);
  // Ears behind the head, each with its pink inside.
  for (const Shape& ear : {earL, earR}) c.fill(ear, vertical(ear.bounds(), skin, skinDark));
  c.fill(ellipse({22.f, 47.f}, 12.f, 15.f), earInner);
  c.fill(ellipse({78.f, 47.f}, 12.f, 15.f), earInner);
  const Shape face = smoothUnite(head, trunk, 6.f);
  c.fill(grow(face, 2.2f), kInk);
  c.fill(face, vertical({0.f, 22.f, 100.f, 90.f}, hex(0xC4D2EE), skinDark));
  // Trunk wrinkles.
  for (float y : {66.f, 72.f, 78.f}) c.fill(curve({43.f, y}, {49.f, y + 2.f}, {55.f, y}, 1.3f), hex(0x6B7DA8));
  // Tusks beside the trunk.
  c.fill(grow(curve({39.f, 62.f}, {36.f, 70.f}, {31.f, 72.f}, 4.f), 0.8f), kInk);
  c.fill(curve({39.f, 62.f}, {36.f, 70.f}, {31.f, 72.f}, 4.f), hex(0xFFFDF5));
  c.fill(grow(curve({61.f, 62.f}, {64.f, 70.f}, {69.f, 71.f}, 4.f), 0.8f), kInk);
  c.fill(curve({61.f, 62.f}, {64.f, 70.f}, {69.f, 71.f}, 4.f), hex(0xFFFDF5));
  paintEye(c, {39.f, 45.f}, 4.6f);
  paintEye(c, {61.f, 45.f}, 4.6f);
  c.fill(curve({33.f, 36.f}, {38.f, 33.f}, {44.f, 36.f}, 1.8f), kInk);
  c.fill(curve({56.f, 36.f}, {62.f, 33.f}, {67.f, 36.f}, 1.8f), kInk);
  paintBlush(c, {31.f, 56.f}, 5.f, 3.f);
  paintBlush(c, {69.f, 56.f}, 5.f, 3.f);
  c.fill(rotated(ellipse({38.f, 30.f}, 7.f, 3.5f), {38.f, 30.f}, -0.4f), grey(1.f, 0.55f));
  // A tuft of hair on top.
  c.fill(curve({46.f, 24.f}, {47.f, 17.f}, {51.f, 15.f}, 2.f), kInk);
  c.fill(curve({50.f, 23.f}, {53.f, 16.f}, {57.f, 16.f}, 2.f), kInk);
}

}  // namespace app::paint::kit
