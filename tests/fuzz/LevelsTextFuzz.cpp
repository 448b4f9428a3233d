// The levels text reader and the level tool's check on any text: no line makes them fail, a record
// read, written and read again is the same record, and the check refuses every record the game
// refuses, for the game's own reasons.

#include <algorithm>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "levels/BoardCheck.h"
#include "levels/JSLevelFileReader.h"
#include "lib/LevelCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const levels::JSLevelFileReader reader;
  const int lines = reader.getNumLivelli(text);
  fuzz::require(lines == static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1, "one level per line");

  const auto problems = levelstool::checkText(text);
  for (int n = 1; n <= lines; ++n) {
    const levels::LevelReadResult read = reader.leggi(text, n);
    fuzz::require(read.level.has_value() != !read.error.empty(), "a line gives a record or a reason", read.error);
    if (!read.level) continue;
    const levels::JSLevel& lv = *read.level;
    const std::string written = lv.toJson();
    const levels::LevelReadResult again = levels::JSLevelFileReader::parseLine(written);
    fuzz::require(again.level.has_value(), "a written record reads back", written + "\n" + again.error);
    fuzz::require(*again.level == lv, "a record read, written and read again is the same", written);
    fuzz::require(again.level->toJson() == written, "a record is written the same way twice", written);

    // Every reason the game refuses the record for is a problem the check reports on its line.
    for (const std::string& reason : levels::problemiCostruzione(lv)) {
      const bool reported = std::any_of(problems.begin(), problems.end(), [&](const levelstool::Problem& p) {
        return p.line == n && p.reason == reason;
      });
      fuzz::require(reported, "the check reports what the game refuses", reason);
    }
  }
  return 0;
}
