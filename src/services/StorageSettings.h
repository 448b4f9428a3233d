#pragma once

// Stored settings over a storage of text entries, such as a browser's localStorage: every write
// goes to the storage before the call returns, so a value written is there after a reload of
// the page. Keys and texts may hold any bytes; the storage sees only letters and digits: an entry
// is named prefix + the key in hexadecimal, and holds "i" + the integer in decimal or "s" + the
// text in hexadecimal. Entries of other names (other programs of the same site) are left alone,
// also by deleteAll(). Reads come from a mirror loaded once when the store opens; an entry that
// does not decode is skipped and reported by storageProblem().
//
// A storage that refuses a write (full, or switched off as in a private window) leaves the value
// in memory for the run; storageProblem() says so, and every value not yet stored is written
// again with the next write that succeeds.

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

// A storage of text entries by name. Names and values are ASCII letters, digits and "/".
class TextStorage {
 public:
  virtual ~TextStorage() = default;
  // Every entry whose name starts with `prefix`.
  virtual std::map<std::string, std::string> entries(std::string_view prefix) const = 0;
  // False when the storage refused (the entry is then as it was).
  virtual bool write(const std::string& name, const std::string& value) = 0;
  virtual bool remove(const std::string& name) = 0;
};

class StorageSettings final : public engine::SettingsStore {
 public:
  static constexpr std::string_view kPrefix = "passo/";

  explicit StorageSettings(std::unique_ptr<TextStorage> storage);

  bool hasKey(std::string_view key) const override;
  int getInt(std::string_view key, int defaultValue = 0) const override;
  std::string getString(std::string_view key, std::string_view defaultValue = {}) const override;
  void setInt(std::string_view key, int value) override;
  void setString(std::string_view key, std::string_view value) override;
  void deleteKey(std::string_view key) override;
  void deleteAll() override;
  std::vector<std::string> keys() const override;
  std::optional<std::string> storageProblem() const override;

  // The entry's name and value for a key and value (what the storage holds).
  static std::string entryName(std::string_view key);
  static std::string entryValue(const std::variant<int, std::string>& value);

 private:
  using Value = std::variant<int, std::string>;
  void store(const std::string& key);
  void flushPending();

  std::unique_ptr<TextStorage> storage_;
  std::map<std::string, Value, std::less<>> values_;
  // Keys whose last change (a value, or a removal when absent from values_) is not stored yet.
  std::set<std::string, std::less<>> pending_;
  int unreadable_ = 0;
  bool refusing_ = false;  // the last write was refused (logged once until one succeeds)
};

}  // namespace services
