// The OpenAL output driven against OpenAL Soft's file-writing backend: what the game plays ends up
// in the written file at the level the model asks for, the voices follow the sources (pause, pitch,
// loop, restart, release), one-shots get voices of their own, and without a device the game runs
// silent and says so once.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/audio/OpenAlOutput.h"
#include "app/audio/Synth.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/World.h"

using app::audio::OpenAlOutput;

namespace fs = std::filesystem;

namespace {

// OpenAL Soft reads its configuration once per process, at its first call: every test here that
// opens a device first points it at the wave writer through this, and all of them share its file.
const fs::path& waveFile() {
  static const fs::path file = [] {
    const char* tmp = std::getenv("PASSO_TEST_TMP");
    const fs::path root = tmp != nullptr && *tmp != '\0' ? fs::path(tmp) : fs::temp_directory_path() / "passo-tests";
    const fs::path dir = root / "audio" / ("wave-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path wav = dir / "out.wav";
    std::ofstream(dir / "alsoft.conf") << "[general]\nfrequency = 22050\n[wave]\nfile = " << wav.string() << "\n";
    ::setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
    ::setenv("ALSOFT_DRIVERS", "wave", 1);
    return wav;
  }();
  return file;
}

// The frames of a written WAV file, the channels of each frame folded into their loudest.
struct Wave {
  int rate = 0;
  std::vector<float> frames;
  float peak(std::size_t from = 0, std::size_t to = SIZE_MAX) const {
    const std::size_t end = std::min(to, frames.size());
    if (from >= end) return 0.f;
    const auto first = frames.begin() + static_cast<std::ptrdiff_t>(from);
    return std::max(0.f, *std::max_element(first, frames.begin() + static_cast<std::ptrdiff_t>(end)));
  }
  // The first frame above `level`, or the frame count.
  std::size_t onset(float level) const {
    std::size_t i = 0;
    while (i < frames.size() && frames[i] <= level) ++i;
    return i;
  }
};

std::uint32_t le(const std::vector<unsigned char>& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
  return v;
}

Wave readWave(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Wave w;
  if (b.size() < 12 || le(b, 0, 4) != 0x46464952u || le(b, 8, 4) != 0x45564157u) {
    ADD_FAILURE() << "not a WAV file: " << path;
    return w;
  }
  int channels = 0, bits = 0, tag = 0;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::uint32_t id = le(b, at, 4);
    std::size_t size = le(b, at + 4, 4);
    const std::size_t body = at + 8;
    if (id == 0x20746d66u) {  // "fmt "
      tag = static_cast<int>(le(b, body, 2));
      channels = static_cast<int>(le(b, body + 2, 2));
      w.rate = static_cast<int>(le(b, body + 4, 4));
      bits = static_cast<int>(le(b, body + 14, 2));
      if (tag == 0xFFFE) tag = static_cast<int>(le(b, body + 24, 2));  // the extensible format's sub-format
    } else if (id == 0x61746164u) {  // "data": its size may not be written yet; read what is there
      size = std::min(size == 0 ? b.size() : size, b.size() - body);
      const std::size_t bytes = static_cast<std::size_t>(bits / 8), frame = bytes * static_cast<std::size_t>(channels);
      for (std::size_t f = body; frame > 0 && f + frame <= body + size; f += frame) {
        float m = 0.f;
        for (int c = 0; c < channels; ++c) {
          const std::size_t p = f + static_cast<std::size_t>(c) * bytes;
          float x = 0.f;
          if (tag == 3 && bits == 32) {
            const std::uint32_t u = le(b, p, 4);
            std::memcpy(&x, &u, 4);
          } else if (tag == 1 && bits == 16) {
            x = static_cast<float>(static_cast<std::int16_t>(le(b, p, 2))) / 32768.f;
          } else if (tag == 1 && bits == 32) {
            x = static_cast<float>(static_cast<std::int32_t>(le(b, p, 4))) / 2147483648.f;
          } else if (tag == 1 && bits == 8) {
            x = (static_cast<float>(b[p]) - 128.f) / 128.f;
          }
          m = std::max(m, std::fabs(x));
        }
        w.frames.push_back(m);
      }
    }
    at = body + size + (size & 1);
  }
  EXPECT_GT(w.rate, 0) << "no format chunk";
  return w;
}

void sleepSeconds(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

// A world with audio sources of its own, stepped at 30 frames per second.
struct Stage {
  engine::World world;
  engine::AudioSource& source(const std::string& clip, float length, const std::string& objectName = "Source") {
    auto& s = world.createObject(objectName).addComponent<engine::AudioSource>();
    if (!clip.empty()) s.setClip({clip, length});
    return s;
  }
  void frame(OpenAlOutput& out) {
    world.step(1.f / 30.f);
    out.sync(world);
  }
};

std::unique_ptr<OpenAlOutput> openWave(std::vector<std::string> clips) {
  const fs::path& wav = waveFile();
  std::error_code ec;
  fs::remove(wav, ec);
  OpenAlOutput::Options o;
  o.clips = std::move(clips);
  auto out = OpenAlOutput::open(o);
  out->waitUntilReady();
  EXPECT_FALSE(out->silent()) << "the wave writer did not open";
  return out;
}

TEST(AudioOutput, WritesWhatPlaysAtTheLevelTheModelAsks) {
  struct Case {
    const char* what;
    float volume;
    bool mute;
    float groupDb;
    float level;  // expected peak relative to the plain case
  } cases[] = {
      {"plain", 1.f, false, 0.f, 1.f},
      {"volume one half", 0.5f, false, 0.f, 0.5f},
      {"group at -6 dB", 1.f, false, -6.0206f, 0.5f},
      {"muted", 1.f, true, 0.f, 0.f},
      {"group at -80 dB", 1.f, false, -80.f, 0.f},
  };
  float plain = 0.f;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    {
      auto out = openWave({"win"});
      Stage st;
      auto& mixer = st.world.globals<engine::AudioMixer>();
      mixer.expose("Suoni");
      mixer.routeGroup("Suoni", "Suoni");
      ASSERT_TRUE(mixer.setFloat("Suoni", k.groupDb));
      auto& s = st.source("win", 2.5f);
      s.outputGroup = "Suoni";
      s.setVolume(k.volume);
      s.mute = k.mute;
      s.play();
      st.frame(*out);
      ASSERT_TRUE(out->voice(s).has_value());
      EXPECT_NEAR(out->voice(s)->gain, s.effectiveVolume(), 1e-4f);
      sleepSeconds(0.45);
      st.frame(*out);
    }  // closing the device finishes the file
    const Wave w = readWave(waveFile());
    ASSERT_GT(w.frames.size(), static_cast<std::size_t>(w.rate / 4)) << "the file holds less than the time it was open";
    // The first 0.3 s of the jingle, wherever the sound starts in the file.
    const std::size_t from = w.onset(1e-4f);
    const float top = w.peak(from, from + static_cast<std::size_t>(0.3 * w.rate));
    if (k.level == 0.f) {
      EXPECT_LT(w.peak(), 1e-4f);
    } else if (k.level == 1.f) {
      plain = top;
      EXPECT_GT(plain, 0.1f);
    } else {
      ASSERT_GT(plain, 0.f);
      EXPECT_NEAR(top / plain, k.level, 0.1f);
    }
  }
}

TEST(AudioOutput, OneShotsSoundOnVoicesOfTheirOwnThatAreFreedWhenDone) {
  {
    auto out = openWave({"step"});
    Stage st;
    auto& s = st.source("", 0.f);  // a source with no clip of its own, like the character's feet
    s.playOneShot({"step", 0.25f});
    st.frame(*out);
    EXPECT_EQ(out->oneShotVoiceCount(), 1u);
    s.setPitch(1.2f);
    s.playOneShot({"step", 0.25f}, 0.5f);  // overlaps the first
    st.frame(*out);
    EXPECT_EQ(out->oneShotVoiceCount(), 2u);
    EXPECT_EQ(out->voiceCount(), 1u);
    EXPECT_FALSE(out->voice(s)->playing);  // the source itself plays nothing
    // Both have finished in the model and on the device a little later.
    sleepSeconds(0.35);
    for (int i = 0; i < 10; ++i) st.frame(*out);
    EXPECT_TRUE(s.oneShots().empty());
    EXPECT_EQ(out->oneShotVoiceCount(), 0u);
  }
  const Wave w = readWave(waveFile());
  EXPECT_GT(w.peak(), 0.05f);
}

TEST(AudioOutput, OneShotsStopWithTheirSource) {
  auto out = openWave({"win"});
  Stage st;
  auto& s = st.source("", 0.f);
  s.playOneShot({"win", 2.5f});
  st.frame(*out);
  ASSERT_EQ(out->oneShotVoiceCount(), 1u);
  s.gameObject().setActive(false);  // deactivation ends what the source plays, one-shots too
  st.frame(*out);
  EXPECT_EQ(out->oneShotVoiceCount(), 0u);
  EXPECT_EQ(out->voiceCount(), 0u);
}

TEST(AudioOutput, VoiceFollowsPlayPausePitchVolumeLoopAndStop) {
  auto out = openWave({"win", "powerup-weight"});
  Stage st;
  out->sync(st.world);  // nothing to follow yet
  auto& s = st.source("win", 2.5f);
  using Action = void (*)(engine::AudioSource&);
  struct Row {
    const char* what;
    Action act;
    bool playing, paused, looping;
    float pitch, gain;
  } rows[] = {
      {"play", [](engine::AudioSource& x) { x.play(); }, true, false, false, 1.f, 1.f},
      {"pitch and volume", [](engine::AudioSource& x) { x.setPitch(1.5f); x.setVolume(0.25f); }, true, false, false, 1.5f, 0.25f},
      {"muted", [](engine::AudioSource& x) { x.mute = true; }, true, false, false, 1.5f, 0.f},
      {"unmuted", [](engine::AudioSource& x) { x.mute = false; }, true, false, false, 1.5f, 0.25f},
      {"pause", [](engine::AudioSource& x) { x.pause(); }, false, true, false, 1.5f, 0.25f},
      {"unpause", [](engine::AudioSource& x) { x.unPause(); }, true, false, false, 1.5f, 0.25f},
      {"pitch 0 holds", [](engine::AudioSource& x) { x.setPitch(0.f); }, false, true, false, 1.5f, 0.25f},
      {"pitch back", [](engine::AudioSource& x) { x.setPitch(1.f); }, true, false, false, 1.f, 0.25f},
      {"loop", [](engine::AudioSource& x) { x.setLoop(true); }, true, false, true, 1.f, 0.25f},
      {"stop", [](engine::AudioSource& x) { x.stop(); }, false, false, true, 1.f, 0.25f},
      {"new clip, played",
       [](engine::AudioSource& x) {
         x.setClip({"powerup-weight", 0.5f});
         x.play();
       },
       true, false, true, 1.f, 0.25f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    r.act(s);
    st.frame(*out);
    const auto v = out->voice(s);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->playing, r.playing);
    EXPECT_EQ(v->paused, r.paused);
    EXPECT_EQ(v->looping, r.looping);
    EXPECT_NEAR(v->pitch, r.pitch, 1e-4f);
    EXPECT_NEAR(v->gain, r.gain, 1e-4f);
  }
  EXPECT_EQ(out->voice(s)->clip, "powerup-weight");
  // The 0.5 s loop goes on well past its length.
  sleepSeconds(0.7);
  st.frame(*out);
  EXPECT_TRUE(out->voice(s)->playing);
}

TEST(AudioOutput, PlayingAgainStartsTheVoiceFromTheTop) {
  auto out = openWave({"win"});
  Stage st;
  auto& s = st.source("win", 2.5f);
  s.play();
  st.frame(*out);
  sleepSeconds(0.4);
  st.frame(*out);
  const float before = out->voice(s)->seconds;
  EXPECT_GT(before, 0.2f);
  s.play();
  st.frame(*out);
  const float after = out->voice(s)->seconds;
  EXPECT_LT(after, before - 0.15f);
  EXPECT_TRUE(out->voice(s)->playing);
}

TEST(AudioOutput, ASourceAlreadyPlayingWhenTheSoundsAreReadyStartsWhereTheModelIs) {
  // The sounds are made while the game runs; a loop started before then comes in at its place.
  auto out = openWave({"win"});
  Stage st;
  auto& s = st.source("win", 2.5f);
  s.setLoop(true);
  s.play();
  for (int i = 0; i < 150; ++i) st.world.step(1.f / 30.f);  // 5 s of model time, not yet synced
  const float modelAt = s.time();
  out->sync(st.world);
  const auto v = out->voice(s);
  ASSERT_TRUE(v.has_value());
  EXPECT_TRUE(v->playing);
  // The buffer (2.4 s) is shorter than the model's clip: the voice is at the model's place within it.
  EXPECT_NEAR(v->seconds, std::fmod(modelAt, 2.4f), 0.1f);
}

TEST(AudioOutput, VoicesOfDestroyedOrDeactivatedSourcesAreReleased) {
  auto out = openWave({"win"});
  Stage st;
  auto& a = st.source("win", 2.5f, "A");
  auto& b = st.source("win", 2.5f, "B");
  auto& c = st.source("win", 2.5f, "C");
  for (auto* s : {&a, &b, &c}) s->play();
  st.frame(*out);
  EXPECT_EQ(out->voiceCount(), 3u);
  st.world.destroy(a.gameObject());
  st.frame(*out);
  EXPECT_EQ(out->voiceCount(), 2u);
  EXPECT_TRUE(out->voice(b)->playing);
  b.gameObject().setActive(false);
  st.frame(*out);
  EXPECT_EQ(out->voiceCount(), 1u);
  EXPECT_FALSE(out->voice(b).has_value());
  // Back on, it plays again from the top only if asked to.
  b.gameObject().setActive(true);
  st.frame(*out);
  EXPECT_EQ(out->voiceCount(), 2u);
  EXPECT_FALSE(out->voice(b)->playing);
  b.play();
  st.frame(*out);
  EXPECT_TRUE(out->voice(b)->playing);
  // A new world (a test, a tool) starts with no voices of the old one.
  Stage other;
  other.frame(*out);
  EXPECT_EQ(out->voiceCount(), 0u);
}

TEST(AudioOutput, AClipWithNoSoundPlaysSilentAndIsReportedOncePerName) {
  std::vector<std::string> lines;
  engine::log::ScopedSink sink([&lines](engine::log::Level, std::string_view t) { lines.emplace_back(t); });
  {
    auto out = openWave({"win"});
    Stage st;
    auto& a = st.source("no-such-sound", 1.f, "A");
    auto& b = st.source("no-such-sound", 1.f, "B");
    auto& c = st.source("", 0.f, "C");
    a.play();
    b.play();
    c.playOneShot({"no-such-sound", 1.f});
    c.playOneShot({"another-missing-sound", 1.f});
    for (int i = 0; i < 5; ++i) st.frame(*out);
    a.play();
    st.frame(*out);
    EXPECT_FALSE(out->voice(a)->playing);
    EXPECT_EQ(out->oneShotVoiceCount(), 0u);
    sleepSeconds(0.25);
  }
  auto count = [&lines](const char* name) {
    return std::count_if(lines.begin(), lines.end(), [name](const std::string& l) { return l.find(name) != std::string::npos; });
  };
  EXPECT_EQ(count("\"no-such-sound\""), 1);
  EXPECT_EQ(count("\"another-missing-sound\""), 1);
  EXPECT_LT(readWave(waveFile()).peak(), 1e-4f);
}

// Plays, fires one-shots and syncs as a game would; true when nothing was made and the log said
// once that the game runs silent.
bool runsSilentAndSaysSoOnce(OpenAlOutput::Options options) {
  std::vector<std::string> lines;
  engine::log::ScopedSink sink([&lines](engine::log::Level, std::string_view t) { lines.emplace_back(t); });
  auto out = OpenAlOutput::open(options);
  Stage st;
  auto& s = st.source("win", 2.5f);
  s.play();
  s.playOneShot({"step", 0.25f});
  st.frame(*out);  // perhaps before the device's absence is known
  out->waitUntilReady();
  for (int i = 0; i < 5; ++i) st.frame(*out);
  const bool quiet = out->silent() && out->voiceCount() == 0 && out->oneShotVoiceCount() == 0 && !out->voice(s);
  out.reset();
  const auto said = std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("silent") != std::string::npos; });
  return quiet && said == 1;
}

