/*
 * Keeps the list of unconfirmed credits as JSON text in the settings, with no copy in memory.
 * Every change reads the whole list through elenco(), edits it and writes it back through salva(),
 * so the stored text is the single source of truth.
 */
#include "online/CreditiInSospeso.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Settings.h"

namespace online {

using nlohmann::json;

std::string CreditiInSospeso::scrivi(const std::vector<CreditoInSospeso>& elenco) {
  nlohmann::ordered_json a = nlohmann::ordered_json::array();
  for (const CreditoInSospeso& c : elenco)
    a.push_back({{"coins", c.coins}, {"coinsRestanti", c.coinsRestanti}, {"costo", c.costo}, {"tipoOp", c.tipoOp}});
  return a.dump();
}

// Empty text means an empty list, while nullopt means unreadable text; salva() relies on that
// difference. One malformed entry rejects the whole text, so a partial list is never returned and
// later written over the full one.
std::optional<std::vector<CreditoInSospeso>> CreditiInSospeso::leggi(std::string_view testo) {
  if (testo.empty()) return std::vector<CreditoInSospeso>{};
  // With exceptions turned off, a parse error yields a discarded value, which fails the array test
  // below.
  const json j = json::parse(testo, nullptr, false);
  if (!j.is_array()) return std::nullopt;
  std::vector<CreditoInSospeso> out;
  for (const json& e : j) {
    // Types are checked before get() is called, since a mismatch there would throw. A number such
    // as 10.0 is refused because it is not stored as an integer.
    if (!e.is_object() || !e.contains("coins") || !e["coins"].is_number_integer() || !e.contains("coinsRestanti") ||
        !e["coinsRestanti"].is_number_integer() || !e.contains("costo") || !e["costo"].is_string() ||
        !e.contains("tipoOp") || !e["tipoOp"].is_string())
      return std::nullopt;
    out.push_back({e["coins"].get<int>(), e["coinsRestanti"].get<int>(), e["costo"].get<std::string>(),
                   e["tipoOp"].get<std::string>()});
  }
  return out;
}

std::vector<CreditoInSospeso> CreditiInSospeso::elenco() const {
  const std::string testo = settings_->getString(kChiave, "");
  auto letto = leggi(testo);
  if (!letto) {
    engine::log::error("crediti in sospeso illeggibili: restano salvati come sono");
    return {};
  }
  return *letto;
}

void CreditiInSospeso::salva(const std::vector<CreditoInSospeso>& elenco) {
  // Text that cannot be read is never overwritten: what it holds may still be owed to the player.
  if (!leggi(settings_->getString(kChiave, ""))) return;
  settings_->setString(kChiave, scrivi(elenco));
}

void CreditiInSospeso::aggiungi(const CreditoInSospeso& c) {
  std::vector<CreditoInSospeso> e = elenco();
  e.push_back(c);
  salva(e);
}

bool CreditiInSospeso::togli(const CreditoInSospeso& c) {
  std::vector<CreditoInSospeso> e = elenco();
  // Equality compares all four fields. If two identical packs are pending, one call removes one
  // and the other stays owed.
  const auto it = std::find(e.begin(), e.end(), c);
  if (it == e.end()) return false;
  e.erase(it);
  salva(e);
  return true;
}

void CreditiInSospeso::sostituisci(const CreditoInSospeso& vecchio, const CreditoInSospeso& nuovo) {
  std::vector<CreditoInSospeso> e = elenco();
  const auto it = std::find(e.begin(), e.end(), vecchio);
  // The replacement keeps its predecessor's place in the list; with no match nothing is written.
  if (it == e.end()) return;
  *it = nuovo;
  salva(e);
}

}  // namespace online
