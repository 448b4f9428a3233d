// The storage under the rules, on both backends: one transaction per work, undone whole when it
// fails, run again after a conflict, and safe to open from several servers at once.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ServerTestSupport.h"

namespace {

using namespace server_test;

class ServerStorage : public testing::TestWithParam<Backend> {
 protected:
  ServerStorage() : database_(GetParam()), dir_(test_support::freshTestFolder("server")) {}
  std::unique_ptr<server::Storage> open() { return server::openStorage(dir_, database_.url); }

  TestDatabase database_;
  fs::path dir_;
};

INSTANTIATE_TEST_SUITE_P(Backends, ServerStorage, testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

TEST_P(ServerStorage, AWorkThatFailsLeavesNothingAndAConflictRunsItAgain) {
  auto storage = open();
  // A work that fails half-way: its rows go with it, and the failure reaches the caller.
  EXPECT_THROW(storage->run([](server::Transaction& t) {
    const server::Id save = t.addSave("3-");
    t.addInstallation("Android", save, 1);
    throw std::runtime_error("half-way");
  }),
               std::runtime_error);
  EXPECT_EQ(storage->totals(), server::StorageTotals{});

  // A work that meets a conflict on its first run is run again, and only that run is kept.
  int runs = 0;
  server::Id installation = 0;
  storage->run([&](server::Transaction& t) {
    ++runs;
    const server::Id save = t.addSave("3-");
    installation = t.addInstallation("Android", save, 1);
    t.addLedgerRow({save, installation, std::nullopt, 25, "registrazione", ""}, 1);
    if (runs == 1) throw server::Conflict("another transaction got there first");
  });
  EXPECT_EQ(runs, 2);
  const server::StorageTotals totals = storage->totals();
  EXPECT_EQ(totals.installations, 1);
  EXPECT_EQ(totals.saves, 1);
  EXPECT_EQ(totals.ledgerRows, 1);
  const auto audit = storage->audit();
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0].coins, 25);
  EXPECT_EQ(audit[0].ledgerSum, 25);

  // A conflict that never ends gives up, and keeps nothing.
  EXPECT_THROW(storage->run([](server::Transaction& t) {
    t.addSave("1-");
    throw server::Conflict("always");
  }),
               server::StorageUnavailable);
  EXPECT_EQ(storage->totals().saves, 1);
}

// Works that come together, as the requests of many devices do, commit together or side by side;
// either way each one that fails fails alone, with its own error, and the others keep all they did.
TEST_P(ServerStorage, WorksThatComeTogetherFailAlone) {
  auto storage = open();
  constexpr int kWorks = 16;
  std::vector<std::string> errors(kWorks);
  std::vector<std::thread> threads;
  for (int i = 0; i < kWorks; ++i) {
    threads.emplace_back([&, i] {
      try {
        storage->run([&, i](server::Transaction& t) {
          // The first work holds its transaction long enough for the others to queue behind it.
          if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
          const server::Id save = t.addSave(std::to_string(i) + "-");
          const server::Id installation = t.addInstallation("Linux", save, 1);
          t.addLedgerRow({save, installation, std::nullopt, i, "registrazione", ""}, 1);
          if (i % 2 == 1) throw std::runtime_error("work " + std::to_string(i));
        });
      } catch (const std::runtime_error& e) {
        errors[static_cast<std::size_t>(i)] = e.what();
      }
    });
    if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kWorks; ++i)
    EXPECT_EQ(errors[static_cast<std::size_t>(i)], i % 2 == 1 ? "work " + std::to_string(i) : "") << i;
  const auto audit = storage->audit();
  ASSERT_EQ(audit.size(), static_cast<std::size_t>(kWorks / 2));
  std::int64_t coins = 0;
  for (const auto& save : audit) {
    EXPECT_EQ(save.coins, save.ledgerSum);
    EXPECT_EQ(save.coins % 2, 0) << "a failed work's row was kept";
    coins += save.coins;
  }
  EXPECT_EQ(coins, 0 + 2 + 4 + 6 + 8 + 10 + 12 + 14);
}

TEST_P(ServerStorage, AnAccountMadeTwiceIsAConflict) {
  auto storage = open();
  server::Id save = 0;
  storage->run([&](server::Transaction& t) {
    save = t.addSave("0-");
    t.addAccount("77", save, 1);
  });
  int runs = 0;
  EXPECT_THROW(storage->run([&](server::Transaction& t) {
    ++runs;
    t.addAccount("77", save, 2);
  }),
               server::StorageUnavailable);
  EXPECT_GT(runs, 1);
  EXPECT_EQ(storage->totals().accounts, 1);
}

TEST_P(ServerStorage, ServersStartingTogetherOnAnEmptyDatabaseShareIt) {
  std::vector<std::unique_ptr<server::Storage>> opened(6);
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (auto& storage : opened)
    threads.emplace_back([&] {
      try {
        storage = open();
      } catch (const std::exception&) {
        ++failures;
      }
    });
  for (auto& thread : threads) thread.join();
  ASSERT_EQ(failures.load(), 0);
  // Installations made through any of them get numbers that increase, one sequence for all.
  server::Id last = 0;
  for (int round = 0; round < 3; ++round)
    for (auto& storage : opened) {
      server::Id id = 0;
      storage->run([&](server::Transaction& t) { id = t.addInstallation("Android", t.addSave("0-"), 1); });
      EXPECT_GT(id, last);
      last = id;
    }
  EXPECT_EQ(opened[0]->totals().installations, 18);
}

TEST(ServerStoragePostgres, SaysWhichDatabaseWithoutItsPassword) {
  server::testing::TemporaryPostgres postgres;
  postgres.createDatabase();
  // The cluster trusts its socket, so any password is taken; none may reach the start line.
  const std::string withPassword = "postgresql://postgres:s3cret-pw@/passo_1?host=" + postgres.folder().string();
  const std::string inQuery = postgres.url("passo_1") + "&password=0ther-pw";
  for (const std::string& url : {withPassword, inQuery}) {
    auto storage = server::openStorage(postgres.folder(), url);
    const std::string shown = storage->describe();
    EXPECT_EQ(shown.find("s3cret-pw"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("0ther-pw"), std::string::npos) << shown;
    EXPECT_NE(shown.find("passo_1"), std::string::npos) << shown;
    EXPECT_EQ(shown.rfind("PostgreSQL ", 0), 0u) << shown;
  }
}

}  // namespace
