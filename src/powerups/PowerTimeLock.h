#pragma once

#include "powerups/PowerUp.h"

namespace powerups {

// The power-up that stops the move timer for the rest of the match.
class PowerTimeLock : public PowerUp {
 public:
  PowerTimeLock() : PowerUp(enPowerUp::TIMER) {}
  void usaPowerUp() override;
};

}  // namespace powerups
