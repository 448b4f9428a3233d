/*
 * Gives the level checker texts with known defects and compares the line number and reason of each
 * problem it reports. The table and the mixed text call checkText on a string; the last two tests
 * write a file and run the check command, which adds the exit status and the two output streams.
 * record() puts together one JSON line from a level number, a tile count, the tile codes and
 * optional further members, so a case can break one part and leave the rest sound, often starting
 * from the board kGood.
 */
#include <gtest/gtest.h>

#include "ToolTestSupport.h"
#include "lib/LevelCheck.h"

using levelstool::checkText;
using tool_test::record;

namespace {

// A sound 2x2 board: tile 0 | tile 1 over tile 2 | tile 3.
const std::string kGood = "S-V-0,V-1,V-1,D-V-5";

// Each text has exactly one problem, on the line given; the reason must say what it is.
TEST(LevelCheck, FindsEachKindOfProblemAndOnlyThatOne) {
  // Some rows rest on arithmetic. With tile 1 a hole, the only way on the 2x2 board is through
  // tile 2, so the cheapest cost is 1000000000 + 1000000001 = 2000000001; a bonus of 20 percent
  // lifts the energy to about 2400000001, above the 32-bit limit of 2147483647. In the
  // R-1-2000000000 row the heaviest draw is 1999999999, as the upper number itself is not drawn,
  // and the destination's 1 brings the cost to 2000000000. The size 1025 * 1025 is the first
  // square past the limit, which is 1024 * 1024.
  struct Case {
    std::string text;
    // Counted from 1. Two records followed by a line feed expect 3, because the empty piece after
    // that line feed counts as a line of its own.
    int line;
    // Searched for anywhere in the message, so a row can leave out the front of it, as the one for
    // "+2" does with its tile and code.
    std::string reason;  // a part of the reason
  } cases[] = {
      // The line must be a record.
      {"{oops", 1, "the line is not valid JSON"},
      {"", 1, "the line is empty"},
      {"[1,2]", 1, "the line is not a JSON object"},
      {"{\"dimensione\":\"4\",\"piastrelle\":\"" + kGood + "\"}", 1, "member \"dimensione\" must be a whole number"},
      {record(1, 4, kGood) + "\n" + record(2, 4, kGood) + "\n", 3, "the levels text must not end with a line feed"},
      {record(1, 4, kGood) + "\n" + record(3, 4, kGood), 2, "the record says level 3 on line 2"},
      {"{\"dimensione\":4,\"piastrelle\":\"" + kGood + "\"}", 1, "the record says level 0 on line 1"},
      // The board.
      // The game plays 5 tiles as 0 1 2 over 3 4, but the levels are meant to be squares.
      {record(1, 5, kGood + ",V-1"), 1,
       "dimensione is 5, not a perfect square: the game lays the tiles out in rows of 3, the last of them with 2"},
      {record(1, 0, ""), 1, "dimensione is 0, not a tile count from 1 to 1048576"},
      {record(1, -4, kGood), 1, "dimensione is -4, not a tile count from 1 to 1048576"},
      {record(1, 9, kGood + ",V-1,V-1,V-1,V-1"), 1, "piastrelle has 8 codes for 9 tiles"},
      {record(1, 4, "V-1,V-1,V-1,D-V-5"), 1, "no tile is the start"},
      {record(1, 4, "V-1,V-1,V-1,D-V-5,S-V-0"), 1, "no tile is the start"},  // the fifth code is no tile
      {record(1, 4, "S-V-0,S-V-0,V-1,D-V-5"), 1, "2 tiles are the start (0, 1); a board has one"},
      {record(1, 4, "S-V-0,V-1,V-1,V-5"), 1, "no tile is the destination"},
      {record(1, 4, "D-S-V-0,V-1,V-1,V-1"), 1, "tile 0 is both the start and a destination"},
      {record(1, 1025 * 1025, kGood), 1, "dimensione is 1050625, not a tile count from 1 to 1048576"},
      // The starting energy, for the draws of any seed.
      {record(1, 4, "S-V-0,N-0,V-1000000000,D-V-1000000001", "\"bonusDifficolta\":20"), 1,
       "the starting energy does not fit a 32-bit integer: the cheapest way costs up to 2000000001"},
      {record(1, 4, "S-V-0,N-0,R-1-2000000000,D-V-1", "\"bonusDifficolta\":20"), 1,
       "the cheapest way costs up to 2000000000 with every random tile at its heaviest"},
      {record(1, 4, kGood, "\"bonusDifficolta\":1e40"), 1, "member \"bonusDifficolta\" is out of range"},
      {record(1, 4, kGood, "\"bonusDifficolta\":-10"), 1, "bonusDifficolta is -10, below 0"},
      {record(1, 4, "S-V-0,N-0,N-0,D-V-5"), 1, "the destination (tile 3) cannot be reached from the start (tile 0)"},
      {record(1, 4, "S-V-0,F-G-V-1,F-SX-V-1,D-V-5"), 1, "the destination (tile 3) cannot be reached"},
      {record(1, 4, "S-V-0,D-N-0,V-1,V-1"), 1, "the destination (tile 1) cannot be reached"},
      // The codes.
      {record(1, 4, "S-V-0,V-x,V-1,D-V-5"), 1, "tile 1: code \"V-x\": \"x\" is not a decimal integer"},
      {record(1, 4, "S-V-0,R-1-b,V-1,D-V-5"), 1, "tile 1: code \"R-1-b\": \"b\" is not a decimal integer"},
      {record(1, 4, "S-V-0,V-+2,V-1,D-V-5"), 1, "\"+2\" is not a decimal integer"},
      {record(1, 4, "S-V-0,V-1,V-1,D-V-99999999999"), 1, "\"99999999999\" is not a decimal integer"},
      {record(1, 4, "S-V-0,R-1,V-1,D-V-5"), 1, "tile 1: code \"R-1\": a number is missing"},
      {record(1, 4, kGood + ",V-y"), 1, "tile 4: code \"V-y\": \"y\" is not a decimal integer"},  // past the tiles too
      {record(1, 4, "S-V-0,F-UP-V-1,V-1,D-V-5"), 1, "tile 1: code \"F-UP-V-1\": the forced direction is none of"},
      {record(1, 4, "S-V-0,Q-4,V-1,D-V-5"), 1, "tile 1: code \"Q-4\": \"Q\" is none of R, N, D, V, S, F"},
      {record(1, 4, "S-V-0,v-4,V-1,D-V-5"), 1, "\"v\" is none of R, N, D, V, S, F"},
      {record(1, 4, "S-V-0,V-1,V-1,D-X-5"), 1, "tile 3: code \"D-X-5\": \"X\" is none of"},
      {record(1, 4, "S-V-0,,V-1,D-V-5"), 1, "tile 1: code \"\": there is no weight rule"},
      // Enemies.
      {record(1, 4, kGood, "\"nemici\":\"B-1,X-2\""), 1, "enemy \"X-2\": the kind is none of B, Z, E"},
      {record(1, 4, kGood, "\"nemici\":\"Z-4\""), 1, "enemy \"Z-4\": tile 4 is not below dimensione 4"},
      {record(1, 4, "S-V-0,N-0,V-1,D-V-5", "\"nemici\":\"E-1\""), 1, "enemy \"E-1\": tile 1 is a hole"},
      {record(1, 4, kGood, "\"nemici\":\"B-x\""), 1, "enemy \"B-x\": the tile \"x\" is not a decimal integer"},
      {record(1, 4, kGood, "\"nemici\":\"B-+1\""), 1, "the tile \"+1\" is not a decimal integer"},
      {record(1, 4, kGood, "\"nemici\":\"B2\""), 1, "enemy \"B2\": not KIND-TILE"},
      {record(1, 4, kGood, "\"nemici\":\"B--1\""), 1, "enemy \"B--1\": not KIND-TILE"},
      {record(1, 4, kGood, "\"nemici\":\"B-1,,Z-2\""), 1, "enemy \"\": not KIND-TILE"},
      // Power-ups.
      {record(1, 4, kGood, "\"powerUP\":\"PT-PX\""), 1, "power-up \"PX\" is none of PT, PK, PL, PP"},
      {record(1, 4, kGood, "\"powerUP\":\"pk\""), 1, "power-up \"pk\" is none of"},
      {record(1, 4, kGood, "\"powerUP\":\"PT--PK\""), 1, "power-up \"\" is none of"},
  };
  for (const auto& c : cases) {
    const auto problems = checkText(c.text);
    // ASSERT ends the whole test at the first text with another count, which guards the reads of
    // problems[0] below. The message checks the size before quoting each reason, since the list
    // may be empty here.
    ASSERT_EQ(problems.size(), 1u) << c.text << (problems.empty() ? "" : "\n first: " + problems[0].reason)
                                   << (problems.size() > 1 ? "\n second: " + problems[1].reason : "");
    EXPECT_EQ(problems[0].line, c.line) << c.text;
    EXPECT_NE(problems[0].reason.find(c.reason), std::string::npos) << c.text << "\n reason: " << problems[0].reason;
  }
}

TEST(LevelCheck, ReportsEveryProblemOfEveryLineWithItsLine) {
  const std::string text = record(1, 4, kGood) + "\n" +
                           record(2, 4, "S-V-0,V-x,V-1,V-1", "\"nemici\":\"B-7\",\"powerUP\":\"PQ\"") + "\n" +
                           "{oops\n" + record(4, 4, kGood);
  const auto problems = checkText(text);
  std::vector<std::pair<int, std::string>> got;
  for (const auto& p : problems) got.emplace_back(p.line, p.reason.substr(0, 12));
  // The vectors compare in order, so this also fixes the sequence within a line: codes, board,
  // enemies, power-ups.
  EXPECT_EQ(got, (std::vector<std::pair<int, std::string>>{{2, "tile 1: code"},
                                                          {2, "no tile is t"},
                                                          {2, "enemy \"B-7\":"},
                                                          {2, "power-up \"PQ"},
                                                          {3, "the line is "}}));
}

// The check command takes a path, so each test gets a folder from SetUp before its body runs and
// writes its levels there.
class LevelCheckFile : public testing::Test {
 protected:
  void SetUp() override { dir_ = tool_test::freshTestFolder(); }
  tool_test::fs::path dir_;
};

TEST_F(LevelCheckFile, ACleanFilePasses) {
  const std::string path = tool_test::writeFile(
      dir_, "clean.txt",
      // Every kind of code, enemy and power-up, holes off the way, forced tiles on it, several
      // destinations, codes past the tiles, every member present or not.
      record(1, 4, "S-V-0,V-1,V-1,D-V-5") + "\n" +
          record(2, 9, "F-DX-S-V-0,N-0,D-V-3,R-1-10,F-S-V-2,V-1,F-SX-V-4,N,F-G-D-R-2-9,V-7",
                 "\"bonusDifficolta\":12.5,\"nemici\":\"B-3,Z-6,E-8\",\"extra\":\"A-LOFF\",\"timeToMove\":3,"
                 "\"powerUP\":\"PT-PK-PL-PP\"") +
          "\n" + record(3, 16, "S-V-0,V-1,V-1,V-1,V-1,V-1,V-1,V-1,V-1,V-1,V-1,V-1,V-1,V-1,V-1,F-S-D-V-5") + "\r");
  const auto r = tool_test::run({"check", path});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, path + ": 3 levels, no problems\n");
}

TEST_F(LevelCheckFile, ProblemsArePrintedOnePerLineAndFail) {
  const std::string path =
      tool_test::writeFile(dir_, "bad.txt", record(1, 4, kGood, "\"powerUP\":\"PX\"") + "\n" + record(2, 4, "S-V-0,V-1,V-1,V-1"));
  const auto r = tool_test::run({"check", path});
  // Problems in the levels give status 1; in the tests of the other commands, status 2 stands for
  // a command line that cannot be run.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // The whole error output is compared, so nothing may be added to the two problem lines, not even
  // a closing count.
  EXPECT_EQ(r.errLines(), (std::vector<std::string>{path + ":1: power-up \"PX\" is none of PT, PK, PL, PP",
                                                    path + ":2: no tile is the destination"}));
}

}  // namespace
