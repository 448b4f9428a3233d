#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// What a request carries: the fields of a form post, and the numbers in them.
namespace server {

// The fields of an application/x-www-form-urlencoded body ("a=1&b=x%21"), decoded ("+" is a space,
// "%XX" a byte). Nothing when the body is not such a form: a field without "=", an empty name, a
// "%" not followed by two hexadecimal digits, or a name given twice (which value would count?).
// An empty body is a form without fields.
std::optional<std::map<std::string, std::string>> parseForm(std::string_view body);

// The form of those fields, in the order given: each name and value encoded, "&" between them.
std::string encodeForm(std::initializer_list<std::pair<std::string_view, std::string_view>> fields);

// A decimal integer as the client writes one: digits with no leading zero, "-" in front when
// negative, nothing else (no "+", no spaces, no "-0"); nothing when the text is not one or the value
// lies outside [min, max].
std::optional<std::int64_t> parseInteger(std::string_view text, std::int64_t min, std::int64_t max);

}  // namespace server
