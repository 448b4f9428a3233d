#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/Random.h"
#include "lib/BoardFromCodes.h"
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

using Links = std::array<int, 4>;  // AVANTI, DIETRO, SINISTRA, DESTRA

// On a 3x3 board tile i is in row i / 3 and column i % 3: AVANTI is the next column, DESTRA the next
// row. Each case looks at one tile's slots.
TEST(BoardFromCodes, TilesLinkToTheirGridNeighboursExceptHolesAndForcedSides) {
  const std::string free9 = "S-V-0,V-1,V-1,V-1,V-1,V-1,V-1,V-1,D-V-1";
  struct Case {
    const char* name;
    std::string codes;
    int tile;
    Links links;
  } cases[] = {
      {"the centre has all four", free9, 4, {5, 3, 1, 7}},
      {"top right corner: no next column, no row above", free9, 2, {-1, 1, -1, 5}},
      {"bottom left corner: no previous column, no row below", free9, 6, {7, -1, 3, -1}},
      {"a hole has no links", "S-V-0,N-0,V-1,V-1,V-1,V-1,V-1,V-1,D-V-1", 1, {-1, -1, -1, -1}},
      {"nothing links to a hole", "S-V-0,N-0,V-1,V-1,V-1,V-1,V-1,V-1,D-V-1", 4, {5, 3, -1, 7}},
      {"a forced tile keeps only its direction", "S-V-0,V-1,V-1,V-1,F-DX-V-1,V-1,V-1,V-1,D-V-1", 4, {-1, -1, -1, 7}},
      {"a forced tile is still entered from its neighbours", "S-V-0,V-1,V-1,V-1,F-DX-V-1,V-1,V-1,V-1,D-V-1", 3,
       {4, -1, 0, 6}},
      {"forced backward", "S-V-0,V-1,V-1,V-1,F-G-V-1,V-1,V-1,V-1,D-V-1", 4, {-1, 3, -1, -1}},
      {"forced left on the top row goes nowhere", "S-V-0,F-SX-V-1,V-1,V-1,V-1,V-1,V-1,V-1,D-V-1", 1, {-1, -1, -1, -1}},
      {"forced towards a hole goes nowhere", "S-V-0,V-1,V-1,V-1,F-S-V-1,N-0,V-1,V-1,D-V-1", 4, {-1, -1, -1, -1}},
      {"an unknown direction forces nothing", "S-V-0,V-1,V-1,V-1,F-UP-V-1,V-1,V-1,V-1,D-V-1", 4, {5, 3, 1, 7}},
      {"the start and the destination link like any tile", "V-1,V-1,V-1,V-1,F-SX-S-V-0,V-1,V-1,V-1,D-V-1", 4,
       {-1, -1, 1, -1}},
  };
  for (const auto& c : cases) {
    const auto b = buildBoard(levelOf(9, c.codes), 0);
    ASSERT_TRUE(b.usable()) << c.name;
    EXPECT_EQ(b.side, 3) << c.name;
    EXPECT_EQ(b.graph.links[static_cast<std::size_t>(c.tile)], c.links) << c.name;
  }
}

TEST(BoardFromCodes, WeightsComeFromTheCodesWithTheStartFreeAndHolesHeavy) {
  // Extra codes past dimensione are not tiles.
  const auto b = buildBoard(levelOf(9, "S-V-7,D-V-5,N-0,F-DX-V-3,V-x,Q-4,F-S-D-V-12,V-0,V-2147483647,V-9"), 0);
  ASSERT_TRUE(b.usable());
  EXPECT_EQ(b.graph.weights, (std::vector<std::int32_t>{0, 5, 1000, 3, 0, 0, 12, 0, 2147483647}));
  EXPECT_EQ(b.codes.size(), 10u);
}

