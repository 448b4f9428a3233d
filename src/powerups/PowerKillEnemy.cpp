/*
 * Kills the enemies on the player's list, then has the base class charge for the use.
 */
#include "powerups/PowerKillEnemy.h"

#include "actors/Enemy.h"
#include "actors/Player.h"
#include "engine/GameObject.h"

namespace powerups {

void PowerKillEnemy::usaPowerUp() {
  actors::Player* p = player.get();
  // Leaving here skips the base call, so no unit is spent.
  if (!p || p->lstEnemy.empty()) return;
  for (const auto& entry : p->lstEnemy)
    if (engine::GameObject* o = entry.get())
      if (auto* enemy = o->getComponent<actors::Enemy>()) enemy->uccidiNemico();
  PowerUp::usaPowerUp();
}

}  // namespace powerups
