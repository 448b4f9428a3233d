// The play scene run headless from a level record, with real swipes: what the board, the
// character and the enemies do, checked the way a player would see it.

#include <gtest/gtest.h>

#include "actors/Enemy.h"
#include "actors/Player.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/World.h"
#include "engine/ui/Widgets.h"
#include "levels/Dijst.h"
#include "levels/JSLevel.h"
#include "levels/GameManager.h"
#include "levels/Piastrella.h"
#include "match/GameOverManager.h"
#include "match/GestTimer.h"
#include "progress/StaticValue.h"
#include "scenes/MatchSimulation.h"
#include "scenes/PlayScene.h"

using levels::JSLevel;
using levels::Piastrella;
using levels::VICINI;
using scenes::MatchSimulation;
using scenes::SimMove;

namespace {

using Kind = SimMove::Kind;

struct Match {
  std::unique_ptr<MatchSimulation> sim;

  explicit Match(const JSLevel& level, std::uint64_t seed = 0) {
    scenes::SimOptions o;
    o.levelsText = level.toJson();
    o.level = 1;
    o.seed = seed;
    sim = std::make_unique<MatchSimulation>(o);
    std::string error;
    if (!sim->load(error)) ADD_FAILURE() << error;
  }
  levels::GameManager& gm() { return *sim->gameManager(); }
  actors::Player& player() { return *sim->player(); }
  Piastrella& tile(int i) { return *gm().piastrellaAt(i); }
  levels::Dijst& dijst() { return *gm().getComponent<levels::Dijst>(); }
  // Runs until that many seconds after the scene started.
  void until(double t) { sim->wait(t - sim->gameSeconds()); }
  int link(int i, VICINI d) {
    auto* v = tile(i).pVicine[static_cast<std::size_t>(d)].get();
    return v ? v->idPiastrella : -1;
  }
  actors::Enemy& enemy(std::size_t i) { return *player().lstEnemy.at(i)->getComponent<actors::Enemy>(); }
};

JSLevel level(int tiles, std::string codes, int bonus = 0, std::string enemies = "") {
  return JSLevel(1, tiles, std::move(codes), bonus, 0.f, std::move(enemies), "", "");
}

TEST(PlayScene, WeightCodesNestAndSetTheTiles) {
  // 3 x 3: row 0 = tiles 0 1 2 along +z, row 1 = 3 4 5, row 2 = 6 7 8.
  Match m(level(9, "S-V-7,D-R-1-10,F-DX-V-2,N-0,R-5-6,F-S-V-3,V-x,Q-4,V-12"));
  EXPECT_TRUE(m.tile(0).isPartenza);
  EXPECT_EQ(m.tile(0).pesoPiastrella, 0) << "the start always weighs 0";
  EXPECT_EQ(m.tile(0).strPeso, "V-0");
  EXPECT_TRUE(m.tile(1).isDestinazione);
  EXPECT_GE(m.tile(1).pesoPiastrella, 1);
  EXPECT_LE(m.tile(1).pesoPiastrella, 9);
  EXPECT_EQ(m.tile(2).pesoPiastrella, 2);
  EXPECT_EQ(m.tile(2).forzaDirezione, VICINI::DESTRA);
  EXPECT_EQ(m.tile(3).pesoPiastrella, 1000);
  EXPECT_FALSE(m.tile(3).gameObject().activeSelf()) << "a hole is hidden";
  EXPECT_EQ(m.tile(4).pesoPiastrella, 5);
  EXPECT_EQ(m.tile(5).forzaDirezione, VICINI::AVANTI);
  EXPECT_EQ(m.tile(5).pesoPiastrella, 3);
  EXPECT_EQ(m.tile(6).pesoPiastrella, 0) << "a number that is not a number reads as 0";
  EXPECT_EQ(m.tile(7).pesoPiastrella, 0) << "an unknown code leaves the weight as it was";
  EXPECT_EQ(m.tile(8).lblPesoPiastrella->text, "12");

  // The star hovers 2 above the destination; the character was made 5 above the start.
  EXPECT_EQ(m.gm().stella->position(), m.tile(1).centro() + engine::Vec3(0.f, 2.f, 0.f));
  ASSERT_TRUE(m.gm().player);
  // Grid: 3.5 apart, tile 0 off the world origin.
  EXPECT_NE(m.tile(0).centro(), engine::Vec3(0.f));
  EXPECT_EQ(m.tile(5).centro() - m.tile(0).centro(), engine::Vec3(3.5f, 0.f, 7.f));
  // The forced-right arrow sits 0.75 to the left of its tile's centre, 0.3 up.
  std::vector<engine::Vec3> arrows;
  for (auto* o : m.sim->world().allObjects())
    if (o->name() == "FrecciaPart") arrows.push_back(o->position());
  ASSERT_EQ(arrows.size(), 2u);
  EXPECT_EQ(arrows[0], m.tile(2).centro() + engine::Vec3(-0.75f, 0.3f, 0.f));
}

TEST(PlayScene, TilesLinkAtOneSecondAroundHolesAndForcedDirections) {
  // Tile 1's right-hand neighbour (4) is a hole and tile 1 is forced right: it ends with no links.
  Match m(level(9, "S-V-0,F-DX-V-1,V-1,V-1,N-0,V-1,V-1,V-1,D-V-1"));
  m.until(0.95);
  EXPECT_EQ(m.link(0, VICINI::AVANTI), -1) << "nothing is linked before 1 s";
  m.until(1.0);
  struct Case {
    int tile;
    VICINI dir;
    int expected;
  } cases[] = {
      {0, VICINI::AVANTI, 1},  {0, VICINI::DESTRA, 3},  {0, VICINI::DIETRO, -1}, {0, VICINI::SINISTRA, -1},
      {1, VICINI::AVANTI, -1}, {1, VICINI::DIETRO, -1}, {1, VICINI::DESTRA, -1},
      {3, VICINI::DESTRA, 6},  {3, VICINI::AVANTI, -1}, {5, VICINI::DIETRO, -1},  {2, VICINI::DIETRO, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(m.link(c.tile, c.dir), c.expected) << c.tile << " " << static_cast<int>(c.dir);
  EXPECT_EQ(m.link(4, VICINI::AVANTI), -1) << "a hole never searches";
}

TEST(PlayScene, ACountThatIsNotASquareFillsRowsOfTheNextWholeSide) {
  // 20 tiles: the board setup walks columns while c < sqrt(20) = 4.47, so 5 rows of 5 slots, of
  // which 4 are full and the fifth stays empty.
  std::string codes = "S-V-0";
  for (int i = 1; i < 19; ++i) codes += ",V-1";
  Match m(level(20, codes + ",D-V-1"));
  const engine::Vec3 origin = m.tile(0).centro();
  for (int k = 0; k < 20; ++k)
    EXPECT_EQ(m.tile(k).centro() - origin,
              engine::Vec3(3.5f * static_cast<float>(k / 5), 0.f, 3.5f * static_cast<float>(k % 5)))
        << "tile " << k;
  // The rays find the same rows.
  m.until(1.0);
  struct Case {
    int tile;
    VICINI dir;
    int expected;
  } cases[] = {{4, VICINI::AVANTI, -1}, {4, VICINI::DESTRA, 9}, {5, VICINI::DIETRO, -1}, {19, VICINI::SINISTRA, 14},
               {15, VICINI::DESTRA, -1}, {19, VICINI::DESTRA, -1}};
  for (const auto& c : cases) EXPECT_EQ(m.link(c.tile, c.dir), c.expected) << c.tile << " " << static_cast<int>(c.dir);
}

TEST(PlayScene, TheCheapestPathAtTwoSecondsBreaksTiesByTileNumber) {
  struct Case {
    const char* codes;
    int cost;
    std::vector<int> path;
  } cases[] = {
      {"S-V-0,V-1,V-1,D-V-5", 6, {1, 0}},
      {"S-V-0,F-G-V-1,V-1,D-V-5", 6, {2, 0}},  // tile 1 only links back to the start
      {"S-V-0,D-V-7,V-1,V-1", 7, {0}},
  };
  for (const auto& c : cases) {
    Match m(level(4, c.codes));
    m.until(1.9);
    EXPECT_FALSE(m.dijst().calcolato);
    m.until(2.0);
    ASSERT_TRUE(m.dijst().calcolato) << c.codes;
    EXPECT_EQ(m.dijst().lunghezzaPercorsoMinimo, c.cost) << c.codes;
    std::vector<int> path;
    for (const auto& t : m.dijst().lstPiastrelleMinime) path.push_back(t->idPiastrella);
    EXPECT_EQ(path, c.path) << c.codes;
    const int dest = c.path.size() == 1 ? 1 : 3;
    EXPECT_EQ(m.tile(dest).meshPiastrella->color, engine::Color::yellow());
  }
}

TEST(PlayScene, StartingEnergyIsTheCostTimesTheBonusInSinglePrecision) {
  struct Case {
    int bonus;
    const char* codes;
    int energy, t3, t2;
  } cases[] = {
      {5, "S-V-0,V-30,V-30,D-V-30", 62, 2, 1},  // 60 x 1.05 is just below 63 in 32-bit floats
      {20, "S-V-0,V-12,V-12,D-V-5", 20, 3, 1},
      {0, "S-V-0,V-12,V-12,D-V-5", 17, 0, 0},
  };
  for (const auto& c : cases) {
    Match m(level(4, c.codes, c.bonus));
    m.until(3.45);
    EXPECT_FALSE(m.player().partitaIniziata);
    m.until(3.5);
    EXPECT_TRUE(m.player().partitaIniziata);
    EXPECT_EQ(m.player().energia, c.energy) << c.codes;
    EXPECT_EQ(m.player().t3(), c.t3);
    EXPECT_EQ(m.player().t2(), c.t2);
  }
}

TEST(PlayScene, TheDisplayCountsOneUnitAFrameAndGreysTheStarsThenDies) {
  // E = 20, C = 17 (0, 1, 2 along the first row): three stars need 3 or more shown, two 1 or more.
  Match m(level(9, "S-V-0,V-12,D-V-5,V-4,V-30,V-30,V-30,V-30,V-30", 20));
  m.until(3.5);
  ASSERT_EQ(m.player().energia, 20);
  std::vector<int> shown;
  for (int i = 0; i < 5; ++i) {
    m.sim->wait(1.0 / 30.0);
    shown.push_back(m.player().energiaMostrata);
  }
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 5}));
  m.sim->wait(1.0);
  ASSERT_EQ(m.player().energiaMostrata, 20);
  for (auto* s : m.player().starScore) EXPECT_EQ(s->color, engine::Color::white());

