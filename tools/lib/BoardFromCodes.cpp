#include "BoardFromCodes.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "engine/Random.h"

namespace levelstool {
namespace {

using levels::VICINI;
using levels::WeightCode;

// The side of a board of n tiles; 0 unless n is a positive perfect square.
int squareSide(std::int32_t n) {
  if (n <= 0) return 0;
  std::int64_t s = 0;
  while ((s + 1) * (s + 1) <= n) ++s;
  return s * s == n ? static_cast<int>(s) : 0;
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string tileList(const std::vector<int>& tiles) {
  std::string out;
  for (std::size_t i = 0; i < tiles.size(); ++i) out += (i ? ", " : "") + std::to_string(tiles[i]);
  return out;
}

// The problems of one code, each as a sentence naming the tile.
void noteCode(int tile, std::string_view code, const WeightCode& wc, std::vector<std::string>& notes) {
  const std::string head = "tile " + std::to_string(tile) + ": code " + quoted(code);
  for (const std::string& bad : wc.badNumbers) {
    if (bad == "(missing)") notes.push_back(head + ": a number is missing");
    else notes.push_back(head + ": " + quoted(bad) + " is not a decimal integer");
  }
  if (wc.unknownDirection) notes.push_back(head + ": the forced direction is none of S, G, DX, SX");
  if (wc.kind == WeightCode::Kind::Unknown) {
    const std::string_view first = levels::splitText(wc.innermost, '-').front();
    if (first.empty()) notes.push_back(head + ": there is no weight rule");
    else notes.push_back(head + ": " + quoted(first) + " is none of R, N, D, V, S, F");
  }
}

}  // namespace

BoardFromCodes buildBoard(const levels::JSLevel& level, std::uint64_t seed) {
  BoardFromCodes b;
  const std::int32_t n = level.dimensione;

  // An empty piastrelle holds no codes rather than one empty code.
  std::vector<std::string_view> pieces;
  if (!level.piastrelle.empty()) pieces = levels::splitText(level.piastrelle, ',');
  b.codes.reserve(pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    b.codes.push_back(levels::parseWeightCode(pieces[i]));
    noteCode(static_cast<int>(i), pieces[i], b.codes.back(), b.notes);
  }

  const int side = squareSide(n);
  const auto noBoard = [&b](std::string why) {
    b.noBoard += (b.noBoard.empty() ? "" : "; ") + why;
    b.notes.push_back(std::move(why));
  };
  if (side == 0) noBoard("dimensione is " + std::to_string(n) + ", not a positive perfect square");
  if (n > 0 && b.codes.size() < static_cast<std::size_t>(n))
    noBoard("piastrelle has " + std::to_string(b.codes.size()) + " codes for " + std::to_string(n) + " tiles");

  // The tiles that exist: the first dimensione codes.
  const int tiles = n > 0 ? static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(n), b.codes.size())) : 0;
  for (int i = 0; i < tiles; ++i) {
    const WeightCode& wc = b.codes[static_cast<std::size_t>(i)];
    if (wc.start) b.starts.push_back(i);
    if (wc.destination) b.destinations.push_back(i);
  }
  if (n > 0) {
    const std::string among = " among the " + std::to_string(tiles) + " tiles";
    if (b.starts.empty()) b.notes.push_back("no start tile" + among + "; the walk would start on tile 0");
    else if (b.starts.size() > 1)
      b.notes.push_back(std::to_string(b.starts.size()) + " start tiles (" + tileList(b.starts) +
                        "); there must be exactly one, the walk would start on tile " + std::to_string(b.starts.back()));
    if (b.destinations.empty()) b.notes.push_back("no destination tile" + among + "; the walk would end on tile 0");
  }

  if (side == 0 || tiles < n) return b;
  b.side = side;

  levels::BoardGraph& g = b.graph;
  g.start = b.starts.empty() ? 0 : b.starts.back();
  g.destination = b.destinations.empty() ? 0 : b.destinations.back();
  g.weights.assign(static_cast<std::size_t>(n), 0);
  g.links.assign(static_cast<std::size_t>(n), {-1, -1, -1, -1});

  // Weights first, in tile order: the order of the random draws is the game's.
  engine::Random random(seed);
  for (int i = 0; i < n; ++i) {
    const WeightCode& wc = b.codes[static_cast<std::size_t>(i)];
    // A random code whose numbers do not read has a fixed weight (0) and draws nothing.
    if (const auto fixed = wc.fixedWeight()) {
      g.weights[static_cast<std::size_t>(i)] = *fixed;
    } else {
      g.weights[static_cast<std::size_t>(i)] = random.range(wc.randomFrom, wc.randomTo);
      b.drawn.push_back(i);
    }
  }

  const auto isHole = [&b](int t) { return b.codes[static_cast<std::size_t>(t)].kind == WeightCode::Kind::Hole; };
  for (int i = 0; i < n; ++i) {
    if (isHole(i)) continue;
    const int row = i / side, col = i % side;
    std::array<int, 4> around{};
    around[static_cast<std::size_t>(VICINI::AVANTI)] = col < side - 1 ? i + 1 : -1;
    around[static_cast<std::size_t>(VICINI::DIETRO)] = col > 0 ? i - 1 : -1;
    around[static_cast<std::size_t>(VICINI::SINISTRA)] = row > 0 ? i - side : -1;
    around[static_cast<std::size_t>(VICINI::DESTRA)] = row < side - 1 ? i + side : -1;
    const VICINI forced = b.codes[static_cast<std::size_t>(i)].forced;
    for (std::size_t d = 0; d < around.size(); ++d) {
      const int j = around[d];
      if (j < 0 || isHole(j)) continue;
      if (forced != VICINI::NESSUNO && static_cast<std::size_t>(forced) != d) continue;
      g.links[static_cast<std::size_t>(i)][d] = j;
    }
  }
  return b;
}

}  // namespace levelstool
