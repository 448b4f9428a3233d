#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/World.h"

namespace {

using engine::AudioClip;
using engine::AudioMixer;
using engine::AudioSource;
using engine::World;

constexpr float kFrame = 1.f / 30.f;

// A source in a world paused with a time scale of 0: sound runs on unscaled time regardless.
class AudioPaused : public ::testing::Test {
 protected:
  World world;
  AudioSource& src = world.createObject("Speaker").addComponent<AudioSource>();

  AudioPaused() {
    world.setTimeScale(0.f);
    world.step(kFrame);  // time starts counting from the second frame on
  }
  // Frames until the source stops playing, or -1 past `limit`.
  int framesUntilStopped(int limit = 200) {
    for (int i = 1; i <= limit; ++i) {
      world.step(kFrame);
      if (!src.isPlaying()) return i;
    }
    return -1;
  }
};

TEST_F(AudioPaused, PlaybackEndsAfterLengthOverPitch) {
  struct Case {
    float length, pitch;
    int frames;
  };
  const Case cases[] = {{1.f, 1.f, 30}, {1.f, 2.f, 15}, {0.5f, 0.5f, 30}, {0.25f, 1.5f, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE("length " + std::to_string(c.length) + ", pitch " + std::to_string(c.pitch));
    src.setClip({"hop", c.length});
    src.setPitch(c.pitch);
    src.play();
    EXPECT_TRUE(src.isPlaying());
    EXPECT_DOUBLE_EQ(src.startedAt(), world.time().unscaledTime);
    EXPECT_EQ(framesUntilStopped(), c.frames);
    EXPECT_FLOAT_EQ(src.time(), 0.f);
    EXPECT_FALSE(src.isPaused());
  }
  EXPECT_DOUBLE_EQ(world.time().time, 0.0);
}

TEST_F(AudioPaused, ChangingPitchWhilePlayingKeepsThePositionReached) {
  src.setClip({"theme", 1.f});
  src.play();
  for (int i = 0; i < 15; ++i) world.step(kFrame);
  EXPECT_NEAR(src.time(), 0.5f, 1e-4f);
  src.setPitch(2.f);  // the remaining half second now takes a quarter of a second
  EXPECT_NEAR(src.time(), 0.5f, 1e-4f);
  EXPECT_EQ(framesUntilStopped(), 8);  // 7.5 frames
}

TEST_F(AudioPaused, LoopingGoesOnAndEndsAtTheEndOfTheCycleWhenTurnedOff) {
  src.setClip({"music", 0.5f});
  src.setLoop(true);
  src.play();
  for (int i = 0; i < 40; ++i) world.step(kFrame);  // 1.33 s: two loops and two thirds
  EXPECT_TRUE(src.isPlaying());
  EXPECT_NEAR(src.time(), 1.f / 3.f, 1e-3f);
  src.setLoop(false);
  EXPECT_EQ(framesUntilStopped(), 5);  // the last sixth of a second of this cycle
}

TEST_F(AudioPaused, PauseHoldsThePositionAndPlayStartsOver) {
  src.setClip({"theme", 1.f});
  src.play();
  for (int i = 0; i < 6; ++i) world.step(kFrame);
  src.pause();
  EXPECT_FALSE(src.isPlaying());
  EXPECT_TRUE(src.isPaused());
  for (int i = 0; i < 60; ++i) world.step(kFrame);
  EXPECT_NEAR(src.time(), 0.2f, 1e-4f);
  src.unPause();
  EXPECT_TRUE(src.isPlaying());
  EXPECT_EQ(framesUntilStopped(), 24);

  const auto plays = src.playCount();
  src.play();
  EXPECT_EQ(src.playCount(), plays + 1);
  world.step(kFrame);
  src.play();  // again while playing: from the start
  EXPECT_FLOAT_EQ(src.time(), 0.f);
  src.stop();
  EXPECT_FALSE(src.isPlaying());
  src.pause();  // pausing what is stopped does not make it paused
  EXPECT_FALSE(src.isPaused());
}

TEST_F(AudioPaused, OneShotsOverlapEachOtherWithThePitchOfTheirMoment) {
  const AudioClip tick{"tick", 0.5f};
  const AudioClip bell{"bell", 1.f};
  src.playOneShot(tick);
  for (int i = 0; i < 3; ++i) world.step(kFrame);
  src.setPitch(2.f);
  src.playOneShot(bell, 0.5f);  // one second at pitch 2: half a second
  src.playOneShot(AudioClip{"empty", 0.f});  // nothing to play

  auto names = [&] {
    std::vector<std::string> out;
    for (const auto& s : src.oneShots()) out.push_back(s.clip.name);
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"tick", "bell"}));
  EXPECT_FLOAT_EQ(src.oneShots()[1].pitch, 2.f);
  EXPECT_FLOAT_EQ(src.oneShots()[1].volumeScale, 0.5f);
  EXPECT_FALSE(src.isPlaying());  // one-shots are not the source's clip

