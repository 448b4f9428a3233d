/*
 * Turns a seed into a repeatable stream of 32-bit numbers and shapes them into integers and
 * floats. Each draw goes through next(), which advances state_, so an added or dropped draw shifts
 * all later results.
 */
#include "engine/Random.h"

namespace engine {

void Random::reseed(std::uint64_t seed) {
  seed_ = seed;
  state_ = 0;
  inc_ = (seed << 1u) | 1u;
  next();
  state_ += 0x853c49e6748fea9bULL ^ seed;
  next();
}

std::uint32_t Random::next() {
  const std::uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<std::uint32_t>(old >> 59u);
  // A rotate right; the mask makes the left shift 0 when rot is 0, since shifting by 32 is
  // undefined.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  // Rejection sampling keeps every value equally likely.
  const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
  // With span 10, limit is 4294967290, so the top 6 values are drawn again. An empty range
  // returned earlier without a draw.
  std::uint64_t r;
  do {
    r = next();
  } while (r >= limit);
  return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(r % span));
}

float Random::value() { return static_cast<float>(static_cast<double>(next()) / 4294967295.0); }

float Random::range(float minInclusive, float maxInclusive) {
  const float v = minInclusive + (maxInclusive - minInclusive) * value();
  // Rounding may step just past the upper end; keep the promise of the closed range.
  if (minInclusive <= maxInclusive) return v > maxInclusive ? maxInclusive : v;
  // Reversed bounds: maxInclusive is the lower end here.
  return v < maxInclusive ? maxInclusive : v;
}

}  // namespace engine
