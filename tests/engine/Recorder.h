#pragma once

// A component that writes each hook it receives into a shared journal, so tests can check the
// order in which the world calls them.

#include <string>
#include <vector>

#include "engine/World.h"

namespace testing_support {

struct Journal {
  std::vector<std::string> lines;
  void add(std::string s) { lines.push_back(std::move(s)); }
  void clear() { lines.clear(); }
  int count(const std::string& s) const {
    int n = 0;
    for (const auto& l : lines) n += (l == s);
    return n;
  }
  // Position of the first line equal to s, or -1.
  int indexOf(const std::string& s) const {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == s) return static_cast<int>(i);
    return -1;
  }
  int lastIndexOf(const std::string& s) const {
    for (std::size_t i = lines.size(); i-- > 0;)
      if (lines[i] == s) return static_cast<int>(i);
    return -1;
  }
};

class Recorder : public engine::Component {
 public:
  Recorder(Journal& journal, std::string name) : journal_(&journal), name_(std::move(name)) {}

  bool recordUpdates = true;

 protected:
  void awake() override { journal_->add(name_ + ".awake"); }
  void onEnable() override { journal_->add(name_ + ".onEnable"); }
  void start() override { journal_->add(name_ + ".start"); }
  void update() override {
    if (recordUpdates) journal_->add(name_ + ".update");
  }
  void lateUpdate() override {
    if (recordUpdates) journal_->add(name_ + ".lateUpdate");
  }
  void onDisable() override { journal_->add(name_ + ".onDisable"); }
  void onDestroy() override { journal_->add(name_ + ".onDestroy"); }
  void onContactBegin(engine::GameObject& other) override { journal_->add(name_ + ".begin:" + other.name()); }
  void onContactEnd(engine::GameObject& other) override { journal_->add(name_ + ".end:" + other.name()); }

 private:
  Journal* journal_;
  std::string name_;
};

// Runs a function on each update, for behaviour written inline in a test.
class Script : public engine::Component {
 public:
  std::function<void(Script&)> onStart;
  std::function<void(Script&)> onUpdate;
  std::function<void(Script&)> onLateUpdate;

 protected:
  void start() override {
    if (onStart) onStart(*this);
  }
  void update() override {
    if (onUpdate) onUpdate(*this);
  }
  void lateUpdate() override {
    if (onLateUpdate) onLateUpdate(*this);
  }
};

}  // namespace testing_support
