// The paid packs the game server has not confirmed: kept in the stored settings, sent again before
// every sync as the request that was sent for them, and taken off only when the server has them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClientHarness.h"
#include "engine/Settings.h"
#include "online/CreditiInSospeso.h"

namespace {

using online::CreditiInSospeso;
using online::CreditoInSospeso;
using onlinetest::Client;
using test_support::reply;

// The text "(none)" stands for an absent field, so a failed comparison tells a field that was not
// sent from one sent empty.
std::string field(const engine::HttpRequest& r, const char* name) {
  for (const auto& f : r.form)
    if (f.name == name) return f.value;
  return "(none)";
}

TEST(CreditiInSospeso, TheListIsKeptAsJsonAndTextThatCannotBeReadIsNeverOverwritten) {
  engine::MemorySettings s;
  // The list reads the settings again at every call: the damaged texts further down are written
  // straight into s, and this same object sees them.
  CreditiInSospeso list(s);
  EXPECT_TRUE(list.vuoto());
  const CreditoInSospeso a{55, 60, "1,99 €", "compraCoins"}, b{10, 70, "0,99 €", "compraCoins"};
  list.aggiungi(a);
  list.aggiungi(b);
  // The same pack bought twice is owed twice, so equal entries are kept apart. Taking off a from
  // a, b, a removes the first one and leaves b, a.
  list.aggiungi(a);
  EXPECT_EQ(list.elenco(), (std::vector<CreditoInSospeso>{a, b, a}));
  EXPECT_TRUE(list.togli(a));
  EXPECT_EQ(list.elenco(), (std::vector<CreditoInSospeso>{b, a})) << "one entry at a time, the first";
  // The entry keeps its place and only its balance moves from 60 to 80. It no longer equals a, so
  // the next togli(a) finds nothing and returns false.
  list.sostituisci(a, {55, 80, "1,99 €", "compraCoins"});
  EXPECT_EQ(list.elenco()[1].coinsRestanti, 80);
  EXPECT_FALSE(list.togli(a));
  EXPECT_EQ(CreditiInSospeso::leggi(CreditiInSospeso::scrivi(list.elenco())), list.elenco());

  // The three texts are cut short JSON, an array whose entry is no object, and an entry with a
  // string for a number. Each reads as an empty list, yet adding and removing leave the stored
  // text as it was, so the added pack is not stored either.
  for (const char* damaged : {"{", "[1]", R"([{"coins":"55","coinsRestanti":60,"costo":"x","tipoOp":"y"}])"}) {
    s.setString(CreditiInSospeso::kChiave, damaged);
    EXPECT_TRUE(list.elenco().empty()) << damaged;
    list.aggiungi(a);
    list.togli(b);
    EXPECT_EQ(s.getString(CreditiInSospeso::kChiave), damaged) << "what it may still owe stays for a person to read";
  }
}

// One owed pack of 55 that left the balance at 60; the server answers its repetitions in turn.
TEST(CreditiInSospeso, AnOwedPackGoesBeforeTheSyncUntilTheServerHasIt) {
  struct Case {
    const char* name;
    std::vector<engine::HttpResponse> answers;  // to the coin uses, in turn
    std::vector<std::string> restanti;          // coins_restanti of each coin use sent
    bool owedAfter;
    int coinsAfter;      // the stored balance, the sync's
    const char* published;
  } cases[] = {
      {"taken now", {reply(R"({"risp":"ok","num_coins_attuali":60})")}, {"60"}, false, 60, "ok"},
      {"taken before, its reply lost",
       {reply(R"({"risp":"rifiutato","num_coins_attuali":60})", 409)}, {"60"}, false, 60, "ok"},
      {"the balance moved meanwhile: made again on the server's",
       {reply(R"({"risp":"rifiutato","num_coins_attuali":20})", 409), reply(R"({"risp":"ok","num_coins_attuali":75})")},
       {"60", "75"}, false, 75, "ok"},
      {"refused on the server's balance too: owed still, and the sync goes on",
       {reply(R"({"risp":"rifiutato","num_coins_attuali":20})", 409), reply(R"({"risp":"rifiutato","num_coins_attuali":20})", 409)},
       {"60", "75"}, true, 20, "ok"},
      {"an answer it cannot read", {reply("<html>")}, {"60"}, true, 60, onlinetest::kFailure},
  };
  // A refusal is judged by the balance that comes with it. If it is 60, the balance the pack was
  // to leave, the server has the pack already and the entry goes. If it is 20, the use is sent
  // once more with 20 + 55 = 75, and a second refusal leaves the pack owed.
  for (const Case& c : cases) {
    Client client;
    client.store().setInt("idInstallazione", 7);
    client.store().setInt("nCoins", 60);
    CreditiInSospeso(client.store()).aggiungi({55, 60, "1,99 €", "compraCoins"});
    std::size_t used = 0;
    std::vector<std::string> restanti;
    int sync = 0;
    // Requests other than the sync count as coin uses and take the next answer of the case. One
    // request too many gets an empty object and shows up as an extra entry in restanti.
    client.http->server = [&](const engine::HttpRequest& r) {
      if (r.url.ends_with("upuser.php")) {
        ++sync;
        // The server's balance after what it took.
        const int coins = c.coinsAfter;
        return reply(R"({"risp":"ok","num_coins":)" + std::to_string(coins) + R"(,"stato_lvl":"noSync"})");
      }
      restanti.push_back(field(r, "coins_restanti"));
      EXPECT_EQ(field(r, "coins_usati"), "55") << c.name;
      EXPECT_EQ(field(r, "costo"), "1,99 €") << c.name;
      return used < c.answers.size() ? c.answers[used++] : reply("{}");
    };
    client.sync().setUp_Level();
    EXPECT_EQ(client.published(), "") << c.name << ": pending while the pack goes";
    // The longest cases send three requests one after the other, two coin uses and the sync, and
    // settle can return between two of them.
    client.settle();
    client.settle();
    client.settle();
    EXPECT_EQ(restanti, c.restanti) << c.name;
    EXPECT_EQ(CreditiInSospeso(client.store()).vuoto(), !c.owedAfter) << c.name;
    // The sync follows even a pack refused twice, but not an answer that cannot be read, where the
    // failure text is published instead.
    EXPECT_EQ(sync, std::string(c.published) == "ok" ? 1 : 0) << c.name;
    EXPECT_EQ(client.published(), c.published) << c.name;
    EXPECT_EQ(client.store().getInt("nCoins", -1), c.coinsAfter) << c.name;
  }
}

TEST(CreditiInSospeso, AServerThatCannotBeReachedLeavesThePackOwedAndTheBalanceAsItIs) {
  Client client;
  client.store().setInt("idInstallazione", 7);
  client.store().setInt("nCoins", 60);
  CreditiInSospeso(client.store()).aggiungi({55, 60, "1,99 €", "compraCoins"});
  client.http->otherwise = test_support::transportError();
  client.sync().setUp_Level();
  // Ten rounds leave room for repeated attempts, so a sync wrongly sent after the last of them
  // would still be seen below.
  for (int i = 0; i < 10; ++i) client.settle();
  EXPECT_EQ(client.published(), onlinetest::kFailure);
  for (const auto& url : client.http->urls()) EXPECT_TRUE(url.ends_with("set_use_coins.php")) << "no sync after it: " << url;
  EXPECT_FALSE(CreditiInSospeso(client.store()).vuoto());
  EXPECT_EQ(client.store().getInt("nCoins", -1), 60);
}

TEST(CreditiInSospeso, OnlyThePurchaseItConfirmsIsTakenOff) {
  Client client;
  client.store().setInt("idInstallazione", 7);
  const CreditoInSospeso owed{55, 60, "1,99 €", "compraCoins"};
  CreditiInSospeso(client.store()).aggiungi(owed);
  client.http->script.push_back(reply(R"({"risp":"ok","num_coins_attuali":51})"));
  client.sync().setUse_Coins(-9, 51, "0", "energy");  // a spending confirms no pack
  client.settle();
  EXPECT_EQ(CreditiInSospeso(client.store()).elenco(), std::vector<CreditoInSospeso>{owed});
  client.http->script.push_back(reply(R"({"risp":"ok","num_coins_attuali":61})"));
  client.sync().setUse_Coins(10, 61, "0,99 €", "compraCoins");  // another pack
  client.settle();
  EXPECT_EQ(CreditiInSospeso(client.store()).elenco(), std::vector<CreditoInSospeso>{owed});
  client.http->script.push_back(reply(R"({"risp":"ok","num_coins_attuali":60})"));
  // This use equals the owed entry in coins, remaining balance, price and kind. The confirmed
  // purchase of 10 coins above had the same kind but other values, and left the entry alone.
  client.sync().setUse_Coins(55, 60, "1,99 €", "compraCoins");
  client.settle();
  EXPECT_TRUE(CreditiInSospeso(client.store()).vuoto());
}

}  // namespace
