#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "online/ImpostazioniOnline.h"

// The signature "k" of the game server's signed requests, shared by the game and the server so that
// both compute it the same way. Each is an MD5 digest over the request's values and the six salts;
// md5 gives the digest of a text as 32 lowercase hexadecimal digits.
namespace online {

using Md5Hex = std::function<std::string(std::string_view)>;

// Registration ("setuser.php"): md5(bbb + md5(status + aaa + ncoins) + ccc).
std::string firmaRegistrazione(const ImpostazioniOnline& s, std::string_view status, std::string_view ncoins, const Md5Hex& md5);
// Progress and coin sync ("upuser.php"):
// md5(coins + eee + md5(aaa + fbx + bbb) + md5(status + ccc) + fff + md5(id_app + ddd)).
std::string firmaSincronizzazione(const ImpostazioniOnline& s, std::string_view fbx, std::string_view idApp, std::string_view status, std::string_view coins, const Md5Hex& md5);
// Account link ("fbconnect.php", "fbexchange.php"): md5(ddd + md5(aaa + fbx + bbb) + eee + md5(id_app + ccc)).
std::string firmaCollegamento(const ImpostazioniOnline& s, std::string_view fbx, std::string_view idApp, const Md5Hex& md5);
// Coin use ("set_use_coins.php"):
// md5(eee + md5(aaa + fbx + bbb) + md5(ccc + coins_restanti) + md5(id_app + ddd) + fff).
std::string firmaUsoCoins(const ImpostazioniOnline& s, std::string_view fbx, std::string_view idApp, std::string_view coinsRestanti, const Md5Hex& md5);

}  // namespace online
