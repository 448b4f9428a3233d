#pragma once

#include "powerups/PowerUp.h"

namespace powerups {

// The power-up that halves the weight of every tile, flashing the tiles one after the other.
class PowerPeso : public PowerUp {
 public:
  PowerPeso() : PowerUp(enPowerUp::PESO) {}
  void usaPowerUp() override;
  // Ends the power-up's looping sound once the last tile has flashed.
  void fermaSuonoPowerUp();
};

}  // namespace powerups
