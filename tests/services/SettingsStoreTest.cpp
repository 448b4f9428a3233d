/*
 * Tests the settings stores: values kept in memory, in an SQLite file or in the browser's storage.
 * A shared table of steps runs on all three, and the durable ones are checked again after a
 * reopen. The rest concerns the SQLite file: a writer killed mid-stream, damaged files, places
 * that cannot be written, failed writes, a file removed under an open store, and the default
 * location. Many checks close one store before opening the next, because that is how they tell
 * what reached the disk from what was held in memory. Child processes take the steps that would
 * harm the test process.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "engine/Log.h"
#include "support/FakeTextStorage.h"
#include "support/TestFolder.h"
#include "engine/Settings.h"
#include "services/SqliteSettings.h"
#include "services/StorageSettings.h"

namespace fs = std::filesystem;
using services::SqliteSettings;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// ---------------------------------------------------------------------------------------------
// Helpers

std::string printable(std::string_view text, std::size_t limit = 60) {
  std::ostringstream out;
  for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
    // Goes through unsigned char because a plain char may be negative from 0x80 up, and the shift
    // and index below need 0 to 255. Byte 0xc3 gives digits 12 and 3 and is printed as \xc3.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7f) {
      out << text[i];
    } else {
      static const char* hex = "0123456789abcdef";
      out << "\\x" << hex[c >> 4] << hex[c & 15];
    }
  }
  // The size is that of the text passed in, so when sameText passes the rest after a difference,
  // this counts the rest and not the whole text.
  if (text.size() > limit) out << "... (" << text.size() << " bytes)";
  return out.str();
}

// Compares texts that may be megabytes long or hold NUL bytes, and says where they part.
testing::AssertionResult sameText(const std::string& actual, const std::string& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  // Stops at the first difference or at the end of the shorter text. "abc" against "abd" stops at
  // byte 2; "ab" against "abc" also stops at 2, and then the rest of the first is shown as empty.
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  return testing::AssertionFailure() << "texts differ from byte " << at << " (sizes " << actual.size() << " and "
                                     << expected.size() << "): got \"" << printable(actual.substr(at)) << "\", want \""
                                     << printable(expected.substr(at)) << "\"";
}

// Binary mode keeps the bytes unchanged. A file that cannot be opened reads as empty, so callers
// that must tell the two apart check for it.
std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content. The temporary stream closes the file at the end of the statement,
// before a store opens it.
void writeBytes(const fs::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Root passes the permission checks, so tests that take rights away from a file or folder would
// not see the failure they need.
bool runningAsRoot() { return geteuid() == 0; }

fs::path freshTestFolder() { return test_support::freshTestFolder("settings"); }

// Collects what the store logs, so that a test sees the warnings a player's log would get.
class CapturedLog {
 public:
  // The log has one sink for the process and this lambda holds the object's address. That is why
  // the class cannot be copied, and why the sink has to be cleared before the object goes.
  CapturedLog() {
    engine::log::setSink([this](engine::log::Level level, std::string_view text) {
      if (level == engine::log::Level::Warning || level == engine::log::Level::Error) warnings_.emplace_back(text);
    });
  }
  ~CapturedLog() { engine::log::setSink({}); }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;
  const std::vector<std::string>& warnings() const { return warnings_; }

 private:
  std::vector<std::string> warnings_;
};

// Asks SQLite itself whether a settings file is sound, with a connection of its own.
std::string integrityOf(const fs::path& file) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  // Opened read-only so that checking a missing file does not create one.
  if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    // A sound database answers with a single row, "ok". Otherwise the first row describes a
    // problem, or SQLite's error text is returned when the check cannot run at all.
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    else
      result = sqlite3_errmsg(db);
    // The statement must be finalized before the connection is closed, since sqlite3_close refuses
    // while a statement is open. Finalizing a null statement does nothing.
    sqlite3_finalize(statement);
  }
  // Runs after a failed open as well, because SQLite usually hands out a handle even then and it
  // has to be released.
  sqlite3_close(db);
  return result;
}

// Creates the file when it is missing. An ASSERT in a helper leaves just the helper, so the
// calling test goes on after a failed open.
void execSql(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

bool writeAll(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    // A pipe may take fewer bytes than asked, so the loop goes on with the rest. A call
    // interrupted by a signal is repeated, and any other failure ends in false.
    const ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Reads exactly `size` bytes; false at the end of the stream.
bool readAll(int fd, void* data, std::size_t size) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = read(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    // The end of the stream in the middle of a record also gives false, so a step number that was
    // cut off is not counted.
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Runs `body` in a child process, for what must not touch the test process itself (a file size
// limit). The body returns the problems it found, one a line; the result is empty when all went
// well and the child exited normally.
std::string inChild(const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  const pid_t pid = fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    close(fds[0]);
    // A child that hangs is killed by the alarm after 60 seconds. Without it the parent would wait
    // forever on the pipe.
    alarm(60);
    const std::string problems = body();
    writeAll(fds[1], problems.data(), problems.size());
    // Leaves without running exit handlers or static destructors, which the child inherited from
    // the test program and which belong to the parent.
    _exit(0);
  }
  // The parent must give up its own copy of the write end, or the read loop would not see the end
  // of the stream when the child exits.
  close(fds[1]);
  std::string problems;
  char chunk[512];
  ssize_t n = 0;
  // The pipe is emptied before the wait. The other way round, a child with more text than the pipe
  // holds would block in its write while the parent waited for it to exit.
  while ((n = read(fds[0], chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) problems.append(chunk, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A crash or the alarm becomes a line in the result, so an empty result also means that the
  // child ran to its end.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) problems += "the child did not exit normally\n";
  return problems;
}

// Tests that work on a settings file in a folder of their own.
class SqliteSettingsFile : public testing::Test {
 protected:
  void SetUp() override { dir_ = freshTestFolder(); }

  fs::path file() const { return dir_ / "settings.db"; }

  // The places next to the settings file where a file that could not be used was moved.
  std::vector<fs::path> movedAside() const {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(file().parent_path())) {
      const std::string name = entry.path().filename().string();
      // SQLite's logs may be moved along with the database. Leaving them out makes one moved
      // database count as one place, however many files went with it.
      const bool sideFile = name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
      if (name.starts_with(file().filename().string() + ".corrupt-") && !sideFile) out.push_back(entry.path());
    }
    return out;
  }

  fs::path dir_;
  // Belongs to the fixture, so the sink is in place before a test body opens a store and stays
  // until the body's stores are gone.
  CapturedLog log_;
};

// ---------------------------------------------------------------------------------------------
// The behaviour every store shares, as a table of cases run on each backend. On the durable
// backend each case is also checked on a new store opened on the same file, and a "restart" step
// closes the store and opens it again; the memory backend just goes on.

struct Step {
  // The number is used by SetInt alone and the text by SetString alone. DeleteAll and Restart use
  // no key either.
  enum Kind { SetInt, SetString, Delete, DeleteAll, Restart } kind;
  std::string key;
  int number = 0;
  std::string text;
};
Step setInt(std::string key, int number) { return {Step::SetInt, std::move(key), number, {}}; }
Step setString(std::string key, std::string text) { return {Step::SetString, std::move(key), 0, std::move(text)}; }
Step erase(std::string key) { return {Step::Delete, std::move(key), 0, {}}; }
Step eraseAll() { return {Step::DeleteAll, {}, 0, {}}; }
Step restart() { return {Step::Restart, {}, 0, {}}; }

using Stored = std::variant<std::monostate, int, std::string>;  // monostate: the key is absent

// The expected values may name absent keys as well. The list of keys is separate so that a key the
// store should not have is noticed too.
struct BehaviourCase {
  std::string name;
  std::vector<Step> steps;
  std::vector<std::pair<std::string, Stored>> expected;
  std::vector<std::string> keys;  // every stored key, in the order keys() must give them
};
// Makes a failure show the case by name; GoogleTest would otherwise print the bytes of the struct.
void PrintTo(const BehaviourCase& c, std::ostream* out) { *out << c.name; }

struct Backend {
  std::string name;
  // A store that is not durable skips the restart steps and the final reopen, so the same table
  // serves it.
  bool durable;
  std::function<std::unique_ptr<engine::SettingsStore>(const fs::path&)> open;
  bool sqliteFile = false;  // its file can be checked by SQLite
};
void PrintTo(const Backend& b, std::ostream* out) { *out << b.name; }

// No case stores these two values, so a default that comes back cannot be mistaken for a stored
// value.
constexpr int kIntDefault = -424242;
const std::string kTextDefault = "(the default)";

// Reads each expected key both as a number and as a text. The kind that was stored must give the
// value and the other kind the caller's default; an absent key gives both defaults.
void expectHolds(const engine::SettingsStore& store, const BehaviourCase& c) {
  for (const auto& [key, stored] : c.expected) {
    SCOPED_TRACE("key \"" + printable(key) + "\"");
    const int number = store.getInt(key, kIntDefault);
    const std::string text = store.getString(key, kTextDefault);
    if (std::holds_alternative<std::monostate>(stored)) {
      EXPECT_FALSE(store.hasKey(key));
      EXPECT_EQ(number, kIntDefault);
      EXPECT_TRUE(sameText(text, kTextDefault));
    } else if (const int* expectedNumber = std::get_if<int>(&stored)) {
      EXPECT_TRUE(store.hasKey(key));
      EXPECT_EQ(number, *expectedNumber);
      EXPECT_TRUE(sameText(text, kTextDefault)) << "an integer read as a text gives the default";
    } else {
      EXPECT_TRUE(store.hasKey(key));
      EXPECT_TRUE(sameText(text, std::get<std::string>(stored)));
      EXPECT_EQ(number, kIntDefault) << "a text read as an integer gives the default";
    }
  }
  const std::vector<std::string> keys = store.keys();
  // Must stop here on a mismatch, because the loop below uses the same index in both lists.
  ASSERT_EQ(keys.size(), c.keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i)
    EXPECT_TRUE(sameText(keys[i], c.keys[i])) << "key " << i << " in order";
}

std::string longText(std::size_t size) {
  std::string text(size, ' ');
  // Gives printable characters from the space to "~", 95 in all: index 0 is a space, 1 is an
  // apostrophe (32 + 7), 14 is "#" (98 leaves 3). The i / 4093 part shifts the pattern by one
  // every 4093 bytes, so misplaced blocks of a long text show up in a comparison.
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>(' ' + (i * 7 + i / 4093) % 95);
  return text;
}

// The length is given because a constructor from a plain C string would stop at the NUL and keep
// just "a".
const std::string kNulKey("a\0b", 3);
const std::string kNulText("x\0y\0", 4);
const std::string kLongKey = "key/" + longText(3000);
// Comes to 3,145,745 bytes. The odd 17 keeps the size from being a whole number of pages.
const std::string kLongText = longText(3 * 1024 * 1024 + 17);

// Each case must hold on every backend. A restart in the middle makes later steps meet values that
// were loaded from storage and not written by the same store. Keys are ordered by unsigned bytes:
// "B" (0x42) comes before "a" (0x61), "a.b" before "a/b", and the two-byte letter after 0x7f.
std::vector<BehaviourCase> behaviourCases() {
  constexpr int kMin = std::numeric_limits<int>::min();
  constexpr int kMax = std::numeric_limits<int>::max();
  return {
      {"AnAbsentKeyGivesTheDefaults", {}, {{"missing", {}}, {"", {}}}, {}},
      {"IntegersKeepEveryValue",
       {setInt("zero", 0), setInt("negative", -7), setInt("min", kMin), setInt("max", kMax)},
       {{"zero", 0}, {"negative", -7}, {"min", kMin}, {"max", kMax}},
       {"max", "min", "negative", "zero"}},
      {"AnEmptyTextIsStoredNotAbsent",
       {setString("blank", ""), setString("name", "Ada")},
       {{"blank", std::string()}, {"name", std::string("Ada")}},
       {"blank", "name"}},
      {"AKeyHoldsOneKindAtATime",
       {setInt("k", 5), setString("k", "five"), setString("j", "six"), setInt("j", 6)},
       {{"k", std::string("five")}, {"j", 6}},
       {"j", "k"}},
      {"AKindChangedAfterARestartReplacesTheOldOne",
       {setInt("k", 1), setString("j", "one"), restart(), setString("k", "uno"), setInt("j", 1)},
       {{"k", std::string("uno")}, {"j", 1}},
       {"j", "k"}},
      {"AnOverwriteKeepsTheLatest",
       {setInt("volume", 3), setInt("volume", 9), setString("lang", "en"), setString("lang", "fr"), restart(),
        setInt("volume", 4)},
       {{"volume", 4}, {"lang", std::string("fr")}},
       {"lang", "volume"}},
      {"DeletingAKeyRemovesOnlyThatKey",
       {setInt("a", 1), setString("b", "2"), setInt("c", 3), restart(), erase("a"), erase("never-set"), erase("c"),
        setInt("c", 33)},
       {{"a", {}}, {"b", std::string("2")}, {"c", 33}, {"never-set", {}}},
       {"b", "c"}},
      {"DeleteAllEmptiesTheStoreAndItStaysUsable",
       {setInt("a", 1), setString("b", "2"), restart(), eraseAll(), setInt("c", 3)},
       {{"a", {}}, {"b", {}}, {"c", 3}},
       {"c"}},
      {"DeleteAllAfterUnsavedChanges",
       {setInt("a", 1), eraseAll(), setString("a", "again"), eraseAll()},
       {{"a", {}}},
       {}},
      {"KeysComeInByteOrder",
       {setInt("b", 1), setInt("a", 1), setInt("\xc3\xa9", 1), restart(), setInt("B", 1), setInt("a/b", 1),
        setInt("\x7f", 1), setInt("a.b", 1), setInt("ab", 1), setInt("", 1)},
       {},
       {"", "B", "a", "a.b", "a/b", "ab", "b", "\x7f", "\xc3\xa9"}},
      {"AnEmptyKeyAndQuotesAreJustText",
       {setString("", "it's \"quoted\"; DROP TABLE settings; --"), setString("quote'key\"", "'); DELETE FROM settings; --"),
        setInt("%_*?", 1)},
       {{"", std::string("it's \"quoted\"; DROP TABLE settings; --")},
        {"quote'key\"", std::string("'); DELETE FROM settings; --")},
        {"%_*?", 1},
        {"%", {}}},
       {"", "%_*?", "quote'key\""}},
      {"UnicodeAndNulBytesAreKeptExactly",
       {setString("громкость/音量", "😀 naïve ☃"), setString("a", "plain"), setString(kNulKey, kNulText)},
       {{"громкость/音量", std::string("😀 naïve ☃")}, {"a", std::string("plain")}, {kNulKey, kNulText}},
       {"a", kNulKey, "громкость/音量"}},
      {"AVeryLongTextAndKey",
       {setString("long", kLongText), setInt(kLongKey, 12)},
       {{"long", kLongText}, {kLongKey, 12}},
       {kLongKey, "long"}},
  };
}

// The browser's storage of one "file": what a page reloaded on the same site finds again.
std::unique_ptr<engine::SettingsStore> openBrowserStorage(const fs::path& file) {
  // The static map keeps each storage alive after the store using it is gone, so a second open on
  // the same path finds what the first one wrote.
  static std::map<fs::path, std::shared_ptr<test_support::TextStorageState>> sites;
  auto& state = sites[file];
  if (!state) state = std::make_shared<test_support::TextStorageState>();
  return std::make_unique<services::StorageSettings>(std::make_unique<test_support::FakeTextStorage>(state));
}

std::vector<Backend> backends() {
  return {
      {"Memory", false, [](const fs::path&) { return std::make_unique<engine::MemorySettings>(); }},
      {"Sqlite", true, [](const fs::path& file) { return std::make_unique<SqliteSettings>(file); }, true},
      {"BrowserStorage", true, openBrowserStorage},
  };
}

// Runs each case on each backend. Warnings are collected throughout, because a healthy store must
// finish without one.
class SettingsBehaviour : public testing::TestWithParam<std::tuple<Backend, BehaviourCase>> {
 protected:
  // The two nested folders are not made here, so the SQLite store has to make them before it can
  // create its file.
  void SetUp() override { file_ = freshTestFolder() / "nested" / "folders" / "settings.db"; }
  fs::path file_;
  CapturedLog log_;
};

TEST_P(SettingsBehaviour, HoldsWhatWasWritten) {
  const auto& [backend, c] = GetParam();
  auto store = backend.open(file_);
  for (const Step& step : c.steps) {
    switch (step.kind) {
      case Step::SetInt: store->setInt(step.key, step.number); break;
      case Step::SetString: store->setString(step.key, step.text); break;
      case Step::Delete: store->deleteKey(step.key); break;
      case Step::DeleteAll: store->deleteAll(); break;
      case Step::Restart:
        if (backend.durable) {
          // The old store is closed before the new one is built. A plain assignment would open the
          // second while the first was still open.
          store.reset();
          store = backend.open(file_);
        }
        break;
    }
  }
  {
    SCOPED_TRACE("the store that was written");
    expectHolds(*store, c);
  }
  if (backend.durable) {
    // Closed first, so the next store can hold just what was saved. That store is a temporary and
    // is gone again before SQLite checks the file.
    store.reset();
    SCOPED_TRACE("a new store on the same file");
    expectHolds(*backend.open(file_), c);
    if (backend.sqliteFile) {
      EXPECT_EQ(integrityOf(file_), "ok");
    }
  }
  EXPECT_THAT(log_.warnings(), IsEmpty()) << "a healthy store has nothing to warn about";
}

INSTANTIATE_TEST_SUITE_P(
    EveryBackend, SettingsBehaviour, testing::Combine(testing::ValuesIn(backends()), testing::ValuesIn(behaviourCases())),
    [](const testing::TestParamInfo<SettingsBehaviour::ParamType>& p) {
      // Gives names such as Sqlite_IntegersKeepEveryValue. GoogleTest needs them unique and made
      // of letters, digits and underscores, so the names in both tables must keep to that.
      return std::get<0>(p.param).name + "_" + std::get<1>(p.param).name;
    });

// ---------------------------------------------------------------------------------------------
// A writer killed mid-stream

std::string entryKey(std::uint32_t i) { return "entry/" + std::to_string(i); }

// Texts of many sizes, some of several pages, so that the kill can land inside a large commit.
std::string entryText(std::uint32_t i) {
  // The text depends on the number alone, so the parent can work out what the killed writer stored
  // without being sent it.
  std::string text = "entry " + std::to_string(i) + " 'q' \"d\" ü";
  text.push_back('\0');
  // Every seventh entry is large: 14 adds 20,014 bytes, while 15 adds 15 and 300 adds none.
  text += longText(i % 7 == 0 ? 20000 + i : i % 300);
  return text;
}

// A child writes entries and reports each number through a pipe after its writes have returned.
// The parent kills it after at least 400 reports, then opens the file and requires every reported
// entry to be there unchanged.
TEST_F(SqliteSettingsFile, AKilledWriterLosesNothingItHadConfirmed) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The writer: confirms each step through the pipe once its writes have returned.
    close(fds[0]);
    alarm(120);  // never outlive a parent that failed to kill it
    SqliteSettings store(file());
    // The child leaves with a code of its own for each failure: 3 for a store that did not open
    // well, 4 for a failed write, 5 for a broken pipe, 6 for running out of entries. The parent
    // prints the code, since an assertion made in the child would not reach it.
    if (!store.durable() || store.recoveryNotice()) _exit(3);
    for (std::uint32_t i = 0; i < 10'000'000; ++i) {
      // The order matters to the checks: first the entry, then the progress number, then the
      // report. A kill between the two writes leaves a new entry with the old progress.
      store.setString(entryKey(i), entryText(i));
      store.setInt("progress", static_cast<int>(i));
      if (store.writeFailure()) _exit(4);
      if (!writeAll(fds[1], &i, sizeof i)) _exit(5);
    }
    _exit(6);
  }
  // Without this the second read loop would not end, since the parent itself would hold the pipe
  // open for writing.
  close(fds[1]);

  std::vector<std::uint32_t> confirmed;
  std::uint32_t step = 0;
  while (confirmed.size() < 400 && readAll(fds[0], &step, sizeof step)) confirmed.push_back(step);
  // SIGKILL cannot be caught, so the store gets no chance to close its file or tidy its log.
  kill(child, SIGKILL);
  // Whatever the writer confirmed before it died counts too.
  while (readAll(fds[0], &step, sizeof step)) confirmed.push_back(step);
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Makes sure the kill ended the writer. If it had stopped by itself, the test would not have
  // shown what it is for.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "the writer stopped by itself, exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  ASSERT_GE(confirmed.size(), 400u);
  for (std::size_t i = 0; i < confirmed.size(); ++i) ASSERT_EQ(confirmed[i], i);
  const std::uint32_t last = confirmed.back();

  SqliteSettings store(file());
  // Opening the file after the kill is an ordinary start: the leftover log must not be taken for
  // damage.
  EXPECT_EQ(store.recoveryNotice(), std::nullopt);
  std::size_t lost = 0;
  for (std::uint32_t i = 0; i <= last; ++i) {
    const bool kept = sameText(store.getString(entryKey(i), "(missing)"), entryText(i));
    // Every loss is counted but the first three alone are described, so a badly broken file does
    // not flood the output.
    if (!kept && ++lost <= 3) {
      ADD_FAILURE() << "confirmed entry " << i << " of " << last << " is lost or changed";
    }
  }
  EXPECT_EQ(lost, 0u);
  // The step after the last confirmed one may have been committed just before the kill; if its
  // entry is there it is whole, and nothing beyond it exists.
  const bool inFlightStored = store.hasKey(entryKey(last + 1));
  if (inFlightStored) {
    EXPECT_TRUE(sameText(store.getString(entryKey(last + 1)), entryText(last + 1)));
  }
  const int progress = store.getInt("progress", -1);
  // The progress may be one ahead of the last report, but then the entry of that step must be
  // there too, since it was written first.
  EXPECT_TRUE(progress == static_cast<int>(last) || (inFlightStored && progress == static_cast<int>(last) + 1))
      << "progress " << progress << " after confirmed step " << last;
  // Entries 0 to last, the step in flight if it was stored, and the key "progress". With last at
  // 399 that is 401 keys, or 402 with the step in flight.
  EXPECT_EQ(store.keys().size(), last + 1 + (inFlightStored ? 1 : 0) + 1);
  EXPECT_THAT(log_.warnings(), IsEmpty());
  EXPECT_EQ(integrityOf(file()), "ok");
}

// ---------------------------------------------------------------------------------------------
// Files that cannot be used are moved aside and the store starts afresh

void fillStore(const fs::path& file, int count) {
  // The store closes when the function returns, so the caller can damage a file that nothing has
  // open.
  SqliteSettings store(file);
  for (int i = 0; i < count; ++i) store.setString("key " + std::to_string(i), longText(300 + i));
}

// Each case builds a file the store cannot use. The flag marks the one that relies on missing
// permissions, which do not stop root.
struct DamageCase {
  std::string name;
  std::function<void(const fs::path&)> make;
  bool needsNonRoot = false;
};
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

std::vector<DamageCase> damageCases() {
  return {
      {"GarbageBytes",
       [](const fs::path& f) {
         std::string bytes;
         std::uint32_t x = 12345;
         // A fixed start value gives the same garbage on every run. The product wraps around at 32
         // bits, and the top byte of each number is kept.
         for (int i = 0; i < 8192; ++i) bytes.push_back(static_cast<char>((x = x * 1103515245u + 12345u) >> 24));
         writeBytes(f, bytes);
       }},
      {"ATextFile", [](const fs::path& f) { writeBytes(f, "volume=3\nlanguage=fr\n"); }},
      {"ATruncatedDatabase",
       [](const fs::path& f) {
         fillStore(f, 200);
         fs::resize_file(f, fs::file_size(f) / 2);
       }},
      {"ADatabaseCutInsideItsHeader",
       [](const fs::path& f) {
         fillStore(f, 3);
         // An SQLite header takes 100 bytes, so 60 bytes still begin like a database but stop
         // inside the header.
         fs::resize_file(f, 60);
       }},
      {"ADatabaseWithAnOverwrittenPage",
       [](const fs::path& f) {
         fillStore(f, 200);
         std::string bytes = readBytes(f);
         // With SQLite's default page size of 4096 this is the start of the second page. The
         // header on the first page stays intact, so the damage is not visible from the header
         // alone.
         for (std::size_t i = 4096; i < 4096 + 64; ++i) bytes[i] = static_cast<char>(0xa5);
         writeBytes(f, bytes);
       }},
      {"ADamagedListOfFreePages",
       [](const fs::path& f) {
         // Pages freed by deleted settings, which reading the settings never touches.
         {
           SqliteSettings store(f);
           for (int i = 0; i < 300; ++i) store.setString("key " + std::to_string(i), longText(2000));
           for (int i = 0; i < 290; ++i) store.deleteKey("key " + std::to_string(i));
         }
         std::string bytes = readBytes(f);
         // Goes through unsigned char so that a byte from 0x80 up is not widened to a huge number.
         const auto byte = [&](std::size_t at) { return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at])); };
         // SQLite keeps its header numbers with the high byte first: bytes 16 and 17 hold the page
         // size, so 0x10 0x00 is 4096. Bytes 32 to 35 hold the number of the first page in the
         // free list, or 0 when there is none.
         const std::size_t pageSize = byte(16) << 8 | byte(17);
         const std::size_t firstFree = byte(32) << 24 | byte(33) << 16 | byte(34) << 8 | byte(35);
         ASSERT_GT(firstFree, 0u) << "the deletions left free pages";
         // Pages are numbered from 1, so page 5 of 4096 bytes begins at byte 16384.
         for (std::size_t i = 0; i < pageSize; ++i) bytes[(firstFree - 1) * pageSize + i] = static_cast<char>(0xff);
         writeBytes(f, bytes);
       }},
      {"GarbageWithALogBesideIt",
       [](const fs::path& f) {
         // A log SQLite left next to the file goes with it: left behind, SQLite would drop it
         // or replay it into the new file. This log holds a change to a settings page only, so
         // the first page, and with it the damage, is read from the main file.
         { SqliteSettings(f).setString("kept", "in the file"); }
         std::string log;
         {
           SqliteSettings store(f);
           store.setString("kept", "in the log");
           // The log is copied while the store is open, because SQLite normally removes it when
           // the last connection closes.
           log = readBytes(f.string() + "-wal");
         }
         ASSERT_FALSE(log.empty());
         writeBytes(f, longText(8192));
         writeBytes(f.string() + "-wal", log);
         // Confirms that SQLite finds the file unsound even with the log beside it. If the log
         // could repair it, the case would prove nothing.
         ASSERT_NE(integrityOf(f), "ok");
       }},
      {"AnotherProgramsDatabase",
       [](const fs::path& f) {
         execSql(f, "CREATE TABLE scores (player TEXT, points INTEGER); INSERT INTO scores VALUES ('ada', 3);");
       }},
      {"AnotherProgramsSettingsTable",
       [](const fs::path& f) {
         // The table has the name "settings" but belongs to another program, so the name alone
         // must not be enough for the store to accept the file.
         execSql(f, "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT); INSERT INTO settings VALUES ('a', 'b');");
       }},
      {"AFolderInItsPlace",
       [](const fs::path& f) {
         fs::create_directories(f);
         // The file inside shows later that the folder was moved with its content.
         writeBytes(f / "keep.txt", "kept");
       }},
      {"AnUnreadableFile",
       [](const fs::path& f) {
         fillStore(f, 5);
         fs::permissions(f, fs::perms::none);
       },
       true},
  };
}

// Captures what a damaged file holds, with the logs SQLite keeps beside it, to show that moving
// it aside kept every byte.
std::map<std::string, std::string> contentOf(const fs::path& path) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  // Adds the right to read so that the unreadable file can be captured. This changes the file, so
  // a caller that still needs the old permissions must put them back. An error here is ignored.
  fs::permissions(path, fs::perms::owner_read, fs::perm_options::add, ec);
  if (fs::is_directory(path)) {
    for (const auto& entry : fs::directory_iterator(path)) out[entry.path().filename().string()] = readBytes(entry.path());
  } else {
    // The empty name stands for the file itself. Entries of a folder use their own names and the
    // logs their suffix, so a moved copy can be compared although its path differs.
    out[""] = readBytes(path);
  }
  for (const char* suffix : {"-wal", "-journal"})
    if (fs::exists(path.string() + suffix)) out[suffix] = readBytes(path.string() + suffix);
  return out;
}

testing::AssertionResult sameContent(const std::map<std::string, std::string>& actual,
                                     const std::map<std::string, std::string>& expected) {
  // The sizes are compared first so that an extra entry is noticed: the loop below looks for the
  // expected names alone.
  if (actual.size() != expected.size())
    return testing::AssertionFailure() << actual.size() << " entries instead of " << expected.size();
  for (const auto& [name, bytes] : expected) {
    const auto it = actual.find(name);
    if (it == actual.end()) return testing::AssertionFailure() << "\"" << name << "\" is missing";
    if (auto same = sameText(it->second, bytes); !same) return same << " in \"" << name << "\"";
  }
  return testing::AssertionSuccess();
}

class DamagedSettingsFile : public SqliteSettingsFile, public testing::WithParamInterface<DamageCase> {};

// Opens a store on a damaged file, checks that the old content was moved aside whole and reported,
// and then that the new file works and opens without a notice the next time.
TEST_P(DamagedSettingsFile, IsMovedAsideAndTheStoreStartsAfresh) {
  if (GetParam().needsNonRoot && runningAsRoot()) GTEST_SKIP() << "root reads every file whatever its permissions";
  GetParam().make(file());
  // The permissions are read before the content is captured and put back after it. Otherwise the
  // unreadable file would be readable by the time the store opens it.
  const auto permissions = fs::status(file()).permissions();
  const auto before = contentOf(file());
  fs::permissions(file(), permissions);
  ASSERT_THAT(movedAside(), IsEmpty());

  {
    SqliteSettings store(file());
    const auto aside = movedAside();
    ASSERT_EQ(aside.size(), 1u) << "the damaged file is renamed next to itself, not deleted";
    EXPECT_TRUE(sameContent(contentOf(aside[0]), before)) << "every byte of it is kept";
    ASSERT_TRUE(store.recoveryNotice().has_value());
    EXPECT_THAT(*store.recoveryNotice(), HasSubstr(file().string()));
    EXPECT_THAT(*store.recoveryNotice(), HasSubstr(aside[0].string()));
    // The notice is logged once, in the same words the store returns, and nothing else is logged
    // with it.
    EXPECT_THAT(log_.warnings(), testing::ElementsAre(*store.recoveryNotice()));
    const engine::SettingsStore& asInterface = store;
    EXPECT_EQ(asInterface.storageProblem(), store.recoveryNotice()) << "callers that only know the interface see it";

    EXPECT_TRUE(store.durable());
    EXPECT_THAT(store.keys(), IsEmpty()) << "nothing of the damaged file comes into the new one";
    store.setInt("after", 7);
    EXPECT_EQ(store.writeFailure(), std::nullopt);
  }

  // The first store was closed at the end of the block, so the value must come from the new file.
  SqliteSettings again(file());
  EXPECT_EQ(again.recoveryNotice(), std::nullopt) << "the new file is healthy";
  EXPECT_EQ(again.getInt("after"), 7);
  // The count stays at one: the second open must not move the good file away as well.
  EXPECT_EQ(movedAside().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedSettingsFile, testing::ValuesIn(damageCases()),
                         [](const testing::TestParamInfo<DamageCase>& p) { return p.param.name; });

TEST_F(SqliteSettingsFile, AnEmptyFileIsANewStoreNotADamagedOne) {
  // SQLite takes a file of zero bytes for an empty database, so there is nothing to rescue and no
  // notice to give.
  writeBytes(file(), "");
  SqliteSettings store(file());
  EXPECT_EQ(store.recoveryNotice(), std::nullopt);
  EXPECT_THAT(movedAside(), IsEmpty());
  store.setString("name", "Ada");
  // The second store opens while the first is still open, so the value must have been written to
  // the file by the time setString returned.
  EXPECT_EQ(SqliteSettings(file()).getString("name"), "Ada");
}

// ---------------------------------------------------------------------------------------------
// No usable file at all: the settings live in memory for the run

TEST_F(SqliteSettingsFile, WithoutAPlaceForTheFileTheSettingsLiveInMemory) {
  // A plain file where the folder should be: even root cannot make the folder.
  writeBytes(dir_ / "blocker", "not a folder");
  const fs::path file = dir_ / "blocker" / "settings.db";

  SqliteSettings store(file);
  EXPECT_FALSE(store.durable());
  ASSERT_TRUE(store.recoveryNotice().has_value());
  EXPECT_THAT(*store.recoveryNotice(), HasSubstr(file.string()));
  EXPECT_THAT(*store.recoveryNotice(), HasSubstr("memory"));
  EXPECT_THAT(log_.warnings(), testing::ElementsAre(*store.recoveryNotice()));

  store.setInt("volume", 4);
  store.setString("name", "Ada");
  // The deletion and the reads must work in memory just as they do on a file.
  store.deleteKey("name");
  EXPECT_EQ(store.getInt("volume"), 4);
  EXPECT_THAT(store.keys(), testing::ElementsAre("volume"));
  EXPECT_EQ(store.writeFailure(), std::nullopt) << "memory-only was announced once, not on every write";
  // The file that blocked the folder must not be touched by the attempt to make one.
  EXPECT_EQ(readBytes(dir_ / "blocker"), "not a folder");
}

// For tests that take write permission away. TearDown gives it back, so that the folder can be
// emptied again later.
class ReadOnlySettingsPlaces : public SqliteSettingsFile {
 protected:
  void SetUp() override {
    // The skip returns from SetUp at once and GoogleTest then leaves out the test body. No folder
    // has been made in that case, so TearDown uses the calls that report an error in a code and do
    // not throw.
    if (runningAsRoot()) GTEST_SKIP() << "root writes into read-only files and folders";
    SqliteSettingsFile::SetUp();
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
  }
};

TEST_F(ReadOnlySettingsPlaces, ADamagedFileThatCannotBeMovedIsLeftAsItIs) {
  writeBytes(file(), "garbage that is not a database");
  // Renaming a file needs write permission on its folder. With just read and execute left, the
  // garbage can be read but not moved.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);

  SqliteSettings store(file());
  EXPECT_FALSE(store.durable());
  ASSERT_TRUE(store.recoveryNotice().has_value());
  EXPECT_THAT(*store.recoveryNotice(), HasSubstr("memory"));
  store.setInt("volume", 4);
  EXPECT_EQ(store.getInt("volume"), 4);
  // A file that could not be moved must not be overwritten either, so its bytes are compared at
  // the end.
  EXPECT_EQ(readBytes(file()), "garbage that is not a database");
}

TEST_F(ReadOnlySettingsPlaces, AReadOnlyFileIsReadAndChangesStayInMemory) {
  {
    // The writer is closed before the permission is taken away, so the value is in the file when
    // the read-only store opens it.
    SqliteSettings writer(file());
    writer.setInt("volume", 4);
  }
  fs::permissions(file(), fs::perms::owner_read);

  SqliteSettings store(file());
  EXPECT_FALSE(store.durable());
  EXPECT_EQ(store.getInt("volume"), 4);
  ASSERT_TRUE(store.recoveryNotice().has_value());
  EXPECT_THAT(*store.recoveryNotice(), HasSubstr("read-only"));
  store.setInt("volume", 9);
  // The change is visible in this run although the file still holds 4.
  EXPECT_EQ(store.getInt("volume"), 9);
  // A file that can be read but not written is not damaged, so it stays where it is.
  EXPECT_THAT(movedAside(), IsEmpty());
}

// ---------------------------------------------------------------------------------------------
// Errors while writing

TEST_F(SqliteSettingsFile, AFailedWriteKeepsTheValueAndStoresItWithTheNextWriteThatSucceeds) {
  // Made before the fork, so the child that writes it and the parent that checks it have the same
  // text. Its 2 MiB are well past the 256 KiB limit set below.
  const std::string big = longText(2 * 1024 * 1024);
  const std::string problems = inChild([&] {
    std::ostringstream found;
    // Problems are gathered as text because an EXPECT that fails in the child would not count in
    // the parent. The parent compares the whole text with "".
    const auto check = [&](bool ok, const char* what) {
      if (!ok) found << what << "\n";
    };
    SqliteSettings store(file());
    store.setInt("before", 1);
    // A file size limit stands in for a full disk: the log cannot grow by the big text.
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit unlimited = limit;
    // Just the soft limit is lowered. The hard limit stays as it was, which lets the process raise
    // the soft one again later without special rights.
    limit.rlim_cur = 256 * 1024;
    // Going past the limit raises a signal that ends the process by default. Once it is ignored,
    // the write itself fails and the store has an error to handle.
    signal(SIGXFSZ, SIG_IGN);
    check(setrlimit(RLIMIT_FSIZE, &limit) == 0, "cannot set the file size limit");

    store.setString("big", big);
    check(store.writeFailure().has_value(), "a write past the limit is reported");
    check(store.storageProblem() == store.writeFailure(), "the write failure is the problem the interface reports");
    check(store.getString("big") == big, "the value that failed is kept for this run");
    // This value would fit by itself, but the store tries the unsaved big text along with it, so
    // the write fails again.
    store.setInt("small", 2);
    check(store.writeFailure().has_value(), "the big value still does not fit");
    check(store.getInt("small") == 2, "a later value is kept too");
    check(log_.warnings().size() == 1, "the failure is logged once, not at every write");

    check(setrlimit(RLIMIT_FSIZE, &unlimited) == 0, "cannot lift the file size limit");
    // This one write has to carry the big and the small value as well, which the parent confirms
    // in the file.
    store.setInt("after", 3);
    check(!store.writeFailure().has_value(), "the failure is over once a write succeeds");
    return found.str();
  });
  EXPECT_EQ(problems, "");

  SqliteSettings again(file());
  EXPECT_EQ(again.recoveryNotice(), std::nullopt);
  EXPECT_EQ(again.getInt("before"), 1);
  EXPECT_TRUE(sameText(again.getString("big"), big)) << "the failed value was stored by the next write";
  EXPECT_EQ(again.getInt("small"), 2);
  EXPECT_EQ(again.getInt("after"), 3);
  EXPECT_EQ(integrityOf(file()), "ok");
}

// One way for the file to vanish or be replaced while the store has it open.
struct Removal {
  std::string name;
  std::function<void(const fs::path& file)> remove;
};
void PrintTo(const Removal& r, std::ostream* out) { *out << r.name; }

class SettingsFileRemovedWhileOpen : public SqliteSettingsFile, public testing::WithParamInterface<Removal> {};

// An open file that is deleted can still be written on POSIX systems, so a write would appear to
// work and yet be lost. The store has to notice this and write everything it holds to a new file
// at the old path.
TEST_P(SettingsFileRemovedWhileOpen, IsWrittenAgainWithEverythingTheStoreHolds) {
  const fs::path file = dir_ / "data" / "settings.db";
  SqliteSettings store(file);
  store.setInt("volume", 3);
  store.setString("name", "Ada");
  // A key deleted before the removal must stay deleted in the rewritten file, so "name" is missing
  // from the keys expected below.
  store.deleteKey("name");
  store.setString("language", "fr");

  GetParam().remove(file);
  store.setInt("after", 1);
  EXPECT_EQ(store.writeFailure(), std::nullopt);
  EXPECT_TRUE(store.durable());
  // The player's log must name the file, but other warnings may stand beside this one.
  EXPECT_THAT(log_.warnings(), testing::Contains(HasSubstr(file.string())));

  SqliteSettings again(file);
  EXPECT_EQ(again.recoveryNotice(), std::nullopt);
  EXPECT_THAT(again.keys(), testing::ElementsAre("after", "language", "volume"));
  EXPECT_EQ(again.getInt("volume"), 3);
  EXPECT_EQ(again.getString("language"), "fr");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFileRemovedWhileOpen,
    testing::Values(Removal{"TheFileAlone", [](const fs::path& f) { fs::remove(f); }},
                    Removal{"TheFileAndItsLog",
                            [](const fs::path& f) {
                              // The empty suffix is the database itself. Removing a file that does
                              // not exist returns false and does not throw, so it does not matter
                              // which of the logs are there.
                              for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(f.string() + suffix);
                            }},
                    Removal{"TheWholeFolder", [](const fs::path& f) { fs::remove_all(f.parent_path()); }},
                    Removal{"ReplacedByAnotherProgramsDatabase",
                            [](const fs::path& f) {
                              // The old logs go first, so that they are not taken as belonging to
                              // the new database created at the same path.
                              for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(f.string() + suffix);
                              execSql(f, "CREATE TABLE scores (player TEXT); INSERT INTO scores VALUES ('ada');");
                            }}),
    [](const testing::TestParamInfo<Removal>& p) { return p.param.name; });

// ---------------------------------------------------------------------------------------------
// Where the desktop keeps the file

#if !defined(_WIN32) && !defined(__APPLE__)
struct LocationCase {
  std::string name;
  std::map<std::string, std::string> env;
  fs::path expected;
};
void PrintTo(const LocationCase& c, std::ostream* out) { *out << c.name; }

// Each case gives the variables and the path expected from them. Nothing is read from the real
// environment and no file is made.
class SettingsDefaultLocation : public testing::TestWithParam<LocationCase> {};

TEST_P(SettingsDefaultLocation, FollowsTheOverrideThenTheXdgRules) {
  const auto& env = GetParam().env;
  const fs::path location = SqliteSettings::defaultLocation([&](const char* name) -> std::optional<std::string> {
    // A variable missing from the map reads as unset, while one set to "" is passed on as an empty
    // text, which the last case needs.
    const auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  });
  EXPECT_EQ(location, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsDefaultLocation,
    testing::Values(
        LocationCase{"TheOverrideWins",
                     {{"PASSO_DATA_DIR", "/games/passo"}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/ada"}},
                     "/games/passo/settings.db"},
        LocationCase{"XdgDataHome", {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/ada"}}, "/xdg/passo/settings.db"},
        LocationCase{"ARelativeXdgDataHomeIsIgnored",
                     {{"XDG_DATA_HOME", "relative/data"}, {"HOME", "/home/ada"}},
                     "/home/ada/.local/share/passo/settings.db"},
        LocationCase{"EmptyVariablesCountAsUnset",
                     {{"PASSO_DATA_DIR", ""}, {"XDG_DATA_HOME", ""}, {"HOME", "/home/ada"}},
                     "/home/ada/.local/share/passo/settings.db"}),
    [](const testing::TestParamInfo<LocationCase>& p) { return p.param.name; });
#endif

TEST_F(SqliteSettingsFile, TheDataFolderVariableMovesTheFile) {
  const fs::path dataDir = dir_ / "data dir";
  const char* old = std::getenv("PASSO_DATA_DIR");
  // Copied into a string at once, since setenv may make the pointer returned by getenv invalid.
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("PASSO_DATA_DIR", dataDir.c_str(), 1);
  // Called without a lookup function, so the real environment is read. That is why the variable
  // has to be set for the process.
  const fs::path location = SqliteSettings::defaultLocation();
  // Put back before the first check, so that a failure below cannot leave later tests in this
  // process with the changed variable.
  if (saved) {
    setenv("PASSO_DATA_DIR", saved->c_str(), 1);
  } else {
    unsetenv("PASSO_DATA_DIR");
  }

  EXPECT_EQ(location, dataDir / "settings.db");
  // The folder does not exist yet and has a space in its name. The store has to create it, and
  // since it is a temporary it is closed before the next line reads the value.
  SqliteSettings(location).setInt("volume", 2);
  EXPECT_EQ(SqliteSettings(dataDir / "settings.db").getInt("volume"), 2);
}

}  // namespace
