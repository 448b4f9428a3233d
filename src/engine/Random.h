#pragma once

#include <cstdint>

namespace engine {

// A small seedable generator (PCG32). The same seed gives the same sequence on every
// platform, which the headless runs and their replays rely on.
class Random {
 public:
  explicit Random(std::uint64_t seed = 0) { reseed(seed); }

  void reseed(std::uint64_t seed);
  std::uint64_t seed() const { return seed_; }

  std::uint32_t next();

  // An integer from minInclusive to maxExclusive; minInclusive when the range is empty.
  int range(int minInclusive, int maxExclusive);
  // A float from minInclusive to maxInclusive, both ends possible.
  float range(float minInclusive, float maxInclusive);
  // A float in [0, 1].
  float value();

 private:
  std::uint64_t seed_ = 0;
  std::uint64_t state_ = 0;
  std::uint64_t inc_ = 0;
};

}  // namespace engine
