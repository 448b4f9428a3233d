#include "app/audio/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>

namespace app::audio {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSr = kSampleRate;

int samplesFor(double seconds) { return static_cast<int>(std::lround(seconds * kSr)); }

// A sine by table lookup with a 32-bit phase (a whole turn is 2^32, so it wraps by itself): the
// music alone needs a few million oscillator samples, and std::sin for each would spend most of
// the start-up budget.
class SineTable {
 public:
  static constexpr int kBits = 12;
  static constexpr int kSize = 1 << kBits;
  static constexpr double kTurn = 4294967296.0;  // 2^32: one cycle of phase
  SineTable() {
    for (int i = 0; i <= kSize; ++i) v_[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(2.0 * kPi * i / kSize));
  }
  float operator()(std::uint32_t phase) const {
    const std::uint32_t i = phase >> (32 - kBits);
    const float f = static_cast<float>(phase & ((1u << (32 - kBits)) - 1u)) * (1.f / static_cast<float>(1u << (32 - kBits)));
    const float a = v_[i];
    return a + (v_[i + 1] - a) * f;
  }
  // `phase` in cycles, any value.
  float operator()(double phase) const { return (*this)(toPhase(phase)); }
  // Cycles (any sign or size) as a wrapped phase.
  static std::uint32_t toPhase(double cycles) {
    return static_cast<std::uint32_t>(static_cast<std::int64_t>((cycles - std::floor(cycles)) * kTurn));
  }
  // The phase step of a frequency.
  static std::uint32_t step(double hz) {
    const double cycles = hz / kSr;
    return cycles >= 0.0 && cycles < 1.0 ? static_cast<std::uint32_t>(cycles * kTurn) : toPhase(cycles);
  }

 private:
  std::array<float, kSize + 1> v_{};
};

const SineTable& sine() {
  static const SineTable table;
  return table;
}

// Deterministic white noise in -1..1 (xorshift), so every start makes the same sounds.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : s_(seed ? seed : 1u) {}
  float operator()() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return static_cast<float>(s_ >> 8) * (2.f / 16777216.f) - 1.f;
  }

 private:
  std::uint32_t s_;
};

// One-pole low-pass; high-pass is the input minus it.
class OnePole {
 public:
  explicit OnePole(double cutoffHz) { setCutoff(cutoffHz); }
  void setCutoff(double hz) { a_ = static_cast<float>(1.0 - std::exp(-2.0 * kPi * hz / kSr)); }
  float low(float x) { return y_ += a_ * (x - y_); }
  float high(float x) { return x - low(x); }

 private:
  float a_ = 0.f;
  float y_ = 0.f;
};

// State-variable band-pass (Chamberlin), stable for centres below about a sixth of the rate.
class BandPass {
 public:
  float operator()(float x, double centreHz, float damping) {
    const float f = static_cast<float>(2.0 * std::sin(kPi * centreHz / kSr));
    low_ += f * band_;
    const float high = x - low_ - damping * band_;
    band_ += f * high;
    return band_;
  }

 private:
  float low_ = 0.f;
  float band_ = 0.f;
};

double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// --- instruments --------------------------------------------------------------------------------

// A two-operator FM voice: with a whole-number ratio it gives warm harmonic tones (bass, lead,
// pad), with an odd ratio bells and metal. The modulation index falls with time, so a note is
// bright at its attack and mellows as it rings.
struct FmVoice {
  double ratio = 1.0;        // modulator frequency / carrier frequency
  double index = 1.0;        // modulation depth at the attack
  double indexTau = 0.2;     // seconds for the depth to fall by e
  double decayTau = 0.5;     // seconds for the loudness to fall by e while held
  double attack = 0.005;     // seconds
  double release = 0.06;     // seconds after the note's end
  double vibratoHz = 0.0;
  double vibratoDepth = 0.0; // fraction of the frequency
  double glide = 1.0;        // the frequency ends the note at this multiple
  double glideTime = 0.0;    // seconds to reach it (0: none)
  double second = 0.0;       // level of an added octave sine (body for the bass)
};

