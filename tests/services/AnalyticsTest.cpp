/*
 * Checks the writer that appends each analytics event to a file as one line of JSON, holding the
 * time, the user, the event's name and its values. The tests send events and read the file back
 * while the writer still exists, so a line has to be on disk once send() returns. A clock passed
 * in fixes the times where they matter. Failures are provoked with real files: they must not
 * throw, must show in writeFailure() and must log one warning until a write succeeds again. The
 * default file location and the time format are checked on their own.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "services/JsonLinesAnalytics.h"
#include "services/SqliteSettings.h"
#include "support/TestFolder.h"

namespace fs = std::filesystem;
using engine::AnalyticsEvent;
using services::JsonLinesAnalytics;
using namespace std::chrono;

namespace {

fs::path freshAnalyticsFolder() { return test_support::freshTestFolder("analytics"); }

// A file that cannot be opened gives no lines. The newline that ends the last line adds no empty
// entry: "a\nb\n" gives two.
std::vector<std::string> linesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The parts are taken as UTC, because sys_days counts days from the epoch without a time zone. The
// cast brings the sum to the clock's own tick.
system_clock::time_point at(int y, unsigned mo, unsigned d, int h, int mi, int s, int ms = 0) {
  return time_point_cast<system_clock::duration>(sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} +
                                                 seconds{s} + milliseconds{ms});
}

// Keeps the text of warnings logged during its lifetime; other levels are ignored. The sink writes
// into lines through this, so lines is declared first: it exists before the sink is installed and
// until after it is removed.
class CapturedWarnings {
 public:
  CapturedWarnings()
      : sink_([this](engine::log::Level level, std::string_view text) {
          if (level == engine::log::Level::Warning) lines.emplace_back(text);
        }) {}
  std::vector<std::string> lines;

 private:
  engine::log::ScopedSink sink_;
};

TEST(JsonLinesAnalytics, EachEventIsOneLineOfJson) {
  const fs::path file = freshAnalyticsFolder() / "analytics.jsonl";
  auto now = at(2026, 12, 22, 18, 20, 0, 123);
  // The clock reads now by reference, so moving now changes the stamp of the next event:
  // 18:20:00.123 plus 1500 ms gives 18:20:01.623.
  JsonLinesAnalytics analytics(file, [&] { return now; });

  analytics.send({"levelDone", {{"level", 3}, {"tentativi", 0}, {"stelle", 2}}});
  analytics.setUserId("42");
  now += 1500ms;
  analytics.send({"UsaPowerUp", {{"tipo", std::string("powLuci")}, {"level", 7}}});
  analytics.send({"error", {}});

  const auto lines = linesOf(file);
  ASSERT_EQ(lines.size(), 3u);
  // ordered_json keeps the keys as they stand in the file, so this comparison also fixes their
  // order. The later lines are parsed with plain json, where order does not count.
  const auto first = nlohmann::ordered_json::parse(lines[0]);
  EXPECT_EQ(first.dump(),
            R"({"time":"2026-12-22T18:20:00.123Z","user":null,"event":"levelDone",)"
            R"("values":{"level":3,"tentativi":0,"stelle":2}})");
  const auto second = nlohmann::json::parse(lines[1]);
  EXPECT_EQ(second["time"], "2026-12-22T18:20:01.623Z");
  EXPECT_EQ(second["user"], "42");
  EXPECT_EQ(second["event"], "UsaPowerUp");
  EXPECT_EQ(second["values"], nlohmann::json({{"tipo", "powLuci"}, {"level", 7}}));
  const auto third = nlohmann::json::parse(lines[2]);
  // An event without values still has an empty object, not null, so a reader can treat every line
  // alike.
  EXPECT_TRUE(third["values"].is_object());
  EXPECT_TRUE(third["values"].empty());
  EXPECT_FALSE(analytics.writeFailure().has_value());

  analytics.setUserId("");
  analytics.send({"error", {}});
  EXPECT_TRUE(nlohmann::json::parse(linesOf(file).back())["user"].is_null()) << "an empty id is no user";
}

TEST(JsonLinesAnalytics, LinesAreAppendedToWhatTheFileHoldsAndTheFolderIsMade) {
  const fs::path folder = freshAnalyticsFolder();
  const fs::path file = folder / "a" / "b" / "analytics.jsonl";
  {
    JsonLinesAnalytics earlier(file);
    earlier.send({"first", {}});
  }
  JsonLinesAnalytics later(file);
  later.send({"second", {}});
  // "first" and "second" go with the removed file, which leaves two lines below instead of four. A
  // writer that went on with a handle to the deleted file would leave nothing at this path.
  fs::remove(file);  // removed while the game runs: made again
  later.send({"third", {}});
  later.send({"fourth", {}});

  const auto lines = linesOf(file);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(lines[0])["event"], "third");
  EXPECT_EQ(nlohmann::json::parse(lines[1])["event"], "fourth");

  const fs::path kept = folder / "kept.jsonl";
  std::ofstream(kept) << "{\"event\":\"old\"}\n";
  // The temporary writer is gone at the end of this statement; its line must follow the old one,
  // not replace it.
  JsonLinesAnalytics(kept).send({"new", {}});
  const auto keptLines = linesOf(kept);
  ASSERT_EQ(keptLines.size(), 2u);
  EXPECT_EQ(keptLines[0], "{\"event\":\"old\"}");
  EXPECT_EQ(nlohmann::json::parse(keptLines[1])["event"], "new");
}

TEST(JsonLinesAnalytics, AFileThatCannotBeWrittenIsLoggedOnceAndTheGameGoesOn) {
  const fs::path folder = freshAnalyticsFolder();
  // An ordinary file takes the name the folder needs, so making the folder fails whatever rights
  // the test runs with.
  const fs::path blocker = folder / "not-a-folder";
  std::ofstream(blocker) << "a file where the folder should be";
  const fs::path file = blocker / "analytics.jsonl";
  JsonLinesAnalytics analytics(file);
  CapturedWarnings warnings;

  EXPECT_NO_THROW(analytics.send({"levelDone", {{"level", 1}}}));
  EXPECT_NO_THROW(analytics.send({"levelDone", {{"level", 2}}}));
  // Two sends failed in a row, yet the second adds no warning.
  EXPECT_EQ(warnings.lines.size(), 1u);
  EXPECT_TRUE(analytics.writeFailure().has_value());

  // Once the folder can be made, events are written again, and a later failure is logged again.
  fs::remove(blocker);
  analytics.send({"levelDone", {{"level", 3}}});
  EXPECT_FALSE(analytics.writeFailure().has_value());
  const auto lines = linesOf(file);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(lines[0])["values"]["level"], 3);

  // By now the blocker is a folder with a file in it, which fs::remove would refuse to delete.
  fs::remove_all(blocker);
  std::ofstream(blocker) << "blocked again";
  analytics.send({"levelDone", {{"level", 4}}});
  // The successful write of level 3 ended the first run of failures, so this one is logged anew
  // and the count goes from 1 to 2.
  EXPECT_EQ(warnings.lines.size(), 2u);
}

TEST(JsonLinesAnalytics, AFullDiskIsAFailureToo) {
  // On Linux this device opens normally and refuses the bytes as a full disk would. The failure
  // therefore comes at the write or flush, not at the opening as in the test above.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  JsonLinesAnalytics analytics("/dev/full");
  CapturedWarnings warnings;
  EXPECT_NO_THROW(analytics.send({"levelDone", {{"level", 1}}}));
  EXPECT_NO_THROW(analytics.send({"levelDone", {{"level", 2}}}));
  EXPECT_TRUE(analytics.writeFailure().has_value());
  EXPECT_EQ(warnings.lines.size(), 1u);
}

TEST(JsonLinesAnalytics, BytesThatAreNotUtf8AreReplacedNotThrown) {
  const fs::path file = freshAnalyticsFolder() / "analytics.jsonl";
  JsonLinesAnalytics analytics(file);
  // Three kinds of broken input are covered: 0xff, which UTF-8 does not use, a lead byte 0xc3 with
  // nothing after it, and a continuation byte 0x80 with no lead. Each becomes U+FFFD, the bytes ef
  // bf bd, and its neighbours stay.
  analytics.setUserId("id\xff");
  EXPECT_NO_THROW(analytics.send({"bad\xc3", {{"text", std::string("\x80ok")}, {"caff\xc3\xa8", 1}}}));
  const auto lines = linesOf(file);
  ASSERT_EQ(lines.size(), 1u);
  const auto line = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(line["user"], "id\xef\xbf\xbd");
  EXPECT_EQ(line["event"], "bad\xef\xbf\xbd");
  EXPECT_EQ(line["values"]["text"], "\xef\xbf\xbdok");
  EXPECT_EQ(line["values"]["caff\xc3\xa8"], 1) << "valid UTF-8 is kept";
}

TEST(JsonLinesAnalytics, ByDefaultTheFileLiesBesideTheStoredSettings) {
  const std::map<std::string, std::string> environments[] = {
      {{"PASSO_DATA_DIR", "/data/passo-test"}},
      {{"HOME", "/home/player"}},
      {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/player"}},
  };
  for (const auto& env : environments) {
    // Stands in for the process environment, so the result does not depend on the machine. It
    // refers to env and is used only within this turn of the loop.
    const services::SqliteSettings::EnvLookup lookup = [&env](const char* name) -> std::optional<std::string> {
      const auto it = env.find(name);
      if (it == env.end()) return std::nullopt;
      return it->second;
    };
    const fs::path file = JsonLinesAnalytics::defaultLocation(lookup);
    EXPECT_EQ(file.filename(), "analytics.jsonl");
    // Comparing with the settings' folder ties the two rules together, whichever variable wins
    // when several are set. The check after the loop pins one literal path.
    EXPECT_EQ(file.parent_path(), services::SqliteSettings::defaultLocation(lookup).parent_path());
  }
  EXPECT_EQ(JsonLinesAnalytics::defaultLocation({[](const char*) -> std::optional<std::string> {
              return std::string("/data/passo-test");
            }}),
            fs::path("/data/passo-test/analytics.jsonl"));
}

TEST(JsonLinesAnalytics, TimesAreUtcToTheMillisecondCutDown) {
  // 123 ms and 999 µs is nearly 124 ms, but the text must still say .123.
  EXPECT_EQ(services::isoUtc(at(2026, 12, 22, 18, 20, 0, 123) + 999us), "2026-12-22T18:20:00.123Z");
  EXPECT_EQ(services::isoUtc(at(2028, 2, 29, 23, 59, 59, 999)), "2028-02-29T23:59:59.999Z");
  EXPECT_EQ(services::isoUtc(system_clock::time_point{}), "1970-01-01T00:00:00.000Z");
  // Before the epoch the seconds have to be rounded down: -1 ms is second -1 plus 999 ms. Cutting
  // towards zero would give second 0 and a negative fraction.
  EXPECT_EQ(services::isoUtc(system_clock::time_point{} - 1ms), "1969-12-31T23:59:59.999Z");
}

}  // namespace
