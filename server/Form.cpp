/*
 * Reads and writes URL-encoded forms and parses the integers found in their fields. parseForm cuts
 * the body at "&" and "=" and then passes each half through decode, while encodeForm does the
 * reverse through encodeInto. Malformed input gives an empty optional rather than an exception or
 * a partial result.
 */
#include "server/Form.h"

#include <charconv>

namespace server {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out.push_back(' ');
    } else if (text[i] == '%') {
      // Both digits must lie inside the text: "%41" has size 3 and passes as "A", while "%4" has
      // size 2 and is refused.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      out.push_back(static_cast<char>(high * 16 + low));
      // Skips the two digits; the loop's own step moves past the "%".
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

void encodeInto(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : text) {
    // The unsigned value keeps the shift below from giving a negative index for bytes above 0x7f.
    // A space is written as "%20", which decode reads as well as "+".
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0f]);
    }
  }
}

}  // namespace

std::optional<std::map<std::string, std::string>> parseForm(std::string_view body) {
  std::map<std::string, std::string> fields;
  while (!body.empty()) {
    const std::size_t end = body.find('&');
    const std::string_view pair = body.substr(0, end);
    body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
    // The pair is split before it is decoded, so an encoded "%26" or "%3D" stays data. The first
    // "=" separates, so "a=b=c" gives the value "b=c"; an empty pair, as in "a=1&&b=2", has none
    // and is refused.
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos || equals == 0) return std::nullopt;
    auto name = decode(pair.substr(0, equals));
    auto value = decode(pair.substr(equals + 1));
    if (!name || !value || name->empty()) return std::nullopt;
    // Names are compared after decoding, so "a=1&%61=2" counts as the same name given twice.
    if (!fields.emplace(std::move(*name), std::move(*value)).second) return std::nullopt;
    if (end != std::string_view::npos && body.empty()) return std::nullopt;  // a trailing "&"
  }
  return fields;
}

std::string encodeForm(std::initializer_list<std::pair<std::string_view, std::string_view>> fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    if (!out.empty()) out.push_back('&');
    encodeInto(out, name);
    out.push_back('=');
    encodeInto(out, value);
  }
  return out;
}

std::optional<std::int64_t> parseInteger(std::string_view text, std::int64_t min, std::int64_t max) {
  // The view without its sign serves to check the form; the conversion below reads the whole text,
  // sign included.
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  if (digits.size() > 1 && digits.front() == '0') return std::nullopt;
  if (digits == "0" && text.size() != digits.size()) return std::nullopt;  // "-0"
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars reports a value too large for 64 bits as an error, so an overflowing text is
  // refused even when min and max span the full range.
  if (error != std::errc() || end != text.data() + text.size() || value < min || value > max) return std::nullopt;
  return value;
}

}  // namespace server
