/*
 * Proposes levels by a seeded random search and prints them as records. A board lives as a draft
 * of tiles and enemies, which is drawn afresh or changed in one place, written out as level codes,
 * then checked and measured through the same functions that judge a finished level. One random
 * generator runs through all levels of a call, so the order and number of draws decide the output:
 * an added or removed draw changes every board after it. The argument parser must run first,
 * because drawing relies on the size and room limits it enforces.
 */
#include "LevelGenerator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>
#include <sstream>
#include <utility>

#include "LevelCheck.h"
#include "LevelStats.h"
#include "engine/Random.h"
#include "levels/BoardModel.h"
#include "levels/WeightCode.h"

namespace levelstool {
namespace {

// The spellings accepted by --features. They must equal the names given to has() and those
// levelFeatures reports, since measure() compares the two sets and would otherwise refuse every
// candidate.
const char* const kFeatureNames[] = {"holes", "forced", "random", "bunny", "zoe",
                                     "elephant", "night", "timer", "powerups"};
constexpr int kStatsSeeds = 5;  // the default of `stats`, so that its figure and ours agree

// A level before it is written as codes.
struct Draft {
  // The start and the destination keep the kind Plain, as fresh() hands out the other kinds from a
  // list without them; write() recognises these two by tile number instead.
  enum class Kind { Plain, Hole, Forced, Random };
  struct Tile {
    Kind kind = Kind::Plain;
    int weight = 1;
    // Read only when the kind is Forced; other tiles carry the default along unused.
    const char* direction = "S";
  };
  // Indexed by tile number, with one entry for each of the board's tiles.
  std::vector<Tile> tiles;
  int start = 0, destination = 0;
  std::vector<std::pair<levels::EnemyKind, int>> enemies;  // kind, tile
  float timeToMove = 0.f;
  std::string powerUP;
  bool night = false;
};

struct Generator {
  // Held by reference, so the options must outlive the generator.
  const GenerateOptions& o;
  engine::Random rng;
  levels::BoardGrid grid;

  bool has(const char* f) const { return o.features.count(f) > 0; }
  // The upper end of rng.range is exclusive, hence the + 1: with maxWeight 9 the draw is from 1 to
  // 9.
  int weight() { return rng.range(1, o.maxWeight + 1); }

  template <typename T>
  void shuffle(std::vector<T>& v) {
    // Fisher-Yates from the back: position i - 1 receives one of the first i entries and is then
    // settled. A list of one entry or none costs no draw.
    for (std::size_t i = v.size(); i > 1; --i)
      std::swap(v[i - 1], v[static_cast<std::size_t>(rng.range(0, static_cast<int>(i)))]);
  }

