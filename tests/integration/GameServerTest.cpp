// The game's own client in the real start and play scenes, on libcurl, OpenSSL and the device's
// interfaces, against the real game server on loopback over HTTPS: what a player's first start, a
// won level and a broken server look like on both ends.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

#include "integration/OnlineGame.h"

namespace {

using integration::Device;
using integration::OnlineGame;

TEST(GameServer, AFirstStartRegistersAndTheWonLevelReachesTheServerAtTheNextStart) {
  OnlineGame game("integration");
  scenes::MatchSimulation sim(game.options(game.server.salts(), "up up right right", "continue"));
  std::string error;
  ASSERT_TRUE(sim.load(error)) << error;
  ASSERT_TRUE(sim.run(error)) << error;
  const auto r = sim.report();
  EXPECT_EQ(r["result"], "win");
  ASSERT_EQ(r["settings"]["idInstallazione"], 1) << "the server's first installation number";
  EXPECT_EQ(r["settings"]["statusLVL"], "3-");
  EXPECT_EQ(r["static"]["risOperazioneServer"], "ok") << "the sync at the return to the start scene";
  EXPECT_EQ(game.serverProgress(1), "3-");
  EXPECT_TRUE(game.logged("setuser.php installation=1 200 ok"));
  EXPECT_TRUE(game.logged("upuser.php installation=1 200 ok"));
}

TEST(GameServer, ARequestSignedWithOtherSaltsIsRefusedAndNothingIsStored) {
  OnlineGame game("integration");
  online::ImpostazioniOnline forged = game.server.salts();
  forged.bbb = "not" + forged.bbb.substr(3);
  scenes::MatchSimulation sim(game.options(forged, "wait:3"));
  std::string error;
  ASSERT_TRUE(sim.load(error)) << error;
  ASSERT_TRUE(sim.run(error)) << error;
  EXPECT_EQ(sim.report()["settings"].value("idInstallazione", 0), 0) << "no number from a refused registration";
  EXPECT_EQ(game.server.storage().totals(), server::StorageTotals{}) << "nothing stored";
}

TEST(GameServer, ASyncWithAServerThatIsDownPublishesTheFailure) {
  OnlineGame game("integration");
  online::ImpostazioniOnline settings = game.server.salts();
  game.server.stop();
  scenes::MatchSimulation sim(game.options(settings, "wait:5"));
  sim.world().settings().setInt("idInstallazione", 7);  // a known installation syncs at the start
  std::string error;
  ASSERT_TRUE(sim.load(error)) << error;
  ASSERT_TRUE(sim.run(error)) << error;
  EXPECT_EQ(sim.report()["static"]["risOperazioneServer"], "No Interenet access. Try again later.");
}

// The four answers of an account link, each seen on the device and on the server: a first link
// brings the save along, linking the same account again changes nothing, leaving for a new account
// starts over, and a second device that links an account with a save gets that save.
TEST(GameServer, AnAccountLinkKeepsMovesOrRestoresTheSaveAsTheServerAnswers) {
  server::RulesOptions rules;
  rules.resendWindow = std::chrono::microseconds(0);  // every link below is a request of its own
  OnlineGame game("integration", std::move(rules));
  const char* powerUps[] = {"powTimer", "powKillEnemy", "powFreeze", "powLuci", "powPeso"};

  Device a(game, "3-2-", 40);
  ASSERT_EQ(a.intSetting("idInstallazione"), 1);
  a.sim.world().settings().setInt("powTimer", 3);
  const engine::Ref<online::SyncManager> firstScene(&a.sync());

  // First link: a new account that takes this device's save; the scene stays.
  a.sync().setsync_FBID_onServer("fb-1");
  EXPECT_EQ(a.result(), "ok");
  a.sim.wait(0.5);
  EXPECT_EQ(a.textSetting("idFacebook"), "fb-1");
  EXPECT_EQ(a.intSetting("fbauth"), 1);
  EXPECT_EQ(a.textSetting("statusLVL"), "3-2-");
  EXPECT_EQ(a.intSetting("nCoins"), 40);
  EXPECT_EQ(a.intSetting("powTimer"), 3);
  EXPECT_TRUE(firstScene) << "a link that keeps the save does not reload the scene";
  EXPECT_EQ(game.accountSave("fb-1"), std::make_pair(std::string("3-2-"), std::int64_t{40}));

  // The same account again, after the device forgot it: the server already links them, and the
  // stars won since are kept.
  a.sim.world().settings().setString("idFacebook", "0");
  a.sim.world().settings().setString("statusLVL", "3-3-");
  a.sync().setsync_FBID_onServer("fb-1");
  EXPECT_EQ(a.result(), "ok");
  a.sim.wait(0.5);
  EXPECT_TRUE(game.logged("non_cambia_salvataggio"));
  EXPECT_EQ(a.textSetting("idFacebook"), "fb-1");
  EXPECT_EQ(a.textSetting("statusLVL"), "3-3-");
  EXPECT_TRUE(firstScene);

  // Another account, new to the server: the device leaves fb-1's save behind and starts over.
  a.sync().setsync_FBID_onServer("fb-2");
  EXPECT_EQ(a.result(), "ok");
  a.sim.wait(0.5);
  EXPECT_EQ(a.textSetting("idFacebook"), "fb-2");
  EXPECT_EQ(a.textSetting("statusLVL"), "0-");
  EXPECT_EQ(a.intSetting("nCoins"), 0);
  for (const char* key : powerUps) EXPECT_EQ(a.intSetting(key), 2) << key;
  EXPECT_FALSE(firstScene) << "a fresh start reloads the start scene";
  EXPECT_EQ(game.accountSave("fb-1"), std::make_pair(std::string("3-2-"), std::int64_t{40}));

  // A second device without an account links fb-1: it gets that save, its own stars and coins
  // merged in, and both ends agree.
  Device b(game, "1-", 5);
  ASSERT_EQ(b.intSetting("idInstallazione"), 2);
  const engine::Ref<online::SyncManager> secondScene(&b.sync());
  b.sync().setsync_FBID_onServer("fb-1");
  EXPECT_EQ(b.result(), "ok");
  b.sim.wait(0.5);
  EXPECT_TRUE(game.logged("recupera_salvataggio"));
  EXPECT_EQ(b.textSetting("idFacebook"), "fb-1");
  EXPECT_EQ(b.intSetting("fbauth"), 1);
  EXPECT_EQ(b.textSetting("statusLVL"), "3-2-");
  EXPECT_EQ(b.intSetting("nCoins"), 45);
  for (const char* key : powerUps) EXPECT_EQ(b.intSetting(key), 0) << key;
  EXPECT_FALSE(secondScene) << "a restored save reloads the start scene";
  EXPECT_EQ(game.accountSave("fb-1"), std::make_pair(std::string("3-2-"), std::int64_t{45}));
}

TEST(GameServer, ASyncStoresWhatTheServerKnowsBeyondTheDeviceAndNothingElse) {
  struct Case {
    const char* registered;  // the progress the device registered with
    const char* now;         // the device's progress at the sync
    const char* after;       // what the device stores after it
  } cases[] = {
      {"3-", "3-", "3-"},        // the same: "noSync", nothing changes
      {"1-", "2-3-", "2-3-"},    // the device knows more: "noSync", and the server takes it
      {"3-3-", "1-", "3-3-"},    // the server knows more: the merged string comes back
      {"3-1-", "1-2-2-", "3-2-2-"},  // each level keeps its best stars, from either side
  };
  for (const Case& c : cases) {
    OnlineGame game("integration");
    Device device(game, c.registered, 0);
    ASSERT_EQ(device.intSetting("idInstallazione"), 1) << c.registered;
    device.sim.world().settings().setString("statusLVL", c.now);
    device.sync().setUp_Level();
    EXPECT_EQ(device.result(), "ok") << c.registered << " then " << c.now;
    EXPECT_EQ(device.textSetting("statusLVL"), c.after) << c.registered << " then " << c.now;
    EXPECT_EQ(game.serverProgress(1), c.after) << "the server keeps the merge too";
  }
}

TEST(GameServer, TheServersBalanceDecidesACoinUseAndAnOverdraftIsRefused) {
  OnlineGame game("integration");
  Device device(game, "0-", 100);  // registers with 100 coins
  ASSERT_EQ(device.intSetting("idInstallazione"), 1);
  // A spending of 30: 100 - 30 = 70 left, which the server confirms with its own balance.
  device.sync().setUse_Coins(-30, 70, "0", "compraEnergia");
  EXPECT_EQ(device.result(), "ok");
  EXPECT_EQ(device.intSetting("nCoins"), 70);
  // The device believes it has more than the server says: the use names a balance the server does
  // not have and is refused, and the stored coins stay.
  device.sim.world().settings().setInt("nCoins", 500);
  device.sync().setUse_Coins(-200, 300, "0", "compraEnergia");
  EXPECT_EQ(device.result(), online::SyncManager::kNoInternetAccess);
  EXPECT_EQ(device.intSetting("nCoins"), 500);
  // A spending past the balance is refused too.
  device.sync().setUse_Coins(-90, -20, "0", "compraEnergia");
  EXPECT_EQ(device.result(), online::SyncManager::kNoInternetAccess);
  // The next sync brings the device back to the server's balance.
  device.sync().setUp_Level();
  EXPECT_EQ(device.result(), "ok");
  EXPECT_EQ(device.intSetting("nCoins"), 70);
}

}  // namespace
