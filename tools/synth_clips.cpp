// synth_clips: writes the game's sound effects and ambience beds from nothing but maths, so that the build
// downloads no audio. Usage: synth_clips OUTPUT_DIR
//
// Effects are 16-bit mono WAV, each at its own loudness (true peak under -1.5 dBFS) so that a footstep sits
// under a bark before any mixing:
//   dog_bark_0..3    one bark per catalogue dog, in the catalogue's order: pitch falls and formants drop as the dog
//                    grows; the lean second dog is the highest, the two big ones growl (dog_bark is dog 0's)
//   step_<floor>_0..2  three paw steps on tiles (claw ticks), carpet (muffled), concrete (grit), grass (rustle)
//   metal_beep       the detector's short double beep;  detector_alarm  its two-tone alarm
//   suspect_shout    a shouted "hey!";  officer_whistle  a police whistle, short then long
//   handcuffs        a ratchet of clicks and a clack;  bag_pickup  a fabric swish and a grab
//   button_click     a 25 ms tick;  ui_pop  a rising blip;  result_jingle  a mallet arpeggio for the score tally
// Ambience beds are stereo Ogg Vorbis, loudness-normalised, and loop seamlessly (the end runs into the start
// through a crossfade, steady tones complete whole cycles in the loop):
//   ambience_hall    a murmuring crowd in a reverberant hall, heels, and an announcement chime with a voice
//   ambience_apron   jet engines idling, a passing aircraft, gusting wind
//   ambience_cabin   the cabin's air and engine hum, with a seat-belt chime
// Every clip is deterministic (fixed noise seeds): the same build writes the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "sound/clip_io.h"
#include "sound/loudness.h"

namespace {

using k9::sound::Clip;
constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
using Buffer = std::vector<float>;

// Deterministic white noise in -1..1.
struct Noise {
  uint32_t state;
  explicit Noise(uint32_t seed = 0x12345678u) : state(seed) {}
  float operator()() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
  }
  float Uniform(float a, float b) { return a + (b - a) * 0.5f * ((*this)() + 1.0f); }
};

// Pink-ish noise (-3 dB an octave), for air and crowds.
struct Pink {
  Noise white;
  double b0 = 0, b1 = 0, b2 = 0;
  explicit Pink(uint32_t seed) : white(seed) {}
  float operator()() {
    double w = white();
    b0 = 0.99765 * b0 + w * 0.0990460;
    b1 = 0.96300 * b1 + w * 0.2965164;
    b2 = 0.57000 * b2 + w * 1.0526913;
    return static_cast<float>((b0 + b1 + b2 + w * 0.1848) * 0.25);
  }
};

// A resonant band-pass filter (constant peak gain), for formants and colour.
struct BandPass {
  double b0 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  void Set(double freq, double q) {
    double w = 2 * kPi * std::min(freq, kRate * 0.45) / kRate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
    b0 = alpha / a0, b2 = -alpha / a0, a1 = -2 * std::cos(w) / a0, a2 = (1 - alpha) / a0;
  }
  float operator()(float x) {
    double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return static_cast<float>(y);
  }
};

// One-pole low pass; High() gives the matching high pass.
struct OnePole {
  double a = 0, y = 0;
  void Set(double freq) { a = 1 - std::exp(-2 * kPi * freq / kRate); }
  float operator()(float x) { return static_cast<float>(y += a * (x - y)); }
  float High(float x) { return x - (*this)(x); }
};

double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }
size_t Samples(double seconds) { return static_cast<size_t>(seconds * kRate); }

// Adds `fn(t)` (t in seconds from `start`) for `length` seconds into `out`.
template <class F>
void Mix(Buffer& out, double start, double length, F fn) {
  size_t s0 = Samples(start), n = Samples(length);
  if (out.size() < s0 + n) out.resize(s0 + n, 0.0f);
  for (size_t i = 0; i < n; ++i) out[s0 + i] += fn(static_cast<double>(i) / kRate);
}

float Envelope(double t, double attack, double length, double release) {
  if (t < attack) return static_cast<float>(t / attack);
  if (t > length - release) return static_cast<float>(std::max(0.0, (length - t) / release));
  return 1.0f;
}