std::vector<float> fmNote(double hz, int holdSamples, const FmVoice& v) {
  const int releaseSamples = std::max(1, samplesFor(v.release));
  const int total = holdSamples + releaseSamples;
  std::vector<float> out(static_cast<std::size_t>(total));
  const SineTable& s = sine();
  const float attackStep = 1.f / static_cast<float>(std::max(1.0, v.attack * kSr));
  const float decay = static_cast<float>(std::exp(-1.0 / (v.decayTau * kSr)));
  const float indexDecay = static_cast<float>(std::exp(-1.0 / (v.indexTau * kSr)));
  const double glideStep = v.glideTime > 0.0 ? std::pow(v.glide, 1.0 / (v.glideTime * kSr)) : 1.0;
  const int glideEnd = v.glideTime > 0.0 ? samplesFor(v.glideTime) : 0;
  const bool vibrato = v.vibratoDepth > 0.0;
  const bool second = v.second > 0.0;
  const auto secondLevel = static_cast<float>(v.second);
  const std::uint32_t vibratoStep = SineTable::step(v.vibratoHz);
  // The index in phase units (the modulator's swing in turns of the carrier), kept under half a
  // turn each way so it fits a 32-bit signed offset.
  const float turn = static_cast<float>(SineTable::kTurn / (2.0 * kPi));
  float amp = 1.f, index = static_cast<float>(std::clamp(v.index, 0.0, 3.0)) * turn, rise = 0.f;
  double freq = hz;
  std::uint32_t pc = 0, pm = 0, pv = 0, p2 = 0;
  std::uint32_t stepC = SineTable::step(freq), stepM = SineTable::step(freq * v.ratio), step2 = SineTable::step(2.0 * freq);
  for (int i = 0; i < total; ++i) {
    const float mod = s(pm) * index;
    float y = s(pc + static_cast<std::uint32_t>(static_cast<std::int32_t>(mod)));
    if (second) y += secondLevel * s(p2);
    if (vibrato || i < glideEnd) {
      if (i < glideEnd) freq *= glideStep;
      double f = freq;
      if (vibrato) {
        f *= 1.0 + v.vibratoDepth * s(pv);
        pv += vibratoStep;
      }
      stepC = SineTable::step(f);
      stepM = SineTable::step(f * v.ratio);
      step2 = SineTable::step(2.0 * f);
    }
    pc += stepC;
    pm += stepM;
    p2 += step2;
    rise = std::min(1.f, rise + attackStep);
    float env = amp * rise;
    if (i >= holdSamples) {
      const float r = 1.f - static_cast<float>(i - holdSamples) / static_cast<float>(releaseSamples);
      env *= r * r;
    }
    out[static_cast<std::size_t>(i)] = y * env;
    amp *= decay;
    index *= indexDecay;
  }
  return out;
}

std::vector<float> kick() {
  const int n = samplesFor(0.3);
  std::vector<float> out(static_cast<std::size_t>(n));
  Noise noise(7);
  double phase = 0.0;
  for (int i = 0; i < n; ++i) {
    const double t = i / kSr;
    const double f = 46.0 + 115.0 * std::exp(-t / 0.035);
    phase += f / kSr;
    const double body = sine()(phase) * std::exp(-t / 0.14);
    const double click = noise() * std::exp(-t / 0.0015) * 0.35;
    const double fadeIn = std::min(1.0, i / (0.001 * kSr));
    out[static_cast<std::size_t>(i)] = static_cast<float>((body + click) * fadeIn);
  }
  return out;
}

