#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// Where the server keeps installations, accounts, saves and the coin ledger, behind one interface
// with two backends: SQLite (one file in the data folder) and PostgreSQL (a database several server
// processes share). The rules of the requests (Rules.h) are written once over Transaction; a
// backend only stores and locks.
namespace server {

using Id = std::int64_t;

// An installation: a device's copy of the game, known by the number it was handed at registration.
struct InstallationRecord {
  Id id = 0;
  Id ownSave = 0;                      // its save while no account is linked
  std::optional<std::string> account;  // the linked account (a social network user id)
};

// A save: the progress and the coin balance of an installation without account, or of an account.
struct SaveRecord {
  Id id = 0;
  std::string progress;    // as writeProgress writes it
  std::int64_t coins = 0;  // always the sum of the save's ledger rows
};

// One movement of coins.
struct LedgerRow {
  Id save = 0;
  Id installation = 0;                 // the installation that asked
  std::optional<std::string> account;  // its account then, if any
  std::int64_t amount = 0;             // signed
  std::string operation;               // "registrazione", "collegamento", or the client's tipo_op
  std::string price;                   // the client's costo; empty for the server's own movements
};

// A reply kept under a request key, with the time it was given.
struct KeptReply {
  std::string reply;
  std::int64_t atMicros = 0;
};

// The work of one request, inside one transaction. What a `lock...` call returns stays locked
// against every other transaction, in this process or another, until the end of this one, so a
// decision taken on it still holds when the transaction commits. Lock in this order: the
// installation, then its account, then saves.
class Transaction {
 public:
  virtual ~Transaction() = default;

  virtual Id addSave(const std::string& progress) = 0;  // with no coins
  virtual Id addInstallation(const std::string& device, Id ownSave, std::int64_t atMicros) = 0;
  virtual std::optional<InstallationRecord> lockInstallation(Id id) = 0;
  virtual void setAccount(Id installation, const std::string& account) = 0;
  // The save of the account, when it exists.
  virtual std::optional<Id> lockAccount(const std::string& account) = 0;
  // Throws Conflict when the account exists (another transaction made it since lockAccount).
  virtual void addAccount(const std::string& account, Id save, std::int64_t atMicros) = 0;
  virtual SaveRecord lockSave(Id id) = 0;
  virtual void setProgress(Id save, const std::string& progress) = 0;
  // The row, and the balance of its save moved by its amount.
  virtual void addLedgerRow(const LedgerRow& row, std::int64_t atMicros) = 0;
  virtual std::optional<KeptReply> keptReply(Id installation, const std::string& key) = 0;
  // Keeps the reply under the key, replacing one kept before.
  virtual void keepReply(Id installation, const std::string& key, const std::string& reply, std::int64_t atMicros) = 0;
};

// Another transaction got in the way (it made the row this one meant to make, the database chose
// this one to undo in a deadlock or a serialization failure): nothing of this one is kept, and
// Storage::run runs the work again.
class Conflict : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The storage cannot do the work now (too many conflicts in a row, the database unreachable, a
// commit whose outcome is unknown). Nothing is promised to the client: it gets a failure.
class StorageUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct StorageTotals {
  std::int64_t installations = 0, accounts = 0, saves = 0, ledgerRows = 0, keptReplies = 0;
  friend bool operator==(const StorageTotals&, const StorageTotals&) = default;
};

// A save as the ledger sees it.
struct SaveAudit {
  Id save = 0;
  std::int64_t coins = 0;
  std::int64_t ledgerSum = 0;
  std::int64_t ledgerRows = 0;
};

class Storage {
 public:
  virtual ~Storage() = default;

  // What the storage is, for the start line: the backend and the file or database, never a
  // password.
  virtual std::string describe() const = 0;

  // Runs `work` in one transaction and commits it. When the work or the commit meets a Conflict,
  // everything is undone and the work runs again, a bounded number of times; the work must
  // therefore leave its results only through what it captures by reference and assigns anew on
  // each run. Other failures (the work's own exceptions) undo the transaction and propagate.
  virtual void run(const std::function<void(Transaction&)>& work) = 0;

  // The number of rows of each kind.
  virtual StorageTotals totals() = 0;

  // Every save with its balance and its ledger, in the order of their ids.
  virtual std::vector<SaveAudit> audit() = 0;
};

// SQLite in `file` (made with its tables when missing), in WAL mode.
std::unique_ptr<Storage> openSqliteStorage(const std::filesystem::path& file);

// PostgreSQL at the libpq connection URL ("postgresql://user@host:port/db" or with
// "?host=/socket/folder"); the tables are made when missing.
std::unique_ptr<Storage> openPostgresStorage(const std::string& url);

// `databaseUrl` when it is a postgresql:// (or postgres://) URL; SQLite in
// dataDir/passo-server.sqlite when it is empty. Throws std::invalid_argument for any other URL.
std::unique_ptr<Storage> openStorage(const std::filesystem::path& dataDir, const std::string& databaseUrl);

}  // namespace server
