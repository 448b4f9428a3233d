// The coin shop of both scenes against the real game server on loopback, with a scripted store:
// what a player who spends coins or buys a coin pack sees, and what the server's ledger keeps.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "economy/CompraCoins.h"
#include "engine/Analytics.h"
#include "engine/Log.h"
#include "engine/NetworkReachability.h"
#include "engine/ScriptedStore.h"
#include "engine/World.h"
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "actors/Player.h"
#include "engine/ui/UiAnimation.h"
#include "engine/ui/Widgets.h"
#include "levels/JSLevel.h"
#include "match/GameOverManager.h"
#include "online/CreditiInSospeso.h"
#include "online/StatusConnectionGUI.h"
#include "progress/DataOra.h"
#include "progress/StaticValue.h"
#include "scenes/MatchSimulation.h"
#include "server/ServerTestSupport.h"
#include "services/CurlHttpClient.h"
#include "services/OpenSslDigest.h"
#include "services/SqliteSettings.h"

namespace {

using ACQUISTO = progress::StaticValue::ACQUISTO;

// 2 x 2: right then up costs 8, the cheapest way 6; with no bonus the dear way runs out of energy.
// The power-up list gives the weight power-up's button.
std::string level(const char* powerUps = "") {
  // The way that costs 8 passes the cell worth 3 and ends on the 5; the cheapest passes the cell
  // worth 1, for 6. With the default empty list no power-up has a button, so a test that uses one
  // must name it here.
  return levels::JSLevel(1, 4, "S-V-0,V-1,V-3,D-V-5", 0, 0.f, "", "", powerUps).toJson();
}

// The reference server in a folder of the test's own, which can be stopped and started again on
// the same port with the same data, as a server that was down for a while.
struct ShopServer {
  // The folder is emptied once, here and not in `start`, so that a second `start` finds the data
  // the first one left.
  ShopServer() : dir(test_support::freshTestFolder("integration")) { start(); }
  void start() {
    // `port` is 0 the first time and then keeps the number the server got, so later starts ask for
    // the same one. Call `stop` before starting again: the new server is built before the old one
    // is let go, and both would want the same port and folder.
    server = std::make_unique<server_test::TestServer>(dir / "server", "", server::RulesOptions{}, port);
    port = server->server().port();
  }
  // Leaves `server` null. Until the next `start`, `coins` and `logged` must not be called and no
  // `Device` can be built, since its constructor reads the salts and the certificate from the
  // running server.
  void stop() { server.reset(); }

  // The coins the server keeps for an installation.
  std::int64_t coins(server::Id installation) {
    // Stays -1 for an installation the server does not know, which keeps that apart from a balance
    // of 0.
    std::int64_t n = -1;
    server->storage().run([&](server::Transaction& t) {
      if (const auto record = t.lockInstallation(installation)) n = t.lockSave(record->ownSave).coins;
    });
    return n;
  }
  bool logged(const std::string& what) const {
    const auto log = server->log();
    return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(what) != std::string::npos; });
  }

  std::filesystem::path dir;
  int port = 0;
  std::unique_ptr<server_test::TestServer> server;
};

// One installation of the game talking to the server, with the store the test scripts. Its
// settings are in a file of the test folder, so a later Device is the same installation started
// again.
struct Device {
  explicit Device(ShopServer& s, std::string levelsText = level()) : shop(s) {
    scenes::SimOptions o;
    o.levelsText = std::move(levelsText);
    o.online = s.server->salts();
    services::CurlHttpClient::Options http;
    http.caFile = s.server->server().files().certificateFile;
    o.makeHttp = [http](engine::MainThreadQueue& q) -> std::unique_ptr<engine::HttpClient> {
      return std::make_unique<services::CurlHttpClient>(q, http);
    };
    o.makeDigest = [] { return std::make_unique<services::OpenSslDigest>(); };
    o.makeReachability = [] { return std::make_unique<engine::ManualReachability>(true); };
    // The simulation owns the store; the test only keeps a plain pointer to script it. The lambda
    // holds `this`, so a `Device` must stay where it was built.
    o.makeStore = [this](engine::MainThreadQueue& q) -> std::unique_ptr<engine::Store> {
      auto st = std::make_unique<engine::ScriptedStore>(q);
      store = st.get();
      return st;
    };
    o.makeSettings = [dir = s.dir] { return std::make_unique<services::SqliteSettings>(dir / "settings.db"); };
    o.makeAnalytics = [this] {
      auto a = std::make_unique<engine::MemoryAnalytics>();
      analytics = a.get();
      return a;
    };
    // A fixed start, so no result depends on the date of the machine. A second `Device` on the
    // same folder starts from this same instant again and does not carry on from the first one's
    // time.
    o.clockStart = std::chrono::system_clock::time_point(std::chrono::hours(24 * 20000));
    o.maxSeconds = 1000.0;
    // Built in the constructor's body on purpose: by now the null initialisers of `store` and
    // `analytics` have run. In the initialiser list, `sim` would be built before them and they
    // would wipe the pointers its factories had set.
    sim = std::make_unique<scenes::MatchSimulation>(o);
  }