// A percussive envelope: a short linear attack, then an exponential decay at `rate` per second.
float Hit(double t, double attack, double rate) {
  return static_cast<float>(t < attack ? t / attack : std::exp(-(t - attack) * rate));
}

// --- Effects ---------------------------------------------------------------------------------------------------

Buffer MakeClick() {
  Buffer out;
  Mix(out, 0, 0.025, [](double t) {
    return static_cast<float>((std::sin(2 * kPi * 2200 * t) * 0.7 + std::sin(2 * kPi * 3400 * t) * 0.3) *
                              std::exp(-t * 220) * 0.8);
  });
  return out;
}

// What sets one dog's bark apart: the pitch it falls through, where its mouth resonates, how long it lasts and
// how much it growls (a rough amplitude flutter in the big dogs' chests).
struct BarkVoice {
  double pitchFrom, pitchTo;
  double formant1, formant2;
  double length;
  double growl;
  uint32_t seed;
};

// A bark: a buzzy glottal source whose pitch falls, mixed with breath noise, shaped by two formants (an open
// "wo" that closes), with a sharp attack and a quick decay.
Buffer MakeBark(const BarkVoice& v) {
  Buffer out;
  Noise noise(v.seed);
  BandPass f1, f2, chest;
  chest.Set(v.formant1 * 0.35, 1.5);
  double phase = 0;
  Mix(out, 0, v.length, [&](double t) {
    double k = t / v.length;
    double f0 = v.pitchFrom - (v.pitchFrom - v.pitchTo) * std::sqrt(k);
    phase += f0 / kRate;
    double saw = 2 * (phase - std::floor(phase + 0.5));
    double flutter = 1 - v.growl * (0.5 + 0.5 * std::sin(2 * kPi * 31 * t + 3 * std::sin(2 * kPi * 7 * t)));
    double src = (0.7 * saw + 0.5 * noise()) * flutter;
    f1.Set(v.formant1 * (1 - 0.38 * k), 5);
    f2.Set(v.formant2 * (1 - 0.3 * k), 7);
    float s = static_cast<float>(src);
    double val = f1(s) * 1.4 + f2(s) * 0.8 + chest(s) * v.growl * 1.5;
    double env = (t < 0.012 ? t / 0.012 : std::exp(-(t - 0.012) * 11 * 0.32 / v.length)) * (1 - std::pow(k, 4));
    return static_cast<float>(std::tanh(val * 2.2) * env * 0.9);
  });
  return out;
}

enum class Floor { Tiles, Carpet, Concrete, Grass };

// A paw step: the pad's soft thump, plus what the floor adds: claw ticks on tiles, grit on concrete, a rustle on
// grass, almost nothing on carpet. `variant` moves the timing and the colours so three steps never sound alike.
Buffer MakeStep(Floor floor, int variant) {
  Buffer out;
  Noise noise(0x5000u + static_cast<uint32_t>(floor) * 97u + static_cast<uint32_t>(variant) * 13u);
  double vary = 1 + 0.08 * (variant - 1);
  OnePole thumpLp;
  thumpLp.Set((floor == Floor::Carpet ? 380 : 260) * vary);
  double thumpLevel = floor == Floor::Carpet ? 1.4 : floor == Floor::Grass ? 0.6 : 1.0;
  Mix(out, 0, 0.09, [&](double t) { return thumpLp(noise()) * Hit(t, 0.004, 45) * static_cast<float>(thumpLevel); });
  switch (floor) {
    case Floor::Tiles:
      for (int c = 0; c < 3; ++c) {  // claws meet the tiles just before and after the pad
        BandPass bp;
        bp.Set((4200 + 700 * c) * vary, 6);
        double at = 0.004 + c * (0.011 + 0.003 * variant);
        Mix(out, at, 0.02, [&](double t) { return bp(noise()) * Hit(t, 0.0005, 380) * (c == 1 ? 1.0f : 0.6f); });
      }
      break;
    case Floor::Carpet: {
      BandPass bp;
      bp.Set(1400 * vary, 1.2);
      Mix(out, 0.01, 0.08, [&](double t) { return bp(noise()) * Hit(t, 0.02, 40) * 0.15f; });
      break;
    }
    case Floor::Concrete: {
      BandPass bp;
      bp.Set(2800 * vary, 1.5);
      Mix(out, 0.002, 0.07, [&](double t) {
        float crackle = noise() > 0.7f ? 1.0f : 0.25f;  // sparse grains of grit
        return bp(noise()) * crackle * Hit(t, 0.002, 55) * 0.9f;
      });
      break;
    }
    case Floor::Grass: {
      OnePole hp;
      hp.Set(2500 * vary);
      Mix(out, 0.0, 0.16, [&](double t) {
        float crackle = noise() > 0.55f ? 1.0f : 0.15f;  // blades brushing and snapping
        return hp.High(noise()) * crackle * static_cast<float>(Envelope(t, 0.03, 0.16, 0.1)) * 0.7f;
      });
      break;
    }
  }
  return out;
}

