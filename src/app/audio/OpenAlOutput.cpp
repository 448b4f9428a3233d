/*
 * Loads the synthesised clips into OpenAL buffers away from the frame loop, then makes OpenAL
 * sources follow the engine's audio sources once per frame. load() returns everything it made in a
 * Loaded, and poll() moves that into Impl once; until then no other method touches OpenAL. Each
 * sync() raises a generation number, stamps it on the voices and one-shots it still finds in the
 * model, and releases those left with an older stamp. The engine's model decides what plays and
 * from where, and OpenAL's own state is asked only whether a voice has ended or is paused.
 */
#include "app/audio/OpenAlOutput.h"

#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#endif
#ifndef ALC_CONNECTED
// The query of ALC_EXT_disconnect, asked only where the device has that extension (the browser's
// OpenAL has neither the extension nor the header).
#define ALC_CONNECTED 0x313
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <future>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "app/audio/Synth.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace app::audio {
namespace {

using Clock = std::chrono::steady_clock;

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string milliseconds(double ms) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f ms", ms);
  return buf;
}

// The length is kept beside the id because start() and followShots() need it to tell whether a
// position still lies inside the clip.
struct Buffer {
  ALuint id = 0;
  float seconds = 0.f;
};

// What the worker hands to the main thread: the open device with its clips, or why there is none.
struct Loaded {
  // Device and context are both set or both null: load() clears the two together on failure, and
  // live() and shutdown() test the device alone.
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::unordered_map<std::string, Buffer> buffers;
  std::vector<std::pair<engine::log::Level, std::string>> messages;
  double synthesisMs = 0.0;
};

// Clamping comes before the conversion, since a sample outside -1..1 would not fit 16 bits. 1
// becomes 32767, -1 becomes -32767 and 0.5 becomes 16384.
std::vector<std::int16_t> toPcm16(const std::vector<float>& samples) {
  std::vector<std::int16_t> out(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i)
    out[i] = static_cast<std::int16_t>(std::lround(std::clamp(samples[i], -1.f, 1.f) * 32767.f));
  return out;
}

// Runs on the worker thread. Makes no engine call (the log is not thread-safe): messages travel
// with the result and are written by the main thread.
Loaded load(const OpenAlOutput::Options& options) {
  using engine::log::Level;
  Loaded r;
  // A null name asks OpenAL for the default device.
  const char* name = options.device.empty() ? nullptr : options.device.c_str();
  r.device = alcOpenDevice(name);
  if (!r.device) {
    r.messages.emplace_back(Level::Warning,
                            "audio: no audio device" + (name ? " " + inQuotes(name) : std::string()) + "; the game runs silent");
    return r;
  }
  r.context = alcCreateContext(r.device, nullptr);
  // The current context belongs to the process, not the thread, so the main thread's later calls
  // reach the context made current here.
  if (!r.context || alcMakeContextCurrent(r.context) != ALC_TRUE) {
    r.messages.emplace_back(Level::Warning, "audio: the audio device gave no context; the game runs silent");
    if (r.context) alcDestroyContext(r.context);
    alcCloseDevice(r.device);
    r.device = nullptr;
    r.context = nullptr;
    return r;
  }

  const auto t0 = Clock::now();
  std::vector<SynthClip> clips;
  // An exception is turned into a message, or it would come out of pending.get() on the main
  // thread. Clips made one by one before the failure are still loaded below; a failing
  // synthesiseAll() leaves none.
  try {
    if (options.clips.empty()) {
      clips = synthesiseAll();
    } else {
      for (const std::string& n : options.clips) clips.push_back(synthesise(n));
    }
  } catch (const std::exception& e) {
    r.messages.emplace_back(Level::Error, std::string("audio: making the sounds failed: ") + e.what());
  }
  r.synthesisMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();

  // OpenAL keeps an error until it is read, so an old one is cleared before the loop blames its
  // own calls.
  alGetError();
  for (const SynthClip& c : clips) {
    if (c.samples.empty()) continue;  // a name the synthesiser does not make: sync() reports it
    const std::vector<std::int16_t> pcm = toPcm16(c.samples);
    Buffer b;
    b.seconds = static_cast<float>(c.seconds());
    alGenBuffers(1, &b.id);
    if (alGetError() != AL_NO_ERROR) {
      r.messages.emplace_back(Level::Error, "audio: OpenAL gave no more buffers");
      // Running out of buffers ends the loop but keeps the sounds already loaded, while a refused
      // sound below costs only itself.
      break;
    }
    alBufferData(b.id, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), c.sampleRate);
    if (alGetError() != AL_NO_ERROR) {
      r.messages.emplace_back(Level::Error, "audio: OpenAL refused the sound " + inQuotes(c.name));
      alDeleteBuffers(1, &b.id);
      continue;
    }
    r.buffers.emplace(c.name, b);
  }
  r.messages.emplace_back(Level::Info, "audio: " + (name ? "device " + inQuotes(name) : std::string("the default device")) + " open, " +
                                          std::to_string(r.buffers.size()) + " sounds made in " + milliseconds(r.synthesisMs));
  return r;
}

