#pragma once

#include <chrono>

#include "engine/Clock.h"
#include "engine/Time.h"

namespace scenes {

// A local clock that starts at a given moment and moves on with the game's unscaled time, so a
// simulated wait of 15 minutes brings a life back just as the real one would, and a replayed match
// sees the moments its recording saw.
class GameTimeClock final : public engine::Clock {
 public:
  GameTimeClock(TimePoint start, const engine::Time& time) : start_(start), time_(&time) {}
  TimePoint now() const override {
    return start_ + std::chrono::duration_cast<TimePoint::duration>(std::chrono::duration<double>(time_->unscaledTime));
  }

 private:
  TimePoint start_;
  const engine::Time* time_;
};

}  // namespace scenes
