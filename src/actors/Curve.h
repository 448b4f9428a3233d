#pragma once

#include <initializer_list>
#include <vector>

namespace actors {

// One value of a curve at a position (usually 0..1).
struct CurveKey {
  float time = 0.f;
  float value = 0.f;
};

// A number along 0..1, as a scene sets the sun's intensity through the day: keys at positions,
// linear interpolation between neighbouring keys, the end values held beyond the ends. A curve
// without keys is 0 everywhere.
class Curve {
 public:
  Curve() = default;
  Curve(std::initializer_list<CurveKey> keys);

  // Keys in any order; they are kept sorted by position. Keys at the same position keep their
  // order and make a step: the earlier one is approached from below, the later one holds from
  // that position on.
  void setKeys(std::vector<CurveKey> keys);
  void addKey(float time, float value);
  const std::vector<CurveKey>& keys() const { return keys_; }

  float evaluate(float time) const;

 private:
  std::vector<CurveKey> keys_;
};

}  // namespace actors
