// The SQLite backend: one file in WAL mode. Every transaction begins IMMEDIATE, which takes the
// database's write lock at once, so a decision taken on what the transaction read holds at its
// commit; other processes on the same file wait for that lock (the busy timeout). In this process
// one thread at a time runs a transaction on the one connection, for every request that has come
// since the last one began (group commit).

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>

#include "server/SqliteStatement.h"
#include "server/Storage.h"

namespace server {
namespace {

using sqlite::execute;
using sqlite::fail;
using sqlite::Statement;

constexpr int kBusyTimeoutMs = 10000;
constexpr int kMostAttempts = 8;
constexpr std::size_t kMostPerCommit = 64;

// Thrown inside a batch when SQLite has rolled the transaction back by itself.
struct TransactionLost {};

constexpr const char* kSchema = R"(
CREATE TABLE saves (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  progress TEXT NOT NULL,
  coins INTEGER NOT NULL DEFAULT 0 CHECK (coins >= 0)
);
CREATE TABLE accounts (
  id TEXT PRIMARY KEY,
  save INTEGER NOT NULL REFERENCES saves (id),
  created_us INTEGER NOT NULL
);
CREATE TABLE installations (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  device TEXT NOT NULL,
  own_save INTEGER NOT NULL REFERENCES saves (id),
  account TEXT REFERENCES accounts (id),
  created_us INTEGER NOT NULL
);
CREATE TABLE ledger (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  save INTEGER NOT NULL REFERENCES saves (id),
  installation INTEGER NOT NULL REFERENCES installations (id),
  account TEXT,
  amount INTEGER NOT NULL,
  operation TEXT NOT NULL,
  price TEXT NOT NULL,
  at_us INTEGER NOT NULL
);
CREATE INDEX ledger_by_save ON ledger (save);
CREATE TABLE request_keys (
  installation INTEGER NOT NULL REFERENCES installations (id),
  key TEXT NOT NULL,
  reply TEXT NOT NULL,
  at_us INTEGER NOT NULL,
  PRIMARY KEY (installation, key)
);
PRAGMA user_version = 1;
)";

class SqliteStorage;

class SqliteTransaction final : public Transaction {
 public:
  explicit SqliteTransaction(SqliteStorage& storage) : storage_(storage) {}
  Id addSave(const std::string& progress) override;
  Id addInstallation(const std::string& device, Id ownSave, std::int64_t atMicros) override;
  std::optional<InstallationRecord> lockInstallation(Id id) override;
  void setAccount(Id installation, const std::string& account) override;
  std::optional<Id> lockAccount(const std::string& account) override;
  void addAccount(const std::string& account, Id save, std::int64_t atMicros) override;
  SaveRecord lockSave(Id id) override;
  void setProgress(Id save, const std::string& progress) override;
  void addLedgerRow(const LedgerRow& row, std::int64_t atMicros) override;
  std::optional<KeptReply> keptReply(Id installation, const std::string& key) override;
  void keepReply(Id installation, const std::string& key, const std::string& reply, std::int64_t atMicros) override;

 private:
  SqliteStorage& storage_;
};

class SqliteStorage final : public Storage {
 public:
  explicit SqliteStorage(const std::filesystem::path& file) : file_(file) {
    // Made by us first, so the file (and the -wal and -shm files SQLite gives the same mode) is
    // readable by the server's user only.
    if (const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600); fd >= 0) ::close(fd);
    const int code = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                     nullptr);
    if (code != SQLITE_OK) {
      const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
      sqlite3_close(db_);
      throw std::runtime_error(file.string() + ": " + message);
    }
    try {
      // SQLite's own busy timeout sleeps ever longer between tries (up to 100 ms), far longer than
      // another process holds the lock for one commit; this one tries again every quarter of a
      // millisecond, for the same 10 s in all.
      sqlite3_busy_handler(db_, &SqliteStorage::waitForLock, nullptr);
      // Another process turning a new file to WAL at the same moment makes SQLite answer "busy" at
      // once rather than wait; the switch is tried again for as long as the busy timeout.
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
      for (;;) {
        try {
          execute(db_, "PRAGMA journal_mode = WAL");
          break;
        } catch (const Conflict&) {
          if (std::chrono::steady_clock::now() > giveUp) throw;
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
      }
      execute(db_, "PRAGMA synchronous = FULL");
      execute(db_, "PRAGMA foreign_keys = ON");
      // In a transaction of its own, so two processes starting on a new file make the tables once.
      run([&](Transaction&) {
        bool empty = false;
        {
          Statement version(db_, prepare("PRAGMA user_version"));
          empty = version.step() && version.integer(0) == 0;
        }
        if (empty) execute(db_, kSchema);
      });
    } catch (...) {
      finalizeAll();
      sqlite3_close(db_);
      throw;
    }
  }

