// The purchaser between the shop and the store: the catalogue it declares, the prices it writes by
// position, and the store's answers it hands over through StaticValue::statoAcquisto only.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "../online/GameHarness.h"
#include "economy/AttesaNegozio.h"
#include "economy/CatalogoNegozio.h"
#include "economy/Purchaser.h"
#include "engine/HeadlessRuntime.h"
#include "engine/Log.h"
#include "engine/ScriptedStore.h"
#include "engine/World.h"
#include "engine/ui/Build.h"
#include "online/CreditiInSospeso.h"
#include "online/Piattaforma.h"
#include "progress/StaticValue.h"

namespace {

using progress::enStatoAcquisto;

// A scene with a purchaser and its four price labels, on a scripted store.
struct Bench {
  // The store, the analytics and the identifier map are all in place before the scene loads,
  // because the purchaser is created by that load and works with what the world holds. With
  // `initialises` false the store stays unready until a test calls finishInitialisation. The scene
  // builder captures `this`, so a Bench must stay where it was built.
  explicit Bench(bool initialises = true) {
    engine::World& w = rt.world();
    auto s = std::make_unique<engine::ScriptedStore>(w.mainThreadQueue(), std::vector<std::string>{"p0", "p1", "p2", "p3"});
    // The raw pointer is taken before the move, which leaves `s` empty; the world then owns the
    // store and the tests steer it through this pointer.
    store = s.get();
    store->setNeverInitialised(!initialises);
    w.setStore(std::move(s));
    auto m = std::make_unique<engine::MemoryAnalytics>();
    analytics = m.get();
    w.setAnalytics(std::move(m));
    // One product alone gets a store identifier of its own, so a single catalogue shows both the
    // mapped case and the fallback to the product's id.
    w.globals<economy::IdentificativiNegozio>().perProdotto = {{"bagOfCoins", "com.tarvo.bag"}};
    // The builder runs at each load of scene 0 and points `purchaser` at the new object, so after
    // a reload the tests look at the new scene's purchaser and labels.
    w.registerScene(0, "Negozio", [this](engine::World& ww) {
      engine::GameObject& root = engine::ui::makeCanvas(ww).gameObject();
      purchaser = &ww.createObject("Shop").addComponent<economy::Purchaser>();
      for (std::size_t i = 0; i < 4; ++i)
        purchaser->lblPrezzi[i] = &engine::ui::makeLabel(root, "lbl" + std::to_string(i), {0.5f, 0.5f}, {0.f, 0.f}, {10.f, 10.f}, "");
    });
    w.loadScene(0);
    // Tests buy right after construction, so a store that does initialise has to be ready once
    // these frames have run.
    rt.runFrames(2);
  }
  std::vector<std::string> labels() {
    std::vector<std::string> out;
    for (auto* l : purchaser->lblPrezzi) out.push_back(l->text);
    return out;
  }
  // Returned by reference, since tests both plant a state before a purchase and read what the
  // purchaser left there.
  enStatoAcquisto& stato() { return rt.world().globals<progress::StaticValue>().statoAcquisto; }

