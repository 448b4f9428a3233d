#pragma once

#include "engine/Component.h"

namespace actors {

// The star over the destination tile. It spins about its own forward axis; when the level is won
// it spins up to a whirl and shrinks away.
class Stella : public engine::Component {
 public:
  float velocitaRotazione = 60.f;  // degrees per second
  bool partitaVinta = false;

  // Starts the win whirl (called by the character's fireworks on arrival).
  void setPartitaVinta() { partitaVinta = true; }

 protected:
  void update() override;
};

}  // namespace actors
