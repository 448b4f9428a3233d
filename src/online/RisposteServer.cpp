/*
 * Turns the text of a server reply into one of four typed records. leggiRisposta parses without
 * exceptions, then the riempi overload chosen by the record type copies the keys through
 * leggiCampo, and one key of the wrong type discards the whole record.
 */
#include "online/RisposteServer.h"

#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

namespace online {

namespace {

using nlohmann::json;

// Returns false only for a value of the wrong type; an absent key returns true and leaves campo
// untouched.
bool leggiCampo(const json& j, const char* nome, std::string& campo) {
  const auto it = j.find(nome);
  if (it == j.end()) return true;
  if (!it->is_string()) return false;
  campo = it->get<std::string>();
  return true;
}

bool leggiCampo(const json& j, const char* nome, int& campo) {
  const auto it = j.find(nome);
  if (it == j.end()) return true;
  if (!it->is_number_integer()) return false;
  // The parser stores non-negative integers as unsigned, so each form gets its own range check
  // before narrowing: 3000000000 is refused here, while -5 takes the signed path below.
  if (it->is_number_unsigned()) {
    const auto v = it->get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
    campo = static_cast<int>(v);
    return true;
  }
  const auto v = it->get<std::int64_t>();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  campo = static_cast<int>(v);
  return true;
}

bool riempi(const json& j, JServerRispWithID& r) { return leggiCampo(j, "risp", r.risp) && leggiCampo(j, "id", r.id); }
bool riempi(const json& j, JServerRispOnly& r) { return leggiCampo(j, "risp", r.risp); }
bool riempi(const json& j, JServerRispSyncToFB& r) {
  return leggiCampo(j, "risp", r.risp) && leggiCampo(j, "num_coins", r.num_coins) && leggiCampo(j, "stato_lvl", r.stato_lvl);
}
bool riempi(const json& j, JServerRispSyncCoins& r) {
  return leggiCampo(j, "risp", r.risp) && leggiCampo(j, "num_coins_attuali", r.num_coins_attuali);
}

}  // namespace

template <class Risposta>
std::optional<Risposta> leggiRisposta(std::string_view testo) {
  const json j = json::parse(testo.begin(), testo.end(), nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  Risposta r;
  if (!riempi(j, r)) return std::nullopt;
  return r;
}

// The template body is visible only here, so a new record type needs a riempi overload and its own
// instantiation line.
template std::optional<JServerRispWithID> leggiRisposta<JServerRispWithID>(std::string_view);
template std::optional<JServerRispOnly> leggiRisposta<JServerRispOnly>(std::string_view);
template std::optional<JServerRispSyncToFB> leggiRisposta<JServerRispSyncToFB>(std::string_view);
template std::optional<JServerRispSyncCoins> leggiRisposta<JServerRispSyncCoins>(std::string_view);

}  // namespace online
