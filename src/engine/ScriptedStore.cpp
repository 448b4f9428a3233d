/*
 * Plays a store from a queue of scripted answers, reporting through the notify functions of its
 * base. A purchase is recorded, then answered within the call or, in slow mode, held for
 * release(). Both ways end in answer(), which uses up one scripted answer, so held purchases draw
 * theirs when released, not when asked.
 */
#include "engine/ScriptedStore.h"

#include <chrono>
#include <utility>

namespace engine {

ScriptedStore::ScriptedStore(MainThreadQueue& completions, std::vector<std::string> prices)
    : Store(completions), prices_(std::move(prices)) {}

bool ScriptedStore::script(std::string_view word) {
  if (word == "ok") script(Answer::Ok);
  else if (word == "cancel") script(Answer::Cancel);
  else if (word == "fail") script(Answer::Fail);
  else return false;
  return true;
}

void ScriptedStore::connect(std::vector<StoreProduct> products) {
  products_ = std::move(products);
  if (neverInitialised_) return;
  // Marked at once, as a store does once it has the product list; the listener hears it later.
  initialised_ = true;
  notifyInitialised();
}

void ScriptedStore::finishInitialisation() {
  neverInitialised_ = false;
  // A store already initialised is not announced again from here.
  if (initialised_) return;
  initialised_ = true;
  notifyInitialised();
}

std::vector<StoreProductInfo> ScriptedStore::products() const {
  std::vector<StoreProductInfo> out;
  // A product beyond the price list gets an empty price: with four prices, the fifth product has
  // none.
  for (std::size_t i = 0; i < products_.size(); ++i)
    out.push_back({products_[i].id, products_[i].storeId, i < prices_.size() ? prices_[i] : std::string(), initialised_});
  return out;
}

void ScriptedStore::purchase(std::string_view productId) {
  asked_.emplace_back(productId);
  if (slow_) {
    held_.emplace_back(productId);
    return;
  }
  answer(std::string(productId));
}

void ScriptedStore::release() {
  // Taken out first, so the loop does not walk a list that a new held purchase could change.
  std::vector<std::string> held = std::move(held_);
  held_.clear();
  for (const std::string& id : held) answer(id);
}

void ScriptedStore::answer(const std::string& productId) {
  Answer a = Answer::Ok;
  if (!answers_.empty()) {
    a = answers_.front();
    answers_.pop_front();
  }
  switch (a) {
    case Answer::Ok:
      // Only successes are numbered: ok, cancel, ok gives T1 and then T2.
      notifyPurchaseMade({productId, "T" + std::to_string(++transactions_), std::chrono::system_clock::now()});
      break;
    case Answer::Cancel: notifyPurchaseFailed(productId, "UserCancelled"); break;
    case Answer::Fail: notifyPurchaseFailed(productId, "PaymentDeclined"); break;
  }
}

}  // namespace engine
