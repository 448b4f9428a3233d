#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "levels/JSLevel.h"

namespace progress {

// Where a purchase at the store stands.
enum class enStatoAcquisto { INCORSO = 0, COMPLETATO = 1, FALLITO = 2, NESSUNO = 3 };

// Values shared by the scenes of one run of the game: they survive scene loads and are lost when
// the application ends. Reach them as world.globals<StaticValue>().
struct StaticValue {
  // The good that waits for a coin purchase.
  enum class ACQUISTO { SOLO_COINS = 0, LIFE_PACK = 1, ENERGY = 2, POW_TIMER = 3, POW_KILL = 4, POW_LIGHT = 5, POW_PESO = 6 };

  std::optional<levels::JSLevel> livelloCaricato;  // the level being played
  std::int32_t numLVLattuale = 0;                  // the chosen level, from 1
  std::int32_t nPiastrelle = 16;                   // tiles of the generated default level and of the editor
  std::int32_t nuoveStelleOttenute = 0;            // stars just earned by a win that improved the progress
  bool mostraPanelViteFinite = false;              // the start scene opens the end-of-lives panel
  float minutiToGetNuovaVita = 15.f;               // minutes for one life to come back
  bool bloccaMossePlayer = false;                  // the character ignores swipes
  std::string risOperazioneServer;                 // last game server result: empty while pending, "ok" or why not
  std::int32_t nSecondiAttesaConnessione = 30;     // most one-second polls spent waiting for the server
  bool FBinizializzato = false;                    // the social network client is ready
  ACQUISTO enOggettoAcquisto = ACQUISTO::SOLO_COINS;  // bought by itself once a coin purchase succeeds
  enStatoAcquisto statoAcquisto = enStatoAcquisto::NESSUNO;  // the store's answer to the purchase under way
};

}  // namespace progress
