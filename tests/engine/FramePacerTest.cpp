#include <gtest/gtest.h>

#include "engine/FramePacer.h"

using namespace std::chrono_literals;
using Clock = engine::FramePacer::Clock;

namespace {

TEST(FramePacer, WaitsOutTheRestOfEachFrameAndDoesNotCatchUpAfterAStall) {
  engine::FramePacer pacer;
  pacer.setTargetFrameRate(30);
  const Clock::time_point t0{};
  EXPECT_EQ(pacer.beginFrame(t0), 0.0);
  // The frame's work took 10 ms: wait until 1/30 s after its start.
  const auto wait = pacer.waitAfterFrame(t0 + 10ms);
  EXPECT_NEAR(std::chrono::duration<double>(wait).count(), 1.0 / 30 - 0.010, 1e-6);

  EXPECT_NEAR(pacer.beginFrame(t0 + 10ms + wait), 1.0 / 30, 1e-6);
  // This frame stalled for 200 ms: no wait, and the next frame is not rushed either.
  const auto stalledEnd = t0 + 10ms + wait + 200ms;
  EXPECT_EQ(pacer.waitAfterFrame(stalledEnd), Clock::duration::zero());
  pacer.beginFrame(stalledEnd);
  EXPECT_NEAR(std::chrono::duration<double>(pacer.waitAfterFrame(stalledEnd + 5ms)).count(), 1.0 / 30 - 0.005, 1e-6);
}

TEST(FramePacer, NoTargetMeansNoWait) {
  engine::FramePacer pacer;
  pacer.beginFrame(Clock::time_point{});
  EXPECT_EQ(pacer.waitAfterFrame(Clock::time_point{} + 1ms), Clock::duration::zero());
}

}  // namespace