  // A player who has run the game before, with lives and these coins, registered with the server
  // by a first start.
  void registerWith(int coins, int lives = 5) {
    // The settings go in before the scene opens, because the registration takes the coins with it:
    // they become the server's opening balance.
    settings().setInt("primoAvvio", 1);
    settings().setInt("nVite", lives);
    settings().setInt("nCoins", coins);
    openStart();
    // Holds only on a fresh server folder. A failed ASSERT in a helper ends the helper, not the
    // test that called it.
    ASSERT_EQ(settings().getInt("idInstallazione", 0), 1) << "the server's first installation";
  }
  void openStart() {
    std::string error;
    ASSERT_TRUE(scenes::openScene(world(), 0, 1, error)) << error;
    // Game time for the scene's own requests to be answered: the registration, or for a known
    // installation the owed packs and the sync. The tests read the server's balance right after
    // this.
    sim->wait(3.0);
  }
  // The play scene, from the start scene's start button, after the registration.
  void openPlay() {
    std::string error;
    ASSERT_TRUE(scenes::openScene(world(), 1, 1, error)) << error;
    sim->wait(3.6);
  }
  // Walks the dear way and waits for the lose panel.
  void loseTheMatch() {
    ASSERT_TRUE(sim->swipe(scenes::SimMove::Kind::Right));
    ASSERT_TRUE(sim->swipe(scenes::SimMove::Kind::Up));
    // `shown` must come first: `animating` uses the object without checking that it exists.
    // Waiting for the animation to end means that the test's next press meets a panel at rest.
    ASSERT_TRUE(until([this] { return shown("LosePanel") && !animating("LosePanel"); }, 10.0));
  }

  engine::World& world() { return sim->world(); }
  engine::SettingsStore& settings() { return world().settings(); }
  progress::StaticValue& sv() { return world().globals<progress::StaticValue>(); }
  engine::GameObject* object(const std::string& name) {
    // Inactive objects are found too, which `shown` relies on. Those already marked for
    // destruction are passed over, so that after a scene is loaded again a name does not lead to
    // the old scene's object.
    for (engine::GameObject* o : world().allObjects())
      if (o->name() == name && !o->destroyRequested()) return o;
    return nullptr;
  }
  bool shown(const std::string& name) {
    engine::GameObject* o = object(name);
    // A hidden object, one under a hidden parent and a name that nothing bears all give false, so
    // an expectation that something is not shown also passes on a misspelt name.
    return o && o->activeInHierarchy();
  }
  bool animating(const std::string& name) {
    // Like `text`, `usable` and `shopComponent` below, this needs the object to be in the current
    // scene; a missing one is a null dereference and not a test failure.
    auto* a = object(name)->getComponent<engine::ui::UiAnimation>();
    return a && a->isPlaying();
  }
  std::string text(const std::string& name) { return object(name)->getComponent<engine::ui::Label>()->text; }
  // Tells only whether the button takes presses, not whether it can be seen.
  bool usable(const std::string& name) { return object(name)->getComponent<engine::ui::Button>()->interactable; }
  economy::CompraCoins& shopComponent() { return *object("Shop")->getComponent<economy::CompraCoins>(); }
  // The connection panel: "error", "waiting" or "hidden".
  std::string connection() {
    auto* gui = object("PanelLoadConnection")->getComponent<online::StatusConnectionGUI>();
    // The object can be active while its component says that the panel is not up, so both must
    // hold before the panel counts as visible.
    if (!shown("PanelLoadConnection") || !gui->pannelloAttivo()) return "hidden";
    return shown("PanelErrorConnection") ? "error" : "waiting";
  }
  // Reads the list from the settings at each call, so it shows what has been stored and would
  // outlast this run.
  std::vector<online::CreditoInSospeso> owed() { return online::CreditiInSospeso(settings()).elenco(); }
  // Runs frames until `done` holds or the seconds of game time pass.
  bool until(const std::function<bool()>& done, double seconds) {
    // Thirty frames to the second, so 10 seconds are at most 300 frames. The condition is tested
    // before each frame, and one that already holds costs no game time; the last frame's effect is
    // seen by the check after the loop.
    for (int i = 0; i < static_cast<int>(seconds * 30.0); ++i) {
      if (done()) return true;
      sim->wait(1.0 / 30.0);
    }
    return done();
  }
  // Waits for the shop's routines to end.
  bool settled(double seconds = 40.0) {
    // True at once when no routine is running, so it belongs after the press that starts one. The
    // component is looked up anew each frame, which keeps it right if the scene changes meanwhile.
    return until([this] { return !shopComponent().inCorso(); }, seconds);
  }

