// The board's rules as the game and the level tool both apply them: the grid and its links, what
// the codes weigh, what each enemy does, a match's turns, and the energy and stars arithmetic.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Random.h"
#include "levels/BoardModel.h"

using levels::BoardGrid;
using levels::BoardModel;
using levels::EnemyKind;
using levels::JSLevel;
using levels::MatchModel;
using levels::VICINI;

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

JSLevel level(int dimensione, const std::string& piastrelle) {
  JSLevel lv;
  lv.level = 1;
  lv.dimensione = dimensione;
  lv.piastrelle = piastrelle;
  return lv;
}

// For boards without random codes: a draw would be a fault.
std::int32_t noDraw(std::int32_t from, std::int32_t) {
  ADD_FAILURE() << "nothing should be drawn";
  return from;
}

BoardModel board(int dimensione, const std::string& piastrelle) {
  return BoardModel::fromLevel(level(dimensione, piastrelle), noDraw);
}

std::vector<std::int32_t> weights(const BoardModel& b) {
  std::vector<std::int32_t> out;
  for (int t = 0; t < b.tileCount(); ++t) out.push_back(b.tile(t).weight);
  return out;
}

// Every tile of a 3x3 board weighing `w`, the start on tile 0 and the destination on tile 8.
std::string plain9(int w) {
  std::string codes = "S-V-0";
  for (int t = 1; t < 8; ++t) codes += ",V-" + std::to_string(w);
  return codes + ",D-V-" + std::to_string(w);
}

using Links = std::array<int, 4>;  // AVANTI, DIETRO, SINISTRA, DESTRA

// Chooses the first candidate and keeps what each enemy was offered.
struct FirstChoice {
  std::vector<std::pair<std::size_t, std::vector<int>>> offered;
  MatchModel::ChooseStep step() {
    return [this](std::size_t enemy, const std::vector<int>& candidates) {
      offered.emplace_back(enemy, candidates);
      return std::size_t{0};
    };
  }
};

std::vector<int> enemyTiles(const MatchModel& m) {
  std::vector<int> out;
  for (const auto& e : m.enemies()) out.push_back(e.tile);
  return out;
}

// ---- The grid -------------------------------------------------------------------------------

TEST(BoardGrid, RowsFillInTileOrderAndACountThatIsNotASquareLeavesTheLastRowShort) {
  struct Case {
    int tiles, columns;
    bool square;
  } cases[] = {{0, 0, true}, {1, 1, true}, {2, 2, false}, {4, 2, true},  {5, 3, false},
               {9, 3, true}, {10, 4, false}, {16, 4, true}, {17, 5, false}, {49, 7, true}};
  for (const Case& c : cases) {
    const BoardGrid g = BoardGrid::of(c.tiles);
    EXPECT_EQ(g.columns, c.columns) << c.tiles;
    EXPECT_EQ(g.square(), c.square) << c.tiles;
  }
  // 10 tiles in rows of 4: 0..3, 4..7, and 8 9 alone in the last row.
  const BoardGrid g = BoardGrid::of(10);
  EXPECT_EQ(g.row(9), 2);
  EXPECT_EQ(g.column(9), 1);
  struct Beside {
    int tile;
    Links around;
  } besides[] = {
      {5, {6, 4, 1, 9}},    // inside
      {3, {-1, 2, -1, 7}},  // the first row's last column
      {6, {7, 5, 2, -1}},   // no tile 10 below it
      {9, {-1, 8, 5, -1}},  // the short row ends with tile 9
      {8, {9, -1, 4, -1}},
  };
  for (const Beside& b : besides) {
    Links got{};
    for (int d = 0; d < 4; ++d) got[static_cast<std::size_t>(d)] = g.beside(b.tile, static_cast<VICINI>(d));
    EXPECT_EQ(got, b.around) << "tile " << b.tile;
  }
  EXPECT_EQ(g.beside(5, VICINI::NESSUNO), -1);
  EXPECT_EQ(g.beside(10, VICINI::DIETRO), -1) << "no tile past the count";
  EXPECT_EQ(g.beside(-1, VICINI::AVANTI), -1);
}

