#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Store.h"

namespace services {

// What the desktop store sells: each product's game identifier, the identifier a platform store
// knows it by, the coins it gives and its price as a decimal amount in the catalogue's currency.
// It is a file of the assets (store/catalogue.json):
//   {"currency": "EUR", "products": [{"id": "bagOfCoins", "storeId": "com.tarvo.bag",
//                                     "coins": 55, "price": "1.99"}, ...]}
struct StoreCatalogue {
  struct Product {
    std::string id;
    std::string storeId;
    int coins = 0;
    std::string price;  // "1.99": digits, at most one '.'
  };
  std::string currency;  // ISO 4217, "EUR"
  std::vector<Product> products;

  static constexpr std::string_view kResource = "store/catalogue.json";

  // The catalogue in the text; nothing, with one line saying what is wrong, when it is not one.
  static std::optional<StoreCatalogue> parse(std::string_view json, std::string& error);
  const Product* find(std::string_view id) const;
};

// A decimal amount of a currency as the locale writes a price ("1,99 €" in "it_IT", "€1.99" in
// "en_US"), by ICU; the amount and the currency code as they are when ICU cannot format them.
std::string formatPrice(std::string_view amount, std::string_view currency, std::string_view locale);
// The player's locale as the environment gives it (LC_ALL, LC_MONETARY, LANG), as ICU reads it.
std::string playerLocale();

// The store of the desktop game. It sells the products of its catalogue with their prices written
// for the player's locale; a purchase asks the player (`ask`, which the front end answers with a
// dialog drawn by the game: "Buy 55 coins for 1,99 €?") and is made when the player says buy, and
// fails as cancelled otherwise. It has no restore: a desktop purchase is never lost by the store.
class DesktopStore final : public engine::Store {
 public:
  using Ask = std::function<void(std::string question, std::function<void(bool buy)> answer)>;

  DesktopStore(engine::MainThreadQueue& completions, StoreCatalogue catalogue, std::string locale, Ask ask);

  bool isInitialised() const override { return initialised_; }
  std::vector<engine::StoreProductInfo> products() const override;
  void purchase(std::string_view productId) override;

  // The question a purchase of the product asks.
  std::string question(std::string_view productId) const;

 protected:
  void connect(std::vector<engine::StoreProduct> products) override;

 private:
  StoreCatalogue catalogue_;
  std::string locale_;
  Ask ask_;
  std::vector<engine::StoreProduct> configured_;
  bool initialised_ = false;
  bool asking_ = false;
  int transactions_ = 0;
  // Lets an answer that comes after the store has gone (a dialog destroyed with the world) do nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace services