std::vector<float> snare() {
  const int n = samplesFor(0.22);
  std::vector<float> out(static_cast<std::size_t>(n));
  Noise noise(11);
  OnePole hp(900.0);
  double phase = 0.0;
  for (int i = 0; i < n; ++i) {
    const double t = i / kSr;
    phase += 185.0 / kSr;
    const double tone = sine()(phase) * std::exp(-t / 0.04) * 0.55;
    const double rattle = hp.high(noise()) * std::exp(-t / 0.065);
    const double fadeIn = std::min(1.0, i / (0.001 * kSr));
    out[static_cast<std::size_t>(i)] = static_cast<float>((tone + rattle) * fadeIn);
  }
  return out;
}

std::vector<float> hat(double tau, double seconds) {
  const int n = samplesFor(seconds);
  std::vector<float> out(static_cast<std::size_t>(n));
  Noise noise(23);
  OnePole hp1(5000.0), hp2(5000.0);
  for (int i = 0; i < n; ++i) {
    const double t = i / kSr;
    const double tail = 1.0 - static_cast<double>(i) / n;  // reaches 0 at the end
    out[static_cast<std::size_t>(i)] = static_cast<float>(hp2.high(hp1.high(noise())) * std::exp(-t / tau) * tail);
  }
  return out;
}

// --- mixing and finishing -----------------------------------------------------------------------

// Adds `src` times `gain` at `at`; with `wrap` what runs past the end continues at the start (the
// tails of a loop's last notes sound at its beginning, so the loop joins seamlessly).
void mixAt(std::vector<float>& out, const std::vector<float>& src, std::size_t at, float gain, bool wrap) {
  const std::size_t n = out.size();
  if (n == 0) return;
  for (std::size_t i = 0; i < src.size(); ++i) {
    std::size_t j = at + i;
    if (j >= n) {
      if (!wrap) break;
      j %= n;
    }
    out[j] += gain * src[i];
  }
}

// Adds `src` times `gain` at `at`, lengthening `out` for what runs past its end.
void mixGrow(std::vector<float>& out, const std::vector<float>& src, std::size_t at, float gain) {
  if (out.size() < at + src.size()) out.resize(at + src.size(), 0.f);
  for (std::size_t i = 0; i < src.size(); ++i) out[at + i] += gain * src[i];
}

// Linear up to `knee`, then bending smoothly towards (never reaching) full scale.
float softClip(float x) {
  constexpr float knee = 0.6f;
  const float a = std::fabs(x);
  if (a <= knee) return x;
  const float y = knee + (1.f - knee) * std::tanh((a - knee) / (1.f - knee));
  return x < 0.f ? -y : y;
}

// Scales the clip to `peak`, soft-clips it, and for a clip played once fades both ends to silence.
void finish(SynthClip& c, float peak, double fadeIn, double fadeOut) {
  float m = 0.f;
  for (float x : c.samples) m = std::max(m, std::fabs(x));
  const float g = m > 0.f ? peak / m : 0.f;
  for (float& x : c.samples) x = softClip(x * g);
  const auto n = static_cast<int>(c.samples.size());
  const int in = std::min(n, samplesFor(fadeIn));
  const int out = std::min(n, samplesFor(fadeOut));
  for (int i = 0; i < in; ++i)
    c.samples[static_cast<std::size_t>(i)] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / in));
  for (int i = 0; i < out; ++i)
    c.samples[static_cast<std::size_t>(n - 1 - i)] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / out));
}

SynthClip blank(std::string_view name, double seconds, bool loops = false) {
  SynthClip c;
  c.name = std::string(name);
  c.samples.assign(static_cast<std::size_t>(samplesFor(seconds)), 0.f);
  c.loops = loops;
  return c;
}

std::size_t at(double seconds) { return static_cast<std::size_t>(samplesFor(seconds)); }

// --- music --------------------------------------------------------------------------------------

struct Scale {
  std::array<int, 7> steps;
};
constexpr Scale kMajor{{0, 2, 4, 5, 7, 9, 11}};
constexpr Scale kMinor{{0, 2, 3, 5, 7, 8, 10}};