  ShopServer& shop;
  std::unique_ptr<scenes::MatchSimulation> sim;
  engine::ScriptedStore* store = nullptr;
  engine::MemoryAnalytics* analytics = nullptr;
};

// The device starts with 5 coins, so a sale of the second pack leaves 5 + 55 = 60 and any other
// answer leaves 5. The checks below use `coins > 5` to mean that the pack was sold.
TEST(Shop, ACoinPackFromTheStartSceneIsCreditedOnlyWhenTheStoreSellsIt) {
  struct Case {
    engine::ScriptedStore::Answer answer;
    const char* title;
    const char* received;
    int coins;
  } cases[] = {
      {engine::ScriptedStore::Answer::Ok, "Success!", "+55", 60},
      {engine::ScriptedStore::Answer::Cancel, "Purchase cancelled!", "+0", 5},
      {engine::ScriptedStore::Answer::Fail, "Purchase cancelled!", "+0", 5},
  };
  for (const Case& c : cases) {
    // A server and a device for each case: the installation number, the store's list of requests
    // and the analytics events all start afresh.
    ShopServer server;
    Device d(server);
    d.registerWith(5);
    d.store->script(c.answer);
    ASSERT_TRUE(d.sim->pressButton("btnGetMoreCoinsOnUI"));
    EXPECT_EQ(d.sv().enOggettoAcquisto, ACQUISTO::SOLO_COINS);
    EXPECT_EQ(d.text("lblPrezzoPack1"), "0,99 €") << "the first pack's price from the store";
    ASSERT_TRUE(d.sim->pressButton("btnBuy2"));
    ASSERT_TRUE(d.settled()) << c.title;
    // One request whatever the answer: a cancelled or failed purchase is not tried again by
    // itself.
    EXPECT_EQ(d.store->asked(), std::vector<std::string>{"bagOfCoins"});
    ASSERT_TRUE(d.shown("PanelStatusBuyCoins")) << c.title;
    EXPECT_EQ(d.text("lblTitleStatusBuy"), c.title);
    EXPECT_EQ(d.text("lblQuantCoinsComprata"), c.received);
    EXPECT_EQ(d.shown("panelBuyCompleted"), c.coins > 5) << c.title;
    EXPECT_EQ(d.shown("panelBuyCancelled"), c.coins == 5) << c.title;
    EXPECT_EQ(d.connection(), "hidden") << c.title;
    EXPECT_EQ(d.settings().getInt("nCoins", -1), c.coins) << c.title;
    EXPECT_EQ(server.coins(1), c.coins) << c.title << ": the server's ledger agrees";
    EXPECT_EQ(d.text("lblNCoins"), std::to_string(c.coins)) << c.title;
    EXPECT_TRUE(d.owed().empty()) << c.title;
    // Only a completed sale is reported to analytics; a cancelled or failed one leaves no event.
    EXPECT_EQ(d.analytics->events.size(), c.coins > 5 ? 1u : 0u) << c.title;
    if (c.coins > 5) {
      const auto& e = d.analytics->events.back();
      EXPECT_EQ(e.name, "okAcquistoAndroid");
      ASSERT_EQ(e.values.size(), 3u);
      EXPECT_EQ(e.values[0], (std::pair<std::string, engine::AnalyticsEvent::Value>{"ID_Prodotto", "bagOfCoins"}));
      // Only the name of this value is checked, not its content.
      EXPECT_EQ(e.values[1].first, "DataAcquisto");
      EXPECT_EQ(e.values[2], (std::pair<std::string, engine::AnalyticsEvent::Value>{"ID_transazione", "T1"}));
    }
    // Until the result's continue the start scene keeps its get-more buttons and panels away.
    d.sim->wait(2.0);
    EXPECT_FALSE(d.usable("btnGetMoreCoinsOnUI")) << c.title;
    EXPECT_FALSE(d.usable("btnGetMoreLifeOnUI")) << c.title;
    EXPECT_FALSE(d.shown("PanelSelectLevel")) << c.title;
    ASSERT_TRUE(d.sim->pressButton("btnContinueStatusAcquisto"));
    d.sim->wait(1.0);
    EXPECT_TRUE(d.usable("btnGetMoreCoinsOnUI")) << c.title;
    EXPECT_TRUE(d.usable("btnGetMoreLifeOnUI")) << c.title;
    EXPECT_TRUE(d.shown("PanelSelectLevel")) << c.title;
    EXPECT_FALSE(d.shown("PanelStatusBuyCoins")) << c.title;
  }
}

