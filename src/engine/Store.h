#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/MainThreadQueue.h"
#include "engine/Service.h"

namespace engine {

// A consumable product of the in-app store: the game's own id and the id the store knows it by.
// A consumable can be bought again and again.
struct StoreProduct {
  std::string id;
  std::string storeId;
};

// A product as the store describes it.
struct StoreProductInfo {
  std::string id;
  std::string storeId;
  std::string price;       // localised for the player ("0,99 €"); empty while unknown
  bool available = false;  // can be bought now
};

// A purchase the store has made.
struct StorePurchase {
  std::string productId;
  std::string transactionId;
  std::chrono::system_clock::time_point time;
};

// Who hears the store's answers. Each runs on the main thread at a drain of the world's queue;
// none runs once `owner` is gone.
struct StoreListener {
  std::function<void()> initialised;
  std::function<void(const std::string& reason)> initialiseFailed;
  std::function<void(const StorePurchase& purchase)> purchaseMade;
  std::function<void(const std::string& productId, const std::string& reason)> purchaseFailed;
  Owner owner;
};

// The platform's in-app purchase service, for consumable products. An implementation (in
// services/) talks to its store and reports through the notify functions below, from any thread;
// they post on the main-thread queue, and the notice goes to the listener set at the moment it
// runs, so a listener that comes with a new scene hears what was still on its way.
class Store : public Service {
 public:
  explicit Store(MainThreadQueue& completions);

  // Configures the products, in catalogue order, and starts the initialisation; `listener` hears
  // initialised or initialiseFailed.
  void initialise(std::vector<StoreProduct> products, StoreListener listener);
  // Replaces the listener, as a later scene does when the store is initialised already.
  void setListener(StoreListener listener);

  virtual bool isInitialised() const = 0;
  // The configured products in catalogue order, with what the store has told of them.
  virtual std::vector<StoreProductInfo> products() const = 0;
  // Asks the store to sell a product; the listener hears purchaseMade or purchaseFailed (a player
  // who cancels at the store too).
  virtual void purchase(std::string_view productId) = 0;
  // Asks the store for the purchases of this account again, where the platform has that; `done`
  // then hears whether the store could do it, and the purchases come as purchaseMade. Returns
  // false, and never calls `done`, where the platform has no restore.
  virtual bool restore(std::function<void(bool restored)> done, Owner owner = {});

  MainThreadQueue& completions() const { return *completions_; }

 protected:
  virtual void connect(std::vector<StoreProduct> products) = 0;

  void notifyInitialised();
  void notifyInitialiseFailed(std::string reason);
  // `consume` runs on the main thread right after a listener has handled the purchase, and only
  // then: a purchase nobody heard of stays unconsumed, for the store to deliver again.
  void notifyPurchaseMade(StorePurchase purchase, Handler consume = {});
  void notifyPurchaseFailed(std::string productId, std::string reason);

 private:
  struct ListenerSlot {
    StoreListener listener;
  };

  MainThreadQueue* completions_;
  // Shared with the queued notices, which read it on the main thread when they run.
  std::shared_ptr<ListenerSlot> slot_ = std::make_shared<ListenerSlot>();
};

// The store of a platform that has none: initialisation fails with "no store", and so does every
// purchase. The products are listed as configured, without price, not available.
class UnavailableStore final : public Store {
 public:
  using Store::Store;
  bool isInitialised() const override { return false; }
  std::vector<StoreProductInfo> products() const override;
  void purchase(std::string_view productId) override;

 protected:
  void connect(std::vector<StoreProduct> products) override;

 private:
  std::vector<StoreProduct> products_;
};

}  // namespace engine