int degreeNote(int root, const Scale& scale, int degree) {
  const int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
  const int idx = degree - 7 * octave;
  return root + 12 * octave + scale.steps[static_cast<std::size_t>(idx)];
}

// A line of notes written as "degree:sixteenths" tokens ("-" for a rest). For the bass the
// degree may be R (the bar's chord root), F (its fifth) or O (its octave).
struct Step {
  bool rest = false;
  char chordTone = 0;  // 'R', 'F', 'O' or 0 for a scale degree
  int degree = 0;
  int length = 0;  // sixteenths
};

std::vector<Step> parseLine(std::string_view text) {
  std::vector<Step> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    if (i >= text.size()) break;
    Step s;
    if (text[i] == '-') {
      s.rest = true;
      ++i;
    } else if (text[i] == 'R' || text[i] == 'F' || text[i] == 'O') {
      s.chordTone = text[i++];
    } else {
      bool negative = false;
      if (text[i] == '~') {  // a degree below the root
        negative = true;
        ++i;
      }
      while (i < text.size() && text[i] >= '0' && text[i] <= '9') s.degree = s.degree * 10 + (text[i++] - '0');
      if (negative) s.degree = -s.degree;
    }
    if (i < text.size() && text[i] == ':') ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') s.length = s.length * 10 + (text[i++] - '0');
    out.push_back(s);
  }
  return out;
}

// One track: eight bars of 4/4 in a key and tempo of its own, played by a lead, a bass, a soft
// chord pad and three drums. The drum rows are sixteen steps per bar ('x' a hit, '.' nothing),
// the last bar with a fill that turns the loop around.
struct TrackDef {
  const char* name;
  int bpm;
  int leadRoot;  // MIDI note of scale degree 0 of the melody
  int bassRoot;  // and of the bass (chord roots)
  Scale scale;
  std::array<int, 8> chords;  // scale degree of each bar's chord root
  std::array<const char*, 8> melody;
  const char* bass;
  const char* kick;
  const char* snare;
  const char* snareFill;
  const char* hat;
  FmVoice lead, bassVoice, pad;
  float leadGain, bassGain, padGain, kickGain, snareGain, hatGain;
};

constexpr int kBars = 8;

