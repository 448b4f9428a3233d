#include "EnemyRun.h"

#include <vector>

#include "LevelStats.h"
#include "engine/Random.h"

namespace levelstool {
namespace {

using levels::VICINI;

constexpr VICINI kDirections[] = {VICINI::AVANTI, VICINI::DIETRO, VICINI::SINISTRA, VICINI::DESTRA};

// The way the player steps next: towards the free neighbour the cheapest way to the destination
// starts with, priced on the weights of the moment around the enemies' tiles, or through them when
// there is no way around; NESSUNO when no free neighbour leads to the destination.
VICINI nextStep(const levels::MatchModel& m) {
  const levels::BoardModel& board = m.board();
  std::vector<bool> enemyOn(static_cast<std::size_t>(board.tileCount()), false);
  for (const levels::EnemyState& e : m.enemies())
    if (e.alive && e.tile >= 0) enemyOn[static_cast<std::size_t>(e.tile)] = true;

  for (bool aroundEnemies : {true, false}) {
    levels::BoardGraph g = board.graph();
    if (aroundEnemies)
      for (std::size_t t = 0; t < g.links.size(); ++t)
        for (int& n : g.links[t])
          if (n >= 0 && (enemyOn[t] || enemyOn[static_cast<std::size_t>(n)])) n = -1;
    const std::vector<std::int64_t> toDestination = cheapestCosts(g, board.destination(), true);
    VICINI best = VICINI::NESSUNO;
    std::int64_t bestCost = 0;
    for (VICINI d : kDirections) {
      const int n = board.neighbour(m.player(), d, false);
      if (n < 0 || toDestination[static_cast<std::size_t>(n)] == kNoCost) continue;
      const std::int64_t c = board.tile(n).weight + toDestination[static_cast<std::size_t>(n)];
      if (best == VICINI::NESSUNO || c < bestCost) {
        best = d;
        bestCost = c;
      }
    }
    if (best != VICINI::NESSUNO) return best;
  }
  return VICINI::NESSUNO;
}

}  // namespace

levels::MatchModel startMatch(const levels::BoardModel& board, std::string_view nemici, std::int64_t energy) {
  levels::MatchModel m(board, energy);
  m.placePlayer();
  m.dropEnemies(levels::readEnemies(nemici));
  return m;
}

EnemyRun playAmongEnemies(levels::MatchModel m, std::int64_t t3, std::int64_t t2, engine::Random& rng) {
  const levels::MatchModel::ChooseStep choose = [&rng](std::size_t, const std::vector<int>& candidates) {
    return static_cast<std::size_t>(rng.range(0, static_cast<int>(candidates.size())));
  };
  const std::int64_t energy = m.energy();
  const int destination = m.board().destination();
  // A player going round in circles would never stop: past this many moves it has lost anyway.
  const int most = 4 * m.board().tileCount();

  EnemyRun run;
  while (m.player() != destination && run.moves < most) {
    const VICINI d = nextStep(m);
    if (d == VICINI::NESSUNO || m.movePlayer(d) < 0) return run;
    ++run.moves;
    run.spent = energy - m.energy();
    if (m.energy() < 0) return run;
    if (m.player() == destination) break;
    m.enemiesTurn(choose);
    m.settle();
  }
  if (m.player() != destination) return run;
  run.arrived = true;
  run.stars = levels::starsFor(m.energy(), t3, t2);
  return run;
}

}  // namespace levelstool