TEST(Shop, APackTappedBeforeThePricesCameBuysNothingAndALaterTapBuys) {
  ShopServer server;
  Device d(server);
  // The store is late: its prices are not there when the player taps.
  d.store->setNeverInitialised(true);
  // The scene opens with the store already late, so the shop has had no prices from the start.
  d.registerWith(0);
  ASSERT_TRUE(d.sim->pressButton("btnGetMoreCoinsOnUI"));
  ASSERT_TRUE(d.sim->pressButton("btnBuy1"));
  d.sim->wait(3.0);
  // The tap must not reach the store, nor be kept for later: once the prices are there the store
  // is asked for exactly one pack, the one of the second tap.
  EXPECT_TRUE(d.store->asked().empty());
  EXPECT_FALSE(d.shown("PanelStatusBuyCoins"));
  EXPECT_FALSE(server.logged("set_use_coins.php")) << "nothing was reported";
  EXPECT_TRUE(d.shown("PanelBuyCoins")) << "the player can tap again";
  EXPECT_EQ(d.text("lblPrezzoPack1"), "");

  d.store->finishInitialisation();
  d.sim->wait(0.5);
  EXPECT_EQ(d.text("lblPrezzoPack1"), "0,99 €");
  ASSERT_TRUE(d.sim->pressButton("btnBuy1"));
  ASSERT_TRUE(d.settled());
  EXPECT_EQ(d.store->asked(), std::vector<std::string>{"pileOfCoins"});
  EXPECT_EQ(d.text("lblTitleStatusBuy"), "Success!");
  EXPECT_EQ(server.coins(1), 10);
}

TEST(Shop, WithTheServerDownBeforeAPurchaseTheStoreIsNotAsked) {
  ShopServer server;
  Device d(server);
  d.registerWith(5);
  // Stopped only after the registration, so it is the shop's own sync before the purchase that
  // fails, not the first start.
  server.stop();
  std::vector<std::string> lines;
  // `lines` is declared before the sink, so it outlives the sink that writes to it.
  engine::log::ScopedSink sink([&lines](engine::log::Level, std::string_view l) { lines.emplace_back(l); });
  ASSERT_TRUE(d.sim->pressButton("btnGetMoreCoinsOnUI"));
  ASSERT_TRUE(d.sim->pressButton("btnBuy4"));
  ASSERT_TRUE(d.settled());
  // The whole line must match, not just a part of it.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "error12"), lines.end());
  EXPECT_TRUE(d.store->asked().empty()) << "no money is taken for a pack that could not be reported";
  EXPECT_EQ(d.connection(), "error");
  EXPECT_EQ(d.text("lblTitleStatusBuy"), "Purchase cancelled!");
  EXPECT_EQ(d.text("lblQuantCoinsComprata"), "+0");
  EXPECT_EQ(d.settings().getInt("nCoins", -1), 5);
  EXPECT_TRUE(d.owed().empty());
}