TEST(BoardGrid, TheDirectionBetweenTwoTilesIsTheOneThatLeadsThere) {
  const BoardGrid g = BoardGrid::of(9);
  EXPECT_EQ(levels::directionBetween(g, 4, 5), VICINI::AVANTI);
  EXPECT_EQ(levels::directionBetween(g, 4, 3), VICINI::DIETRO);
  EXPECT_EQ(levels::directionBetween(g, 4, 1), VICINI::SINISTRA);
  EXPECT_EQ(levels::directionBetween(g, 4, 7), VICINI::DESTRA);
  EXPECT_EQ(levels::directionBetween(g, 2, 3), VICINI::NESSUNO) << "the next number on the next row is not beside it";
  EXPECT_EQ(levels::directionBetween(g, 4, 8), VICINI::NESSUNO) << "diagonal";
  EXPECT_EQ(levels::directionBetween(g, 4, 4), VICINI::NESSUNO);
  EXPECT_EQ(levels::directionBetween(g, 4, -1), VICINI::NESSUNO);
}

// ---- Links ----------------------------------------------------------------------------------

// Tile i of a 3x3 board is in row i / 3 and column i % 3: AVANTI is the next column, DESTRA the
// next row. Each case looks at one tile's slots.
TEST(BoardModel, TilesLinkToTheTilesBesideThemExceptHolesAndTheSidesAForcedTileDoesNotGo) {
  const std::string free9 = plain9(1);
  struct Case {
    const char* name;
    int tiles;
    std::string codes;
    int tile;
    Links links;
  } cases[] = {
      {"the centre has all four", 9, free9, 4, {5, 3, 1, 7}},
      {"top right corner: no next column, no row above", 9, free9, 2, {-1, 1, -1, 5}},
      {"bottom left corner: no previous column, no row below", 9, free9, 6, {7, -1, 3, -1}},
      {"a hole has no links", 9, "S-V-0,N-0,V-1,V-1,V-1,V-1,V-1,V-1,D-V-1", 1, {-1, -1, -1, -1}},
      {"nothing links to a hole", 9, "S-V-0,N-0,V-1,V-1,V-1,V-1,V-1,V-1,D-V-1", 4, {5, 3, -1, 7}},
      {"a forced tile keeps only its direction", 9, "S-V-0,V-1,V-1,V-1,F-DX-V-1,V-1,V-1,V-1,D-V-1", 4, {-1, -1, -1, 7}},
      {"a forced tile is still entered from its neighbours", 9, "S-V-0,V-1,V-1,V-1,F-DX-V-1,V-1,V-1,V-1,D-V-1", 3,
       {4, -1, 0, 6}},
      {"forced backward", 9, "S-V-0,V-1,V-1,V-1,F-G-V-1,V-1,V-1,V-1,D-V-1", 4, {-1, 3, -1, -1}},
      {"forced left on the top row goes nowhere", 9, "S-V-0,F-SX-V-1,V-1,V-1,V-1,V-1,V-1,V-1,D-V-1", 1,
       {-1, -1, -1, -1}},
      {"forced towards a hole goes nowhere", 9, "S-V-0,V-1,V-1,V-1,F-S-V-1,N-0,V-1,V-1,D-V-1", 4, {-1, -1, -1, -1}},
      {"an unknown direction forces nothing", 9, "S-V-0,V-1,V-1,V-1,F-UP-V-1,V-1,V-1,V-1,D-V-1", 4, {5, 3, 1, 7}},
      {"the start and the destination link like any tile", 9, "V-1,V-1,V-1,V-1,F-SX-S-V-0,V-1,V-1,V-1,D-V-1", 4,
       {-1, -1, 1, -1}},
      // 5 tiles in rows of 3: 0 1 2 over 3 4.
      {"a short last row: no tile below the third column", 5, "S-V-0,V-1,V-1,V-1,D-V-1", 2, {-1, 1, -1, -1}},
      {"a short last row: its last tile", 5, "S-V-0,V-1,V-1,V-1,D-V-1", 4, {-1, 3, 1, -1}},
      {"a short last row: above it", 5, "S-V-0,V-1,V-1,V-1,D-V-1", 1, {2, 0, -1, 4}},
  };
  for (const Case& c : cases) {
    const BoardModel b = board(c.tiles, c.codes);
    ASSERT_EQ(b.tileCount(), c.tiles) << c.name;
    EXPECT_EQ(b.tile(c.tile).links, c.links) << c.name;
    EXPECT_EQ(b.graph().links[static_cast<std::size_t>(c.tile)], c.links) << c.name;
  }
}