  // Right to tile 3 (weight 4), then up to tile 4 (weight 30).
  ASSERT_TRUE(m.sim->swipe(Kind::Right));
  m.sim->wait(0.5);
  EXPECT_EQ(m.player().energia, 16);
  EXPECT_EQ(m.player().starScore[2]->color, engine::Color::white());
  ASSERT_TRUE(m.sim->swipe(Kind::Up));
  // Lands on 30: energy 16 - 30 = -14. The display walks down one a frame; the stars go out as it
  // passes 3 and 1 and the character dies when it shows -1, not at the landing.
  int frames = 0;
  while (m.player().energiaMostrata > 2 && frames < 200) {
    m.sim->wait(1.0 / 30.0);
    ++frames;
  }
  EXPECT_EQ(m.player().starScore[2]->color, engine::Color::grey()) << "below 3";
  EXPECT_EQ(m.player().starScore[1]->color, engine::Color::white());
  while (m.player().energiaMostrata >= 0 && !m.player().invocaGameOver && frames < 400) {
    m.sim->wait(1.0 / 30.0);
    ++frames;
    if (m.player().energiaMostrata == 0 && !m.player().invocaGameOver) {
      EXPECT_FALSE(m.player().gameOver) << "0 is still alive";
    }
  }
  EXPECT_TRUE(m.player().invocaGameOver);
  EXPECT_EQ(m.player().starScore[0]->color, engine::Color::grey());
  EXPECT_EQ(m.player().energia, 0);
  m.sim->wait(3.0);
  EXPECT_EQ(m.player().chiamateGameOver(), 1);
  EXPECT_EQ(m.player().ultimeStelle(), 0);
  EXPECT_FALSE(m.gm().getComponent<match::GameOverManager>()->vinta());

