#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "engine/Input.h"
#include "engine/World.h"

namespace engine {

// Input written ahead of time, frame by frame: what a test or the simulator "does" with its
// fingers and keys. Frames are counted from the first frame the runtime steps (0).
class InputScript {
 public:
  // One finger pressed at `from`, moved by `perFrame` pixels on each of `frames` frames, then lifted.
  // Returns the frame after the finger is lifted.
  std::uint64_t swipe(std::uint64_t startFrame, Vec2 from, Vec2 perFrame, int frames, int fingerId = 0);
  // A finger resting at a point for `frames` frames (pressed, stationary, lifted).
  std::uint64_t hold(std::uint64_t startFrame, Vec2 at, int frames, int fingerId = 0);
  void holdKey(std::uint64_t startFrame, int frames, Key key);
  // A pointer press and release at a point (a click), on two consecutive frames.
  std::uint64_t click(std::uint64_t startFrame, Vec2 at);
  void addTouch(std::uint64_t frame, const Touch& touch);

  InputFrame frameAt(std::uint64_t frame) const;
  std::uint64_t lastFrame() const;

 private:
  std::map<std::uint64_t, InputFrame> frames_;
};

// Runs a world with no window and no GPU: a fixed frame time, a fixed seed, scripted input.
class HeadlessRuntime {
 public:
  struct Options {
    float frameTime = 1.f / 30.f;
    std::uint64_t seed = 0;
  };

  HeadlessRuntime();
  explicit HeadlessRuntime(Options options);

  World& world() { return world_; }
  InputScript& script() { return script_; }
  std::uint64_t framesRun() const { return frame_; }
  float frameTime() const { return options_.frameTime; }

  // Input for the next frame from code (instead of, or besides, the script).
  void setNextInput(InputFrame frame) { nextInput_ = std::move(frame); hasNextInput_ = true; }

  void stepFrame();
  void runFrames(std::uint64_t frames);
  // Runs whole frames until that much game time (unscaled) has passed.
  void runSeconds(double seconds);
  // Runs until the predicate holds after a frame, at most maxFrames; true when it held.
  bool runUntil(const std::function<bool()>& predicate, std::uint64_t maxFrames);

 private:
  Options options_;
  World world_;
  InputScript script_;
  std::uint64_t frame_ = 0;
  InputFrame nextInput_;
  bool hasNextInput_ = false;
};

}  // namespace engine