// ---- Weights --------------------------------------------------------------------------------

TEST(BoardModel, WeightsComeFromTheCodesWithTheStartFreeAndHolesHeavy) {
  // Extra codes past dimensione are not tiles; a missing code leaves a tile weightless without a rule.
  const BoardModel b = board(9, "S-V-7,D-V-5,N-0,F-DX-V-3,V-x,Q-4,F-S-D-V-12,V-0,V-2147483647,V-9");
  EXPECT_EQ(weights(b), (std::vector<std::int32_t>{0, 5, 1000, 3, 0, 0, 12, 0, kMax}));
  EXPECT_TRUE(b.tile(2).hole);
  EXPECT_FALSE(b.tile(3).hole);

  const BoardModel shortOfCodes = board(4, "S-V-0,V-3");
  EXPECT_EQ(weights(shortOfCodes), (std::vector<std::int32_t>{0, 3, 0, 0}));
  EXPECT_EQ(shortOfCodes.tile(3).code.kind, levels::WeightCode::Kind::Unknown);
}

TEST(BoardModel, RandomCodesDrawOnceEachInTileOrder) {
  // Holes, a random code whose numbers do not read and codes past dimensione draw nothing; prefixes
  // do not stop a draw.
  std::vector<std::pair<std::int32_t, std::int32_t>> asked;
  const levels::DrawWeight draw = [&asked](std::int32_t from, std::int32_t to) {
    asked.emplace_back(from, to);
    return static_cast<std::int32_t>(100 + asked.size());  // the first draw gives 101, the next 102...
  };
  const BoardModel b = BoardModel::fromLevel(
      level(9, "S-V-0,R-1-100,N-0,R-1-50,R-a-9,D-R-2-3,F-S-R-4-10,V-2,R-20-30,R-1-100"), draw);
  EXPECT_EQ(asked, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 100}, {1, 50}, {2, 3}, {4, 10}, {20, 30}}));
  EXPECT_EQ(weights(b), (std::vector<std::int32_t>{0, 101, 1000, 102, 0, 103, 104, 2, 105}));
}

// The heaviest draw is the largest weight the game's generator gives for the range, and it gives it.
TEST(BoardModel, TheHeaviestDrawIsTheLargestTheGamesGeneratorGives) {
  struct Range {
    std::int32_t from, to;
  } ranges[] = {{1, 10}, {5, 6}, {0, 2}, {7, 7}, {9, 3}};
  engine::Random random(11);
  for (const Range& r : ranges) {
    std::int32_t largest = std::numeric_limits<std::int32_t>::min();
    for (int i = 0; i < 500; ++i) largest = std::max(largest, random.range(r.from, r.to));
    EXPECT_EQ(levels::heaviestDraw(r.from, r.to), largest) << r.from << " to " << r.to;
  }
}

TEST(WeightRules, ACodeSetsTheWeightOrLeavesItAndHalvingGoesTowardZero) {
  struct Case {
    const char* code;
    std::int32_t current, weight;
  } cases[] = {
      {"V-5", 40, 5},
      {"N-0", 40, levels::kHoleWeight},
      {"S-V-9", 40, 0},
      {"V-x", 40, 0},        // a number that does not read
      {"Q-4", 40, 40},       // no rule the game knows: as it was
      {"", 40, 40},
      {"R-3-4", 40, 3},      // draws from 3 to 4
      {"R-1-b", 40, 0},      // draws nothing
  };
  const levels::DrawWeight draw = [](std::int32_t from, std::int32_t) { return from; };
  for (const Case& c : cases)
    EXPECT_EQ(levels::weightFromCode(levels::parseWeightCode(c.code), c.current, draw), c.weight) << c.code;

  const std::pair<std::int32_t, std::int32_t> halves[] = {{7, 3}, {-7, -3}, {1, 0}, {0, 0}, {kMax, 1073741823}};
  for (const auto& [w, half] : halves) EXPECT_EQ(levels::halvedWeight(w), half) << w;
  BoardModel b = board(4, "S-V-0,V-9,N-0,D-V-1");
  b.halveWeights();
  EXPECT_EQ(weights(b), (std::vector<std::int32_t>{0, 4, 500, 0}));

  const std::pair<std::int64_t, std::int32_t> clamps[] = {
      {5, 5}, {std::int64_t{kMax} + 1, kMax}, {std::int64_t{kMin} - 1, kMin}, {std::int64_t{1} << 40, kMax}};
  for (const auto& [w, clamped] : clamps) EXPECT_EQ(levels::clampWeight(w), clamped) << w;
}

