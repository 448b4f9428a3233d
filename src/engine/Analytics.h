#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

// A custom event for the platform's analytics: a name and a few named values.
struct AnalyticsEvent {
  using Value = std::variant<int, std::string>;
  std::string name;
  std::vector<std::pair<std::string, Value>> values;
};

// Where the game's analytics events go. Sending never fails as far as the game can tell.
class Analytics {
 public:
  virtual ~Analytics() = default;
  virtual void send(const AnalyticsEvent& event) = 0;
  virtual void setUserId(const std::string& id) = 0;
};

// Keeps the events in memory: for tests, and for a run that reports nothing.
class MemoryAnalytics final : public Analytics {
 public:
  void send(const AnalyticsEvent& event) override { events.push_back(event); }
  void setUserId(const std::string& id) override { userId = id; }

  std::vector<AnalyticsEvent> events;
  std::string userId;
};

}  // namespace engine
