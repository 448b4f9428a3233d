/*
 * Holds one level record's values and writes them out as JSON. The constructor fills every field,
 * and toJson turns them into one line of the levels text.
 */
#include "levels/JSLevel.h"

#include <nlohmann/json.hpp>

namespace levels {

// Initialisers follow the order the fields are declared in, not that of the arguments.
JSLevel::JSLevel(std::int32_t level_, std::int32_t dimensione_, std::string piastrelle_, std::int32_t bonusDifficolta_,
                 float timeToMove_, std::string nemici_, std::string extra_, std::string powerUP_)
    : level(level_),
      dimensione(dimensione_),
      piastrelle(std::move(piastrelle_)),
      bonusDifficolta(static_cast<float>(bonusDifficolta_)),
      nemici(std::move(nemici_)),
      extra(std::move(extra_)),
      timeToMove(timeToMove_),
      powerUP(std::move(powerUP_)) {}

std::string JSLevel::toJson() const {
  nlohmann::ordered_json j;
  // The ordered variant keeps members as inserted; plain json would sort them by name.
  j["level"] = level;
  j["dimensione"] = dimensione;
  j["piastrelle"] = piastrelle;
  j["bonusDifficolta"] = bonusDifficolta;
  j["nemici"] = nemici;
  j["extra"] = extra;
  j["timeToMove"] = timeToMove;
  j["powerUP"] = powerUP;
  // A text typed in the editor need not be UTF-8: it is written with replacement characters.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace levels