TEST(BoardModel, TheSolversStartAndDestinationAreTheLastOfEachOrTileZero) {
  struct Case {
    const char* codes;
    int start, destination;
    std::vector<int> starts, destinations;
  } cases[] = {
      {"S-V-0,V-1,V-1,D-V-1", 0, 3, {0}, {3}},
      {"V-1,S-V-0,S-V-0,D-V-1", 2, 3, {1, 2}, {3}},
      {"S-V-0,D-V-1,D-V-1,V-1", 0, 2, {0}, {1, 2}},
      {"V-1,V-1,V-1,V-1", 0, 0, {}, {}},
      {"V-1,D-V-1,V-1,V-1,S-V-0", 0, 1, {}, {1}},  // the fifth code is not a tile of four
  };
  for (const Case& c : cases) {
    const BoardModel b = board(4, c.codes);
    EXPECT_EQ(b.start(), c.start) << c.codes;
    EXPECT_EQ(b.destination(), c.destination) << c.codes;
    EXPECT_EQ(b.starts(), c.starts) << c.codes;
    EXPECT_EQ(b.destinations(), c.destinations) << c.codes;
    EXPECT_EQ(b.graph().start, c.start) << c.codes;
    EXPECT_EQ(b.graph().destination, c.destination) << c.codes;
  }
}

// ---- Enemies --------------------------------------------------------------------------------

TEST(EnemyRules, EachKindChangesTheWeightsItsWayAndNeverPastTheInt32Range) {
  struct Case {
    EnemyKind kind;
    std::int32_t weight;
    std::int32_t landed, neighbourOnLanding, neighbourOnLeaving;
  } cases[] = {
      {EnemyKind::Bunny, 5, 7, 5, 5},
      {EnemyKind::Bunny, kMax - 1, kMax, kMax - 1, kMax - 1},
      {EnemyKind::Zoe, 5, 5, 10, 2},
      {EnemyKind::Zoe, -7, -7, -14, -3},
      {EnemyKind::Zoe, 1 << 30, 1 << 30, kMax, 1 << 29},
      {EnemyKind::Zoe, kMin, kMin, kMin, kMin / 2},
      {EnemyKind::Elephant, 5, 5, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, levels::enemyLetter(c.kind)) + " on " + std::to_string(c.weight));
    EXPECT_EQ(levels::weightOfLandedTile(c.kind, c.weight), c.landed);
    EXPECT_EQ(levels::neighbourWeightOnLanding(c.kind, c.weight), c.neighbourOnLanding);
    EXPECT_EQ(levels::neighbourWeightOnLeaving(c.kind, c.weight), c.neighbourOnLeaving);
  }
  EXPECT_TRUE(levels::changesNeighboursOnLanding(EnemyKind::Zoe));
  EXPECT_TRUE(levels::changesNeighboursOnLeaving(EnemyKind::Zoe));
  for (EnemyKind k : {EnemyKind::Bunny, EnemyKind::Elephant}) {
    EXPECT_FALSE(levels::changesNeighboursOnLanding(k));
    EXPECT_FALSE(levels::changesNeighboursOnLeaving(k));
  }
  EXPECT_TRUE(levels::leavesTileFalling(EnemyKind::Elephant));
  EXPECT_FALSE(levels::leavesTileFalling(EnemyKind::Bunny));
  EXPECT_FALSE(levels::leavesTileFalling(EnemyKind::Zoe));
}