  Draft fresh() {
    const int n = o.size;
    Draft d;
    d.tiles.resize(static_cast<std::size_t>(n));
    for (auto& t : d.tiles) t.weight = weight();
    d.start = rng.range(0, n);
    // The destination lies at least a row's length away (in steps), so that there is a walk to plan.
    std::vector<int> far;
    // Steps are rows plus columns apart. The list cannot be empty on a square board with a side of
    // 2 or more: even from the centre of a 3x3 board each corner is 2 steps away, which is the 2
    // asked for.
    for (int t = 0; t < n; ++t) {
      const int steps = std::abs(grid.row(t) - grid.row(d.start)) + std::abs(grid.column(t) - grid.column(d.start));
      if (t != d.start && steps >= std::max(1, grid.columns - 1)) far.push_back(t);
    }
    d.destination = far[static_cast<std::size_t>(rng.range(0, static_cast<int>(far.size())))];

    std::vector<int> others;
    for (int t = 0; t < n; ++t)
      if (t != d.start && t != d.destination) others.push_back(t);
    // From here on the shuffled list is consumed from the front through next: first holes, then
    // forced tiles, then random ones. No tile can therefore get two kinds.
    shuffle(others);
    const int room = static_cast<int>(others.size());
    const int enemyKinds = (has("bunny") ? 1 : 0) + (has("zoe") ? 1 : 0) + (has("elephant") ? 1 : 0);
    const int forcedWanted = has("forced") ? std::max(1, n / 10) : 0;
    const int randomWanted = has("random") ? std::max(1, n / 8) : 0;
    // Holes take tiles of their own; forced and random tiles, and enemies, need tiles that are not holes.
    int holes = has("holes") ? std::max(1, n / 8) : 0;
    // Leaves enough tiles that are not holes for the enemies, or for one forced and one random
    // tile, whichever needs more. With 4 tiles, holes and bunny, room is 2 and one is held back,
    // so a single hole remains.
    holes = std::min(holes, room - std::max(enemyKinds, (forcedWanted ? 1 : 0) + (randomWanted ? 1 : 0)));
    std::size_t next = 0;
    for (int i = 0; i < holes; ++i) d.tiles[static_cast<std::size_t>(others[next++])].kind = Draft::Kind::Hole;
    // Holds one tile back for a random tile if that feature is wanted. With 4 tiles, forced and
    // random, room is 2, so forced gets 1 and random the other.
    const int forced = std::min(forcedWanted, room - holes - (randomWanted ? 1 : 0));
    static const char* const directions[] = {"S", "G", "DX", "SX"};
    for (int i = 0; i < forced; ++i) {
      Draft::Tile& t = d.tiles[static_cast<std::size_t>(others[next++])];
      t.kind = Draft::Kind::Forced;
      t.direction = directions[rng.range(0, 4)];
    }
    const int randoms = std::min(randomWanted, room - holes - forced);
    for (int i = 0; i < randoms; ++i) d.tiles[static_cast<std::size_t>(others[next++])].kind = Draft::Kind::Random;

    // Enemies may stand on forced and random tiles but not on holes. The second shuffle is needed
    // because the remaining list starts with the forced and random tiles, which would otherwise
    // always get the enemies first.
    std::vector<int> standing(others.begin() + holes, others.end());
    shuffle(standing);
    std::size_t e = 0;
    for (const auto& [name, kind] : {std::pair{"bunny", levels::EnemyKind::Bunny}, std::pair{"zoe", levels::EnemyKind::Zoe},
                                     std::pair{"elephant", levels::EnemyKind::Elephant}})
      if (has(name)) d.enemies.push_back({kind, standing[e++]});

    // A given time takes no draw, so setting it also shifts the draws that follow. The drawn range
    // is 5 to 15 whole seconds.
    if (has("timer")) d.timeToMove = o.timeToMove ? *o.timeToMove : static_cast<float>(rng.range(5, 16));
    d.night = has("night");
    if (o.offer) {
      d.powerUP = *o.offer;
    } else if (has("powerups")) {
      // Each of the four bits switches one code on, and starting at 1 guarantees at least one.
      // Mask 5 has bits 0 and 2 set and gives "PK-PT".
      const int mask = rng.range(1, 16);
      static const char* const all[] = {"PK", "PL", "PT", "PP"};
      for (int i = 0; i < 4; ++i)
        if (mask & (1 << i)) d.powerUP += (d.powerUP.empty() ? "" : "-") + std::string(all[i]);
    }
    return d;
  }

  // A neighbour of the draft: one weight redrawn, one hole moved to a plain tile no enemy is on, one
  // enemy moved to a tile no other stands on, or one forced direction turned.
  Draft mutate(Draft d) {
    // The kinds of change are tried in turn, each with its own chance, and one that finds no tile
    // to work on falls through to the next. The number of enemies, holes, forced and random tiles
    // never changes here, so the features of the draft survive.
    const int n = o.size;
    if (!d.enemies.empty() && rng.range(0, 4) == 0) {
      std::vector<int> free;
      for (int t = 0; t < n; ++t) {
        // The enemy about to move counts as taken too, so a move always ends on a different tile.
        const bool taken = std::any_of(d.enemies.begin(), d.enemies.end(), [t](const auto& en) { return en.second == t; });
        if (!taken && t != d.start && t != d.destination && d.tiles[static_cast<std::size_t>(t)].kind != Draft::Kind::Hole)
          free.push_back(t);
      }
      if (!free.empty()) {
        auto& moved = d.enemies[static_cast<std::size_t>(rng.range(0, static_cast<int>(d.enemies.size())))];
        moved.second = free[static_cast<std::size_t>(rng.range(0, static_cast<int>(free.size())))];
        return d;
      }
    }
    if (has("forced") && rng.range(0, 4) == 0) {
      std::vector<int> forced;
      for (int t = 0; t < n; ++t)
        if (d.tiles[static_cast<std::size_t>(t)].kind == Draft::Kind::Forced) forced.push_back(t);
      if (!forced.empty()) {
        static const char* const directions[] = {"S", "G", "DX", "SX"};
        d.tiles[static_cast<std::size_t>(forced[static_cast<std::size_t>(rng.range(0, static_cast<int>(forced.size())))])]
            .direction = directions[rng.range(0, 4)];
        return d;
      }
    }
    if (has("holes") && rng.range(0, 3) == 0) {
      std::vector<int> holes, plain;
      for (int t = 0; t < n; ++t) {
        const auto& tile = d.tiles[static_cast<std::size_t>(t)];
        const bool enemy = std::any_of(d.enemies.begin(), d.enemies.end(), [t](const auto& en) { return en.second == t; });
        // Only plain tiles may become holes; taking a forced or random one could remove the last
        // tile of a requested feature.
        if (tile.kind == Draft::Kind::Hole) holes.push_back(t);
        else if (tile.kind == Draft::Kind::Plain && !enemy && t != d.start && t != d.destination) plain.push_back(t);
      }
      if (!holes.empty() && !plain.empty()) {
        const int h = holes[static_cast<std::size_t>(rng.range(0, static_cast<int>(holes.size())))];
        const int p = plain[static_cast<std::size_t>(rng.range(0, static_cast<int>(plain.size())))];
        d.tiles[static_cast<std::size_t>(p)].kind = Draft::Kind::Hole;
        // The old hole had no weight in play, so it gets a newly drawn one as it turns plain. The
        // hole count stays the same because one tile is swapped for the other.
        d.tiles[static_cast<std::size_t>(h)] = Draft::Tile{Draft::Kind::Plain, weight(), "S"};
        return d;
      }
    }
    std::vector<int> weighted;
    for (int t = 0; t < n; ++t) {
      const Draft::Kind k = d.tiles[static_cast<std::size_t>(t)].kind;
      // Redrawing other weights would have no effect: the start is written with weight 0, holes as
      // "N-0", and random tiles with a range taken from the options. The destination is plain and
      // always qualifies, so the list has an entry.
      if (t != d.start && (k == Draft::Kind::Plain || k == Draft::Kind::Forced)) weighted.push_back(t);
    }
    if (!weighted.empty())
      d.tiles[static_cast<std::size_t>(weighted[static_cast<std::size_t>(rng.range(0, static_cast<int>(weighted.size())))])]
          .weight = weight();
    return d;
  }

