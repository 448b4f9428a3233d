#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Store.h"

namespace engine {

// A store that answers as a script says, for tests and headless runs: each purchase takes the next
// answer of the script (Ok when the script is empty). It can be told never to finish its
// initialisation, or to hold every purchase until release() answers it.
class ScriptedStore final : public Store {
 public:
  enum class Answer { Ok, Cancel, Fail };

  // `prices` are the localised price texts of the products, in catalogue order.
  explicit ScriptedStore(MainThreadQueue& completions,
                         std::vector<std::string> prices = {"0,99 €", "1,99 €", "3,99 €", "7,99 €"});

  // The answer of a coming purchase, after those already scripted.
  void script(Answer a) { answers_.push_back(a); }
  // Reads "ok", "cancel" or "fail"; false for anything else.
  bool script(std::string_view word);
  // The initialisation never ends (a store that does not answer).
  void setNeverInitialised(bool never) { neverInitialised_ = never; }
  // Ends an initialisation that was held by setNeverInitialised, as a late store does.
  void finishInitialisation();
  // Purchases wait, unanswered, until release().
  void setSlow(bool slow) { slow_ = slow; }
  // Answers the purchases held so far.
  void release();

  bool isInitialised() const override { return initialised_; }
  std::vector<StoreProductInfo> products() const override;
  void purchase(std::string_view productId) override;

  // The products asked for, in order.
  const std::vector<std::string>& asked() const { return asked_; }
  std::size_t held() const { return held_.size(); }

 protected:
  void connect(std::vector<StoreProduct> products) override;

 private:
  void answer(const std::string& productId);

  std::vector<std::string> prices_;
  std::vector<StoreProduct> products_;
  std::deque<Answer> answers_;
  std::vector<std::string> held_;
  std::vector<std::string> asked_;
  bool neverInitialised_ = false;
  bool slow_ = false;
  bool initialised_ = false;
  int transactions_ = 0;
};

}  // namespace engine
