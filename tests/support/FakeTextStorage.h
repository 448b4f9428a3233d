#pragma once

// A browser's storage for the settings tests: entries kept by a shared map that outlives the
// store (as localStorage outlives a reload of the page), a switch that makes it refuse writes and
// removals, and a check that only names and values the storage can keep reach it.

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "services/StorageSettings.h"

namespace test_support {

struct TextStorageState {
  std::map<std::string, std::string> entries;
  bool refuse = false;
  int refusals = 0;
};

class FakeTextStorage final : public services::TextStorage {
 public:
  explicit FakeTextStorage(std::shared_ptr<TextStorageState> state) : state_(std::move(state)) {}

  std::map<std::string, std::string> entries(std::string_view prefix) const override {
    std::map<std::string, std::string> out;
    for (const auto& [name, value] : state_->entries)
      if (name.rfind(prefix, 0) == 0) out.emplace(name, value);
    return out;
  }
  bool write(const std::string& name, const std::string& value) override {
    expectPlain(name);
    expectPlain(value);
    if (state_->refuse) return refused();
    state_->entries[name] = value;
    return true;
  }
  bool remove(const std::string& name) override {
    if (state_->refuse) return refused();
    state_->entries.erase(name);
    return true;
  }

 private:
  bool refused() {
    ++state_->refusals;
    return false;
  }
  static void expectPlain(const std::string& s) {
    for (const char c : s)
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '/' || c == '-')
          << "the storage was handed \"" << s << "\"";
  }
  std::shared_ptr<TextStorageState> state_;
};

}  // namespace test_support