Buffer MakeBeep() {
  Buffer out;
  for (int i = 0; i < 2; ++i)
    Mix(out, i * 0.18, 0.12, [](double t) {
      return static_cast<float>(std::sin(2 * kPi * 1850 * t) * Envelope(t, 0.004, 0.12, 0.015) * 0.6);
    });
  Mix(out, 0.3, 0.05, [](double) { return 0.0f; });  // a short silent tail
  return out;
}

// A square-ish tone with odd harmonics up to the seventh (kept well below the Nyquist frequency).
double Buzz(double hz, double t) {
  double v = 0;
  for (int h = 1; h <= 7; h += 2) v += std::sin(2 * kPi * hz * h * t) / h;
  return v * 0.8;
}

// The walk-through detector's alarm: three rounds of a high-low two-tone, urgent and unmistakable.
Buffer MakeDetectorAlarm() {
  Buffer out;
  for (int i = 0; i < 6; ++i) {
    double hz = i % 2 ? 960 : 1280;
    Mix(out, i * 0.2, 0.18, [=](double t) { return static_cast<float>(Buzz(hz, t) * Envelope(t, 0.005, 0.18, 0.02)); });
  }
  return out;
}

// A shouted "hey!": breath ("h"), then a strained voice gliding up and falling, through the vowel's formants
// (e as in "hey", closing to the "y").
Buffer MakeShout() {
  Buffer out;
  Noise noise(0x7e11u);
  BandPass f1, f2, f3;
  double phase = 0;
  const double length = 0.55;
  Mix(out, 0, length, [&](double t) {
    double k = t / length;
    double f0 = t < 0.12 ? 190 + 600 * t : 262 - 70 * (t - 0.12);
    phase += f0 / kRate;
    double pulse = std::pow(0.5 + 0.5 * std::cos(2 * kPi * phase), 8) - 0.1;  // a narrow glottal pulse
    double breath = noise();
    double voiced = t < 0.06 ? t / 0.06 : 1.0;
    double src = pulse * 2.5 * voiced + breath * (t < 0.07 ? 0.9 : 0.12);
    f1.Set(620 - 250 * k, 6);
    f2.Set(1850 + 450 * k, 9);
    f3.Set(2650, 10);
    float s = static_cast<float>(src);
    double v = f1(s) * 1.2 + f2(s) * 0.9 + f3(s) * 0.5;
    return static_cast<float>(std::tanh(v * 2.5) * Envelope(t, 0.03, length, 0.18) * 0.8);
  });
  return out;
}

// A pea whistle: a bright tone trilled by the pea (fast frequency and level flutter), with breath; a short blast
// and then a long one.
Buffer MakeWhistle() {
  Buffer out;
  Noise noise(0x3b1u);
  BandPass breathBp;
  breathBp.Set(3000, 2);
  double phase = 0;
  for (auto [at, len] : {std::pair{0.0, 0.22}, std::pair{0.32, 0.75}}) {
    Mix(out, at, len, [&, len](double t) {
      double trill = std::sin(2 * kPi * 27 * t);
      phase += (2850 + 70 * trill) / kRate;
      double tone = std::sin(2 * kPi * phase) + 0.12 * std::sin(4 * kPi * phase);
      double am = 0.75 + 0.25 * trill;
      return static_cast<float>((tone * am + breathBp(noise()) * 0.5) * Envelope(t, 0.015, len, 0.05) * 0.7);
    });
  }
  return out;
}

