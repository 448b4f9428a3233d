#include "levels/BoardCheck.h"

#include "levels/WeightCode.h"

namespace levels {

std::vector<std::string> problemiCostruzione(const JSLevel& lv) {
  std::vector<std::string> out;
  if (lv.dimensione < 1 || lv.dimensione > kMaxTiles) {
    out.push_back("dimensione " + std::to_string(lv.dimensione) + " is not a tile count from 1 to " +
                  std::to_string(kMaxTiles));
    return out;
  }
  const auto codes = splitText(lv.piastrelle, ',');
  if (static_cast<long long>(codes.size()) < lv.dimensione)
    out.push_back("piastrelle has " + std::to_string(codes.size()) + " codes for " + std::to_string(lv.dimensione) +
                  " tiles");
  int starts = 0;
  for (std::size_t i = 0; i < codes.size() && static_cast<long long>(i) < lv.dimensione; ++i)
    starts += parseWeightCode(codes[i]).start;
  if (starts == 0) out.push_back("no tile is the start");
  if (starts > 1) out.push_back(std::to_string(starts) + " tiles are the start; a board has one");
  return out;
}

}  // namespace levels
