/*
 * Builds the fixed pack of each kind, deriving its icon path from its name.
 */
#include "powerups/PowerPack.h"

#include <utility>

#include "progress/StatoSalvato.h"

namespace powerups {

// The path reads the member nomePowerUp, since nome has been moved from; nomePowerUp must
// therefore stay declared before spritePowerUp.
PowerPack::PowerPack(enPowerUp tipo, std::string nome, std::int32_t q, std::int32_t costo)
    : tipoPower(tipo),
      nomePowerUp(std::move(nome)),
      quantita(q),
      costoInCoins(costo),
      spritePowerUp(std::string(kCartellaIconePowerUp) + nomePowerUp) {}

PowerPack PowerPack::perTipo(enPowerUp tipo) {
  namespace chiavi = progress::chiavi;
  // Units come before price: TIMER gives 2 units for 19 coins.
  switch (tipo) {
    case enPowerUp::TIMER: return {tipo, std::string(chiavi::powTimer), 2, 19};
    case enPowerUp::KILL: return {tipo, std::string(chiavi::powKillEnemy), 2, 49};
    case enPowerUp::FREEZE: return {tipo, std::string(chiavi::powFreeze), 3, 29};
    case enPowerUp::LUCI: return {tipo, std::string(chiavi::powLuci), 2, 39};
    case enPowerUp::PESO: return {tipo, std::string(chiavi::powPeso), 2, 99};
  }
  return {enPowerUp::TIMER, std::string(chiavi::powTimer), 2, 19};  // not reached: every kind is listed
}

}  // namespace powerups
