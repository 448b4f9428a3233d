/*
 * Finds a numbered line in the levels text and turns it into a level record, or into the reason
 * why it cannot be one. A request runs from caricaFile through leggi, which cuts out the line, to
 * parseLine, which checks the JSON and reads each member with a reader for its type. Failures
 * travel back as text in the result, and only caricaFile logs them. No state is kept between
 * calls, so each request scans the text from its beginning.
 */
#include "levels/JSLevelFileReader.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace levels {
namespace {

using nlohmann::json;

// The line (0-based) of the text, without its line feed; nothing past the end.
std::optional<std::string_view> lineAt(std::string_view text, int index) {
  // The result is a view into the text, so it lives no longer than the text does. For "a\nb\n" and
  // index 2, begin ends up at 4, the text's size, and the line is empty; index 3 finds no further
  // line feed and gives nothing. This agrees with getNumLivelli, which counts 3 lines there.
  std::size_t begin = 0;
  for (int i = 0; i < index; ++i) {
    const std::size_t lf = text.find('\n', begin);
    if (lf == std::string_view::npos) return std::nullopt;
    begin = lf + 1;
  }
  const std::size_t lf = text.find('\n', begin);
  return text.substr(begin, lf == std::string_view::npos ? std::string_view::npos : lf - begin);
}

// The member readers share one contract: true with `out` untouched when the member is absent or
// null, so the default stands; true with `out` set when it is read; false with `error` naming the
// member otherwise.
bool readInt(const json& obj, const char* name, std::int32_t& out, std::string& error) {
  auto it = obj.find(name);
  if (it == obj.end() || it->is_null()) return true;
  // An unsigned number past 2^63 - 1 would read as a negative one.
  if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
    error = std::string("member \"") + name + "\" is out of range";
    return false;
  }
  if (it->is_number_integer()) {
    const auto v = it->get<std::int64_t>();
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
      error = std::string("member \"") + name + "\" is out of range";
      return false;
    }
    out = static_cast<std::int32_t>(v);
    return true;
  }
  if (it->is_number_float()) {
    const double d = it->get<double>();
    // A whole number written with a fraction part is accepted: 25.0 reads as 25, while 2.5 falls
    // through to the error. The range is tested before the cast, because converting a double that
    // does not fit the integer is undefined behaviour.
    if (std::floor(d) == d && std::abs(d) <= std::numeric_limits<std::int32_t>::max()) {
      out = static_cast<std::int32_t>(d);
      return true;
    }
  }
  error = std::string("member \"") + name + "\" must be a whole number";
  return false;
}

bool readFloat(const json& obj, const char* name, float& out, std::string& error) {
  auto it = obj.find(name);
  if (it == obj.end() || it->is_null()) return true;
  if (!it->is_number()) {
    error = std::string("member \"") + name + "\" must be a number";
    return false;
  }
  // A number past the float range (1e39) has no float to read as: an infinity would be written back
  // as null, and a record read, written and read again would change.
  const double d = it->get<double>();
  // Written as a negated "within range" so that a NaN, for which every comparison is false, would
  // be refused too.
  if (!(std::abs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) {
    error = std::string("member \"") + name + "\" is out of range";
    return false;
  }
  out = static_cast<float>(d);
  return true;
}

bool readText(const json& obj, const char* name, std::string& out, std::string& error) {
  auto it = obj.find(name);
  if (it == obj.end() || it->is_null()) return true;
  if (!it->is_string()) {
    error = std::string("member \"") + name + "\" must be a text";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

}  // namespace

LevelReadResult JSLevelFileReader::parseLine(std::string_view line) {
  LevelReadResult r;
  json obj;
  // parse_error derives from json::exception, so its handler must come first or the position of
  // the fault would be lost.
  try {
    obj = json::parse(line.begin(), line.end());
  } catch (const json::parse_error& e) {
    // Where the reader gave up, so that a fault in a line of hundreds of characters can be found.
    r.error = line.find_first_not_of(" \t\r") == std::string_view::npos
                  ? "the line is empty"
                  : "the line is not valid JSON: the reading stops at character " + std::to_string(e.byte) + " of " +
                        std::to_string(line.size());
    r.reason = r.error;
    return r;
  } catch (const json::exception&) {
    // A number too large for any double (1e700): the reader stops there too, without a place.
    r.error = "the line is not valid JSON: it holds a number past every floating-point number";
    r.reason = r.error;
    return r;
  }
  if (!obj.is_object()) {
    r.error = "the line is not a JSON object";
    r.reason = r.error;
    return r;
  }
  JSLevel lv;
  // The chain stops at the first member that fails, so the error names that one alone. Members
  // already read stay in the local record, which is dropped on failure: a caller never gets a
  // half-filled level.
  const bool ok = readInt(obj, "level", lv.level, r.error) && readInt(obj, "dimensione", lv.dimensione, r.error) &&
                  readText(obj, "piastrelle", lv.piastrelle, r.error) &&
                  readFloat(obj, "bonusDifficolta", lv.bonusDifficolta, r.error) &&
                  readText(obj, "nemici", lv.nemici, r.error) && readText(obj, "extra", lv.extra, r.error) &&
                  readFloat(obj, "timeToMove", lv.timeToMove, r.error) && readText(obj, "powerUP", lv.powerUP, r.error);
  if (ok) r.level = std::move(lv);
  r.reason = r.error;
  return r;
}

LevelReadResult JSLevelFileReader::leggi(std::string_view txtLivelli, int numLivello) const {
  LevelReadResult r;
  // A number below 1 is treated like one past the end, which also keeps a negative index away from
  // lineAt.
  const std::optional<std::string_view> line = numLivello >= 1 ? lineAt(txtLivelli, numLivello - 1) : std::nullopt;
  if (!line) {
 r.pastEnd = true;
    r.error = "there is no level " + std::to_string(numLivello) + " (the text has " +
              std::to_string(getNumLivelli(txtLivelli)) + " lines)";
    r.reason = r.error;
    return r;
  }
  // This replaces the whole result, so pastEnd is false again for any line that exists. parseLine
  // does not know the line number; it is put in front here, while `reason` keeps the bare text.
  r = parseLine(*line);
  if (!r.level) r.error = "line " + std::to_string(numLivello) + ": " + r.reason;
  return r;
}

std::optional<JSLevel> JSLevelFileReader::caricaFile(std::string_view txtLivelli, int numLivello) const {
  LevelReadResult r = leggi(txtLivelli, numLivello);
  // Only an unreadable line is logged; asking for a level that does not exist returns nothing
  // quietly.
  if (!r.level && !r.pastEnd) engine::log::warning("livello non leggibile: " + r.error);
  return std::move(r.level);
}

int JSLevelFileReader::getNumLivelli(std::string_view txtLivelli) const {
  // Starts at 1 because the piece after the last line feed counts as a line, so even an empty text
  // has one.
  int n = 1;
  for (char c : txtLivelli) n += (c == '\n');
  return n;
}

}  // namespace levels