  // Turns a draft into the text form that the check and the measure read. Start and destination
  // are tested before the kind, so their codes win. A 2x2 board may become "S-V-0,V-5,N-0,D-V-3".
  levels::JSLevel write(const Draft& d, int number) const {
    std::string codes;
    for (int t = 0; t < o.size; ++t) {
      const Draft::Tile& tile = d.tiles[static_cast<std::size_t>(t)];
      std::string c;
      if (t == d.start) c = "S-V-0";
      else if (t == d.destination) c = "D-V-" + std::to_string(tile.weight);
      else if (tile.kind == Draft::Kind::Hole) c = "N-0";
      else if (tile.kind == Draft::Kind::Random) c = "R-1-" + std::to_string(o.maxWeight + 1);
      else if (tile.kind == Draft::Kind::Forced) c = "F-" + std::string(tile.direction) + "-V-" + std::to_string(tile.weight);
      else c = "V-" + std::to_string(tile.weight);
      codes += (t ? "," : "") + c;
    }
    std::string enemies;
    // Each enemy becomes its letter, a dash and its tile number, joined by commas; without enemies
    // the text stays empty.
    for (const auto& [kind, tile] : d.enemies)
      enemies += (enemies.empty() ? "" : ",") + std::string(1, levels::enemyLetter(kind)) + "-" + std::to_string(tile);
    levels::JSLevel level;
    level.level = number;
    level.dimensione = o.size;
    level.piastrelle = codes;
    level.bonusDifficolta = o.bonus;
    level.nemici = enemies;
    level.extra = d.night ? "LOFF" : "";
    level.timeToMove = d.timeToMove;
    level.powerUP = d.powerUP;
    return level;
  }

  // The difficulty of a level that passes the check and has every feature asked for and no other.
  std::optional<double> measure(const levels::JSLevel& level) const {
    // The check comes before the statistics, which have to solve the board for up to kStatsSeeds
    // seeds.
    if (!checkLevel(level).empty()) return std::nullopt;
    std::string why;
    const auto st = levelStats(level, kStatsSeeds, why);
    if (!st) return std::nullopt;
    // Equality works both ways: a missing feature and an extra one both refuse the candidate.
    // Building a set makes the order of the reported names irrelevant.
    if (std::set<std::string>(st->features.begin(), st->features.end()) != o.features) return std::nullopt;
    if (st->greedyStars > o.maxGreedyStars) return std::nullopt;
    // A level without enemies has no enemyStars and passes whatever the minimum is.
    if (st->enemyStars && *st->enemyStars < o.minEnemyStars) return std::nullopt;
    return st->difficulty;
  }

