#pragma once

#include <initializer_list>
#include <vector>

#include "engine/Color.h"

namespace actors {

// One colour of a gradient at a position (usually 0..1).
struct GradientKey {
  float time = 0.f;
  engine::Color color;
};

// Colours along 0..1, as a scene sets the colour of the sun through the day: keys at positions,
// linear interpolation between neighbouring keys (alpha included), the end keys held beyond the
// ends. A gradient without keys is white everywhere.
class Gradient {
 public:
  Gradient() = default;
  Gradient(std::initializer_list<GradientKey> keys);

  // Keys in any order; they are kept sorted by position. Keys at the same position keep their
  // order and make a step: the earlier one is approached from below, the later one holds from
  // that position on.
  void setKeys(std::vector<GradientKey> keys);
  void addKey(float time, const engine::Color& color);
  const std::vector<GradientKey>& keys() const { return keys_; }

  engine::Color evaluate(float time) const;

 private:
  std::vector<GradientKey> keys_;
};

}  // namespace actors