const std::array<TrackDef, 3>& tracks() {
  static const std::array<TrackDef, 3> defs{{
      // Bright and bouncy: C major, a plucked bell lead over a root-fifth bass.
      {"music-0", 112, 72, 36, kMajor, {0, 4, 5, 3, 0, 4, 3, 4},
       {"0:2 2:2 4:2 7:4 4:2 5:2 4:2", "1:2 4:2 6:4 4:2 1:2 2:2 1:2", "0:2 2:2 5:4 4:2 2:2 0:4",
        "0:2 3:2 5:4 7:4 5:4", "4:2 7:2 9:4 7:2 4:2 2:4", "6:2 8:2 6:2 4:2 1:4 4:4",
        "5:2 3:2 0:2 3:2 5:4 7:4", "8:2 7:2 6:2 4:2 1:2 2:2 4:4"},
       "R:2 R:2 F:2 R:2 O:2 R:2 F:2 R:2", "x.......x.x.....", "....x.......x...", "....x.......x.xx",
       "x.x.x.x.x.x.x.x.",
       {2.0, 1.6, 0.12, 0.32, 0.004, 0.07},
       {1.0, 0.9, 0.15, 0.6, 0.006, 0.05, 0, 0, 1, 0, 0.4},
       {2.0, 0.35, 0.8, 2.5, 0.15, 0.25},
       0.30f, 0.36f, 0.07f, 0.55f, 0.30f, 0.07f},
      // Mellow and slower: A minor, a soft flute-like lead with vibrato, half-time drums.
      {"music-1", 92, 69, 45, kMinor, {0, 5, 2, 6, 0, 5, 6, 4},
       {"4:4 2:2 0:2 2:6 -:2", "0:2 2:2 5:4 4:4 2:4", "4:4 6:2 4:2 2:6 -:2", "1:2 2:2 4:4 6:4 4:4",
        "7:4 6:2 4:2 2:4 4:4", "5:4 7:2 5:2 4:4 2:4", "6:4 4:2 6:2 8:4 6:4", "4:6 3:2 1:4 -:4"},
       "R:8 F:4 O:4", "x.........x.....", "........x.......", "........x.....x.", "x.x.x.x.x.x.x.x.",
       {1.0, 0.7, 0.3, 0.7, 0.03, 0.12, 5.0, 0.004},
       {1.0, 0.5, 0.3, 1.0, 0.01, 0.08, 0, 0, 1, 0, 0.5},
       {2.0, 0.3, 1.0, 3.0, 0.25, 0.3},
       0.28f, 0.38f, 0.08f, 0.5f, 0.22f, 0.05f},
      // Quick and driving: G major, a buzzy lead, octave bass, four-on-the-floor.
      {"music-2", 132, 67, 43, kMajor, {0, 5, 3, 4, 0, 5, 3, 4},
       {"4:2 4:1 4:1 2:2 4:2 7:4 -:4", "5:2 4:2 2:2 0:2 2:4 -:4", "3:2 3:1 3:1 2:2 3:2 5:4 -:4",
        "4:2 6:2 8:2 6:2 4:4 1:4", "7:2 7:1 7:1 6:2 7:2 9:4 -:4", "9:2 7:2 5:2 4:2 2:4 -:4",
        "3:2 5:2 7:2 10:2 9:4 7:4", "6:2 4:2 1:2 4:2 6:4 -:4"},
       "R:2 O:2 R:2 O:2 R:2 O:2 R:2 O:2", "x...x...x...x...", "....x.......x...", "....x...x.x.xxxx",
       "xxxxxxxxxxxxxxxx",
       {1.0, 2.2, 0.1, 0.25, 0.003, 0.05},
       {1.0, 1.1, 0.08, 0.4, 0.004, 0.04, 0, 0, 1, 0, 0.3},
       {2.0, 0.4, 0.6, 2.0, 0.12, 0.2},
       0.24f, 0.36f, 0.07f, 0.6f, 0.3f, 0.06f},
  }};
  return defs;
}

