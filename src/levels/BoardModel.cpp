/*
 * Turns a level record into linked, weighted tiles and plays a match on them turn by turn. Small
 * pure functions hold the arithmetic of weights, energy and stars; BoardModel applies the weight
 * rules to its tiles, and MatchModel moves the walkers and reports their landings and leavings to
 * it. The tiles' flags are the shared state: occupied keeps walkers apart, and gone closes links
 * without rewriting them. Build the board with fromLevel, then call placePlayer and dropEnemies
 * once, then movePlayer, enemiesTurn and settle for every turn.
 */
#include "levels/BoardModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace levels {

// ---- The grid -------------------------------------------------------------------------------

BoardGrid BoardGrid::of(int tiles) {
  BoardGrid g;
  // A negative count becomes an empty board, since fromLevel sizes its tile list from this number.
  // With 10 tiles the root is about 3.16, so the loop below stops at 4 columns and the rows hold
  // 4, 4 and 2 tiles.
  g.tiles = std::max(tiles, 0);
  // The board setup walks columns c = 0, 1, ... while c < sqrt(n) in floating point.
  const float s = std::sqrt(static_cast<float>(g.tiles));
  while (static_cast<float>(g.columns) < s) ++g.columns;
  return g;
}

int BoardGrid::beside(int tile, VICINI d) const {
  if (tile < 0 || tile >= tiles || columns == 0) return -1;
  int to = -1;
  switch (d) {
    // One step along a row needs the column test, because tile + 1 past the row's end is a real
    // tile of the next row. With 4 columns, tile 3 has nothing ahead although tile 4 exists. Steps
    // across rows need only the range test at the end.
    case VICINI::AVANTI: to = column(tile) + 1 < columns ? tile + 1 : -1; break;
    case VICINI::DIETRO: to = column(tile) > 0 ? tile - 1 : -1; break;
    case VICINI::SINISTRA: to = tile - columns; break;
    case VICINI::DESTRA: to = tile + columns; break;
    case VICINI::NESSUNO: return -1;
  }
  return to >= 0 && to < tiles ? to : -1;
}

VICINI directionBetween(const BoardGrid& grid, int from, int to) {
  // The test on `to` matters because beside answers -1 for a missing neighbour: without it, a `to`
  // of -1 would match the first edge and be given a direction.
  for (VICINI d : {VICINI::AVANTI, VICINI::DIETRO, VICINI::SINISTRA, VICINI::DESTRA})
    if (to >= 0 && grid.beside(from, d) == to) return d;
  return VICINI::NESSUNO;
}

// ---- Weights --------------------------------------------------------------------------------

