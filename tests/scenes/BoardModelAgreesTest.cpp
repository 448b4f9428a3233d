// The play scene applies the board's rules through its components, with rays, contacts and timed
// calls; the level tool and the simulator's players reason on the board model alone. Played side by
// side on random boards with enemies, the two must see the same board after every move: every
// tile's weight, links and occupation, where each enemy stands, and the energy left.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "actors/Enemy.h"
#include "actors/Player.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "levels/BoardModel.h"
#include "levels/GameManager.h"
#include "levels/Piastrella.h"
#include "scenes/MatchSimulation.h"

namespace {

using levels::VICINI;
using scenes::SimMove;

constexpr VICINI kDirections[] = {VICINI::AVANTI, VICINI::DIETRO, VICINI::SINISTRA, VICINI::DESTRA};

SimMove::Kind swipeFor(VICINI d) {
  switch (d) {
    case VICINI::AVANTI: return SimMove::Kind::Up;
    case VICINI::DIETRO: return SimMove::Kind::Down;
    case VICINI::SINISTRA: return SimMove::Kind::Left;
    default: return SimMove::Kind::Right;
  }
}

// A board with holes, forced tiles, random weights and a few enemies of every kind, each on a tile
// of its own that is neither a hole nor the start (an enemy dropped onto the character or onto
// another enemy stands on them, not on a tile).
levels::JSLevel randomLevel(engine::Random& r) {
  const int side = r.range(3, 7);
  const int n = side * side;
  const int start = r.range(0, n);
  int dest = r.range(0, n);
  if (dest == start) dest = (start + 1) % n;
  std::vector<bool> hole(static_cast<std::size_t>(n), false);
  std::string codes;
  for (int i = 0; i < n; ++i) {
    std::string code;
    if (i == start) code = "S-V-0";
    else if (i != dest && r.range(0, 9) == 0) code = "N-0", hole[static_cast<std::size_t>(i)] = true;
    else if (r.range(0, 3) == 0) code = "R-1-" + std::to_string(r.range(2, 12));
    else code = "V-" + std::to_string(r.range(0, 9));
    if (i != start && !hole[static_cast<std::size_t>(i)] && r.range(0, 8) == 0) {
      static const char* dirs[] = {"S", "G", "DX", "SX"};
      code = std::string("F-") + dirs[r.range(0, 4)] + "-" + code;
    }
    if (i == dest) code = "D-" + code;
    codes += (i ? "," : "") + code;
  }
  std::vector<int> free;
  for (int i = 0; i < n; ++i)
    if (i != start && !hole[static_cast<std::size_t>(i)]) free.push_back(i);
  std::string enemies;
  const int count = std::min<int>(r.range(1, 7), static_cast<int>(free.size()));
  for (int k = 0; k < count; ++k) {
    const auto at = static_cast<std::size_t>(r.range(0, static_cast<int>(free.size())));
    static const char* kinds[] = {"B", "Z", "E"};
    enemies += (k ? "," : "") + std::string(kinds[r.range(0, 3)]) + "-" + std::to_string(free[at]);
    free.erase(free.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return levels::JSLevel(1, n, codes, r.range(30, 200), 0.f, enemies, "", "");
}

// What differs between the scene and the model, one line each; empty when they agree.
std::string differences(scenes::MatchSimulation& sim, const levels::MatchModel& m) {
  std::ostringstream out;
  levels::GameManager& gm = *sim.gameManager();
  const levels::BoardModel& b = m.board();
  for (int i = 0; i < b.tileCount(); ++i) {
    const levels::TileState& t = b.tile(i);
    const levels::Piastrella* p = gm.piastrellaAt(i);
    if (!p) {
      if (!t.gone) out << "tile " << i << ": gone from the scene, standing in the model\n";
      continue;
    }
    if (t.gone) {
      out << "tile " << i << ": fallen in the model, standing in the scene\n";
      continue;
    }
    if (t.hole) continue;  // a hole is never looked at
    if (p->pesoPiastrella != t.weight) out << "tile " << i << ": weight " << p->pesoPiastrella << " vs " << t.weight << "\n";
    if (p->occupata != t.occupied) out << "tile " << i << ": occupied " << p->occupata << " vs " << t.occupied << "\n";
    for (VICINI d : kDirections) {
      const levels::Piastrella* v = p->getPiastrelleVicini(d, true);
      const int link = v ? v->idPiastrella : -1;
      if (link != b.link(i, d))
        out << "tile " << i << ": link " << levels::directionName(d) << " " << link << " vs " << b.link(i, d) << "\n";
    }
  }
  const actors::Player& pl = *sim.player();
  if (!pl.piastrellaAttuale || pl.piastrellaAttuale->idPiastrella != m.player()) out << "the player stands elsewhere\n";
  // Below 0 the character dies and its energy reads 0.
  if (m.energy() < 0 && !(pl.gameOver && pl.energia == 0)) out << "the player should have died\n";
  if (m.energy() >= 0 && pl.energia != m.energy()) out << "energy " << pl.energia << " vs " << m.energy() << "\n";
  for (std::size_t e = 0; e < m.enemies().size(); ++e) {
    const auto* enemy = pl.lstEnemy.size() > e && pl.lstEnemy[e] ? pl.lstEnemy[e]->getComponent<actors::Enemy>() : nullptr;
    const int at = enemy && enemy->piastrellaAttuale ? enemy->piastrellaAttuale->idPiastrella : -1;
    if (at != m.enemies()[e].tile) out << "enemy " << e << ": on tile " << at << " vs " << m.enemies()[e].tile << "\n";
  }
  return out.str();
}

// What one frame's contacts did: enemies that reached a new tile, tiles an enemy let go. Contacts
// that begin come before those that end, each in tile order.
struct Contacts {
  std::vector<std::pair<std::size_t, int>> arrivals;  // enemy, tile
  std::vector<int> departures;
};

std::vector<Contacts> watchTurn(scenes::MatchSimulation& sim, int playerLeft, double seconds) {
  std::vector<Contacts> frames;
  levels::GameManager& gm = *sim.gameManager();
  const actors::Player& pl = *sim.player();
  auto tileOf = [&](std::size_t e) {
    const auto* enemy = pl.lstEnemy[e]->getComponent<actors::Enemy>();
    return enemy && enemy->piastrellaAttuale ? enemy->piastrellaAttuale->idPiastrella : -1;
  };
  // A tile is held while occupied; an elephant lets go of one by giving it a body to fall with.
  auto held = [&](int t) {
    const levels::Piastrella* p = gm.piastrellaAt(t);
    return p && p->occupata && !p->getComponent<engine::Body>();
  };
  std::vector<int> at(pl.lstEnemy.size());
  for (std::size_t e = 0; e < at.size(); ++e) at[e] = tileOf(e);
  std::vector<bool> wasHeld(gm.listPiastrelle.size());
  for (std::size_t t = 0; t < wasHeld.size(); ++t) wasHeld[t] = held(static_cast<int>(t));
  const int frameCount = static_cast<int>(seconds / static_cast<double>(sim.runtime().frameTime()));
  for (int i = 0; i < frameCount; ++i) {
    sim.wait(sim.runtime().frameTime());
    Contacts c;
    for (std::size_t e = 0; e < at.size(); ++e)
      if (const int now = tileOf(e); now != at[e]) c.arrivals.emplace_back(e, at[e] = now);
    std::sort(c.arrivals.begin(), c.arrivals.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    for (std::size_t t = 0; t < wasHeld.size(); ++t) {
      const bool now = held(static_cast<int>(t));
      if (wasHeld[t] && !now && static_cast<int>(t) != playerLeft) c.departures.push_back(static_cast<int>(t));
      wasHeld[t] = now;
    }
    frames.push_back(std::move(c));
  }
  return frames;
}

TEST(BoardModelAgreesWithThePlayScene, MoveAfterMoveOnRandomBoardsWithEnemies) {
  engine::Random r(2024);
  int movesCompared = 0;
  for (int round = 0; round < 24; ++round) {
    const levels::JSLevel lv = randomLevel(r);
    const auto seed = static_cast<std::uint64_t>(r.range(1, 100000));
    SCOPED_TRACE("round " + std::to_string(round) + ", seed " + std::to_string(seed) + ": " + lv.toJson());

    scenes::SimOptions o;
    o.levelsText = lv.toJson();
    o.seed = seed;
    scenes::MatchSimulation sim(o);
    std::string error;
    ASSERT_TRUE(sim.load(error)) << error;
    sim.wait(4.0);  // the neighbours, the solver, the enemies' drop and the start of the match
    ASSERT_TRUE(sim.player() && sim.player()->partitaIniziata);

    // The model draws the random weights from a generator seeded like the world.
    engine::Random draw(seed);
    levels::MatchModel m(levels::BoardModel::fromLevel(lv, [&draw](int a, int b) { return draw.range(a, b); }),
                         sim.player()->energiaIniziale);
    m.placePlayer();
    m.dropEnemies(levels::readEnemies(lv.nemici));
    ASSERT_EQ(m.enemies().size(), sim.player()->lstEnemy.size());
    ASSERT_EQ(differences(sim, m), "") << "after the enemies' drop";

    for (int move = 0; move < 8 && !sim.player()->gameOver; ++move) {
      std::vector<VICINI> open;
      for (VICINI d : kDirections)
        if (m.board().neighbour(m.player(), d, false) >= 0) open.push_back(d);
      if (open.empty()) break;
      const VICINI d = open[static_cast<std::size_t>(r.range(0, static_cast<int>(open.size())))];
      const int left = m.player();
      ASSERT_TRUE(sim.swipe(swipeFor(d))) << "the model lets the player go " << levels::directionName(d);
      ASSERT_GE(m.movePlayer(d), 0);
      const std::vector<Contacts> frames = watchTurn(sim, left, 5.0);  // the enemies walk, the elephant's tiles fall
      // The enemies chose at random in the scene; the model takes the same choices, each of which
      // must be one the model allows.
      const auto steps = m.chooseSteps(
          [&](std::size_t e, const std::vector<int>& candidates) -> std::size_t {
            const auto* enemy = sim.player()->lstEnemy[e]->getComponent<actors::Enemy>();
            const int at = enemy->piastrellaAttuale ? enemy->piastrellaAttuale->idPiastrella : -1;
            const auto it = std::find(candidates.begin(), candidates.end(), at);
            EXPECT_NE(it, candidates.end()) << "enemy " << e << " walked to tile " << at << ", not a free neighbour";
            return it == candidates.end() ? 0 : static_cast<std::size_t>(it - candidates.begin());
          },
          0, m.enemies().size());
      // Where each walker stood when it set off decides in which frame its contacts come; the model
      // takes them in the scene's order, which is all the physics adds.
      for (const Contacts& f : frames) {
        for (const auto& [enemy, tile] : f.arrivals) {
          const std::size_t walker = enemy;  // clang 14 cannot capture a structured binding
          const auto s = std::find_if(steps.begin(), steps.end(), [&](const auto& st) { return st.enemy == walker; });
          ASSERT_NE(s, steps.end()) << "enemy " << enemy << " reached tile " << tile << " without a step";
          m.arrive(*s);
        }
        for (int tile : f.departures) {
          const auto s = std::find_if(steps.begin(), steps.end(), [&](const auto& st) { return st.from == tile; });
          ASSERT_NE(s, steps.end()) << "tile " << tile << " was let go without a step from it";
          m.depart(*s);
        }
      }
      m.settle();
      ASSERT_EQ(differences(sim, m), "") << "after move " << move << " (" << levels::directionName(d) << ")";
      ++movesCompared;
    }
  }
  EXPECT_GT(movesCompared, 60) << "the boards should leave room for moves, or the comparison says little";
}

}  // namespace
