#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/Settings.h"

namespace services {

namespace detail {
struct SqliteConnection;
}

// The stored settings of the device, kept in one SQLite file.
//
// Durability: the file is in WAL mode with synchronous=FULL, and every write is its own committed
// transaction before the call returns, so a value survives the process being killed and also
// a power cut (the WAL is flushed to the disk at each commit). Reads come from an in-memory
// mirror of the file, loaded once when the store opens.
//
// Damage: a file that cannot be used as a settings file (not a database, truncated, another
// program's database, a folder, unreadable) is renamed next to itself with a ".corrupt-<UTC time>"
// suffix, never deleted, and the store starts from the defaults on a fresh file; from a file cut
// short of a whole page, the settings on its whole pages are carried into the fresh one. If not
// even a fresh file can be made, the settings live in memory for this run. Either way the
// constructor does not throw; recoveryNotice() says what happened (it is also logged as a warning).
//
// A sound file that cannot be written when the store opens (a read-only file or folder, a full
// disk, a folder where its log should be) is read all the same; changes are kept in memory, and
// every change tries the file again, so they are all stored once it can be written.
//
// Write errors (disk full, file gone): the value is kept in memory for this run, the failure is
// logged once and reported by writeFailure(), and every value not yet stored is written again
// with the next write that succeeds. A file removed or replaced while open is created again
// with everything the store holds.
//
// One store per file at a time: a second instance on the same file would not see the first
// one's later writes. Not safe for use from several threads at once.
class SqliteSettings final : public engine::SettingsStore {
 public:
  // Looks up an environment variable; empty when it is not set.
  using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

  // Where the desktop game keeps its settings: $PASSO_DATA_DIR/settings.db when that is set,
  // else the platform's per-user data folder (on Linux $XDG_DATA_HOME/passo/settings.db or
  // ~/.local/share/passo/settings.db). Phones pass the folder their platform gives instead.
  static std::filesystem::path defaultLocation();
  static std::filesystem::path defaultLocation(const EnvLookup& env);

  // Opens the file, creating it and its folder when missing; see the class comment for what
  // happens to a file that cannot be used.
  explicit SqliteSettings(std::filesystem::path file);
  ~SqliteSettings() override;
  SqliteSettings(const SqliteSettings&) = delete;
  SqliteSettings& operator=(const SqliteSettings&) = delete;

  bool hasKey(std::string_view key) const override;
  int getInt(std::string_view key, int defaultValue = 0) const override;
  std::string getString(std::string_view key, std::string_view defaultValue = {}) const override;
  void setInt(std::string_view key, int value) override;
  void setString(std::string_view key, std::string_view value) override;
  void deleteKey(std::string_view key) override;
  void deleteAll() override;
  std::vector<std::string> keys() const override;

  const std::filesystem::path& file() const { return file_; }
  // False when the settings are held in memory only for the rest of this run.
  bool durable() const { return connection_ != nullptr; }
  // What had to be done to the file when it was opened (moved aside, memory only); empty when
  // the file opened as it was, or once a file that could not be written is written again.
  const std::optional<std::string>& recoveryNotice() const { return recoveryNotice_; }
  // Why the latest writes could not be stored; empty once every value is in the file again.
  const std::optional<std::string>& writeFailure() const { return writeFailure_; }
  std::optional<std::string> storageProblem() const override {
    return writeFailure_ ? writeFailure_ : recoveryNotice_;
  }

 private:
  using Value = std::variant<int, std::string>;
  using Values = std::map<std::string, Value, std::less<>>;

  void open();
  void store(std::string_view key);
  void flush();
  void reopenAfterMove();
  // Opens the file again after it could not be written, stores this run's changes in it and
  // says whether it is written again.
  bool reconnect();
  void noteWriteFailure(std::string reason);

  std::filesystem::path file_;
  std::unique_ptr<detail::SqliteConnection> connection_;
  Values values_;
  // Keys whose row in the file does not match values_ yet, and whether the file still holds
  // rows a deleteAll() has not cleared: both only after a write failed.
  std::set<std::string, std::less<>> unsaved_;
  bool clearUnsaved_ = false;
  // The file could not be written when the store opened, but may be later (a full disk, a
  // read-only folder): each change tries it again.
  bool retry_ = false;
  std::optional<std::string> recoveryNotice_;
  std::optional<std::string> writeFailure_;
};

}  // namespace services
