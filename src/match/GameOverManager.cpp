#include "match/GameOverManager.h"

#include "actors/Player.h"
#include "engine/Log.h"

namespace match {

void GameOverManager::isGameOver(int nStelle) {
  ++chiamate_;
  if (finita_) return;  // a later call (a death after arriving with no energy) changes nothing
  finita_ = true;
  stelle_ = nStelle;
  vinta_ = nStelle > 0 && player != nullptr && player->energia >= 0;
  engine::log::info("fine partita con " + std::to_string(nStelle) + " stelle");
}

}  // namespace match
