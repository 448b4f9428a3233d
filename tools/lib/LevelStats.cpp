#include "LevelStats.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <queue>
#include <utility>

#include "LevelTool.h"
#include "levels/JSLevelFileReader.h"
#include "levels/WeightCode.h"

namespace levelstool {
namespace {

constexpr std::int64_t kFar = std::numeric_limits<std::int64_t>::max();

bool isHole(const BoardFromCodes& b, int t) {
  return b.codes[static_cast<std::size_t>(t)].kind == levels::WeightCode::Kind::Hole;
}

// The cheapest cost of every tile from `from` (entering a tile pays its weight), walking the links
// forward, or backward to get the cost from every tile to `from`. kFar where there is no way.
std::vector<std::int64_t> costsFrom(const levels::BoardGraph& g, int from, bool backward) {
  const std::size_t n = g.weights.size();
  std::vector<std::vector<std::pair<int, std::int64_t>>> next(n);
  for (std::size_t u = 0; u < n; ++u)
    for (int v : g.links[u]) {
      if (v < 0) continue;
      const std::int64_t w = g.weights[static_cast<std::size_t>(v)];
      if (backward) next[static_cast<std::size_t>(v)].push_back({static_cast<int>(u), w});
      else next[u].push_back({v, w});
    }
  std::vector<std::int64_t> cost(n, kFar);
  using Item = std::pair<std::int64_t, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
  cost[static_cast<std::size_t>(from)] = 0;
  open.push({0, from});
  while (!open.empty()) {
    const auto [c, u] = open.top();
    open.pop();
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

// The figures of one board, before averaging.
struct BoardFigures {
  std::int64_t cheapest = 0, energy = 0;
  GreedyWalk walk;
  int stars = 0;
  int deadEnds = 0;
  double difficulty = 0;
};

BoardFigures measureBoard(const BoardFromCodes& b, const Solution& s) {
  BoardFigures f;
  f.cheapest = s.way.cost;
  f.energy = *s.energy;
  f.walk = greedyWalk(b.graph);
  const bool overspent = !f.walk.stuck && f.walk.cost > f.energy;
  f.stars = f.walk.stuck ? 0 : starsFor(f.energy - f.walk.cost, s.t3, s.t2);
  f.deadEnds = static_cast<int>(cheapDeadEnds(b, f.energy).size());

  int others = 0;
  for (int t = 0; t < b.tiles(); ++t)
    if (t != b.graph.start && t != b.graph.destination && !isHole(b, t)) ++others;
  const double miss = (f.walk.stuck || overspent) ? 1.0 : (3.0 - f.stars) / 3.0;
  double excessShare = 1.0;
  if (!f.walk.stuck) {
    const std::int64_t excess = f.walk.cost - f.cheapest;
    excessShare = f.cheapest > 0 ? std::min(1.0, static_cast<double>(excess) / static_cast<double>(f.cheapest))
                                 : (excess > 0 ? 1.0 : 0.0);
  }
  const double trapShare = others > 0 ? static_cast<double>(f.deadEnds) / others : 0.0;
  f.difficulty = 10.0 * (0.5 * miss + 0.25 * excessShare + 0.25 * trapShare);
  return f;
}

// A mean as a JSON number: a whole number stays an integer, anything else is rounded to 2 decimals.
nlohmann::ordered_json number(double v) {
  const double r = std::round(v * 100.0) / 100.0;
  if (r == std::floor(r) && std::fabs(r) < 9e15) return static_cast<std::int64_t>(r);
  return r;
}

}  // namespace

GreedyWalk greedyWalk(const levels::BoardGraph& g) {
  GreedyWalk w;
  std::vector<bool> visited(g.weights.size(), false);
  int at = g.start;
  visited[static_cast<std::size_t>(at)] = true;
  w.tiles.push_back(at);
  while (at != g.destination) {
    int best = -1;
    for (int v : g.links[static_cast<std::size_t>(at)]) {
      if (v < 0 || visited[static_cast<std::size_t>(v)]) continue;
      const auto wv = g.weights[static_cast<std::size_t>(v)], wb = best < 0 ? 0 : g.weights[static_cast<std::size_t>(best)];
      if (best < 0 || wv < wb || (wv == wb && v < best)) best = v;
    }
    if (best < 0) {
      w.stuck = true;
      return w;
    }
    at = best;
    visited[static_cast<std::size_t>(at)] = true;
    w.tiles.push_back(at);
    w.cost += g.weights[static_cast<std::size_t>(at)];
  }
  return w;
}

int starsFor(std::int64_t energyLeft, std::int64_t t3, std::int64_t t2) {
  if (energyLeft < 0) return 0;
  if (energyLeft >= t3) return 3;
  if (energyLeft >= t2) return 2;
  return 1;
}

std::vector<int> cheapDeadEnds(const BoardFromCodes& b, std::int64_t energy) {
  const levels::BoardGraph& g = b.graph;
  std::vector<std::int32_t> weights;
  for (int t = 0; t < b.tiles(); ++t)
    if (t != g.start && !isHole(b, t)) weights.push_back(g.weights[static_cast<std::size_t>(t)]);
  if (weights.empty()) return {};
  std::sort(weights.begin(), weights.end());
  const std::int32_t median = weights[(weights.size() - 1) / 2];

  const auto fromStart = costsFrom(g, g.start, false);
  const auto toDestination = costsFrom(g, g.destination, true);
  std::vector<int> out;
  for (int t = 0; t < b.tiles(); ++t) {
    const auto i = static_cast<std::size_t>(t);
    if (t == g.start || t == g.destination || isHole(b, t) || fromStart[i] == kFar) continue;
    if (g.weights[i] > median) continue;
    if (toDestination[i] == kFar || fromStart[i] + toDestination[i] > energy) out.push_back(t);
  }
  return out;
}

std::vector<std::string> levelFeatures(const levels::JSLevel& level, const BoardFromCodes& b) {
  bool holes = false, forced = false;
  for (int t = 0; t < b.tiles(); ++t) {
    const levels::WeightCode& c = b.codes[static_cast<std::size_t>(t)];
    holes = holes || c.kind == levels::WeightCode::Kind::Hole;
    forced = forced || c.forced != levels::VICINI::NESSUNO;
  }
  bool bunny = false, zoe = false, elephant = false;
  if (!level.nemici.empty())
    for (std::string_view e : levels::splitText(level.nemici, ',')) {
      const std::string_view kind = levels::splitText(e, '-').front();
      bunny = bunny || kind == "B";
      zoe = zoe || kind == "Z";
      elephant = elephant || kind == "E";
    }
  std::vector<std::string> out;
  const std::pair<bool, const char*> all[] = {
      {holes, "holes"}, {forced, "forced"}, {!b.drawn.empty(), "random"},      {bunny, "bunny"},
      {zoe, "zoe"},     {elephant, "elephant"}, {level.isNight(), "night"}, {level.timeToMove > 0.f, "timer"},
      {!level.powerUP.empty(), "powerups"}};
  for (const auto& [on, name] : all)
    if (on) out.push_back(name);
  return out;
}

std::optional<LevelStats> levelStats(const levels::JSLevel& level, int seeds, std::string& why) {
  LevelStats st;
  st.bonus = level.bonusDifficolta;
  double cheapest = 0, energy = 0, excess = 0, stars = 0, dead = 0, difficulty = 0;
  int walked = 0;
  for (int seed = 0; seed < st.seeds; ++seed) {
    const Solution s = solveLevel(level, static_cast<std::uint64_t>(seed));
    if (!s.board.usable()) {
      why = "there is no board to measure: " + s.board.noBoard;
      return std::nullopt;
    }
    if (!s.way.reachable()) {
      why = "the destination (tile " + std::to_string(s.board.graph.destination) +
            ") cannot be reached from the start (tile " + std::to_string(s.board.graph.start) + ")";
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
      if (!s.board.drawn.empty()) st.seeds = std::max(1, seeds);
    }
    const BoardFigures f = measureBoard(s.board, s);
    cheapest += static_cast<double>(f.cheapest);
    energy += static_cast<double>(f.energy);
    stars += f.stars;
    dead += f.deadEnds;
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
  st.deadEnds = dead / k;
  st.difficulty = difficulty / k;
  if (walked > 0) st.greedyExcess = excess / walked;
  return st;
}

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
  j["deadEnds"] = number(s.deadEnds);
  j["difficulty"] = number(s.difficulty);
  return j;
}

std::optional<StatsRequest> parseStatsArgs(const std::vector<std::string>& args, std::string& why) {
  StatsRequest r;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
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
    const int n = static_cast<int>(i) + 1;
    const levels::LevelReadResult read = levels::JSLevelFileReader::parseLine(lines[i]);
    std::string why;
    std::optional<LevelStats> st;
    if (!read.level) why = read.reason.empty() ? read.error : read.reason;
    else st = levelStats(*read.level, request.seeds, why);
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