  // Revival: the last tile weighed 30, so 60 energy, counted up from 0.
  m.player().rianima();
  EXPECT_EQ(m.player().energia, 60);
  EXPECT_FALSE(m.player().gameOver);
  m.sim->wait(1.0 / 30.0);
  EXPECT_EQ(m.player().energiaMostrata, 1);
}

TEST(PlayScene, RevivalGivesTheLastWeightAndThirtyAtHeightOneAndRestartsTheMoveTimer) {
  // 2 x 2 with a move timer of 6 s: E = 2, and the swipe up lands on 40.
  Match m(JSLevel(1, 4, "S-V-0,V-40,V-1,D-V-1", 0, 6.f, "", "", ""));
  m.until(4.6);  // the timer has started
  ASSERT_TRUE(m.sim->swipe(Kind::Up));
  m.sim->wait(5.0);
  ASSERT_TRUE(m.player().gameOver) << "dead on tile 1";
  ASSERT_EQ(m.player().piastrellaAttuale->idPiastrella, 1);
  match::GestTimer& timer = *m.player().gestTimer;
  ASSERT_FALSE(timer.isStarted) << "stopped for good at the death";
  const float standing = m.player().gameObject().position().y;
  ASSERT_LT(standing, 0.95f);

  m.player().rianima();
  EXPECT_EQ(m.player().gameObject().position().y, 1.f);
  EXPECT_EQ(m.player().energia, 40 + 30);
  EXPECT_FALSE(m.player().gameOver);
  EXPECT_FALSE(m.player().invocaGameOver);
  EXPECT_TRUE(timer.isStarted);
  EXPECT_EQ(timer.timeRestante, 6.f) << "from the full time";
  m.sim->wait(1.0);
  EXPECT_NEAR(timer.timeRestante, 5.f, 0.05f) << "and counting";
  EXPECT_NEAR(m.player().gameObject().position().y, standing, 0.05f) << "back on its tile";
  EXPECT_EQ(m.player().energia, 30) << "landing back on it paid its weight again";
}