std::int32_t clampWeight(std::int64_t weight) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(weight, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

std::int32_t weightFromCode(const WeightCode& code, std::int32_t current, const DrawWeight& draw) {
  if (code.kind == WeightCode::Kind::Unknown) return current;
  // The draw comes last, so codes that are unknown or fixed take nothing from the random sequence
  // and the draws of later tiles do not shift.
  if (const auto fixed = code.fixedWeight()) return *fixed;
  return draw(code.randomFrom, code.randomTo);
}

std::int32_t heaviestDraw(std::int32_t from, std::int32_t to) { return to > from ? to - 1 : from; }

std::int32_t halvedWeight(std::int32_t weight) { return weight / 2; }

// ---- Enemies --------------------------------------------------------------------------------

std::optional<EnemyKind> enemyKindFromLetter(std::string_view letter) {
  if (letter == "B") return EnemyKind::Bunny;
  if (letter == "Z") return EnemyKind::Zoe;
  if (letter == "E") return EnemyKind::Elephant;
  return std::nullopt;
}

char enemyLetter(EnemyKind kind) {
  switch (kind) {
    case EnemyKind::Bunny: return 'B';
    case EnemyKind::Zoe: return 'Z';
    case EnemyKind::Elephant: return 'E';
  }
  return '?';
}

std::vector<EnemyEntry> readEnemies(std::string_view nemici, std::vector<std::string>* rejected) {
  std::vector<EnemyEntry> out;
  if (nemici.empty()) return out;
  // Parts after the second are ignored, so "B-5-9" is read as a bunny on tile 5. The board's size
  // is not known here; tiles past its end are dropped later by dropEnemies.
  for (std::string_view entry : splitText(nemici, ',')) {
    const auto parts = splitText(entry, '-');
    const auto kind = enemyKindFromLetter(parts[0]);
    const auto tile = parts.size() > 1 ? parseDecimal(parts[1]) : std::nullopt;
    if (!kind || !tile || *tile < 0) {
      if (rejected) rejected->emplace_back(entry);
      continue;
    }
    out.push_back({*kind, *tile, std::string(entry)});
  }
  return out;
}

std::int32_t weightOfLandedTile(EnemyKind kind, std::int32_t weight) {
  return kind == EnemyKind::Bunny ? clampWeight(static_cast<std::int64_t>(weight) + 2) : weight;
}

bool changesNeighboursOnLanding(EnemyKind kind) { return kind == EnemyKind::Zoe; }

std::int32_t neighbourWeightOnLanding(EnemyKind kind, std::int32_t weight) {
  // Widened before doubling so that the product cannot overflow. Once the clamp has acted, leaving
  // does not undo landing exactly: 1073741824 doubles to 2147483647, which halves to 1073741823.
  return kind == EnemyKind::Zoe ? clampWeight(static_cast<std::int64_t>(weight) * 2) : weight;
}

bool changesNeighboursOnLeaving(EnemyKind kind) { return kind == EnemyKind::Zoe; }

std::int32_t neighbourWeightOnLeaving(EnemyKind kind, std::int32_t weight) {
  return kind == EnemyKind::Zoe ? weight / 2 : weight;
}

bool leavesTileFalling(EnemyKind kind) { return kind == EnemyKind::Elephant; }

// ---- Energy and stars -----------------------------------------------------------------------

float energyMultiplier(float bonusDifficolta) { return bonusDifficolta / 100.f + 1.f; }

std::optional<std::int32_t> startingEnergy(std::int32_t cheapest, float multiplier) {
  // A float holds whole numbers exactly only up to 2^24, so larger costs may be rounded here. A
  // cheapest cost of 11 with a bonus of 50 gives 11 * 1.5 = 16.5, cut to 16.
  const float e = static_cast<float>(cheapest) * multiplier;
  // 2^31 is exact in float; anything at or past it (or NaN) does not convert.
  if (!(e > -2147483648.f && e < 2147483648.f)) return std::nullopt;
  return static_cast<std::int32_t>(e);
}

StarThresholds starThresholds(std::int32_t startingEnergy, std::int32_t cheapest) {
  // Continuing with energy 16 and cost 11, t3 is 5 and t2 is 2: arriving with 5 left earns three
  // stars, with 2 to 4 two, and with 0 or 1 one.
  const std::int32_t t3 = clampWeight(static_cast<std::int64_t>(startingEnergy) - cheapest);
  return {t3, t3 / 2};
}

int starsFor(std::int64_t energyLeft, std::int64_t t3, std::int64_t t2) {
  // Tested first because a multiplier below 1 can make the thresholds negative, and energy below 0
  // would then pass them.
  if (energyLeft < 0) return 0;
  if (energyLeft >= t3) return 3;
  if (energyLeft >= t2) return 2;
  return 1;
}

// ---- The board --------------------------------------------------------------------------------

BoardModel BoardModel::fromLevel(const JSLevel& level, const DrawWeight& draw) {
  BoardModel b;
  b.grid_ = BoardGrid::of(level.dimensione);
  const int n = b.grid_.tiles;
  b.tiles_.resize(static_cast<std::size_t>(n));
  std::vector<std::string_view> codes;
  if (!level.piastrelle.empty()) codes = splitText(level.piastrelle, ',');
  // Codes past the last tile are ignored. This pass must finish before the links are made, since a
  // tile has to know whether a higher-numbered neighbour is a hole.
  for (int i = 0; i < n && i < static_cast<int>(codes.size()); ++i) {
    TileState& t = b.tiles_[static_cast<std::size_t>(i)];
    t.code = parseWeightCode(codes[static_cast<std::size_t>(i)]);
    t.weight = weightFromCode(t.code, 0, draw);
    t.hole = t.code.kind == WeightCode::Kind::Hole;
    if (t.code.start) b.starts_.push_back(i);
    if (t.code.destination) b.destinations_.push_back(i);
  }
  // The lists are filled in ascending order, so the last entry is the highest-numbered tile.
  if (!b.starts_.empty()) b.start_ = b.starts_.back();
  if (!b.destinations_.empty()) b.destination_ = b.destinations_.back();
  for (int i = 0; i < n; ++i) {
    TileState& t = b.tiles_[static_cast<std::size_t>(i)];
    if (t.hole) continue;  // a hole never looks for neighbours
    for (VICINI d : {VICINI::AVANTI, VICINI::DIETRO, VICINI::SINISTRA, VICINI::DESTRA}) {
      if (t.code.forced != VICINI::NESSUNO && t.code.forced != d) continue;
      const int j = b.grid_.beside(i, d);
      // Only this tile's slot is written. A forced tile has at most one way out, yet its
      // neighbours may still link into it.
      if (j >= 0 && !b.tiles_[static_cast<std::size_t>(j)].hole) t.links[static_cast<std::size_t>(d)] = j;
    }
  }
  return b;
}

int BoardModel::neighbour(int t, VICINI d, bool ignoreOccupied) const {
  // Whether a tile is gone is checked at every read, so stored links never need clearing. The
  // range test must come before the tile is indexed.
  if (d == VICINI::NESSUNO || t < 0 || t >= tileCount() || tiles_[static_cast<std::size_t>(t)].gone) return -1;
  const int j = tiles_[static_cast<std::size_t>(t)].links[static_cast<std::size_t>(d)];
  if (j < 0 || tiles_[static_cast<std::size_t>(j)].gone) return -1;
  if (!ignoreOccupied && tiles_[static_cast<std::size_t>(j)].occupied) return -1;
  return j;
}

std::vector<int> BoardModel::freeNeighbours(int t) const {
  std::vector<int> out;
  for (VICINI d : {VICINI::AVANTI, VICINI::DIETRO, VICINI::SINISTRA, VICINI::DESTRA})
    if (const int j = neighbour(t, d, false); j >= 0) out.push_back(j);
  return out;
}

// Occupied tiles stay linked, so the search plans through walkers. Tiles that are gone keep their
// entries with empty links, which keeps indexes equal to tile numbers.
BoardGraph BoardModel::graph() const {
  BoardGraph g;
  g.links.resize(tiles_.size());
  g.weights.resize(tiles_.size());
  for (int i = 0; i < tileCount(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    g.weights[k] = tiles_[k].weight;
    for (VICINI d : {VICINI::AVANTI, VICINI::DIETRO, VICINI::SINISTRA, VICINI::DESTRA})
      g.links[k][static_cast<std::size_t>(d)] = link(i, d);
  }
  g.start = start_;
  g.destination = destination_;
  return g;
}

void BoardModel::land(EnemyKind kind, int t) {
  TileState& here = tile(t);
  here.occupied = true;
  here.weight = weightOfLandedTile(kind, here.weight);
  if (!changesNeighboursOnLanding(kind)) return;
  for (VICINI d : {VICINI::AVANTI, VICINI::DIETRO, VICINI::SINISTRA, VICINI::DESTRA})
    if (const int j = link(t, d); j >= 0) tile(j).weight = neighbourWeightOnLanding(kind, tile(j).weight);
}

void BoardModel::leave(EnemyKind kind, int t) {
  TileState& here = tile(t);
  // Occupation is a flag, not a count: whoever leaves frees the tile, unless it is the elephant.
  if (leavesTileFalling(kind)) {
    // Keeping the tile occupied makes neighbour refuse walkers until fallAway marks it gone. Until
    // then link still finds it, so Zoe can still change its weight.
    here.occupied = true;
    here.falling = true;
  } else {
    here.occupied = false;
  }
  if (!changesNeighboursOnLeaving(kind)) return;
  for (VICINI d : {VICINI::AVANTI, VICINI::DIETRO, VICINI::SINISTRA, VICINI::DESTRA})
    if (const int j = link(t, d); j >= 0) tile(j).weight = neighbourWeightOnLeaving(kind, tile(j).weight);
}

void BoardModel::fallAway() {
  for (TileState& t : tiles_)
    if (t.falling) t.gone = true;
}

void BoardModel::halveWeights() {
  for (TileState& t : tiles_) t.weight = halvedWeight(t.weight);
}

// ---- A match on the board ---------------------------------------------------------------------

MatchModel::MatchModel(BoardModel board, std::int64_t energy) : board_(std::move(board)), energy_(energy) {}

void MatchModel::placePlayer() {
  // On an empty board the player stays at -1, and movePlayer then refuses every direction.
  if (board_.tileCount() == 0) return;
  player_ = board_.start();
  board_.tile(player_).occupied = true;
  energy_ -= board_.tile(player_).weight;
}

void MatchModel::dropEnemies(const std::vector<EnemyEntry>& entries) {
  for (const EnemyEntry& e : entries) {
    if (e.tile >= board_.tileCount() || board_.tile(e.tile).hole) continue;
    enemies_.push_back({e.kind, e.tile, true});
  }
  // They fall together: every landing of a frame comes in tile order.
  std::vector<std::size_t> order(enemies_.size());
  // Indexes are sorted rather than the enemies, whose positions identify them in EnemyStep and
  // decide their turn groups. Landing order changes weights: if Zoe lands on tile 2 beside a tile
  // 5 of weight 4 and a bunny lands on 5, tile order gives 4 * 2 + 2 = 10, the reverse 12. The
  // list covers all enemies held, so a second call would land the earlier ones again.
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) { return enemies_[a].tile < enemies_[b].tile; });
  for (std::size_t i : order) board_.land(enemies_[i].kind, enemies_[i].tile);
}

