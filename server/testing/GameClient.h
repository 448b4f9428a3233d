#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "online/ImpostazioniOnline.h"

namespace httplib {
class SSLClient;
}

// A client of the game server's protocol as the game speaks it, for tests and the load run: the
// forms of the requests, signed with the salts of online.json, and their replies. Each body is a
// text of its own so a test can send the same request again byte for byte, or change it.
namespace server::testing {

// The forms, their fields in the game's order, "k" last.
std::string registrationForm(const online::ImpostazioniOnline& salts, const std::string& status,
                             const std::string& ncoins, const std::string& device = "Android");
std::string syncForm(const online::ImpostazioniOnline& salts, const std::string& fbx, const std::string& idApp,
                     const std::string& status, const std::string& coins);
std::string linkForm(const online::ImpostazioniOnline& salts, const std::string& fbx, const std::string& idApp);
std::string useCoinsForm(const online::ImpostazioniOnline& salts, const std::string& fbx, const std::string& idApp,
                         const std::string& coinsUsati, const std::string& coinsRestanti, const std::string& tipoOp,
                         const std::string& costo);

struct Reply {
  bool arrived = false;   // false: no reply (the connection failed)
  int status = 0;         // the HTTP status
  std::string body;
  nlohmann::json json;    // the body read as JSON; null when it is not JSON

  // The reply's "risp", or "" when there is none.
  std::string risp() const;
  std::int64_t number(const char* key) const;
  std::string text(const char* key) const;
};

class GameClient {
 public:
  // A client of the server at 127.0.0.1:port that trusts only `caFile` and checks the host name.
  GameClient(int port, const std::filesystem::path& caFile, std::string host = "127.0.0.1");
  ~GameClient();
  GameClient(GameClient&&) noexcept;
  GameClient& operator=(GameClient&&) noexcept;

  // A POST of the form `body` to the endpoint ("setuser.php", ...) under the base path.
  Reply post(const std::string& endpoint, const std::string& body,
             const std::string& contentType = "application/x-www-form-urlencoded");
  Reply get(const std::string& pathAndQuery);

 private:
  std::unique_ptr<httplib::SSLClient> client_;
};

}  // namespace server::testing
