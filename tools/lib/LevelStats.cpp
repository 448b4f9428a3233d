/*
 * Puts figures on how hard a level is and prints them as one JSON object per line. For each seed
 * the level is solved, two naive walks and a number of simulated matches are played on its board,
 * and the results are blended into a planning share, a hazard share and a difficulty from 0 to 10.
 * The means over the seeds form the level's statistics. Costs follow one rule throughout: a tile's
 * weight is paid on entering it, so the start is free.
 */
#include "LevelStats.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <queue>
#include <utility>

#include "EnemyRun.h"
#include "LevelTool.h"
#include "engine/Random.h"
#include "levels/BoardModel.h"
#include "levels/JSLevelFileReader.h"
#include "levels/WeightCode.h"

namespace levelstool {
namespace {

bool isHole(const BoardFromCodes& b, int t) { return b.model.tile(t).hole; }

// The figures of one board, before averaging.
struct BoardFigures {
  // plan and hazard run from 0 to 1, difficulty from 0 to 10. enemyStars stays absent, rather than
  // 0, when there is no enemy to play against.
  std::int64_t cheapest = 0, energy = 0;
  GreedyWalk walk;
  int stars = 0;
  int lookaheadStars = 0;
  std::optional<double> enemyStars;
  int deadEnds = 0;
  double plan = 0, hazard = 0, difficulty = 0;
};

// Stars of a naive walk: none when it is stuck or spends more than the energy.
int walkStars(const GreedyWalk& w, const Solution& s) {
  // Reads the energy without testing it, so the caller must have made sure that the solution has
  // one.
  return w.stuck ? 0 : levels::starsFor(*s.energy - w.cost, s.t3, s.t2);
}

bool offers(const levels::JSLevel& level, std::string_view code) {
  if (level.powerUP.empty()) return false;
  for (std::string_view t : levels::splitText(level.powerUP, '-'))
    if (t == code) return true;
  return false;
}

// Needs a solution with a usable board, a reachable destination and an energy; levelStats checks
// all three before calling.
BoardFigures measureBoard(const levels::JSLevel& level, const BoardFromCodes& b, const Solution& s,
                          std::uint64_t seed) {
  BoardFigures f;
  f.cheapest = s.way.cost;
  f.energy = *s.energy;
  const levels::BoardGraph g = b.graph();
  f.walk = greedyWalk(g);
  f.stars = walkStars(f.walk, s);
  f.lookaheadStars = walkStars(lookaheadWalk(g), s);
  f.deadEnds = static_cast<int>(cheapDeadEnds(b, f.energy).size());

  int others = 0;
  for (int t = 0; t < b.tiles(); ++t)
    if (t != g.start && t != g.destination && !isHole(b, t)) ++others;
  // Turns stars into a share of what was missed: 3 stars give 0, 2 give a third, none gives 1.
  const double miss = (3.0 - f.stars) / 3.0;
  // A stuck walk keeps the full 1. Otherwise it is the extra cost relative to the cheapest way,
  // capped at 1: 25 spent where 20 would do gives 0.25. A cheapest cost of 0 is handled apart to
  // avoid dividing by it.
  double excessShare = 1.0;
  if (!f.walk.stuck) {
    const std::int64_t excess = f.walk.cost - f.cheapest;
    excessShare = f.cheapest > 0 ? std::min(1.0, static_cast<double>(excess) / static_cast<double>(f.cheapest))
                                 : (excess > 0 ? 1.0 : 0.0);
  }
  const double trapShare = others > 0 ? static_cast<double>(f.deadEnds) / others : 0.0;
  const double lookaheadMiss = (3.0 - f.lookaheadStars) / 3.0;
  // The weights add up to 1, which keeps plan between 0 and 1. With 2 greedy stars, excess 0.25, 2
  // dead ends among 10 tiles and 3 lookahead stars: 0.133 + 0.05 + 0.04 + 0 = 0.223.
  f.plan = 0.4 * miss + 0.2 * excessShare + 0.2 * trapShare + 0.2 * lookaheadMiss;
  if (offers(level, "PP")) f.plan *= 0.75;

  double enemies = 0;
  const levels::MatchModel match = startMatch(b.model, level.nemici, f.energy);
  if (!match.enemies().empty()) {
    // The enemies' draws follow the board's seed, so that a measure can be repeated.
    engine::Random rng(seed * 1000003u + 17u);
    // One generator serves all the runs, so each match gets different draws, while the same seed
    // repeats the whole series.
    int stars = 0;
    for (int r = 0; r < kEnemyRuns; ++r) stars += playAmongEnemies(match, s.t3, s.t2, rng).stars;
    f.enemyStars = static_cast<double>(stars) / kEnemyRuns;
    enemies = (3.0 - *f.enemyStars) / 3.0;
    if (offers(level, "PK")) enemies *= 0.5;
  }
  double timer = timerPressure(b.side(), level.timeToMove);
  if (offers(level, "PT")) timer *= 0.5;
  double night = level.isNight() ? nightPressure(b.side()) : 0.0;
  if (offers(level, "PL")) night *= 0.5;
  // Combines the pressures as if they were independent chances: each takes its share of what the
  // others leave, so the result never passes 1. Enemies 0.5 and timer 0.4 without night give 1 -
  // 0.5 * 0.6 = 0.7.
  f.hazard = 1.0 - (1.0 - enemies) * (1.0 - timer) * (1.0 - night);

  // Grows from 0 at a side of 3 to 1 at a side of 7 and is clamped outside that range; a side of 5
  // gives 0.5.
  const double size = std::clamp((b.side() - 3) / 4.0, 0.0, 1.0);
  // The three factors add up to 1, so 10 is the ceiling. Plan 0.22, side 4 (size 0.25) and hazard
  // 0.7 give 10 * (0.11 + 0.025 + 0.28) = 4.15.
  f.difficulty = 10.0 * (0.5 * f.plan + 0.1 * size + 0.4 * f.hazard);
  return f;
}

// A mean as a JSON number: a whole number stays an integer, anything else is rounded to 2 decimals.
nlohmann::ordered_json number(double v) {
  const double r = std::round(v * 100.0) / 100.0;
  // The bound keeps the cast within what a 64-bit integer holds. A mean of 3.004 rounds to 3 and
  // is written as 3, while 2.5 stays 2.5.
  if (r == std::floor(r) && std::fabs(r) < 9e15) return static_cast<std::int64_t>(r);
  return r;
}

// A walk that never comes back to a tile: from each tile it steps to the unvisited linked tile of
// the lowest price (ties to the lowest tile number); a tile without a price is not stepped on.
template <class Price>
GreedyWalk walk(const levels::BoardGraph& g, Price price) {
  // Ends after at most as many steps as there are tiles, since each step uses up an unvisited one.
  // When stuck, tiles and cost describe the part walked so far.
  GreedyWalk w;
  std::vector<bool> visited(g.weights.size(), false);
  int at = g.start;
  visited[static_cast<std::size_t>(at)] = true;
  w.tiles.push_back(at);
  while (at != g.destination) {
    int best = -1;
    std::int64_t bestPrice = 0;
    for (int v : g.links[static_cast<std::size_t>(at)]) {
      // A negative link means that there is no neighbour on that side.
      if (v < 0 || visited[static_cast<std::size_t>(v)]) continue;
      const std::optional<std::int64_t> p = price(v, visited);
      if (!p) continue;
      if (best < 0 || *p < bestPrice || (*p == bestPrice && v < best)) {
        best = v;
        bestPrice = *p;
      }
    }
    if (best < 0) {
      w.stuck = true;
      return w;
    }
    at = best;
    visited[static_cast<std::size_t>(at)] = true;
    w.tiles.push_back(at);
    // Adds the weight, not the price: the lookahead price also contains the tile after this one,
    // which would then be counted twice.
    w.cost += g.weights[static_cast<std::size_t>(at)];
  }
  return w;
}

}  // namespace

GreedyWalk greedyWalk(const levels::BoardGraph& g) {
  return walk(g, [&g](int v, const std::vector<bool>&) -> std::optional<std::int64_t> {
    return g.weights[static_cast<std::size_t>(v)];
  });
}

// Prices a tile together with the cheapest unvisited tile behind it. A neighbour of weight 2
// followed by 7 costs 9 and loses to one of weight 4 followed by 1, which costs 5; the greedy walk
// would take the 2.
GreedyWalk lookaheadWalk(const levels::BoardGraph& g) {
  return walk(g, [&g](int v, const std::vector<bool>& visited) -> std::optional<std::int64_t> {
    const std::int64_t here = g.weights[static_cast<std::size_t>(v)];
    // The walk ends here, so nothing has to follow, and the destination is priced by its own
    // weight alone.
    if (v == g.destination) return here;
    std::optional<std::int64_t> after;
    for (int u : g.links[static_cast<std::size_t>(v)])
      if (u >= 0 && !visited[static_cast<std::size_t>(u)]) {
        const std::int64_t w = g.weights[static_cast<std::size_t>(u)];
        if (!after || w < *after) after = w;
      }
    if (!after) return std::nullopt;  // a dead end: nothing unvisited after it
    return here + *after;
  });
}

double timerPressure(int side, float timeToMove) {
  // Written as a negation so that a NaN counts as no timer, like zero and negative times.
  if (!(timeToMove > 0.f)) return 0.0;
  // The time a move is taken to need grows with the side. Side 4 gives 3.5 seconds, so a limit of
  // 5 yields 0.7, and a limit of 3.5 or less yields 1.
  const double thinking = 1.5 + 0.5 * side;
  return std::min(1.0, thinking / static_cast<double>(timeToMove));
}

// Side 3 gives 0.2 and each further row adds 0.1, until the value stays at 1 from side 11 on.
double nightPressure(int side) { return std::clamp(0.2 + 0.1 * (side - 3), 0.0, 1.0); }

// Dijkstra's algorithm, which relies on weights not being negative. Forward, the result is the
// cost from the given tile to each tile; backward, from each tile to the given one. Tiles without
// a way keep kNoCost.
std::vector<std::int64_t> cheapestCosts(const levels::BoardGraph& g, int from, bool backward) {
  const std::size_t n = g.weights.size();
  std::vector<std::vector<std::pair<int, std::int64_t>>> next(n);
  for (std::size_t u = 0; u < n; ++u)
    for (int v : g.links[u]) {
      if (v < 0) continue;
      const std::int64_t w = g.weights[static_cast<std::size_t>(v)];
      // The link is turned round but keeps the weight of v, the tile entered in walking direction.
      // A backward cost thus includes the destination's weight and leaves out that of the tile it
      // starts from.
      if (backward) next[static_cast<std::size_t>(v)].push_back({static_cast<int>(u), w});
      else next[u].push_back({v, w});
    }
  std::vector<std::int64_t> cost(n, kNoCost);
  using Item = std::pair<std::int64_t, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
  cost[static_cast<std::size_t>(from)] = 0;
  open.push({0, from});
  while (!open.empty()) {
    const auto [c, u] = open.top();
    open.pop();
    // The queue has no way to lower an entry, so a cheaper cost is pushed as a new one; outdated
    // entries are recognised here and dropped.
    if (c != cost[static_cast<std::size_t>(u)]) continue;
    for (const auto& [v, w] : next[static_cast<std::size_t>(u)]) {
      if (c + w < cost[static_cast<std::size_t>(v)]) {
        cost[static_cast<std::size_t>(v)] = c + w;
        open.push({c + w, v});
      }
    }
  }
  return cost;
}

std::vector<int> cheapDeadEnds(const BoardFromCodes& b, std::int64_t energy) {
  const levels::BoardGraph g = b.graph();
  std::vector<std::int32_t> weights;
  for (int t = 0; t < b.tiles(); ++t)
    if (t != g.start && !isHole(b, t)) weights.push_back(g.weights[static_cast<std::size_t>(t)]);
  // Must come before the median, whose index would wrap round for an empty list.
  if (weights.empty()) return {};
  std::sort(weights.begin(), weights.end());
  // The lower median for an even count: among 1, 3, 5, 9 the index is (4 - 1) / 2 = 1, which picks
  // 3.
  const std::int32_t median = weights[(weights.size() - 1) / 2];

  const auto fromStart = cheapestCosts(g, g.start, false);
  const auto toDestination = cheapestCosts(g, g.destination, true);
  std::vector<int> out;
  for (int t = 0; t < b.tiles(); ++t) {
    const auto i = static_cast<std::size_t>(t);
    // A tile the player cannot get to is no trap, so it is left out along with the holes and both
    // ends.
    if (t == g.start || t == g.destination || isHole(b, t) || fromStart[i] == kNoCost) continue;
    if (g.weights[i] > median) continue;
    // kNoCost is tested before adding, so it never enters the sum. The tile's own weight sits only
    // in the first cost and is counted once. With 12 to get there, 15 to go on and an energy of
    // 25, the tile is a dead end, because 27 is too much.
    if (toDestination[i] == kNoCost || fromStart[i] + toDestination[i] > energy) out.push_back(t);
  }
  return out;
}

// The names must match those the generator accepts, because it compares its requested set with
// this list. Tile features come from the built board, the others from the level's own fields.
std::vector<std::string> levelFeatures(const levels::JSLevel& level, const BoardFromCodes& b) {
  bool holes = false, forced = false;
  for (int t = 0; t < b.tiles(); ++t) {
    const levels::TileState& tile = b.model.tile(t);
    holes = holes || tile.hole;
    forced = forced || tile.code.forced != levels::VICINI::NESSUNO;
  }
  bool bunny = false, zoe = false, elephant = false;
  for (const levels::EnemyEntry& e : levels::readEnemies(level.nemici)) {
    bunny = bunny || e.kind == levels::EnemyKind::Bunny;
    zoe = zoe || e.kind == levels::EnemyKind::Zoe;
    elephant = elephant || e.kind == levels::EnemyKind::Elephant;
  }
  std::vector<std::string> out;
  const std::pair<bool, const char*> all[] = {
      {holes, "holes"}, {forced, "forced"}, {b.draws > 0, "random"},      {bunny, "bunny"},
      {zoe, "zoe"},     {elephant, "elephant"}, {level.isNight(), "night"}, {level.timeToMove > 0.f, "timer"},
      {!level.powerUP.empty(), "powerups"}};
  for (const auto& [on, name] : all)
    if (on) out.push_back(name);
  return out;
}

std::optional<LevelStats> levelStats(const levels::JSLevel& level, int seeds, std::string& why) {
  LevelStats st;
  st.bonus = level.bonusDifficolta;
  double cheapest = 0, energy = 0, excess = 0, stars = 0, lookahead = 0, enemyStars = 0, dead = 0, plan = 0,
         hazard = 0, difficulty = 0;
  bool enemies = false;
  int walked = 0;
  // The limit is read again on every pass: seed 0 shows whether the board has random draws, and
  // only then is st.seeds raised to the number requested.
  for (int seed = 0; seed < st.seeds; ++seed) {
    const Solution s = solveLevel(level, static_cast<std::uint64_t>(seed));
    // The board must be known to be usable before its model is asked for anything. A failure on
    // any seed gives up the whole level, so a mean never covers only part of the seeds.
    if (!s.board.usable()) {
      why = "there is no board to measure: " + s.board.noBoard;
      return std::nullopt;
    }
    if (!s.way.reachable()) {
      why = "the destination (tile " + std::to_string(s.board.model.destination()) +
            ") cannot be reached from the start (tile " + std::to_string(s.board.model.start()) + ")";
      return std::nullopt;
    }
    if (!s.energy) {
      why = "the starting energy does not fit a 32-bit integer";
      return std::nullopt;
    }
    if (seed == 0) {
      st.size = s.board.tiles();
      st.features = levelFeatures(level, s.board);
      // Only random tiles make one seed differ from another.
      if (s.board.draws > 0) st.seeds = std::max(1, seeds);
    }
    const BoardFigures f = measureBoard(level, s.board, s, static_cast<std::uint64_t>(seed));
    cheapest += static_cast<double>(f.cheapest);
    energy += static_cast<double>(f.energy);
    stars += f.stars;
    lookahead += f.lookaheadStars;
    if (f.enemyStars) {
      enemies = true;
      enemyStars += *f.enemyStars;
    }
    dead += f.deadEnds;
    plan += f.plan;
    hazard += f.hazard;
    difficulty += f.difficulty;
    if (f.walk.stuck) {
      ++st.greedyStuck;
    } else {
      excess += static_cast<double>(f.walk.cost - f.cheapest);
      ++walked;
    }
  }
  const double k = st.seeds;
  st.cheapest = cheapest / k;
  st.energy = energy / k;
  st.greedyStars = stars / k;
  st.lookaheadStars = lookahead / k;
  if (enemies) st.enemyStars = enemyStars / k;
  st.deadEnds = dead / k;
  st.plan = plan / k;
  st.hazard = hazard / k;
  st.difficulty = difficulty / k;
  // The excess is averaged over the boards where the walk arrived, not over all seeds. With 5
  // seeds, 2 of them stuck, and excesses 3, 0 and 6, it is 9 / 3 = 3; if all got stuck it stays
  // absent.
  if (walked > 0) st.greedyExcess = excess / walked;
  return st;
}

// The ordered JSON type keeps the keys in the order they are assigned here. Absent figures are
// written as null, so every object has the same keys.
nlohmann::ordered_json statsJson(int levelNumber, const LevelStats& s) {
  nlohmann::ordered_json j;
  j["level"] = levelNumber;
  j["size"] = s.size;
  j["features"] = s.features;
  j["seeds"] = s.seeds;
  j["cheapest"] = number(s.cheapest);
  j["bonus"] = number(s.bonus);
  j["energy"] = number(s.energy);
  j["greedyExcess"] = s.greedyExcess ? number(*s.greedyExcess) : nlohmann::ordered_json(nullptr);
  j["greedyStuck"] = s.greedyStuck;
  j["greedyStars"] = number(s.greedyStars);
  j["lookaheadStars"] = number(s.lookaheadStars);
  j["enemyStars"] = s.enemyStars ? number(*s.enemyStars) : nlohmann::ordered_json(nullptr);
  j["deadEnds"] = number(s.deadEnds);
  j["plan"] = number(s.plan);
  j["hazard"] = number(s.hazard);
  j["difficulty"] = number(s.difficulty);
  return j;
}

std::optional<StatsRequest> parseStatsArgs(const std::vector<std::string>& args, std::string& why) {
  StatsRequest r;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Any other word counts as positional, even one starting with dashes, so an unknown option
    // beside a path ends in the wrong-number message. If --seeds is repeated, the last value
    // holds.
    if (args[i] != "--seeds") {
      positional.push_back(args[i]);
      continue;
    }
    if (i + 1 >= args.size()) {
      why = "--seeds needs a value";
      return std::nullopt;
    }
    const auto k = levels::parseDecimal(args[++i]);
    if (!k || *k < 1 || *k > 10000) {
      why = "the number of seeds \"" + args[i] + "\" is not a whole number from 1 to 10000";
      return std::nullopt;
    }
    r.seeds = *k;
  }
  if (positional.size() != 1) {
    why = "wrong number of arguments for stats";
    return std::nullopt;
  }
  r.path = positional[0];
  return r;
}

int runStats(const StatsRequest& request, std::ostream& out, std::ostream& err) {
  FileText f = readFile(request.path);
  if (!f.text) {
    err << request.path << ": cannot read the file: " << f.error << "\n";
    return 1;
  }
  int status = 0;
  const auto lines = levels::splitText(*f.text, '\n');
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Levels are numbered by their line, starting at 1; the number stored in the record is not
    // consulted.
    const int n = static_cast<int>(i) + 1;
    const levels::LevelReadResult read = levels::JSLevelFileReader::parseLine(lines[i]);
    std::string why;
    std::optional<LevelStats> st;
    if (!read.level) why = read.reason.empty() ? read.error : read.reason;
    else st = levelStats(*read.level, request.seeds, why);
    // A line that cannot be read or measured is reported and skipped; the rest are still printed,
    // and the final status of 1 records that something failed.
    if (!st) {
      err << request.path << ":" << n << ": " << why << "\n";
      status = 1;
      continue;
    }
    out << statsJson(n, *st).dump() << "\n";
  }
  return status;
}

}  // namespace levelstool
