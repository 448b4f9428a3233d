#pragma once

// The desktop sound output: makes the engine's audio model heard through OpenAL (OpenAL Soft on
// Linux), with the clips made by the synthesiser (Synth.h).
//
// Use, on the main thread:
//
//   auto out = app::audio::OpenAlOutput::open();   // once at start-up; never null, returns at once
//   for (;;) {                                      // the frame loop
//     ...input...
//     world.step(frameSeconds);
//     out->sync(world);                             // after every step
//     ...draw...
//   }
//   out.reset();                                    // or let it go out of scope: releases everything
//
// open() does not wait for the sound: a worker thread opens the device, synthesises the clips
// and loads them into OpenAL buffers (tens of milliseconds in a release build, more in a debug
// one), so the first frame is never held up. Until that work is done sync() does nothing; at the
// first sync() after it every source that plays starts where the model says it is (the music
// started at 0.5 s starts at its 0.5 s mark when the clips are ready at 0.6 s). ready() tells
// whether the work is done and waitUntilReady() waits for it (tests, tools).
//
// What sync() does with every active engine::AudioSource of the world (World::findComponents):
//   - gives it a voice (an OpenAL source) of its own, released as soon as the component is no
//     longer among the active ones (destroyed, or its object deactivated);
//   - starts the voice again from the start when playCount() changed (each play()), with the
//     clip found by name in the synthesised clips; stops it when the model stopped; pauses and
//     resumes it with pause()/unPause() (a pitch of 0, which holds the sound, also pauses it);
//   - sets its pitch, its loop flag and its gain, which is effectiveVolume() (volume, mute and the
//     mixer group's gain);
//   - plays each new one-shot (by its id) on a temporary voice of its own, at the pitch it was
//     fired with and the source's gain times its volume scale, freed when it has finished or the
//     model no longer lists it.
// A looping clip loops its buffer, whatever length the model gives the clip (the music tracks
// are 90 s in the model and shorter loops here). A clip name the synthesiser does not know plays
// nothing and is reported once per name in the log (engine::log).
//
// Without an audio device (alcOpenDevice fails), or if the device goes away, the game runs silent:
// the log says so once and every call is a no-op.
//
// One output at a time: it makes its OpenAL context the process's current one.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class AudioSource;
class World;
}  // namespace engine

namespace app::audio {

class OpenAlOutput {
 public:
  struct Options {
    // The device to open, by OpenAL name; empty for the system's default.
    std::string device;
    // The clips to make; empty for every clip the synthesiser makes.
    std::vector<std::string> clips;
  };

  static std::unique_ptr<OpenAlOutput> open();
  static std::unique_ptr<OpenAlOutput> open(Options options);

  // Waits for the worker if it is still busy, then stops every voice and releases the buffers,
  // the context and the device.
  ~OpenAlOutput();
  OpenAlOutput(const OpenAlOutput&) = delete;
  OpenAlOutput& operator=(const OpenAlOutput&) = delete;

  // Brings the voices in line with the world's audio sources; call once per frame after the step.
  void sync(engine::World& world);

  // The device is open and the clips are loaded, or it is known that there is no device.
  bool ready();
  void waitUntilReady();
  // Once ready: true when there is no device (or it was lost) and everything is a no-op.
  bool silent();

  // What a source's voice is doing, read back from OpenAL (diagnostics and tests); empty when the
  // source has no voice (not seen by sync() yet, or the output is silent).
  struct VoiceState {
    std::string clip;  // the clip bound to the voice, empty when none
    bool playing = false;
    bool paused = false;
    bool looping = false;
    float gain = 0.f;
    float pitch = 1.f;
    float seconds = 0.f;  // position in the bound buffer
  };
  std::optional<VoiceState> voice(const engine::AudioSource& source) const;
  // Voices of sources, and temporary voices of one-shots still sounding.
  std::size_t voiceCount() const;
  std::size_t oneShotVoiceCount() const;
  // How long the worker took to make the clips, in milliseconds (0 until ready, or when silent).
  double synthesisMilliseconds() const;

 private:
  struct Impl;
  explicit OpenAlOutput(Options options);
  std::unique_ptr<Impl> impl_;
};

}  // namespace app::audio
