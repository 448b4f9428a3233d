#pragma once

// The user interface pictures, painted by name at start-up. Two families:
//
// - Tint masks ("coin", "heart", "button", "panel", "ring", "dot", "spinner", "lock", "gear", "pause"):
//   shaded in near-white, so the widget's colour multiplied in decides the hue (a yellow coin).
// - Full-colour pictures (the star, gold as the game shows an earned one with a white tint and a
//   missing one grey or black; the tutorial and hint pictures "pic-*"; the power-up icons "pu-*"):
//   drawn for a white tint.
//
// The power-up icons also answer to the names the power-ups give their images
// ("imgPowerUp/powKillEnemy", "imgPowerUp/powLuci", "imgPowerUp/powPeso", "imgPowerUp/powTimer",
// "imgPowerUp/powFreeze").

#include <span>
#include <string_view>

#include "app/paint/Painter.h"

namespace app::paint {

// The size sprites are usually painted at; nineSliceBorder defaults to it.
inline constexpr int kDefaultSpritePixels = 256;

// The picture of that name, pixelSize by pixelSize (straight alpha). An unknown name or a size below
// 1 gives an empty image (width 0): draw a plain rectangle instead.
Rgba8Image paintSprite(std::string_view name, int pixelSize);

// For the nine-slice sprites ("button", "panel"): how many pixels from each edge of the sprite,
// painted at pixelSize, make the fixed corners and edges; the middle stretches. 0 for every other
// name. On screen, draw the border at the same number of canvas pixels (less when the widget is
// smaller than twice the border).
int nineSliceBorder(std::string_view name, int pixelSize = kDefaultSpritePixels);

// Whether the sprite is a near-white tint mask rather than a full-colour picture.
bool isTintMask(std::string_view name);

// Every name paintSprite knows (the power-up aliases excluded).
std::span<const std::string_view> spriteNames();

}  // namespace app::paint
