/*
 * Paces frames by a schedule of begin times rather than a fixed sleep, so a slightly late frame
 * does not delay those after it.
 */
#include "engine/FramePacer.h"

namespace engine {

double FramePacer::beginFrame(Clock::time_point now) {
  double elapsed = 0.0;
  if (started_) elapsed = std::chrono::duration<double>(now - lastBegin_).count();
  lastBegin_ = now;
  if (!started_ || fps_ <= 0) nextBegin_ = now;
  started_ = true;
  if (fps_ > 0) {
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps_));
    // At 50 fps, a frame due at 100 ms that begins at 103 leaves the next due at 120.
    nextBegin_ += period;
    if (nextBegin_ < now) nextBegin_ = now + period;  // fell behind: no catching up
  }
  return elapsed;
}

FramePacer::Clock::duration FramePacer::waitAfterFrame(Clock::time_point now) {
  if (fps_ <= 0 || !started_ || nextBegin_ <= now) return Clock::duration::zero();
  return nextBegin_ - now;
}

}  // namespace engine
