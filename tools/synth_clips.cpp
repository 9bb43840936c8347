// synth_clips: writes the game's sound clips as 16-bit mono WAV files, from nothing but maths, so that the
// build downloads no audio. Usage: synth_clips OUTPUT_DIR
//
//   menu_music     8 bars, C major, I-V-vi-IV, 112 bpm: soft pad chords, a walking bass, kick/snare/hat; loops
//   mission_music  8 bars, A minor, i-VI-III-VII, 136 bpm: pulsing bass in eighths, brighter lead stabs; loops
//   button_click   a 25 ms tick
//   dog_bark       a short noisy burst through two formants with a falling pitch ("woof")
//   metal_beep     two short sine tones (the detector's double beep)
//   failure        a descending "wah-wah-wah-waaah"
//   success        a rising major arpeggio with a held chord
// Every clip is deterministic (a fixed noise seed): the same build writes the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
using Buffer = std::vector<float>;

// Deterministic white noise in -1..1.
struct Noise {
  uint32_t state = 0x12345678u;
  float operator()() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
  }
};

// A resonant band-pass filter (constant peak gain), for formants and drum colour.
struct BandPass {
  double b0 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  void Set(double freq, double q) {
    double w = 2 * kPi * freq / kRate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
    b0 = alpha / a0, b2 = -alpha / a0, a1 = -2 * std::cos(w) / a0, a2 = (1 - alpha) / a0;
  }
  float operator()(float x) {
    double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return static_cast<float>(y);
  }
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

// A soft pad voice: a few detuned triangle-ish partials.
float Pad(double hz, double t) {
  double a =
      std::sin(2 * kPi * hz * t) + 0.3 * std::sin(2 * kPi * hz * 2.003 * t) + 0.15 * std::sin(2 * kPi * hz * 3.01 * t);
  return static_cast<float>(a / 1.45);
}

void Kick(Buffer& out, double at) {
  Mix(out, at, 0.3, [](double t) {
    double f = 50 + 100 * std::exp(-t * 30);
    return static_cast<float>(std::sin(2 * kPi * f * t) * std::exp(-t * 9) * 0.9);
  });
}

void Snare(Buffer& out, double at, Noise& noise) {
  BandPass bp;
  bp.Set(1800, 0.8);
  Mix(out, at, 0.2, [&](double t) {
    double tone = std::sin(2 * kPi * 190 * t) * std::exp(-t * 25);
    return static_cast<float>((bp(noise()) * 1.6 + tone * 0.4) * std::exp(-t * 18) * 0.5);
  });
}

void Hat(Buffer& out, double at, Noise& noise, float level) {
  BandPass bp;
  bp.Set(8000, 1.2);
  Mix(out, at, 0.05, [&](double t) { return static_cast<float>(bp(noise()) * std::exp(-t * 80) * level); });
}

struct Song {
  double bpm;
  std::vector<std::vector<int>> chords;  // midi notes of each bar's chord; the first is the root
  bool minor;
};

// Eight bars: pad chords, a bass line, drums. The tail of every note stays inside the loop so it loops cleanly.
Buffer MakeMusic(const Song& song, Noise& noise) {
  double beat = 60.0 / song.bpm, bar = 4 * beat;
  size_t bars = 8;
  Buffer out(Samples(bar * static_cast<double>(bars)), 0.0f);
  for (size_t b = 0; b < bars; ++b) {
    const auto& chord = song.chords[b % song.chords.size()];
    double t0 = static_cast<double>(b) * bar;
    for (int note : chord) {
      double hz = NoteHz(note);
      Mix(out, t0, bar, [&, hz](double t) { return Pad(hz, t) * Envelope(t, 0.08, bar, 0.12) * 0.10f; });
    }
    // Bass: root on the beat; the mission music pulses in eighths, the menu walks root-fifth-octave-fifth.
    int root = chord[0] - 24;
    int steps = song.minor ? 8 : 4;
    double step = bar / steps;
    for (int i = 0; i < steps; ++i) {
      int note =
          song.minor ? root + ((i % 4 == 3) ? 12 : 0) : root + std::vector<int>{0, 7, 12, 7}[static_cast<size_t>(i)];
      double hz = NoteHz(note);
      Mix(out, t0 + i * step, step * 0.9, [&, hz](double t) {
        double saw = 2 * (hz * t - std::floor(hz * t + 0.5));
        double sine = std::sin(2 * kPi * hz * t);
        return static_cast<float>((0.6 * sine + 0.25 * saw) * Envelope(t, 0.005, step * 0.9, 0.03) * 0.35);
      });
    }
    // Drums: kick on 1 and 3, snare on 2 and 4, hats on eighths (sixteenths in the mission's second half).
    for (int q = 0; q < 4; ++q) {
      double tq = t0 + q * beat;
      if (q % 2 == 0)
        Kick(out, tq);
      else
        Snare(out, tq, noise);
    }
    int hats = (song.minor && b >= 4) ? 16 : 8;
    for (int h = 0; h < hats; ++h) Hat(out, t0 + h * bar / hats, noise, h % 2 ? 0.12f : 0.2f);
    // The mission music adds a lead stab on the off-beats of every other bar.
    if (song.minor && b % 2 == 1)
      for (int s = 0; s < 4; ++s) {
        double hz = NoteHz(chord[static_cast<size_t>(s) % chord.size()] + 12);
        Mix(out, t0 + s * beat + beat / 2, beat * 0.3, [&, hz](double t) {
          double sq = std::sin(2 * kPi * hz * t) > 0 ? 1.0 : -1.0;
          return static_cast<float>(sq * Envelope(t, 0.004, beat * 0.3, 0.05) * 0.06);
        });
      }
  }
  out.resize(Samples(bar * static_cast<double>(bars)));  // drum tails past the end are cut for a clean loop
  return out;
}

Buffer MakeClick() {
  Buffer out;
  Mix(out, 0, 0.025, [](double t) {
    return static_cast<float>((std::sin(2 * kPi * 2200 * t) * 0.7 + std::sin(2 * kPi * 3400 * t) * 0.3) *
                              std::exp(-t * 220) * 0.8);
  });
  return out;
}

// A bark: a buzzy glottal source whose pitch falls from about 520 to 260 Hz, mixed with breath noise, shaped
// by two formants (an open "wo" that closes), with a sharp attack and a quick decay.
Buffer MakeBark(Noise& noise) {
  Buffer out;
  BandPass f1, f2;
  double phase = 0;
  const double length = 0.32;
  Mix(out, 0, length, [&](double t) {
    double k = t / length;
    double f0 = 520 - 260 * std::sqrt(k);
    phase += f0 / kRate;
    double saw = 2 * (phase - std::floor(phase + 0.5));
    double src = 0.7 * saw + 0.5 * noise();
    f1.Set(900 - 350 * k, 5);
    f2.Set(1700 - 500 * k, 7);
    double v = f1(static_cast<float>(src)) * 1.4 + f2(static_cast<float>(src)) * 0.8;
    double env = (t < 0.012 ? t / 0.012 : std::exp(-(t - 0.012) * 11)) * (1 - std::pow(k, 4));
    return static_cast<float>(std::tanh(v * 2.2) * env * 0.9);
  });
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

// Four falling trombone-like notes, the last one long with a wobble.
Buffer MakeFailure() {
  Buffer out;
  const int notes[] = {62, 61, 60, 59};
  for (int i = 0; i < 4; ++i) {
    double len = i == 3 ? 1.1 : 0.38;
    double hz = NoteHz(notes[i] - 12);
    Mix(out, i * 0.42, len, [=](double t) {
      double bend = i == 3 ? 1 + 0.02 * std::sin(2 * kPi * 5.5 * t) - 0.04 * t : 1 - 0.03 * t;
      double f = hz * bend;
      double v = std::sin(2 * kPi * f * t) + 0.5 * std::sin(2 * kPi * 2 * f * t) + 0.3 * std::sin(2 * kPi * 3 * f * t);
      return static_cast<float>(v / 1.8 * Envelope(t, 0.03, len, 0.15) * 0.6);
    });
  }
  return out;
}

// A rising arpeggio C-E-G-C, then the chord held, bright.
Buffer MakeSuccess() {
  Buffer out;
  const int notes[] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i) {
    double hz = NoteHz(notes[i]);
    Mix(out, i * 0.11, 0.3, [=](double t) {
      double v = std::sin(2 * kPi * hz * t) + 0.35 * std::sin(2 * kPi * 2 * hz * t);
      return static_cast<float>(v * std::exp(-t * 6) * 0.35);
    });
  }
  for (int n : {72, 76, 79, 84}) {
    double hz = NoteHz(n);
    Mix(out, 0.44, 1.0, [=](double t) {
      double v = std::sin(2 * kPi * hz * t) + 0.3 * std::sin(2 * kPi * 2 * hz * t);
      return static_cast<float>(v * Envelope(t, 0.01, 1.0, 0.6) * 0.12);
    });
  }
  return out;
}

bool WriteWav(const std::filesystem::path& file, const Buffer& samples) {
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::abs(s));
  float gain = peak > 0.95f ? 0.95f / peak : 1.0f;
  std::ofstream out(file, std::ios::binary);
  if (!out) return false;
  auto u32 = [&](uint32_t v) {
    out.put(char(v & 255)), out.put(char((v >> 8) & 255)), out.put(char((v >> 16) & 255)), out.put(char(v >> 24));
  };
  auto u16 = [&](uint16_t v) { out.put(char(v & 255)), out.put(char(v >> 8)); };
  uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
  out.write("RIFF", 4), u32(36 + bytes), out.write("WAVE", 4);
  out.write("fmt ", 4), u32(16), u16(1), u16(1), u32(kRate), u32(kRate * 2), u16(2), u16(16);
  out.write("data", 4), u32(bytes);
  for (float s : samples) {
    long v = std::lround(std::clamp(s * gain, -1.0f, 1.0f) * 32767.0f);
    u16(static_cast<uint16_t>(static_cast<int16_t>(v)));
  }
  return static_cast<bool>(out);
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
  Noise noise;
  Song menu{112, {{60, 64, 67}, {55, 59, 62, 67}, {57, 60, 64}, {53, 57, 60, 65}}, false};
  Song mission{136, {{57, 60, 64}, {53, 57, 60}, {48, 52, 55, 60}, {55, 59, 62}}, true};
  struct Out {
    const char* name;
    Buffer samples;
  } clips[] = {
      {"menu_music", MakeMusic(menu, noise)},
      {"mission_music", MakeMusic(mission, noise)},
      {"button_click", MakeClick()},
      {"dog_bark", MakeBark(noise)},
      {"metal_beep", MakeBeep()},
      {"failure", MakeFailure()},
      {"success", MakeSuccess()},
  };
  for (auto& c : clips) {
    auto file = dir / (std::string(c.name) + ".wav");
    if (!WriteWav(file, c.samples)) {
      std::fprintf(stderr, "synth_clips: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}
