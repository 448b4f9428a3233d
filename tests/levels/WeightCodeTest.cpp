/*
 * Checks how parseWeightCode turns a tile's dash-separated code into a kind, a weight, start and
 * destination flags and a forced direction. Prefixes are peeled from the left, and what remains is
 * kept as the innermost code. The first test covers well-formed numbers and unknown letters, the
 * second numbers and directions that cannot be read.
 */
#include <gtest/gtest.h>

#include "levels/WeightCode.h"

using levels::parseWeightCode;
using levels::VICINI;
using Kind = levels::WeightCode::Kind;

namespace {

TEST(WeightCode, PrefixesNestAndTheCoreRuleSetsTheWeight) {
  // A start discards whatever follows it: S-D-V-5 is not a destination, and its innermost code
  // becomes V-0 with weight 0. D only sets its flag and parsing goes on, while F also consumes the
  // next part as the direction. A random code has no fixed weight, hence nullopt.
  struct Case {
    const char* code;
    Kind kind;
    std::optional<std::int32_t> weight;
    bool start, destination;
    VICINI forced;
    const char* innermost;
  } cases[] = {
      {"V-5", Kind::Value, 5, false, false, VICINI::NESSUNO, "V-5"},
      {"D-V-5", Kind::Value, 5, false, true, VICINI::NESSUNO, "V-5"},
      {"S-V-7", Kind::Start, 0, true, false, VICINI::NESSUNO, "V-0"},
      // After "F" the "S" is the direction (forward), not the start.
      {"F-S-V-3", Kind::Value, 3, false, false, VICINI::AVANTI, "V-3"},
      {"F-S-D-V-5", Kind::Value, 5, false, true, VICINI::AVANTI, "V-5"},
      {"F-DX-S-V-9", Kind::Start, 0, true, false, VICINI::DESTRA, "V-0"},
      {"S-D-V-5", Kind::Start, 0, true, false, VICINI::NESSUNO, "V-0"},
      {"F-G-D-V-5", Kind::Value, 5, false, true, VICINI::DIETRO, "V-5"},
      {"F-DX-V-2", Kind::Value, 2, false, false, VICINI::DESTRA, "V-2"},
      {"F-SX-R-1-10", Kind::Random, std::nullopt, false, false, VICINI::SINISTRA, "R-1-10"},
      {"D-R-1-10", Kind::Random, std::nullopt, false, true, VICINI::NESSUNO, "R-1-10"},
      {"N-0", Kind::Hole, 1000, false, false, VICINI::NESSUNO, "N-0"},
      {"N", Kind::Hole, 1000, false, false, VICINI::NESSUNO, "N"},
      {"Q-4", Kind::Unknown, 0, false, false, VICINI::NESSUNO, "Q-4"},
      {"v-4", Kind::Unknown, 0, false, false, VICINI::NESSUNO, "v-4"},
      {"", Kind::Unknown, 0, false, false, VICINI::NESSUNO, ""},
  };
  for (const auto& c : cases) {
    const auto wc = parseWeightCode(c.code);
    EXPECT_EQ(wc.kind, c.kind) << c.code;
    EXPECT_EQ(wc.fixedWeight(), c.weight) << c.code;
    EXPECT_EQ(wc.start, c.start) << c.code;
    EXPECT_EQ(wc.destination, c.destination) << c.code;
    EXPECT_EQ(wc.forced, c.forced) << c.code;
    EXPECT_EQ(wc.innermost, c.innermost) << c.code;
    // An unknown letter such as Q shows only in the kind; its number is not reported as bad.
    EXPECT_TRUE(wc.badNumbers.empty()) << c.code;
  }
}

TEST(WeightCode, NumbersThatAreNotDecimalIntegersAreReported) {
  // A random code with a missing or unreadable bound gives weight 0 here, not nullopt. A leading
  // plus is refused, although parseDecimal accepts a minus.
  for (const char* code : {"V-x", "V-", "V", "R-1", "R-a-10", "V-+3", "V-3.5", "D-V-99999999999"}) {
    const auto wc = parseWeightCode(code);
    EXPECT_FALSE(wc.badNumbers.empty()) << code;
    EXPECT_EQ(wc.fixedWeight(), 0) << code << " reads as weight 0";
  }
  // The unknown direction is still consumed, so V-2 after it is read normally and no side is
  // forced.
  const auto unknown = parseWeightCode("F-UP-V-2");
  EXPECT_TRUE(unknown.unknownDirection);
  EXPECT_EQ(unknown.forced, VICINI::NESSUNO);
  EXPECT_EQ(unknown.fixedWeight(), 2);
  EXPECT_EQ(levels::parseDecimal("-3"), -3);
}

}  // namespace