SynthClip music(const TrackDef& d) {
  // Whole samples per sixteenth keep every bar the same length, so the loop's end falls exactly
  // on the grid and its first beat comes back in time.
  const int six = static_cast<int>(std::lround(kSr * 60.0 / d.bpm / 4.0));
  const std::size_t barLen = static_cast<std::size_t>(16 * six);
  SynthClip c;
  c.name = d.name;
  c.loops = true;
  c.samples.assign(barLen * kBars, 0.f);

  // Notes repeat across bars: each (voice, note, length) is rendered once.
  std::map<std::tuple<int, int, int>, std::vector<float>> cache;
  auto note = [&](int voice, const FmVoice& v, int midi, int sixteenths) -> const std::vector<float>& {
    auto key = std::make_tuple(voice, midi, sixteenths);
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, fmNote(midiHz(midi), sixteenths * six, v)).first;
    return it->second;
  };

  // The accompaniment repeats: one bar of bass and pad per chord and one bar of drums (and one of
  // the fill) are mixed once, tails included, and laid into every bar that uses them.
  std::map<int, std::vector<float>> chordBars;
  auto chordBar = [&](int chord) -> const std::vector<float>& {
    auto it = chordBars.find(chord);
    if (it != chordBars.end()) return it->second;
    std::vector<float> bar(barLen, 0.f);
    int pos = 0;
    for (const Step& s : parseLine(d.bass)) {
      if (!s.rest) {
        const int degree = chord + (s.chordTone == 'F' ? 4 : s.chordTone == 'O' ? 7 : 0);
        mixGrow(bar, note(1, d.bassVoice, degreeNote(d.bassRoot, d.scale, degree), s.length),
                static_cast<std::size_t>(pos * six), d.bassGain);
      }
      pos += s.length;
    }
    for (int tone : {0, 2, 4})
      mixGrow(bar, note(2, d.pad, degreeNote(d.leadRoot - 12, d.scale, chord + tone), 16), 0, d.padGain);
    return chordBars.emplace(chord, std::move(bar)).first->second;
  };
  const std::vector<float> kickHit = kick(), snareHit = snare(), hatHit = hat(0.018, 0.06);
  auto drumBar = [&](const char* snareRow) {
    std::vector<float> bar(barLen, 0.f);
    for (int step = 0; step < 16; ++step) {
      const auto t = static_cast<std::size_t>(step * six);
      if (d.kick[step] == 'x') mixGrow(bar, kickHit, t, d.kickGain);
      if (snareRow[step] == 'x') mixGrow(bar, snareHit, t, d.snareGain * (step % 4 == 0 ? 1.f : 0.7f));
      if (d.hat[step] == 'x') mixGrow(bar, hatHit, t, d.hatGain * (step % 4 == 2 ? 1.f : 0.6f));
    }
    return bar;
  };
  const std::vector<float> drums = drumBar(d.snare), fill = drumBar(d.snareFill);

  for (int bar = 0; bar < kBars; ++bar) {
    const std::size_t barStart = barLen * static_cast<std::size_t>(bar);
    int pos = 0;
    for (const Step& s : parseLine(d.melody[static_cast<std::size_t>(bar)])) {
      if (!s.rest)
        mixAt(c.samples, note(0, d.lead, degreeNote(d.leadRoot, d.scale, s.degree), s.length),
              barStart + static_cast<std::size_t>(pos * six), d.leadGain, true);
      pos += s.length;
    }
    mixAt(c.samples, chordBar(d.chords[static_cast<std::size_t>(bar)]), barStart, 1.f, true);
    mixAt(c.samples, bar == kBars - 1 ? fill : drums, barStart, 1.f, true);
  }
  finish(c, 0.55f, 0.0, 0.0);  // under the effects and jingles, which play over it
  return c;
}

// --- jingles and effects ------------------------------------------------------------------------

const FmVoice kBell{2.0, 1.5, 0.15, 0.4, 0.003, 0.15};

// A rising C major arpeggio into a ringing chord with a sparkle on top.
SynthClip win() {
  SynthClip c = blank("win", 2.4);
  const std::array<int, 5> arp{72, 76, 79, 84, 88};
  for (std::size_t i = 0; i < arp.size(); ++i)
    mixAt(c.samples, fmNote(midiHz(arp[i]), samplesFor(0.3), kBell), at(0.09 * static_cast<double>(i)), 0.5f, false);
  FmVoice chordVoice = kBell;
  chordVoice.decayTau = 0.9;
  chordVoice.release = 0.3;
  for (int n : {60, 72, 76, 79, 84})
    mixAt(c.samples, fmNote(midiHz(n), samplesFor(1.5), chordVoice), at(0.5), n == 60 ? 0.45f : 0.3f, false);
  FmVoice sparkle{3.0, 0.8, 0.05, 0.12, 0.002, 0.08};
  const std::array<int, 4> top{91, 96, 100, 103};
  for (std::size_t i = 0; i < top.size(); ++i)
    mixAt(c.samples, fmNote(midiHz(top[i]), samplesFor(0.12), sparkle), at(0.62 + 0.11 * static_cast<double>(i)), 0.18f, false);
  finish(c, 0.8f, 0.002, 0.3);
  return c;
}

