#include "server/Protocol.h"

#include <array>
#include <limits>
#include <map>
#include <optional>

#include "online/FirmaRichieste.h"
#include "server/Crypto.h"
#include "server/Form.h"

namespace server {
namespace {

constexpr int kBadRequest = 400;
constexpr int kForbidden = 403;
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();

using Fields = std::map<std::string, std::string>;

Answer refused(int status, std::string outcome, std::optional<std::int64_t> installation = std::nullopt) {
  return {status, replyError(), std::move(outcome), installation};
}

// A short text the client names itself with (a platform name, an operation, a price): at most
// `most` bytes, none a control character. A store's price may be in any script, so other bytes of
// UTF-8 are welcome.
bool isLabel(const std::string& text, std::size_t least, std::size_t most) {
  if (text.size() < least || text.size() > most) return false;
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return true;
}

// A social network user id: 1 to 64 letters, digits, "_", "-", "." or ":", and never "0", which
// the client sends for "no account".
bool isAccount(const std::string& text) {
  if (text.empty() || text.size() > 64 || text == "0") return false;
  return text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-.:") ==
         std::string::npos;
}

const online::Md5Hex& md5() {
  static const online::Md5Hex function = [](std::string_view bytes) {
    return md5Hex(bytes);
  };
  return function;
}

// The fields of the form, all of `names` present; the first missing one named otherwise.
std::optional<Answer> missing(const Fields& fields, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (!fields.contains(name)) return refused(kBadRequest, std::string("refused: missing field ") + name);
  return std::nullopt;
}

}  // namespace

Protocol::Protocol(Rules& rules, online::ImpostazioniOnline salts) : rules_(rules), salts_(std::move(salts)) {}

bool Protocol::knows(std::string_view endpoint) {
  return endpoint == "setuser.php" || endpoint == "upuser.php" || endpoint == "fbconnect.php" ||
         endpoint == "fbexchange.php" || endpoint == "set_use_coins.php";
}

Answer Protocol::checkConnection(std::string_view check) const {
  if (check != "1") return refused(kBadRequest, "refused: check is not 1");
  return {200, R"({"risp":"ok"})", "ok", std::nullopt};
}

Answer Protocol::post(std::string_view endpoint, std::string_view body) {
  const std::optional<Fields> form = parseForm(body);
  if (!form) return refused(kBadRequest, "refused: the body is not a form");
  const Fields& f = *form;
  // The request key: the endpoint and the body exactly as sent, which a client sending the same
  // request again repeats byte for byte.
  auto requestKey = [&] { return sha256Hex(std::string(endpoint) + "\n" + std::string(body)); };
  auto signedRight = [&](const std::string& expected) { return sameSecret(f.at("k"), expected); };

  if (endpoint == "setuser.php") {
    if (auto no = missing(f, {"status", "ncoins", "dispositivo", "k"})) return *no;
    if (!signedRight(online::firmaRegistrazione(salts_, f.at("status"), f.at("ncoins"), md5())))
      return refused(kForbidden, "refused: bad signature");
    const auto status = readProgress(f.at("status"));
    const auto coins = parseInteger(f.at("ncoins"), 0, kInt32Max);
    if (!status) return refused(kBadRequest, "refused: status is not a progress string");
    if (!coins) return refused(kBadRequest, "refused: ncoins is not a number of coins");
    if (!isLabel(f.at("dispositivo"), 1, 64)) return refused(kBadRequest, "refused: dispositivo is not a device name");
    return rules_.registration(*status, *coins, f.at("dispositivo"));
  }

  // Every other request names an installation and an account.
  if (auto no = missing(f, {"fbx", "id_app", "k"})) return *no;
  const std::optional<std::int64_t> installation = parseInteger(f.at("id_app"), 1, kInt32Max);
  const std::string& fbx = f.at("fbx");

  if (endpoint == "upuser.php") {
    if (auto no = missing(f, {"status", "coins"})) return *no;
    if (!signedRight(online::firmaSincronizzazione(salts_, fbx, f.at("id_app"), f.at("status"), f.at("coins"), md5())))
      return refused(kForbidden, "refused: bad signature", installation);
    if (!installation) return refused(kBadRequest, "refused: id_app is not an installation number");
    const auto status = readProgress(f.at("status"));
    if (!status) return refused(kBadRequest, "refused: status is not a progress string", installation);
    // The client's balance is read to refuse what is not a number; the balance is the server's.
    if (!parseInteger(f.at("coins"), kInt32Min, kInt32Max))
      return refused(kBadRequest, "refused: coins is not a number", installation);
    if (fbx != "0" && !isAccount(fbx)) return refused(kBadRequest, "refused: fbx is not an account", installation);
    return rules_.sync(*installation, fbx, *status);
  }

  if (endpoint == "fbconnect.php" || endpoint == "fbexchange.php") {
    if (!signedRight(online::firmaCollegamento(salts_, fbx, f.at("id_app"), md5())))
      return refused(kForbidden, "refused: bad signature", installation);
    if (!installation) return refused(kBadRequest, "refused: id_app is not an installation number");
    if (!isAccount(fbx)) return refused(kBadRequest, "refused: fbx is not an account", installation);
    return rules_.link(*installation, fbx, requestKey());
  }

  if (endpoint == "set_use_coins.php") {
    if (auto no = missing(f, {"coins_usati", "coins_restanti", "tipo_op", "costo"})) return *no;
    if (!signedRight(online::firmaUsoCoins(salts_, fbx, f.at("id_app"), f.at("coins_restanti"), md5())))
      return refused(kForbidden, "refused: bad signature", installation);
    if (!installation) return refused(kBadRequest, "refused: id_app is not an installation number");
    const auto used = parseInteger(f.at("coins_usati"), kInt32Min, kInt32Max);
    const auto remaining = parseInteger(f.at("coins_restanti"), kInt32Min, kInt32Max);
    if (!used || *used == 0) return refused(kBadRequest, "refused: coins_usati is not a number other than 0", installation);
    if (!remaining) return refused(kBadRequest, "refused: coins_restanti is not a number", installation);
    if (fbx != "0" && !isAccount(fbx)) return refused(kBadRequest, "refused: fbx is not an account", installation);
    if (!isLabel(f.at("tipo_op"), 1, 64)) return refused(kBadRequest, "refused: tipo_op is not an operation", installation);
    if (!isLabel(f.at("costo"), 0, 64)) return refused(kBadRequest, "refused: costo is not a price", installation);
    return rules_.useCoins(*installation, fbx, *used, *remaining, f.at("tipo_op"), f.at("costo"), requestKey());
  }

  return refused(404, "refused: no such endpoint");
}

}  // namespace server