  std::optional<GeneratedLevel> one(int number) {
    // current is the board that changes start from, best is the answer to return. A refused
    // candidate touches neither, but still counts as an attempt.
    std::optional<Draft> current;
    std::optional<GeneratedLevel> best;
    double currentGap = 0;
    for (int a = 1; a <= o.attempts; ++a) {
      // Mostly refine the board at hand; now and then start afresh to leave a local optimum.
      const Draft cand = (!current || rng.range(0, 10) == 0) ? fresh() : mutate(*current);
      const levels::JSLevel level = write(cand, number);
      const auto d = measure(level);
      if (!d) continue;
      // Without a target the first candidate that passes is the answer.
      if (!o.difficulty) return GeneratedLevel{level, *d, a, true};
      const double gap = std::fabs(*d - *o.difficulty);
      // Ties are accepted, so the search can drift between equally near boards instead of standing
      // still. A fresh board must also be no farther than the current one to replace it.
      if (!current || gap <= currentGap) {
        current = cand;
        currentGap = gap;
      }
      // Strictly nearer only, so among equals the earliest stays and its attempt number is the one
      // reported.
      if (!best || gap < std::fabs(best->difficulty - *o.difficulty)) best = GeneratedLevel{level, *d, a, false};
      if (gap <= kDifficultyTolerance) {
        // best is this very candidate: an earlier one within the tolerance would have ended the
        // loop, so this gap is smaller than all before it.
        best->reached = true;
        break;
      }
    }
    return best;
  }
};

std::optional<double> parseNumber(std::string_view t) {
  double v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole text must be a number: "3x" stops early, "1e999" is out of range, and "inf" or "nan"
  // parse but are not finite.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

std::vector<GeneratedLevel> generateLevels(const GenerateOptions& options, std::string& why) {
  // Shared by all levels, so each continues the draws of the one before. A larger count leaves the
  // earlier levels as they were.
  Generator g{options, engine::Random(options.seed), levels::BoardGrid::of(options.size)};
  std::vector<GeneratedLevel> out;
  for (int k = 1; k <= options.count; ++k) {
    auto level = g.one(k);
    if (!level) {
      why = "level " + std::to_string(k) + ": no candidate of " + std::to_string(options.attempts) +
            " passed the check with the features asked for";
      break;
    }
    out.push_back(std::move(*level));
  }
  return out;
}

std::optional<GenerateOptions> parseGenerateArgs(const std::vector<std::string>& args, std::string& why) {
  GenerateOptions o;
  bool seed = false, size = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    // Unknown names are refused before a value is looked for. A name added here needs its own
    // branch below, because the last branch takes whatever is left as --count.
    if (name != "--seed" && name != "--size" && name != "--features" && name != "--bonus" &&
        name != "--difficulty" && name != "--count" && name != "--offer" && name != "--timer" &&
        name != "--max-weight" && name != "--max-greedy-stars" && name != "--min-enemy-stars") {
      why = "unexpected argument \"" + name + "\" for generate";
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      why = name + " needs a value";
      return std::nullopt;
    }
    const std::string& v = args[++i];
    if (name == "--seed") {
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), o.seed);
      if (v.empty() || ec != std::errc() || end != v.data() + v.size()) {
        why = "the seed \"" + v + "\" is not a whole number from 0 to 2^64-1";
        return std::nullopt;
      }
      seed = true;
    } else if (name == "--size") {
      const auto n = levels::parseDecimal(v);
      int s = 0;
      while (n && (s + 1) * (s + 1) <= *n) ++s;
      if (!n || *n < 4 || *n > 400 || s * s != *n) {
        why = "the size \"" + v + "\" is not a perfect square from 4 to 400 (tiles)";
        return std::nullopt;
      }
      o.size = *n;
      size = true;
    } else if (name == "--features") {
      // A repeated --features replaces the earlier list instead of adding to it. An empty value is
      // allowed and asks for a level without features.
      o.features.clear();
      if (!v.empty())
        for (std::string_view f : levels::splitText(v, ',')) {
          if (std::find(std::begin(kFeatureNames), std::end(kFeatureNames), f) == std::end(kFeatureNames)) {
            why = "the feature \"" + std::string(f) +
                  "\" is none of holes, forced, random, bunny, zoe, elephant, night, timer, powerups";
            return std::nullopt;
          }
          o.features.insert(std::string(f));
        }
    } else if (name == "--bonus") {
      const auto b = parseNumber(v);
      if (!b || *b < 0 || *b > 1000) {
        why = "the bonus \"" + v + "\" is not a number from 0 to 1000";
        return std::nullopt;
      }
      o.bonus = static_cast<float>(*b);
    } else if (name == "--difficulty") {
      const auto d = parseNumber(v);
      if (!d || *d < 0 || *d > 10) {
        why = "the difficulty \"" + v + "\" is not a number from 0 to 10";
        return std::nullopt;
      }
      o.difficulty = *d;
    } else if (name == "--offer") {
      for (std::string_view t : levels::splitText(v, '-'))
        if (t != "PT" && t != "PK" && t != "PL" && t != "PP") {
          why = "the power-ups \"" + v + "\" are not codes PT, PK, PL, PP joined by \"-\"";
          return std::nullopt;
        }
      o.offer = v;
    } else if (name == "--max-greedy-stars" || name == "--min-enemy-stars") {
      const auto stars = parseNumber(v);
      if (!stars || *stars < 0 || *stars > 3) {
        why = "the stars \"" + v + "\" are not a number from 0 to 3";
        return std::nullopt;
      }
      (name == "--max-greedy-stars" ? o.maxGreedyStars : o.minEnemyStars) = *stars;
    } else if (name == "--max-weight") {
      const auto w = levels::parseDecimal(v);
      if (!w || *w < 1 || *w > 99) {
        why = "the largest weight \"" + v + "\" is not a whole number from 1 to 99";
        return std::nullopt;
      }
      o.maxWeight = *w;
    } else if (name == "--timer") {
      const auto t = parseNumber(v);
      if (!t || *t < 1 || *t > 600) {
        why = "the time per move \"" + v + "\" is not a number of seconds from 1 to 600";
        return std::nullopt;
      }
      o.timeToMove = static_cast<float>(*t);
    } else {
      // Only --count can arrive here, as the other accepted names have their branches above.
      const auto k = levels::parseDecimal(v);
      if (!k || *k < 1 || *k > 1000) {
        why = "the count \"" + v + "\" is not a whole number from 1 to 1000";
        return std::nullopt;
      }
      o.count = *k;
    }
  }
  if (!seed || !size) {
    why = std::string("generate needs ") + (!seed ? "--seed" : "--size");
    return std::nullopt;
  }
  // These checks wait until all arguments are read, so the options may come in any order.
  if (o.offer && !o.features.count("powerups")) {
    why = "--offer needs the feature powerups";
    return std::nullopt;
  }
  if (o.timeToMove && !o.features.count("timer")) {
    why = "--timer needs the feature timer";
    return std::nullopt;
  }
  // Start and destination, the holes, and then either the enemies or a forced and a random tile,
  // each on a tile of its own.
  const auto f = [&o](const char* name) { return o.features.count(name) ? 1 : 0; };
  // Enemies can share tiles with forced and random ones, hence the larger of the two sums. All
  // features together need 2 + 1 + max(3, 2) = 6 tiles, so a board of 4 is refused and one of 9
  // accepted. fresh() counts on this when it shares out the tiles.
  const int need = 2 + f("holes") + std::max(f("bunny") + f("zoe") + f("elephant"), f("forced") + f("random"));
  if (need > o.size) {
    why = "a board of " + std::to_string(o.size) + " tiles has no room for the features asked for (" +
          std::to_string(need) + " tiles needed)";
    return std::nullopt;
  }
  return o;
}

