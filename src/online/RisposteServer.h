#pragma once

#include <optional>
#include <string>
#include <string_view>

// The replies of the game server, one record per kind. A field takes the value of the JSON key of its
// own name; a key that is absent leaves the field as it starts. Other keys are ignored.
namespace online {

// The registration ("setuser.php"): "ok" and the installation's new number.
struct JServerRispWithID {
  std::string risp;
  int id = 0;
};

// The connectivity check ("check_conn.php").
struct JServerRispOnly {
  std::string risp;
};

// The progress sync ("upuser.php") and the account link ("fbconnect.php", "fbexchange.php"): the
// server's coins and progress string.
struct JServerRispSyncToFB {
  std::string risp;
  int num_coins = 0;
  std::string stato_lvl;
};

// The coin use ("set_use_coins.php"): the balance after it.
struct JServerRispSyncCoins {
  std::string risp;
  int num_coins_attuali = 0;
};

// Reads a cleaned reply into its record; nothing when the reply cannot be read: it is not one JSON
// object, or a key of the record holds a value of another type (a text field wants a JSON string,
// a number field a JSON integer that fits 32 bits).
template <class Risposta>
std::optional<Risposta> leggiRisposta(std::string_view testo);

}  // namespace online
