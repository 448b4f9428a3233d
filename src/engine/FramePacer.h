#pragma once

#include <chrono>

namespace engine {

// Keeps a real-time loop at the frame rate the game asks for (Time::targetFrameRate): after each
// frame, how long to sleep before the next one starts. A loop that falls behind does not try to
// catch up with a burst of short frames; it starts counting again from now.
class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  // targetFrameRate <= 0 means no pacing (the display or nothing limits the loop).
  void setTargetFrameRate(int fps) { fps_ = fps; }
  int targetFrameRate() const { return fps_; }

  // Call when a frame begins; returns the real seconds since the previous frame began (0 at first).
  double beginFrame(Clock::time_point now);
  // Call when a frame's work is done; returns how long to wait before the next frame begins.
  Clock::duration waitAfterFrame(Clock::time_point now);

 private:
  int fps_ = -1;
  bool started_ = false;
  Clock::time_point lastBegin_{};
  Clock::time_point nextBegin_{};
};

}  // namespace engine