// What the voice was last told to do, not what OpenAL reports: a clip that has run to its end
// stays Playing here until the model stops or restarts it.
enum class Phase { Idle, Playing, Held };

// The voice of one audio source.
struct Voice {
  ALuint source = 0;
  std::uint64_t seen = 0;                   // the sync that last found the component active
  // Empty at first, so a new voice differs from every playCount(), 0 included, and follow() starts
  // it.
  std::optional<std::uint64_t> startedFor;  // the playCount() the voice last (re)started for
  const Buffer* buffer = nullptr;
  std::string clip;
  Phase phase = Phase::Idle;
  bool begun = false;  // alSourcePlay was called since the last (re)start
  std::uint64_t lastShot = 0;  // the highest one-shot id started
  // No value that setParams() sends for pitch or looping equals -1, and neither does a gain of 0
  // or more, so a new voice gets its settings on the first pass.
  float gain = -1.f, pitch = -1.f;
  int looping = -1;
};

// The temporary voice of one one-shot.
struct ShotVoice {
  ALuint source = 0;
  std::uint64_t owner = 0;  // component id
  std::uint64_t id = 0;
  float volumeScale = 1.f;
  float gain = -1.f;
  std::uint64_t seen = 0;
};

// OpenAL limits a source's gain to 1 by default, so without the last setting a group above 0 dB
// would sound no louder.
void makeFlat(ALuint s) {
  // The game's sounds are not placed in space: every voice sits on the listener.
  alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(s, AL_POSITION, 0.f, 0.f, 0.f);
  alSourcef(s, AL_ROLLOFF_FACTOR, 0.f);
  // The mixer may raise a group above 0 dB.
  alSourcef(s, AL_MAX_GAIN, engine::AudioMixer::dbToLinear(engine::AudioMixer::kMaxDb));
}

float alPitch(float p) { return std::min(p, 8.f); }

}  // namespace

struct OpenAlOutput::Impl {
  Options options;
  std::future<Loaded> pending;
  bool taken = false;
  Loaded loaded;
  bool lost = false;  // the device went away
  std::uint64_t generation = 0;
  const engine::World* world = nullptr;
  std::map<std::uint64_t, Voice> voices;  // by component id
  std::vector<ShotVoice> shots;
  std::set<std::string, std::less<>> unknownClips;
  std::set<int> reportedErrors;
  bool connectQuery = false;

  // Returns whether the load's result has been taken over. get() empties the future, so `taken`
  // has to be tested before valid(); otherwise every poll after the first success would say false.
  bool poll(bool wait) {
    if (taken) return true;
    if (!pending.valid()) return false;
    // A deferred load (the browser's, which has no worker thread) runs here, on the first poll.
    if (!wait && pending.wait_for(std::chrono::seconds(0)) == std::future_status::timeout) return false;
    loaded = pending.get();
    taken = true;
    for (const auto& [level, text] : loaded.messages) engine::log::write(level, text);
    loaded.messages.clear();
    if (loaded.device) connectQuery = alcIsExtensionPresent(loaded.device, "ALC_EXT_disconnect") == ALC_TRUE;
    return true;
  }

  bool live() const { return taken && loaded.device && !lost; }

  // The returned pointer stays good until shutdown(), because the buffer map does not change after
  // the load. That lets a Voice keep it and compare it by address.
  const Buffer* find(std::string_view name) {
    auto it = loaded.buffers.find(std::string(name));
    if (it != loaded.buffers.end()) return &it->second;
    if (unknownClips.insert(std::string(name)).second)
      engine::log::warning("audio: no sound named " + inQuotes(name) + "; it plays silent");
    return nullptr;
  }

