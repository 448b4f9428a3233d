// The level tool solves a level from its codes alone; the game solves the board its tiles linked
// by ray casts. For the same seed the two must give the same cost, path and starting energy.

#include <gtest/gtest.h>

#include "actors/Player.h"
#include "engine/Random.h"
#include "levels/BoardCheck.h"
#include "levels/BoardModel.h"
#include "levels/Dijst.h"
#include "levels/GameManager.h"
#include "levels/Piastrella.h"
#include "lib/LevelTool.h"
#include "scenes/MatchSimulation.h"

namespace {

levels::JSLevel randomLevel(engine::Random& r, int n) {
  const int start = r.range(0, n);
  int dest = r.range(0, n);
  std::string codes;
  for (int i = 0; i < n; ++i) {
    std::string code;
    if (i == start) code = "S-V-0";
    else if (r.range(0, 8) == 0 && i != dest) code = "N-0";
    else if (r.range(0, 3) == 0) code = "R-1-" + std::to_string(r.range(2, 12));
    else code = "V-" + std::to_string(r.range(0, 4));
    if (r.range(0, 7) == 0 && i != start) {
      static const char* dirs[] = {"S", "G", "DX", "SX"};
      code = std::string("F-") + dirs[r.range(0, 4)] + "-" + code;
    }
    if (i == dest && i != start) code = "D-" + code;
    if (i == dest && i == start) code = "D-S-V-0";
    codes += (i ? "," : "") + code;
  }
  return levels::JSLevel(1, n, codes, r.range(0, 40), 0.f, "", "", "");
}

// Plays `rounds` random levels of tiles(r) tiles through the game and solves them with the tool;
// returns how many had a way to compare.
template <class TileCount>
int compareOnRandomBoards(std::uint64_t generatorSeed, int rounds, TileCount tiles) {
  engine::Random r(generatorSeed);
  int compared = 0;
  for (int round = 0; round < rounds; ++round) {
    const levels::JSLevel lv = randomLevel(r, tiles(r));
    const std::uint64_t seed = static_cast<std::uint64_t>(r.range(0, 1000));
    const levelstool::Solution tool = levelstool::solveLevel(lv, seed);
    EXPECT_TRUE(tool.board.usable()) << lv.piastrelle;
    if (!tool.board.usable()) continue;

    scenes::SimOptions o;
    o.levelsText = lv.toJson();
    o.seed = seed;
    scenes::MatchSimulation sim(o);
    std::string error;
    // A record the game refuses (the start on the destination, no way there) never gets a board: the
    // game says the reason the check says.
    if (const std::vector<std::string> refused = levels::problemiCostruzione(lv); !refused.empty()) {
      EXPECT_FALSE(sim.load(error)) << lv.piastrelle;
      EXPECT_NE(error.find(refused.front()), std::string::npos) << error;
      continue;
    }
    EXPECT_TRUE(sim.load(error)) << error;
    if (!sim.gameManager()) continue;
    sim.wait(3.6);
    const auto& dijst = *sim.gameManager()->getComponent<levels::Dijst>();
    EXPECT_TRUE(dijst.calcolato) << lv.piastrelle;
    if (!dijst.calcolato) continue;
    for (int i = 0; i < lv.dimensione; ++i)
      EXPECT_EQ(sim.gameManager()->piastrellaAt(i)->pesoPiastrella, tool.board.model.tile(i).weight)
          << "round " << round << " tile " << i << ": " << lv.piastrelle;
    if (!tool.way.reachable()) {
      EXPECT_FALSE(dijst.raggiungibile) << lv.piastrelle;
      continue;
    }
    ++compared;
    EXPECT_EQ(dijst.lunghezzaPercorsoMinimo, tool.way.cost) << lv.piastrelle;
    std::vector<int> path;
    for (const auto& t : dijst.lstPiastrelleMinime) path.push_back(t->idPiastrella);
    EXPECT_EQ(path, tool.way.path) << lv.piastrelle;
    EXPECT_EQ(sim.player()->energiaIniziale, tool.energy.value_or(-1)) << lv.piastrelle;
  }
  return compared;
}

TEST(SolveAgreesWithTheGame, OnRandomBoardsWithHolesForcedTilesAndRandomWeights) {
  const int compared = compareOnRandomBoards(77, 60, [](engine::Random& r) {
    const int side = r.range(2, 7);
    return side * side;
  });
  EXPECT_GT(compared, 30) << "most random boards should be solvable, or the comparison says little";
}

// The game lays out a count that is not a square in rows of the next whole side, the last row short.
TEST(SolveAgreesWithTheGame, OnBoardsWhoseCountIsNotASquare) {
  const int compared = compareOnRandomBoards(78, 40, [](engine::Random& r) {
    for (;;) {
      const int n = r.range(2, 40);
      if (!levels::BoardGrid::of(n).square()) return n;
    }
  });
  EXPECT_GT(compared, 20) << "most random boards should be solvable, or the comparison says little";
}

}  // namespace
