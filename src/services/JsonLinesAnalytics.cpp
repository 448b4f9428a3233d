/*
 * Turns each analytics event into one JSON line and appends it to a file. send() builds the line
 * and hands it to append(), which opens, writes and flushes the file within the same call.
 * Failures from both end in noteFailure(), whose stored reason also serves as the state that
 * limits the log to one warning per run of failures.
 */
#include "services/JsonLinesAnalytics.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>
#include <utility>
#include <variant>

#include "engine/Log.h"

namespace fs = std::filesystem;

namespace services {

std::string isoUtc(std::chrono::system_clock::time_point moment) {
  using namespace std::chrono;
  // floor rounds towards the past, also before 1970, so the time of day is never negative: 1 ms
  // before the epoch gives the previous day at 23:59:59.999.
  const auto ms = floor<milliseconds>(moment);
  const sys_days day = floor<days>(ms);
  const year_month_day date{day};
  const hh_mm_ss time{ms - day};
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
  return text;
}

fs::path JsonLinesAnalytics::defaultLocation() { return SqliteSettings::defaultLocation().parent_path() / "analytics.jsonl"; }

fs::path JsonLinesAnalytics::defaultLocation(const SqliteSettings::EnvLookup& env) {
  return SqliteSettings::defaultLocation(env).parent_path() / "analytics.jsonl";
}

JsonLinesAnalytics::JsonLinesAnalytics(fs::path file, Now now)
    : file_(std::move(file)), now_(now ? std::move(now) : Now([] { return std::chrono::system_clock::now(); })) {}

void JsonLinesAnalytics::setUserId(const std::string& id) { userId_ = id; }

void JsonLinesAnalytics::send(const engine::AnalyticsEvent& event) {
  try {
    // ordered_json keeps insertion order; the plain json type would sort the names.
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    for (const auto& [name, value] : event.values)
      std::visit([&values, &name = name](const auto& v) { values[name] = v; }, value);
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["time"] = isoUtc(now_());
    line["user"] = userId_.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(userId_);
    line["event"] = event.name;
    line["values"] = std::move(values);
    // Indent -1 keeps the object on one line, and line breaks inside texts are escaped, so an
    // event cannot span lines. The replace handler matters because the default one throws on
    // invalid UTF-8.
    append(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  } catch (const std::exception& e) {
    noteFailure("cannot write an event", e.what());
  } catch (...) {
    noteFailure("cannot write an event");
  }
}

void JsonLinesAnalytics::append(const std::string& line) {
  std::error_code ignored;  // a folder that cannot be made shows when the file does not open
  if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ignored);
  // Cleared so that an error left by an earlier call is not reported as the reason; if it is still
  // 0 after a failed open, the message goes without a detail.
  errno = 0;
  std::ofstream out(file_, std::ios::out | std::ios::app | std::ios::binary);
  if (!out) {
    const int error = errno;
    noteFailure("cannot open " + file_.string(), error != 0 ? std::generic_category().message(error) : std::string());
    return;
  }
  out << line << '\n';
  // The stream buffers, so without this flush a full disk would show only in the destructor, after
  // the check below.
  out.flush();
  if (!out) {
    noteFailure("cannot write to " + file_.string());
    return;
  }
  // Reached only after a successful write; clearing the reason re-arms the warning for the next
  // failure.
  if (writeFailure_) {
    engine::log::info("analytics: writing to " + file_.string() + " again");
    writeFailure_.reset();
  }
}

void JsonLinesAnalytics::noteFailure(std::string_view what, std::string_view detail) noexcept {
  try {
    std::string reason(what);
    if (!detail.empty()) reason.append(": ").append(detail);
    // Warns only on the change from working to failing, so this test must come before the
    // assignment, which then keeps the latest reason.
    if (!writeFailure_) engine::log::warning("analytics: " + reason + "; events are dropped until it works again");
    writeFailure_ = std::move(reason);
  } catch (...) {
    // Out of memory while reporting: the event is lost either way, and sending must not throw.
  }
}

}  // namespace services
