#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "progress/StatoSalvato.h"

namespace engine {
class SettingsStore;
}

namespace online {

// A coin pack bought at the store whose report the game server has not confirmed yet: the coin
// use request as it was sent, so that sending it again is the same request, which the server
// takes once.
struct CreditoInSospeso {
  int coins = 0;            // coins_usati: the pack's coins
  int coinsRestanti = 0;    // coins_restanti: the balance the credit leaves on the server
  std::string costo;        // the store's price text
  std::string tipoOp;       // "compraCoins"
  bool operator==(const CreditoInSospeso&) const = default;
};

// The durable list of paid packs the server has not confirmed, in the stored settings under
// "creditiInSospeso" as a JSON array. A paid pack must never vanish: the list outlives the run,
// and the game server client sends its entries again before every sync until the server has them.
class CreditiInSospeso {
 public:
  static constexpr std::string_view kChiave = progress::chiavi::creditiInSospeso;

  explicit CreditiInSospeso(engine::SettingsStore& settings) : settings_(&settings) {}

  // What is stored; an entry that cannot be read is kept in the text but not returned.
  std::vector<CreditoInSospeso> elenco() const;
  void aggiungi(const CreditoInSospeso& c);
  // Takes the first entry equal to `c` away; false when there is none.
  bool togli(const CreditoInSospeso& c);
  // Replaces the first entry equal to `vecchio`.
  void sostituisci(const CreditoInSospeso& vecchio, const CreditoInSospeso& nuovo);
  bool vuoto() const { return elenco().empty(); }

  // The list as JSON text, as it is stored.
  static std::string scrivi(const std::vector<CreditoInSospeso>& elenco);
  static std::optional<std::vector<CreditoInSospeso>> leggi(std::string_view testo);

 private:
  void salva(const std::vector<CreditoInSospeso>& elenco);

  engine::SettingsStore* settings_;
};

}  // namespace online