  // Each error code is logged once per output, so a fault that repeats every frame does not fill
  // the log.
  void checkError(const char* what) {
    const ALenum e = alGetError();
    if (e != AL_NO_ERROR && reportedErrors.insert(e).second)
      engine::log::error("audio: OpenAL error " + std::to_string(e) + " while " + what);
  }

  // The buffer is detached first because OpenAL does not delete a buffer that a source still uses.
  // Zeroing the id makes a second release do nothing.
  void releaseVoice(Voice& v) {
    if (v.source) {
      alSourceStop(v.source);
      alSourcei(v.source, AL_BUFFER, 0);
      alDeleteSources(1, &v.source);
      v.source = 0;
    }
  }

  void releaseShot(ShotVoice& s) {
    if (s.source) {
      alSourceStop(s.source);
      alSourcei(s.source, AL_BUFFER, 0);
      alDeleteSources(1, &s.source);
      s.source = 0;
    }
  }

  void releaseAll() {
    for (auto& [id, v] : voices) releaseVoice(v);
    voices.clear();
    for (ShotVoice& s : shots) releaseShot(s);
    shots.clear();
  }

  // Returns 0 when OpenAL has no source to give, and callers then skip the sound. The warning
  // shares its once-only entry with checkError()'s out-of-memory code.
  ALuint newSource() {
    alGetError();
    ALuint s = 0;
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR) {
      if (reportedErrors.insert(AL_OUT_OF_MEMORY).second)
        engine::log::warning("audio: OpenAL has no more voices; some sounds stay silent");
      return 0;
    }
    makeFlat(s);
    return s;
  }

  void setParams(Voice& v, const engine::AudioSource& s) {
    const float gain = s.effectiveVolume();
    if (gain != v.gain) alSourcef(v.source, AL_GAIN, v.gain = gain);
    const float pitch = alPitch(s.pitch());
    // A pitch of 0 or less is not sent; follow() holds the voice instead.
    if (pitch > 0.f && pitch != v.pitch) alSourcef(v.source, AL_PITCH, v.pitch = pitch);
    const int looping = s.loop() ? 1 : 0;
    if (looping != v.looping) alSourcei(v.source, AL_LOOPING, (v.looping = looping) ? AL_TRUE : AL_FALSE);
  }

  // Binds the clip and starts (or, when held, readies) the voice at the model's position.
  void start(Voice& v, const engine::AudioSource& s, bool hold) {
    // Back to the initial state before the offset is set: the browser's OpenAL cannot seek a
    // source that has been stopped (it reads past its queue of buffers).
    alSourceStop(v.source);
    alSourceRewind(v.source);
    v.phase = Phase::Idle;
    v.begun = false;
    const engine::AudioClip* clip = s.clip();
    const Buffer* b = clip ? find(clip->name) : nullptr;
    // OpenAL accepts a new buffer only on a source that is neither playing nor paused, so this
    // relies on the stop and rewind above.
    if (b != v.buffer) {
      alSourcei(v.source, AL_BUFFER, b ? static_cast<ALint>(b->id) : 0);
      v.buffer = b;
      v.clip = b ? clip->name : std::string();
    }
    // The phase stays Idle, so follow() leaves the voice alone until playCount() changes again.
    if (!b || !(b->seconds > 0.f)) return;
    float at = s.time();
    // The model's time may run past the buffer: 50 s into a loop of 18 s gives 50 - 2 * 18 = 14 s.
    if (s.loop()) at = std::fmod(at, b->seconds);
    if (!(at < b->seconds)) return;  // past the end of a clip played once: nothing left to hear
    alSourcef(v.source, AL_SEC_OFFSET, std::max(0.f, at));
    if (hold) {
      // The source has its offset but was not played. `begun` stays false, which tells follow() to
      // play it when the hold ends.
      v.phase = Phase::Held;
    } else {
      alSourcePlay(v.source);
      v.phase = Phase::Playing;
      v.begun = true;
    }
  }

  // Handles the cases in a fixed order: a stopped source, then a new play(), then a change between
  // held and playing. A play() must come before the hold check, since start() already takes the
  // hold into account.
  void follow(Voice& v, const engine::AudioSource& s) {
    const bool playing = s.isPlaying();
    const bool paused = s.isPaused();
    if (!playing && !paused) {
      if (v.phase != Phase::Idle) alSourceStop(v.source);
      v.phase = Phase::Idle;
      // Noting the count while stopped means only a later play() starts the voice: seen stopped at
      // 3, it starts when the count reaches 4.
      v.startedFor = s.playCount();
      return;
    }
    setParams(v, s);
    const bool hold = paused || !(s.pitch() > 0.f);
    if (v.startedFor != s.playCount()) {
      v.startedFor = s.playCount();
      start(v, s, hold);
      return;
    }
    if (hold && v.phase == Phase::Playing) {
      alSourcePause(v.source);
      v.phase = Phase::Held;
    } else if (!hold && v.phase == Phase::Held) {
      // Playing a source that has stopped would begin it again from the top, so OpenAL is asked
      // whether it is really paused.
      ALint state = AL_STOPPED;
      alGetSourcei(v.source, AL_SOURCE_STATE, &state);
      // A voice that ran to its end before the pause stays finished.
      if (!v.begun || state == AL_PAUSED) alSourcePlay(v.source);
      v.phase = Phase::Playing;
      v.begun = true;
    }
  }

  // Starts a one-shot the first time it is seen and afterwards only updates its gain. One id per
  // source remembers what was started, so new shots must be listed with rising ids: after 5, a 4
  // is skipped.
  void followShots(Voice& v, const engine::AudioSource& s, std::uint64_t owner, double now) {
    const float gain = s.effectiveVolume();
    for (const engine::AudioSource::OneShot& shot : s.oneShots()) {
      auto it = std::find_if(shots.begin(), shots.end(), [&](const ShotVoice& x) { return x.owner == owner && x.id == shot.id; });
      if (it != shots.end()) {
        it->seen = generation;
        const float g = gain * it->volumeScale;
        if (g != it->gain) alSourcef(it->source, AL_GAIN, it->gain = g);
        continue;
      }
      if (shot.id <= v.lastShot) continue;  // started before and already over
      // Noted before the checks below, so a shot with an unknown clip, or with no free voice, is
      // given up and not tried again every frame.
      v.lastShot = shot.id;
      const Buffer* b = find(shot.clip.name);
      if (!b || !(shot.pitch > 0.f)) continue;
      // A shot fired 0.2 s ago at pitch 1.5 is already 0.3 s into its clip and joins there.
      const auto at = static_cast<float>((now - shot.startedAt) * static_cast<double>(shot.pitch));
      if (!(at < b->seconds)) continue;
      ShotVoice sv;
      sv.source = newSource();
      if (!sv.source) continue;
      sv.owner = owner;
      sv.id = shot.id;
      sv.volumeScale = shot.volumeScale;
      sv.gain = gain * shot.volumeScale;
      sv.seen = generation;
      alSourcei(sv.source, AL_BUFFER, static_cast<ALint>(b->id));
      alSourcef(sv.source, AL_GAIN, sv.gain);
      alSourcef(sv.source, AL_PITCH, alPitch(shot.pitch));
      alSourcef(sv.source, AL_SEC_OFFSET, std::max(0.f, at));
      alSourcePlay(sv.source);
      shots.push_back(sv);
    }
  }

  // Must run after every source has been followed, or shots not stamped yet would be cut off. A
  // finished shot the model still lists does not start again, because its id is not above
  // lastShot.
  void sweepShots() {
    std::erase_if(shots, [this](ShotVoice& s) {
      ALint state = AL_STOPPED;
      alGetSourcei(s.source, AL_SOURCE_STATE, &state);
      if (s.seen == generation && state != AL_STOPPED) return false;
      releaseShot(s);
      return true;
    });
  }

  bool stillConnected() {
    // Asks on every 30th sync only, about twice a second at 60 frames a second. Without the
    // extension the device counts as connected.
    if (!connectQuery || generation % 30 != 0) return true;
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(loaded.device, ALC_CONNECTED, 1, &connected);
    return connected != ALC_FALSE;
  }

  void sync(engine::World& w) {
    if (!poll(false) || !live()) return;
    ++generation;
    if (!stillConnected()) {
      // Nothing clears this flag, so the output stays silent from here on. The device is kept for
      // shutdown() to close.
      lost = true;
      releaseAll();
      engine::log::warning("audio: the audio device went away; the game runs silent");
      return;
    }
    if (world != &w) {
      releaseAll();  // component ids belong to one world
      world = &w;
    }
    alGetError();
    const double now = w.time().unscaledTime;
    for (engine::AudioSource* s : w.findComponents<engine::AudioSource>()) {
      const std::uint64_t id = s->id();
      auto it = voices.find(id);
      if (it == voices.end()) {
        const ALuint src = newSource();
        // The next sync tries again. A voice that comes late still joins at the model's position.
        if (!src) continue;
        it = voices.emplace(id, Voice{}).first;
        it->second.source = src;
      }
      Voice& v = it->second;
      v.seen = generation;
      follow(v, *s);
      followShots(v, *s, id, now);
    }
    // Voices not stamped in this pass belong to components that are no longer active.
    for (auto it = voices.begin(); it != voices.end();) {
      if (it->second.seen == generation) {
        ++it;
        continue;
      }
      releaseVoice(it->second);
      it = voices.erase(it);
    }
    sweepShots();
    checkError("following the sources");
  }

  void shutdown() {
    // A load still running owns the device until its result is taken, so it has to be waited for.
    // From here the order matters: sources, then buffers, then the context, then the device.
    poll(true);
    if (!loaded.device) return;
    releaseAll();
    for (auto& [name, b] : loaded.buffers) alDeleteBuffers(1, &b.id);
    loaded.buffers.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(loaded.context);
    alcCloseDevice(loaded.device);
    loaded.context = nullptr;
    loaded.device = nullptr;
  }
};

