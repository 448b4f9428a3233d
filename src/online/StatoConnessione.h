#pragma once

namespace online {

// How the transport of a finished attempt ended, as the reply handlers see it.
enum class STATO_CONNESSIONE {
  RIUSCITO = 0,   // a reply arrived to be read
  RIPROVATO = 1,  // it failed and was sent again, or failed quietly
  FALLITO = 2,    // it failed for good
};

}  // namespace online
