#pragma once

#include <string>

namespace online {

// The two social network objects a life is asked for and sent as: settings of the build, like the
// game server's address; without them the requests go out with no object.
struct ImpostazioniSocial {
  std::string idOggettoRichiestaVita;
  std::string idOggettoInvioVita;
};

}  // namespace online