  for (int i = 3; i < 14; ++i) world.step(kFrame);
  EXPECT_EQ(names().size(), 2u);
  world.step(kFrame);  // frame 15: the tick has had its half second
  EXPECT_EQ(names(), (std::vector<std::string>{"bell"}));
  for (int i = 15; i < 18; ++i) world.step(kFrame);
  EXPECT_TRUE(names().empty());
}

TEST(AudioSourceActivation, DeactivationStopsAndActivationPlaysOnAwakeAgain) {
  World world;
  engine::GameObject& o = world.createObject("Ambience");
  AudioSource& src = o.addComponent<AudioSource>(AudioClip{"wind", 3.f}, true);
  EXPECT_TRUE(src.isPlaying());
  src.playOneShot({"gust", 1.f});
  world.step(kFrame);
  world.step(kFrame);

  o.setActive(false);
  EXPECT_FALSE(src.isPlaying());
  EXPECT_TRUE(src.oneShots().empty());
  o.setActive(true);
  EXPECT_TRUE(src.isPlaying());
  EXPECT_EQ(src.playCount(), 2u);
  EXPECT_FLOAT_EQ(src.time(), 0.f);
}

TEST(AudioMixerGain, DecibelsToLinearGain) {
  struct Case {
    float db, gain;
  };
  const Case cases[] = {{0.f, 1.f}, {-6.0206f, 0.5f}, {-20.f, 0.1f}, {20.f, 10.f}, {-80.f, 0.f}, {-120.f, 0.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.db);
    EXPECT_NEAR(AudioMixer::dbToLinear(c.db), c.gain, 1e-4f);
    if (c.gain > 0.f) {
      EXPECT_NEAR(AudioMixer::linearToDb(c.gain), c.db, 1e-3f);
    }
  }
  EXPECT_FLOAT_EQ(AudioMixer::linearToDb(0.f), AudioMixer::kSilentDb);
  EXPECT_GT(AudioMixer::dbToLinear(-79.f), 0.f);  // only the floor itself is silence
}

TEST(AudioMixerGain, ParametersExistOnceExposedAndOutliveASceneLoad) {
  World world;
  AudioMixer& mixer = world.globals<AudioMixer>();
  float out = 123.f;
  EXPECT_FALSE(mixer.setFloat("MusicVolume", -10.f));
  EXPECT_FALSE(mixer.getFloat("MusicVolume", out));
  EXPECT_FLOAT_EQ(out, 123.f);

  mixer.expose("MusicVolume", -10.f);
  ASSERT_TRUE(mixer.getFloat("MusicVolume", out));
  EXPECT_FLOAT_EQ(out, -10.f);
  EXPECT_TRUE(mixer.setFloat("MusicVolume", -100.f));
  mixer.getFloat("MusicVolume", out);
  EXPECT_FLOAT_EQ(out, AudioMixer::kSilentDb);
  mixer.setFloat("MusicVolume", 35.f);
  mixer.getFloat("MusicVolume", out);
  EXPECT_FLOAT_EQ(out, AudioMixer::kMaxDb);
  EXPECT_TRUE(mixer.clearFloat("MusicVolume"));
  mixer.getFloat("MusicVolume", out);
  EXPECT_FLOAT_EQ(out, -10.f);

  // Sources routed to a group are scaled by its parameter.
  mixer.routeGroup("Music", "MusicVolume");
  mixer.setFloat("MusicVolume", -6.0206f);
  world.registerScene(1, "Level", [](World& w) {
    AudioSource& s = w.createObject("Radio").addComponent<AudioSource>();
    s.outputGroup = "Music";
    s.setVolume(1.5f);  // clamped to 1
  });
  world.loadScene(1);
  world.step(kFrame);
  EXPECT_EQ(&world.globals<AudioMixer>(), &mixer);
  auto* radio = world.findComponent<AudioSource>();
  ASSERT_NE(radio, nullptr);
  EXPECT_NEAR(radio->effectiveVolume(), 0.5f, 1e-4f);
  radio->outputGroup = "Effects";  // no parameter: full gain
  EXPECT_NEAR(radio->effectiveVolume(), 1.f, 1e-6f);
  radio->mute = true;
  EXPECT_FLOAT_EQ(radio->effectiveVolume(), 0.f);
}

}  // namespace
