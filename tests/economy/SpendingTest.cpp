// The spending routine's own rules, with a game server the test plays: a sync that failed does
// not stop a spending, and only the server's "ok" grants the good.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../online/GameHarness.h"
#include "progress/DataOra.h"
#include "progress/StaticValue.h"

namespace {

std::string field(const engine::HttpRequest& r, const char* name) {
  for (const auto& f : r.form)
    if (f.name == name) return f.value;
  return "(none)";
}

TEST(Spending, ASyncThatFailedStillLetsTheSpendingBeReportedAndOnlyItsOkGrants) {
  struct Case {
    const char* sync;   // the sync's reply
    const char* spend;  // the coin use's reply
    int lives;
    int coins;
  } cases[] = {
      {R"({"risp":"error"})", R"({"risp":"ok","num_coins_attuali":11})", 5, 11},
      {"not json", R"({"risp":"ok","num_coins_attuali":11})", 5, 11},
      {R"({"risp":"ok","num_coins":20,"stato_lvl":"noSync"})", R"({"risp":"rifiutato","num_coins_attuali":20})", 0, 20},
  };
  for (const Case& c : cases) {
    onlinetest::Game g;
    g.store().setInt("idInstallazione", 7);
    g.store().setInt("nCoins", 20);
    g.store().setInt("nVite", 0);
    // The last life went just now: none comes back during the test.
    g.store().setString("timeUltimaVitaUsata", progress::dataOra::formatta(g.world().clock().now()));
    std::vector<std::string> spent;
    g.http->server = [&](const engine::HttpRequest& r) {
      if (r.url.ends_with("upuser.php")) return test_support::reply(c.sync, 500);
      spent.push_back(field(r, "coins_usati") + " " + field(r, "coins_restanti") + " " + field(r, "tipo_op"));
      return test_support::reply(c.spend);
    };
    g.openStart();
    g.wait(1.0);
    ASSERT_TRUE(g.sim->pressButton("btnGetMoreLifeOnUI"));
    ASSERT_TRUE(g.sim->pressButton("btnRefillLife")) << c.sync;
    g.wait(70.0);
    EXPECT_EQ(spent, std::vector<std::string>{"-9 11 lifePack"}) << c.sync;
    EXPECT_EQ(g.store().getInt("nVite", -1), c.lives) << c.sync;
    EXPECT_EQ(g.store().getInt("nCoins", -1), c.coins) << c.sync;
    EXPECT_EQ(g.panelState(), c.lives == 5 ? "hidden" : "error") << c.sync;
  }
}

}  // namespace
