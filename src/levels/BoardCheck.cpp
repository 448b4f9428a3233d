#include "levels/BoardCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <sstream>

#include "levels/BoardModel.h"
#include "levels/CheapestPath.h"

namespace levels {
namespace {

std::string number(float v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// A list of tiles for a message, cut short on a board where thousands share a fault.
std::string tileList(const std::vector<int>& tiles) {
  constexpr std::size_t kShown = 8;
  std::string out;
  for (std::size_t i = 0; i < tiles.size() && i < kShown; ++i) out += (i ? ", " : "") + std::to_string(tiles[i]);
  if (tiles.size() > kShown) out += " and " + std::to_string(tiles.size() - kShown) + " more";
  return out;
}

// How many codes the record gives: an empty piastrelle holds none rather than one empty code.
long long codeCount(const std::string& piastrelle) {
  if (piastrelle.empty()) return 0;
  return static_cast<long long>(std::count(piastrelle.begin(), piastrelle.end(), ',')) + 1;
}

}  // namespace

std::vector<std::string> problemiGriglia(const JSLevel& lv) {
  if (lv.dimensione < 1 || lv.dimensione > kMaxTiles)
    return {"dimensione is " + std::to_string(lv.dimensione) + ", not a tile count from 1 to " +
            std::to_string(kMaxTiles)};
  if (const long long codes = codeCount(lv.piastrelle); codes < lv.dimensione)
    return {"piastrelle has " + std::to_string(codes) + " codes for " + std::to_string(lv.dimensione) + " tiles"};
  // The lengths of the codes the board applies, found in one pass over the text.
  std::vector<int> tooLong;
  std::size_t longest = 0;
  std::size_t begin = 0;
  for (int tile = 0; tile < lv.dimensione; ++tile) {
    std::size_t end = lv.piastrelle.find(',', begin);
    if (end == std::string::npos) end = lv.piastrelle.size();
    if (end - begin > kMaxCodeLength) {
      tooLong.push_back(tile);
      longest = std::max(longest, end - begin);
    }
    begin = end + 1;
  }
  if (!tooLong.empty())
    return {(tooLong.size() == 1 ? "the code of tile " : "the codes of tiles ") + tileList(tooLong) +
            (tooLong.size() == 1 ? " is " : " are up to ") + std::to_string(longest) + " characters long, more than " +
            std::to_string(kMaxCodeLength)};
  return {};
}

namespace {

// A record asks for one walker per enemy entry; the board can hold one per tile that exists and is
// no hole. Entries that name no kind, a tile past the board or a hole are played through with a
// warning, but they are still entries a record may not ask for beyond that bound.
void problemiNemici(const JSLevel& lv, const BoardModel& board, std::vector<std::string>& out) {
  if (lv.nemici.empty()) return;
  const long long entries = static_cast<long long>(std::count(lv.nemici.begin(), lv.nemici.end(), ',')) + 1;
  int freeTiles = 0;
  for (int t = 0; t < board.tileCount(); ++t) freeTiles += board.tile(t).hole ? 0 : 1;
  if (entries > freeTiles) {
    out.push_back("nemici lists " + std::to_string(entries) + (entries == 1 ? " enemy" : " enemies") + " for " +
                  std::to_string(freeTiles) + (freeTiles == 1 ? " tile" : " tiles") +
                  " an enemy can stand on; a board holds one enemy per tile");
    return;  // the entries are not even read: the count alone bounds what the record may cost
  }
  std::vector<int> perTile(static_cast<std::size_t>(board.tileCount()), 0);
  std::vector<int> shared;
  for (const EnemyEntry& e : readEnemies(lv.nemici)) {
    if (e.tile >= board.tileCount() || board.tile(e.tile).hole) continue;
    if (++perTile[static_cast<std::size_t>(e.tile)] == 2) shared.push_back(e.tile);
  }
  if (shared.empty()) return;
  std::sort(shared.begin(), shared.end());
  out.push_back((shared.size() == 1 ? "tile " : "tiles ") + tileList(shared) +
                (shared.size() == 1 ? " has" : " have") + " more than one enemy; a board holds one enemy per tile");
}

}  // namespace

std::vector<std::string> problemiCostruzione(const JSLevel& lv) {
  std::vector<std::string> out = problemiGriglia(lv);
  if (!out.empty()) return out;

  // The dearest board the record can deal: every random tile at its heaviest draw.
  const BoardModel board = BoardModel::fromLevel(lv, heaviestDraw);
  const std::vector<int>& starts = board.starts();
  const std::vector<int>& destinations = board.destinations();
  if (starts.empty()) out.push_back("no tile is the start");
  if (starts.size() > 1)
    out.push_back(std::to_string(starts.size()) + " tiles are the start (" + tileList(starts) + "); a board has one");
  if (destinations.empty()) out.push_back("no tile is the destination");
  std::vector<int> both;
  std::set_intersection(starts.begin(), starts.end(), destinations.begin(), destinations.end(), std::back_inserter(both));
  if (!both.empty())
    out.push_back((both.size() == 1 ? "tile " : "tiles ") + tileList(both) + (both.size() == 1 ? " is" : " are") +
                  " both the start and a destination: the match would end as the character lands");

  const float bonus = lv.bonusDifficolta;
  const bool bonusUsable = std::isfinite(bonus) && bonus >= 0.f;
  problemiNemici(lv, board, out);

  if (!std::isfinite(bonus)) out.push_back("bonusDifficolta is " + number(bonus) + ", not a finite number");
  else if (bonus < 0.f)
    out.push_back("bonusDifficolta is " + number(bonus) +
                  ", below 0: the starting energy would not pay for the cheapest way itself");

  // Without one start and a destination apart from it there is no way to speak of.
  if (starts.size() != 1 || destinations.empty() || !both.empty()) return out;
  const CheapestPath way = findCheapestPath(board.graph());
  if (way.fullCost < 0) {
    out.push_back("the destination (tile " + std::to_string(board.destination()) +
                  ") cannot be reached from the start (tile " + std::to_string(board.start()) + ")");
    return out;
  }
  if (!bonusUsable) return out;
  const float multiplier = energyMultiplier(bonus);
  // A cost past the 32-bit range gives no energy at all; one within it may still overflow times the bonus.
  const bool fits = way.reachable() && startingEnergy(way.cost, multiplier).has_value();
  if (!fits)
    out.push_back("the starting energy does not fit a 32-bit integer: the cheapest way costs up to " +
                  std::to_string(way.fullCost) + " with every random tile at its heaviest, times " + number(multiplier) +
                  " for bonusDifficolta " + number(bonus));
  return out;
}

}  // namespace levels
