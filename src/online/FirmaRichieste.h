#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "online/ImpostazioniOnline.h"

// The signature "k" of the game server's requests, computed alike by the game, which sends it, and
// by the server, which checks it. Each function takes the values of the signed fields exactly as
// they travel in the form (integers in decimal, with a leading "-" when negative), the salts of the
// online settings (aaa ... fff; the base URL is not used) and `md5`, which gives the MD5 digest of
// its bytes as 32 lowercase hexadecimal digits. Below, "+" joins texts with nothing between them.
namespace online {

// The registration, setuser.php:
//   md5(bbb + md5(status + aaa + ncoins) + ccc)
std::string firmaRegistrazione(std::string_view status, std::string_view ncoins, const ImpostazioniOnline& sali,
                               const std::function<std::string(std::string_view)>& md5);

// The progress and coin sync, upuser.php:
//   md5(coins + eee + md5(aaa + fbx + bbb) + md5(status + ccc) + fff + md5(id_app + ddd))
std::string firmaSincronizzazione(std::string_view fbx, std::string_view idApp, std::string_view status,
                                  std::string_view coins, const ImpostazioniOnline& sali,
                                  const std::function<std::string(std::string_view)>& md5);

// The account link, fbconnect.php and fbexchange.php alike:
//   md5(ddd + md5(aaa + fbx + bbb) + eee + md5(id_app + ccc))
std::string firmaCollegamento(std::string_view fbx, std::string_view idApp, const ImpostazioniOnline& sali,
                              const std::function<std::string(std::string_view)>& md5);

// The coin use, set_use_coins.php; coins_usati, tipo_op and costo are not signed:
//   md5(eee + md5(aaa + fbx + bbb) + md5(ccc + coins_restanti) + md5(id_app + ddd) + fff)
std::string firmaUsoCoins(std::string_view fbx, std::string_view idApp, std::string_view coinsRestanti,
                          const ImpostazioniOnline& sali, const std::function<std::string(std::string_view)>& md5);

}  // namespace online