  ~SqliteStorage() override {
    finalizeAll();
    sqlite3_close(db_);
  }

  std::string describe() const override { return "SQLite " + file_.string(); }

  // Requests that arrive while a commit is under way wait for it and then go together in the next
  // transaction, each in a savepoint of its own: one fsync for all of them, while each still sees
  // the others' effects in order and fails alone. Nobody is answered before the commit that holds
  // their work is on disk.
  void run(const std::function<void(Transaction&)>& work) override {
    Job job{&work, nullptr, false};
    std::unique_lock lock(queueMutex_);
    queue_.push_back(&job);
    while (!job.done) {
      if (leading_) {
        turn_.wait(lock);
        continue;
      }
      leading_ = true;
      std::vector<Job*> batch;
      while (!queue_.empty() && batch.size() < kMostPerCommit) {
        batch.push_back(queue_.front());
        queue_.pop_front();
      }
      lock.unlock();
      commit(batch);
      lock.lock();
      for (Job* done : batch) done->done = true;
      leading_ = false;
      turn_.notify_all();
    }
    if (job.error) std::rethrow_exception(job.error);
  }

  StorageTotals totals() override {
    StorageTotals totals;
    run([&](Transaction&) {
      Statement count(db_, prepare("SELECT (SELECT count(*) FROM installations), (SELECT count(*) FROM accounts), "
                                   "(SELECT count(*) FROM saves), (SELECT count(*) FROM ledger), "
                                   "(SELECT count(*) FROM request_keys)"));
      count.step();
      totals = {count.integer(0), count.integer(1), count.integer(2), count.integer(3), count.integer(4)};
    });
    return totals;
  }

  std::vector<SaveAudit> audit() override {
    std::vector<SaveAudit> saves;
    run([&](Transaction&) {
      saves.clear();
      Statement rows(db_, prepare("SELECT s.id, s.coins, coalesce(sum(l.amount), 0), count(l.id) FROM saves s "
                                  "LEFT JOIN ledger l ON l.save = s.id GROUP BY s.id ORDER BY s.id"));
      while (rows.step()) saves.push_back({rows.integer(0), rows.integer(1), rows.integer(2), rows.integer(3)});
    });
    return saves;
  }

  Statement statement(const char* sql) { return Statement(db_, prepare(sql)); }
  sqlite3* db() { return db_; }

 private:
  static int waitForLock(void*, int tries) {
    constexpr int kPauseMicros = 250;
    if (tries >= kBusyTimeoutMs * 1000 / kPauseMicros) return 0;
    std::this_thread::sleep_for(std::chrono::microseconds(kPauseMicros));
    return 1;
  }

  struct Job {
    const std::function<void(Transaction&)>* work;
    std::exception_ptr error;
    bool done = false;
  };

  // One transaction for `batch`. A job's own failure undoes its savepoint and goes back to its
  // caller; a conflict undoes the whole transaction and the batch runs again, up to kMostAttempts
  // times; a failure that ends the transaction (the commit's, or one after which SQLite rolled
  // back by itself) goes to every job whose work it undid.
  void commit(std::vector<Job*> batch) {
    for (int attempt = 1; !batch.empty();) {
      std::vector<Job*> failedAlone;
      try {
        execute(db_, "BEGIN IMMEDIATE");
        for (Job* job : batch) {
          job->error = nullptr;
          execute(db_, "SAVEPOINT job");
          try {
            SqliteTransaction transaction(*this);
            (*job->work)(transaction);
            execute(db_, "RELEASE job");
          } catch (const Conflict&) {
            throw;
          } catch (...) {
            job->error = std::current_exception();
            if (sqlite3_get_autocommit(db_)) {
              // SQLite undid the whole transaction: the others run again without this one.
              failedAlone.push_back(job);
              throw TransactionLost();
            }
            execute(db_, "ROLLBACK TO job");
            execute(db_, "RELEASE job");
          }
        }
        execute(db_, "COMMIT");
        return;
      } catch (const TransactionLost&) {
        std::erase_if(batch, [&](Job* j) { return std::find(failedAlone.begin(), failedAlone.end(), j) != failedAlone.end(); });
      } catch (const Conflict& conflict) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        if (attempt++ >= kMostAttempts) {
          const auto unavailable = std::make_exception_ptr(StorageUnavailable(conflict.what()));
          for (Job* job : batch) job->error = unavailable;
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(attempt * 5));
      } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        const auto failure = std::current_exception();
        for (Job* job : batch) job->error = failure;
        return;
      }
    }
  }

  // The statement of `sql`, prepared once per connection and kept.
  sqlite3_stmt* prepare(const char* sql) {
    auto found = statements_.find(sql);
    if (found != statements_.end()) return found->second;
    sqlite3_stmt* statement = nullptr;
    const int code = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (code != SQLITE_OK) fail(db_, code, "SQLite prepare");
    statements_.emplace(sql, statement);
    return statement;
  }
  void finalizeAll() {
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    statements_.clear();
  }

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  // The queue of requests waiting for a transaction, and whether one thread is running one (the
  // only thread that touches the connection).
  std::mutex queueMutex_;
  std::condition_variable turn_;
  std::deque<Job*> queue_;
  bool leading_ = false;
  std::map<std::string_view, sqlite3_stmt*> statements_;
};

