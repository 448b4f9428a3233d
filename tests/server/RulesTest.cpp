// The rules of the server over HTTPS, the same on both storages: registration, the progress merge,
// the account link, the coin ledger and the requests the client sends again. After every test each
// save's balance must be the sum of its ledger rows.

#include <atomic>
#include <set>
#include <mutex>
#include <thread>

#include "ServerTestSupport.h"

namespace {

using namespace server_test;
using server::testing::linkForm;
using server::testing::registrationForm;
using server::testing::syncForm;
using server::testing::useCoinsForm;

constexpr std::int64_t kMinute = 60'000'000;

class ServerRules : public testing::TestWithParam<Backend> {
 protected:
  ServerRules()
      : database_(GetParam()), dir_(test_support::freshTestFolder("server")), running_(dir_ / "data", database_.url, options()) {}

  void TearDown() override {
    for (const server::SaveAudit& save : running_.storage().audit())
      EXPECT_EQ(save.coins, save.ledgerSum) << "save " << save.save << " with " << save.ledgerRows << " ledger rows";
  }

  server::RulesOptions options() {
    server::RulesOptions o;
    o.now = [this] { return clock_.load(); };
    return o;
  }
  void advance(std::int64_t micros) { clock_ += micros; }

  std::string registered(const std::string& status, int coins) {
    const Reply reply = client_.post("setuser.php", registrationForm(salts(), status, std::to_string(coins)));
    EXPECT_EQ(reply.risp(), "ok") << reply.body;
    return std::to_string(reply.number("id"));
  }
  Reply sync(const std::string& id, const std::string& status, const std::string& fbx = "0",
             const std::string& coins = "0") {
    return client_.post("upuser.php", syncForm(salts(), fbx, id, status, coins));
  }
  Reply link(const std::string& id, const std::string& fbx, const char* endpoint = "fbconnect.php") {
    return client_.post(endpoint, linkForm(salts(), fbx, id));
  }
  Reply coins(const std::string& id, std::int64_t used, std::int64_t remaining, const std::string& fbx = "0",
              const std::string& operation = "energy") {
    return client_.post("set_use_coins.php", useCoinsForm(salts(), fbx, id, std::to_string(used),
                                                          std::to_string(remaining), operation, used > 0 ? "0,99" : "0"));
  }
  // The balance and progress the server holds for an installation, as a sync with nothing shows it.
  std::pair<std::int64_t, std::string> held(const std::string& id, const std::string& fbx = "0") {
    const Reply reply = sync(id, "0-", fbx);
    EXPECT_EQ(reply.risp(), "ok") << reply.body;
    const std::string progress = reply.text("stato_lvl");
    return {reply.number("num_coins"), progress == "noSync" ? "0-" : progress};
  }
  const online::ImpostazioniOnline& salts() const { return running_.salts(); }
  server::StorageTotals totals() { return running_.storage().totals(); }