// A falling C minor figure on a brassy voice, sagging on its last low chord.
SynthClip lose() {
  SynthClip c = blank("lose", 2.4);
  FmVoice brass{1.0, 1.3, 0.25, 0.6, 0.02, 0.08, 5.0, 0.005, 0.985, 0.25};
  const std::array<int, 3> fall{67, 63, 60};
  for (std::size_t i = 0; i < fall.size(); ++i)
    mixAt(c.samples, fmNote(midiHz(fall[i]), samplesFor(0.24), brass), at(0.28 * static_cast<double>(i)), 0.5f, false);
  FmVoice low = brass;
  low.decayTau = 0.8;
  low.release = 0.35;
  low.glide = std::pow(2.0, -1.0 / 12.0);  // down a semitone
  low.glideTime = 1.1;
  low.vibratoHz = 4.0;
  low.vibratoDepth = 0.008;
  for (int n : {48, 51, 55, 60})
    mixAt(c.samples, fmNote(midiHz(n), samplesFor(1.15), low), at(0.84), n == 48 ? 0.45f : 0.3f, false);
  finish(c, 0.75f, 0.005, 0.3);
  return c;
}

// A soft footstep: a short low thump with a muffled tap on top.
SynthClip step() {
  SynthClip c = blank("step", 0.16);
  Noise noise(3);
  OnePole lp(2000.0);
  double phase = 0.0;
  for (std::size_t i = 0; i < c.samples.size(); ++i) {
    const double t = static_cast<double>(i) / kSr;
    phase += (75.0 + 95.0 * std::exp(-t / 0.02)) / kSr;
    const double thump = sine()(phase) * std::exp(-t / 0.035);
    const double tap = lp.low(noise()) * std::exp(-t / 0.006) * 0.8;
    c.samples[i] = static_cast<float>(thump + tap);
  }
  finish(c, 0.55f, 0.002, 0.03);
  return c;
}

// A clock winding down (ticks further and further apart), then an icy chord: time stands still.
SynthClip timeLock() {
  SynthClip c = blank("powerup-timelock", 0.95);
  FmVoice wood{1.48, 1.5, 0.01, 0.012, 0.0005, 0.02};
  const std::array<double, 4> ticks{0.0, 0.13, 0.28, 0.45};
  for (std::size_t i = 0; i < ticks.size(); ++i)
    mixAt(c.samples, fmNote(i % 2 == 0 ? 2200.0 : 1650.0, samplesFor(0.04), wood), at(ticks[i]), 0.6f, false);
  FmVoice ice{3.5, 1.2, 0.2, 0.25, 0.004, 0.12};
  for (int n : {88, 95})
    mixAt(c.samples, fmNote(midiHz(n), samplesFor(0.3), ice), at(0.55), 0.35f, false);
  finish(c, 0.8f, 0.002, 0.08);
  return c;
}

// A dull knock on wood, pitched down: a move that cannot be made.
SynthClip bump() {
  SynthClip c = blank("bump", 0.14);
  Noise noise(7);
  OnePole lp(900.0);
  double phase = 0.0;
  for (std::size_t i = 0; i < c.samples.size(); ++i) {
    const double t = static_cast<double>(i) / kSr;
    phase += (140.0 - 60.0 * (1.0 - std::exp(-t / 0.03))) / kSr;
    const double knock = sine()(phase) * std::exp(-t / 0.03);
    const double tap = lp.low(noise()) * std::exp(-t / 0.01) * 0.5;
    c.samples[i] = static_cast<float>(knock + tap);
  }
  finish(c, 0.5f, 0.002, 0.03);
  return c;
}

