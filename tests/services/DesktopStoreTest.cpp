// The desktop store: its catalogue file, prices written for the player's locale by ICU, and a
// purchase that asks the player and is made only on "buy".

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/HeadlessRuntime.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "services/DesktopStore.h"

namespace {

using services::StoreCatalogue;

TEST(DesktopStore, PricesAreWrittenAsTheLocaleWritesThem) {
  // The expected text is exact to the character: the euro sign after an amount is parted from it
  // by a no-break space, which an ordinary space would not match. "12" has to gain its two
  // decimals and become £12.00.
  struct Case {
    const char* amount;
    const char* currency;
    const char* locale;
    const char* written;
  } cases[] = {
      {"1.99", "EUR", "it_IT", "1,99\u00a0€"},
      {"7.99", "EUR", "de_DE", "7,99\u00a0€"},
      {"1.99", "EUR", "en_US", "€1.99"},
      {"0.99", "USD", "en_US", "$0.99"},
      {"12", "GBP", "en_GB", "£12.00"},
      {"0.99", "JPY", "ja_JP", "￥1"},  // a currency without cents rounds
  };
  for (const Case& c : cases)
    EXPECT_EQ(services::formatPrice(c.amount, c.currency, c.locale), c.written) << c.amount << " " << c.currency << " " << c.locale;
}

TEST(DesktopStore, TheShippedCatalogueSellsTheFourPacksInOrder) {
  // Reads the catalogue that ships with the game, so changing a pack's id, coins or place there
  // means changing this test too.
  const auto text = engine::Resources().loadText(StoreCatalogue::kResource);
  ASSERT_TRUE(text);
  std::string error;
  const auto c = StoreCatalogue::parse(*text, error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->currency, "EUR");
  std::vector<std::pair<std::string, int>> packs;
  for (const auto& p : c->products) packs.emplace_back(p.id, p.coins);
  EXPECT_EQ(packs, (std::vector<std::pair<std::string, int>>{{"pileOfCoins", 10}, {"bagOfCoins", 55}, {"sackOfCoins", 115}, {"boxOfCoins", 260}}));
  EXPECT_EQ(c->find("bagOfCoins")->storeId, "com.tarvo.bag");
}

TEST(DesktopStore, ACatalogueThatCannotBeSoldFromIsRefusedWithItsFault) {
  // A product with nothing wrong in it, so the last case can be refused only because the id "a"
  // comes twice.
  const std::string good = R"({"id":"a","storeId":"s","coins":10,"price":"0.99"})";
  struct Case {
    std::string text;
    // Text the error must contain. Field names are expected with their quotes, so the message has
    // to name the field at fault. Prices take a point, which rules out "0,99", and no more than
    // one, which rules out "1.2.3".
    const char* fault;
  } cases[] = {
      {"[1]", "not a JSON object"},
      {R"({"currency":"euro","products":[]})", "currency"},
      {R"({"currency":"EUR"})", "\"products\""},
      {R"({"currency":"EUR","products":[{"id":"a","coins":10,"price":"0.99"}]})", "\"storeId\""},
      {R"({"currency":"EUR","products":[{"id":"a","storeId":"s","coins":0,"price":"0.99"}]})", "\"coins\""},
      {R"({"currency":"EUR","products":[{"id":"a","storeId":"s","coins":10,"price":"0,99"}]})", "\"price\""},
      {R"({"currency":"EUR","products":[{"id":"a","storeId":"s","coins":10,"price":"1.2.3"}]})", "\"price\""},
      {R"({"currency":"EUR","products":[)" + good + "," + good + "]}", "twice"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(StoreCatalogue::parse(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.fault), std::string::npos) << c.text << ": " << error;
  }
}

// Plays the player's part. The store's callback is kept in answer until the test calls it, and the
// purchase stays open until then. A new question replaces the callback kept before.
struct Asked {
  std::vector<std::string> questions;
  std::function<void(bool)> answer;
};

TEST(DesktopStore, APurchaseAsksThePlayerAndIsMadeOnlyOnBuy) {
  engine::HeadlessRuntime rt;
  engine::World& w = rt.world();
  std::string error;
  auto catalogue = StoreCatalogue::parse(*engine::Resources().loadText(StoreCatalogue::kResource), error);
  ASSERT_TRUE(catalogue) << error;
  Asked asked;
  auto store = std::make_unique<services::DesktopStore>(w.mainThreadQueue(), *catalogue, "it_IT",
                                                         [&asked](std::string q, std::function<void(bool)> a) {
                                                           asked.questions.push_back(std::move(q));
                                                           asked.answer = std::move(a);
                                                         });
  // Taken before the move: the world then owns the store, but the object stays where it is and the
  // reference remains good.
  services::DesktopStore& s = *store;
  w.setStore(std::move(store));

  bool initialised = false;
  std::vector<std::string> made, failed;
  engine::StoreListener l;
  l.initialised = [&] { initialised = true; };
  // Only the first eight characters of the transaction id, "desktop-", are compared; the rest is
  // left open.
  l.purchaseMade = [&](const engine::StorePurchase& p) { made.push_back(p.productId + " " + p.transactionId.substr(0, 8)); };
  l.purchaseFailed = [&](const std::string& id, const std::string& why) { failed.push_back(id + " " + why); };
  // The listener is called from the main thread's queue, so a frame has to run before any result
  // can be seen.
  s.initialise({{"pileOfCoins", "com.tarvo.pile"}, {"bagOfCoins", "com.tarvo.bag"}, {"unknown", "x"}}, l);
  rt.runFrames(1);
  EXPECT_TRUE(initialised);
  const auto products = s.products();
  // The product missing from the catalogue keeps its place and is marked unavailable, so the list
  // matches the request index by index.
  ASSERT_EQ(products.size(), 3u);
  EXPECT_EQ(products[1].price, "1,99\u00a0€");
  EXPECT_TRUE(products[1].available);
  EXPECT_FALSE(products[2].available) << "not in the catalogue";

  s.purchase("bagOfCoins");
  // The question comes during purchase() itself, with no frame in between, and takes its coins and
  // price from the catalogue.
  ASSERT_EQ(asked.questions, std::vector<std::string>{"Buy 55 coins for 1,99\u00a0€?"});
  s.purchase("pileOfCoins");  // a second sheet while one is open
  rt.runFrames(1);
  EXPECT_EQ(failed, std::vector<std::string>{"pileOfCoins ExistingPurchasePending"});
  EXPECT_TRUE(made.empty()) << "nothing is made before the player answers";
  // Answers the first question: the refused second purchase must not have disturbed the one still
  // open.
  asked.answer(true);
  rt.runFrames(1);
  EXPECT_EQ(made, std::vector<std::string>{"bagOfCoins desktop-"});

  s.purchase("pileOfCoins");
  // The answer closes the purchase. If it stayed open, the next call would fail as
  // ExistingPurchasePending instead of ProductUnavailable.
  asked.answer(false);
  s.purchase("unknown");
  rt.runFrames(1);
  EXPECT_EQ(failed, (std::vector<std::string>{"pileOfCoins ExistingPurchasePending", "pileOfCoins UserCancelled",
                                              "unknown ProductUnavailable"}));
  // Still the one purchase from before, so neither the cancelled nor the unknown product was made.
  EXPECT_EQ(made.size(), 1u);
}

}  // namespace
