#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "powerups/enPowerUp.h"

namespace powerups {

// Where the power-up icons live among the image resources: the folder, then the pack's name.
inline constexpr std::string_view kCartellaIconePowerUp = "imgPowerUp/";

// What one purchase of a power-up gives: its kind, its name (also the stored key of its stock and
// the name of its icon), the units bought at once and their price in coins.
struct PowerPack {
  enPowerUp tipoPower = enPowerUp::TIMER;
  std::string nomePowerUp;
  std::int32_t quantita = 0;
  std::int32_t costoInCoins = 0;
  std::string spritePowerUp;  // the icon: the image resource under kCartellaIconePowerUp, set here

  PowerPack(enPowerUp tipoPower, std::string nomePowerUp, std::int32_t quantita, std::int32_t costoInCoins);

  // The game's pack of that kind.
  static PowerPack perTipo(enPowerUp tipo);
};

}  // namespace powerups
