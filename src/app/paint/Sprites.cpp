/*
 * Paints the user interface pictures by name from one constant table, kSprites. The three lookups
 * by name go through find, which swaps a power-up alias for its sprite name and then scans the
 * table; the row found supplies the painter, the tint flag or the border share. Painters draw in
 * units of a 100-unit canvas, and the canvas made by paintSprite fits that to the pixel size asked
 * for. Nothing is cached, so painting the same name twice does the work twice, and the calls need
 * no set order.
 */
#include "app/paint/Sprites.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/paint/SpriteKit.h"

namespace app::paint {

namespace {

using Painter = void (*)(Canvas2D&);

// One row of the table. The painter sees only a canvas, and nineSlice is a share rather than a
// pixel count, so one row serves every pixel size.
struct SpriteEntry {
  std::string_view name;
  Painter paint;
  bool tintMask;
  float nineSlice;  // border as a share of the side; 0 when the sprite does not stretch
};

// The table holds plain function pointers that take a canvas alone, so these wrappers fix the
// other arguments of paintPowerUp. A radius of 46 around (50, 50) spans 4 to 96, which leaves 4
// units free on each side.
void paintPuKill(Canvas2D& c) { kit::paintPowerUp(c, kit::PowerUpIcon::Kill, {50.f, 50.f}, 46.f); }
void paintPuLight(Canvas2D& c) { kit::paintPowerUp(c, kit::PowerUpIcon::Light, {50.f, 50.f}, 46.f); }
void paintPuWeight(Canvas2D& c) { kit::paintPowerUp(c, kit::PowerUpIcon::Weight, {50.f, 50.f}, 46.f); }
void paintPuTime(Canvas2D& c) { kit::paintPowerUp(c, kit::PowerUpIcon::Time, {50.f, 50.f}, 46.f); }
void paintPuFreeze(Canvas2D& c) { kit::paintPowerUp(c, kit::PowerUpIcon::Freeze, {50.f, 50.f}, 46.f); }

// The network signal of the connection panel: a dot and three arcs spreading upwards from it.
Shape signalShape() {
  const Point source{50.f, 76.f};
  std::vector<Shape> parts{circle(source, 7.f)};
  // Each arc starts at -135 degrees and sweeps 90 degrees to -45, centred on straight up because y
  // grows downwards here. The radii are 15 apart and the strokes 9 wide, so gaps of 6 units stay
  // between the arcs.
  for (const float radius : {21.f, 36.f, 51.f})
    parts.push_back(arc(source, radius, 9.f, -0.75f * kit::kPi, 0.5f * kit::kPi));
  // Joined into one shape, so the shadow, the rim and the gradient each treat the signal as a
  // whole.
  return unite(parts);
}

// Waiting for the server: the signal in blue.
void paintConnectionWait(Canvas2D& c) {
  const Shape signal = signalShape();
  kit::dropShadow(c, signal);
  // The grown copy goes down first and the signal covers its middle, which leaves a dark rim 1.8
  // units wide. In the reverse order the rim colour would hide the signal.
  c.fill(grow(signal, 1.8f), kit::hex(0x1D3F7A));
  c.fill(signal, kit::vertical(signal.bounds(), kit::hex(0x8FD3FF), kit::hex(0x2F7BE0)));
}

// No connection: the signal in grey, with a red badge crossed out over its corner.
void paintConnectionError(Canvas2D& c) {
  const Shape signal = signalShape();
  kit::dropShadow(c, signal);
  c.fill(grow(signal, 1.8f), kit::grey(0.35f));
  c.fill(signal, kit::vertical(signal.bounds(), kit::grey(0.85f), kit::grey(0.6f)));
  const Point centre{72.f, 72.f};
  const Shape badge = circle(centre, 17.f);
  // The badge is painted after the signal, so its shadow and white rim fall on the arcs and set it
  // apart from them.
  kit::dropShadow(c, badge);
  c.fill(grow(badge, 1.8f), kit::grey(1.f));
  c.fill(badge, kit::vertical(badge.bounds(), kit::hex(0xFF6B5E), kit::hex(0xC8261B)));
  const Shape cross = unite(segment(centre + Point{-7.f, -7.f}, centre + Point{7.f, 7.f}, 5.f),
                            segment(centre + Point{-7.f, 7.f}, centre + Point{7.f, -7.f}, 5.f));
  c.fill(cross, kit::grey(1.f));
}

// A new sprite needs only a row here: the array's size is deduced and kNames follows it. Names
// must be unique, since find stops at the first match. The "star" row has its tint flag off
// although its painter is called a mask, so isTintMask answers false for it.
constexpr std::array kSprites{
    SpriteEntry{"star", kit::paintStarMask, false, 0.f},
    SpriteEntry{"star-empty", kit::paintEmptyStarMask, true, 0.f},
    SpriteEntry{"coin", kit::paintCoinMask, true, 0.f},
    SpriteEntry{"heart", kit::paintHeartMask, true, 0.f},
    SpriteEntry{"button", kit::paintButtonMask, true, 0.35f},
    SpriteEntry{"panel", kit::paintPanelMask, true, 0.25f},
    SpriteEntry{"ring", kit::paintRingMask, true, 0.f},
    SpriteEntry{"dot", kit::paintDotMask, true, 0.f},
    SpriteEntry{"spinner", kit::paintSpinnerMask, true, 0.f},
    SpriteEntry{"lock", kit::paintLockMask, true, 0.f},
    SpriteEntry{"gear", kit::paintGearMask, true, 0.f},
    SpriteEntry{"pause", kit::paintPauseMask, true, 0.f},
    SpriteEntry{"note", kit::paintNoteMask, true, 0.f},
    SpriteEntry{"speaker", kit::paintSpeakerMask, true, 0.f},
    SpriteEntry{"pic-swipe", kit::paintSwipePicture, false, 0.f},
    SpriteEntry{"pic-weights", kit::paintWeightsPicture, false, 0.f},
    SpriteEntry{"pic-energy", kit::paintEnergyPicture, false, 0.f},
    SpriteEntry{"pic-stars", kit::paintStarsPicture, false, 0.f},
    SpriteEntry{"pic-holes", kit::paintHolesPicture, false, 0.f},
    SpriteEntry{"pic-forced", kit::paintForcedPicture, false, 0.f},
    SpriteEntry{"pic-zoom", kit::paintZoomPicture, false, 0.f},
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
    SpriteEntry{"connection-wait", paintConnectionWait, false, 0.f},
    SpriteEntry{"connection-error", paintConnectionError, false, 0.f},
};

// The names the power-ups give their icons (the image folder, then the pack's name).
constexpr std::array<std::array<std::string_view, 2>, 5> kAliases{{
    {"imgPowerUp/powKillEnemy", "pu-kill"},
    {"imgPowerUp/powLuci", "pu-light"},
    {"imgPowerUp/powPeso", "pu-weight"},
    {"imgPowerUp/powTimer", "pu-time"},
    {"imgPowerUp/powFreeze", "pu-freeze"},
}};

// Built at compile time from kSprites, in the same order, so the list of names cannot drift from
// the table.
constexpr std::array<std::string_view, kSprites.size()> kNames = [] {
  std::array<std::string_view, kSprites.size()> names{};
  for (std::size_t i = 0; i < kSprites.size(); ++i) names[i] = kSprites[i].name;
  return names;
}();

// Returns the row for a sprite name or an alias, or null when neither matches; callers must check.
// The pointer refers to constant static data and stays valid.
const SpriteEntry* find(std::string_view name) {
  for (const auto& alias : kAliases) {
    // For example "imgPowerUp/powPeso" becomes "pu-weight" and is then looked up like any other
    // name. No replacement is itself an alias, so going on with the loop changes nothing more.
    if (alias[0] == name) name = alias[1];
  }
  const auto* it =
      std::find_if(kSprites.begin(), kSprites.end(), [name](const SpriteEntry& e) { return e.name == name; });
  return it == kSprites.end() ? nullptr : &*it;
}

}  // namespace

Rgba8Image paintSprite(std::string_view name, int pixelSize) {
  const SpriteEntry* entry = find(name);
  // Checked before the canvas is made, so a zero or negative size never reaches it.
  if (entry == nullptr || pixelSize < 1) return {};
  Canvas2D canvas(pixelSize, pixelSize, kit::kUnits);
  entry->paint(canvas);
  return canvas.image();
}

int nineSliceBorder(std::string_view name, int pixelSize) {
  const SpriteEntry* entry = find(name);
  // Below 3 pixels there is no room for two borders and a middle, so the answer is 0, as for a
  // sprite that does not stretch.
  if (entry == nullptr || entry->nineSlice <= 0.f || pixelSize < 3) return 0;
  // Rounded up so the corners always fit, but leaving at least one middle pixel to stretch.
  const int border = static_cast<int>(std::ceil(entry->nineSlice * static_cast<float>(pixelSize)));
  // A "button" at 256 pixels gives 0.35 * 256 = 89.6, rounded up to 90, under the limit of 127. At
  // 3 pixels 1.05 rounds up to 2, and the limit (3 - 1) / 2 = 1 keeps one pixel in the middle.
  return std::min(border, (pixelSize - 1) / 2);
}

bool isTintMask(std::string_view name) {
  const SpriteEntry* entry = find(name);
  return entry != nullptr && entry->tintMask;
}

// The span views a static array, so callers may keep it.
std::span<const std::string_view> spriteNames() { return kNames; }

}  // namespace app::paint
