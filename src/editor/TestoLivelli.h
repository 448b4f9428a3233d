#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "levels/JSLevel.h"

namespace editor {

// The levels text with the record put in at its level number: in place of the line of that number,
// or as a new last line when the number is one past the last; the text keeps ending without a line
// feed. Nothing, with the reason, for a number below 1 or one that would leave lines without a
// level between. An empty text holds no level yet.
std::optional<std::string> testoConRecord(std::string_view testo, const levels::JSLevel& record, std::string& perche);

// The number as the editor's whole-number fields show it: 20 for 20.0, 2.5 as it is.
std::string numeroPerCampo(float value);

}  // namespace editor
