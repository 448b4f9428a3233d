#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace powerups {

// The power-up kinds. The values are what the stores and the shop know them by, so they never change.
// FREEZE has a stock and a pack but no effect, no level code and no button.
enum class enPowerUp : std::int32_t {
  TIMER = 0,   // stops the move timer for the rest of the match
  KILL = 1,    // kills every enemy of the board
  FREEZE = 2,
  LUCI = 3,    // switches on the general light of the board
  PESO = 4,    // halves the weight of every tile
};

// The kind a level's two-letter code offers ("PT", "PK", "PL", "PP"); nothing for any other text.
std::optional<enPowerUp> powerUpDaCodice(std::string_view codice);

}  // namespace powerups
