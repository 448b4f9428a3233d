#include "actors/Gradient.h"

#include <algorithm>
#include <utility>

namespace actors {

namespace {

bool earlier(const GradientKey& a, const GradientKey& b) { return a.time < b.time; }

}  // namespace

Gradient::Gradient(std::initializer_list<GradientKey> keys) { setKeys(std::vector<GradientKey>(keys)); }

void Gradient::setKeys(std::vector<GradientKey> keys) {
  keys_ = std::move(keys);
  std::stable_sort(keys_.begin(), keys_.end(), earlier);
}

void Gradient::addKey(float time, const engine::Color& color) {
  const GradientKey key{time, color};
  keys_.insert(std::upper_bound(keys_.begin(), keys_.end(), key, earlier), key);
}

engine::Color Gradient::evaluate(float time) const {
  if (keys_.empty()) return engine::Color::white();
  if (time <= keys_.front().time) return keys_.front().color;
  if (time >= keys_.back().time) return keys_.back().color;
  // The first key strictly after `time`; the one before it is at or before `time`, so the span
  // between them is never empty.
  const auto next = std::upper_bound(keys_.begin(), keys_.end(), GradientKey{time, {}}, earlier);
  const auto prev = next - 1;
  const float f = (time - prev->time) / (next->time - prev->time);
  const engine::Color& a = prev->color;
  const engine::Color& b = next->color;
  return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
}

}  // namespace actors
