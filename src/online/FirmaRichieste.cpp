#include "online/FirmaRichieste.h"

namespace online {

// Each piece is appended in the order of the formula; `md5` is applied inside out.

std::string firmaRegistrazione(std::string_view status, std::string_view ncoins, const ImpostazioniOnline& sali,
                               const std::function<std::string(std::string_view)>& md5) {
  const std::string interna = md5(std::string(status).append(sali.aaa).append(ncoins));
  return md5(std::string(sali.bbb).append(interna).append(sali.ccc));
}

std::string firmaSincronizzazione(std::string_view fbx, std::string_view idApp, std::string_view status,
                                  std::string_view coins, const ImpostazioniOnline& sali,
                                  const std::function<std::string(std::string_view)>& md5) {
  const std::string account = md5(std::string(sali.aaa).append(fbx).append(sali.bbb));
  const std::string progresso = md5(std::string(status).append(sali.ccc));
  const std::string installazione = md5(std::string(idApp).append(sali.ddd));
  return md5(std::string(coins).append(sali.eee).append(account).append(progresso).append(sali.fff).append(installazione));
}

std::string firmaCollegamento(std::string_view fbx, std::string_view idApp, const ImpostazioniOnline& sali,
                              const std::function<std::string(std::string_view)>& md5) {
  const std::string account = md5(std::string(sali.aaa).append(fbx).append(sali.bbb));
  const std::string installazione = md5(std::string(idApp).append(sali.ccc));
  return md5(std::string(sali.ddd).append(account).append(sali.eee).append(installazione));
}

std::string firmaUsoCoins(std::string_view fbx, std::string_view idApp, std::string_view coinsRestanti,
                          const ImpostazioniOnline& sali, const std::function<std::string(std::string_view)>& md5) {
  const std::string account = md5(std::string(sali.aaa).append(fbx).append(sali.bbb));
  const std::string restanti = md5(std::string(sali.ccc).append(coinsRestanti));
  const std::string installazione = md5(std::string(idApp).append(sali.ddd));
  return md5(std::string(sali.eee).append(account).append(restanti).append(installazione).append(sali.fff));
}

}  // namespace online
