#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Component.h"

namespace engine {
struct StoreListener;
struct StorePurchase;
namespace ui {
class Label;
}
}  // namespace engine

namespace economy {

// The game's side of the platform's in-app store. It declares the four coin packs as consumable
// products, initialises the store once per run (the world's store keeps the connection for the
// later scenes), writes the store's localised prices into the pack labels and starts a purchase
// when the coin purchase routine asks for one. The store's answer goes into
// StaticValue::statoAcquisto: the waiting routine credits the coins. A pack the store sells while
// no routine waits (it went with its scene) is credited here and kept owed to the server, since the
// player has paid for it.
// Sits on the object of each scene's shop.
class Purchaser : public engine::Component {
 public:
  static constexpr std::string_view kPrezzoNonImpostato = "prezzoNonImpostato";

  // The catalogue: product identifier and store identifier, in pack order; filled when the
  // component is made, the store identifiers from the build's settings once it starts.
  std::vector<std::pair<std::string, std::string>> dictProdotti;
  // Set by the scene: the price label of each pack.
  std::array<engine::ui::Label*, 4> lblPrezzi{};
  bool prezzoImpostato = false;

  Purchaser();

  void InitializePurchasing();
  bool IsInitialized() const;
  void BuyConsumable(const std::string& keyProduct);
  void BuyProductID(const std::string& productId);
  // Asks the store for this account's purchases again where the platform has that.
  void RestorePurchases();
  // Fills the price labels from the store, once.
  void ottieniPrezzi();
  std::string getKeyDictProdottiAtPosition(int pos) const;
  // The pack's price as the store shows it, or kPrezzoNonImpostato while the labels are not filled
  // (asking for them on the way, so that a later tap finds them).
  std::string getPrezzoProdotti(int pos);

  // What the store tells.
  void OnInitialized();
  void OnInitializeFailed(const std::string& reason);
  void ProcessPurchase(const engine::StorePurchase& purchase);
  void OnPurchaseFailed(const std::string& productId, const std::string& reason);

 protected:
  void start() override;

 private:
  engine::StoreListener ascoltatore();
  void fallito();
  // Credits a pack the store sold while no coin purchase waited for it, and keeps it owed.
  void accreditaSenzaAttesa(const std::string& productId);
};

}  // namespace economy
