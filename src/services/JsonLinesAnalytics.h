#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Analytics.h"
#include "services/SqliteSettings.h"

namespace services {

// The desktop's analytics: every event becomes one line of JSON appended to a local file,
//
//   {"time":"2026-12-22T18:20:00.123Z","user":"42","event":"levelDone","values":{"level":3,"stelle":2}}
//
// with the time in UTC to the millisecond, the user id last set (null until one is), and the
// values in the order they were given (a name given twice keeps its first place and its last
// value). Texts that are not valid UTF-8 are written with U+FFFD in place of the bad bytes.
//
// The file is opened in append mode for each event, so lines already there are kept, a file
// removed meanwhile is made again, and the folder is created when missing. Sending never throws:
// a line that cannot be written is dropped, logged as a warning once until a line is written
// again, and reported by writeFailure(). A line cut short by a full disk is left as it is; readers
// skip lines that do not parse.
class JsonLinesAnalytics final : public engine::Analytics {
 public:
  using Now = std::function<std::chrono::system_clock::time_point()>;

  // analytics.jsonl in the folder of the desktop's stored settings (beside settings.db).
  static std::filesystem::path defaultLocation();
  static std::filesystem::path defaultLocation(const SqliteSettings::EnvLookup& env);

  // `now` gives each event's time; the system clock when none is given.
  explicit JsonLinesAnalytics(std::filesystem::path file, Now now = {});

  void send(const engine::AnalyticsEvent& event) override;
  // An empty id means no user: "user" is written as null.
  void setUserId(const std::string& id) override;

  const std::filesystem::path& file() const { return file_; }
  // Why the latest event could not be written; empty once a line is written again.
  const std::optional<std::string>& writeFailure() const { return writeFailure_; }

 private:
  void append(const std::string& line);
  void noteFailure(std::string_view what, std::string_view detail = {}) noexcept;

  std::filesystem::path file_;
  Now now_;
  std::string userId_;
  std::optional<std::string> writeFailure_;
};

// A moment as ISO 8601 in UTC to the millisecond, cut down: "2026-12-22T18:20:00.123Z".
std::string isoUtc(std::chrono::system_clock::time_point moment);

}  // namespace services
