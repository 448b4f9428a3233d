// The level tool's reading of a record: the game's board built from the codes (the rules themselves
// are tested on the model in tests/levels/BoardModelTest.cpp), drawn from the seed, and the notes
// that tell the record's author what is wrong.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Random.h"
#include "lib/BoardFromCodes.h"
#include "levels/CheapestPath.h"
#include "levels/JSLevel.h"

using levels::JSLevel;
using levelstool::buildBoard;

namespace {

JSLevel levelOf(int dimensione, const std::string& piastrelle) {
  JSLevel lv;
  lv.level = 1;
  lv.dimensione = dimensione;
  lv.piastrelle = piastrelle;
  return lv;
}

TEST(BoardFromCodes, RandomCodesDrawFromOneGeneratorSeededWithTheSeed) {
  const JSLevel lv = levelOf(9, "S-V-0,R-1-100,N-0,R-1-100,R-a-9,D-R-1-100,F-S-R-1-100,V-2,R-20-30,R-1-100");
  for (std::uint64_t seed : {0u, 1u, 77u}) {
    const auto b = buildBoard(lv, seed);
    ASSERT_TRUE(b.usable());
    EXPECT_EQ(b.draws, 5) << "tiles 1, 3, 5, 6 and 8";
    // The game's board setup draws from its world's generator, seeded the same way.
    engine::Random game(seed);
    EXPECT_EQ(b.model.tile(1).weight, game.range(1, 100)) << seed;
    EXPECT_EQ(b.model.tile(3).weight, game.range(1, 100)) << seed;
    EXPECT_EQ(b.model.tile(5).weight, game.range(1, 100)) << seed;
    EXPECT_EQ(b.model.tile(6).weight, game.range(1, 100)) << seed;
    EXPECT_EQ(b.model.tile(8).weight, game.range(20, 30)) << seed;
    EXPECT_EQ(buildBoard(lv, seed).graph().weights, b.graph().weights) << "the same seed, the same board";
  }
  EXPECT_NE(buildBoard(lv, 0).graph().weights, buildBoard(lv, 1).graph().weights);
  EXPECT_EQ(buildBoard(levelOf(4, "S-V-0,V-1,R-x-4,D-V-1"), 0).draws, 0);
}

// The board walks from the solver's start to its destination whatever the record says of them; that
// a start is missing or doubled is the game's reason to refuse the record (levels::problemiCostruzione,
// which the check reports), not a note of the board, or the check would say it twice.
TEST(BoardFromCodes, StartsAndDestinationsMissingOrTooManyLeaveTheSolversRolesAndNoNote) {
  struct Case {
    const char* codes;
    int start, destination;
  } cases[] = {
      {"S-V-0,V-1,V-1,D-V-1", 0, 3},
      {"V-1,S-V-0,S-V-0,D-V-1", 2, 3},  // the last start
      {"S-V-0,D-V-1,D-V-1,V-1", 0, 2},  // several destinations are allowed
      {"V-1,V-1,V-1,V-1", 0, 0},        // tile 0 for both
      {"V-1,D-V-1,V-1,V-1,S-V-0", 0, 1},  // the fifth code is not a tile of four
  };
  for (const Case& c : cases) {
    const auto b = buildBoard(levelOf(4, c.codes), 0);
    EXPECT_TRUE(b.usable()) << c.codes;
    EXPECT_EQ(b.model.start(), c.start) << c.codes;
    EXPECT_EQ(b.model.destination(), c.destination) << c.codes;
    EXPECT_EQ(b.notes, std::vector<std::string>{}) << c.codes;
  }
}

TEST(BoardFromCodes, NoBoardWithoutATileCountTheGameBuildsOrACodeForEveryTile) {
  struct Case {
    int dimensione;
    const char* codes;
    const char* noBoard;
  } cases[] = {
      {0, "", "dimensione is 0, not a tile count from 1 to 1048576"},
      {-4, "S-V-0,V-1,V-1,D-V-1", "dimensione is -4, not a tile count from 1 to 1048576"},
      {1048577, "S-V-0,D-V-1", "dimensione is 1048577, not a tile count from 1 to 1048576"},
      {9, "S-V-0,V-1,V-1,D-V-1", "piastrelle has 4 codes for 9 tiles"},
      {8, "S-V-0,V-1,V-1,D-V-1", "piastrelle has 4 codes for 8 tiles"},
      {4, "", "piastrelle has 0 codes for 4 tiles"},
  };
  for (const Case& c : cases) {
    const auto b = buildBoard(levelOf(c.dimensione, c.codes), 0);
    EXPECT_FALSE(b.usable()) << c.dimensione << " " << c.codes;
    EXPECT_EQ(b.tiles(), 0);
    EXPECT_EQ(b.noBoard, c.noBoard) << c.dimensione << " " << c.codes;
    EXPECT_NE(std::find(b.notes.begin(), b.notes.end(), c.noBoard), b.notes.end()) << "the reason is a note too";
  }
}

// The game plays a tile count that is not a square in rows of the next whole side; the tool builds
// the same board and says that the record is not the square it is meant to be.
TEST(BoardFromCodes, ACountThatIsNotASquareIsBuiltInShortRowsWithANote) {
  struct Case {
    int dimensione;
    const char* note;
    int side;
  } cases[] = {
      {5, "dimensione is 5, not a perfect square: the game lays the tiles out in rows of 3, the last of them with 2", 3},
      {6, "dimensione is 6, not a perfect square: the game lays the tiles out in 2 rows of 3", 3},
      {2, "dimensione is 2, not a perfect square: the game lays the tiles out in 1 row of 2", 2},
      {11, "dimensione is 11, not a perfect square: the game lays the tiles out in rows of 4, the last of them with 3", 4},
  };
  for (const Case& c : cases) {
    std::string codes = "S-V-0";
    for (int t = 1; t < c.dimensione - 1; ++t) codes += ",V-1";
    codes += ",D-V-1";
    const auto b = buildBoard(levelOf(c.dimensione, codes), 0);
    ASSERT_TRUE(b.usable()) << c.dimensione;
    EXPECT_EQ(b.tiles(), c.dimensione);
    EXPECT_EQ(b.side(), c.side);
    EXPECT_EQ(b.notes, std::vector<std::string>{c.note});
    EXPECT_EQ(b.noBoard, "");
  }
  // 0 1 2 over 3 4: the destination is reached below the start.
  const auto b = buildBoard(levelOf(5, "S-V-0,V-9,V-9,V-1,D-V-1"), 0);
  EXPECT_EQ(levels::findCheapestPath(b.graph()).cost, 2);
}

}  // namespace
