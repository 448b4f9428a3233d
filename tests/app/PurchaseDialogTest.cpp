// A coin pack bought in the desktop game's window with the mouse: the start scene's shop, the
// store's question in the dialog the game draws, and the purchase reported to a game server the
// test plays.

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "../support/FakeServer.h"
#include "TestWindow.h"
#include "VirtualDisplay.h"
#include "app/DesktopGame.h"
#include "engine/NetworkReachability.h"
#include "engine/World.h"
#include "engine/ui/UiAnimation.h"
#include "engine/ui/Widgets.h"
#include "online/ImpostazioniOnline.h"

namespace {

constexpr const char* kLevels = "{\"level\":1,\"dimensione\":4,\"piastrelle\":\"S-V-0,V-1,V-1,D-V-5\",\"bonusDifficolta\":20}";

// The game server's side of a sync and a coin use: the balance it keeps moves only by coin uses
// that name the balance they leave.
struct Ledger {
  int coins = 5;
  int uses = 0;
  engine::HttpResponse answer(const engine::HttpRequest& r) {
    auto field = [&r](const char* name) {
      for (const auto& f : r.form)
        if (f.name == name) return f.value;
      return std::string();
    };
    if (r.url.ends_with("upuser.php"))
      return engine::HttpResponse::finished(200, "{\"risp\":\"ok\",\"num_coins\":" + std::to_string(coins) + ",\"stato_lvl\":\"noSync\"}");
    if (r.url.ends_with("set_use_coins.php")) {
      const int used = std::stoi(field("coins_usati"));
      const int left = std::stoi(field("coins_restanti"));
      if (left != coins + used) return engine::HttpResponse::finished(409, "{\"risp\":\"rifiutato\"}");
      coins = left;
      ++uses;
      return engine::HttpResponse::finished(200, "{\"risp\":\"ok\",\"num_coins_attuali\":" + std::to_string(coins) + "}");
    }
    return engine::HttpResponse::finished(404, "{\"risp\":\"error\"}");
  }
};

class PurchaseWindow : public testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!test_support::ensureDisplay(why)) GTEST_SKIP() << why;
    app::DesktopOptions o = test_support::testWindow(0);
    o.levelsText = kLevels;
    o.hidden = true;
    setenv("LC_ALL", "it_IT.UTF-8", 1);
    game = std::make_unique<app::DesktopGame>(o);
    std::string error;
    ASSERT_TRUE(game->init(error)) << error;
    engine::World& w = game->world();
    // A player who has played before, known to the server the test plays.
    w.settings().setInt("primoAvvio", 1);
    w.settings().setInt("nVite", 5);
    w.settings().setInt("nCoins", 5);
    w.settings().setInt("idInstallazione", 7);
    online::ImpostazioniOnline& server = w.globals<online::ImpostazioniOnline>();
    server.baseUrl = "https://game.test/passo/";
    server.aaa = server.bbb = server.ccc = server.ddd = server.eee = server.fff = "salt";
    w.setDigest(std::make_unique<test_support::BracketDigest>());
    w.setReachability(std::make_unique<engine::ManualReachability>(true));
    auto http = std::make_unique<test_support::FakeHttpClient>(w.mainThreadQueue());
    http->server = [this](const engine::HttpRequest& r) { return ledger.answer(r); };
    w.setHttp(std::move(http));
  }
  void TearDown() override { unsetenv("LC_ALL"); }

  bool runUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      game->frame();
    }
    return done();
  }
  bool shown(const char* name) {
    engine::GameObject* o = game->world().find(name);
    return o && o->activeInHierarchy();
  }
  // Ready for a click: shown, taking clicks, and no animation of it or its panels moving it.
  bool ready(const char* name) {
    engine::GameObject* o = game->world().find(name);
    if (!o || !o->getComponent<engine::ui::Button>()->isInteractable()) return false;
    for (engine::GameObject* p = o; p; p = p->parent())
      if (auto* a = p->getComponent<engine::ui::UiAnimation>(); a && a->isPlaying()) return false;
    return true;
  }
  // A left click where the widget is drawn, once it takes one.
  void click(const char* name) {
    ASSERT_TRUE(runUntil([&] { return ready(name); }, 300)) << name << " never took a click";
    const auto at = game->windowPointOf(name);
    ASSERT_TRUE(at) << name;
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = at->x;
    down.button.y = at->y;
    SDL_PushEvent(&down);
    game->frame();
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&up);
    game->frame();
  }
  std::string text(const char* name) { return game->world().find(name)->getComponent<engine::ui::Label>()->text; }

  Ledger ledger;
  std::unique_ptr<app::DesktopGame> game;
};

TEST_F(PurchaseWindow, ACoinPackIsBoughtThroughTheDrawnDialogWithTheMouse) {
  // The scene shows once the overlay it opens under has faded.
  ASSERT_TRUE(runUntil([&] { return game->world().find("StartManager") && !shown("imgPanelHideLevel"); }, 200));
  click("btnGetMoreCoinsOnUI");
  ASSERT_TRUE(runUntil([&] { return shown("PanelBuyCoins"); }, 60));
  EXPECT_EQ(text("lblPrezzoPack2"), "1,99\u00a0€") << "the catalogue's price, written the Italian way";
  click("btnBuy2");
  ASSERT_TRUE(runUntil([&] { return shown("PurchaseDialog"); }, 200)) << "the store never asked";
  EXPECT_EQ(text("lblPurchaseQuestion"), "Buy 55 coins for 1,99\u00a0€?");
  EXPECT_EQ(ledger.uses, 0) << "nothing is reported before the player says buy";

  click("btnPurchaseBuy");
  ASSERT_TRUE(runUntil([&] { return shown("PanelStatusBuyCoins") && text("lblTitleStatusBuy") == "Success!"; }, 200));
  EXPECT_FALSE(shown("PurchaseDialog"));
  EXPECT_EQ(text("lblQuantCoinsComprata"), "+55");
  EXPECT_EQ(ledger.uses, 1);
  EXPECT_EQ(ledger.coins, 60);
  EXPECT_EQ(game->world().settings().getInt("nCoins", -1), 60);
  EXPECT_EQ(text("lblNCoins"), "60");

  // A second pack, refused in the dialog: nothing is taken.
  click("btnContinueStatusAcquisto");
  click("btnGetMoreCoinsOnUI");
  click("btnBuy1");
  ASSERT_TRUE(runUntil([&] { return shown("PurchaseDialog"); }, 200));
  click("btnPurchaseCancel");
  ASSERT_TRUE(runUntil([&] { return shown("PanelStatusBuyCoins") && text("lblTitleStatusBuy") == "Purchase cancelled!"; }, 200));
  EXPECT_EQ(ledger.coins, 60);
  EXPECT_EQ(game->world().settings().getInt("nCoins", -1), 60);
}

}  // namespace
