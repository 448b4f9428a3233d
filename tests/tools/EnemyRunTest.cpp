// Matches played among the enemies on the game's board model: what each kind's moves cost a player
// who plans well, and how the enemies' choices follow the generator. What each kind does to the
// board is tested on the model in tests/levels/BoardModelTest.cpp.

#include <gtest/gtest.h>

#include "engine/Random.h"
#include "lib/BoardFromCodes.h"
#include "lib/EnemyRun.h"
#include "lib/LevelTool.h"

namespace {

levels::JSLevel level(int dimensione, const std::string& piastrelle, int bonus, const std::string& nemici) {
  return levels::JSLevel(1, dimensione, piastrelle, bonus, 0.f, nemici, "", "");
}

struct Played {
  levelstool::Solution solution;
  std::vector<levelstool::EnemyRun> runs;
  int threeStars = 0, lost = 0;
};

Played play(const levels::JSLevel& l, int runs, std::uint64_t seed = 1) {
  Played p;
  p.solution = levelstool::solveLevel(l, 0);
  EXPECT_TRUE(p.solution.energy) << l.toJson();
  if (!p.solution.energy) return p;
  const levels::MatchModel start = levelstool::startMatch(p.solution.board.model, l.nemici, *p.solution.energy);
  engine::Random rng(seed);
  for (int r = 0; r < runs; ++r) {
    p.runs.push_back(levelstool::playAmongEnemies(start, p.solution.t3, p.solution.t2, rng));
    p.threeStars += p.runs.back().stars == 3;
    p.lost += !p.runs.back().arrived;
  }
  return p;
}

// Boards are drawn as rows of 3: tile i sits in row i / 3; forward is the next tile of the row and
// right the tile of the next row.
//   corridor: 0 S  1    2        (4 and 6, 3 and 7 are holes: the only way is 0 1 2 5 8)
//             .    .    5
//             .    .    8 D
const char* const kCorridor = "S-V-0,V-1,V-1,N-0,N-0,V-1,N-0,N-0,D-V-1";
// Weight 1 everywhere: four equal ways of cost 4.
const char* const kOpen = "S-V-0,V-1,V-1,V-1,V-1,V-1,V-1,V-1,D-V-1";

TEST(EnemyRun, EachKindCostsWhatItsRuleSays) {
  struct Case {
    const char* name;
    int dimensione;
    const char* piastrelle;
    int bonus;
    const char* nemici;
    int threeStars, lost;  // of 40 matches; -1: some but not all
  } cases[] = {
      {"no enemy: the cheapest way every time", 9, kCorridor, 0, "", 40, 0},
      // Tile 6 has holes or the edge on every side: the bunny never leaves it and its +2 stays there.
      {"a bunny shut in a pocket costs nothing", 9, "S-V-0,V-1,V-1,N-0,N-0,V-1,V-5,N-0,D-V-1", 0, "B-6", 40, 0},
      // Zoe's drop on the centre doubles 1, 3, 5 and 7: every way now costs more than the energy.
      {"Zoe beside every way takes all the spare energy", 9, kOpen, 0, "Z-4", 0, 40},
      // Zoe's drop still costs the third star when there is energy to spare, but the level is won.
      {"Zoe with energy to spare costs a star", 9, kOpen, 200, "Z-4", 0, 0},
      // Whichever way it walks off tile 5, the tile falls and the destination is cut off.
      {"an elephant walking off the only way cuts it", 9, kCorridor, 200, "E-5", 0, 40},
      // On a 2x2 board a bunny beside the start either walks onto the destination, blocking it and
      // making it dearer, or out of the way: some matches keep three stars and some do not.
      {"a bunny that may or may not get in the way", 4, "S-V-0,V-1,V-1,D-V-1", 100, "B-1", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Played p = play(level(c.dimensione, c.piastrelle, c.bonus, c.nemici), 40);
    ASSERT_EQ(p.runs.size(), 40u);
    if (c.threeStars >= 0) {
      EXPECT_EQ(p.threeStars, c.threeStars);
    } else {
      EXPECT_GT(p.threeStars, 0);
      EXPECT_LT(p.threeStars, 40);
    }
    if (c.lost >= 0) {
      EXPECT_EQ(p.lost, c.lost);
    }
    for (const auto& r : p.runs) {
      EXPECT_EQ(r.arrived, r.stars > 0) << "a won match has at least one star";
      EXPECT_EQ(r.stars == 3, r.arrived && r.spent == p.solution.way.cost) << "three stars for the cheapest cost only";
      if (r.arrived) {
        EXPECT_LE(r.spent, *p.solution.energy);
      }
    }
  }
}

TEST(EnemyRun, WithoutEnemiesThePlayerWalksTheCheapestWayOnAnyBoard) {
  const char* board =
      "S-V-0,R-1-10,R-1-10,R-1-10,R-1-10,N-0,R-1-10,F-DX-R-1-10,R-1-10,R-1-10,R-1-10,N-0,R-1-10,R-1-10,R-1-10,D-R-1-10";
  for (std::uint64_t seed = 0; seed < 30; ++seed) {
    const levelstool::Solution s = levelstool::solveLevel(level(16, board, 20, ""), seed);
    ASSERT_TRUE(s.energy) << seed;
    engine::Random rng(seed);
    const auto r = levelstool::playAmongEnemies(levelstool::startMatch(s.board.model, "", *s.energy), s.t3, s.t2, rng);
    EXPECT_TRUE(r.arrived) << seed;
    EXPECT_EQ(r.spent, s.way.cost) << seed;
    EXPECT_EQ(r.moves, static_cast<int>(s.way.path.size())) << seed;
    EXPECT_EQ(r.stars, 3) << seed;
  }
}

TEST(EnemyRun, TheSameDrawsGiveTheSameMatches) {
  const auto l = level(16, "S-V-0,V-1,V-2,V-3,V-1,V-2,V-3,V-1,V-2,V-3,V-1,V-2,V-3,V-1,V-2,D-V-3", 30, "B-5,Z-10,E-6");
  const auto spent = [](const Played& p) {
    std::vector<std::int64_t> out;
    for (const auto& r : p.runs) out.push_back(r.spent * 10 + r.stars);
    return out;
  };
  EXPECT_EQ(spent(play(l, 20, 7)), spent(play(l, 20, 7)));
  EXPECT_NE(spent(play(l, 20, 7)), spent(play(l, 20, 8)));
}

// On a 2x2 board the player steps to tile 2 while the bunny dropped on 1 picks between tile 0 and
// the destination, in that order: the first draw of the match decides whether the way is free.
TEST(EnemyRun, EachEnemyPicksAmongItsFreeTilesWithTheGeneratorGiven) {
  const auto l = level(4, "S-V-0,V-1,V-1,D-V-1", 100, "B-1");
  const levelstool::Solution s = levelstool::solveLevel(l, 0);
  ASSERT_TRUE(s.energy);
  const levels::MatchModel start = levelstool::startMatch(s.board.model, l.nemici, *s.energy);
  ASSERT_EQ(start.enemies().size(), 1u);
  int free = 0, blocked = 0;
  for (std::uint64_t seed = 0; seed < 24; ++seed) {
    const bool toTileZero = engine::Random(seed).range(0, 2) == 0;
    engine::Random rng(seed);
    const auto r = levelstool::playAmongEnemies(start, s.t3, s.t2, rng);
    EXPECT_EQ(r.stars == 3, toTileZero) << seed;
    EXPECT_EQ(r.moves == 2, toTileZero) << seed;
    (toTileZero ? free : blocked) += 1;
  }
  EXPECT_GT(free, 0);
  EXPECT_GT(blocked, 0);
}

TEST(EnemyRun, AMatchStartsWithThePlayerOnTheStartAndTheEnemiesTheGameDrops) {
  // Corridor 0 1 2 / 5 / 8: tile 3 is a hole and tile 9 is past the board.
  const levelstool::BoardFromCodes b = levelstool::buildBoard(level(9, kCorridor, 0, ""), 0);
  const levels::MatchModel m = levelstool::startMatch(b.model, "B-1,Z-3,E-5,X-2,B-9", 7);
  EXPECT_EQ(m.player(), 0);
  EXPECT_EQ(m.energy(), 7);
  std::vector<int> tiles;
  for (const auto& e : m.enemies()) tiles.push_back(e.tile);
  EXPECT_EQ(tiles, (std::vector<int>{1, 5}));
  EXPECT_EQ(m.board().tile(1).weight, 3) << "the bunny has landed";
  EXPECT_TRUE(levelstool::startMatch(b.model, "", 7).enemies().empty());
}

}  // namespace
