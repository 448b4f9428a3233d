#pragma once

#include <string>
#include <string_view>

#include "online/ImpostazioniOnline.h"
#include "server/Rules.h"

// The game's requests as they arrive: the endpoint and its form, read strictly and checked against
// their signature before anything is done with them; then the rules. Nothing of the request is
// stored unless every field reads and the signature matches.
namespace server {

class Protocol {
 public:
  // `salts`: the online settings of the server's clients (only the salts are used).
  Protocol(Rules& rules, online::ImpostazioniOnline salts);

  // The answer to a POST of `body` to `endpoint` ("setuser.php", ...), or to the GET of
  // "check_conn.php" with its query `check`.
  Answer post(std::string_view endpoint, std::string_view body);
  Answer checkConnection(std::string_view check) const;

  // Whether `endpoint` is one of the POST endpoints.
  static bool knows(std::string_view endpoint);

 private:
  Rules& rules_;
  online::ImpostazioniOnline salts_;
};

}  // namespace server
