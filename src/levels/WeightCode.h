#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace levels {

// The four neighbour directions of a tile, as the numbers of its neighbour slots.
enum class VICINI : int { AVANTI = 0, DIETRO = 1, SINISTRA = 2, DESTRA = 3, NESSUNO = 4 };

// A tile's weight code read without applying it: the prefixes in the order they appear and the
// weight rule at the core. Codes are tokens separated by "-": "R-1-10", "N-0", "D-V-5", "S-V-0",
// "F-DX-V-2", prefixes nesting as "F-S-D-V-5".
struct WeightCode {
  enum class Kind { Value, Random, Hole, Start, Unknown };

  // A prefix before the weight rule: "D" (the destination) or "F" with its direction token.
  struct Prefix {
    bool destination = false;
    std::string direction;  // "F": the token after it as written ("" when missing)
  };

  bool destination = false;
  bool start = false;
  int forcedPrefixes = 0;                      // how many "F" prefixes were met
  VICINI forced = VICINI::NESSUNO;             // the last known forced direction
  bool unknownDirection = false;               // an "F" prefix with a direction token not in the table
  Kind kind = Kind::Unknown;                   // the rule that sets the weight
  std::int32_t value = 0;                      // Value: the weight
  std::int32_t randomFrom = 0, randomTo = 0;   // Random: from (included) to (excluded)
  std::vector<std::string> badNumbers;         // number tokens that are not decimal integers
  std::string innermost;                       // the code the weight rule was read from
  std::vector<Prefix> prefixes;                // in the order they appear

  // The weight this code gives when the random draw is not involved; Random gives nothing.
  std::optional<std::int32_t> fixedWeight() const;
};

inline constexpr std::int32_t kHoleWeight = 1000;

// Reads a code the same way a tile applies it (the start prefix applies "V-0" for its weight), in
// time and memory linear in its length however many prefixes it nests.
WeightCode parseWeightCode(std::string_view code);

// A decimal integer token ("12", "-3"); nothing for anything else, "" and "+1" included.
std::optional<std::int32_t> parseDecimal(std::string_view token);

// Splits a text at a separator; empty pieces are kept.
std::vector<std::string_view> splitText(std::string_view text, char separator);
// The tokens from `from` on, joined again with "-": what a prefix of a code leaves to apply.
std::string joinTokens(const std::vector<std::string_view>& tokens, std::size_t from);

// The direction of a forced-direction token: "S" forward, "G" backward, "DX" right, "SX" left.
std::optional<VICINI> forcedDirectionToken(std::string_view token);

std::string_view directionName(VICINI d);

}  // namespace levels
