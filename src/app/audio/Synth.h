#pragma once

// The game's sounds, made by code when the program starts: no sound files ship with it. Every
// clip the scenes name ("step", "win", "lose", "music-0".."music-2", "powerup-timelock",
// "powerup-kill", "powerup-light", "powerup-weight") comes out of synthesise() as mono float
// samples that the sound output converts for the device.
//
// What every clip keeps to:
//   - samples in -1..1, soft-clipped (never at full scale), at kSampleRate;
//   - a clip played once starts and ends at silence (short fades) and is no longer than the length
//     the game's model gives it, so the output never has to cut one short;
//   - a looping clip (the music tracks, the weight power-up's hum) joins its end to its start
//     without a jump; the output loops the buffer, whatever length the model gives the clip.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app::audio {

inline constexpr int kSampleRate = 22050;

struct SynthClip {
  std::string name;
  int sampleRate = kSampleRate;
  std::vector<float> samples;  // mono
  bool loops = false;          // made to be played looping

  double seconds() const { return static_cast<double>(samples.size()) / sampleRate; }
};

// The names of every clip this synthesiser makes.
std::span<const std::string_view> synthClipNames();

// One clip by name; an empty clip (no samples) for a name it does not make.
SynthClip synthesise(std::string_view name);

// Every clip of synthClipNames(), in that order.
std::vector<SynthClip> synthesiseAll();

}  // namespace app::audio
