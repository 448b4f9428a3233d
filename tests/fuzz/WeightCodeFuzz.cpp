// The weight codes: the one-pass reader the game and the tool share gives what applying the code
// the plain way gives, one prefix at a time, each applying the rest of the code joined again as a
// code of its own (quadratic, fine for an input of a few kilobytes).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "levels/BoardModel.h"
#include "levels/WeightCode.h"

namespace {

using levels::VICINI;
using levels::WeightCode;

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == '-') out.emplace_back();
    else out.back() += c;
  }
  return out;
}

std::string joinFrom(const std::vector<std::string>& tokens, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < tokens.size(); ++i) out += (i > from ? "-" : "") + tokens[i];
  return out;
}

// A decimal integer in the 32-bit range: an optional "-" and digits, nothing else.
std::optional<std::int32_t> decimal(const std::string& t) {
  std::size_t i = t.size() > 0 && t[0] == '-' ? 1 : 0;
  if (i == t.size()) return std::nullopt;
  std::int64_t v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return std::nullopt;
    v = v * 10 + (t[i] - '0');
    if (v > 2147483648LL) return std::nullopt;
  }
  if (t[0] == '-') v = -v;
  if (v > 2147483647LL || v < -2147483648LL) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

struct Applied {
  bool destination = false, start = false, unknownDirection = false, badNumber = false;
  VICINI forced = VICINI::NESSUNO;
  WeightCode::Kind kind = WeightCode::Kind::Unknown;
  std::int32_t value = 0, from = 0, to = 0;
  std::string strPeso;
};

void applyCode(const std::string& code, Applied& a) {
  a.strPeso = code;
  const auto tokens = split(code);
  const std::string& first = tokens[0];
  auto number = [&](std::size_t i) -> std::int32_t {
    const auto v = i < tokens.size() ? decimal(tokens[i]) : std::nullopt;
    if (!v) a.badNumber = true;
    return v.value_or(0);
  };
  if (first == "R") {
    a.kind = WeightCode::Kind::Random;
    a.from = number(1);
    a.to = number(2);
  } else if (first == "N") {
    a.kind = WeightCode::Kind::Hole;
  } else if (first == "D") {
    a.destination = true;
    applyCode(joinFrom(tokens, 1), a);
  } else if (first == "V") {
    a.kind = WeightCode::Kind::Value;
    a.value = number(1);
  } else if (first == "S") {
    a.start = true;
    applyCode("V-0", a);
    a.kind = WeightCode::Kind::Start;
  } else if (first == "F") {
    const std::string d = tokens.size() > 1 ? tokens[1] : "";
    if (d == "S") a.forced = VICINI::AVANTI;
    else if (d == "G") a.forced = VICINI::DIETRO;
    else if (d == "DX") a.forced = VICINI::DESTRA;
    else if (d == "SX") a.forced = VICINI::SINISTRA;
    else a.unknownDirection = true;
    applyCode(joinFrom(tokens, 2), a);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string code(reinterpret_cast<const char*>(data), size);
  const WeightCode wc = levels::parseWeightCode(code);
  Applied a;
  applyCode(code, a);
  const std::string detail = "code \"" + code + "\"";
  fuzz::require(wc.destination == a.destination, "destination", detail);
  fuzz::require(wc.start == a.start, "start", detail);
  fuzz::require(wc.forced == a.forced, "forced direction", detail);
  fuzz::require(wc.unknownDirection == a.unknownDirection, "unknown direction", detail);
  fuzz::require(wc.kind == a.kind, "weight rule", detail);
  fuzz::require(wc.innermost == a.strPeso, "the innermost code applied", detail + " gives \"" + wc.innermost + "\"");
  fuzz::require(wc.badNumbers.empty() == !a.badNumber, "numbers that do not read", detail);
  // The weight the tile ends with, for a draw that gives the heaviest it can.
  const std::int32_t weight = levels::weightFromCode(wc, 77, levels::heaviestDraw);
  std::int32_t expected = 77;
  switch (a.kind) {
    case WeightCode::Kind::Value: expected = a.badNumber ? 0 : a.value; break;
    case WeightCode::Kind::Random: expected = a.badNumber ? 0 : levels::heaviestDraw(a.from, a.to); break;
    case WeightCode::Kind::Hole: expected = levels::kHoleWeight; break;
    case WeightCode::Kind::Start: expected = 0; break;
    case WeightCode::Kind::Unknown: break;
  }
  fuzz::require(weight == expected, "the weight", detail + " gives " + std::to_string(weight));
  return 0;
}
