/*
 * Builds input keyed by frame number and feeds it to a world in fixed time steps. Script writers
 * fill only their own fields of a frame, so a swipe, a held key and a click may share frames, and
 * frames without an entry read as empty input. Running by count, time or condition comes down to
 * stepFrame(), which chooses the input before the world steps.
 */
#include "engine/HeadlessRuntime.h"

#include <cmath>

namespace engine {

void InputScript::addTouch(std::uint64_t frame, const Touch& touch) { frames_[frame].touches.push_back(touch); }

// With startFrame 10 and frames 3, the finger goes down on 10, moves on 11 to 13, lifts on 14
// where it last was, and 15 is returned.
std::uint64_t InputScript::swipe(std::uint64_t startFrame, Vec2 from, Vec2 perFrame, int frames, int fingerId) {
  Vec2 at = from;
  addTouch(startFrame, {fingerId, TouchPhase::Began, at, Vec2(0.f)});
  std::uint64_t f = startFrame + 1;
  for (int i = 0; i < frames; ++i, ++f) {
    at += perFrame;
    addTouch(f, {fingerId, TouchPhase::Moved, at, perFrame});
  }
  addTouch(f, {fingerId, TouchPhase::Ended, at, Vec2(0.f)});
  return f + 1;
}

std::uint64_t InputScript::hold(std::uint64_t startFrame, Vec2 at, int frames, int fingerId) {
  addTouch(startFrame, {fingerId, TouchPhase::Began, at, Vec2(0.f)});
  std::uint64_t f = startFrame + 1;
  for (int i = 0; i < frames; ++i, ++f) addTouch(f, {fingerId, TouchPhase::Stationary, at, Vec2(0.f)});
  addTouch(f, {fingerId, TouchPhase::Ended, at, Vec2(0.f)});
  return f + 1;
}

void InputScript::holdKey(std::uint64_t startFrame, int frames, Key key) {
  for (int i = 0; i < frames; ++i) frames_[startFrame + static_cast<std::uint64_t>(i)].keysHeld.insert(key);
}

std::uint64_t InputScript::click(std::uint64_t startFrame, Vec2 at) {
  InputFrame& down = frames_[startFrame];
  down.pointerDown = true;
  down.pointerPressed = true;
  down.pointerPosition = at;
  InputFrame& up = frames_[startFrame + 1];
  up.pointerReleased = true;
  up.pointerPosition = at;
  return startFrame + 2;
}

InputFrame InputScript::frameAt(std::uint64_t frame) const {
  auto it = frames_.find(frame);
  return it == frames_.end() ? InputFrame{} : it->second;
}

std::uint64_t InputScript::lastFrame() const { return frames_.empty() ? 0 : frames_.rbegin()->first; }

HeadlessRuntime::HeadlessRuntime() : HeadlessRuntime(Options{}) {}

HeadlessRuntime::HeadlessRuntime(Options options) : options_(options), world_(options.seed) {}

void HeadlessRuntime::stepFrame() {
  InputFrame in = script_.frameAt(frame_);
  // Input set from code replaces the script's entry for this frame whole, with no merging, and
  // serves one frame.
  if (hasNextInput_) {
    in = std::move(nextInput_);
    hasNextInput_ = false;
  }
  world_.input().setFrame(std::move(in));
  world_.step(options_.frameTime);
  ++frame_;
}

void HeadlessRuntime::runFrames(std::uint64_t frames) {
  for (std::uint64_t i = 0; i < frames; ++i) stepFrame();
}

void HeadlessRuntime::runSeconds(double seconds) {
  // Rounds to the nearest frame: 1.f / 30.f is slightly above a thirtieth, so truncating would
  // turn one second into 29 frames instead of 30.
  const auto frames = static_cast<std::uint64_t>(std::llround(seconds / static_cast<double>(options_.frameTime)));
  runFrames(frames);
}

bool HeadlessRuntime::runUntil(const std::function<bool()>& predicate, std::uint64_t maxFrames) {
  for (std::uint64_t i = 0; i < maxFrames; ++i) {
    // The predicate is asked only after a step, so maxFrames 0 returns false without asking it.
    stepFrame();
    if (predicate()) return true;
  }
  return false;
}

}  // namespace engine
