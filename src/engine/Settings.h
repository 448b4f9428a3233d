#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// Stored settings of the device: integers and texts by key, each read with a default.
// Keys and texts are byte strings and may hold any bytes. A key holds one kind at a time; reading
// it as the other kind gives the default. Every write is stored at once (the durable backend
// commits it before returning). A write never throws: a durable store that cannot write keeps the
// value in memory for the run and says so through storageProblem().
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  virtual bool hasKey(std::string_view key) const = 0;
  virtual int getInt(std::string_view key, int defaultValue = 0) const = 0;
  virtual std::string getString(std::string_view key, std::string_view defaultValue = {}) const = 0;
  virtual void setInt(std::string_view key, int value) = 0;
  virtual void setString(std::string_view key, std::string_view value) = 0;
  virtual void deleteKey(std::string_view key) = 0;
  virtual void deleteAll() = 0;
  // Every stored key, in byte order of the keys.
  virtual std::vector<std::string> keys() const = 0;
  // What keeps the settings from being stored as they should (a damaged file moved aside, writes
  // failing), for the player or the log; nothing when all is well.
  virtual std::optional<std::string> storageProblem() const { return std::nullopt; }
};

// Settings kept in memory only: for tests and for a run that must leave nothing behind.
class MemorySettings final : public SettingsStore {
 public:
  bool hasKey(std::string_view key) const override;
  int getInt(std::string_view key, int defaultValue = 0) const override;
  std::string getString(std::string_view key, std::string_view defaultValue = {}) const override;
  void setInt(std::string_view key, int value) override;
  void setString(std::string_view key, std::string_view value) override;
  void deleteKey(std::string_view key) override;
  void deleteAll() override;
  std::vector<std::string> keys() const override;

 private:
  std::map<std::string, std::variant<int, std::string>, std::less<>> values_;
};

}  // namespace engine