TEST(BoardModel, ZoeDoublesTheNeighboursWhereSheLandsAndHalvesWhateverTheyWeighWhenSheLeaves) {
  // A 3x3 board of odd weights; the centre's neighbours are 1, 3, 5 and 7.
  BoardModel b = board(9, "S-V-0,V-7,V-7,V-7,V-7,V-1073741825,V-7,V-7,D-V-7");
  b.land(EnemyKind::Zoe, 4);
  EXPECT_EQ(weights(b), (std::vector<std::int32_t>{0, 14, 7, 14, 7, kMax, 7, 14, 7})) << "her own tile is left alone";
  EXPECT_TRUE(b.tile(4).occupied);
  // A bunny passes over tile 1 meanwhile: the halving does not undo the doubling, it halves what is there.
  b.land(EnemyKind::Bunny, 1);
  b.leave(EnemyKind::Bunny, 1);
  b.leave(EnemyKind::Zoe, 4);
  EXPECT_EQ(weights(b), (std::vector<std::int32_t>{0, 8, 7, 7, 7, 1073741823, 7, 7, 7}))
      << "16 halves to 8, the clamped weight loses its excess, an odd weight rounds toward zero";
  EXPECT_FALSE(b.tile(4).occupied);

  // Only the links of her tile count: a forced tile doubles the one neighbour it leads to.
  BoardModel forced = board(9, "S-V-0,V-3,V-3,V-3,F-DX-V-3,V-3,V-3,V-3,D-V-3");
  forced.land(EnemyKind::Zoe, 4);
  EXPECT_EQ(weights(forced), (std::vector<std::int32_t>{0, 3, 3, 3, 3, 3, 3, 6, 3}));
}

TEST(BoardModel, TheTileAnElephantLeavesStaysTakenAndFallsAwayWhenTheBoardSettles) {
  BoardModel b = board(9, plain9(2));
  b.land(EnemyKind::Elephant, 4);
  EXPECT_EQ(weights(b), weights(board(9, plain9(2)))) << "an elephant changes no weight";
  b.leave(EnemyKind::Elephant, 4);
  EXPECT_TRUE(b.tile(4).occupied);
  EXPECT_TRUE(b.tile(4).falling);
  EXPECT_FALSE(b.tile(4).gone);
  EXPECT_EQ(b.link(1, VICINI::DESTRA), 4) << "still there until it has fallen";
  EXPECT_EQ(b.neighbour(1, VICINI::DESTRA, false), -1) << "but no one may step on it";
  EXPECT_EQ(b.freeNeighbours(1), (std::vector<int>{2, 0}));
  EXPECT_EQ(b.graph().links[1], (Links{2, 0, -1, 4}));

  b.fallAway();
  EXPECT_TRUE(b.tile(4).gone);
  EXPECT_EQ(b.link(1, VICINI::DESTRA), -1);
  EXPECT_EQ(b.neighbour(1, VICINI::DESTRA, true), -1);
  EXPECT_EQ(b.neighbour(4, VICINI::AVANTI, true), -1) << "a fallen tile leads nowhere";
  EXPECT_EQ(b.graph().links[1], (Links{2, 0, -1, -1}));
  EXPECT_EQ(b.graph().links[4], (Links{-1, -1, -1, -1}));
  // Landing on a neighbour of a fallen tile doubles nothing there.
  b.land(EnemyKind::Zoe, 5);
  EXPECT_EQ(b.tile(4).weight, 2);
  EXPECT_EQ(b.tile(2).weight, 4);
}

TEST(BoardModel, OccupationIsAFlagWhoeverLeavesFreesTheTile) {
  BoardModel b = board(9, plain9(1));
  b.land(EnemyKind::Bunny, 4);
  b.land(EnemyKind::Bunny, 4);
  EXPECT_EQ(b.tile(4).weight, 5) << "each landing adds 2";
  EXPECT_EQ(b.freeNeighbours(1), (std::vector<int>{2, 0})) << "taken";
  b.leave(EnemyKind::Bunny, 4);
  EXPECT_FALSE(b.tile(4).occupied) << "one of the two left; the tile reads free with the other on it";
  EXPECT_EQ(b.freeNeighbours(1), (std::vector<int>{2, 0, 4}));
  EXPECT_EQ(b.neighbour(1, VICINI::DESTRA, true), 4);
}