TEST(AudioOutput, WithoutTheDeviceItRunsSilentAndSaysSoOnce) {
  waveFile();
  OpenAlOutput::Options o;
  o.device = "passo-no-such-device";
  EXPECT_TRUE(runsSilentAndSaysSoOnce(o));
}

TEST(AudioOutput, WithNoAudioBackendAtAllItRunsSilentAndSaysSoOnce) {
  // OpenAL reads its backends once per process, so this runs in a fresh copy of the test program.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::setenv("ALSOFT_DRIVERS", "passo-no-such-backend", 1);
        const bool ok = runsSilentAndSaysSoOnce({});
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(AudioOutput, ClosesCleanlyWhileStillMakingTheSounds) {
  waveFile();
  {
    auto out = OpenAlOutput::open();
    engine::World w;
    out->sync(w);
  }  // waits for its worker, then releases the device; the sanitizer build checks for leaks
  SUCCEED();
}

TEST(AudioOutput, ByDefaultEveryClipOfTheSynthesiserIsLoaded) {
  waveFile();
  auto out = OpenAlOutput::open();
  out->waitUntilReady();
  ASSERT_FALSE(out->silent());
  EXPECT_GT(out->synthesisMilliseconds(), 0.0);
  Stage st;
  std::vector<engine::AudioSource*> sources;
  for (std::string_view name : app::audio::synthClipNames()) {
    sources.push_back(&st.source(std::string(name), 90.f, std::string(name)));
    sources.back()->play();
  }
  st.frame(*out);
  for (engine::AudioSource* s : sources) {
    SCOPED_TRACE(s->clip()->name);
    const auto v = out->voice(*s);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->clip, s->clip()->name);
    EXPECT_TRUE(v->playing);
  }
}

}  // namespace
