// The synthesised sounds: every clip the scenes name is made, fits the length the game gives it,
// is audible without reaching full scale, starts and ends in silence or, for a loop, joins its
// end to its start; the jingles move the way they should.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "actors/Player.h"
#include "app/audio/Synth.h"
#include "engine/Audio.h"
#include "engine/World.h"
#include "levels/JSLevel.h"
#include "progress/SoundManager.h"
#include "scenes/MatchSimulation.h"

using app::audio::SynthClip;
using app::audio::synthesise;

namespace {

// The clips the play scene hands to its audio sources, with the length the model gives each.
std::map<std::string, float> clipsTheScenesName() {
  scenes::SimOptions o;
  o.levelsText = levels::JSLevel(1, 4, "S-V-0,V-1,V-3,D-V-5", 40, 0.f, "", "", "").toJson();
  scenes::MatchSimulation sim(o);
  std::string error;
  EXPECT_TRUE(sim.load(error)) << error;
  std::map<std::string, float> out;
  auto add = [&out](const engine::AudioClip& c) {
    if (!c.name.empty()) out[c.name] = c.length;
  };
  auto* sound = sim.world().findWithTag("SoundManager")->getComponent<progress::SoundManager>();
  for (const auto* c : {&sound->clipWin, &sound->clipLose, &sound->suonoTimerLockPP, &sound->suonoKillEnemyPP,
                        &sound->suonoLightOnPP, &sound->suonoDimezzaPesoPP})
    add(*c);
  for (const auto& c : sound->musiche) add(c);
  for (engine::AudioSource* s : sim.world().findComponents<engine::AudioSource>())
    if (s->clip()) add(*s->clip());
  if (auto* player = sim.player())
    if (auto* s = player->getComponent<engine::AudioSource>(); s && s->clip()) add(*s->clip());
  return out;
}

const std::map<std::string, SynthClip>& allClips() {
  static const std::map<std::string, SynthClip> clips = [] {
    std::map<std::string, SynthClip> m;
    for (SynthClip& c : app::audio::synthesiseAll()) m.emplace(c.name, std::move(c));
    return m;
  }();
  return clips;
}

double rms(const std::vector<float>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  to = std::min(to, s.size());
  double sum = 0.0;
  for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

float peak(const std::vector<float>& s, std::size_t from, std::size_t to) {
  float m = 0.f;
  for (std::size_t i = from; i < std::min(to, s.size()); ++i) m = std::max(m, std::fabs(s[i]));
  return m;
}

// Zero crossings per second over [from, to) seconds: rises with the pitch of what sounds loudest.
double crossingsPerSecond(const SynthClip& c, double from, double to) {
  const auto a = static_cast<std::size_t>(from * c.sampleRate), b = static_cast<std::size_t>(to * c.sampleRate);
  int n = 0;
  for (std::size_t i = a + 1; i < b; ++i)
    if ((c.samples[i - 1] < 0.f) != (c.samples[i] < 0.f)) ++n;
  return n / (to - from);
}

TEST(Synth, MakesEveryClipTheScenesNameWithinTheLengthTheGameGivesIt) {
  const auto named = clipsTheScenesName();
  // The scenes name the step, the two jingles, three tracks and four power-up sounds.
  ASSERT_GE(named.size(), 10u);
  for (const auto& [name, modelLength] : named) {
    SCOPED_TRACE(name);
    auto it = allClips().find(name);
    ASSERT_NE(it, allClips().end()) << "no sound made for a clip the scenes name";
    const SynthClip& c = it->second;
    EXPECT_TRUE(c.sampleRate == 22050 || c.sampleRate == 44100) << c.sampleRate;
    // Never longer than the model's length, so the output never cuts one short; a loop may be
    // much shorter (the output loops it), a clip played once fills most of its time.
    EXPECT_LE(c.seconds(), modelLength + 1e-6);
    EXPECT_GE(c.seconds(), c.loops ? 0.25 : 0.4 * modelLength);
    // The music tracks are loops of their own, long enough not to tire at once.
    if (name.rfind("music-", 0) == 0) {
      EXPECT_TRUE(c.loops);
      EXPECT_GE(c.seconds(), 8.0);
    }
  }
  // The weight power-up is played looping by the sound manager.
  EXPECT_TRUE(allClips().at("powerup-weight").loops);
}

TEST(Synth, EveryClipIsAudibleAndStaysBelowFullScale) {
  for (const auto& [name, c] : allClips()) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(c.samples.empty());
    EXPECT_GT(rms(c.samples), 0.03);
    const float top = peak(c.samples, 0, c.samples.size());
    EXPECT_LT(top, 0.99f);
    EXPECT_GT(top, 0.3f);  // loud enough to be heard next to the others
    const auto nearFull = std::count_if(c.samples.begin(), c.samples.end(), [](float x) { return std::fabs(x) > 0.95f; });
    EXPECT_EQ(nearFull, 0);
    for (float x : c.samples) ASSERT_TRUE(std::isfinite(x));
  }
}

TEST(Synth, ClipsPlayedOnceStartAndEndInSilence) {
  for (const auto& [name, c] : allClips()) {
    if (name.rfind("music-", 0) == 0) continue;  // the tracks are checked at their join below
    SCOPED_TRACE(name);
    const std::size_t n = c.samples.size();
    const std::size_t edge = static_cast<std::size_t>(c.sampleRate / 4000);  // a quarter millisecond
    EXPECT_LT(std::fabs(c.samples.front()), 1e-3f);
    EXPECT_LT(std::fabs(c.samples.back()), 1e-3f);
    EXPECT_LT(peak(c.samples, 0, edge), 0.05f);
    EXPECT_LT(peak(c.samples, n - edge, n), 0.05f);
    // A sound played once comes straight after its fade-in, in step with what it marks.
    if (!c.loops) {
      EXPECT_GT(peak(c.samples, 0, static_cast<std::size_t>(c.sampleRate / 20)), 0.1f);
    }
  }
}

TEST(Synth, LoopsJoinTheirEndToTheirStartWithoutAJump) {
  for (const auto& [name, c] : allClips()) {
    if (!c.loops) continue;
    SCOPED_TRACE(name);
    const std::vector<float>& s = c.samples;
    // The step from the last sample to the first, against the usual step within 5 ms either side
    // of the join: a seam (notes cut off at the end, a loop of the wrong length) mostly makes a
    // step many times the usual one.
    const auto w = static_cast<std::size_t>(c.sampleRate / 200);
    double sum = 0.0;
    for (std::size_t i = s.size() - w; i + 1 < s.size(); ++i) sum += std::pow(s[i + 1] - s[i], 2.f);
    for (std::size_t i = 0; i + 1 < w; ++i) sum += std::pow(s[i + 1] - s[i], 2.f);
    const double usual = std::sqrt(sum / static_cast<double>(2 * w - 2));
    EXPECT_LE(std::fabs(s.front() - s.back()), 2.0 * (usual + 0.002));
    // The sound goes on through the join: a loop that faded out and in would dip there.
    if (name.rfind("music-", 0) == 0) {
      const auto tenth = static_cast<std::size_t>(c.sampleRate / 10);
      EXPECT_GT(rms(s, s.size() - tenth, s.size()), 0.3 * rms(s));
      EXPECT_GT(rms(s, 0, tenth), 0.3 * rms(s));
    }
  }
}

TEST(Synth, TracksHaveTempiOfTheirOwnAndDifferentTunes) {
  const char* tracks[] = {"music-0", "music-1", "music-2"};
  for (int a = 0; a < 3; ++a)
    for (int b = a + 1; b < 3; ++b) {
      const SynthClip& x = allClips().at(tracks[a]);
      const SynthClip& y = allClips().at(tracks[b]);
      // Eight bars at different tempi are loops of different lengths.
      EXPECT_GT(std::fabs(x.seconds() - y.seconds()), 0.5) << tracks[a] << " " << tracks[b];
    }
}

TEST(Synth, SoundsAreDistinctFromEachOther) {
  // Normalised correlation over the shorter clip: a copy (or two names made by one recipe) is ~1.
  for (auto a = allClips().begin(); a != allClips().end(); ++a)
    for (auto b = std::next(a); b != allClips().end(); ++b) {
      const auto n = std::min(a->second.samples.size(), b->second.samples.size());
      double xy = 0.0, xx = 0.0, yy = 0.0;
      for (std::size_t i = 0; i < n; ++i) {
        const double x = a->second.samples[i], y = b->second.samples[i];
        xy += x * y;
        xx += x * x;
        yy += y * y;
      }
      EXPECT_LT(std::fabs(xy) / std::sqrt(xx * yy), 0.5) << a->first << " " << b->first;
    }
}

TEST(Synth, WinRisesAndLoseFalls) {
  struct Case {
    const char* name;
    double firstFrom, firstTo, lastFrom, lastTo;  // seconds: the first note, the last of the figure
    bool rises;
  } cases[] = {
      {"win", 0.005, 0.085, 0.37, 0.47, true},
      {"lose", 0.03, 0.24, 0.6, 0.8, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const SynthClip& c = allClips().at(k.name);
    const double first = crossingsPerSecond(c, k.firstFrom, k.firstTo);
    const double last = crossingsPerSecond(c, k.lastFrom, k.lastTo);
    // At least a minor third's worth (a ratio of 1.19) between the first and the last note.
    if (k.rises) {
      EXPECT_GT(last, first * 1.19);
    } else {
      EXPECT_LT(last * 1.19, first);
    }
  }
}

TEST(Synth, MakesTheSameSoundEveryStartAndNothingForAnUnknownName) {
  // The noise is seeded, so a clip is the same from one start of the game to the next.
  for (const char* name : {"step", "powerup-kill", "powerup-weight"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(synthesise(name).samples, allClips().at(name).samples);
  }
  const SynthClip none = synthesise("no-such-sound");
  EXPECT_EQ(none.name, "no-such-sound");
  EXPECT_TRUE(none.samples.empty());
}

}  // namespace
