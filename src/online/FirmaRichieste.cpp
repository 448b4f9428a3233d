/*
 * Builds the request signatures by joining values and salts in a fixed order and hashing the
 * result, with inner digests nested in an outer one. The order of the pieces is part of the
 * protocol: swapping two of them changes the digest, and the server's would no longer match.
 */
#include "online/FirmaRichieste.h"

#include <initializer_list>

namespace online {

namespace {

// The pieces joined with nothing between them.
std::string unisci(std::initializer_list<std::string_view> pezzi) {
  std::string out;
  for (std::string_view p : pezzi) out += p;
  return out;
}

}  // namespace

std::string firmaRegistrazione(const ImpostazioniOnline& s, std::string_view status, std::string_view ncoins, const Md5Hex& md5) {
  // The views passed to unisci() point into temporary strings returned by md5(). They live until
  // the full expression ends, so these calls must stay nested; a stored view would dangle.
  return md5(unisci({s.bbb, md5(unisci({status, s.aaa, ncoins})), s.ccc}));
}

std::string firmaSincronizzazione(const ImpostazioniOnline& s, std::string_view fbx, std::string_view idApp, std::string_view status,
                                  std::string_view coins, const Md5Hex& md5) {
  return md5(unisci({coins, s.eee, md5(unisci({s.aaa, fbx, s.bbb})), md5(unisci({status, s.ccc})), s.fff,
                     md5(unisci({idApp, s.ddd}))}));
}

std::string firmaCollegamento(const ImpostazioniOnline& s, std::string_view fbx, std::string_view idApp, const Md5Hex& md5) {
  // Here idApp is paired with ccc, whereas the sync and coin-use signatures pair it with ddd.
  return md5(unisci({s.ddd, md5(unisci({s.aaa, fbx, s.bbb})), s.eee, md5(unisci({idApp, s.ccc}))}));
}

std::string firmaUsoCoins(const ImpostazioniOnline& s, std::string_view fbx, std::string_view idApp, std::string_view coinsRestanti,
                          const Md5Hex& md5) {
  return md5(unisci({s.eee, md5(unisci({s.aaa, fbx, s.bbb})), md5(unisci({s.ccc, coinsRestanti})), md5(unisci({idApp, s.ddd})),
                     s.fff}));
}

}  // namespace online