// The server answers the sync before the purchase, then is down when the purchase is reported:
// the coins are the player's at once, and the pack stays owed until the server has it.
TEST(Shop, APaidPackWhoseReportFailedReachesTheServerAtTheNextStartAndOnlyOnce) {
  ShopServer server;
  {
    Device d(server);
    d.registerWith(5);
    // A slow store holds its answer until `release`, which gives the test a moment between the
    // sync and the report in which to stop the server.
    d.store->setSlow(true);
    ASSERT_TRUE(d.sim->pressButton("btnGetMoreCoinsOnUI"));
    ASSERT_TRUE(d.sim->pressButton("btnBuy2"));
    // One held request means that the sync has succeeded and the store has been asked. Stopping
    // the server any earlier would make this the case where the store is never asked.
    ASSERT_TRUE(d.until([&d] { return d.store->held() == 1; }, 10.0));
    server.stop();
    std::vector<std::string> lines;
    engine::log::ScopedSink sink([&lines](engine::log::Level, std::string_view l) { lines.emplace_back(l); });
    d.store->release();
    ASSERT_TRUE(d.settled());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "error14"), lines.end()) << "the failed report is logged";
    EXPECT_EQ(d.text("lblTitleStatusBuy"), "Success!");
    EXPECT_EQ(d.text("lblQuantCoinsComprata"), "+55");
    EXPECT_EQ(d.settings().getInt("nCoins", -1), 60) << "credited at once";
    // The entry has what the report needs to be sent again: the 55 coins, the balance they lead to
    // (5 + 55 = 60), the price and the operation.
    ASSERT_EQ(d.owed(), (std::vector<online::CreditoInSospeso>{{55, 60, "1,99 €", "compraCoins"}}));
  }
  // The first device is gone by now, so the next one opens the settings file as a new start of the
  // game does.
  server.start();
  EXPECT_EQ(server.coins(1), 5) << "the server never heard of the pack";
  {
    // The next start: the owed pack goes before the sync, and the sync's balance holds it.
    Device d(server);
    // Not `registerWith`, which would write the coins again and hide whether the 60 and the owed
    // pack were kept in the file.
    d.openStart();
    EXPECT_EQ(d.sv().risOperazioneServer, "ok");
    EXPECT_EQ(server.coins(1), 60);
    // The order matters: a sync sets the device to the server's balance, so going first it would
    // bring back the server's 5.
    EXPECT_EQ(d.settings().getInt("nCoins", -1), 60);
    EXPECT_TRUE(d.owed().empty());
    EXPECT_EQ(d.text("lblNCoins"), "60");
    // Another start changes nothing.
    d.openStart();
    // A pack sent a second time would show as 60 + 55 = 115.
    EXPECT_EQ(server.coins(1), 60);
  }
}

// The store sells after the scene that asked has gone (the routine waiting for it went too): the
// player has paid, so the pack is credited and reaches the server with the next sync.
TEST(Shop, APackSoldAfterItsSceneWentIsCreditedAndReachesTheServer) {
  ShopServer server;
  Device d(server);
  d.registerWith(5);
  d.store->setSlow(true);
  ASSERT_TRUE(d.sim->pressButton("btnGetMoreCoinsOnUI"));
  ASSERT_TRUE(d.sim->pressButton("btnBuy2"));
  // The purchase must be pending in the store before the scene is loaded again, or there would be
  // no sale left to arrive late.
  ASSERT_TRUE(d.until([&d] { return d.store->held() == 1; }, 10.0));
  d.openStart();  // the scene is loaded again meanwhile
  d.store->release();
  d.sim->wait(1.0);
  // No routine of the old scene is left to do this, so the credit cannot depend on the one that
  // asked for the pack.
  EXPECT_EQ(d.settings().getInt("nCoins", -1), 60);
  EXPECT_EQ(d.owed().size(), 1u);
  // The late sale is credited on the device and noted as owed, but not sent on its own; the next
  // opening of the start scene sends it.
  EXPECT_EQ(server.coins(1), 5);
  d.openStart();
  EXPECT_EQ(server.coins(1), 60);
  EXPECT_EQ(d.settings().getInt("nCoins", -1), 60);
  EXPECT_TRUE(d.owed().empty());
}

// A report the server took whose reply was lost: sent again, the same request is not taken twice.
TEST(Shop, AnOwedPackTheServerAlreadyTookIsNotCreditedTwice) {
  ShopServer server;
  Device d(server);
  d.registerWith(5);
  ASSERT_TRUE(d.sim->pressButton("btnGetMoreCoinsOnUI"));
  ASSERT_TRUE(d.sim->pressButton("btnBuy2"));
  ASSERT_TRUE(d.settled());
  ASSERT_EQ(server.coins(1), 60);
  // Puts back by hand the entry of the report that has just succeeded, with the same amount,
  // balance, price and operation, so that the server gets the same request again. Taken twice, it
  // would make 115.
  online::CreditiInSospeso(d.settings()).aggiungi({55, 60, "1,99 €", "compraCoins"});
  d.openStart();
  EXPECT_EQ(d.sv().risOperazioneServer, "ok");
  EXPECT_EQ(server.coins(1), 60);
  EXPECT_EQ(d.settings().getInt("nCoins", -1), 60);
  // The entry is dropped although the server added nothing, so it is not sent at every start from
  // now on.
  EXPECT_TRUE(d.owed().empty());
}