TEST(PlayScene, RefusedSwipesCostNothingAndMoveNoEnemy) {
  // The start's left and back are the board's edge, forward is a hole, right has the bunny on it.
  Match m(level(9, "S-V-0,N-0,V-1,V-1,V-1,V-1,V-1,V-1,D-V-1", 0, "B-3"));
  m.until(3.6);
  m.sim->wait(3.0);  // the bunny has landed
  ASSERT_EQ(m.enemy(0).piastrellaAttuale->idPiastrella, 3);
  const int energy = m.player().energia;
  EXPECT_EQ(energy, m.player().energiaIniziale);
  for (Kind k : {Kind::Left, Kind::Down, Kind::Up, Kind::Right}) EXPECT_FALSE(m.sim->swipe(k));
  m.sim->wait(3.0);
  EXPECT_EQ(m.player().energia, energy) << "nothing was paid";
  EXPECT_EQ(m.enemy(0).piastrellaAttuale->idPiastrella, 3) << "no move, no enemies' turn";
  EXPECT_GT(m.enemy(0).timeToMove, 5.f) << "the bunny was never ordered";
  EXPECT_EQ(m.player().piastrellaAttuale->idPiastrella, 0);
}

TEST(PlayScene, EnemiesChangeTheBoardAsTheyLandAndLeave) {
  // The bunny drops on tile 4 and adds 2; Zoe drops on 6 and doubles its neighbours 3 and 7.
  Match m(level(9, "S-V-0,V-1,V-1,V-3,V-5,V-1,V-1,V-4,D-V-1", 0, "B-4,Z-6"));
  m.until(1.5);
  ASSERT_EQ(m.player().lstEnemy.size(), 2u);
  m.until(2.0);
  EXPECT_EQ(m.dijst().lunghezzaPercorsoMinimo, 4) << "the solver runs before the enemies land";
  m.until(4.0);
  ASSERT_TRUE(m.enemy(0).piastrellaAttuale);
  EXPECT_EQ(m.tile(4).pesoPiastrella, 7);
  EXPECT_EQ(m.tile(4).lblPesoPiastrella->color, engine::Color::red());
  EXPECT_TRUE(m.tile(4).occupata);
  EXPECT_EQ(m.tile(3).pesoPiastrella, 6);
  EXPECT_EQ(m.tile(7).pesoPiastrella, 8);
  EXPECT_EQ(m.tile(7).lblPesoPiastrella->color, engine::Color::blue());
  EXPECT_EQ(m.tile(6).pesoPiastrella, 1) << "Zoe's own tile stays";
}