// Two laser zaps sweeping down, then a soft burst as the enemies vanish.
SynthClip kill() {
  SynthClip c = blank("powerup-kill", 0.95);
  auto zap = [&c](double start, double fromHz, double toHz) {
    FmVoice v{0.5, 2.0, 0.3, 0.12, 0.002, 0.04, 0, 0, toHz / fromHz, 0.22};
    mixAt(c.samples, fmNote(fromHz, samplesFor(0.2), v), at(start), 0.5f, false);
  };
  zap(0.0, 1800.0, 110.0);
  zap(0.18, 1400.0, 90.0);
  Noise noise(5);
  OnePole lp(3000.0);
  const std::size_t from = at(0.35);
  for (std::size_t i = from; i < c.samples.size(); ++i) {
    const double t = static_cast<double>(i - from) / kSr;
    lp.setCutoff(200.0 + 2800.0 * std::exp(-t / 0.08));
    c.samples[i] += static_cast<float>(lp.low(noise()) * std::exp(-t / 0.18) * 0.9 * std::min(1.0, t / 0.005));
  }
  finish(c, 0.8f, 0.002, 0.1);
  return c;
}

// A warm chord swelling up under a rising run of sparkling bells: the lights come on.
SynthClip light() {
  SynthClip c = blank("powerup-light", 0.95);
  FmVoice swell{1.0, 0.2, 0.5, 0.6, 0.25, 0.2};
  for (int n : {72, 76, 79}) mixAt(c.samples, fmNote(midiHz(n), samplesFor(0.5), swell), 0, 0.22f, false);
  FmVoice sparkle{3.0, 0.8, 0.06, 0.12, 0.002, 0.08};
  const std::array<int, 8> run{84, 86, 88, 91, 93, 96, 98, 100};
  for (std::size_t i = 0; i < run.size(); ++i) {
    std::vector<float> b = fmNote(midiHz(run[i]), samplesFor(0.1), sparkle);
    for (std::size_t k = 0; k < b.size(); ++k)  // a quick tremolo makes the bells glitter
      b[k] *= static_cast<float>(0.8 + 0.2 * sine()(12.0 * static_cast<double>(k) / kSr));
    mixAt(c.samples, b, at(0.01 + 0.055 * static_cast<double>(i)), 0.3f, false);
  }
  finish(c, 0.75f, 0.002, 0.15);
  return c;
}

// A heavy whoosh falling in pitch, with a sub-bass push; played looping while the weights are
// halved. The swell is zero at both ends, so the loop joins without a seam.
SynthClip weight() {
  SynthClip c = blank("powerup-weight", 0.5, true);
  Noise noise(9);
  BandPass bp;
  const double n = static_cast<double>(c.samples.size());
  double sub = 0.0;
  for (std::size_t i = 0; i < c.samples.size(); ++i) {
    const double u = static_cast<double>(i) / n;
    const double env = std::pow(std::sin(kPi * u), 2.0);
    const double centre = 1200.0 * std::pow(250.0 / 1200.0, u);
    sub += 55.0 / kSr;
    c.samples[i] = static_cast<float>(env * (bp(noise(), centre, 0.5f) * 1.2 + 0.5 * sine()(sub)));
  }
  finish(c, 0.65f, 0.0, 0.0);
  return c;
}

constexpr std::array<std::string_view, 11> kNames{"step",          "win",          "lose",
                                                  "music-0",       "music-1",      "music-2",
                                                  "powerup-timelock", "powerup-kill", "powerup-light",
                                                  "powerup-weight", "bump"};

}  // namespace

std::span<const std::string_view> synthClipNames() { return kNames; }

SynthClip synthesise(std::string_view name) {
  if (name == "step") return step();
  if (name == "bump") return bump();
  if (name == "win") return win();
  if (name == "lose") return lose();
  for (const TrackDef& d : tracks())
    if (name == d.name) return music(d);
  if (name == "powerup-timelock") return timeLock();
  if (name == "powerup-kill") return kill();
  if (name == "powerup-light") return light();
  if (name == "powerup-weight") return weight();
  SynthClip none;
  none.name = std::string(name);
  return none;
}

std::vector<SynthClip> synthesiseAll() {
  std::vector<SynthClip> out;
  out.reserve(kNames.size());
  for (std::string_view n : kNames) out.push_back(synthesise(n));
  return out;
}

}  // namespace app::audio
