/*
 * Turns what a store implementation reports into calls on the current listener, made when the
 * main-thread queue runs them. Each notify function posts a closure holding the shared slot, not
 * the Store, so it can still run after the Store is destroyed. UnavailableStore uses the same path
 * to answer connect and purchase with failures.
 */
#include "engine/Store.h"

namespace engine {

Store::Store(MainThreadQueue& completions) : completions_(&completions) {}

void Store::initialise(std::vector<StoreProduct> products, StoreListener listener) {
  // Set before connecting, because connect may post its answer at once and the notice reads the
  // slot when it runs.
  setListener(std::move(listener));
  connect(std::move(products));
}

void Store::setListener(StoreListener listener) { slot_->listener = std::move(listener); }

bool Store::restore(std::function<void(bool)> /*done*/, Owner /*owner*/) { return false; }

// Each notice copies the listener of the moment before it calls it: a listener may replace itself.
void Store::notifyInitialised() {
  completions_->post([slot = slot_] {
    const StoreListener l = slot->listener;
    if (!l.owner.gone() && l.initialised) l.initialised();
  });
}

void Store::notifyInitialiseFailed(std::string reason) {
  completions_->post([slot = slot_, reason = std::move(reason)] {
    const StoreListener l = slot->listener;
    if (!l.owner.gone() && l.initialiseFailed) l.initialiseFailed(reason);
  });
}

void Store::notifyPurchaseMade(StorePurchase purchase, Handler consume) {
  completions_->post([slot = slot_, purchase = std::move(purchase), consume = std::move(consume)]() mutable {
    const StoreListener l = slot->listener;
    if (l.owner.gone() || !l.purchaseMade) return;
    l.purchaseMade(purchase);
    // Reached only once purchaseMade has returned: if it throws, the purchase stays unconsumed.
    if (consume) consume();
  });
}

void Store::notifyPurchaseFailed(std::string productId, std::string reason) {
  completions_->post([slot = slot_, productId = std::move(productId), reason = std::move(reason)] {
    const StoreListener l = slot->listener;
    if (!l.owner.gone() && l.purchaseFailed) l.purchaseFailed(productId, reason);
  });
}

std::vector<StoreProductInfo> UnavailableStore::products() const {
  std::vector<StoreProductInfo> out;
  out.reserve(products_.size());
  for (const StoreProduct& p : products_) out.push_back({p.id, p.storeId, {}, false});
  return out;
}

// The id is copied into a string because the notice runs later, when the viewed characters may be
// gone.
void UnavailableStore::purchase(std::string_view productId) { notifyPurchaseFailed(std::string(productId), "no store"); }

void UnavailableStore::connect(std::vector<StoreProduct> products) {
  products_ = std::move(products);
  notifyInitialiseFailed("no store");
}

}  // namespace engine