// A metal click: a few inharmonic ringing modes, struck.
void MetalClick(Buffer& out, double at, double level, double pitch, Noise& noise) {
  const double modes[] = {3100, 4730, 7290, 1850};
  const double decay[] = {70, 90, 120, 40};
  Mix(out, at, 0.08, [&](double t) {
    double v = noise() * std::exp(-t * 900) * 0.6;
    for (int m = 0; m < 4; ++m) v += std::sin(2 * kPi * modes[m] * pitch * t) * std::exp(-t * decay[m]) * 0.35;
    return static_cast<float>(v * level);
  });
}

// Handcuffs closing: the ratchet's teeth clicking past, quicker and quicker, then the lock's clack.
Buffer MakeHandcuffs() {
  Buffer out;
  Noise noise(0xc0ffu);
  double at = 0;
  for (int i = 0; i < 7; ++i) {
    MetalClick(out, at, 0.5 + 0.04 * i, 1.0 + 0.01 * (i % 3), noise);
    at += 0.055 - 0.005 * i;
  }
  MetalClick(out, at + 0.06, 1.0, 0.62, noise);
  Mix(out, at + 0.14, 0.15, [](double) { return 0.0f; });
  return out;
}

// Picking up a bag: the fabric swishes (a rising band of noise), the handle knocks, a soft thud of its weight.
Buffer MakeBagPickup() {
  Buffer out;
  Noise noise(0xba9u);
  BandPass bp;
  Mix(out, 0, 0.28, [&](double t) {
    bp.Set(700 + 2600 * t / 0.28, 1.4);
    return bp(noise()) * static_cast<float>(std::sin(kPi * t / 0.28)) * 0.8f;
  });
  OnePole lp;
  lp.Set(200);
  Mix(out, 0.02, 0.12, [&](double t) { return lp(noise()) * Hit(t, 0.003, 35) * 3.0f; });
  Mix(out, 0.2, 0.05, [](double t) {
    return static_cast<float>(std::sin(2 * kPi * 900 * t) * std::exp(-t * 90) * 0.35);  // the handle's knock
  });
  return out;
}

// A pop-up opening: a quick rising blip.
Buffer MakePop() {
  Buffer out;
  double phase = 0;
  Mix(out, 0, 0.09, [&](double t) {
    phase += (380 * std::pow(3.0, std::min(1.0, t / 0.06))) / kRate;
    return static_cast<float>((std::sin(2 * kPi * phase) + 0.2 * std::sin(4 * kPi * phase)) * Hit(t, 0.003, 40));
  });
  return out;
}

// A mallet note: a warm fundamental and a bright fourth partial that dies fast (a marimba-like bar).
void Mallet(Buffer& out, double at, int note, double length, double level) {
  double hz = NoteHz(note);
  Mix(out, at, length, [=](double t) {
    double v =
        std::sin(2 * kPi * hz * t) * std::exp(-t * 4.5) + 0.35 * std::sin(2 * kPi * hz * 4 * t) * std::exp(-t * 30);
    return static_cast<float>(v * level * (t < 0.002 ? t / 0.002 : 1.0) * Envelope(t, 0, length, 0.05));
  });
}

// The score tally's jingle: up a major arpeggio, a bright octave at the top.
Buffer MakeResultJingle() {
  Buffer out;
  const int notes[] = {67, 72, 76, 79, 84};
  for (int i = 0; i < 5; ++i) Mallet(out, i * 0.085, notes[i], i == 4 ? 0.8 : 0.4, i == 4 ? 0.5 : 0.4);
  Mallet(out, 0.34, 76, 0.8, 0.25);
  return out;
}

// --- Ambience --------------------------------------------------------------------------------------------------

struct Stereo {
  Buffer l, r;
  explicit Stereo(size_t n) : l(n, 0.0f), r(n, 0.0f) {}
  size_t size() const { return l.size(); }
  void Add(size_t i, float v, float pan) {  // pan -1..1, equal power
    double a = (pan + 1) * kPi / 4;
    if (i < l.size()) l[i] += static_cast<float>(v * std::cos(a)), r[i] += static_cast<float>(v * std::sin(a));
  }
};

