#include "LevelCheck.h"

#include <algorithm>

#include "BoardFromCodes.h"
#include "levels/BoardCheck.h"
#include "levels/BoardModel.h"
#include "levels/JSLevelFileReader.h"
#include "levels/WeightCode.h"

namespace levelstool {
namespace {

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Enemies are "KIND-TILE" entries separated by ",": a kind letter the game spawns and a tile that
// exists and is not a hole.
void checkEnemies(const levels::JSLevel& level, const BoardFromCodes& board, std::vector<std::string>& out) {
  if (level.nemici.empty()) return;
  // More entries than tiles is one refusal of the record (levels::problemiCostruzione), not a note each.
  if (std::count(level.nemici.begin(), level.nemici.end(), ',') + 1 > static_cast<long long>(level.dimensione)) return;
  for (std::string_view entry : levels::splitText(level.nemici, ',')) {
    const std::string head = "enemy " + quoted(entry) + ": ";
    const auto parts = levels::splitText(entry, '-');
    if (parts.size() != 2) {
      out.push_back(head + "not KIND-TILE");
      continue;
    }
    if (!levels::enemyKindFromLetter(parts[0])) out.push_back(head + "the kind is none of B, Z, E");
    const auto tile = levels::parseDecimal(parts[1]);
    if (!tile) {
      out.push_back(head + "the tile " + quoted(parts[1]) + " is not a decimal integer");
    } else if (*tile < 0 || *tile >= level.dimensione) {
      out.push_back(head + "tile " + std::to_string(*tile) + " is not below dimensione " + std::to_string(level.dimensione));
    } else if (*tile < board.tiles() && board.model.tile(*tile).hole) {
      out.push_back(head + "tile " + std::to_string(*tile) + " is a hole");
    }
  }
}

void checkPowerUps(const levels::JSLevel& level, std::vector<std::string>& out) {
  if (level.powerUP.empty()) return;
  for (std::string_view t : levels::splitText(level.powerUP, '-'))
    if (t != "PT" && t != "PK" && t != "PL" && t != "PP")
      out.push_back("power-up " + quoted(t) + " is none of PT, PK, PL, PP");
}

}  // namespace

std::vector<std::string> checkLevel(const levels::JSLevel& level) {
  // What the game refuses the record for, said once for the game and the tool alike.
  const std::vector<std::string> refused = levels::problemiCostruzione(level);
  // The faults of the codes; why there is no board is the game's reason already among the refusals.
  const BoardFromCodes board = buildBoard(level, 0);
  std::vector<std::string> out;
  for (const std::string& note : board.notes)
    if (std::find(refused.begin(), refused.end(), note) == refused.end()) out.push_back(note);
  out.insert(out.end(), refused.begin(), refused.end());
  checkEnemies(level, board, out);
  checkPowerUps(level, out);
  return out;
}

std::vector<Problem> checkText(std::string_view text) {
  std::vector<Problem> out;
  const auto lines = levels::splitText(text, '\n');
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    if (i + 1 == lines.size() && i > 0 && lines[i].empty()) {
      out.push_back({line, "the levels text must not end with a line feed"});
      continue;
    }
    const levels::LevelReadResult read = levels::JSLevelFileReader::parseLine(lines[i]);
    if (!read.level) {
      out.push_back({line, read.error});
      continue;
    }
    // The progress and the stars are kept by the record's number: line N must be level N.
    if (read.level->level != line)
      out.push_back({line, "the record says level " + std::to_string(read.level->level) + " on line " +
                               std::to_string(line)});
    for (std::string& reason : checkLevel(*read.level)) out.push_back({line, std::move(reason)});
  }
  return out;
}

}  // namespace levelstool
