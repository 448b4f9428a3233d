#include <gtest/gtest.h>

#include <set>

#include <nlohmann/json.hpp>

#include "ToolTestSupport.h"
#include "lib/LevelStats.h"

using nlohmann::json;
using tool_test::record;
using tool_test::run;

namespace {

levels::JSLevel level(int dimensione, const std::string& piastrelle, int bonus = 0, const std::string& nemici = "",
                      const std::string& extra = "", float timeToMove = 0.f, const std::string& powerUP = "") {
  return levels::JSLevel(1, dimensione, piastrelle, bonus, timeToMove, nemici, extra, powerUP);
}

// Boards drawn as rows; tiles are numbered row by row and "forward" is the next tile in the row.
TEST(GreedyWalk, FollowsTheCheapestUnvisitedNeighbourAndCanBeTrappedOrMisled) {
  struct Case {
    const char* name;
    int dimensione;
    const char* piastrelle;
    bool stuck;
    std::vector<int> tiles;
    std::int64_t cost;  // meaningful when not stuck
  } cases[] = {
      {"takes the cheap way when it is the best one", 9, "S-V-0,V-1,V-1,V-3,V-4,V-1,V-3,V-3,D-V-1", false,
       {0, 1, 2, 5, 8}, 4},
      {"ties go to the lower tile number", 4, "S-V-0,V-1,V-1,D-V-1", false, {0, 1, 3}, 2},
      // 0 S   1 V1  2 hole / 3 V5 4 hole 5 V9 / 6 V5 7 V5 8 D1: the cheap tile 1 leads nowhere.
      {"trapped in a pocket between holes", 9, "S-V-0,V-1,N-0,V-5,N-0,V-9,V-5,V-5,D-V-1", true, {0, 1}, 0},
      // Tile 1 may only be left backward, to the start it has already visited.
      {"trapped by a forced tile pointing back", 4, "S-V-0,F-G-V-1,V-3,D-V-1", true, {0, 1}, 0},
      // The lure of tile 1 costs 1 + 9 + 9 + 1 = 20 against 2 + 2 + 2 + 1 = 7 down the left column.
      {"lured onto the dear side", 9, "S-V-0,V-1,V-9,V-2,V-9,V-9,V-2,V-2,D-V-1", false, {0, 1, 2, 5, 8}, 20},
      {"a forced tile can also help", 4, "S-V-0,F-DX-V-1,V-5,D-V-1", false, {0, 1, 3}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto board = levelstool::buildBoard(level(c.dimensione, c.piastrelle), 0);
    ASSERT_TRUE(board.usable());
    const auto walk = levelstool::greedyWalk(board.graph());
    EXPECT_EQ(walk.stuck, c.stuck);
    EXPECT_EQ(walk.tiles, c.tiles);
    if (!c.stuck) {
      EXPECT_EQ(walk.cost, c.cost);
    }
  }
}

// The lookahead walk prices a step with the cheapest tile after it: it sees a lure or a dead end one
// tile deep, not one that shows only two tiles on.
TEST(LookaheadWalk, SeesOneTileFurtherThanTheGreedyWalk) {
  struct Case {
    const char* name;
    int dimensione;
    const char* piastrelle;
    std::vector<int> greedy, lookahead;  // the tiles walked
    bool lookaheadStuck;
  } cases[] = {
      {"the pocket between holes", 9, "S-V-0,V-1,N-0,V-5,N-0,V-9,V-5,V-5,D-V-1", {0, 1}, {0, 3, 6, 7, 8}, false},
      {"the dear side behind the cheap tile", 9, "S-V-0,V-1,V-9,V-2,V-9,V-9,V-2,V-2,D-V-1", {0, 1, 2, 5, 8},
       {0, 3, 6, 7, 8}, false},
      {"a forced tile pointing back", 4, "S-V-0,F-G-V-1,V-3,D-V-1", {0, 1}, {0, 2, 3}, false},
      // 1 + the 1 after it looks better than 2 + 2, and the 9 only shows from tile 2.
      {"a lure two tiles deep fools both", 9, "S-V-0,V-1,V-1,V-2,V-9,V-9,V-2,V-2,D-V-1", {0, 1, 2, 5, 8},
       {0, 1, 2, 5, 8}, false},
      {"both take the cheap way when it is the best", 9, "S-V-0,V-1,V-1,V-3,V-4,V-1,V-3,V-3,D-V-1", {0, 1, 2, 5, 8},
       {0, 1, 2, 5, 8}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto board = levelstool::buildBoard(level(c.dimensione, c.piastrelle), 0);
    ASSERT_TRUE(board.usable());
    EXPECT_EQ(levelstool::greedyWalk(board.graph()).tiles, c.greedy);
    const auto walk = levelstool::lookaheadWalk(board.graph());
    EXPECT_EQ(walk.tiles, c.lookahead);
    EXPECT_EQ(walk.stuck, c.lookaheadStuck);
  }
}

TEST(GreedyWalk, NeverBeatsTheCheapestWayAndNeverRevisitsATile) {
  // Boards of random weights, some holes: whatever the walk does, it cannot undercut the solver.
  for (std::uint64_t seed = 0; seed < 40; ++seed) {
    const auto board = levelstool::buildBoard(
        level(16, "S-V-0,R-1-10,R-1-10,R-1-10,R-1-10,N-0,R-1-10,R-1-10,R-1-10,R-1-10,R-1-10,N-0,R-1-10,R-1-10,"
                  "R-1-10,D-V-1"),
        seed);
    const auto walk = levelstool::greedyWalk(board.graph());
    const auto way = levels::findCheapestPath(board.graph());
    ASSERT_TRUE(way.reachable());
    EXPECT_EQ(std::set<int>(walk.tiles.begin(), walk.tiles.end()).size(), walk.tiles.size()) << seed;
    if (!walk.stuck) {
      EXPECT_GE(walk.cost, way.cost) << seed;
      EXPECT_EQ(walk.tiles.back(), board.graph().destination) << seed;
    }
  }
}

TEST(CheapDeadEnds, AreCheapTilesThatLoseTheLevelOnTheEnergyGiven) {
  // The pocket tile 1 (weight 1) can only be left back through the start: 1 + 16 = 17 through it.
  const char* pocket = "S-V-0,V-1,N-0,V-5,N-0,V-9,V-5,V-5,D-V-1";
  auto tight = levelstool::buildBoard(level(9, pocket), 0);
  EXPECT_EQ(levelstool::cheapDeadEnds(tight, 16), std::vector<int>{1}) << "16 is the cheapest cost, no spare";
  EXPECT_EQ(levelstool::cheapDeadEnds(tight, 17), std::vector<int>{}) << "one unit of spare pays the detour";

  // Tile 1 is forced forward past the board's edge: from it the destination cannot be reached at all.
  auto sealed = levelstool::buildBoard(level(4, "S-V-0,F-S-V-1,V-3,D-V-1"), 0);
  EXPECT_EQ(levelstool::cheapDeadEnds(sealed, 1000), std::vector<int>{1});

  // A dear tile that loses the level does not look cheap, so it is no lure.
  auto dear = levelstool::buildBoard(level(4, "S-V-0,F-S-V-9,V-1,D-V-1"), 0);
  EXPECT_EQ(levelstool::cheapDeadEnds(dear, 1000), std::vector<int>{});
}

TEST(LevelFeatures, NamesEachFeatureOfTheRecord) {
  const char* plain = "S-V-0,V-1,V-1,V-1,V-1,V-1,V-1,V-1,D-V-1";
  struct Case {
    levels::JSLevel level;
    std::vector<std::string> features;
  } cases[] = {
      {level(9, plain), {}},
      {level(9, "S-V-0,V-1,N-0,V-1,V-1,V-1,V-1,V-1,D-V-1"), {"holes"}},
      {level(9, "S-V-0,F-DX-V-1,V-1,V-1,V-1,V-1,V-1,V-1,D-V-1"), {"forced"}},
      {level(9, "S-V-0,R-1-10,V-1,V-1,V-1,V-1,V-1,V-1,D-V-1"), {"random"}},
      {level(9, plain, 0, "B-4"), {"bunny"}},
      {level(9, plain, 0, "Z-4"), {"zoe"}},
      {level(9, plain, 0, "E-4"), {"elephant"}},
      {level(9, plain, 0, "X-4,B-x,Z"), {}},  // entries the game does not read drop no enemy
      {level(9, plain, 0, "", "LOFF"), {"night"}},
      {level(9, plain, 0, "", "", 8.f), {"timer"}},
      {level(9, plain, 0, "", "", 0.f, "PK-PT"), {"powerups"}},
      {level(9, "N-0,S-V-0,R-1-10,V-1,F-G-V-1,V-1,V-1,V-1,D-V-1", 0, "E-3,B-5,Z-6", "xLOFF", 3.f, "PP"),
       {"holes", "forced", "random", "bunny", "zoe", "elephant", "night", "timer", "powerups"}},
  };
  for (const Case& c : cases) {
    const auto board = levelstool::buildBoard(c.level, 0);
    EXPECT_EQ(levelstool::levelFeatures(c.level, board), c.features) << c.level.toJson();
  }
}

double difficultyOf(const levels::JSLevel& l) {
  std::string why;
  const auto st = levelstool::levelStats(l, 5, why);
  EXPECT_TRUE(st) << why;
  return st ? st->difficulty : -1.0;
}

// A 4x4 board whose cheap first row leads to dear tiles: the greedy walk loses a star or two, and a
// bunny in the middle stands beside the cheapest way.
const char* const kLured = "S-V-0,V-1,V-1,V-6,V-2,V-2,V-5,V-6,V-2,V-7,V-6,V-6,V-2,V-2,V-2,D-V-1";

TEST(Difficulty, EachHazardAddsToTheBoardAndItsPowerUpTakesPartOfItBack) {
  const auto lured = [](const std::string& nemici, const std::string& extra, float timer, const std::string& powerUP) {
    return level(16, kLured, 40, nemici, extra, timer, powerUP);
  };
  const double base = difficultyOf(lured("", "", 0.f, ""));
  struct Case {
    const char* name;
    levels::JSLevel alone, withPowerUp;
  } cases[] = {
      {"bunny", lured("B-5", "", 0.f, ""), lured("B-5", "", 0.f, "PK")},
      {"zoe", lured("Z-9", "", 0.f, ""), lured("Z-9", "", 0.f, "PK")},
      {"elephant", lured("E-4", "", 0.f, ""), lured("E-4", "", 0.f, "PK")},
      {"timer", lured("", "", 6.f, ""), lured("", "", 6.f, "PT")},
      {"night", lured("", "LOFF", 0.f, ""), lured("", "LOFF", 0.f, "PL")},
  };
  double hardestAlone = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double alone = difficultyOf(c.alone), helped = difficultyOf(c.withPowerUp);
    EXPECT_GT(alone, base);
    EXPECT_LT(helped, alone);
    EXPECT_GT(helped, base);
    hardestAlone = std::max(hardestAlone, alone);
  }
  const double all = difficultyOf(lured("B-5,Z-9", "LOFF", 6.f, ""));
  EXPECT_GT(all, hardestAlone) << "hazards add up";
  EXPECT_LE(all, 10.0);
  // A power-up that does not answer the hazard takes nothing back.
  EXPECT_EQ(difficultyOf(lured("", "", 6.f, "PK-PL")), difficultyOf(lured("", "", 6.f, "")));
  // The weight power-up helps on any board where the naive walk loses.
  EXPECT_LT(difficultyOf(lured("", "", 0.f, "PP")), base);
}

TEST(Difficulty, AShorterTimerAndABiggerBoardAreHarder) {
  double previous = -1;
  for (float timer : {0.f, 20.f, 10.f, 6.f, 3.f}) {
    const double d = difficultyOf(level(16, kLured, 40, "", "", timer));
    EXPECT_GT(d, previous) << timer;
    previous = d;
  }
  EXPECT_EQ(levelstool::timerPressure(4, 0.f), 0.0) << "no timer";
  EXPECT_EQ(levelstool::timerPressure(4, 1.f), 1.0) << "never more than all the stars";
  EXPECT_LT(levelstool::nightPressure(3), levelstool::nightPressure(5));
  EXPECT_LT(levelstool::nightPressure(5), levelstool::nightPressure(7));

  // Boards whose first row and last column weigh 1 and the rest 2, with energy to spare for any
  // detour: the naive walk takes the cheapest way along the edge, and only the size is left.
  previous = -1;
  for (int side : {3, 5, 7}) {
    std::string codes = "S-V-0";
    for (int t = 1; t < side * side - 1; ++t) codes += t < side || t % side == side - 1 ? ",V-1" : ",V-2";
    codes += ",D-V-1";
    const double d = difficultyOf(level(side * side, codes, 200));
    if (side == 3) {
      EXPECT_EQ(d, 0.0);
    }
    EXPECT_GT(d, previous) << side;
    EXPECT_LE(d, 1.0) << side;
    previous = d;
  }
}

class StatsCommand : public testing::Test {
 protected:
  void SetUp() override { dir_ = tool_test::freshTestFolder(); }
  std::string file(const std::string& text) { return tool_test::writeFile(dir_, "levels.txt", text); }
  // The JSON lines of a run.
  static std::vector<json> lines(const tool_test::Run& r) {
    std::vector<json> out;
    std::istringstream in(r.out);
    for (std::string l; std::getline(in, l);) out.push_back(json::parse(l));
    return out;
  }
  tool_test::fs::path dir_;
};

TEST_F(StatsCommand, ReportsTheFiguresOfEveryLevelAgreeingWithSolve) {
  const std::string path = file(record(1, 9, "S-V-0,V-1,V-1,V-3,V-4,V-1,V-3,V-3,D-V-1", "\"bonusDifficolta\":50") +
                                "\n" +
                                record(2, 9, "S-V-0,V-1,N-0,V-5,N-0,V-9,V-5,V-5,D-V-1",
                                       "\"bonusDifficolta\":25,\"nemici\":\"B-7\",\"timeToMove\":4"));
  const auto r = run({"stats", path});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto j = lines(r);
  ASSERT_EQ(j.size(), 2u);
  for (int n = 1; n <= 2; ++n) {
    const json& s = j[static_cast<std::size_t>(n - 1)];
    const json solved = json::parse(run({"solve", path, std::to_string(n)}).out);
    EXPECT_EQ(s["level"], n);
    EXPECT_EQ(s["size"], 9);
    EXPECT_EQ(s["seeds"], 1) << "no random tiles, one board";
    EXPECT_EQ(s["cheapest"], solved["cheapest"]);
    EXPECT_EQ(s["energy"], solved["energiaIniziale"]);
  }
  EXPECT_EQ(j[0]["features"], json::array());
  EXPECT_EQ(j[0]["bonus"], 50);
  EXPECT_EQ(j[0]["greedyExcess"], 0);
  EXPECT_EQ(j[0]["greedyStars"], 3);
  EXPECT_EQ(j[0]["lookaheadStars"], 3);
  EXPECT_TRUE(j[0]["enemyStars"].is_null()) << "no enemies, no matches among them";
  EXPECT_EQ(j[0]["hazard"], 0);
  EXPECT_EQ(j[0]["difficulty"], 0) << "the naive walk is the best one, there is no lure and the board is the smallest";

  EXPECT_EQ(j[1]["features"], (json{"holes", "bunny", "timer"}));
  EXPECT_EQ(j[1]["bonus"], 25);
  EXPECT_TRUE(j[1]["greedyExcess"].is_null()) << "the walk is trapped in the pocket";
  EXPECT_EQ(j[1]["greedyStuck"], 1);
  EXPECT_EQ(j[1]["greedyStars"], 0);
  EXPECT_EQ(j[1]["lookaheadStars"], 3) << "one tile ahead shows the pocket for what it is";
  // A stuck walk misses every star and has no excess to speak of.
  EXPECT_GE(j[1]["plan"].get<double>(), 0.6);
  ASSERT_TRUE(j[1]["enemyStars"].is_number());
  EXPECT_LT(j[1]["enemyStars"].get<double>(), 3.0) << "the bunny stands on the only way";
  // A 4 s timer on a 3x3 board: 3 s of thinking a move, three quarters of the stars at stake.
  EXPECT_GE(j[1]["hazard"].get<double>(), 0.75);
  EXPECT_LE(j[1]["hazard"].get<double>(), 1.0);
  EXPECT_GE(j[1]["difficulty"].get<double>(), 10.0 * (0.5 * 0.6 + 0.4 * 0.75) - 0.01);
  EXPECT_LE(j[1]["difficulty"].get<double>(), 10.0);
}

TEST_F(StatsCommand, MisledIsHarderThanOptimalAndTrappedHarderStill) {
  // Energy enough (three times the cheapest cost) for the misled walk to finish with a star.
  const std::string path = file(record(1, 9, "S-V-0,V-1,V-1,V-3,V-4,V-1,V-3,V-3,D-V-1", "\"bonusDifficolta\":200") +
                                "\n" +
                                record(2, 9, "S-V-0,V-1,V-9,V-2,V-9,V-9,V-2,V-2,D-V-1", "\"bonusDifficolta\":200") +
                                "\n" +
                                record(3, 9, "S-V-0,V-1,N-0,V-5,N-0,V-9,V-5,V-5,D-V-1", "\"bonusDifficolta\":200"));
  const auto j = lines(run({"stats", path}));
  ASSERT_EQ(j.size(), 3u);
  EXPECT_EQ(j[1]["greedyExcess"], 20 - 7);
  EXPECT_EQ(j[1]["greedyStars"], 1);
  EXPECT_LT(j[0]["difficulty"].get<double>(), j[1]["difficulty"].get<double>());
  EXPECT_LT(j[1]["difficulty"].get<double>(), j[2]["difficulty"].get<double>());
}

TEST_F(StatsCommand, AveragesARandomLevelOverTheSeedsSolveUses) {
  const std::string path = file(record(1, 9, "S-V-0,R-1-10,R-1-10,R-1-10,V-5,R-1-10,R-1-10,R-1-10,D-V-1"));
  for (int k : {1, 3, 7}) {
    const auto r = run({"stats", path, "--seeds", std::to_string(k)});
    ASSERT_EQ(r.status, 0) << r.err;
    const json s = lines(r).at(0);
    EXPECT_EQ(s["seeds"], k);
    EXPECT_EQ(s["features"], json{"random"});
    double sum = 0;
    for (int seed = 0; seed < k; ++seed)
      sum += json::parse(run({"solve", path, "1", "--seed", std::to_string(seed)}).out)["cheapest"].get<double>();
    EXPECT_NEAR(s["cheapest"].get<double>(), sum / k, 0.005) << k;
  }
  // Five seeds when none are asked for.
  EXPECT_EQ(lines(run({"stats", path})).at(0)["seeds"], 5);
}

TEST_F(StatsCommand, ReportsLevelsItCannotMeasureAndGoesOn) {
  const std::string path = file(record(1, 4, "S-V-0,N-0,N-0,D-V-1") + "\n" + "not json" + "\n" +
                                record(3, 4, "S-V-0,V-1,V-1,D-V-1") + "\n" + record(4, 9, "S-V-0,V-1,V-1,V-1,D-V-1"));
  const auto r = run({"stats", path});
  EXPECT_EQ(r.status, 1);
  const auto j = lines(r);
  ASSERT_EQ(j.size(), 1u);
  EXPECT_EQ(j[0]["level"], 3);
  const auto err = r.errLines();
  ASSERT_EQ(err.size(), 3u) << r.err;
  EXPECT_EQ(err[0].rfind(path + ":1: the destination", 0), 0u) << err[0];
  EXPECT_EQ(err[1].rfind(path + ":2: ", 0), 0u) << err[1];
  EXPECT_EQ(err[2].rfind(path + ":4: there is no board", 0), 0u) << err[2];
}

TEST_F(StatsCommand, RejectsCommandLinesItCannotRun) {
  const std::string path = file(record(1, 4, "S-V-0,V-1,V-1,D-V-1"));
  const std::vector<std::vector<std::string>> bad = {
      {"stats"}, {"stats", path, path}, {"stats", path, "--seeds"}, {"stats", path, "--seeds", "0"},
      {"stats", path, "--seeds", "x"}, {"stats", path, "--seed", "1"}};
  for (const auto& args : bad) {
    const auto r = run(args);
    EXPECT_EQ(r.status, 2) << args.back();
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
  }
  EXPECT_EQ(run({"stats", (dir_ / "missing.txt").string()}).status, 1);
}

}  // namespace