// A frequency near `hz` that completes a whole number of cycles in `seconds`, so that a steady tone loops
// without a seam.
double LoopHz(double hz, double seconds) { return std::max(1.0, std::round(hz * seconds)) / seconds; }

// A small stereo room: four damped combs and two all-passes a side (different lengths on each side).
void Reverb(Stereo& s, double mix, double size) {
  auto side = [&](Buffer& x, int offset) {
    const int combs[] = {1116, 1188, 1277, 1356};
    const int allpasses[] = {556, 441};
    Buffer wet(x.size(), 0.0f);
    for (int d : combs) {
      size_t len = static_cast<size_t>((d + offset) * size);
      Buffer line(len, 0.0f);
      double damp = 0, fb = 0.8;
      for (size_t i = 0, p = 0; i < x.size(); ++i, p = (p + 1) % len) {
        double y = line[p];
        damp = y * 0.7 + damp * 0.3;
        line[p] = static_cast<float>(x[i] * 0.015 + damp * fb);
        wet[i] += static_cast<float>(y);
      }
    }
    for (int d : allpasses) {
      size_t len = static_cast<size_t>((d + offset) * size);
      Buffer line(len, 0.0f);
      for (size_t i = 0, p = 0; i < x.size(); ++i, p = (p + 1) % len) {
        float b = line[p];
        line[p] = wet[i] + b * 0.5f;
        wet[i] = b - wet[i];
      }
    }
    for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(x[i] * (1 - mix) + wet[i] * mix * 4);
  };
  side(s.l, 0);
  side(s.r, 23);
}

// Makes `s` loop over its first `loop` frames: the `fade` frames after the loop are crossfaded (equal power, for
// material that does not repeat) into its start, so that the last frame runs on into the first.
Clip Loop(const Stereo& s, size_t loop, size_t fade) {
  Clip c;
  c.rate = kRate;
  c.channels = 2;
  c.samples.resize(loop * 2);
  for (size_t i = 0; i < loop; ++i) {
    float l = s.l[i], r = s.r[i];
    if (i < fade && loop + i < s.size()) {
      double w = static_cast<double>(i) / static_cast<double>(fade) * kPi / 2;
      float in = static_cast<float>(std::sin(w)), outW = static_cast<float>(std::cos(w));
      l = l * in + s.l[loop + i] * outW;
      r = r * in + s.r[loop + i] * outW;
    }
    c.samples[2 * i] = l, c.samples[2 * i + 1] = r;
  }
  return c;
}

// A slowly wandering value in 0..1 (smoothed random steps), for gusts, syllables and drifting pitches.
struct Drift {
  Noise noise;
  double value = 0.5, target = 0.5, rate;
  Drift(uint32_t seed, double perSecond) : noise(seed), rate(perSecond / kRate) {}
  double operator()() {
    if (noise.Uniform(0, 1) < rate) target = noise.Uniform(0, 1);
    value += (target - value) * rate * 2;
    return value;
  }
};

constexpr double kAmbienceSeconds = 30, kFadeSeconds = 1.5;