TEST(EnemyEntries, AreReadFromTheRecordAndTheDropLeavesOutWhatIsNotOnTheBoard) {
  std::vector<std::string> rejected;
  const auto entries = levels::readEnemies("B-1,Z-3,E-5,X-2,B-9,B-x,E-8,B--1,Z", &rejected);
  std::vector<std::string> read;
  for (const auto& e : entries) read.push_back(std::string(1, levels::enemyLetter(e.kind)) + std::to_string(e.tile) + "=" + e.text);
  EXPECT_EQ(read, (std::vector<std::string>{"B1=B-1", "Z3=Z-3", "E5=E-5", "B9=B-9", "E8=E-8"}));
  EXPECT_EQ(rejected, (std::vector<std::string>{"X-2", "B-x", "B--1", "Z"}));
  EXPECT_TRUE(levels::readEnemies("").empty());

  // Corridor 0 1 2 / 5 / 8 with holes at 3, 4, 6 and 7: Z-3 is on a hole, B-9 past the board.
  MatchModel m(board(9, "S-V-0,V-1,V-1,N-0,N-0,V-1,N-0,N-0,D-V-1"), 10);
  m.dropEnemies(entries);
  std::vector<std::pair<EnemyKind, int>> dropped;
  for (const auto& e : m.enemies()) dropped.emplace_back(e.kind, e.tile);
  EXPECT_EQ(dropped, (std::vector<std::pair<EnemyKind, int>>{{EnemyKind::Bunny, 1}, {EnemyKind::Elephant, 5},
                                                             {EnemyKind::Elephant, 8}}));
  EXPECT_EQ(m.board().tile(1).weight, 3) << "the drop is a landing";
  EXPECT_TRUE(m.board().tile(5).occupied);
  EXPECT_TRUE(m.board().tile(8).occupied);
}

TEST(MatchModel, TheDropLandsInTileOrderWhateverTheRecordsOrder) {
  // Zoe on 1 doubles tile 4 and the bunny on 4 adds 2: in tile order 3 x 2 + 2, not (3 + 2) x 2.
  for (const char* nemici : {"B-4,Z-1", "Z-1,B-4"}) {
    MatchModel m(board(9, plain9(3)), 10);
    m.dropEnemies(levels::readEnemies(nemici));
    EXPECT_EQ(m.board().tile(4).weight, 8) << nemici;
  }
}

// ---- The player -----------------------------------------------------------------------------

TEST(MatchModel, ThePlayerPaysEachTileItEntersAndIsRefusedWhereThereIsNoWay) {
  // 0 S  1 V2  2 V3 / 3 hole  4 F-G V4  5 V5 / 6 V6  7 V7  8 D1
  MatchModel m(board(9, "S-V-0,V-2,V-3,N-0,F-G-V-4,V-5,V-6,V-7,D-V-1"), 20);
  m.placePlayer();
  EXPECT_EQ(m.player(), 0);
  EXPECT_EQ(m.energy(), 20);
  EXPECT_TRUE(m.board().tile(0).occupied);

  EXPECT_EQ(m.movePlayer(VICINI::DESTRA), -1) << "a hole";
  EXPECT_EQ(m.movePlayer(VICINI::SINISTRA), -1) << "the edge";
  EXPECT_EQ(m.movePlayer(VICINI::NESSUNO), -1);
  EXPECT_EQ(m.player(), 0);
  EXPECT_EQ(m.energy(), 20) << "a refused swipe costs nothing";

  EXPECT_EQ(m.movePlayer(VICINI::AVANTI), 1);
  EXPECT_EQ(m.energy(), 18);
  EXPECT_FALSE(m.board().tile(0).occupied) << "the tile left is free";
  EXPECT_TRUE(m.board().tile(1).occupied);
  EXPECT_EQ(m.movePlayer(VICINI::DESTRA), 4);
  EXPECT_EQ(m.energy(), 14);
  EXPECT_EQ(m.movePlayer(VICINI::AVANTI), -1) << "a forced tile is left its way only";
  EXPECT_EQ(m.movePlayer(VICINI::DIETRO), -1) << "its way leads to a hole";

  // A tile something stands on, or one an elephant left, refuses the player. The elephant on 2
  // walks to 3, the only free tile beside it; the bunny on 1 finds 3 reserved and stays.
  MatchModel blocked(board(4, "S-V-0,V-1,V-1,D-V-1"), 10);
  blocked.placePlayer();
  blocked.dropEnemies(levels::readEnemies("E-2,B-1"));
  EXPECT_EQ(blocked.movePlayer(VICINI::AVANTI), -1);
  EXPECT_EQ(blocked.movePlayer(VICINI::DESTRA), -1);
  FirstChoice choice;
  blocked.enemiesTurn(choice.step());
  EXPECT_EQ(enemyTiles(blocked), (std::vector<int>{3, 1}));
  EXPECT_EQ(blocked.movePlayer(VICINI::DESTRA), -1) << "left by the elephant";
  blocked.settle();
  EXPECT_EQ(blocked.movePlayer(VICINI::DESTRA), -1) << "gone";
  EXPECT_EQ(blocked.movePlayer(VICINI::AVANTI), -1) << "the bunny is still there";
  EXPECT_EQ(blocked.player(), 0);
  EXPECT_EQ(blocked.energy(), 10);
}