OpenAlOutput::OpenAlOutput(Options options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
#if defined(__EMSCRIPTEN__)
  // A page runs on one thread: the clips are made at the first sync, after the first frame.
  constexpr auto policy = std::launch::deferred;
#else
  constexpr auto policy = std::launch::async;
#endif
  // The task gets its own copy of the options and shares nothing with Impl while it runs.
  impl_->pending = std::async(policy, [opts = impl_->options] { return load(opts); });
}

std::unique_ptr<OpenAlOutput> OpenAlOutput::open() { return open(Options{}); }

std::unique_ptr<OpenAlOutput> OpenAlOutput::open(Options options) {
  return std::unique_ptr<OpenAlOutput>(new OpenAlOutput(std::move(options)));
}

OpenAlOutput::~OpenAlOutput() { impl_->shutdown(); }

void OpenAlOutput::sync(engine::World& world) { impl_->sync(world); }

// With a deferred load, the first call here or to silent() runs the whole load on the calling
// thread.
bool OpenAlOutput::ready() { return impl_->poll(false); }

void OpenAlOutput::waitUntilReady() { impl_->poll(true); }

bool OpenAlOutput::silent() { return impl_->poll(false) && !impl_->live(); }

// Reads OpenAL, not the cached Voice fields, so a clip that ran out shows as neither playing nor
// paused.
std::optional<OpenAlOutput::VoiceState> OpenAlOutput::voice(const engine::AudioSource& source) const {
  if (!impl_->live()) return std::nullopt;
  auto it = impl_->voices.find(source.id());
  if (it == impl_->voices.end()) return std::nullopt;
  const Voice& v = it->second;
  VoiceState out;
  out.clip = v.clip;
  ALint state = AL_INITIAL, looping = AL_FALSE;
  alGetSourcei(v.source, AL_SOURCE_STATE, &state);
  alGetSourcei(v.source, AL_LOOPING, &looping);
  alGetSourcef(v.source, AL_GAIN, &out.gain);
  alGetSourcef(v.source, AL_PITCH, &out.pitch);
  alGetSourcef(v.source, AL_SEC_OFFSET, &out.seconds);
  out.playing = state == AL_PLAYING;
  out.paused = state == AL_PAUSED;
  out.looping = looping == AL_TRUE;
  return out;
}

// Counts a voice for each source last seen active, whether or not it is sounding.
std::size_t OpenAlOutput::voiceCount() const { return impl_->voices.size(); }

std::size_t OpenAlOutput::oneShotVoiceCount() const { return impl_->shots.size(); }

double OpenAlOutput::synthesisMilliseconds() const { return impl_->taken ? impl_->loaded.synthesisMs : 0.0; }

}  // namespace app::audio