TEST(Shop, ALifePackRefillsToFiveAndRestartsTheClock) {
  struct Case {
    int coins;
    int lives;
    int left;
  } cases[] = {{20, 0, 11}, {9, 0, 0}};  // a balance equal to the price is enough
  for (const Case& c : cases) {
    ShopServer server;
    Device d(server);
    // The last life went ten minutes ago: none has come back yet.
    d.settings().setString("timeUltimaVitaUsata",
                           progress::dataOra::formatta(d.world().clock().now() - std::chrono::minutes(10)));
    d.registerWith(c.coins, c.lives);
    ASSERT_TRUE(d.sim->pressButton("btnGetMoreLifeOnUI"));
    ASSERT_TRUE(d.sim->pressButton("btnRefillLife"));
    ASSERT_TRUE(d.settled());
    EXPECT_EQ(d.settings().getInt("nVite", -1), 5) << c.coins;
    const auto restarted = progress::dataOra::leggi(d.settings().getString("timeUltimaVitaUsata"));
    ASSERT_TRUE(restarted);
    // Five seconds allow for the game time that passed while the purchase settled. The old value,
    // ten minutes back, would miss by some 600 seconds.
    EXPECT_LE(std::chrono::abs(*restarted - d.world().clock().now()), std::chrono::seconds(5))
        << "the next free life counts from the refill";
    EXPECT_EQ(d.settings().getInt("nCoins", -1), c.left);
    EXPECT_EQ(server.coins(1), c.left);
    EXPECT_FALSE(d.shown("PanelBuyCoins")) << c.coins;
    EXPECT_TRUE(d.usable("btnGetMoreLifeOnUI"));
    EXPECT_TRUE(d.shown("PanelSelectLevel"));
  }
}

TEST(Shop, ALifePackWithTooFewCoinsIsBoughtByItselfAfterTheCoinPack) {
  ShopServer server;
  Device d(server);
  // Three coins do not pay for the refill at 9, so the tap on it opens the coin panel instead, and
  // the kind of purchase remembers what the coins are for.
  d.registerWith(3, 0);
  ASSERT_TRUE(d.sim->pressButton("btnGetMoreLifeOnUI"));
  ASSERT_TRUE(d.sim->pressButton("btnRefillLife"));
  ASSERT_TRUE(d.settled());
  ASSERT_TRUE(d.shown("PanelBuyCoins"));
  EXPECT_EQ(d.sv().enOggettoAcquisto, ACQUISTO::LIFE_PACK);
  EXPECT_EQ(d.settings().getInt("nVite", -1), 0);
  ASSERT_TRUE(d.sim->pressButton("btnBuy1"));
  ASSERT_TRUE(d.until([&d] { return d.settings().getInt("nVite", -1) == 5; }, 30.0)) << "no second tap";
  ASSERT_TRUE(d.settled());
  // 3 + 10 - 9 = 4: the pack is credited first and the refill is then paid from the new balance.
  EXPECT_EQ(d.settings().getInt("nCoins", -1), 4);
  EXPECT_EQ(server.coins(1), 4);
  // After the refill the kind goes back to coins only, unlike after energy or a power-up, where it
  // stays.
  EXPECT_EQ(d.sv().enOggettoAcquisto, ACQUISTO::SOLO_COINS);
  EXPECT_TRUE(d.usable("btnGetMoreLifeOnUI")) << "the refill closed the lives panel";
  EXPECT_FALSE(d.usable("btnGetMoreCoinsOnUI")) << "until the result's continue";
}

TEST(Shop, EnergyWithTooFewCoinsRevivesThePlayerAfterTheCoinPackWithoutAnotherTap) {
  ShopServer server;
  Device d(server);
  d.registerWith(0);
  d.openPlay();
  d.loseTheMatch();
  ASSERT_TRUE(d.sim->pressButton("btnLosePanelGetEnergy"));
  ASSERT_TRUE(d.settled());
  ASSERT_TRUE(d.shown("PanelBuyCoins"));
  for (const char* b : {"btnBuy1", "btnBuy2", "btnBuy3", "btnBuy4"}) EXPECT_TRUE(d.shown(b)) << b << ": each reaches 9";
  ASSERT_TRUE(d.sim->pressButton("btnBuy1"));
  // The panel's going is the sign of the revival; the routines may still be running then, hence
  // the separate wait for them below.
  ASSERT_TRUE(d.until([&d] { return !d.shown("LosePanel"); }, 30.0)) << "revived without another tap";
  ASSERT_TRUE(d.settled());
  EXPECT_GT(d.sim->player()->energia, 0);
  // 0 + 10 - 9 = 1, the smallest pack being just enough.
  EXPECT_EQ(d.settings().getInt("nCoins", -1), 1);
  EXPECT_EQ(server.coins(1), 1);
  EXPECT_EQ(d.sv().enOggettoAcquisto, ACQUISTO::ENERGY) << "the kind stays after energy";
  EXPECT_TRUE(server.logged("set_use_coins.php installation=1 200 ok"));
}