Id SqliteTransaction::addSave(const std::string& progress) {
  auto insert = storage_.statement("INSERT INTO saves (progress, coins) VALUES (?, 0) RETURNING id");
  insert.bind(progress).step();
  return insert.integer(0);
}

Id SqliteTransaction::addInstallation(const std::string& device, Id ownSave, std::int64_t atMicros) {
  auto insert = storage_.statement(
      "INSERT INTO installations (device, own_save, account, created_us) VALUES (?, ?, NULL, ?) RETURNING id");
  insert.bind(device).bind(ownSave).bind(atMicros).step();
  return insert.integer(0);
}

std::optional<InstallationRecord> SqliteTransaction::lockInstallation(Id id) {
  auto select = storage_.statement("SELECT id, own_save, account FROM installations WHERE id = ?");
  if (!select.bind(id).step()) return std::nullopt;
  InstallationRecord record{select.integer(0), select.integer(1), std::nullopt};
  if (!select.isNull(2)) record.account = select.text(2);
  return record;
}

void SqliteTransaction::setAccount(Id installation, const std::string& account) {
  storage_.statement("UPDATE installations SET account = ? WHERE id = ?").bind(account).bind(installation).run();
}

std::optional<Id> SqliteTransaction::lockAccount(const std::string& account) {
  auto select = storage_.statement("SELECT save FROM accounts WHERE id = ?");
  if (!select.bind(account).step()) return std::nullopt;
  return select.integer(0);
}

void SqliteTransaction::addAccount(const std::string& account, Id save, std::int64_t atMicros) {
  auto insert = storage_.statement("INSERT INTO accounts (id, save, created_us) VALUES (?, ?, ?) ON CONFLICT DO NOTHING");
  insert.bind(account).bind(save).bind(atMicros).run();
  if (sqlite3_changes(storage_.db()) == 0) throw Conflict("the account was made by another request");
}

SaveRecord SqliteTransaction::lockSave(Id id) {
  auto select = storage_.statement("SELECT id, progress, coins FROM saves WHERE id = ?");
  if (!select.bind(id).step()) throw std::logic_error("a save that an installation or account names is missing");
  return {select.integer(0), select.text(1), select.integer(2)};
}

void SqliteTransaction::setProgress(Id save, const std::string& progress) {
  storage_.statement("UPDATE saves SET progress = ? WHERE id = ?").bind(progress).bind(save).run();
}

void SqliteTransaction::addLedgerRow(const LedgerRow& row, std::int64_t atMicros) {
  storage_
      .statement("INSERT INTO ledger (save, installation, account, amount, operation, price, at_us) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?)")
      .bind(row.save)
      .bind(row.installation)
      .bind(row.account)
      .bind(row.amount)
      .bind(row.operation)
      .bind(row.price)
      .bind(atMicros)
      .run();
  storage_.statement("UPDATE saves SET coins = coins + ? WHERE id = ?").bind(row.amount).bind(row.save).run();
}

std::optional<KeptReply> SqliteTransaction::keptReply(Id installation, const std::string& key) {
  auto select = storage_.statement("SELECT reply, at_us FROM request_keys WHERE installation = ? AND key = ?");
  if (!select.bind(installation).bind(key).step()) return std::nullopt;
  return KeptReply{select.text(0), select.integer(1)};
}

void SqliteTransaction::keepReply(Id installation, const std::string& key, const std::string& reply,
                                  std::int64_t atMicros) {
  storage_
      .statement("INSERT INTO request_keys (installation, key, reply, at_us) VALUES (?, ?, ?, ?) "
                 "ON CONFLICT (installation, key) DO UPDATE SET reply = excluded.reply, at_us = excluded.at_us")
      .bind(installation)
      .bind(key)
      .bind(reply)
      .bind(atMicros)
      .run();
}

}  // namespace

std::unique_ptr<Storage> openSqliteStorage(const std::filesystem::path& file) {
  return std::make_unique<SqliteStorage>(file);
}

}  // namespace server