TEST(BoardFromCodes, TheLastStartAndTheLastDestinationAreTheSolversOrTileZero) {
  struct Case {
    const char* codes;
    int start, destination;
    std::vector<std::string> notes;  // the beginning of each note
  } cases[] = {
      {"S-V-0,V-1,V-1,D-V-1", 0, 3, {}},
      {"V-1,S-V-0,S-V-0,D-V-1", 2, 3, {"2 start tiles (1, 2)"}},
      {"S-V-0,D-V-1,D-V-1,V-1", 0, 2, {}},
      {"V-1,V-1,V-1,V-1", 0, 0, {"no start tile", "no destination tile"}},
      {"V-1,D-V-1,V-1,V-1,S-V-0", 0, 1, {"no start tile"}},  // the fifth code is not a tile of four
  };
  for (const auto& c : cases) {
    const auto b = buildBoard(levelOf(4, c.codes), 0);
    ASSERT_TRUE(b.usable()) << c.codes;
    EXPECT_EQ(b.graph.start, c.start) << c.codes;
    EXPECT_EQ(b.graph.destination, c.destination) << c.codes;
    ASSERT_EQ(b.notes.size(), c.notes.size()) << c.codes;
    for (std::size_t i = 0; i < c.notes.size(); ++i)
      EXPECT_EQ(b.notes[i].rfind(c.notes[i], 0), 0u) << c.codes << ": " << b.notes[i];
  }
}

TEST(BoardFromCodes, RandomCodesDrawInTileOrderFromOneGeneratorSeededWithTheSeed) {
  // Holes, a random code that does not read and codes past dimensione draw nothing; prefixes do not
  // stop a draw.
  const JSLevel lv = levelOf(9, "S-V-0,R-1-100,N-0,R-1-100,R-a-9,D-R-1-100,F-S-R-1-100,V-2,R-20-30,R-1-100");
  for (std::uint64_t seed : {0u, 1u, 77u}) {
    const auto b = buildBoard(lv, seed);
    ASSERT_TRUE(b.usable());
    EXPECT_EQ(b.drawn, (std::vector<int>{1, 3, 5, 6, 8})) << seed;
    engine::Random game(seed);
    const auto& w = b.graph.weights;
    EXPECT_EQ(w[1], game.range(1, 100)) << seed;
    EXPECT_EQ(w[3], game.range(1, 100)) << seed;
    EXPECT_EQ(w[5], game.range(1, 100)) << seed;
    EXPECT_EQ(w[6], game.range(1, 100)) << seed;
    EXPECT_EQ(w[8], game.range(20, 30)) << seed;
    EXPECT_EQ(w[4], 0) << "a random code with a bad number weighs 0";
    EXPECT_EQ(buildBoard(lv, seed).graph.weights, w) << "the same seed, the same board";
  }
  EXPECT_NE(buildBoard(lv, 0).graph.weights, buildBoard(lv, 1).graph.weights);
}

TEST(BoardFromCodes, NoBoardWithoutASquareDimensioneOrACodeForEveryTile) {
  struct Case {
    int dimensione;
    const char* codes;
    const char* note;
  } cases[] = {
      {5, "S-V-0,V-1,V-1,D-V-1,V-1", "dimensione is 5, not a positive perfect square"},
      {0, "", "dimensione is 0, not a positive perfect square"},
      {8, "S-V-0,V-1,V-1,D-V-1", "dimensione is 8, not a positive perfect square; piastrelle has 4 codes for 8 tiles"},
      {-4, "S-V-0,V-1,V-1,D-V-1", "dimensione is -4, not a positive perfect square"},
      {9, "S-V-0,V-1,V-1,D-V-1", "piastrelle has 4 codes for 9 tiles"},
      {4, "", "piastrelle has 0 codes for 4 tiles"},
  };
  for (const auto& c : cases) {
    const auto b = buildBoard(levelOf(c.dimensione, c.codes), 0);
    EXPECT_FALSE(b.usable()) << c.dimensione << " " << c.codes;
    EXPECT_EQ(b.tiles(), 0);
    EXPECT_EQ(b.noBoard, c.note) << c.dimensione << " " << c.codes;
  }
}

}  // namespace