TEST(Shop, APowerUpPacksPriceIsRememberedAndSpentAfterTheCoinPack) {
  ShopServer server;
  Device d(server, level("PP"));
  d.registerWith(44);
  // Set after the registration and before the play scene opens. With any stock left, the power-up
  // would be used and the buy panel would not open.
  d.settings().setInt("powPeso", 0);
  d.openPlay();
  ASSERT_TRUE(d.sim->usePowerUp("PP")) << "an empty stock opens the buy panel";
  ASSERT_TRUE(d.sim->pressButton("btnBuyPowerUp"));
  ASSERT_TRUE(d.settled());
  ASSERT_TRUE(d.shown("PanelBuyCoins"));
  EXPECT_EQ(d.shopComponent().coinsDaUsarePerPowerUp, 99);
  // 44 + 10 does not reach 99; 44 + 55 reaches it exactly, and the bigger packs pass it.
  EXPECT_FALSE(d.shown("btnBuy1"));
  for (const char* b : {"btnBuy2", "btnBuy3", "btnBuy4"}) EXPECT_TRUE(d.shown(b)) << b;
  ASSERT_TRUE(d.sim->pressButton("btnBuy2"));
  // A pack holds two, so the stock goes from 0 to 2 and 44 + 55 - 99 leaves no coins.
  ASSERT_TRUE(d.until([&d] { return d.settings().getInt("powPeso", -1) == 2; }, 30.0));
  ASSERT_TRUE(d.settled());
  EXPECT_EQ(d.settings().getInt("nCoins", -1), 0);
  EXPECT_EQ(server.coins(1), 0);
  // The remembered price is cleared once spent, so it cannot weigh on the next purchase.
  EXPECT_EQ(d.shopComponent().coinsDaUsarePerPowerUp, 0);
  EXPECT_FALSE(d.sv().bloccaMossePlayer) << "the bought pack closed the panel";
  EXPECT_EQ(d.sv().enOggettoAcquisto, ACQUISTO::POW_PESO);
}

// The ledger of the server's database: each movement's operation and amount, in order.
std::vector<std::pair<std::string, std::int64_t>> ledger(ShopServer& s) {
  std::vector<std::pair<std::string, std::int64_t>> rows;
  sqlite3* db = nullptr;
  const auto file = (s.dir / "server" / "passo-server.sqlite").string();
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(db);
    // SQLite gives a handle even when opening fails: the message is read from it, and it must
    // still be closed.
    sqlite3_close(db);
    return rows;
  }
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db, "SELECT operation, amount FROM ledger ORDER BY id", -1, &q, nullptr);
  // If the statement could not be prepared, `q` is null and the result is an empty list, which the
  // caller's comparison then reports. The text is copied into the row because SQLite's pointer
  // holds only until the next step.
  while (q && sqlite3_step(q) == SQLITE_ROW)
    rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)), sqlite3_column_int64(q, 1));
  sqlite3_finalize(q);
  sqlite3_close(db);
  return rows;
}

TEST(Shop, EachPowerUpPackIsSoldAtItsPriceUnderItsOwnOperation) {
  ShopServer server;
  Device d(server, level("PT-PK-PL-PP"));
  d.registerWith(300);
  // Every stock is emptied so that each use below opens the buy panel instead of spending a
  // power-up.
  for (const char* k : {"powTimer", "powKillEnemy", "powLuci", "powPeso"}) d.settings().setInt(k, 0);
  d.openPlay();
  struct Case {
    const char* code;
    const char* stock;
    int left;
  } cases[] = {{"PT", "powTimer", 281}, {"PK", "powKillEnemy", 232}, {"PL", "powLuci", 193}, {"PP", "powPeso", 94}};
  for (const Case& c : cases) {
    ASSERT_TRUE(d.sim->usePowerUp(c.code)) << c.code;
    ASSERT_TRUE(d.sim->pressButton("btnBuyPowerUp")) << c.code;
    ASSERT_TRUE(d.settled()) << c.code;
    EXPECT_EQ(d.settings().getInt(c.stock, -1), 2) << c.code;
    EXPECT_EQ(d.settings().getInt("nCoins", -1), c.left) << c.code;
    // The player's moves must be free again before the next power-up is used.
    EXPECT_FALSE(d.sv().bloccaMossePlayer) << c.code;
  }
  EXPECT_EQ(server.coins(1), 94);
  // The whole ledger is compared, so a movement entered twice or under another operation fails
  // here even if the final balance came out right.
  EXPECT_EQ(ledger(server), (std::vector<std::pair<std::string, std::int64_t>>{
                                {"registrazione", 300}, {"pow_timer", -19}, {"pow_kill", -49}, {"pow_light", -39}, {"pow_peso", -99}}));
}

