#include "powerups/PowerLight.h"

#include "actors/Player.h"
#include "levels/GameManager.h"
#include "match/GameOverManager.h"

namespace powerups {

void PowerLight::usaPowerUp() {
  actors::Player* p = player.get();
  // The end of the match and its board are handed to the character at match start.
  if (!p || !p->gameOverManager) return;
  levels::GameManager* gm = p->gameOverManager->getGameManager();
  if (!gm) return;
  gm->accendiLuceGenerale(true);
  PowerUp::usaPowerUp();
}

}  // namespace powerups
