/*
 * Computes what should be heard, from clocks and levels, without producing sound itself. An
 * AudioSource keeps an anchor, basePosition_ at baseTime_, and derives its position from the
 * unscaled time passed since then and the pitch. Anything that changes that rule has to call
 * rebase first, or time already played would be counted anew under the new settings. AudioMixer
 * holds decibel values by name and ties groups to them, and effectiveVolume combines a source's
 * volume with its group's gain.
 */
#include "engine/Audio.h"

#include <algorithm>
#include <cmath>

#include "engine/World.h"

namespace engine {
namespace {

// Uses the shot's own pitch, copied when it began, so later setPitch calls do not alter it. A
// 2-second clip at pitch 0.5 sounds for 4 seconds.
bool stillSounding(const AudioSource::OneShot& s, double t) {
  return (t - s.startedAt) * static_cast<double>(s.pitch) + kTimeEpsilon < static_cast<double>(s.clip.length);
}

}  // namespace

// --- AudioMixer ---------------------------------------------------------------------------------

float AudioMixer::dbToLinear(float db) {
  // The floor gives exactly 0 rather than a very small gain.
  if (std::isnan(db) || db <= kSilentDb) return 0.f;
  // Each 20 dB is a factor of ten, so -20 dB gives 0.1.
  return std::pow(10.f, std::min(db, kMaxDb) / 20.f);
}

float AudioMixer::linearToDb(float gain) {
  // Written as a negation so that NaN is caught along with zero and negative gains, which have no
  // usable logarithm.
  if (!(gain > 0.f)) return kSilentDb;
  return std::clamp(20.f * std::log10(gain), kSilentDb, kMaxDb);
}

void AudioMixer::expose(std::string name, float defaultDb) {
  const float d = std::isnan(defaultDb) ? 0.f : std::clamp(defaultDb, kSilentDb, kMaxDb);
  auto it = params_.find(name);
  // Exposing a name again changes its default only; the current value stays until clearFloat.
  if (it == params_.end()) params_.emplace(std::move(name), Param{d, d});
  else it->second.defaultValue = d;
}

bool AudioMixer::setFloat(std::string_view name, float db) {
  auto it = params_.find(name);
  // NaN is refused here because clamp would let it through.
  if (it == params_.end() || std::isnan(db)) return false;
  it->second.value = std::clamp(db, kSilentDb, kMaxDb);
  return true;
}

bool AudioMixer::getFloat(std::string_view name, float& out) const {
  auto it = params_.find(name);
  if (it == params_.end()) return false;
  out = it->second.value;
  return true;
}

bool AudioMixer::clearFloat(std::string_view name) {
  auto it = params_.find(name);
  if (it == params_.end()) return false;
  it->second.value = it->second.defaultValue;
  return true;
}

std::vector<std::string> AudioMixer::parameterNames() const {
  std::vector<std::string> out;
  for (const auto& [name, p] : params_) out.push_back(name);
  return out;
}

void AudioMixer::routeGroup(std::string group, std::string parameter) {
  groupParams_.insert_or_assign(std::move(group), std::move(parameter));
}

// A group with no route, or routed to a parameter that is not exposed, plays at full gain rather
// than falling silent.
float AudioMixer::groupGain(std::string_view group) const {
  auto g = groupParams_.find(group);
  if (g == groupParams_.end()) return 1.f;
  float db = 0.f;
  return getFloat(g->second, db) ? dbToLinear(db) : 1.f;
}

// --- AudioSource --------------------------------------------------------------------------------

AudioSource::AudioSource(AudioClip initialClip, bool playWhenEnabled)
    : playOnAwake(playWhenEnabled), clip_(std::move(initialClip)) {}

double AudioSource::now() const { return world().time().unscaledTime; }

void AudioSource::setClip(AudioClip c) {
  stop();
  clip_ = std::move(c);
}

void AudioSource::clearClip() {
  stop();
  clip_.reset();
}

// While stopped or paused the anchor itself is the position. Otherwise, from anchor 1 at pitch 2,
// half a second later gives 2.
float AudioSource::positionAt(double t) const {
  if (!playing_ || paused_) return basePosition_;
  return basePosition_ + static_cast<float>((t - baseTime_) * static_cast<double>(pitch_));
}

void AudioSource::rebase() {
  if (!playing_ || paused_) return;
  const double t = now();
  float p = positionAt(t);
  // Wraps a looping position into the clip: 7 seconds into a 3-second clip becomes 1. Without
  // this, turning the loop off would leave the position past the end and finish the sound at once.
  if (loop_ && clip_ && clip_->length > 0.f) p = std::fmod(p, clip_->length);
  basePosition_ = p;
  baseTime_ = t;
}

void AudioSource::setLoop(bool on) {
  // Runs while loop_ still has its old value, which decides whether the position wraps.
  rebase();
  loop_ = on;
}

void AudioSource::setPitch(float value) {
  if (std::isnan(value)) return;
  rebase();
  pitch_ = std::max(value, 0.f);
}

void AudioSource::setVolume(float value) {
  if (std::isnan(value)) return;
  volume_ = std::clamp(value, 0.f, 1.f);
}

// Playing again while already playing restarts from 0 and counts as another play.
void AudioSource::play() {
  if (!clip_) return;
  playing_ = true;
  paused_ = false;
  startedAt_ = baseTime_ = now();
  basePosition_ = 0.f;
  ++playCount_;
}

void AudioSource::stop() {
  playing_ = false;
  paused_ = false;
  basePosition_ = 0.f;
}

void AudioSource::pause() {
  if (!isPlaying()) return;
  // Must come before paused_ is set, since rebase does nothing on a paused source.
  rebase();
  paused_ = true;
}

void AudioSource::unPause() {
  if (!playing_ || !paused_) return;
  // Only the time of the anchor moves, so the pause itself is not counted as played.
  baseTime_ = now();
  paused_ = false;
}

bool AudioSource::isPlaying() const {
  if (!playing_ || paused_ || !clip_) return false;
  if (loop_ && clip_->length > 0.f) return true;
  return static_cast<double>(positionAt(now())) + kTimeEpsilon < static_cast<double>(clip_->length);
}

bool AudioSource::isPaused() const { return playing_ && paused_; }

float AudioSource::time() const {
  if (!clip_ || !(isPlaying() || isPaused())) return 0.f;
  const float p = positionAt(now());
  // The anchor is not renewed on each pass of a loop, so the position can exceed the length and is
  // wrapped here.
  if (loop_ && clip_->length > 0.f) return std::fmod(p, clip_->length);
  return std::min(p, clip_->length);
}

void AudioSource::playOneShot(const AudioClip& c, float volumeScale) {
  if (!(c.length > 0.f)) return;
  const double t = now();
  // Drops finished shots on each call, so many calls between two updates do not pile them up.
  std::erase_if(oneShots_, [t](const OneShot& s) { return !stillSounding(s, t); });
  oneShots_.push_back({nextOneShotId_++, c, t, pitch_, std::max(volumeScale, 0.f)});
}

std::vector<AudioSource::OneShot> AudioSource::oneShots() const {
  const double t = now();
  std::vector<OneShot> out;
  for (const OneShot& s : oneShots_)
    if (stillSounding(s, t)) out.push_back(s);
  return out;
}

float AudioSource::effectiveVolume() const {
  if (mute) return 0.f;
  // Volume 0.5 in a group at -20 dB gives 0.05.
  return volume_ * world().globals<AudioMixer>().groupGain(outputGroup);
}

// Because onDisable stops the source, enabling it again starts the clip from the beginning rather
// than resuming.
void AudioSource::onEnable() {
  if (playOnAwake && clip_) play();
}

void AudioSource::onDisable() {
  stop();
  oneShots_.clear();
}

void AudioSource::update() {
  // Keeps the stored state in step with what the queries compute, so a front end that reads the
  // fields sees a finished sound as stopped.
  if (playing_ && !paused_ && !isPlaying()) stop();
  const double t = now();
  std::erase_if(oneShots_, [t](const OneShot& s) { return !stillSounding(s, t); });
}

}  // namespace engine