  engine::HeadlessRuntime rt;
  engine::ScriptedStore* store = nullptr;
  engine::MemoryAnalytics* analytics = nullptr;
  economy::Purchaser* purchaser = nullptr;
};

TEST(Purchaser, PricesArriveByPositionAndATapBeforeThemGetsNone) {
  Bench b(false);
  EXPECT_EQ(b.purchaser->getPrezzoProdotti(1), "prezzoNonImpostato");
  EXPECT_EQ(b.labels(), (std::vector<std::string>{"", "", "", ""}));
  // Ends the unready phase; the labels are checked only after one more frame.
  b.store->finishInitialisation();
  b.rt.runFrames(1);
  EXPECT_EQ(b.labels(), (std::vector<std::string>{"p0", "p1", "p2", "p3"})) << "the i-th product on the i-th label";
  EXPECT_EQ(b.purchaser->getPrezzoProdotti(2), "p2");
  std::vector<std::string> ids, storeIds;
  for (const auto& p : b.store->products()) {
    ids.push_back(p.id);
    storeIds.push_back(p.storeId);
  }
  // This order is what ties prices to products: index 1 is bagOfCoins and costs p1, index 3 is
  // boxOfCoins and costs p3.
  EXPECT_EQ(ids, (std::vector<std::string>{"pileOfCoins", "bagOfCoins", "sackOfCoins", "boxOfCoins"}));
  EXPECT_EQ(storeIds, (std::vector<std::string>{"pileOfCoins", "com.tarvo.bag", "sackOfCoins", "boxOfCoins"}))
      << "the build's store identifiers, else the product's own";
  EXPECT_EQ(b.purchaser->getKeyDictProdottiAtPosition(3), "boxOfCoins");

  // A later scene's purchaser finds the store ready and shows the prices from its start.
  b.rt.world().loadScene(0);
  // The labels were created anew with empty text, so the prices seen next can only have been
  // written by the second purchaser.
  b.rt.runFrames(2);
  EXPECT_EQ(b.labels(), (std::vector<std::string>{"p0", "p1", "p2", "p3"}));
  EXPECT_EQ(b.purchaser->getPrezzoProdotti(0), "p0") << "the first tap of a later scene buys";
}

TEST(Purchaser, EveryWayAPurchaseCannotStartFailsItAtOnce) {
  struct Case {
    bool initialised;
    const char* product;
    const char* line;
  } cases[] = {
      {false, "bagOfCoins", "acquisto fallito perchè il prodotto non è inizializzato"},
      {true, "chestOfCoins", "il prodotto non è stato trovato o non era disponibile all'acquisto"},
  };
  for (const Case& c : cases) {
    Bench b(c.initialised);
    std::vector<std::string> lines;
    // Installed after the Bench is built, so lines logged during its start are not collected, and
    // declared after `lines`, so it is gone before the vector it writes to.
    engine::log::ScopedSink sink([&lines](engine::log::Level, std::string_view l) { lines.emplace_back(l); });
    // Starting from INCORSO makes the check meaningful: FALLITO can then only come from
    // BuyConsumable, and no frame runs in between.
    b.stato() = enStatoAcquisto::INCORSO;
    b.purchaser->BuyConsumable(c.product);
    EXPECT_EQ(b.stato(), enStatoAcquisto::FALLITO) << c.product;
    EXPECT_TRUE(b.store->asked().empty()) << c.product;
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.line;
  }
}

TEST(Purchaser, TheStoresAnswerIsHandedOverAndAMadePurchaseIsReported) {
  Bench b;
  std::vector<std::string> lines;
  engine::log::ScopedSink sink([&lines](engine::log::Level, std::string_view l) { lines.emplace_back(l); });
  // The scripted answer serves one purchase: the first is cancelled, while the second, with
  // nothing scripted, goes through.
  b.store->script(engine::ScriptedStore::Answer::Cancel);
  b.stato() = enStatoAcquisto::INCORSO;
  b.purchaser->BuyConsumable("bagOfCoins");
  EXPECT_EQ(b.stato(), enStatoAcquisto::INCORSO) << "the answer comes later";
  b.rt.runFrames(1);
  EXPECT_EQ(b.stato(), enStatoAcquisto::FALLITO);
  // The log names the product by its store identifier, not by the id passed to BuyConsumable;
  // boxOfCoins below has no mapping, so there both are the same.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "OnPurchaseFailed: FAIL. Product: 'com.tarvo.bag', PurchaseFailureReason: UserCancelled"),
            lines.end());
  EXPECT_TRUE(b.analytics->events.empty());

  b.stato() = enStatoAcquisto::INCORSO;
  b.purchaser->BuyConsumable("boxOfCoins");
  b.rt.runFrames(1);
  EXPECT_EQ(b.stato(), enStatoAcquisto::COMPLETATO);
  ASSERT_EQ(b.analytics->events.size(), 1u);
  EXPECT_EQ(b.analytics->events[0].name, "okAcquistoAndroid");
  // Event values are read by position, so reordering them in the purchaser breaks these checks.
  EXPECT_EQ(std::get<std::string>(b.analytics->events[0].values[0].second), "boxOfCoins");
  EXPECT_EQ(std::get<std::string>(b.analytics->events[0].values[2].second), "T1");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "ProcessPurchase: PASS. Product: 'boxOfCoins'"), lines.end());
}