TEST(Shop, WithTheServerDownDuringASpendingNothingIsGrantedOrLowered) {
  ShopServer server;
  Device d(server);
  d.registerWith(20);
  d.openPlay();
  d.loseTheMatch();
  // Stopped after the lost match, so only the spending meets the dead server. The 20 coins would
  // pay for the energy at 9, so the refusal is not for want of coins.
  server.stop();
  ASSERT_TRUE(d.sim->pressButton("btnLosePanelGetEnergy"));
  ASSERT_TRUE(d.settled());
  EXPECT_EQ(d.connection(), "error");
  EXPECT_TRUE(d.shown("LosePanel")) << "not revived: the lose panel stays as it was";
  EXPECT_EQ(d.settings().getInt("nCoins", -1), 20);
  EXPECT_EQ(d.text("lblNCoins"), "20");
}

}  // namespace

namespace {

struct ProgramRun {
  int status = -1;
  nlohmann::json report;
  std::string err;
};

// passo-sim as a shell runs it, on a data folder and the server's online.json.
ProgramRun passoSim(ShopServer& s, const std::filesystem::path& levels, const std::string& args) {
  // Found from the test binary's own path, through Linux's /proc: `tools` must lie beside the
  // folder that holds the tests.
  const auto program = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / "passo-sim";
  const auto out = s.dir / "sim.out", err = s.dir / "sim.err";
  // The paths are in single quotes and so must not contain one. `args` goes in as it stands, so a
  // caller quotes a list of moves itself.
  const std::string command = "'" + program.string() + "' --levels '" + levels.string() + "' --level 1 --scene 0 --data-dir '" +
                              (s.dir / "device").string() + "' --online '" + s.server->server().files().settingsFile.string() +
                              "' " + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
  // Returns when the program has ended, so both output files are complete when they are read.
  const int raw = std::system(command.c_str());
  auto slurp = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  ProgramRun r;
  // Stays -1 when the program was ended by a signal and has no exit code.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  // With exceptions off, output that is not JSON gives a discarded value instead of a throw; the
  // tests check the status before they use the report.
  r.report = nlohmann::json::parse(slurp(out), nullptr, false);
  r.err = slurp(err);
  return r;
}

std::string uiText(const nlohmann::json& report, const char* name) {
  // Takes the first widget of that name that has a text. The fallback makes a missing one fail
  // with a readable value in the comparison.
  for (const auto& w : report["ui"])
    if (w["name"] == name && w.contains("text")) return w["text"];
  return "(none)";
}

TEST(ShopSimulator, PassoSimBuysCoinPacksInTheStartSceneFromTheCommandLine) {
  ShopServer server;
  const auto levels = server.dir / "levels.txt";
  // The stream is a temporary, closed at the end of this line, so the levels are on disk before
  // the program starts.
  std::ofstream(levels) << level();
  std::filesystem::create_directories(server.dir / "device");
  // The first start registers the installation with its coins.
  ProgramRun r = passoSim(server, levels, "--set primoAvvio=1 --set nCoins=5 --moves wait:2");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.report["settings"]["idInstallazione"], 1);

  // No `--set` this time: the installation and its 5 coins come from the data folder the first run
  // left. Packs count from 0 here, so `buy:1` is the one on `btnBuy2`, worth 55.
  r = passoSim(server, levels, "--moves 'press:btnGetMoreCoinsOnUI buy:1 wait:6'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(uiText(r.report, "lblTitleStatusBuy"), "Success!");
  EXPECT_EQ(r.report["settings"]["nCoins"], 60);
  EXPECT_EQ(r.report["settings"]["creditiInSospeso"], nlohmann::json::array());
  EXPECT_EQ(server.coins(1), 60);

  // The store's answer is scripted before the purchase that is to get it. The earlier 60 coins
  // must survive the cancelled one on both ends.
  r = passoSim(server, levels, "--moves 'press:btnGetMoreCoinsOnUI store:cancel buy:3 wait:6'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(uiText(r.report, "lblTitleStatusBuy"), "Purchase cancelled!");
  EXPECT_EQ(uiText(r.report, "lblQuantCoinsComprata"), "+0");
  EXPECT_EQ(r.report["settings"]["nCoins"], 60);
  EXPECT_EQ(server.coins(1), 60);
}

}  // namespace
