#pragma once

#include "powerups/PowerUp.h"

namespace powerups {

// The power-up that kills every enemy on the board. Without enemies it does nothing and costs nothing.
class PowerKillEnemy : public PowerUp {
 public:
  PowerKillEnemy() : PowerUp(enPowerUp::KILL) {}
  void usaPowerUp() override;
};

}  // namespace powerups