int MatchModel::movePlayer(VICINI d) {
  // A refusal changes nothing. Energy is not checked here and may go below 0, which starsFor turns
  // into no stars.
  const int to = board_.neighbour(player_, d, false);
  if (to < 0) return -1;
  board_.tile(to).occupied = true;
  energy_ -= board_.tile(to).weight;
  board_.tile(player_).occupied = false;
  player_ = to;
  return to;
}

std::vector<MatchModel::EnemyStep> MatchModel::chooseSteps(const ChooseStep& choose, std::size_t first,
                                                           std::size_t count) {
  std::vector<EnemyStep> steps;
  const std::size_t end = std::min(enemies_.size(), first + count);
  for (std::size_t i = first; i < end; ++i) {
    EnemyState& e = enemies_[i];
    if (!e.alive || e.tile < 0) continue;
    const std::vector<int> candidates = board_.freeNeighbours(e.tile);
    if (candidates.empty()) continue;
    const int to = candidates.at(choose(i, candidates));
    board_.tile(to).occupied = true;  // reserved before the enemy gets there
    steps.push_back({i, e.tile, to});
    // The enemy counts as standing on its new tile at once, while the step keeps the old one for
    // depart. The old tile stays occupied until then, so nobody in the same group can follow into
    // it.
    e.tile = to;
  }
  return steps;
}

void MatchModel::arrive(const EnemyStep& step) { board_.land(enemies_.at(step.enemy).kind, step.to); }

void MatchModel::depart(const EnemyStep& step) { board_.leave(enemies_.at(step.enemy).kind, step.from); }

void MatchModel::enemiesTurn(const ChooseStep& choose) {
  for (std::size_t first = 0; first < enemies_.size(); first += kEnemiesPerTurnGroup) {
    // A later group chooses only after the earlier ones have departed, so it may enter tiles they
    // freed.
    std::vector<EnemyStep> steps = chooseSteps(choose, first, kEnemiesPerTurnGroup);
    std::sort(steps.begin(), steps.end(), [](const EnemyStep& a, const EnemyStep& b) { return a.to < b.to; });
    // All arrivals come before any departure because rounding depends on the order: a bunny
    // landing on a weight of 5 beside the tile Zoe leaves gives (5 + 2) / 2 = 3, while halving
    // first would give 2 + 2 = 4.
    for (const EnemyStep& s : steps) arrive(s);
    std::sort(steps.begin(), steps.end(), [](const EnemyStep& a, const EnemyStep& b) { return a.from < b.from; });
    for (const EnemyStep& s : steps) depart(s);
  }
}

}  // namespace levels
