// The reasons a level record cannot be played: the one judgement the start button, the board setup
// and the level tool's check share. How the start button and the check show them is tested with
// them (tests/progress/StartSceneTest.cpp, tests/tools/LevelCheckTest.cpp).

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "levels/BoardCheck.h"

using levels::JSLevel;
using levels::problemiCostruzione;

namespace {

JSLevel record(int dimensione, std::string codes, float bonus = 0.f) {
  JSLevel lv;
  lv.level = 1;
  lv.dimensione = dimensione;
  lv.piastrelle = std::move(codes);
  lv.bonusDifficolta = bonus;
  return lv;
}

// 2 x 2: tile 0 | tile 1 over tile 2 | tile 3. Every board below but the first is refused for exactly
// the reasons given, in that order.
TEST(BoardCheck, EachRecordIsRefusedForWhatIsWrongWithIt) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    JSLevel level;
    std::vector<std::string> reasons;
  } cases[] = {
      {"a sound board", record(4, "S-V-0,V-1,V-1,D-V-5", 20.f), {}},
      {"tile count", record(1048577, "S-V-0,D-V-1"), {"dimensione is 1048577, not a tile count from 1 to 1048576"}},
      {"no tiles", record(0, ""), {"dimensione is 0, not a tile count from 1 to 1048576"}},
      {"codes", record(4, "S-V-0,D-V-1"), {"piastrelle has 2 codes for 4 tiles"}},
      {"no codes at all", record(1, ""), {"piastrelle has 0 codes for 1 tiles"}},
      {"no start", record(4, "V-1,V-1,V-1,D-V-5"), {"no tile is the start"}},
      {"two starts", record(4, "S-V-0,S-V-0,V-1,D-V-5"), {"2 tiles are the start (0, 1); a board has one"}},
      {"no destination", record(4, "S-V-0,V-1,V-1,V-5"), {"no tile is the destination"}},
      // The character would land on the destination as it falls onto the start, before the match has
      // a referee: a match that never ends.
      {"the start is the destination",
       record(4, "D-S-V-0,V-1,V-1,V-1"),
       {"tile 0 is both the start and a destination: the match would end as the character lands"}},
      {"the start is one of the destinations",
       record(4, "D-S-V-0,V-1,V-1,D-V-1"),
       {"tile 0 is both the start and a destination: the match would end as the character lands"}},
      {"a hole in the way", record(4, "S-V-0,N-0,N-0,D-V-5"),
       {"the destination (tile 3) cannot be reached from the start (tile 0)"}},
      {"a forced tile in the way", record(4, "F-G-S-V-0,V-1,V-1,D-V-5"),
       {"the destination (tile 3) cannot be reached from the start (tile 0)"}},
      {"a negative bonus", record(4, "S-V-0,V-1,V-1,D-V-5", -10.f),
       {"bonusDifficolta is -10, below 0: the starting energy would not pay for the cheapest way itself"}},
      {"an endless bonus", record(4, "S-V-0,V-1,V-1,D-V-5", inf), {"bonusDifficolta is inf, not a finite number"}},
      {"not a number", record(4, "S-V-0,V-1,V-1,D-V-5", std::numeric_limits<float>::quiet_NaN()),
       {"bonusDifficolta is nan, not a finite number"}},
      {"everything about the roles at once", record(4, "S-V-0,D-S-V-0,V-1,V-1", -1.f),
       {"2 tiles are the start (0, 1); a board has one",
        "tile 1 is both the start and a destination: the match would end as the character lands",
        "bonusDifficolta is -1, below 0: the starting energy would not pay for the cheapest way itself"}},
      {"a bad bonus and no way", record(4, "S-V-0,N-0,N-0,D-V-5", -1.f),
       {"bonusDifficolta is -1, below 0: the starting energy would not pay for the cheapest way itself",
        "the destination (tile 3) cannot be reached from the start (tile 0)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(problemiCostruzione(c.level), c.reasons) << c.name;
}

TEST(BoardCheck, ListsOfTilesStayShortOnABigBoard) {
  std::string codes = "S-V-0";
  for (int t = 1; t < 99; ++t) codes += ",S-V-0";
  codes += ",D-V-1";
  EXPECT_EQ(problemiCostruzione(record(100, codes)),
            std::vector<std::string>{"99 tiles are the start (0, 1, 2, 3, 4, 5, 6, 7 and 91 more); a board has one"});
}

// The starting energy is the game's own float arithmetic (levels::startingEnergy): the largest
// float below 2^31 is 2^31 - 128, and 2^31 - 64 rounds up to 2^31 itself.
TEST(BoardCheck, AStartingEnergyThatDoesNotFit32BitsIsRefusedAtTheGamesOwnBoundary) {
  struct Case {
    const char* codes;
    float bonus;
    const char* reason;  // empty when the record is played
  } cases[] = {
      {"S-V-0,N-0,V-2147483583,D-V-0", 0.f, ""},
      {"S-V-0,N-0,V-2147483584,D-V-0", 0.f,
       "the starting energy does not fit a 32-bit integer: the cheapest way costs up to 2147483584 with every random "
       "tile at its heaviest, times 1 for bonusDifficolta 0"},
      {"S-V-0,N-0,V-1000000000,D-V-1000000001", 0.f, ""},
      {"S-V-0,N-0,V-1000000000,D-V-1000000001", 20.f,
       "the starting energy does not fit a 32-bit integer: the cheapest way costs up to 2000000001 with every random "
       "tile at its heaviest, times 1.2 for bonusDifficolta 20"},
      {"S-V-0,N-0,V-1,D-V-1", 1e30f,
       "the starting energy does not fit a 32-bit integer: the cheapest way costs up to 2 with every random tile at "
       "its heaviest, times 1e+28 for bonusDifficolta 1e+30"},
      {"S-V-0,N-0,V-0,D-V-0", 1e30f, ""},  // a way that costs nothing needs no energy, however large the bonus
      // Past 2^31 - 1 the solver reports no way at all; the check still knows the way is there.
      {"S-V-0,N-0,V-2000000000,D-V-2000000000", 0.f,
       "the starting energy does not fit a 32-bit integer: the cheapest way costs up to 4000000000 with every random "
       "tile at its heaviest, times 1 for bonusDifficolta 0"},
  };
  for (const Case& c : cases) {
    const auto reasons = problemiCostruzione(record(4, c.codes, c.bonus));
    if (*c.reason) EXPECT_EQ(reasons, std::vector<std::string>{c.reason}) << c.codes;
    else EXPECT_EQ(reasons, std::vector<std::string>{}) << c.codes;
  }
}

// Random codes draw from a to b - 1 at the board setup, so the check prices every random tile at its
// heaviest: a record is refused when some draw could overflow, however lucky a given seed is, and
// played when even the dearest draws fit. A random tile off the cheapest way changes nothing.
TEST(BoardCheck, RandomTilesAreJudgedAtTheirHeaviestDraw) {
  struct Case {
    const char* codes;
    float bonus;
    std::int64_t heaviestCost;  // 0 when the record is played
  } cases[] = {
      {"S-V-0,N-0,R-1-2147483584,D-V-0", 0.f, 0},           // at most 2147483583
      {"S-V-0,N-0,R-1-2147483585,D-V-0", 0.f, 2147483584},  // a draw of 1 would have fitted
      {"S-V-0,N-0,R-2000000000-2000000002,D-V-0", 8.f, 2000000001},
      {"S-V-0,N-0,R-2000000001-2000000001,D-V-0", 8.f, 2000000001},  // an empty range draws its start
      {"S-V-0,R-1-2147483647,V-9,D-V-0", 20.f, 0},  // the random tile is never on the cheapest way
      {"S-V-0,R-1-2000000000,R-1-2000000000,D-V-0", 20.f, 1999999999},
  };
  for (const Case& c : cases) {
    const auto reasons = problemiCostruzione(record(4, c.codes, c.bonus));
    if (c.heaviestCost == 0) {
      EXPECT_EQ(reasons, std::vector<std::string>{}) << c.codes;
      continue;
    }
    ASSERT_EQ(reasons.size(), 1u) << c.codes;
    EXPECT_EQ(reasons[0].rfind("the starting energy does not fit a 32-bit integer: the cheapest way costs up to " +
                                   std::to_string(c.heaviestCost) + " ",
                               0),
              0u)
        << reasons[0];
  }
}

// A code is read in one pass, but a record may still not ask for more than a level needs: codes
// past kMaxCodeLength characters and more enemies than the board can hold are refused before any
// tile is built. The bound is on the codes the board applies; codes past the tile count are ignored.
TEST(BoardCheck, WhatARecordMayAskIsBounded) {
  const std::string atLimit = std::string(levels::kMaxCodeLength - 3, 'x') + "V-5";  // an unknown first token
  ASSERT_EQ(atLimit.size(), levels::kMaxCodeLength);
  std::string nested;
  while (nested.size() + 2 + 3 <= levels::kMaxCodeLength) nested += "D-";
  nested += "V-5";
  const std::string prefixes(40000, 'D');
  const auto withEnemies = [](const char* codes, std::string nemici) {
    JSLevel lv = record(4, codes);
    lv.nemici = std::move(nemici);
    return lv;
  };
  std::string manyOnOne = "B-1";
  for (int i = 0; i < 5000; ++i) manyOnOne += ",B-1";
  struct Case {
    const char* name;
    JSLevel level;
    std::vector<std::string> reasons;
  } cases[] = {
      {"a code at the limit", record(4, "S-V-0,V-1," + atLimit + ",D-V-5"), {}},
      {"prefixes nested up to the limit", record(4, "S-V-0,V-1,V-1," + nested), {}},
      {"one character past it", record(4, "S-V-0,V-1,x" + atLimit + ",D-V-5"),
       {"the code of tile 2 is 65 characters long, more than 64"}},
      {"several codes past it", record(4, "S-V-0," + prefixes + ",V-1,D-" + prefixes),
       {"the codes of tiles 1, 3 are up to 40002 characters long, more than 64"}},
      {"a long code past the tile count is ignored", record(4, "S-V-0,V-1,V-1,D-V-5," + prefixes), {}},
      {"one enemy per tile", withEnemies("S-V-0,V-1,V-1,D-V-5", "B-1,Z-2,E-3"), {}},
      {"two on one tile", withEnemies("S-V-0,V-1,V-1,D-V-5", "B-1,Z-2,E-1"),
       {"tile 1 has more than one enemy; a board holds one enemy per tile"}},
      {"thousands on one tile", withEnemies("S-V-0,V-1,V-1,D-V-5", manyOnOne),
       {"nemici lists 5001 enemies for 4 tiles an enemy can stand on; a board holds one enemy per tile"}},
      // Holes hold no enemy, so they do not count among the tiles; an entry on a hole is still one
      // the record asks for.
      {"more entries than tiles that are no hole", withEnemies("S-V-0,N-0,V-1,D-V-5", "B-0,B-1,B-2,B-3"),
       {"nemici lists 4 enemies for 3 tiles an enemy can stand on; a board holds one enemy per tile"}},
      {"entries the game ignores share no tile", withEnemies("S-V-0,N-0,V-1,D-V-5", "B-1,B-1,X-2"), {}},
      {"shared tiles listed in order", withEnemies("S-V-0,V-1,V-1,D-V-5", "B-3,Z-2,B-2,E-3"),
       {"tiles 2, 3 have more than one enemy; a board holds one enemy per tile"}},
  };
  for (const Case& c : cases) EXPECT_EQ(problemiCostruzione(c.level), c.reasons) << c.name;
}

}  // namespace