TEST(Purchaser, APackSoldWhileNoPurchaseWaitsIsCreditedAndOwed) {
  Bench b;
  b.rt.world().settings().setInt("nCoins", 7);
  // Whatever the shared state says (a routine that went with its scene leaves it under way).
  for (const enStatoAcquisto before : {enStatoAcquisto::NESSUNO, enStatoAcquisto::INCORSO}) {
    // Both passes must credit the pack, which shows that INCORSO alone does not count as somebody
    // waiting.
    b.stato() = before;
    b.purchaser->BuyConsumable("bagOfCoins");
    b.rt.runFrames(1);
    EXPECT_EQ(b.stato(), enStatoAcquisto::COMPLETATO);
  }
  // Two packs of 55 on top of the 7 coins: 7 + 55 = 62, then 62 + 55 = 117.
  EXPECT_EQ(b.rt.world().settings().getInt("nCoins", -1), 117);
  // Each entry keeps the coins of its pack and the balance reached with it, 62 and then 117, so
  // two equal purchases stay two separate debts.
  EXPECT_EQ(online::CreditiInSospeso(b.rt.world().settings()).elenco(),
            (std::vector<online::CreditoInSospeso>{{55, 62, "p1", "compraCoins"}, {55, 117, "p1", "compraCoins"}}));

  // One a routine waits for is left to the routine.
  const economy::AttesaNegozio::Segno waiting(b.rt.world().globals<economy::AttesaNegozio>());
  // The state is the same as in the loop's second pass; what differs is `waiting`, alive until the
  // test ends. The purchaser now only hands over the answer, so coins and debts stay as they were.
  b.stato() = enStatoAcquisto::INCORSO;
  b.purchaser->BuyConsumable("pileOfCoins");
  b.rt.runFrames(1);
  EXPECT_EQ(b.stato(), enStatoAcquisto::COMPLETATO);
  EXPECT_EQ(b.rt.world().settings().getInt("nCoins", -1), 117);
  EXPECT_EQ(online::CreditiInSospeso(b.rt.world().settings()).elenco().size(), 2u);
}

TEST(Purchaser, ARestoreIsAskedOnlyOfAReadyStoreThatHasOne) {
  struct Case {
    bool initialised;
    std::string line;
  } cases[] = {
      {false, "RestorePurchases FAIL. Not initialized."},
      {true, "RestorePurchases FAIL. Not supported on this platform. Current = " + std::string(online::nomePiattaforma())},
  };
  for (const Case& c : cases) {
    Bench b(c.initialised);
    std::vector<std::string> lines;
    engine::log::ScopedSink sink([&lines](engine::log::Level, std::string_view l) { lines.emplace_back(l); });
    b.purchaser->RestorePurchases();
    b.rt.runFrames(1);
    // Comparing the whole list also rules out any further line, such as a restore that goes on
    // after its refusal.
    EXPECT_EQ(lines, std::vector<std::string>{c.line});
    EXPECT_TRUE(b.store->asked().empty());
  }
}

// A purchase the store reported while no coin purchase waited leaves its mark in the shared state;
// the next coin purchase must wait for its own answer, not take that one for it.
TEST(Purchaser, AStaleAnswerIsNotTakenForTheNextPurchase) {
  // A whole game instead of a Bench, because the routine that waits for the answer runs behind the
  // shop's buttons.
  onlinetest::Game g;
  g.store().setInt("idInstallazione", 7);
  g.store().setInt("nCoins", 5);
  g.http->server = [](const engine::HttpRequest& r) {
    // The server reports the same 5 coins as the local settings, so a later change of the balance
    // comes from the purchase.
    if (r.url.ends_with("upuser.php")) return test_support::reply(R"({"risp":"ok","num_coins":5,"stato_lvl":"noSync"})");
    return test_support::reply(R"({"risp":"ok","num_coins_attuali":15})");
  };
  auto& store = dynamic_cast<engine::ScriptedStore&>(g.world().store());
  // Holds the store's answer back until release, leaving time to see whether the old mark is
  // mistaken for it.
  store.setSlow(true);
  g.openStart();
  g.wait(1.0);
  auto& sv = g.world().globals<progress::StaticValue>();
  // Planted once the start scene is up and before the shop is used, as a leftover COMPLETATO would
  // be.
  sv.statoAcquisto = enStatoAcquisto::COMPLETATO;
  ASSERT_TRUE(g.sim->pressButton("btnGetMoreCoinsOnUI"));
  ASSERT_TRUE(g.sim->pressButton("btnBuy1"));
  // Long enough for a routine that believed the old mark to credit the coins.
  g.wait(5.0);
  EXPECT_EQ(store.asked(), std::vector<std::string>{"pileOfCoins"});
  EXPECT_EQ(sv.statoAcquisto, enStatoAcquisto::INCORSO) << "still waiting for the store";
  EXPECT_EQ(g.store().getInt("nCoins", -1), 5) << "nothing credited without a purchase";
  store.release();
  g.wait(5.0);
  EXPECT_EQ(g.text("lblTitleStatusBuy"), "Success!");
  EXPECT_EQ(g.store().getInt("nCoins", -1), 15);
  // The finished routine clears the state, so this purchase leaves no mark for the next one.
  EXPECT_EQ(sv.statoAcquisto, enStatoAcquisto::NESSUNO);
}

}  // namespace
