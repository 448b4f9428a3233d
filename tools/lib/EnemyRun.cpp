#include "EnemyRun.h"

#include <algorithm>

#include "LevelStats.h"
#include "engine/Random.h"
#include "levels/WeightCode.h"

namespace levelstool {
namespace {

// Doubling by Zoe could grow a weight without end over a long match; past this it no longer matters.
constexpr std::int64_t kHeaviest = 1'000'000'000;

struct Match {
  levels::BoardGraph graph;          // weights as they are now
  std::vector<std::int64_t> weight;  // the same, unbounded by int32
  std::vector<bool> gone;            // left by the elephant
  std::vector<EnemyStart> enemies;   // where they stand now
  int player = 0;

  bool exists(int t) const { return t >= 0 && !gone[static_cast<std::size_t>(t)]; }
  bool enemyOn(int t) const {
    return std::any_of(enemies.begin(), enemies.end(), [t](const EnemyStart& e) { return e.tile == t; });
  }

  void land(const EnemyStart& e, int t) {
    if (e.kind == 'B') weight[static_cast<std::size_t>(t)] = std::min(kHeaviest, weight[static_cast<std::size_t>(t)] + 2);
    if (e.kind != 'Z') return;
    for (int n : graph.links[static_cast<std::size_t>(t)])
      if (exists(n)) weight[static_cast<std::size_t>(n)] = std::min(kHeaviest, weight[static_cast<std::size_t>(n)] * 2);
  }
  void leave(const EnemyStart& e, int t) {
    if (e.kind == 'E') gone[static_cast<std::size_t>(t)] = true;
    if (e.kind != 'Z') return;
    for (int n : graph.links[static_cast<std::size_t>(t)])
      if (exists(n)) weight[static_cast<std::size_t>(n)] /= 2;
  }

  // The board as the player prices it now: tiles gone, and with `aroundEnemies` the enemies' tiles,
  // have no links in or out.
  levels::BoardGraph view(bool aroundEnemies) const {
    levels::BoardGraph g = graph;
    const auto closed = [&](int t) { return !exists(t) || (aroundEnemies && enemyOn(t)); };
    for (std::size_t t = 0; t < g.links.size(); ++t) {
      g.weights[t] = static_cast<std::int32_t>(std::min<std::int64_t>(weight[t], kHeaviest));
      for (int& n : g.links[t])
        if (n >= 0 && (closed(n) || closed(static_cast<int>(t)))) n = -1;
    }
    return g;
  }

  // The free neighbour the cheapest way to the destination starts with, or -1.
  int nextStep() const {
    for (bool around : {true, false}) {
      const auto toDestination = cheapestCosts(view(around), graph.destination, true);
      int best = -1;
      std::int64_t bestCost = 0;
      for (int n : graph.links[static_cast<std::size_t>(player)]) {
        if (!exists(n) || enemyOn(n) || toDestination[static_cast<std::size_t>(n)] == kNoCost) continue;
        const std::int64_t c = weight[static_cast<std::size_t>(n)] + toDestination[static_cast<std::size_t>(n)];
        if (best < 0 || c < bestCost) {
          best = n;
          bestCost = c;
        }
      }
      if (best >= 0) return best;
    }
    return -1;
  }

  void enemiesTurn(engine::Random& rng) {
    // Every enemy is ordered in the same frame: the tiles they stand on are all still occupied, and
    // each target is reserved before the next enemy chooses.
    std::vector<int> taken;
    for (const EnemyStart& e : enemies) taken.push_back(e.tile);
    taken.push_back(player);
    std::vector<int> target(enemies.size(), -1);
    for (std::size_t i = 0; i < enemies.size(); ++i) {
      std::vector<int> free;
      for (int n : graph.links[static_cast<std::size_t>(enemies[i].tile)])
        if (exists(n) && std::find(taken.begin(), taken.end(), n) == taken.end()) free.push_back(n);
      if (free.empty()) continue;
      target[i] = free[static_cast<std::size_t>(rng.range(0, static_cast<int>(free.size())))];
      taken.push_back(target[i]);
    }
    for (std::size_t i = 0; i < enemies.size(); ++i) {
      if (target[i] < 0) continue;
      leave(enemies[i], enemies[i].tile);
      enemies[i].tile = target[i];
      land(enemies[i], target[i]);
    }
  }
};

}  // namespace

std::vector<EnemyStart> levelEnemies(std::string_view nemici, const BoardFromCodes& board) {
  std::vector<EnemyStart> out;
  if (nemici.empty()) return out;
  for (std::string_view entry : levels::splitText(nemici, ',')) {
    const auto parts = levels::splitText(entry, '-');
    if (parts.size() != 2 || (parts[0] != "B" && parts[0] != "Z" && parts[0] != "E")) continue;
    const auto tile = levels::parseDecimal(parts[1]);
    if (!tile || *tile < 0 || *tile >= board.tiles() || board.model.tile(*tile).hole)
      continue;
    out.push_back({parts[0][0], *tile});
  }
  return out;
}

EnemyRun playAmongEnemies(const levels::BoardGraph& graph, const std::vector<EnemyStart>& enemies,
                          std::int64_t energy, std::int64_t t3, std::int64_t t2, engine::Random& rng) {
  Match m;
  m.graph = graph;
  m.weight.assign(graph.weights.begin(), graph.weights.end());
  m.gone.assign(graph.weights.size(), false);
  m.player = graph.start;
  m.enemies = enemies;
  for (const EnemyStart& e : enemies) m.land(e, e.tile);

  EnemyRun run;
  // A player going round in circles would never stop: past this many moves it has lost anyway.
  const int most = 4 * static_cast<int>(graph.weights.size());
  while (m.player != graph.destination && run.moves < most) {
    const int next = m.nextStep();
    if (next < 0) return run;
    run.spent += m.weight[static_cast<std::size_t>(next)];
    ++run.moves;
    m.player = next;
    if (run.spent > energy) return run;
    if (m.player != graph.destination) m.enemiesTurn(rng);
  }
  if (m.player != graph.destination) return run;
  run.arrived = true;
  run.stars = starsFor(energy - run.spent, t3, t2);
  return run;
}

}  // namespace levelstool
