#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "progress/ProgressoLivelli.h"

using progress::aggiornaProgresso;
using progress::livelliCompletati;
using progress::scriviVoci;
using progress::stelleLivelliCompletati;
using progress::vociProgresso;

namespace {

using Stars = std::vector<int>;

// Counts the warnings logged while it lives.
class WarningCounter {
 public:
  WarningCounter()
      : sink_([this](engine::log::Level level, std::string_view) {
          if (level == engine::log::Level::Warning) ++count;
        }) {}
  int count = 0;

 private:
  engine::log::ScopedSink sink_;
};

TEST(Progress, ReadingsOfTheProgressString) {
  struct Case {
    const char* status;
    Stars entries;    // every piece, as the end of a match reads them
    Stars completed;  // the completed levels, as the level selection counts them
  } cases[] = {
      {"3-1-2-", {3, 1, 2}, {3, 1, 2}},
      {"0-", {0}, {}},
      {"2-", {2}, {2}},
      {"x-", {0}, {}},
      // Two characters are not the single-character case: one level, whatever the piece says.
      {"10-", {10}, {10}},
      {"00-", {0}, {0}},
      {"3-x-2-", {3, 0, 2}, {3, 0, 2}},
      {"3--2-", {3, 0, 2}, {3, 0, 2}},
      {"+3-3-", {0, 3}, {0, 3}},
      {"99999999999-1-", {0, 1}, {0, 1}},
  };
  WarningCounter warnings;
  for (const auto& c : cases) {
    EXPECT_EQ(vociProgresso(c.status), c.entries) << c.status;
    EXPECT_EQ(stelleLivelliCompletati(c.status), c.completed) << c.status;
    EXPECT_EQ(livelliCompletati(c.status), static_cast<int>(c.completed.size())) << c.status;
  }
  EXPECT_EQ(warnings.count, 0) << "pieces that are not numbers are part of the reading, not a fault";
}

TEST(Progress, AStringWithNoPieceReadsAsNoProgressWithAWarning) {
  for (const char* status : {"", "-"}) {
    WarningCounter warnings;
    EXPECT_EQ(vociProgresso(status), Stars{0}) << '"' << status << '"';
    EXPECT_EQ(livelliCompletati(status), 0) << '"' << status << '"';
    EXPECT_EQ(warnings.count, 2) << '"' << status << "\": one warning per reading";
  }
}

TEST(Progress, AStringWithoutItsFinalHyphenKeepsItsLevelsWithAWarning) {
  struct Case {
    const char* status;
    Stars entries, completed;
  } cases[] = {
      {"3-1", {3, 1}, {3, 1}},
      {"3-1-2", {3, 1, 2}, {3, 1, 2}},
      {"3", {3}, {3}},
      {"3-1-\n", {3, 1, 0}, {3, 1, 0}},
      {" ", {0}, {}},
  };
  for (const auto& c : cases) {
    WarningCounter warnings;
    EXPECT_EQ(vociProgresso(c.status), c.entries) << '"' << c.status << '"';
    EXPECT_EQ(stelleLivelliCompletati(c.status), c.completed) << '"' << c.status << '"';
    EXPECT_EQ(warnings.count, 2) << '"' << c.status << "\": one warning per reading";
  }
}

TEST(Progress, TheWriterPutsAHyphenAfterEveryEntry) {
  EXPECT_EQ(scriviVoci({3, 1, 2}), "3-1-2-");
  EXPECT_EQ(scriviVoci({10}), "10-");
  EXPECT_EQ(scriviVoci({}), "0-") << "never an empty progress string";
  for (const Stars& entries : {Stars{3}, Stars{1, 2, 3, 3, 2, 1, 1}, Stars{0, 0}, Stars{12, 3}})
    EXPECT_EQ(vociProgresso(scriviVoci(entries)), entries);
}

TEST(Progress, TheEndOfAMatchAppendsFillsOrRaises) {
  struct Case {
    const char* status;
    int level, stars;
    const char* after;
    bool changed, first;
  } cases[] = {
      // The untouched default becomes the first entry, without counting as a first completion.
      {"0-", 1, 2, "2-", true, false},
      {"0-", 1, 3, "3-", true, false},
      // The first completion of the next level appends one entry.
      {"3-1-", 3, 1, "3-1-1-", true, true},
      {"3-", 2, 3, "3-3-", true, true},
      // A level beyond the entries always appends, even over the default.
      {"0-", 2, 1, "0-1-", true, true},
      // A replay raises a level's stars only when they are greater.
      {"2-1-", 1, 2, "2-1-", false, false},
      {"2-1-", 1, 1, "2-1-", false, false},
      {"2-1-", 1, 3, "3-1-", true, false},
      {"2-1-", 2, 3, "2-3-", true, false},
      {"3-3-3-", 2, 3, "3-3-3-", false, false},
      // A piece that is not a number counts as 0 stars; the other pieces are written back as they were.
      {"x-", 1, 1, "1-", true, false},
      {"2-x-", 2, 1, "2-1-", true, false},
      {"2-x-", 1, 3, "3-x-", true, false},
      // An empty string counts as the default.
      {"", 1, 2, "2-", true, false},
      // One without its final "-" keeps its levels: stars never go down, level 2 is not forgotten.
      {"3-1", 1, 2, "3-1", false, false},
      {"3-1", 2, 3, "3-3-", true, false},
      {"3-1", 3, 2, "3-1-2-", true, true},
      // There is no level 0.
      {"3-1-", 0, 3, "3-1-", false, false},
  };
  engine::log::ScopedSink quiet([](engine::log::Level, std::string_view) {});
  for (const auto& c : cases) {
    const auto result = aggiornaProgresso(c.status, c.level, c.stars);
    const std::string where = std::string("\"") + c.status + "\" level " + std::to_string(c.level) + " with " +
                              std::to_string(c.stars) + " stars";
    EXPECT_EQ(result.statusLVL, c.after) << where;
    EXPECT_EQ(result.cambiato, c.changed) << where;
    EXPECT_EQ(result.primoCompletamento, c.first) << where;
  }
}

// Over every well-formed progress of up to three levels: stars never go down, a change is exactly
// a different string, and only a first completion adds an entry.
TEST(Progress, AWinNeverLowersStarsAndAddsAnEntryOnlyOnAFirstCompletion) {
  std::vector<Stars> progresses = {{0}};
  for (int a = 1; a <= 3; ++a) {
    progresses.push_back({a});
    for (int b = 1; b <= 3; ++b) {
      progresses.push_back({a, b});
      for (int c = 1; c <= 3; ++c) progresses.push_back({a, b, c});
    }
  }
  for (const Stars& before : progresses) {
    const std::string status = scriviVoci(before);
    const int completed = livelliCompletati(status);
    for (int level = 1; level <= completed + 1; ++level) {
      for (int stars = 1; stars <= 3; ++stars) {
        const auto result = aggiornaProgresso(status, level, stars);
        const Stars after = vociProgresso(result.statusLVL);
        const std::string where = status + " level " + std::to_string(level) + " stars " + std::to_string(stars);
        EXPECT_EQ(result.cambiato, result.statusLVL != status) << where;
        EXPECT_EQ(livelliCompletati(result.statusLVL), std::max(completed, level)) << where;
        EXPECT_EQ(result.primoCompletamento, level > static_cast<int>(before.size())) << where;
        const Stars completedAfter = stelleLivelliCompletati(result.statusLVL);
        ASSERT_EQ(static_cast<int>(completedAfter.size()), std::max(completed, level)) << where;
        EXPECT_EQ(completedAfter[static_cast<std::size_t>(level - 1)],
                  level <= completed ? std::max(before[static_cast<std::size_t>(level - 1)], stars) : stars)
            << where;
        for (int other = 0; other < completed; ++other) {
          if (other == level - 1) continue;
          EXPECT_EQ(after[static_cast<std::size_t>(other)], before[static_cast<std::size_t>(other)]) << where;
        }
      }
    }
  }
}

}  // namespace
