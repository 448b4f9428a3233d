#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "levels/JSLevel.h"

namespace levels {

// What reading one line of a levels text gave: the record, or why there is none.
struct LevelReadResult {
  std::optional<JSLevel> level;
  bool pastEnd = false;  // the text has fewer lines than the number asked for
  std::string error;     // "line N: reason", or why the number is past the end; empty for a record
  std::string reason;    // the same without the line number
};

// Reads levels from the levels text: one JSON object per line, lines separated by line feeds only
// (a carriage return stays part of its line; a final line feed adds an empty last line).
class JSLevelFileReader {
 public:
  // The record of level numLivello (from 1); nothing past the end or when the line is not a record
  // (the reason is logged).
  std::optional<JSLevel> caricaFile(std::string_view txtLivelli, int numLivello) const;
  // The same, with the reason when there is no record.
  LevelReadResult leggi(std::string_view txtLivelli, int numLivello) const;
  // The number of lines: pieces of the text at line feeds, empty ones included.
  int getNumLivelli(std::string_view txtLivelli) const;

  // Parses one line. Members may come in any order, unknown ones are ignored, absent ones keep
  // their defaults; a member of the wrong type is an error that names it.
  static LevelReadResult parseLine(std::string_view line);
};

}  // namespace levels
