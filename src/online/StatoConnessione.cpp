/*
 * Gives a connection state's enumerator name as text, or "?" for a value outside the enum.
 */
#include "online/StatoConnessione.h"

namespace online {

const char* toString(STATO_CONNESSIONE stato) {
  switch (stato) {
    case STATO_CONNESSIONE::RIUSCITO: return "RIUSCITO";
    case STATO_CONNESSIONE::RIPROVATO: return "RIPROVATO";
    case STATO_CONNESSIONE::FALLITO: return "FALLITO";
  }
  return "?";
}

}  // namespace online
