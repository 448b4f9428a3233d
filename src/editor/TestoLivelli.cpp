/*
 * Rebuilds the levels text with one record put in at its own line, and formats numbers for the
 * editor's fields.
 */
#include "editor/TestoLivelli.h"

#include <cmath>
#include <sstream>
#include <vector>

#include "levels/WeightCode.h"

namespace editor {

std::optional<std::string> testoConRecord(std::string_view testo, const levels::JSLevel& record, std::string& perche) {
  std::vector<std::string_view> righe;
  // Empty text must count as 0 lines, so that level 1 is the only one accepted.
  if (!testo.empty()) righe = levels::splitText(testo, '\n');
  const long long n = record.level;
  const auto count = static_cast<long long>(righe.size());
  if (n < 1 || n > count + 1) {
    perche = "level " + std::to_string(n) + " would not follow the " + std::to_string(count) +
             " levels of the file (give 1 to " + std::to_string(count + 1) + ")";
    return std::nullopt;
  }
  const std::string riga = record.toJson();
  std::string out;
  // For level 4 of a 3-line text the loop runs four times, and the last turn takes riga, never
  // righe[3].
  for (long long i = 0; i < std::max(count, n); ++i) {
    if (i > 0) out += '\n';
    out += i + 1 == n ? std::string_view(riga) : righe[static_cast<std::size_t>(i)];
  }
  return out;
}

std::string numeroPerCampo(float value) {
  // The bound keeps the cast in range; other values use the stream's six significant digits.
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 2e9f)
    return std::to_string(static_cast<long long>(value));
  std::ostringstream s;
  s << value;
  return s.str();
}

}  // namespace editor
