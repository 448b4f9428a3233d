/*
 * Runs the generate command with fixed seeds and judges it by its output: one level record a line
 * on the normal output and one summary a level on the error output. The records are then read back
 * with the level reader, the checker and the stats command, so what the generator promises is
 * compared with what those find. The tests state relations and ranges and no exact records. The
 * helpers first turn a run's output into lines, a levels text or the difficulty figure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

#include "ToolTestSupport.h"
#include "levels/JSLevelFileReader.h"
#include "levels/WeightCode.h"
#include "lib/LevelCheck.h"
#include "lib/LevelStats.h"

using nlohmann::json;
using tool_test::run;

namespace {

// getline yields no extra entry after a final line feed, so "a\nb\n" gives two lines and the size
// can be compared with --count.
std::vector<std::string> outLines(const tool_test::Run& r) {
  std::vector<std::string> out;
  std::istringstream in(r.out);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Empty text gives no parts at all, so a level without enemies makes the loops over its nemici run
// zero times, and an empty feature list becomes an empty set. The parts are copied into strings
// and may outlive the text.
std::vector<std::string> split(std::string_view text, char sep) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  for (std::string_view p : levels::splitText(text, sep)) out.emplace_back(p);
  return out;
}

// The difficulty the one-line summary reports.
double summaryDifficulty(const std::string& line) {
  const auto at = line.find("difficulty ");
  EXPECT_NE(at, std::string::npos) << line;
  // 11 is the length of "difficulty " with its space. stod stops at the first character that
  // cannot belong to the number, so the rest of the summary may follow it directly.
  return std::stod(line.substr(at + 11));
}

// The records of a generate run joined as a levels text (no final line feed).
std::string levelsText(const tool_test::Run& r) {
  std::string text = r.out;
  // The checker reports a final line feed as a problem, so the one that ends the last record has
  // to go. Just one is removed: a further empty line would still be reported.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

TEST(Generate, TheSameSeedGivesTheSameLevelsAndAnotherSeedOthers) {
  const std::vector<std::string> args = {"generate", "--seed", "11", "--size", "16", "--features",
                                         "holes,random,zoe", "--count", "3", "--difficulty", "4"};
  const auto a = run(args), b = run(args);
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.out, b.out);
  EXPECT_EQ(a.err, b.err);
  EXPECT_EQ(outLines(a).size(), 3u);
  EXPECT_EQ(a.errLines().size(), 3u) << "one summary per level";

  auto other = args;
  // Index 2 is the value after --seed, so the order of args above matters here.
  other[2] = "12";
  EXPECT_NE(run(other).out, a.out);
  // The levels of one run differ from one another too.
  const auto lines = outLines(a);
  EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size());
}

// Each case generates four levels and checks them twice: as one text with the checker, then one by
// one for the size, bonus, start, destination, features and enemy tiles asked for.
TEST(Generate, EveryLevelPassesTheCheckAndHasExactlyTheFeaturesAskedFor) {
  struct Case {
    int size;
    std::string features;
  } cases[] = {
      {4, ""},
      {4, "holes,bunny"},
      {9, "forced,random"},
      {9, "bunny,zoe,elephant"},
      {16, "holes,forced,random,bunny,zoe,elephant,night,timer"},
      {25, "holes,night,timer,powerups"},
      {49, "forced,elephant"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " " + c.features);
    const auto r = run({"generate", "--seed", "5", "--size", std::to_string(c.size), "--features", c.features,
                        "--count", "4", "--bonus", "20"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = levelsText(r);
    // Checking the run as one text also covers the numbering, because a record must carry the
    // number of the line it is on.
    EXPECT_TRUE(levelstool::checkText(text).empty()) << text;

    const auto want = split(c.features, ',');
    // Sets, because the features may be asked for in another order than levelFeatures lists them.
    const std::set<std::string> wanted(want.begin(), want.end());
    const auto lines = outLines(r);
    ASSERT_EQ(lines.size(), 4u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const auto read = levels::JSLevelFileReader::parseLine(lines[i]);
      ASSERT_TRUE(read.level) << read.error;
      const levels::JSLevel& level = *read.level;
      EXPECT_EQ(level.level, static_cast<int>(i) + 1);
      EXPECT_EQ(level.dimensione, c.size);
      EXPECT_EQ(level.bonusDifficolta, 20.f);
      const auto board = levelstool::buildBoard(level, 0);
      ASSERT_TRUE(board.usable());
      EXPECT_EQ(board.model.starts().size(), 1u);
      EXPECT_EQ(board.model.destinations().size(), 1u);
      EXPECT_TRUE(levels::findCheapestPath(board.graph()).reachable());
      const auto features = levelstool::levelFeatures(level, board);
      // Equality works both ways: a feature that was asked for and is absent fails, and so does
      // one that slipped in, such as a hole on a board generated without holes.
      EXPECT_EQ(std::set<std::string>(features.begin(), features.end()), wanted) << lines[i];
      for (const std::string& enemy : split(level.nemici, ',')) {
        // An enemy is a one-letter kind, a dash and a tile, so the tile starts at index 2: "B-12"
        // gives 12.
        const int tile = std::stoi(enemy.substr(2));
        EXPECT_NE(tile, board.model.start()) << enemy;
        EXPECT_NE(tile, board.model.destination()) << enemy;
        EXPECT_FALSE(board.model.tile(tile).hole) << enemy;
      }
      // Enemies that share a tile collapse into one entry here: "B-5,Z-5" would give a set of size
      // 1 against 2 enemies.
      std::set<std::string> enemyTiles;
      for (const std::string& enemy : split(level.nemici, ',')) enemyTiles.insert(enemy.substr(2));
      EXPECT_EQ(enemyTiles.size(), split(level.nemici, ',').size()) << "one enemy per tile: " << level.nemici;
    }
  }
}

// The levels have random tiles, so their difficulty depends on the weights drawn. stats runs with
// its default number of seeds, which holds the generator to a measurement that agrees with that
// default.
TEST(Generate, TheSummaryDifficultyIsWhatStatsMeasures) {
  const auto dir = tool_test::freshTestFolder();
  const auto r = run({"generate", "--seed", "3", "--size", "16", "--features", "random,holes", "--count", "3",
                      "--difficulty", "5"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string path = tool_test::writeFile(dir, "generated.txt", levelsText(r));
  const auto s = run({"stats", path});
  ASSERT_EQ(s.status, 0) << s.err;
  const auto stats = outLines(s);
  const auto summaries = r.errLines();
  ASSERT_EQ(stats.size(), 3u);
  ASSERT_EQ(summaries.size(), 3u);
  // The tolerance of 0.006 leaves room for a summary figure rounded to two decimals, which is off
  // by at most 0.005.
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_NEAR(json::parse(stats[i])["difficulty"].get<double>(), summaryDifficulty(summaries[i]), 0.006)
        << summaries[i];
}

TEST(Generate, TheSearchMovesTheDifficultyTowardTheTarget) {
  // Without a target the first candidate that passes is kept; with one, the search starts from the
  // same candidate and may only come nearer.
  double lowSum = 0, highSum = 0;
  int runs = 0;
  for (const char* seed : {"1", "2", "3", "4", "5", "6"}) {
    const std::vector<std::string> base = {"generate", "--seed", seed, "--size", "16", "--features", "holes"};
    // The same seed and options without a target give the starting point that the guided runs are
    // measured against.
    const double unguided = summaryDifficulty(run(base).errLines().at(0));
    for (double target : {0.5, 4.0, 8.0}) {
      auto args = base;
      args.insert(args.end(), {"--difficulty", std::to_string(target)});
      const auto r = run(args);
      ASSERT_EQ(r.status, 0) << r.err;
      const double reached = summaryDifficulty(r.errLines().at(0));
      // Only the distance has to shrink or stay. If the unguided level measures 3.00, a target of
      // 8 allows a distance of 5, so the result must be about 3.00 or more. The 0.006 allows for
      // rounding in the printed figures.
      EXPECT_LE(std::fabs(reached - target), std::fabs(unguided - target) + 0.006) << seed << " " << target;
      if (target == 0.5) lowSum += reached;
      if (target == 8.0) highSum += reached;
    }
    ++runs;
  }
  // The two targets are compared by their means over the six seeds, so one seed whose search gets
  // stuck early does not decide the test. A low mean of 1.5 needs a high mean above 4.5.
  EXPECT_LT(lowSum / runs + 3.0, highSum / runs) << "low and high targets give clearly different levels";
}

TEST(Generate, ReportsTheTargetAndWhetherItWasReached) {
  const auto r = run({"generate", "--seed", "9", "--size", "9", "--difficulty", "6", "--count", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const std::string& line : r.errLines()) {
    EXPECT_NE(line.find("target 6.00"), std::string::npos) << line;
    // A search may end without meeting the target, so both endings are accepted. Only "reached"
    // carries a promise about the figure: within 0.25 of the target, here from 5.75 to 6.25.
    const bool reached = line.find(": reached after") != std::string::npos;
    EXPECT_TRUE(reached || line.find(": nearest after") != std::string::npos) << line;
    if (reached) {
      EXPECT_LE(std::fabs(summaryDifficulty(line) - 6.0), 0.25) << line;
    }
  }
}

TEST(Generate, OffersTheGivenPowerUpsAndTimeEveryLevel) {
  struct Case {
    // Options appended to the common ones; each case gets three levels, and all of them must carry
    // the same offer.
    std::vector<std::string> more;
    std::string powerUP;  // of every level
    float timeToMove;     // of every level; -1: drawn, from 5 to 15
  } cases[] = {
      {{"--features", "powerups,bunny", "--offer", "PK"}, "PK", 0.f},
      {{"--features", "powerups,timer", "--offer", "PT-PP", "--timer", "7.5"}, "PT-PP", 7.5f},
      {{"--features", "timer", "--timer", "12"}, "", 12.f},
      {{"--features", "timer"}, "", -1.f},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"generate", "--seed", "4", "--size", "16", "--count", "3"};
    args.insert(args.end(), c.more.begin(), c.more.end());
    const auto r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const std::string& line : outLines(r)) {
      const auto read = levels::JSLevelFileReader::parseLine(line);
      ASSERT_TRUE(read.level) << read.error;
      EXPECT_EQ(read.level->powerUP, c.powerUP) << line;
      // The first case expects 0, a level without a timer, and takes this exact comparison too;
      // only -1 leads to the range check. 7.5 and 12 have exact float values, so equality is
      // sound.
      if (c.timeToMove >= 0.f) {
        EXPECT_EQ(read.level->timeToMove, c.timeToMove) << line;
      } else {
        EXPECT_GE(read.level->timeToMove, 5.f) << line;
        EXPECT_LE(read.level->timeToMove, 15.f) << line;
      }
    }
  }
}

TEST(Generate, KeepsEveryWeightWithinTheLargestAskedFor) {
  // With a largest weight of 1, both bounds meet and every tile but the start must weigh exactly
  // 1.
  for (int most : {1, 3, 9, 20}) {
    const auto r = run({"generate", "--seed", "2", "--size", "25", "--features", "random,forced", "--count", "3",
                        "--max-weight", std::to_string(most)});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const std::string& line : outLines(r)) {
      const auto level = levels::JSLevelFileReader::parseLine(line).level;
      ASSERT_TRUE(level) << line;
      // Random tiles get their weights when the board is built, so each level is built with three
      // seeds to test several draws of its ranges.
      for (int seed = 0; seed < 3; ++seed) {
        const auto board = levelstool::buildBoard(*level, static_cast<std::uint64_t>(seed));
        for (int t = 0; t < board.tiles(); ++t) {
          // The start is left out because its weight may lie below the lower bound of 1; the
          // boards in these tests give it 0. Holes need no such exception, as the feature is not
          // asked for.
          if (t == board.model.start()) continue;
          EXPECT_GE(board.model.tile(t).weight, 1) << line;
          EXPECT_LE(board.model.tile(t).weight, most) << line;
        }
      }
    }
  }
}

// Both limits are confirmed through stats and not through the summary. The enemies are needed for
// the second one: without any, stats reports enemyStars as null, and reading that as a number
// would throw.
TEST(Generate, KeepsOnlyLevelsWhereTheObviousWayLosesAndEnemiesLeaveRoomToWin) {
  const auto dir = tool_test::freshTestFolder();
  const auto r = run({"generate", "--seed", "6", "--size", "25", "--features", "holes,bunny,elephant", "--count", "3",
                      "--difficulty", "6", "--max-greedy-stars", "1", "--min-enemy-stars", "1.5"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto s = run({"stats", tool_test::writeFile(dir, "kept.txt", levelsText(r))});
  ASSERT_EQ(s.status, 0) << s.err;
  const auto stats = outLines(s);
  ASSERT_EQ(stats.size(), 3u);
  for (const std::string& line : stats) {
    const json j = json::parse(line);
    EXPECT_LE(j["greedyStars"].get<double>(), 1.0) << line;
    EXPECT_GE(j["enemyStars"].get<double>(), 1.5) << line;
  }
}

TEST(Generate, RejectsCommandLinesItCannotRun) {
  // Each row breaks one rule. For the 2x2 board with three enemies it is a matter of room: the
  // start and the destination leave two tiles, and each enemy needs its own. Options that refine a
  // feature, --offer and --timer, are refused when that feature is not asked for.
  const std::vector<std::vector<std::string>> bad = {
      {"generate", "--size", "16"},
      {"generate", "--seed", "1"},
      {"generate", "--seed", "1", "--size", "15"},
      {"generate", "--seed", "1", "--size", "1"},
      {"generate", "--seed", "-1", "--size", "16"},
      {"generate", "--seed", "1", "--size", "16", "--features", "holes,lava"},
      {"generate", "--seed", "1", "--size", "16", "--difficulty", "11"},
      {"generate", "--seed", "1", "--size", "16", "--count", "0"},
      {"generate", "--seed", "1", "--size", "16", "--bonus", "-5"},
      {"generate", "--seed", "1", "--size", "16", "extra"},
      {"generate", "--seed", "1", "--size", "4", "--features", "bunny,zoe,elephant"},
      {"generate", "--seed", "1", "--size", "16", "--offer", "PK"},  // without the feature powerups
      {"generate", "--seed", "1", "--size", "16", "--features", "powerups", "--offer", "PK-PX"},
      {"generate", "--seed", "1", "--size", "16", "--features", "powerups", "--offer", ""},
      {"generate", "--seed", "1", "--size", "16", "--timer", "8"},  // without the feature timer
      {"generate", "--seed", "1", "--size", "16", "--features", "timer", "--timer", "0"},
      {"generate", "--seed", "1", "--size", "16", "--features", "timer", "--timer", "x"},
      {"generate", "--seed", "1", "--size", "16", "--max-weight", "0"},
      {"generate", "--seed", "1", "--size", "16", "--max-weight", "100"},
      {"generate", "--seed", "1", "--size", "16", "--max-greedy-stars", "4"},
      {"generate", "--seed", "1", "--size", "16", "--min-enemy-stars", "-1"},
  };
  for (const auto& args : bad) {
    const auto r = run(args);
    EXPECT_EQ(r.status, 2) << args.back();
    // No record may be printed before the command line is rejected, so redirected output never
    // holds part of a run.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
  }
}

}  // namespace