// ---- The enemies' turn ----------------------------------------------------------------------

TEST(MatchModel, EachEnemyReservesItsTargetSoNoTwoPickTheSameTile) {
  // 0 1 2 in the first row, holes but the start on 8: the bunnies on 0 and 2 can only go to 1. The
  // player stands on 8, out of reach.
  MatchModel m(board(9, "V-1,V-1,V-1,N-0,N-0,N-0,N-0,N-0,S-V-0"), 10);
  m.placePlayer();
  m.dropEnemies(levels::readEnemies("B-0,B-2"));
  FirstChoice choice;
  m.enemiesTurn(choice.step());
  EXPECT_EQ(enemyTiles(m), (std::vector<int>{1, 2}));
  ASSERT_EQ(choice.offered.size(), 1u) << "the second bunny finds tile 1 reserved and has nothing to choose";
  EXPECT_EQ(choice.offered[0], (std::pair<std::size_t, std::vector<int>>{0, {1}}));
  EXPECT_EQ(m.board().tile(1).weight, 3);
  EXPECT_FALSE(m.board().tile(0).occupied);
  EXPECT_TRUE(m.board().tile(2).occupied) << "the one that stayed";

  // Next turn the one on 1 may only go back: the other bunny stands on 2, and it cannot leave.
  FirstChoice next;
  m.enemiesTurn(next.step());
  ASSERT_EQ(next.offered.size(), 1u);
  EXPECT_EQ(next.offered[0], (std::pair<std::size_t, std::vector<int>>{0, {0}}));
}

TEST(MatchModel, EnemiesMoveInGroupsOfTenAndALaterGroupSeesTheEarlierOnesMoves) {
  ASSERT_EQ(levels::kEnemiesPerTurnGroup, 10);
  // The first row 0 1 2 and holes. Enemy 0 stands on 1 with tile 2 free; enemies 1 to 10 stand on 0
  // and can only go to 1. The first ten choose while enemy 0 still stands on 1; the eleventh chooses
  // after the first group has moved.
  std::string nemici = "B-1";
  for (int i = 0; i < 10; ++i) nemici += ",B-0";
  MatchModel m(board(9, "V-1,V-1,V-1,N-0,N-0,N-0,N-0,N-0,N-0"), 0);
  m.dropEnemies(levels::readEnemies(nemici));
  FirstChoice choice;
  m.enemiesTurn(choice.step());
  std::vector<int> expected(11, 0);
  expected[0] = 2;
  expected[10] = 1;
  EXPECT_EQ(enemyTiles(m), expected);
  ASSERT_EQ(choice.offered.size(), 2u);
  EXPECT_EQ(choice.offered[0].first, 0u);
  EXPECT_EQ(choice.offered[1].first, 10u);
  EXPECT_EQ(choice.offered[1].second, std::vector<int>{1});
}