TEST(PlayScene, ZoesDoublingAndHalvingAreNotPaired) {
  // Zoe on 6 doubled 3 (3 -> 6) and 7 (4 -> 8). When she walks on, her new tile's neighbours double
  // as she arrives, then the old tile's neighbours halve as she leaves it, rounding down.
  Match m(level(9, "S-V-0,V-1,V-1,V-3,V-5,V-1,V-1,V-4,D-V-1", 0, "Z-6"), 5);
  m.until(4.0);
  ASSERT_EQ(m.enemy(0).piastrellaAttuale->idPiastrella, 6);
  ASSERT_EQ(m.tile(3).pesoPiastrella, 6);
  ASSERT_EQ(m.tile(7).pesoPiastrella, 8);
  std::vector<int> expected;
  for (int i = 0; i < 9; ++i) expected.push_back(m.tile(i).pesoPiastrella);
  ASSERT_TRUE(m.sim->swipe(Kind::Up));  // the player to tile 1; Zoe's turn comes 0.5 s later
  m.sim->wait(3.0);
  const int to = m.enemy(0).piastrellaAttuale->idPiastrella;
  ASSERT_TRUE(to == 3 || to == 7) << to;
  expected[1] = m.tile(1).pesoPiastrella;  // the player's landing does not change weights
  auto neighbours = [&](int t) {
    std::vector<int> out;
    for (VICINI d : {VICINI::AVANTI, VICINI::DIETRO, VICINI::SINISTRA, VICINI::DESTRA})
      if (m.link(t, d) >= 0) out.push_back(m.link(t, d));
    return out;
  };
  for (int n : neighbours(to)) expected[static_cast<std::size_t>(n)] *= 2;
  for (int n : neighbours(6)) expected[static_cast<std::size_t>(n)] /= 2;
  for (int i = 0; i < 9; ++i) EXPECT_EQ(m.tile(i).pesoPiastrella, expected[static_cast<std::size_t>(i)]) << "tile " << i;
  std::vector<int> now;
  for (int i = 0; i < 9; ++i) now.push_back(m.tile(i).pesoPiastrella);
  EXPECT_NE(now, (std::vector<int>{0, 1, 1, 3, 5, 1, 1, 4, 1})) << "the board does not come back to the level's weights";
}

// A board where forced tiles decide every enemy's walk. Row 0 is the player's (the start, two tiles
// of 1, the destination) and row 1 is holes; rows 2 and 3 (tiles 8 to 15) are the enemies' yard,
// given code by code. Each swipe up or down between tiles 0 and 1 gives the enemies one turn.
//   row 0:  0  1  2  3
//   row 1:  4  5  6  7   (holes)
//   row 2:  8  9 10 11
//   row 3: 12 13 14 15
JSLevel yard(const std::string& tiles8to15, const std::string& enemies) {
  return level(16, "S-V-0,V-1,V-1,D-V-1,N-0,N-0,N-0,N-0," + tiles8to15, 300, enemies);
}

// The player's n-th swipe, back and forth, and the enemies' turn after it.
void turn(Match& m, int n) {
  ASSERT_TRUE(m.sim->swipe(n % 2 == 0 ? Kind::Up : Kind::Down)) << "swipe " << n;
  m.sim->wait(3.0);
}

TEST(PlayScene, ABunnyWalkingABAAddsTwoAtEveryLanding) {
  // A = tile 12 leads only to B = 13, which leads only back to A.
  Match m(yard("V-1,V-1,V-1,V-1,F-S-V-5,F-G-V-1,V-1,V-1", "B-12"));
  m.until(4.0);
  ASSERT_EQ(m.enemy(0).piastrellaAttuale->idPiastrella, 12);
  EXPECT_EQ(m.tile(12).pesoPiastrella, 7) << "the drop is a landing on A";
  turn(m, 0);
  ASSERT_EQ(m.enemy(0).piastrellaAttuale->idPiastrella, 13);
  turn(m, 1);
  ASSERT_EQ(m.enemy(0).piastrellaAttuale->idPiastrella, 12);
  EXPECT_EQ(m.tile(12).pesoPiastrella, 5 + 4) << "A, B, A: A twice";
  EXPECT_EQ(m.tile(13).pesoPiastrella, 1 + 2);
  for (int t : {8, 9, 10, 11, 14, 15}) EXPECT_EQ(m.tile(t).pesoPiastrella, 1) << "tile " << t;
}