// The terminal hall: a dozen distant talkers (breathy noise through wandering vowel formants, in syllables),
// heels on the floor, all in a big reverberant room; once a loop, the three-note chime and a muffled announcer.
Clip MakeHall() {
  const size_t n = Samples(kAmbienceSeconds + kFadeSeconds);
  Stereo s(n);
  for (int v = 0; v < 12; ++v) {
    Pink src(0x100u + static_cast<uint32_t>(v));
    Drift syll(0x200u + static_cast<uint32_t>(v), 5), vowel(0x300u + static_cast<uint32_t>(v), 3);
    BandPass f1, f2;
    float pan = -0.9f + 1.8f * static_cast<float>(v) / 11.0f;
    double level = 0.25 + 0.1 * (v % 3);
    for (size_t i = 0; i < n; ++i) {
      double w = vowel();
      if (i % 64 == 0) f1.Set(350 + 450 * w, 4), f2.Set(1100 + 1100 * (1 - w), 6);
      double a = syll();
      float x = src();
      double talk = (f1(x) + 0.6 * f2(x)) * std::max(0.0, a - 0.35) * level * 3;
      s.Add(i, static_cast<float>(talk), pan);
    }
  }
  Noise heels(0x4ee1u);
  for (double t = 0.3; t < kAmbienceSeconds + kFadeSeconds - 0.1; t += heels.Uniform(0.18, 0.7)) {
    size_t at = Samples(t);
    float pan = heels(), level = heels.Uniform(0.04f, 0.12f);
    BandPass bp;
    bp.Set(heels.Uniform(1800, 3200), 3);
    for (size_t i = 0; i < Samples(0.03); ++i)
      s.Add(at + i, bp(heels()) * Hit(static_cast<double>(i) / kRate, 0.001, 120) * level * 4, pan);
  }
  // The chime: three bell notes falling, then the announcer (a voice through a band-limited speaker).
  const int chime[] = {79, 76, 72};
  for (int k = 0; k < 3; ++k) {
    double hz = NoteHz(chime[k]), at = 8.0 + k * 0.55;
    for (size_t i = 0; i < Samples(2.2); ++i) {
      double t = static_cast<double>(i) / kRate;
      double bell = (std::sin(2 * kPi * hz * t) + 0.25 * std::sin(2 * kPi * hz * 2.76 * t) * std::exp(-t * 3)) *
                    std::exp(-t * 2.2) * (t < 0.004 ? t / 0.004 : 1.0) * Envelope(t, 0, 2.2, 0.2);
      s.Add(Samples(at) + i, static_cast<float>(bell * 0.35), 0.1f);
    }
  }
  {
    Noise breath(0xa11u);
    Drift syll(0xa12u, 7), vowel(0xa13u, 4);
    BandPass f1, f2, speaker;
    speaker.Set(1200, 0.7);
    double phase = 0;
    const double from = 10.2, length = 5.5;
    Buffer voiceOut(Samples(length), 0.0f);
    for (size_t i = 0; i < Samples(length); ++i) {
      double t = static_cast<double>(i) / kRate;
      double w = vowel();
      if (i % 64 == 0) f1.Set(400 + 400 * w, 5), f2.Set(1200 + 900 * (1 - w), 7);
      phase += (125 + 25 * std::sin(2 * kPi * 0.4 * t) + 12 * vowel()) / kRate;
      double pulse = std::pow(0.5 + 0.5 * std::cos(2 * kPi * phase), 6) + breath() * 0.05;
      float x = static_cast<float>(pulse);
      double voice = (f1(x) + 0.7 * f2(x)) * std::max(0.0, syll() - 0.3) * 2.5;
      voiceOut[i] = speaker(static_cast<float>(voice)) * Envelope(t, 0.2, length, 0.4);
    }
    // The announcer over the crowd: 4 dB above the murmur's level where it speaks.
    double crowd = 0, spoken = 0;
    for (size_t i = 0; i < voiceOut.size(); ++i) {
      size_t at = Samples(from) + i;
      crowd += s.l[at] * s.l[at] + s.r[at] * s.r[at];
      spoken += 2.0 * voiceOut[i] * voiceOut[i];
    }
    float gain = spoken > 0 ? static_cast<float>(std::sqrt(crowd / spoken) * 1.6) : 0.0f;
    for (size_t i = 0; i < voiceOut.size(); ++i) s.Add(Samples(from) + i, voiceOut[i] * gain * 1.41f, 0.05f);
  }
  Reverb(s, 0.45, 1.6);
  return Loop(s, Samples(kAmbienceSeconds), Samples(kFadeSeconds));
}

