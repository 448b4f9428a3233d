#include "actors/Curve.h"

#include <algorithm>
#include <utility>

namespace actors {

namespace {

bool earlier(const CurveKey& a, const CurveKey& b) { return a.time < b.time; }

}  // namespace

Curve::Curve(std::initializer_list<CurveKey> keys) { setKeys(std::vector<CurveKey>(keys)); }

void Curve::setKeys(std::vector<CurveKey> keys) {
  keys_ = std::move(keys);
  std::stable_sort(keys_.begin(), keys_.end(), earlier);
}

void Curve::addKey(float time, float value) {
  const CurveKey key{time, value};
  keys_.insert(std::upper_bound(keys_.begin(), keys_.end(), key, earlier), key);
}

float Curve::evaluate(float time) const {
  if (keys_.empty()) return 0.f;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // The first key strictly after `time`; the one before it is at or before `time`, so the span
  // between them is never empty.
  const auto next = std::upper_bound(keys_.begin(), keys_.end(), CurveKey{time, 0.f}, earlier);
  const auto prev = next - 1;
  const float f = (time - prev->time) / (next->time - prev->time);
  return prev->value + (next->value - prev->value) * f;
}

}  // namespace actors
