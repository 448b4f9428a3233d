/*
 * Matches level codes exactly, case included: "PT" gives TIMER, while "pt" gives nothing.
 */
#include "powerups/enPowerUp.h"

namespace powerups {

std::optional<enPowerUp> powerUpDaCodice(std::string_view codice) {
  if (codice == "PT") return enPowerUp::TIMER;
  if (codice == "PK") return enPowerUp::KILL;
  if (codice == "PL") return enPowerUp::LUCI;
  if (codice == "PP") return enPowerUp::PESO;
  return std::nullopt;
}

}  // namespace powerups