TEST(PlayScene, ZoeDoublesTheTilesBesideHerAndHalvesWhateverTheyWeighWhenSheLeaves) {
  // Zoe lands on 12, between 8 (weight 3) and 13 (weight 4). The elephant on 8 can never move (8 is
  // forced off the board), so Zoe's only way on is 13, and 13 leads only to 9, which leads nowhere.
  // With a bunny on 14 (forced toward 13, ordered first) the bunny takes 13 on the first turn and
  // stands on it while Zoe is ordered on the second; Zoe walks on the third.
  const std::string tiles = "F-G-V-3,F-SX-V-1,V-1,V-1,V-1,F-SX-V-4,F-G-V-1,V-1";
  struct Case {
    const char* name;
    std::string enemies;
    int turns;
    int weight13Before;  // the tile of weight 4 when Zoe leaves: 8, or 10 after a bunny's landing
    int weight13After;
  } cases[] = {
      {"alone", "Z-12,E-8", 1, 8, 4},
      {"a bunny on her tile's neighbour meanwhile", "B-14,Z-12,E-8", 3, 10, 5},
  };
  for (const auto& c : cases) {
    Match m(yard(tiles, c.enemies));
    m.until(4.0);
    actors::Enemy& zoe = m.enemy(c.enemies[0] == 'Z' ? 0 : 1);
    ASSERT_EQ(zoe.piastrellaAttuale->idPiastrella, 12) << c.name;
    EXPECT_EQ(m.tile(8).pesoPiastrella, 6) << c.name;
    EXPECT_EQ(m.tile(13).pesoPiastrella, 8) << c.name;
    for (int n = 0; n + 1 < c.turns; ++n) turn(m, n);
    ASSERT_EQ(zoe.piastrellaAttuale->idPiastrella, 12) << c.name << ": she has not moved yet";
    EXPECT_EQ(m.tile(8).pesoPiastrella, 6) << c.name;
    EXPECT_EQ(m.tile(13).pesoPiastrella, c.weight13Before) << c.name;
    turn(m, c.turns - 1);
    ASSERT_EQ(zoe.piastrellaAttuale->idPiastrella, 13) << c.name;
    EXPECT_EQ(m.tile(8).pesoPiastrella, 3) << c.name;
    EXPECT_EQ(m.tile(13).pesoPiastrella, c.weight13After) << c.name;
  }
}

TEST(PlayScene, ATileReservedByAnEnemyKilledOnItsWayStaysOccupied) {
  // The bunny on 12 can only go to 13. It is struck between its choice and its arrival.
  Match m(yard("V-1,V-1,V-1,V-1,F-S-V-1,V-1,V-1,V-1", "B-12"));
  m.until(4.0);
  ASSERT_FALSE(m.tile(13).occupata);
  ASSERT_TRUE(m.sim->swipe(Kind::Up));
  for (int frame = 0; frame < 60 && !m.tile(13).occupata; ++frame) m.sim->wait(1.0 / 30.0);
  ASSERT_TRUE(m.tile(13).occupata) << "reserved as the bunny chose it";
  m.enemy(0).uccidiNemico();
  m.sim->wait(6.0);
  EXPECT_FALSE(m.enemy(0).gameObject().activeSelf()) << "gone 5 s after its death";
  EXPECT_FALSE(m.tile(12).occupata) << "the tile it stood on is let go as its body falls through";
  EXPECT_TRUE(m.tile(13).occupata) << "nothing lets go of the tile it never reached";
  EXPECT_EQ(m.tile(13).pesoPiastrella, 1) << "it never landed there";
  EXPECT_TRUE(engine::isZero(m.tile(9).getPosVicini(VICINI::DESTRA, false))) << "no way onto it";
}

TEST(PlayScene, TheElephantsTilesFallAwayAndTheirLinksWithThem) {
  // One column of tiles 0 1 2 3 along +z on a 4 x 4 board; the elephant stands on 5, next to 1.
  Match m(level(16, "S-V-0,V-1,V-1,V-1,V-1,V-1,V-1,V-1,V-1,V-1,V-1,V-1,V-1,V-1,V-1,D-V-1", 0, "E-5"), 3);
  m.until(3.6);
  m.sim->wait(1.0);
  ASSERT_TRUE(m.enemy(0).piastrellaAttuale);
  ASSERT_EQ(m.enemy(0).piastrellaAttuale->idPiastrella, 5);
  EXPECT_EQ(m.link(1, VICINI::DESTRA), 5);
  // Move the player so the elephant gets its turn.
  ASSERT_TRUE(m.sim->swipe(Kind::Up));
  m.sim->wait(2.5);
  ASSERT_NE(m.enemy(0).piastrellaAttuale->idPiastrella, 5) << "the elephant walked on";
  Piastrella& left = m.tile(5);
  EXPECT_TRUE(left.occupata) << "a tile the elephant left can never be entered";
  EXPECT_NE(left.getComponent<engine::Body>(), nullptr) << "it falls";
  m.sim->wait(3.5);
  EXPECT_FALSE(m.gm().listPiastrelle[5]) << "gone 3 s after it was left";
  EXPECT_EQ(m.link(1, VICINI::DESTRA), -1) << "its neighbours lose the link";
  EXPECT_TRUE(m.tile(1).getPosVicini(VICINI::DESTRA, true) == engine::Vec3(0.f));
}

