#pragma once

#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "levels/CheapestPath.h"

namespace levels {

class Piastrella;

// Finds, 2 s into the match, the cheapest way from the start tile to the destination along the
// tiles' links, where entering a tile costs its weight; paints the destination yellow.
class Dijst : public engine::Component {
 public:
  std::vector<engine::Ref<Piastrella>> lstPiastrellaSpec;
  std::int32_t nNodi = 0;
  std::int32_t nArchi = 0;
  std::int32_t partenza = 0;
  std::int32_t arrivo = 0;
  std::int32_t lunghezzaPercorsoMinimo = 0;
  std::vector<engine::Ref<Piastrella>> lstPiastrelleMinime;
  bool calcolato = false;     // the search has run
  bool raggiungibile = true;  // the destination can be reached

  std::int32_t getLunghezzaPercorsoMinimo() const { return lunghezzaPercorsoMinimo; }
  const std::vector<engine::Ref<Piastrella>>& getListaPistrellePercorsoMinimo() const { return lstPiastrelleMinime; }

  void StartRitardato();

 protected:
  void start() override;
};

}  // namespace levels