TEST(MatchModel, InATurnEveryEnemyLandsBeforeAnyLeavesAndTheElephantsTilesFallWhenItSettles) {
  // Zoe on 4 steps to 3 while a bunny steps from 8 onto 7, beside Zoe's old tile. Every landing comes
  // before any leaving, whichever enemy comes first in the record or in tile order: Zoe's leaving
  // halves tile 7 with the bunny's 2 on it, (8 + 2) / 2 = 5, where leaving first would give 8 / 2 + 2.
  MatchModel m(board(9, plain9(4)), 0);
  m.dropEnemies(levels::readEnemies("Z-4,B-8"));
  EXPECT_EQ(weights(m.board()), (std::vector<std::int32_t>{0, 8, 4, 8, 4, 8, 4, 8, 6}));
  const std::vector<int> targets{3, 7};
  m.enemiesTurn([&targets](std::size_t enemy, const std::vector<int>& candidates) {
    const auto at = std::find(candidates.begin(), candidates.end(), targets.at(enemy));
    EXPECT_NE(at, candidates.end()) << "enemy " << enemy;
    return at == candidates.end() ? std::size_t{0} : static_cast<std::size_t>(at - candidates.begin());
  });
  EXPECT_EQ(enemyTiles(m), (std::vector<int>{3, 7}));
  EXPECT_EQ(weights(m.board()), (std::vector<std::int32_t>{0, 4, 4, 4, 8, 4, 8, 5, 6}))
      << "the doubling and the halving are not paired: 4 and 6 stay doubled";

  // An elephant on 4 walks to 5; tile 4 stays until the board settles.
  MatchModel e(board(9, plain9(4)), 0);
  e.dropEnemies(levels::readEnemies("E-4"));
  FirstChoice again;
  e.enemiesTurn(again.step());
  EXPECT_EQ(enemyTiles(e), std::vector<int>{5});
  EXPECT_FALSE(e.board().tile(4).gone);
  EXPECT_EQ(e.board().freeNeighbours(1), (std::vector<int>{2, 0}));
  e.settle();
  EXPECT_TRUE(e.board().tile(4).gone);
  EXPECT_EQ(e.board().graph().links[3], (Links{-1, -1, 0, 6}));
}

// ---- Energy and stars -----------------------------------------------------------------------

TEST(EnergyAndStars, TheStartingEnergyIsTheCheapestCostTimesTheBonusInFloatTruncated) {
  struct Case {
    std::int32_t cost;
    float bonus;
    std::optional<std::int32_t> energy;
    std::int32_t t3, t2;  // when there is an energy
  } cases[] = {
      {17, 20.f, 20, 3, 1},    // 20.4
      {60, 5.f, 62, 2, 1},     // 60 x 1.05f is 62.9999962 in float; 63 in double
      {100, 1.f, 101, 1, 0},   // 1.01f is below 1.01, yet the float product rounds up to 101
      {17, 0.f, 17, 0, 0},     // no bonus: the cheapest cost itself
      {123456, 0.f, 123456, 0, 0},
      {8, 12.5f, 9, 1, 0},
      {25, -10.f, 22, -3, -1},  // a negative bonus: t2 rounds toward zero
      {0, 50.f, 0, 0, 0},
      {2000000000, 100.f, std::nullopt, 0, 0},  // 4e9 does not fit an int32
      {1073741824, 100.f, std::nullopt, 0, 0},  // exactly 2^31
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cost) + " at " + std::to_string(c.bonus) + "%");
    const auto e = levels::startingEnergy(c.cost, levels::energyMultiplier(c.bonus));
    EXPECT_EQ(e, c.energy);
    if (!e) continue;
    const levels::StarThresholds t = levels::starThresholds(*e, c.cost);
    EXPECT_EQ(t.t3, c.t3);
    EXPECT_EQ(t.t2, c.t2);
  }
  EXPECT_EQ(levels::startingEnergy(1073741823, levels::energyMultiplier(100.f)), std::nullopt)
      << "2^31 - 2 rounds to 2^31 in float";
}

TEST(EnergyAndStars, StarsFollowTheThresholdsOfTheEnergyLeft) {
  // t3 = 4, t2 = 2: the thresholds of a level with cheapest 8 and energy 12.
  const std::pair<std::int64_t, int> cases[] = {{5, 3}, {4, 3}, {3, 2}, {2, 2}, {1, 1}, {0, 1}, {-1, 0}};
  for (const auto& [left, stars] : cases) EXPECT_EQ(levels::starsFor(left, 4, 2), stars) << left;
  // With no energy to spare both thresholds are 0: arriving at all keeps three stars.
  EXPECT_EQ(levels::starsFor(0, 0, 0), 3);
  EXPECT_EQ(levels::starsFor(-1, 0, 0), 0);
}

}  // namespace