// The apron: two jets idling (a low rumble, the fan's buzz, the turbine's whine), one aircraft taxiing past from
// left to right, and wind in gusts.
Clip MakeApron() {
  const double loopSeconds = kAmbienceSeconds;
  const size_t n = Samples(loopSeconds + kFadeSeconds);
  Stereo s(n);
  Noise white(0xa9u);
  Pink rumbleSrc(0xaau), rumbleSrc2(0xaeu);  // one engine left of the listener, one right
  OnePole rumbleL, rumbleR;
  rumbleL.Set(120), rumbleR.Set(140);
  Drift gust(0xabu, 0.4), gust2(0xacu, 0.5);
  BandPass windL, windR;
  const double whine1 = LoopHz(3150, loopSeconds), whine2 = LoopHz(4420, loopSeconds), fan = LoopHz(178, loopSeconds);
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    float a = rumbleL(rumbleSrc()) * 2.2f, b = rumbleR(rumbleSrc2()) * 2.2f;
    s.l[i] += a * 0.85f + b * 0.35f;
    s.r[i] += b * 0.85f + a * 0.35f;
    double fanBuzz = 0;
    for (int h = 1; h <= 5; ++h) fanBuzz += std::sin(2 * kPi * fan * h * t + h) / h;
    s.Add(i, static_cast<float>(fanBuzz * 0.02), -0.5f);
    s.Add(i, static_cast<float>(std::sin(2 * kPi * whine1 * t) * 0.012), -0.6f);
    s.Add(i, static_cast<float>(std::sin(2 * kPi * whine2 * t) * 0.008), 0.7f);
    double g = gust(), g2 = gust2();
    if (i % 64 == 0) windL.Set(300 + 500 * g, 0.8), windR.Set(300 + 500 * g2, 0.8);
    s.l[i] += windL(white()) * static_cast<float>(0.05 + 0.25 * g * g);
    s.r[i] += windR(white()) * static_cast<float>(0.05 + 0.25 * g2 * g2);
  }
  // The taxiing aircraft: louder and brighter as it passes, its whine dipping as it goes by (the Doppler shift).
  {
    Pink src(0xadu);
    BandPass body;
    double phase = 0;
    const double from = 9, length = 14;
    for (size_t i = 0; i < Samples(length); ++i) {
      double t = static_cast<double>(i) / kRate, k = t / length;
      double near = std::exp(-std::pow((k - 0.5) * 5, 2));
      if (i % 64 == 0) body.Set(400 + 900 * near, 0.9);
      phase += 2600 * (1.04 - 0.08 * k) / kRate;
      double v = body(src()) * 1.5 + std::sin(2 * kPi * phase) * 0.05 * near;
      s.Add(Samples(from) + i, static_cast<float>(v * (0.1 + 0.9 * near) * Envelope(t, 1, length, 1)),
            static_cast<float>(-0.9 + 1.8 * k));
    }
  }
  return Loop(s, Samples(loopSeconds), Samples(kFadeSeconds));
}

// The cabin: the air system's soft roar, the engines' drone beating slowly between the sides, and a seat-belt
// chime.
Clip MakeCabin() {
  const double loopSeconds = 24;
  const size_t n = Samples(loopSeconds + kFadeSeconds);
  Stereo s(n);
  Pink airL(0xcau), airR(0xcbu);
  OnePole lpL, lpR, lpL2, lpR2;
  lpL.Set(500), lpR.Set(520), lpL2.Set(900), lpR2.Set(900);
  const double droneL = LoopHz(115, loopSeconds), droneR = LoopHz(115.5, loopSeconds);
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    s.l[i] += lpL2(lpL(airL())) * 1.6f;
    s.r[i] += lpR2(lpR(airR())) * 1.6f;
    double dl = 0, dr = 0;
    for (int h = 1; h <= 4; ++h) {
      dl += std::sin(2 * kPi * droneL * h * t) / (h * h);
      dr += std::sin(2 * kPi * droneR * h * t + 0.5 * h) / (h * h);
    }
    s.l[i] += static_cast<float>(dl * 0.03);
    s.r[i] += static_cast<float>(dr * 0.03);
  }
  for (int k = 0; k < 2; ++k) {
    double hz = k == 0 ? NoteHz(81) : NoteHz(76);
    for (size_t i = 0; i < Samples(1.6); ++i) {
      double t = static_cast<double>(i) / kRate;
      double v =
          std::sin(2 * kPi * hz * t) * std::exp(-t * 3) * (t < 0.003 ? t / 0.003 : 1.0) * Envelope(t, 0, 1.6, 0.2);
      s.Add(Samples(11.0 + k * 0.6) + i, static_cast<float>(v * 0.12), 0.3f);
    }
  }
  Reverb(s, 0.15, 0.6);
  return Loop(s, Samples(loopSeconds), Samples(kFadeSeconds));
}

