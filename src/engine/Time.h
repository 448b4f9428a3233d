#pragma once

#include <cstdint>

namespace engine {

// The clock of the running world. `time` is scaled game time in seconds: 0 on the first frame,
// then the sum of the scaled frame times. Delayed calls and routine waits run on it. `unscaledTime`
// is the same without the time scale; it is also 0 on the first frame, so something timed from
// before the first frame starts counting with the second.
struct Time {
  double time = 0.0;
  double unscaledTime = 0.0;
  float deltaTime = 0.f;          // frame time x time scale
  float unscaledDeltaTime = 0.f;  // the frame time as given, after the cap below
  float timeScale = 1.f;
  std::uint64_t frame = 0;        // frames run so far; the current frame during a step
  double sceneLoadTime = 0.0;     // `time` of the first frame of the active scene
  float maxDeltaTime = 1.f / 3.f; // a long stall (a debugger, a suspended phone) counts as this much

  // Frame pacing asked for by the game; the front end honours it, the headless runtime ignores it.
  int targetFrameRate = -1;  // -1: as fast as the display allows
  int vSyncCount = 1;

  double timeSinceSceneLoad() const { return time - sceneLoadTime; }
};

// Due times are compared with this tolerance, so a delay of 0.8 s at 30 frames per second
// falls on frame 24 exactly even though neither number is exact in binary.
inline constexpr double kTimeEpsilon = 1e-4;

}  // namespace engine
