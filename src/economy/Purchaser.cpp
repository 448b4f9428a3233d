/*
 * Connects the shop to the platform's in-app store: it registers the coin packs, copies their
 * prices into labels, starts purchases and receives the store's answers. start() initialises the
 * store or, when an earlier scene has already done so, takes over as its listener. A purchase goes
 * out through BuyProductID() and comes back through the listener to ProcessPurchase() or
 * OnPurchaseFailed(). The outcome is left in StaticValue::statoAcquisto, while
 * AttesaNegozio::inAttesa decides who credits the coins: the waiting routine, or
 * accreditaSenzaAttesa() when the count is zero.
 */
#include "economy/Purchaser.h"

#include <algorithm>
#include <exception>

#include "economy/AttesaNegozio.h"
#include "economy/CatalogoNegozio.h"
#include "engine/Analytics.h"
#include "engine/Log.h"
#include "engine/Store.h"
#include "engine/World.h"
#include "engine/ui/Widgets.h"
#include "online/CreditiInSospeso.h"
#include "online/Piattaforma.h"
#include "progress/DataOra.h"
#include "progress/StaticValue.h"
#include "progress/StatoSalvato.h"

namespace economy {

using progress::enStatoAcquisto;

Purchaser::Purchaser() {
  // The product identifier stands in for the store identifier until start() replaces it, which has
  // to happen before InitializePurchasing() hands the pairs to the store.
  for (const PaccoCoins& p : kPacchiCoins) dictProdotti.emplace_back(p.idProdotto, std::string(p.idProdotto));
}

void Purchaser::start() {
  const auto& ids = world().globals<IdentificativiNegozio>();
  for (auto& [prodotto, negozio] : dictProdotti) negozio = ids.per(prodotto);
  if (!IsInitialized()) {
    InitializePurchasing();
    return;
  }
  // The store of an earlier scene: this component hears it now, and its labels show the prices
  // before the player first opens the panel.
  world().store().setListener(ascoltatore());
  ottieniPrezzi();
}

bool Purchaser::IsInitialized() const { return world().store().isInitialised(); }

// The callbacks capture this component, so a listener is tied to one scene's Purchaser; that is
// why start() sets a new one even when the store is already initialised.
engine::StoreListener Purchaser::ascoltatore() {
  engine::StoreListener l;
  l.initialised = [this] { OnInitialized(); };
  l.initialiseFailed = [this](const std::string& r) { OnInitializeFailed(r); };
  l.purchaseMade = [this](const engine::StorePurchase& p) { ProcessPurchase(p); };
  l.purchaseFailed = [this](const std::string& id, const std::string& r) { OnPurchaseFailed(id, r); };
  l.owner = *this;
  return l;
}

void Purchaser::InitializePurchasing() {
  if (IsInitialized()) return;
  std::vector<engine::StoreProduct> prodotti;
  for (const auto& [prodotto, negozio] : dictProdotti) prodotti.push_back({prodotto, negozio});
  world().store().initialise(std::move(prodotti), ascoltatore());
}

void Purchaser::OnInitialized() {
  engine::log::info("OnInitialized: PASS");
  ottieniPrezzi();
}

void Purchaser::OnInitializeFailed(const std::string& reason) {
  engine::log::warning("OnInitializeFailed InitializationFailureReason:" + reason);
}

void Purchaser::ottieniPrezzi() {
  // Once the labels have been filled, later calls leave them as they are.
  if (prezzoImpostato) return;
  if (!IsInitialized()) {
    prezzoImpostato = false;
    return;
  }
  const std::vector<engine::StoreProductInfo> prodotti = world().store().products();
  // Prices go to labels by position, so the labels must be in the order in which the store lists
  // the products. The shorter of the two lists ends the loop, and a pack without a label is
  // skipped.
  for (std::size_t i = 0; i < prodotti.size() && i < lblPrezzi.size(); ++i)
    if (lblPrezzi[i]) lblPrezzi[i]->text = prodotti[i].price;
  prezzoImpostato = true;
}

// A position outside the catalogue gives an empty string.
std::string Purchaser::getKeyDictProdottiAtPosition(int pos) const {
  if (pos < 0 || static_cast<std::size_t>(pos) >= dictProdotti.size()) return {};
  return dictProdotti[static_cast<std::size_t>(pos)].first;
}

std::string Purchaser::getPrezzoProdotti(int pos) {
  if (prezzoImpostato && pos >= 0 && static_cast<std::size_t>(pos) < lblPrezzi.size() &&
      lblPrezzi[static_cast<std::size_t>(pos)])
    return lblPrezzi[static_cast<std::size_t>(pos)]->text;
  // Even when this call fills the labels, the placeholder is still returned: a first request gives
  // "prezzoNonImpostato" and the next one gives the label's text.
  ottieniPrezzi();
  return std::string(kPrezzoNonImpostato);
}

void Purchaser::BuyConsumable(const std::string& keyProduct) { BuyProductID(keyProduct); }

void Purchaser::fallito() { world().globals<progress::StaticValue>().statoAcquisto = enStatoAcquisto::FALLITO; }

// A refusal or an exception here sets FALLITO at once. When the purchase does start, the state is
// left alone, because the store's answer sets it later through the listener.
void Purchaser::BuyProductID(const std::string& productId) {
  try {
    if (!IsInitialized()) {
      engine::log::warning("acquisto fallito perchè il prodotto non è inizializzato");
      fallito();
      return;
    }
    for (const engine::StoreProductInfo& p : world().store().products()) {
      // A product that is listed but not available counts as not found, so the loop runs out and
      // the purchase fails below.
      if (p.id != productId || !p.available) continue;
      engine::log::info("il prodotto è pronto per essere comprato " + p.id);
      world().store().purchase(productId);
      return;
    }
    engine::log::warning("il prodotto non è stato trovato o non era disponibile all'acquisto");
    fallito();
  } catch (const std::exception& e) {
    engine::log::error(std::string("eccezione durante l'acquisto -> ") + e.what());
    fallito();
  }
}

void Purchaser::ProcessPurchase(const engine::StorePurchase& purchase) {
  engine::AnalyticsEvent e;
  e.name = "okAcquistoAndroid";
  e.values = {{"ID_Prodotto", purchase.productId},
              {"DataAcquisto", progress::dataOra::formatta(purchase.time)},
              {"ID_transazione", purchase.transactionId}};
  world().analytics().send(e);
  engine::log::info("ProcessPurchase: PASS. Product: '" + purchase.productId + "'");
  auto& sv = world().globals<progress::StaticValue>();
  // With a purchase waiting, its routine credits the coins, and crediting here too would pay the
  // pack twice. The credit comes before COMPLETATO is set.
  if (world().globals<AttesaNegozio>().inAttesa == 0) accreditaSenzaAttesa(purchase.productId);
  sv.statoAcquisto = enStatoAcquisto::COMPLETATO;
}

void Purchaser::accreditaSenzaAttesa(const std::string& productId) {
  // No coin purchase waits for this answer: its routine ended or went with its scene, and the
  // store has taken the player's money. The pack is credited and owed to the server like one
  // whose report failed; the next sync reports it.
  const auto pacco = std::find_if(kPacchiCoins.begin(), kPacchiCoins.end(),
                                  [&](const PaccoCoins& p) { return p.idProdotto == productId; });
  // An unknown product changes neither the balance nor the list of owed credits.
  if (pacco == kPacchiCoins.end()) {
    engine::log::error("acquisto di un prodotto sconosciuto: " + productId);
    return;
  }
  // The price stays empty when the store no longer lists the product; the credit goes ahead
  // regardless.
  std::string prezzo;
  for (const engine::StoreProductInfo& p : world().store().products())
    if (p.id == productId) prezzo = p.price;
  progress::StatoSalvato s(world().settings());
  // The balance is read once so that the owed entry and the saved balance agree: with 100 coins
  // and a pack of 500, the entry holds 500 and the new total 600, and 600 is then saved.
  const int coins = s.coins();
  online::CreditiInSospeso(world().settings()).aggiungi({pacco->coins, coins + pacco->coins, prezzo, "compraCoins"});
  s.setCoins(coins + pacco->coins);
  engine::log::warning("acquisto senza attesa: " + std::to_string(pacco->coins) + " coins accreditati e da confermare");
}

void Purchaser::OnPurchaseFailed(const std::string& productId, const std::string& reason) {
  // The log shows the store's identifier, falling back to the given one when the catalogue has no
  // such product.
  std::string storeId = productId;
  for (const auto& [prodotto, negozio] : dictProdotti)
    if (prodotto == productId) storeId = negozio;
  engine::log::warning("OnPurchaseFailed: FAIL. Product: '" + storeId + "', PurchaseFailureReason: " + reason);
  fallito();
}

void Purchaser::RestorePurchases() {
  if (!IsInitialized()) {
    engine::log::warning("RestorePurchases FAIL. Not initialized.");
    return;
  }
  // Where the platform's store has a restore (Apple's), it is asked; elsewhere it is refused.
  const bool offerto = world().store().restore(
      [](bool restored) {
        engine::log::info(std::string("RestorePurchases continuing: ") + (restored ? "true" : "false") +
                          ". If no further messages, no purchases available to restore.");
      },
      *this);
  if (offerto) engine::log::info("RestorePurchases started ...");
  else engine::log::warning("RestorePurchases FAIL. Not supported on this platform. Current = " + std::string(online::nomePiattaforma()));
}

}  // namespace economy
