#pragma once

#include "powerups/PowerUp.h"

namespace powerups {

// The power-up that switches on the board's general light (the way out of a night level's darkness).
class PowerLight : public PowerUp {
 public:
  PowerLight() : PowerUp(enPowerUp::LUCI) {}
  void usaPowerUp() override;
};

}  // namespace powerups
