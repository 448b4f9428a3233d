/*
 * Lets code outside the match read its state, turn the solver's cheapest route into swipes, and
 * work buttons and text fields by object name. cheapestTiles puts the route in walking order as
 * tile numbers; the swipe methods then pass neighbouring pairs through directionBetween and
 * swipeFor. Swipes are only returned, so making the move is left to the caller. Objects are looked
 * up in the world on each call, and a missing one gives null, false or an empty result.
 */
#include "scenes/PlayerDriver.h"

#include <algorithm>

#include "actors/Player.h"
#include "engine/World.h"
#include "engine/ui/UiAnimation.h"
#include "engine/ui/Widgets.h"
#include "levels/BoardModel.h"
#include "levels/Dijst.h"
#include "levels/GameManager.h"
#include "levels/Piastrella.h"
#include "progress/StaticValue.h"

namespace scenes {

engine::Vec2 swipeVector(Swipe swipe) {
  switch (swipe) {
    case Swipe::Up: return {0.f, 1.f};
    case Swipe::Down: return {0.f, -1.f};
    case Swipe::Left: return {-1.f, 0.f};
    case Swipe::Right: return {1.f, 0.f};
  }
  return {0.f, 0.f};
}

const char* swipeName(Swipe swipe) {
  switch (swipe) {
    case Swipe::Up: return "up";
    case Swipe::Down: return "down";
    case Swipe::Left: return "left";
    case Swipe::Right: return "right";
  }
  return "?";
}

namespace {

// NESSUNO gives an empty result, which callers take as the end of the usable route.
std::optional<Swipe> swipeFor(levels::VICINI d) {
  switch (d) {
    case levels::VICINI::AVANTI: return Swipe::Up;
    case levels::VICINI::DIETRO: return Swipe::Down;
    case levels::VICINI::SINISTRA: return Swipe::Left;
    case levels::VICINI::DESTRA: return Swipe::Right;
    case levels::VICINI::NESSUNO: break;
  }
  return std::nullopt;
}

}  // namespace

levels::GameManager* PlayerDriver::gameManager() const {
  engine::GameObject* o = world_->findWithTag("GameManager");
  return o ? o->getComponent<levels::GameManager>() : nullptr;
}

actors::Player* PlayerDriver::player() const {
  levels::GameManager* gm = gameManager();
  return gm && gm->player ? gm->player->getComponent<actors::Player>() : nullptr;
}

// Stricter than matchStarted: a match can be running while the character has no current tile or
// its moves are blocked.
bool PlayerDriver::canMove() const {
  const actors::Player* p = player();
  return p && p->puoiMuoverti && p->piastrellaAttuale && !p->gameOver && p->partitaIniziata &&
         !world_->globals<progress::StaticValue>().bloccaMossePlayer;
}

bool PlayerDriver::matchStarted() const {
  const actors::Player* p = player();
  return p && p->partitaIniziata && !p->gameOver;
}

// Not the opposite of matchStarted: before the match begins, or with no character, both are false.
bool PlayerDriver::matchOver() const {
  const actors::Player* p = player();
  return p && p->gameOver;
}

std::vector<int> PlayerDriver::cheapestTiles() const {
  levels::GameManager* gm = gameManager();
  const auto* dijst = gm ? gm->getComponent<levels::Dijst>() : nullptr;
  if (!dijst || !dijst->calcolato || !dijst->raggiungibile) return {};
  // The solver keeps the way from the tile before the destination back to the start.
  std::vector<int> tiles;
  // Read backwards to get walking order: stored 5, 4, 1, 0 with destination 8 becomes 0, 1, 4, 5,
  // 8. A null entry keeps its place as -1.
  for (auto it = dijst->lstPiastrelleMinime.rbegin(); it != dijst->lstPiastrelleMinime.rend(); ++it)
    tiles.push_back(*it ? (*it)->idPiastrella : -1);
  tiles.push_back(dijst->arrivo);
  return tiles;
}

std::vector<Swipe> PlayerDriver::cheapestSwipes() const {
  const std::vector<int> tiles = cheapestTiles();
  levels::GameManager* gm = gameManager();
  std::vector<Swipe> out;
  if (!gm) return out;
  const levels::BoardGrid grid = levels::BoardGrid::of(gm->nPiastrelle);
  for (std::size_t i = 1; i < tiles.size(); ++i) {
    const auto s = swipeFor(levels::directionBetween(grid, tiles[i - 1], tiles[i]));
    // Stopping at the first pair without a direction leaves a shorter list whose swipes still
    // follow on from the start.
    if (!s) break;
    out.push_back(*s);
  }
  return out;
}

std::optional<Swipe> PlayerDriver::nextCheapestSwipe() const {
  const actors::Player* p = player();
  levels::GameManager* gm = gameManager();
  if (!p || !gm || !p->piastrellaAttuale) return std::nullopt;
  const std::vector<int> tiles = cheapestTiles();
  const auto at = std::find(tiles.begin(), tiles.end(), p->piastrellaAttuale->idPiastrella);
  // Empty when the character has left the route or stands on its last tile. The end test must come
  // first, since std::next may not step past the end.
  if (at == tiles.end() || std::next(at) == tiles.end()) return std::nullopt;
  return swipeFor(levels::directionBetween(levels::BoardGrid::of(gm->nPiastrelle), *at, *std::next(at)));
}

bool PlayerDriver::pressIfReady(std::string_view buttonName) const {
  engine::GameObject* o = world_->find(buttonName);
  auto* button = o ? o->getComponent<engine::ui::Button>() : nullptr;
  if (!button || !button->isInteractable()) return false;
  // A button inside a panel whose clip is still playing counts as not ready, so the caller has to
  // try again later.
  if (auto* anim = o->getComponentInParent<engine::ui::UiAnimation>(); anim && anim->isPlaying()) return false;
  return button->click();
}

bool PlayerDriver::typeIfReady(std::string_view fieldName, std::string text) const {
  engine::GameObject* o = world_->find(fieldName);
  auto* field = o ? o->getComponent<engine::ui::InputField>() : nullptr;
  if (!field || !field->isInteractable()) return false;
  if (auto* anim = o->getComponentInParent<engine::ui::UiAnimation>(); anim && anim->isPlaying()) return false;
  // The text is moved only after the checks pass.
  field->setText(std::move(text));
  return true;
}

}  // namespace scenes
