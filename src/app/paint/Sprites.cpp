#include "app/paint/Sprites.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/paint/SpriteKit.h"

namespace app::paint {

namespace {

using Painter = void (*)(Canvas2D&);

struct SpriteEntry {
  std::string_view name;
  Painter paint;
  bool tintMask;
  float nineSlice;  // border as a share of the side; 0 when the sprite does not stretch
};

void paintPuKill(Canvas2D& c) { kit::paintPowerUp(c, kit::PowerUpIcon::Kill, {50.f, 50.f}, 46.f); }
void paintPuLight(Canvas2D& c) { kit::paintPowerUp(c, kit::PowerUpIcon::Light, {50.f, 50.f}, 46.f); }
void paintPuWeight(Canvas2D& c) { kit::paintPowerUp(c, kit::PowerUpIcon::Weight, {50.f, 50.f}, 46.f); }
void paintPuTime(Canvas2D& c) { kit::paintPowerUp(c, kit::PowerUpIcon::Time, {50.f, 50.f}, 46.f); }
void paintPuFreeze(Canvas2D& c) { kit::paintPowerUp(c, kit::PowerUpIcon::Freeze, {50.f, 50.f}, 46.f); }

constexpr std::array kSprites{
    SpriteEntry{"star", kit::paintStarMask, false, 0.f},
    SpriteEntry{"coin", kit::paintCoinMask, true, 0.f},
    SpriteEntry{"heart", kit::paintHeartMask, true, 0.f},
    SpriteEntry{"button", kit::paintButtonMask, true, 0.30f},
    SpriteEntry{"panel", kit::paintPanelMask, true, 0.25f},
    SpriteEntry{"ring", kit::paintRingMask, true, 0.f},
    SpriteEntry{"spinner", kit::paintSpinnerMask, true, 0.f},
    SpriteEntry{"lock", kit::paintLockMask, true, 0.f},
    SpriteEntry{"gear", kit::paintGearMask, true, 0.f},
    SpriteEntry{"pause", kit::paintPauseMask, true, 0.f},
    SpriteEntry{"pic-swipe", kit::paintSwipePicture, false, 0.f},
    SpriteEntry{"pic-weights", kit::paintWeightsPicture, false, 0.f},
    SpriteEntry{"pic-energy", kit::paintEnergyPicture, false, 0.f},
    SpriteEntry{"pic-stars", kit::paintStarsPicture, false, 0.f},
    SpriteEntry{"pic-holes", kit::paintHolesPicture, false, 0.f},
    SpriteEntry{"pic-forced", kit::paintForcedPicture, false, 0.f},
    SpriteEntry{"pic-bunny", kit::paintBunny, false, 0.f},
    SpriteEntry{"pic-zoe", kit::paintZoe, false, 0.f},
    SpriteEntry{"pic-elephant", kit::paintElephant, false, 0.f},
    SpriteEntry{"pic-night", kit::paintNightPicture, false, 0.f},
    SpriteEntry{"pic-timer", kit::paintTimerPicture, false, 0.f},
    SpriteEntry{"pic-powerups", kit::paintPowerUpsPicture, false, 0.f},
    SpriteEntry{"pu-kill", paintPuKill, false, 0.f},
    SpriteEntry{"pu-light", paintPuLight, false, 0.f},
    SpriteEntry{"pu-weight", paintPuWeight, false, 0.f},
    SpriteEntry{"pu-time", paintPuTime, false, 0.f},
    SpriteEntry{"pu-freeze", paintPuFreeze, false, 0.f},
};

// The names the power-ups give their icons (the image folder, then the pack's name).
constexpr std::array<std::array<std::string_view, 2>, 5> kAliases{{
    {"imgPowerUp/powKillEnemy", "pu-kill"},
    {"imgPowerUp/powLuci", "pu-light"},
    {"imgPowerUp/powPeso", "pu-weight"},
    {"imgPowerUp/powTimer", "pu-time"},
    {"imgPowerUp/powFreeze", "pu-freeze"},
}};

constexpr std::array<std::string_view, kSprites.size()> kNames = [] {
  std::array<std::string_view, kSprites.size()> names{};
  for (std::size_t i = 0; i < kSprites.size(); ++i) names[i] = kSprites[i].name;
  return names;
}();

const SpriteEntry* find(std::string_view name) {
  for (const auto& alias : kAliases) {
    if (alias[0] == name) name = alias[1];
  }
  const auto* it =
      std::find_if(kSprites.begin(), kSprites.end(), [name](const SpriteEntry& e) { return e.name == name; });
  return it == kSprites.end() ? nullptr : &*it;
}

}  // namespace

Rgba8Image paintSprite(std::string_view name, int pixelSize) {
  const SpriteEntry* entry = find(name);
  if (entry == nullptr || pixelSize < 1) return {};
  Canvas2D canvas(pixelSize, pixelSize, kit::kUnits);
  entry->paint(canvas);
  return canvas.image();
}

int nineSliceBorder(std::string_view name, int pixelSize) {
  const SpriteEntry* entry = find(name);
  if (entry == nullptr || entry->nineSlice <= 0.f || pixelSize < 3) return 0;
  // Rounded up so the corners always fit, but leaving at least one middle pixel to stretch.
  const int border = static_cast<int>(std::ceil(entry->nineSlice * static_cast<float>(pixelSize)));
  return std::min(border, (pixelSize - 1) / 2);
}

bool isTintMask(std::string_view name) {
  const SpriteEntry* entry = find(name);
  return entry != nullptr && entry->tintMask;
}

std::span<const std::string_view> spriteNames() { return kNames; }

}  // namespace app::paint