  std::atomic<std::int64_t> clock_{1'800'000'000'000'000};
  TestDatabase database_;
  fs::path dir_;
  TestServer running_;
  GameClient client_ = running_.client();
};

INSTANTIATE_TEST_SUITE_P(Storage, ServerRules, testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

TEST_P(ServerRules, RegistrationsGetNewIncreasingNumbersAndKeepWhatTheySent) {
  // Two new devices send the very same body; each is an installation of its own.
  const std::string body = registrationForm(salts(), "0-", "0");
  const std::int64_t first = client_.post("setuser.php", body).number("id");
  const std::int64_t second = client_.post("setuser.php", body).number("id");
  const std::int64_t third = std::stoll(registered("3-1-", 25));
  EXPECT_GT(first, 0);
  EXPECT_GT(second, first);
  EXPECT_GT(third, second);
  EXPECT_EQ(totals().installations, 3);

  EXPECT_EQ(held(std::to_string(third)), std::make_pair(std::int64_t{25}, std::string("3-1-")));
  EXPECT_EQ(held(std::to_string(first)), std::make_pair(std::int64_t{0}, std::string("0-")));
  // The coins brought along are the first row of the ledger; no coins, no row.
  EXPECT_EQ(totals().ledgerRows, 1);
}

TEST_P(ServerRules, SyncMergesLevelByLevelAndNeverLowersAStar) {
  const std::string id = registered("2-1-", 0);
  struct Step {
    const char* sent;
    const char* reply;  // "noSync" when the device knows all the server does
  };
  const Step steps[] = {
      {"2-1-", "noSync"},   {"1-", "2-1-"},       {"3-1-", "noSync"}, {"1-1-", "3-1-"},
      {"0-", "3-1-"},       {"3-1-2-", "noSync"}, {"1-2-", "3-2-2-"}, {"3-2-2-", "noSync"},
      {"3-2-2-0-", "noSync"},
  };
  for (const Step& step : steps) {
    const Reply reply = sync(id, step.sent);
    EXPECT_EQ(reply.risp(), "ok") << step.sent;
    EXPECT_EQ(reply.text("stato_lvl"), step.reply) << "after sending " << step.sent;
  }
  EXPECT_EQ(held(id).second, "3-2-2-");
}

TEST_P(ServerRules, TheBalanceIsTheServersWhateverCoinsTheClientSends) {
  const std::string id = registered("1-", 10);
  const std::int64_t rows = totals().ledgerRows;
  for (const char* claimed : {"999", "0", "-5", "10"}) {
    const Reply reply = sync(id, "1-", "0", claimed);
    EXPECT_EQ(reply.risp(), "ok") << claimed;
    EXPECT_EQ(reply.number("num_coins"), 10) << claimed;
  }
  EXPECT_EQ(totals().ledgerRows, rows);
}

TEST_P(ServerRules, RequestsOfAnInstallationTheServerNeverGaveAreRefused) {
  registered("1-", 10);
  const server::StorageTotals before = totals();
  const std::string unknown = "999999";
  for (const Reply& reply : {sync(unknown, "3-"), link(unknown, "55"), coins(unknown, 5, 5)}) {
    EXPECT_EQ(reply.status, 409) << reply.body;
    EXPECT_EQ(reply.risp(), "rifiutato") << reply.body;
  }
  EXPECT_EQ(totals(), before);
}

TEST_P(ServerRules, LinkingANewAccountGivesItTheDevicesSave) {
  const std::string id = registered("2-3-", 30);
  const Reply reply = link(id, "1000123");
  EXPECT_EQ(reply.risp(), "set_nuovo_user");
  EXPECT_EQ(reply.text("stato_lvl"), "2-3-");
  EXPECT_EQ(reply.number("num_coins"), 30);
  EXPECT_EQ(totals().accounts, 1);
  // From now on the device plays on the account's save.
  EXPECT_EQ(coins(id, -10, 20, "1000123").risp(), "ok");
  EXPECT_EQ(held(id, "1000123"), std::make_pair(std::int64_t{20}, std::string("2-3-")));
}

TEST_P(ServerRules, LinkingTheAccountTheDeviceHasAlreadyChangesNothing) {
  const std::string id = registered("2-", 30);
  const Reply first = link(id, "1000123");
  ASSERT_EQ(first.risp(), "set_nuovo_user");
  const server::StorageTotals linked = totals();

  // Sent again because the reply was lost: the same reply, nothing more done.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(link(id, "1000123").body, first.body);
  // Long after, it is a link the device already has.
  advance(20 * kMinute);
  const Reply later = link(id, "1000123");
  EXPECT_EQ(later.risp(), "non_cambia_salvataggio");
  EXPECT_EQ(later.text("stato_lvl"), "2-");
  EXPECT_EQ(later.number("num_coins"), 30);
  EXPECT_EQ(link(id, "1000123", "fbexchange.php").risp(), "non_cambia_salvataggio");
  EXPECT_EQ(totals().accounts, linked.accounts);
  EXPECT_EQ(totals().ledgerRows, linked.ledgerRows);
  EXPECT_EQ(totals().saves, linked.saves);
}

TEST_P(ServerRules, LinkingAnAccountWhoseSaveLivesOnAnotherDeviceHandsItOver) {
  const std::string phone = registered("3-3-", 30);
  ASSERT_EQ(link(phone, "1000123").risp(), "set_nuovo_user");
  ASSERT_EQ(coins(phone, -10, 20, "1000123").risp(), "ok");

  // A second device with a little progress and coins of its own, before it knows of the account.
  const std::string tablet = registered("1-1-1-", 5);
  const Reply reply = link(tablet, "1000123");
  EXPECT_EQ(reply.risp(), "recupera_salvataggio");
  // Its own stars and coins join the account's: nothing is left where no device reaches it.
  EXPECT_EQ(reply.text("stato_lvl"), "3-3-1-");
  EXPECT_EQ(reply.number("num_coins"), 25);

  // The two devices share progress and coins from now on, each way.
  EXPECT_EQ(sync(phone, "3-3-", "1000123").text("stato_lvl"), "3-3-1-");
  EXPECT_EQ(coins(tablet, -5, 20, "1000123").risp(), "ok");
  EXPECT_EQ(held(phone, "1000123").first, 20);
  EXPECT_EQ(sync(tablet, "3-3-2-2-", "1000123").text("stato_lvl"), "noSync");
  EXPECT_EQ(sync(phone, "3-3-1-", "1000123").text("stato_lvl"), "3-3-2-2-");
}

TEST_P(ServerRules, ChangingAccountsLeavesEachAccountItsOwnSave) {
  const std::string phone = registered("3-3-", 30);
  ASSERT_EQ(link(phone, "111").risp(), "set_nuovo_user");

  // To an account the server does not know: it starts empty, and the client resets to it.
  const Reply fresh = link(phone, "222", "fbexchange.php");
  EXPECT_EQ(fresh.risp(), "set_nuovo_user");
  EXPECT_EQ(fresh.text("stato_lvl"), "0-");
  EXPECT_EQ(fresh.number("num_coins"), 0);
  EXPECT_EQ(held(phone, "222"), std::make_pair(std::int64_t{0}, std::string("0-")));

  // The first account kept its save: back to it, the device gets it whole, and the second account's
  // save is not poured into it.
  ASSERT_EQ(sync(phone, "1-", "222").risp(), "ok");
  const Reply back = link(phone, "111", "fbexchange.php");
  EXPECT_EQ(back.risp(), "recupera_salvataggio");
  EXPECT_EQ(back.text("stato_lvl"), "3-3-");
  EXPECT_EQ(back.number("num_coins"), 30);
  EXPECT_EQ(held(phone, "111"), std::make_pair(std::int64_t{30}, std::string("3-3-")));
}

TEST_P(ServerRules, ACoinUseIsTakenOnlyWhenItLeavesTheBalanceItNames) {
  const std::string id = registered("1-", 50);
  struct Step {
    std::int64_t used, remaining;
    const char* risp;
    std::int64_t balance;  // the balance after it, which the reply carries
  };
  const Step steps[] = {
      {-9, 41, "ok", 41},           // a spending
      {-9, 50, "rifiutato", 41},    // names a balance that is not the server's
      {-9, 31, "rifiutato", 41},    // the same
      {100, 141, "ok", 141},        // a purchase
      {-141, 0, "ok", 0},           // down to nothing
      {-1, -1, "rifiutato", 0},     // below zero: an overdraft
      {-5, 0, "rifiutato", 0},      // an overdraft that lies about what it leaves
      {5, 5, "ok", 5},
  };
  for (const Step& step : steps) {
    const std::int64_t rows = totals().ledgerRows;
    const Reply reply = coins(id, step.used, step.remaining);
    EXPECT_EQ(reply.risp(), step.risp) << step.used << " leaving " << step.remaining;
    EXPECT_EQ(reply.number("num_coins_attuali"), step.balance) << step.used << " leaving " << step.remaining;
    EXPECT_EQ(totals().ledgerRows, rows + (std::string(step.risp) == "ok" ? 1 : 0));
    EXPECT_EQ(held(id).first, step.balance);
  }
}

TEST_P(ServerRules, ACapturedCoinUseCannotBeSentWithAnotherAmount) {
  const std::string id = registered("1-", 50);
  // Only coins_restanti is signed; what a captured request leaves cannot change, so neither can
  // the amount that reaches it from the balance.
  const std::string spending = useCoinsForm(salts(), "0", id, "-10", "40", "energy", "0");
  const std::string purchase = useCoinsForm(salts(), "0", id, "100", "150", "compraCoins", "0,99");
  auto withUsed = [](std::string body, const std::string& from, const std::string& to) {
    return body.replace(body.find("coins_usati=" + from), from.size() + 12, "coins_usati=" + to);
  };
  for (const std::string& body : {withUsed(spending, "-10", "100"), withUsed(spending, "-10", "-50"),
                                  withUsed(purchase, "100", "1000"), withUsed(purchase, "100", "10")}) {
    const Reply reply = client_.post("set_use_coins.php", body);
    EXPECT_EQ(reply.risp(), "rifiutato") << body;
  }
  EXPECT_EQ(held(id).first, 50);
  EXPECT_EQ(client_.post("set_use_coins.php", purchase).number("num_coins_attuali"), 150);
}

TEST_P(ServerRules, ACoinUseSentAgainIsTakenOnceAndAnsweredAlike) {
  const std::string id = registered("1-", 50);
  const std::string spending = useCoinsForm(salts(), "0", id, "-30", "20", "pow_timer", "0");
  const Reply first = client_.post("set_use_coins.php", spending);
  ASSERT_EQ(first.risp(), "ok");
  const std::int64_t rows = totals().ledgerRows;
  // The client's four further attempts after errors.
  for (int i = 0; i < 4; ++i) {
    const Reply again = client_.post("set_use_coins.php", spending);
    EXPECT_EQ(again.status, first.status);
    EXPECT_EQ(again.body, first.body);
  }
  EXPECT_EQ(totals().ledgerRows, rows);
  EXPECT_EQ(held(id).first, 20);

  // The same purchase sent again is credited once too.
  const std::string purchase = useCoinsForm(salts(), "0", id, "30", "50", "compraCoins", "0,99");
  ASSERT_EQ(client_.post("set_use_coins.php", purchase).risp(), "ok");
  EXPECT_EQ(client_.post("set_use_coins.php", purchase).number("num_coins_attuali"), 50);
  EXPECT_EQ(held(id).first, 50);

  // The balance is back where it was: the same good bought again is a new spending, byte for byte
  // the first one, and it is taken.
  EXPECT_EQ(client_.post("set_use_coins.php", spending).body, first.body);
  EXPECT_EQ(held(id).first, 20);
  EXPECT_EQ(totals().ledgerRows, rows + 2);

  // Long after, a request that does not fit the balance is refused like any other.
  advance(20 * kMinute);
  EXPECT_EQ(client_.post("set_use_coins.php", purchase).risp(), "ok");  // fits: 20 + 30 = 50
  EXPECT_EQ(client_.post("set_use_coins.php", purchase).risp(), "ok");  // the resend, within its window
  advance(20 * kMinute);
  EXPECT_EQ(client_.post("set_use_coins.php", purchase).risp(), "rifiutato");
  EXPECT_EQ(held(id).first, 50);
}

TEST_P(ServerRules, ConcurrentRequestsOnOneAccountLoseNoUpdate) {
  // Two servers on the one storage, four devices of one account, eight threads: each learns the
  // balance, then spends or buys with it. Many find the balance moved by another and are refused;
  // every one taken must be in the final balance, and every star sent in the final progress. Each
  // request is one of a kind, as a device's requests are (two threads share a device here, which
  // no game does: a device sends one request at a time, and the same bytes again only to repeat it).
  TestServer second(dir_ / "data", database_.url);
  std::vector<std::string> devices;
  for (int i = 0; i < 4; ++i) devices.push_back(registered("0-", 100));
  ASSERT_EQ(link(devices[0], "42").risp(), "set_nuovo_user");
  for (int i = 1; i < 4; ++i) ASSERT_EQ(link(devices[i], "42").risp(), "recupera_salvataggio");

  constexpr int kThreads = 8, kRounds = 25;
  std::atomic<std::int64_t> taken{0};
  std::atomic<int> failures{0};
  std::mutex takenMutex;
  std::multiset<std::int64_t> found, left;  // of every movement taken, the balance it found and left
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      GameClient client = (t % 2 == 0 ? running_ : second).client();
      const std::string& id = devices[static_cast<std::size_t>(t % 4)];
      // Each thread completes its own level with 3 stars, the others' with 1.
      std::string progress;
      for (int level = 0; level < kThreads; ++level) progress += level == t ? "3-" : "1-";
      for (int round = 0; round < kRounds; ++round) {
        const Reply state = client.post("upuser.php", syncForm(salts(), "42", id, progress, "0"));
        if (state.risp() != "ok") {
          ++failures;
          continue;
        }
        const std::int64_t balance = state.number("num_coins");
        const std::int64_t used = (round + t) % 3 == 0 ? 7 : -3;
        const Reply moved = client.post("set_use_coins.php",
                                        useCoinsForm(salts(), "42", id, std::to_string(used),
                                                     std::to_string(balance + used),
                                                     "op" + std::to_string(t) + "." + std::to_string(round), "0"));
        if (moved.risp() == "ok") {
          taken += used;
          std::lock_guard lock(takenMutex);
          found.insert(balance);
          left.insert(balance + used);
        } else if (moved.risp() != "rifiutato") {
          ++failures;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  const auto [balance, progress] = held(devices[0], "42");
  EXPECT_EQ(balance, 400 + taken.load());
  EXPECT_EQ(progress, "3-3-3-3-3-3-3-3-");
  // The movements taken follow each other: each found the balance the one before it left, the
  // first 400, the last leaving the final balance. Two taken on the same balance would mean one
  // decided on a balance that had already moved.
  found.insert(balance);
  left.insert(400);
  EXPECT_EQ(found, left);
  EXPECT_GT(left.size(), 10u);
  second.stop();
}

}  // namespace
