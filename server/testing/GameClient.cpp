/*
 * Builds signed form bodies as plain strings, sends them over HTTPS and turns every outcome into a
 * Reply. The form functions are independent of the connection: their text is handed to
 * GameClient::post by the caller. Both post and get end in readReply, which fills the fields that
 * the Reply accessors then read, with fallback values instead of exceptions for missing or
 * mistyped keys.
 */
#include "server/testing/GameClient.h"

#include <httplib.h>

#include "online/FirmaRichieste.h"
#include "server/Crypto.h"
#include "server/Form.h"
#include "server/ServerFiles.h"

namespace server::testing {
namespace {

const online::Md5Hex kMd5 = [](std::string_view bytes) { return md5Hex(bytes); };

Reply readReply(const httplib::Result& result) {
  Reply reply;
  // No response leaves the defaults, so a failed connection (status 0) differs from an HTTP error
  // such as 500, which did arrive.
  if (!result) return reply;
  reply.arrived = true;
  reply.status = result->status;
  reply.body = result->body;
  // The false argument turns parse exceptions off. Text that is not JSON, even an empty body,
  // becomes null below but stays readable in body.
  reply.json = nlohmann::json::parse(reply.body, nullptr, false);
  if (reply.json.is_discarded()) reply.json = nullptr;
  return reply;
}

}  // namespace

// The signature takes status and ncoins; device travels in the form without changing "k".
std::string registrationForm(const online::ImpostazioniOnline& salts, const std::string& status,
                             const std::string& ncoins, const std::string& device) {
  return encodeForm({{"status", status},
                     {"ncoins", ncoins},
                     {"dispositivo", device},
                     {"k", online::firmaRegistrazione(salts, status, ncoins, kMd5)}});
}

std::string syncForm(const online::ImpostazioniOnline& salts, const std::string& fbx, const std::string& idApp,
                     const std::string& status, const std::string& coins) {
  return encodeForm({{"fbx", fbx},
                     {"id_app", idApp},
                     {"status", status},
                     {"coins", coins},
                     {"k", online::firmaSincronizzazione(salts, fbx, idApp, status, coins, kMd5)}});
}

std::string linkForm(const online::ImpostazioniOnline& salts, const std::string& fbx, const std::string& idApp) {
  return encodeForm({{"fbx", fbx}, {"id_app", idApp}, {"k", online::firmaCollegamento(salts, fbx, idApp, kMd5)}});
}

// Only fbx, idApp and coinsRestanti go into "k"; forms that differ just in the other values carry
// the same one.
std::string useCoinsForm(const online::ImpostazioniOnline& salts, const std::string& fbx, const std::string& idApp,
                         const std::string& coinsUsati, const std::string& coinsRestanti, const std::string& tipoOp,
                         const std::string& costo) {
  return encodeForm({{"fbx", fbx},
                     {"id_app", idApp},
                     {"coins_usati", coinsUsati},
                     {"coins_restanti", coinsRestanti},
                     {"tipo_op", tipoOp},
                     {"costo", costo},
                     {"k", online::firmaUsoCoins(salts, fbx, idApp, coinsRestanti, kMd5)}});
}

std::string Reply::risp() const {
  // The order matters: operator[] on a const json needs an existing key, so contains has to come
  // before it.
  if (!json.is_object() || !json.contains("risp") || !json["risp"].is_string()) return "";
  return json["risp"].get<std::string>();
}

std::int64_t Reply::number(const char* key) const {
  // A value of "3" or 3.0 also gives -1, and a genuine -1 looks the same as a missing key.
  if (!json.is_object() || !json.contains(key) || !json[key].is_number_integer()) return -1;
  return json[key].get<std::int64_t>();
}

std::string Reply::text(const char* key) const {
  if (!json.is_object() || !json.contains(key) || !json[key].is_string()) return "";
  return json[key].get<std::string>();
}

GameClient::GameClient(int port, const std::filesystem::path& caFile, std::string host)
    : client_(std::make_unique<httplib::SSLClient>(host, port)) {
  client_->set_ca_cert_path(caFile.c_str());
  client_->enable_server_certificate_verification(true);
  client_->set_keep_alive(true);
  client_->set_tcp_nodelay(true);
  // Seconds; a request that runs past one of these limits comes back with arrived false.
  client_->set_connection_timeout(5);
  client_->set_read_timeout(30);
  client_->set_write_timeout(10);
}

// Defaulted here because deleting the SSLClient needs its full type, which the header only
// declares.
GameClient::~GameClient() = default;
GameClient::GameClient(GameClient&&) noexcept = default;
GameClient& GameClient::operator=(GameClient&&) noexcept = default;

Reply GameClient::post(const std::string& endpoint, const std::string& body, const std::string& contentType) {
  return readReply(client_->Post((std::string(kBasePath) + endpoint).c_str(), body, contentType.c_str()));
}

Reply GameClient::get(const std::string& pathAndQuery) {
  return readReply(client_->Get((std::string(kBasePath) + pathAndQuery).c_str()));
}

}  // namespace server::testing