int runGenerate(const GenerateOptions& options, std::ostream& out, std::ostream& err) {
  std::string why;
  const std::vector<GeneratedLevel> levels = generateLevels(options, why);
  for (const GeneratedLevel& g : levels) {
    out << g.level.toJson() << "\n";
    // A stream of its own keeps the fixed two-decimal format from sticking to err.
    std::ostringstream line;
    line.setf(std::ios::fixed);
    line.precision(2);
    line << "level " << g.level.level << ": " << g.level.dimensione << " tiles, features ";
    std::string names;
    for (const auto& f : options.features) names += (names.empty() ? "" : ",") + f;
    line << (names.empty() ? "none" : names) << ", difficulty " << g.difficulty;
    if (options.difficulty)
      line << " (target " << *options.difficulty << ": " << (g.reached ? "reached" : "nearest") << " after "
           << g.attempts << (g.attempts == 1 ? " candidate)" : " candidates)");
    else
      line << " (no target; " << g.attempts << (g.attempts == 1 ? " candidate)" : " candidates)");
    err << line.str() << "\n";
  }
  // Levels finished before the failure have already been printed, so status 1 can come with
  // partial output.
  if (!why.empty()) {
    err << "passo-levels: generate: " << why << "\n";
    return 1;
  }
  return 0;
}

}  // namespace levelstool
