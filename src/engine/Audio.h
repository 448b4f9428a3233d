#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"

namespace engine {

// A sound as the game knows it: a name and a length. The front end may attach the decoded samples
// (in whatever format it plays) so that a source can hand them back to it.
struct AudioClip {
  std::string name;
  float length = 0.f;  // seconds at pitch 1
  int sampleRate = 0;
  int channels = 0;
  std::shared_ptr<const void> samples{};
};

// The process-wide mixer: named parameters in decibels (a group's volume, an effect level) that the
// front end applies. Reach it as world.globals<AudioMixer>(). A parameter exists once exposed:
// setting or reading a name that was never exposed fails, so a misspelt name shows up instead of
// quietly making a parameter nothing reads.
class AudioMixer {
 public:
  static constexpr float kSilentDb = -80.f;  // this and below is silence
  static constexpr float kMaxDb = 20.f;

  // 0 dB is a gain of 1, -6 dB about 0.5, kSilentDb and below 0.
  static float dbToLinear(float db);
  // The inverse, with gains of 0 (or less) giving kSilentDb.
  static float linearToDb(float gain);

  // Makes a parameter (or sets the default of an existing one, leaving its value).
  void expose(std::string name, float defaultDb = 0.f);
  bool has(std::string_view name) const { return params_.find(name) != params_.end(); }
  // Clamped to kSilentDb..kMaxDb; false (and no change) for a name that was not exposed.
  bool setFloat(std::string_view name, float db);
  // False for a name that was not exposed; `out` is then left alone.
  bool getFloat(std::string_view name, float& out) const;
  // Back to the default; false for a name that was not exposed.
  bool clearFloat(std::string_view name);
  std::vector<std::string> parameterNames() const;

  // A group's volume follows a parameter: sources whose output group is `group` are scaled by
  // dbToLinear(the parameter's value).
  void routeGroup(std::string group, std::string parameter);
  // The gain of an output group: 1 for a group with no volume parameter.
  float groupGain(std::string_view group) const;

 private:
  struct Param {
    float value;
    float defaultValue;
  };
  std::map<std::string, Param, std::less<>> params_;
  std::map<std::string, std::string, std::less<>> groupParams_;
};

// A sound emitter. Playback time is unscaled (sound goes on while the game is paused with a time
// scale of 0); a clip played without looping ends after length / pitch seconds. Everything a
// front end needs to make the sound is readable: the clip, whether and since when it plays, the
// position in the clip, pitch, volume, mute and output group, and the one-shots still sounding.
// Deactivating the object stops it; activating it plays the clip again when playOnAwake is set.
class AudioSource : public Component {
 public:
  AudioSource() = default;
  explicit AudioSource(AudioClip initialClip, bool playWhenEnabled = false);

  void setClip(AudioClip clip);  // stops what the source was playing
  void clearClip();
  const AudioClip* clip() const { return clip_ ? &*clip_ : nullptr; }

  bool playOnAwake = false;
  bool mute = false;
  std::string outputGroup;  // the mixer group the front end routes the sound to

  bool loop() const { return loop_; }
  void setLoop(bool on);
  float pitch() const { return pitch_; }
  void setPitch(float value);  // 0 or more: 0 holds the sound where it is
  float volume() const { return volume_; }
  void setVolume(float value);  // clamped to 0..1

  // Plays the clip from its start (again, when it was playing); nothing happens without a clip.
  void play();
  void stop();
  void pause();
  void unPause();

  // Playing and not paused, and not past its end.
  bool isPlaying() const;
  bool isPaused() const;
  // Seconds into the clip (wrapped when looping).
  float time() const;
  // The unscaled time of the last play().
  double startedAt() const { return startedAt_; }
  // Counts play() calls: a front end restarts its voice when this changes.
  std::uint64_t playCount() const { return playCount_; }

  struct OneShot {
    std::uint64_t id = 0;
    AudioClip clip{};
    double startedAt = 0.0;
    float pitch = 1.f;  // the source's pitch when it was fired
    float volumeScale = 1.f;
  };
  // Fires a clip that overlaps whatever the source plays, including earlier one-shots. Its pitch is
  // the source's at that moment. A clip of no length plays nothing.
  void playOneShot(const AudioClip& clip, float volumeScale = 1.f);
  // The one-shots still sounding, oldest first.
  std::vector<OneShot> oneShots() const;

  // volume, times 0 when muted, times the mixer gain of the output group.
  float effectiveVolume() const;

 protected:
  void onEnable() override;
  void onDisable() override;
  void update() override;

 private:
  double now() const;
  float positionAt(double t) const;  // unwrapped seconds into the clip
  void rebase();                     // folds the time played so far into the base position

  std::optional<AudioClip> clip_;
  bool loop_ = false;
  float pitch_ = 1.f;
  float volume_ = 1.f;
  bool playing_ = false;
  bool paused_ = false;
  double startedAt_ = 0.0;
  double baseTime_ = 0.0;     // the unscaled time basePosition_ refers to
  float basePosition_ = 0.f;  // seconds into the clip at baseTime_
  std::uint64_t playCount_ = 0;
  std::vector<OneShot> oneShots_;
  std::uint64_t nextOneShotId_ = 1;
};

}  // namespace engine