TEST(PlayScene, EnemyOrdersAreStaggeredTenASecond) {
  std::string codes = "S-V-0";
  for (int i = 1; i < 35; ++i) codes += ",V-1";
  codes += ",D-V-1";
  std::string enemies;
  for (int i = 0; i < 25; ++i) enemies += (i ? "," : "") + std::string("B-") + std::to_string(10 + i % 25);
  Match m(level(36, codes, 0, enemies));
  m.until(3.6);
  m.sim->wait(2.0);
  ASSERT_EQ(m.player().lstEnemy.size(), 25u);
  ASSERT_TRUE(m.sim->swipe(Kind::Up));
  const double began = m.sim->gameSeconds() - 1.0 / 30.0;  // the frame before the finger was lifted
  auto ordered = [&] {
    int n = 0;
    for (std::size_t i = 0; i < 25; ++i) n += m.enemy(i).timeToMove < 0.2f;
    return n;
  };
  m.until(began + 0.45);
  EXPECT_EQ(ordered(), 0);
  m.until(began + 0.55);
  EXPECT_EQ(m.player().nNemicoDaMuovereEff, 10);
  m.until(began + 1.55);
  EXPECT_EQ(m.player().nNemicoDaMuovereEff, 20);
  m.until(began + 2.55);
  EXPECT_EQ(m.player().nNemicoDaMuovereEff, 25);
}

}  // namespace

