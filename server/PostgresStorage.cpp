// The PostgreSQL backend, for several server processes on one database. Every request is one
// READ COMMITTED transaction whose reads lock their rows (SELECT ... FOR UPDATE), so two requests on
// the same save take turns and each decides on the balance it will commit. A transaction that the
// database undoes (a deadlock, a serialization failure, an account made meanwhile by another) runs
// again from the start. Each thread takes a connection of its own from a pool; every statement is
// prepared on the connection when it is opened.

#include <algorithm>
#include <chrono>
#include <mutex>
#include <pqxx/pqxx>
#include <random>
#include <thread>

#include "server/Storage.h"

namespace server {
namespace {

constexpr int kMostAttempts = 8;

// The tables, made by the first process on an empty database; the advisory lock makes processes
// that start together wait for each other.
constexpr const char* kSchema = R"(
SELECT pg_advisory_xact_lock(727001);
CREATE TABLE IF NOT EXISTS saves (
  id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  progress TEXT NOT NULL,
  coins BIGINT NOT NULL DEFAULT 0 CHECK (coins >= 0)
);
CREATE TABLE IF NOT EXISTS accounts (
  id TEXT PRIMARY KEY,
  save BIGINT NOT NULL REFERENCES saves (id),
  created_us BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS installations (
  id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  device TEXT NOT NULL,
  own_save BIGINT NOT NULL REFERENCES saves (id),
  account TEXT REFERENCES accounts (id),
  created_us BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS ledger (
  id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  save BIGINT NOT NULL REFERENCES saves (id),
  installation BIGINT NOT NULL REFERENCES installations (id),
  account TEXT,
  amount BIGINT NOT NULL,
  operation TEXT NOT NULL,
  price TEXT NOT NULL,
  at_us BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS ledger_by_save ON ledger (save);
CREATE TABLE IF NOT EXISTS request_keys (
  installation BIGINT NOT NULL REFERENCES installations (id),
  key TEXT NOT NULL,
  reply TEXT NOT NULL,
  at_us BIGINT NOT NULL,
  PRIMARY KEY (installation, key)
);
)";

// Every statement of the backend, by name.
constexpr std::pair<const char*, const char*> kStatements[] = {
    {"add_save", "INSERT INTO saves (progress, coins) VALUES ($1, 0) RETURNING id"},
    {"add_installation",
     "INSERT INTO installations (device, own_save, account, created_us) VALUES ($1, $2, NULL, $3) RETURNING id"},
    {"lock_installation", "SELECT id, own_save, account FROM installations WHERE id = $1 FOR UPDATE"},
    {"set_account", "UPDATE installations SET account = $1 WHERE id = $2"},
    {"lock_account", "SELECT save FROM accounts WHERE id = $1 FOR UPDATE"},
    {"add_account", "INSERT INTO accounts (id, save, created_us) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING"},
    {"lock_save", "SELECT id, progress, coins FROM saves WHERE id = $1 FOR UPDATE"},
    {"set_progress", "UPDATE saves SET progress = $1 WHERE id = $2"},
    {"add_ledger_row",
     "INSERT INTO ledger (save, installation, account, amount, operation, price, at_us) "
     "VALUES ($1, $2, $3, $4, $5, $6, $7)"},
    {"move_coins", "UPDATE saves SET coins = coins + $1 WHERE id = $2"},
    {"kept_reply", "SELECT reply, at_us FROM request_keys WHERE installation = $1 AND key = $2"},
    {"keep_reply",
     "INSERT INTO request_keys (installation, key, reply, at_us) VALUES ($1, $2, $3, $4) "
     "ON CONFLICT (installation, key) DO UPDATE SET reply = excluded.reply, at_us = excluded.at_us"},
    {"totals",
     "SELECT (SELECT count(*) FROM installations), (SELECT count(*) FROM accounts), (SELECT count(*) FROM saves), "
     "(SELECT count(*) FROM ledger), (SELECT count(*) FROM request_keys)"},
    {"audit",
     "SELECT s.id, s.coins, coalesce(sum(l.amount), 0), count(l.id) FROM saves s LEFT JOIN ledger l ON l.save = s.id "
     "GROUP BY s.id ORDER BY s.id"},
};

class PostgresTransaction final : public Transaction {
 public:
  explicit PostgresTransaction(pqxx::work& work) : work_(work) {}

  Id addSave(const std::string& progress) override {
    return work_.exec_prepared1("add_save", progress)[0].as<Id>();
  }
  Id addInstallation(const std::string& device, Id ownSave, std::int64_t atMicros) override {
    return work_.exec_prepared1("add_installation", device, ownSave, atMicros)[0].as<Id>();
  }
  std::optional<InstallationRecord> lockInstallation(Id id) override {
    const pqxx::result rows = work_.exec_prepared("lock_installation", id);
    if (rows.empty()) return std::nullopt;
    InstallationRecord record{rows[0][0].as<Id>(), rows[0][1].as<Id>(), std::nullopt};
    if (!rows[0][2].is_null()) record.account = rows[0][2].as<std::string>();
    return record;
  }
  void setAccount(Id installation, const std::string& account) override {
    work_.exec_prepared0("set_account", account, installation);
  }
  std::optional<Id> lockAccount(const std::string& account) override {
    const pqxx::result rows = work_.exec_prepared("lock_account", account);
    if (rows.empty()) return std::nullopt;
    return rows[0][0].as<Id>();
  }
  void addAccount(const std::string& account, Id save, std::int64_t atMicros) override {
    if (work_.exec_prepared("add_account", account, save, atMicros).affected_rows() == 0)
      throw Conflict("the account was made by another request");
  }
  SaveRecord lockSave(Id id) override {
    const pqxx::result rows = work_.exec_prepared("lock_save", id);
    if (rows.empty()) throw std::logic_error("a save that an installation or account names is missing");
    return {rows[0][0].as<Id>(), rows[0][1].as<std::string>(), rows[0][2].as<std::int64_t>()};
  }
  void setProgress(Id save, const std::string& progress) override {
    work_.exec_prepared0("set_progress", progress, save);
  }
  void addLedgerRow(const LedgerRow& row, std::int64_t atMicros) override {
    if (row.account)
      work_.exec_prepared0("add_ledger_row", row.save, row.installation, *row.account, row.amount, row.operation,
                           row.price, atMicros);
    else
      work_.exec_prepared0("add_ledger_row", row.save, row.installation, nullptr, row.amount, row.operation, row.price,
                           atMicros);
    work_.exec_prepared0("move_coins", row.amount, row.save);
  }
  std::optional<KeptReply> keptReply(Id installation, const std::string& key) override {
    const pqxx::result rows = work_.exec_prepared("kept_reply", installation, key);
    if (rows.empty()) return std::nullopt;
    return KeptReply{rows[0][0].as<std::string>(), rows[0][1].as<std::int64_t>()};
  }
  void keepReply(Id installation, const std::string& key, const std::string& reply, std::int64_t atMicros) override {
    work_.exec_prepared0("keep_reply", installation, key, reply, atMicros);
  }

 private:
  pqxx::work& work_;
};

// The URL as the start line may show it: without a password, in the user part
// ("postgresql://user:secret@host/db") or in the query ("?password=secret").
std::string withoutPassword(std::string url) {
  const std::size_t scheme = url.find("://");
  if (scheme != std::string::npos) {
    const std::size_t start = scheme + 3;
    const std::size_t end = std::min(url.find_first_of("/?", start), url.size());
    const std::size_t at = url.rfind('@', end);
    if (at != std::string::npos && at >= start) {
      const std::size_t colon = url.find(':', start);
      if (colon != std::string::npos && colon < at) url.replace(colon + 1, at - colon - 1, "***");
    }
  }
  for (std::size_t found = url.find("password="); found != std::string::npos; found = url.find("password=", found + 1)) {
    if (found == 0 || (url[found - 1] != '?' && url[found - 1] != '&')) continue;
    const std::size_t value = found + 9;
    url.replace(value, std::min(url.find('&', value), url.size()) - value, "***");
  }
  return url;
}

class PostgresStorage final : public Storage {
 public:
  explicit PostgresStorage(std::string url) : url_(std::move(url)) {
    auto connection = open();
    {
      pqxx::work work(*connection);
      work.exec(kSchema);
      work.commit();
    }
    release(std::move(connection));
  }

  std::string describe() const override { return "PostgreSQL " + withoutPassword(url_); }

  void run(const std::function<void(Transaction&)>& work) override {
    thread_local std::minstd_rand jitter(static_cast<unsigned>(std::hash<std::thread::id>()(std::this_thread::get_id())));
    for (int attempt = 1;; ++attempt) {
      std::string why;
      auto connection = acquire();
      try {
        {
          pqxx::work transaction(*connection);
          PostgresTransaction wrapped(transaction);
          work(wrapped);
          transaction.commit();
        }
        release(std::move(connection));
        return;
      } catch (const pqxx::in_doubt_error& error) {
        // The commit may or may not have happened: running it again could do it twice. The client
        // sends it again if it wants; its request key tells the two apart.
        throw StorageUnavailable(std::string("the outcome of a commit is unknown: ") + error.what());
      } catch (const pqxx::broken_connection& error) {
        why = error.what();  // the connection is dropped; the next attempt opens another
      } catch (const pqxx::transaction_rollback& error) {
        why = error.what();  // a deadlock or a serialization failure
        release(std::move(connection));
      } catch (const pqxx::unique_violation& error) {
        why = error.what();  // a row another transaction made meanwhile
        release(std::move(connection));
      } catch (const Conflict& error) {
        why = error.what();
        release(std::move(connection));
      } catch (...) {
        release(std::move(connection));
        throw;
      }
      if (attempt >= kMostAttempts) throw StorageUnavailable(why);
      std::this_thread::sleep_for(std::chrono::milliseconds(1 + jitter() % (5 * attempt)));
    }
  }

  StorageTotals totals() override {
    StorageTotals totals;
    read([&](pqxx::work& work) {
      const pqxx::row row = work.exec_prepared1("totals");
      totals = {row[0].as<std::int64_t>(), row[1].as<std::int64_t>(), row[2].as<std::int64_t>(),
                row[3].as<std::int64_t>(), row[4].as<std::int64_t>()};
    });
    return totals;
  }

  std::vector<SaveAudit> audit() override {
    std::vector<SaveAudit> saves;
    read([&](pqxx::work& work) {
      saves.clear();
      for (const pqxx::row& row : work.exec_prepared("audit"))
        saves.push_back({row[0].as<Id>(), row[1].as<std::int64_t>(), row[2].as<std::int64_t>(),
                         row[3].as<std::int64_t>()});
    });
    return saves;
  }

 private:
  std::unique_ptr<pqxx::connection> open() {
    try {
      auto connection = std::make_unique<pqxx::connection>(url_);
      for (const auto& [name, sql] : kStatements) connection->prepare(name, sql);
      return connection;
    } catch (const pqxx::broken_connection& error) {
      throw StorageUnavailable(std::string("cannot connect to ") + describe() + ": " + error.what());
    }
  }

  std::unique_ptr<pqxx::connection> acquire() {
    {
      std::lock_guard lock(mutex_);
      if (!idle_.empty()) {
        auto connection = std::move(idle_.back());
        idle_.pop_back();
        return connection;
      }
    }
    return open();
  }

  void release(std::unique_ptr<pqxx::connection> connection) {
    if (!connection || !connection->is_open()) return;
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(connection));
  }

  void read(const std::function<void(pqxx::work&)>& reading) {
    auto connection = acquire();
    {
      pqxx::work work(*connection, "read");
      reading(work);
      work.commit();
    }
    release(std::move(connection));
  }

  std::string url_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<pqxx::connection>> idle_;
};

}  // namespace

std::unique_ptr<Storage> openPostgresStorage(const std::string& url) { return std::make_unique<PostgresStorage>(url); }

std::unique_ptr<Storage> openStorage(const std::filesystem::path& dataDir, const std::string& databaseUrl) {
  if (databaseUrl.empty()) return openSqliteStorage(dataDir / "passo-server.sqlite");
  if (databaseUrl.rfind("postgresql://", 0) == 0 || databaseUrl.rfind("postgres://", 0) == 0)
    return openPostgresStorage(databaseUrl);
  throw std::invalid_argument("--database takes a postgresql:// URL");
}

}  // namespace server
