#pragma once

// Pieces the sprites share: colours, shapes that several pictures use, and small painted parts
// (tiles, stars, power-up badges). Every sprite is drawn on a 100-unit canvas.

#include <cstdint>
#include <numbers>

#include "app/paint/Painter.h"

namespace app::paint::kit {

inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kUnits = 100.f;

constexpr Color hex(std::uint32_t rgb, float alpha = 1.f) {
  return {static_cast<float>((rgb >> 16) & 0xFF) / 255.f, static_cast<float>((rgb >> 8) & 0xFF) / 255.f,
          static_cast<float>(rgb & 0xFF) / 255.f, alpha};
}
constexpr Color grey(float v, float alpha = 1.f) { return {v, v, v, alpha}; }
constexpr Color withAlpha(Color c, float alpha) { return {c.r, c.g, c.b, alpha}; }
Color mix(Color a, Color b, float t);

// A vertical gradient over the box from `top` to `bottom`.
Paint vertical(const Box& box, Color top, Color bottom);
// A gradient from the top left to the bottom right of the box.
Paint diagonal(const Box& box, Color from, Color to);
Box boxAround(Point centre, float halfWidth, float halfHeight);

// The soft shadow every icon sits on.
void dropShadow(Canvas2D& c, const Shape& s, float strength = 0.3f, float blur = 5.f, Point offset = {0.f, 2.5f});

// An arrow from `from` to `to`, the head's tip at `to`.
Shape arrowShape(Point from, Point to, float shaftWidth, float headWidth, float headLength);
// A heart whose lower tip is at `tip`, `size` units wide.
Shape heartShape(Point tip, float size);
// A five-pointed star with rounded tips, `radius` from the centre to a tip.
Shape roundStar(Point centre, float radius, float innerRatio = 0.5f);
// A lightning bolt `height` units tall, centred on `centre`.
Shape boltShape(Point centre, float height);

// A full-colour star: gold when lit, grey otherwise.
void paintStar(Canvas2D& c, Point centre, float radius, bool lit);
// A game tile seen from above and a little in front: its top face in `top` (a box), the front side
// `depth` units below it.
void paintTile(Canvas2D& c, const Box& top, float depth, Color face, Color side);
// Dice-like dots on a tile face.
void paintPips(Canvas2D& c, const Box& face, int count, Color colour);

enum class PowerUpIcon { Kill, Light, Weight, Time, Freeze };
// A round power-up badge with its symbol.
void paintPowerUp(Canvas2D& c, PowerUpIcon kind, Point centre, float radius);

// The full-colour pictures, each on a 100-unit canvas.
void paintSwipePicture(Canvas2D& c);
void paintWeightsPicture(Canvas2D& c);
void paintEnergyPicture(Canvas2D& c);
void paintStarsPicture(Canvas2D& c);
void paintHolesPicture(Canvas2D& c);
void paintForcedPicture(Canvas2D& c);
void paintZoomPicture(Canvas2D& c);
void paintNightPicture(Canvas2D& c);
void paintTimerPicture(Canvas2D& c);
void paintPowerUpsPicture(Canvas2D& c);
void paintBunny(Canvas2D& c);
void paintZoe(Canvas2D& c);
void paintElephant(Canvas2D& c);

// The tint masks.
void paintStarMask(Canvas2D& c);
void paintEmptyStarMask(Canvas2D& c);
void paintCoinMask(Canvas2D& c);
void paintHeartMask(Canvas2D& c);
void paintButtonMask(Canvas2D& c);
void paintPanelMask(Canvas2D& c);
void paintRingMask(Canvas2D& c);
void paintDotMask(Canvas2D& c);
void paintSpinnerMask(Canvas2D& c);
void paintLockMask(Canvas2D& c);
void paintGearMask(Canvas2D& c);
void paintPauseMask(Canvas2D& c);
void paintNoteMask(Canvas2D& c);
void paintSpeakerMask(Canvas2D& c);

}  // namespace app::paint::kit
