#include "BoardFromCodes.h"

#include "engine/Random.h"
#include "levels/BoardCheck.h"
#include "levels/WeightCode.h"

namespace levelstool {
namespace {

using levels::WeightCode;

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The problems of one code, each as a sentence naming the tile.
void noteCode(int tile, std::string_view code, std::vector<std::string>& notes) {
  // A code past the length the game reads is one refusal of the record (levels::problemiGriglia),
  // not a note per token quoting it whole.
  if (code.size() > levels::kMaxCodeLength) return;
  const WeightCode wc = levels::parseWeightCode(code);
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

// How the game lays out a tile count that is not a square, for the note that says so.
std::string layoutOf(int tiles) {
  const levels::BoardGrid grid = levels::BoardGrid::of(tiles);
  const int rows = (tiles + grid.columns - 1) / grid.columns;
  const int last = tiles - (rows - 1) * grid.columns;
  if (last == grid.columns) return std::to_string(rows) + (rows == 1 ? " row of " : " rows of ") + std::to_string(grid.columns);
  return "rows of " + std::to_string(grid.columns) + ", the last of them with " + std::to_string(last);
}

}  // namespace

BoardFromCodes buildBoard(const levels::JSLevel& level, std::uint64_t seed) {
  BoardFromCodes b;
  const std::int32_t n = level.dimensione;

  // An empty piastrelle holds no codes rather than one empty code.
  std::vector<std::string_view> pieces;
  if (!level.piastrelle.empty()) pieces = levels::splitText(level.piastrelle, ',');
  for (std::size_t i = 0; i < pieces.size(); ++i) noteCode(static_cast<int>(i), pieces[i], b.notes);

  const auto noBoard = [&b](std::string why) {
    b.noBoard += (b.noBoard.empty() ? "" : "; ") + why;
    b.notes.push_back(std::move(why));
  };
  // The tile count and the codes the game needs to lay the tiles out at all.
  if (const std::vector<std::string> why = levels::problemiGriglia(level); !why.empty()) {
    for (const std::string& reason : why) noBoard(reason);
    return b;
  }
  // The game plays such a board, but the levels are meant to be squares.
  if (!levels::BoardGrid::of(n).square())
    b.notes.push_back("dimensione is " + std::to_string(n) + ", not a perfect square: the game lays the tiles out in " +
                      layoutOf(n));

  engine::Random random(seed);
  b.model = levels::BoardModel::fromLevel(level, [&random, &b](std::int32_t from, std::int32_t to) {
    ++b.draws;
    return random.range(from, to);
  });
  return b;
}

}  // namespace levelstool
