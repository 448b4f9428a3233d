// The start scene and the game server: the registration of a new installation, the sync of progress
// and coins once it has a number and what its reply shows on the screen, the runs without network,
// and the get-more-coins button offline.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameHarness.h"
#include "scenes/PlayerDriver.h"

namespace {

using engine::FormField;
using onlinetest::Game;
using test_support::reply;

// The server address of kServer with the script's name appended; comparing whole addresses also
// checks how the two are joined.
const std::string kRegistration = "https://game.test/passo/setuser.php";
const std::string kSync = "https://game.test/passo/upuser.php";

TEST(StartSceneOnline, ANewInstallationRegistersAndSyncsFromItsNextStart) {
  Game g;
  // The Game constructor stores the marks of a player who has run the game before, so they are
  // taken away to get a first start.
  g.store().deleteKey("primoAvvio");  // the very first start: the grant comes before the registration
  g.store().deleteKey("nVite");
  // The reply is queued before the scene opens, because the request leaves during the scene's
  // first frame.
  g.http->script.push_back(reply(R"({"risp":"ok","id":42})"));
  g.openStart();
  ASSERT_EQ(g.http->urls(), (std::vector<std::string>{kRegistration}));
  EXPECT_EQ(g.http->sent[0].form[0], (FormField{"status", "0-"}));
  EXPECT_EQ(g.http->sent[0].form[1], (FormField{"ncoins", "0"}));
  g.wait(0.5);
  EXPECT_EQ(g.store().getInt("idInstallazione"), 42);
  EXPECT_EQ(g.analytics->userId, "42");
  EXPECT_EQ(g.text("lblNLifeOnUI"), "5");

  g.http->script.push_back(reply(R"({"risp":"ok","num_coins":0,"stato_lvl":"noSync"})"));
  g.openStart();
  ASSERT_EQ(g.http->urls(), (std::vector<std::string>{kRegistration, kSync}));
  // The number 42 from the registration's reply now identifies the installation, and its presence
  // turns the start's request from a registration into a sync.
  EXPECT_EQ(g.http->sent[1].form[1], (FormField{"id_app", "42"}));
  g.wait(0.5);
  EXPECT_EQ(g.published(), "ok");
}

TEST(StartSceneOnline, TheSyncReplyRefreshesTheCoinsAndTheLevelSelectionOnlyWhenTheyChanged) {
  struct Case {
    const char* name;
    std::string body;
    std::string coins;  // lblNCoins after the reply ("stale": not refreshed)
    std::string level;  // the level the selection shows
    std::string progress;
  } cases[] = {
      {"new coins and progress", R"({"risp":"ok","num_coins":120,"stato_lvl":"3-2-"})", "120", "3", "3-2-"},
      {"the same coins, progress kept", R"({"risp":"ok","num_coins":45,"stato_lvl":"serverSync"})", "stale", "2", "1-"},
      {"refused", R"({"risp":"no","num_coins":120,"stato_lvl":"3-2-"})", "stale", "2", "1-"},
  };
  // In these cases the selection shows the level after the last one with progress: "1-" has one
  // entry and gives level 2, "3-2-" has two and gives level 3. The refused reply carries new
  // values too, and none of them may be taken.
  for (const Case& c : cases) {
    Game g;
    g.store().setInt("idInstallazione", 7);
    g.store().setInt("nCoins", 45);
    g.store().setString("statusLVL", "1-");
    // The reply is held back so that the first frame still shows the stored 45 coins and the label
    // can be marked before the answer comes.
    g.http->pollsBeforeAnswer = 1;
    g.http->script.push_back(reply(c.body));
    g.openStart();
    ASSERT_EQ(g.http->urls(), (std::vector<std::string>{kSync})) << c.name;
    EXPECT_EQ(g.text("lblNCoins"), "45") << c.name;
    // The mark shows whether the label was written at all. A reply with the same 45 coins leaves
    // "stale" standing, which comparing numbers could not tell from a refresh.
    g.object("lblNCoins")->getComponent<engine::ui::Label>()->text = "stale";
    g.wait(2.0);
    EXPECT_EQ(g.text("lblNCoins"), c.coins) << c.name;
    EXPECT_EQ(g.text("lblLevelSelect"), c.level) << c.name;
    EXPECT_EQ(g.store().getString("statusLVL"), c.progress) << c.name;
  }
}

TEST(StartSceneOnline, WithoutNetworkTheRegistrationFailsQuietlyAndIsSentAgainAtTheNextStart) {
  Game g({.network = false});
  // A mark in the published result: a registration must not write there, not even its failure.
  g.published() = "untouched";
  g.openStart();
  g.wait(1.0);
  // Each start makes five attempts, the first and four repetitions, so the second start brings the
  // total to 10.
  EXPECT_EQ(g.http->urls(), std::vector<std::string>(5, kRegistration)) << "sent and re-sent, whatever the device says";
  EXPECT_EQ(g.store().getInt("idInstallazione"), 0);
  EXPECT_EQ(g.published(), "untouched");
  EXPECT_EQ(g.panelState(), "hidden") << "nobody waits for a registration";
  g.openStart();
  g.wait(1.0);
  EXPECT_EQ(g.http->sent.size(), 10u);
}

TEST(StartSceneOnline, WithoutAServerTheStartSendsNothing) {
  Game g({.server = online::ImpostazioniOnline{}});
  // With a number stored a sync would be due at the start, so the silence comes from the default
  // settings, which name no server.
  g.store().setInt("idInstallazione", 7);
  g.openStart();
  g.wait(1.0);
  EXPECT_TRUE(g.http->sent.empty());
  EXPECT_EQ(g.panelState(), "hidden");
}

TEST(StartSceneOnline, TheGetMoreCoinsButtonOfflineShowsTheConnectionErrorAndOnlineTheShop) {
  for (const bool network : {false, true}) {
    Game g({.network = network});
    g.store().setInt("idInstallazione", 7);
    // Used up by the sync at the start, in both runs: the switched network is only what the device
    // reports, and the scripted client answers regardless. That sync is the one request counted at
    // the end.
    g.http->script.push_back(reply(R"({"risp":"ok","num_coins":0,"stato_lvl":"noSync"})"));
    g.openStart();
    g.wait(1.0);
    ASSERT_TRUE(scenes::PlayerDriver(g.world()).pressIfReady("btnGetMoreCoinsOnUI")) << network;
    g.wait(0.5);
    // Online the buy-coins panel opens over the selection and the button waits for its close.
    EXPECT_EQ(g.panelState(), network ? "hidden" : "error") << network;
    EXPECT_EQ(g.object("PanelBuyCoins")->activeInHierarchy(), network) << network;
    EXPECT_EQ(g.object("btnGetMoreCoinsOnUI")->getComponent<engine::ui::Button>()->interactable, !network) << network;
    EXPECT_FALSE(g.reachable("btnStartGame")) << network << ": the shop or the error panel covers it";
    EXPECT_EQ(g.http->sent.size(), 1u) << network << ": the button asks the server nothing";
  }
}

}  // namespace
