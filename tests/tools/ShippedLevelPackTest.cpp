// The game's own levels text as a pack a player goes through: it passes the level check, starts
// small and simple, brings in each feature on its own before mixing it with others, grows harder
// without sudden leaps, and seldom lets the obvious way keep every star. The matches themselves are
// played through the game in tests/progress/ShippedLevelsTest.cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "engine/Resources.h"
#include "levels/JSLevelFileReader.h"
#include "lib/LevelCheck.h"
#include "lib/LevelStats.h"

namespace {

struct Shipped {
  std::string text;
  std::vector<levels::JSLevel> levels;
  std::vector<levelstool::LevelStats> stats;  // index n - 1 for level n
};

// Read and measured once for the whole suite.
const Shipped& shipped() {
  static const Shipped s = [] {
    Shipped out;
    const auto text = engine::Resources().loadText("levels");
    if (!text) return out;
    out.text = *text;
    for (std::string_view line : levels::splitText(out.text, '\n')) {
      const auto read = levels::JSLevelFileReader::parseLine(line);
      if (!read.level) break;
      std::string why;
      const auto st = levelstool::levelStats(*read.level, 5, why);
      if (!st) break;
      out.levels.push_back(*read.level);
      out.stats.push_back(*st);
    }
    return out;
  }();
  return s;
}

TEST(ShippedLevelPack, PassesTheCheckWithoutAFinalLineFeed) {
  const Shipped& s = shipped();
  ASSERT_FALSE(s.text.empty()) << "the game's levels text";
  EXPECT_NE(s.text.back(), '\n') << "a final line feed would count as one more, empty level";
  for (const levelstool::Problem& p : levelstool::checkText(s.text)) ADD_FAILURE() << "line " << p.line << ": " << p.reason;
  EXPECT_EQ(s.levels.size(), static_cast<std::size_t>(levels::JSLevelFileReader().getNumLivelli(s.text)))
      << "every level can be measured";
  EXPECT_GE(s.levels.size(), 60u);
}

TEST(ShippedLevelPack, StartsWithTheSmallestPlainBoardAndGrowsItsBoardsInOrder) {
  const Shipped& s = shipped();
  ASSERT_GE(s.stats.size(), 2u);
  const levelstool::LevelStats& first = s.stats.front();
  EXPECT_TRUE(first.features.empty()) << "the tutorial's level teaches the swipe alone";
  EXPECT_EQ(first.greedyStars, 3) << "and its obvious way is the right one";
  EXPECT_TRUE(s.levels.front().nemici.empty());

  // Each board size is first met after every smaller one.
  std::map<int, int> firstOfSize;  // size -> level
  for (std::size_t i = 0; i < s.stats.size(); ++i) firstOfSize.emplace(s.stats[i].size, static_cast<int>(i) + 1);
  int previous = 0;
  for (const auto& [size, level] : firstOfSize) {
    EXPECT_GT(level, previous) << "the first board of " << size << " tiles comes before a smaller one's";
    previous = level;
  }
  EXPECT_EQ(firstOfSize.begin()->first, first.size) << "no board is smaller than the first";
  EXPECT_LE(first.size, 9);
  EXPECT_GE(firstOfSize.rbegin()->first, 49) << "the pack grows to big boards";
}

TEST(ShippedLevelPack, EachFeatureComesAloneBeforeItIsCombined) {
  const Shipped& s = shipped();
  std::set<std::string> met;
  for (std::size_t i = 0; i < s.stats.size(); ++i) {
    const auto& features = s.stats[i].features;
    std::vector<std::string> fresh;
    for (const std::string& f : features)
      if (!met.count(f)) fresh.push_back(f);
    if (!fresh.empty()) {
      EXPECT_EQ(features, fresh) << "level " << i + 1 << " brings in " << fresh.front() << " beside other features";
      EXPECT_EQ(fresh.size(), 1u) << "level " << i + 1 << " brings in more than one feature";
    }
    met.insert(features.begin(), features.end());
  }
  for (const char* f : {"holes", "forced", "random", "bunny", "zoe", "elephant", "night", "timer", "powerups"})
    EXPECT_TRUE(met.count(f)) << f << " is in no level";
  // Some levels offer power-ups and some do not, also among the last ones.
  int offering = 0, late = 0;
  for (std::size_t i = s.levels.size() / 2; i < s.levels.size(); ++i) {
    ++late;
    offering += !s.levels[i].powerUP.empty();
  }
  EXPECT_GT(offering, 0);
  EXPECT_LT(offering, late);
}

TEST(ShippedLevelPack, GrowsHarderWithoutLeapsAndTheObviousWaySeldomKeepsEveryStar) {
  const Shipped& s = shipped();
  const std::size_t n = s.stats.size();
  ASSERT_GE(n, 8u);
  // The mean difficulty of each quarter of the pack is above the one before.
  double previousQuarter = -1;
  for (std::size_t q = 0; q < 4; ++q) {
    double sum = 0;
    const std::size_t from = q * n / 4, to = (q + 1) * n / 4;
    for (std::size_t i = from; i < to; ++i) sum += s.stats[i].difficulty;
    const double mean = sum / static_cast<double>(to - from);
    EXPECT_GT(mean, previousQuarter) << "quarter " << q + 1;
    previousQuarter = mean;
  }
  // No level is much harder than every level before it.
  double hardest = 0;
  for (std::size_t i = 0; i < n; ++i) {
    EXPECT_LE(s.stats[i].difficulty, hardest + 1.5) << "level " << i + 1 << " leaps ahead";
    hardest = std::max(hardest, s.stats[i].difficulty);
  }
  // Past the first levels, a player who always takes the cheapest-looking tile loses stars.
  int kept = 0, counted = 0;
  for (std::size_t i = 3; i < n; ++i) {
    ++counted;
    kept += s.stats[i].greedyStars >= 2.5;
  }
  EXPECT_LE(kept * 10, counted) << kept << " of " << counted << " levels are won with every star by the greedy walk";
}

TEST(ShippedLevelPack, ALevelWithEnemiesIsUsuallyWonByAPlayerWhoPlans) {
  const Shipped& s = shipped();
  for (std::size_t i = 0; i < s.stats.size(); ++i) {
    if (!s.stats[i].enemyStars) continue;
    // The mean stars of matches among the enemies: at least one on average, not a lottery.
    EXPECT_GE(*s.stats[i].enemyStars, 1.0) << "level " << i + 1;
  }
}

}  // namespace
