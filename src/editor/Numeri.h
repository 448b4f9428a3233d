#pragma once

#include <ios>
#include <locale>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace editor {

// A decimal number as the author typed it ("10", "2.5", "-3"), with a dot whatever the locale;
// nothing when the whole text is not one (spaces, a trailing letter, an empty field). Read by a
// stream in the classic locale because the browser's C++ library has no from_chars for decimals.
inline std::optional<double> leggiDecimale(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::istringstream in{std::string(text)};
  in.imbue(std::locale::classic());
  double value = 0.0;
  in >> std::noskipws >> value;
  if (in.fail() || in.peek() != std::char_traits<char>::eof()) return std::nullopt;
  return value;
}

}  // namespace editor
