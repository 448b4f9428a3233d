/*
 * Reads the short codes that describe a tile's weight and role. A code is split at "-", its
 * leading D and F prefixes are collected in order, and the first token after them decides the
 * kind. Numbers that cannot be read do not stop the parse: they are recorded, and fixedWeight then
 * answers 0.
 */
#include "levels/WeightCode.h"

#include <charconv>

namespace levels {

// The result always has at least one piece, since an empty text gives one empty piece. The pieces
// are views, valid only while the text lives.
std::vector<std::string_view> splitText(std::string_view text, char separator) {
  std::vector<std::string_view> out;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t at = text.find(separator, begin);
    if (at == std::string_view::npos) {
      out.push_back(text.substr(begin));
      return out;
    }
    out.push_back(text.substr(begin, at - begin));
    begin = at + 1;
  }
}

// The whole token must be the number: "12a", an empty token or a value too large for 32 bits gives
// nothing.
std::optional<std::int32_t> parseDecimal(std::string_view token) {
  if (token.empty() || token.front() == '+') return std::nullopt;
  std::int32_t v = 0;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
  if (ec != std::errc() || end != token.data() + token.size()) return std::nullopt;
  return v;
}

std::optional<VICINI> forcedDirectionToken(std::string_view t) {
  if (t == "S") return VICINI::AVANTI;
  if (t == "G") return VICINI::DIETRO;
  if (t == "DX") return VICINI::DESTRA;
  if (t == "SX") return VICINI::SINISTRA;
  return std::nullopt;
}

std::string_view directionName(VICINI d) {
  switch (d) {
    case VICINI::AVANTI: return "AVANTI";
    case VICINI::DIETRO: return "DIETRO";
    case VICINI::SINISTRA: return "SINISTRA";
    case VICINI::DESTRA: return "DESTRA";
    case VICINI::NESSUNO: return "NESSUNO";
  }
  return "?";
}

// Nothing is returned only for a random weight with two readable bounds, which has to be drawn
// elsewhere.
std::optional<std::int32_t> WeightCode::fixedWeight() const {
  switch (kind) {
    case Kind::Value: return badNumbers.empty() ? value : 0;
    case Kind::Hole: return kHoleWeight;
    case Kind::Start: return 0;
    case Kind::Random: return badNumbers.empty() ? std::nullopt : std::optional<std::int32_t>(0);
    case Kind::Unknown: return 0;
  }
  return 0;
}

std::string joinTokens(const std::vector<std::string_view>& tokens, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < tokens.size(); ++i) {
    if (i > from) out += '-';
    out += tokens[i];
  }
  return out;
}

// Example: "D-F-DX-V-3" passes D (at = 1), then F with its direction (at = 3), leaving innermost
// "V-3", forced DESTRA and value 3.
WeightCode parseWeightCode(std::string_view code) {
  WeightCode wc;
  // A prefix applies the tokens after it as a code of their own; walking the tokens once reads the
  // same thing without joining and splitting the rest again at every prefix.
  const auto tokens = splitText(code, '-');
  // Reading past the last token gives an empty one, so a code that ends after its prefixes leaves
  // the loop and becomes Unknown.
  const auto token = [&tokens](std::size_t i) { return i < tokens.size() ? tokens[i] : std::string_view{}; };
  // As "-" is the separator, a negative number cannot be written: "V--5" has an empty token after
  // V, which is recorded as bad and read as 0.
  auto number = [&wc, &tokens](std::size_t i) -> std::int32_t {
    if (i < tokens.size())
      if (auto v = parseDecimal(tokens[i])) return *v;
    wc.badNumbers.emplace_back(i < tokens.size() ? std::string(tokens[i]) : std::string("(missing)"));
    return 0;
  };
  std::size_t at = 0;
  for (;;) {
    const std::string_view first = token(at);
    if (first == "D") {
      wc.destination = true;
      wc.prefixes.push_back({true, {}});
      ++at;
      continue;
    }
    if (first == "F") {
      ++wc.forcedPrefixes;
      const std::string_view d = token(at + 1);
      wc.prefixes.push_back({false, std::string(d)});
      // With several F prefixes the last known direction wins; an unknown one sets its flag
      // without clearing an earlier direction.
      if (auto dir = forcedDirectionToken(d)) wc.forced = *dir;
      else wc.unknownDirection = true;
      // The direction is skipped together with its F, so the S in "F-S-V-2" is not taken for a
      // start.
      at += 2;
      continue;
    }
    break;
  }
  wc.innermost = at < tokens.size() ? joinTokens(tokens, at) : std::string();
  const std::string_view first = token(at);
  if (first == "S") {
    wc.start = true;
    wc.kind = WeightCode::Kind::Start;
    wc.innermost = "V-0";
  } else if (first == "R") {
    wc.kind = WeightCode::Kind::Random;
    wc.randomFrom = number(at + 1);
    wc.randomTo = number(at + 2);
  } else if (first == "V") {
    wc.kind = WeightCode::Kind::Value;
    wc.value = number(at + 1);
  } else if (first == "N") {
    wc.kind = WeightCode::Kind::Hole;
  } else {
    wc.kind = WeightCode::Kind::Unknown;
  }
  return wc;
}

}  // namespace levels