// --- Output ----------------------------------------------------------------------------------------------------

// The loudness each effect is written at (LUFS over at least 400 ms, the true peak held under -1.5 dBFS): the
// calls that must cut through the music (-18 LUFS) above it, the detector's and the officer's signals near it,
// the handling sounds under it, footsteps and the UI well under (they come often, and many at once).
struct Effect {
  std::string name;
  Buffer samples;
  double lufs;
};

Clip Mono(const Buffer& b) {
  Clip c;
  c.rate = kRate;
  c.channels = 1;
  c.samples = b;
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: synth_clips OUTPUT_DIR\n");
    return 2;
  }
  std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // In the catalogue's order: the all-round shepherd, the lean Malinois (same frame, lighter: higher and
  // snappier), the big black-and-rust, the largest husky (lowest, longest, growling).
  const BarkVoice dogs[] = {
      {520, 260, 900, 1700, 0.32, 0.0, 0xb0u},
      {610, 320, 1020, 1900, 0.26, 0.0, 0xb1u},
      {430, 215, 760, 1450, 0.38, 0.25, 0xb2u},
      {380, 185, 690, 1330, 0.44, 0.35, 0xb3u},
  };
  std::vector<Effect> effects;
  for (int d = 0; d < 4; ++d) effects.push_back({"dog_bark_" + std::to_string(d), MakeBark(dogs[d]), -14});
  effects.push_back({"dog_bark", MakeBark(dogs[0]), -14});
  const std::pair<const char*, Floor> floors[] = {
      {"tiles", Floor::Tiles}, {"carpet", Floor::Carpet}, {"concrete", Floor::Concrete}, {"grass", Floor::Grass}};
  for (auto [name, floor] : floors)
    for (int v = 0; v < 3; ++v)
      effects.push_back({std::string("step_") + name + "_" + std::to_string(v), MakeStep(floor, v), -30});
  effects.push_back({"metal_beep", MakeBeep(), -13});
  effects.push_back({"detector_alarm", MakeDetectorAlarm(), -15});
  effects.push_back({"suspect_shout", MakeShout(), -14});
  effects.push_back({"officer_whistle", MakeWhistle(), -16});
  effects.push_back({"handcuffs", MakeHandcuffs(), -19});
  effects.push_back({"bag_pickup", MakeBagPickup(), -22});
  effects.push_back({"button_click", MakeClick(), -28});
  effects.push_back({"ui_pop", MakePop(), -26});
  effects.push_back({"result_jingle", MakeResultJingle(), -19});
  for (auto& e : effects) {
    // Measured like a meter reads a short sound: over at least one 400 ms block (the silence after it counts).
    Clip c = Mono(e.samples);
    const size_t frames = c.frames();
    c.samples.resize(std::max(frames, Samples(0.4) + 1), 0.0f);
    k9::sound::NormaliseLoudness(c, e.lufs, -1.5);
    c.samples.resize(frames);
    auto file = dir / (e.name + ".wav");
    if (!k9::sound::WriteWav(file, c)) {
      std::fprintf(stderr, "synth_clips: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  // Beds sit well under the music (-18 LUFS): the room is heard, not listened to.
  const double kAmbienceLufs = -26;
  std::pair<const char*, std::function<Clip()>> beds[] = {
      {"ambience_hall", MakeHall}, {"ambience_apron", MakeApron}, {"ambience_cabin", MakeCabin}};
  for (auto& [name, make] : beds) {
    Clip c = make();
    k9::sound::NormaliseLoudness(c, kAmbienceLufs, -1.5);
    auto file = dir / (std::string(name) + ".ogg");
    std::filesystem::remove(dir / (std::string(name) + ".wav"), ec);  // an older build's would be found first
    if (!k9::sound::WriteOgg(file, c, 0.4f)) {
      std::fprintf(stderr, "synth_clips: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}
