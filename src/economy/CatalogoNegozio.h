#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

namespace economy {

// The four coin packs, by position: the game's product identifier and the coins each gives.
struct PaccoCoins {
  std::string_view idProdotto;
  int coins;
};
inline constexpr std::array<PaccoCoins, 4> kPacchiCoins{{
    {"pileOfCoins", 10},
    {"bagOfCoins", 55},
    {"sackOfCoins", 115},
    {"boxOfCoins", 260},
}};

// The identifiers the platform's store knows the packs by, by product identifier: a setting of the
// build, kept in world.globals<IdentificativiNegozio>() by the assembly. A pack the build names no
// identifier for is asked of the store under its product identifier.
struct IdentificativiNegozio {
  std::map<std::string, std::string, std::less<>> perProdotto;

  std::string per(std::string_view idProdotto) const {
    const auto it = perProdotto.find(idProdotto);
    return it == perProdotto.end() ? std::string(idProdotto) : it->second;
  }
};

}  // namespace economy
