#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "server/Progress.h"
#include "server/Storage.h"

// What the server does with each request once its fields are read and its signature checked:
// registration, progress sync, account link and coin use, each in one transaction of the storage.
// docs/server.md tells the rules with an example exchange each.
namespace server {

// The answer to one request: the HTTP status, the JSON body, and what the request log says of it.
struct Answer {
  int status = 200;
  std::string body;                      // a JSON object
  std::string outcome;                   // "ok", "noSync", "resent", "refused: overdraft", ...
  std::optional<std::int64_t> installation;
};

struct RulesOptions {
  // How long a reply kept under a request key answers the same request sent again. The client
  // sends a request again within seconds when it fails; an identical request long after is a new
  // one (the same good bought again from the same balance).
  std::chrono::microseconds resendWindow = std::chrono::minutes(15);
  // Microseconds since 1970 (UTC); the system clock unless a test sets another.
  std::function<std::int64_t()> now;
};

class Rules {
 public:
  explicit Rules(Storage& storage, RulesOptions options = {});

  // setuser.php: a new installation with the progress and coins it sent; a new number every time.
  Answer registration(const Progress& status, std::int64_t coins, const std::string& device);

  // upuser.php: the sent progress merged into the save, the server's balance in the reply.
  // `coins`, the client's balance, is not taken: the server's ledger is the balance.
  Answer sync(std::int64_t installation, const std::string& fbx, const Progress& status);

  // fbconnect.php and fbexchange.php: the installation linked to the account `fbx`.
  Answer link(std::int64_t installation, const std::string& fbx, const std::string& requestKey);

  // set_use_coins.php: `used` coins (negative for a spending) moved when `remaining` is the
  // balance they leave.
  Answer useCoins(std::int64_t installation, const std::string& fbx, std::int64_t used, std::int64_t remaining,
                  const std::string& operation, const std::string& price, const std::string& requestKey);

 private:
  std::int64_t now() const;

  Storage& storage_;
  RulesOptions options_;
};

// The JSON replies the client reads.
// {"risp":"error"}: the request was not understood, not signed right, or could not be served.
std::string replyError();
// {"risp":"rifiutato"}: understood and refused by a rule; with the balance when there is one.
std::string replyRefused(std::optional<std::int64_t> coins = std::nullopt);

}  // namespace server