namespace {

float lightIntensity(MatchSimulation& sim, const char* name) {
  return sim.world().find(name)->getComponent<engine::Light>()->intensity;
}

TEST(PlayScene, TheChosenLightFadesInBetweenFourAndSixSeconds) {
  struct Case {
    const char* extra;
    const char* light;
    const char* dark;
    float target;
    const char* sky;
  } cases[] = {{"", "LuceGenerale", "LuceBue", 1.f, "day"}, {"A-LOFF", "LuceBue", "LuceGenerale", 2.76f, "night"}};
  for (const auto& c : cases) {
    JSLevel lv(1, 4, "S-V-0,V-1,V-1,D-V-5", 0, 0.f, "", c.extra, "");
    Match m(lv);
    m.until(3.95);
    EXPECT_EQ(lightIntensity(*m.sim, c.light), 0.f) << c.extra;
    m.until(5.0);
    const float midway = lightIntensity(*m.sim, c.light);
    EXPECT_GT(midway, 0.5f * c.target) << c.extra;
    m.until(6.5);
    const float after = lightIntensity(*m.sim, c.light);
    EXPECT_NEAR(after, c.target, 0.05f * c.target) << c.extra;
    m.until(8.0);
    EXPECT_EQ(lightIntensity(*m.sim, c.light), after) << "the fade is over after 6 s";
    EXPECT_EQ(lightIntensity(*m.sim, c.dark), 0.f) << c.extra;
    EXPECT_EQ(m.sim->world().findComponent<engine::Environment>()->skyMaterial, c.sky);
  }
}

TEST(PlayScene, WithNoLevelLoadedTheDefaultBoardIsPlayed) {
  engine::HeadlessRuntime rt;
  scenes::registerPlayScene(rt.world());
  rt.world().loadScene(scenes::kPlaySceneNumber);
  rt.runFrames(1);
  auto* gm = rt.world().findWithTag("GameManager")->getComponent<levels::GameManager>();
  ASSERT_EQ(gm->listPiastrelle.size(), 16u);
  EXPECT_EQ(gm->piastrellaAt(0)->strPeso, "V-0");
  EXPECT_TRUE(gm->piastrellaAt(1)->isDestinazione);
  EXPECT_EQ(gm->piastrellaAt(1)->pesoPiastrella, 5);
  for (int i = 2; i < 16; ++i) {
    EXPECT_EQ(gm->piastrellaAt(i)->strPeso, "R-1-10");
    EXPECT_GE(gm->piastrellaAt(i)->pesoPiastrella, 1);
    EXPECT_LE(gm->piastrellaAt(i)->pesoPiastrella, 9);
  }
  EXPECT_EQ(rt.world().findWithTag("puntoDaInquadrareCentrale")->position(), gm->piastrellaAt(5)->centro());
  EXPECT_EQ(gm->piastrellaAt(15)->centro() - gm->piastrellaAt(0)->centro(), engine::Vec3(10.5f, 0.f, 10.5f));
}

TEST(PlayScene, ARecordThatCannotBeBuiltIsRefusedWithItsReason) {
  struct Case {
    const char* codes;
    int tiles;
    const char* reason;
  } cases[] = {{"S-V-0,D-V-1", 0, "tile count"}, {"S-V-0,D-V-1", 4, "2 codes for 4 tiles"},
               {"V-1,V-1,V-1,D-V-1", 4, "no tile is the start"}, {"S-V-0,S-V-0,V-1,D-V-1", 4, "2 tiles are the start"},
               {"D-S-V-0,V-1,V-1,V-1", 4, "tile 0 is both the start and a destination"},
               {"S-V-0,N-0,N-0,D-V-1", 4, "the destination (tile 3) cannot be reached"},
               {"S-V-0,N-0,V-2000000000,D-V-2000000000", 4, "the starting energy does not fit a 32-bit integer"}};
  for (const auto& c : cases) {
    scenes::SimOptions o;
    o.levelsText = JSLevel(1, c.tiles, c.codes, 0, 0.f, "", "", "").toJson();
    o.levelsName = "pack.txt";
    MatchSimulation sim(o);
    std::string error;
    EXPECT_FALSE(sim.load(error)) << c.codes;
    EXPECT_EQ(error.rfind("pack.txt:1: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(sim.gameManager(), nullptr) << "the play scene never opens: nothing half-built";
  }
}

TEST(PlayScene, TheBoardSetupItselfRefusesARecordThatCannotBeBuilt) {
  // However the record got into the shared values, the board is all or nothing.
  struct Case {
    const char* codes;
    const char* reason;
  } cases[] = {
      {"V-1,V-1,V-1,D-V-1", "no tile is the start"},
      // The character would land on the destination before the match is handed over: it never ends.
      {"D-S-V-0,V-1,V-1,V-1", "tile 0 is both the start and a destination"},
  };
  for (const auto& c : cases) {
    engine::HeadlessRuntime rt;
    scenes::registerPlayScene(rt.world());
    rt.world().globals<progress::StaticValue>().livelloCaricato = JSLevel(1, 4, c.codes, 0, 0.f, "", "", "");
    rt.world().loadScene(scenes::kPlaySceneNumber);
    rt.stepFrame();
    auto* gm = rt.world().findWithTag("GameManager")->getComponent<levels::GameManager>();
    EXPECT_NE(gm->rifiutato.find(c.reason), std::string::npos) << gm->rifiutato;
    EXPECT_TRUE(gm->listPiastrelle.empty()) << c.codes;
    EXPECT_EQ(rt.world().findWithTag("Player"), nullptr) << c.codes;
  }
}

}  // namespace

namespace {

TEST(PlayScene, ASwipeStartsTheMoveOnTheFrameItsSpeedPassesTheThreshold) {
  // 10 pixels a frame at 50 frames per second adds 1.0 a frame: the move starts on the second.
  scenes::SimOptions o;
  o.levelsText = JSLevel(1, 4, "S-V-0,V-1,V-1,D-V-5", 0, 0.f, "", "", "").toJson();
  o.fps = 50.f;
  MatchSimulation sim(o);
  std::string error;
  ASSERT_TRUE(sim.load(error)) << error;
  sim.wait(3.6);
  ASSERT_TRUE(sim.player()->partitaIniziata);
  auto frame = [&](engine::TouchPhase phase, float dy) {
    engine::InputFrame in;
    in.touches.push_back({0, phase, {300.f, 300.f}, {0.f, dy}});
    sim.runtime().setNextInput(in);
    sim.runtime().stepFrame();
  };
  frame(engine::TouchPhase::Began, 0.f);
  frame(engine::TouchPhase::Moved, 10.f);
  EXPECT_NEAR(sim.player()->vectDir.suGiu, 1.0f, 1e-4f);
  EXPECT_TRUE(sim.player()->puoiMuoverti);
  frame(engine::TouchPhase::Moved, 10.f);
  EXPECT_FALSE(sim.player()->puoiMuoverti) << "moving";
  EXPECT_EQ(sim.player()->vectDir.suGiu, 0.f);

  // Two fingers, or a finger that lifts, gather nothing.
  sim.wait(1.5);
  engine::InputFrame two;
  two.touches.push_back({0, engine::TouchPhase::Moved, {0.f, 0.f}, {0.f, 40.f}});
  two.touches.push_back({1, engine::TouchPhase::Moved, {0.f, 0.f}, {0.f, 40.f}});
  for (int i = 0; i < 3; ++i) {
    sim.runtime().setNextInput(two);
    sim.runtime().stepFrame();
  }
  EXPECT_TRUE(sim.player()->puoiMuoverti);
  EXPECT_EQ(sim.player()->vectDir.suGiu, 0.f);
}

}  // namespace
