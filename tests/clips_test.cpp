// The sound clips the build makes: the loudness meter against signals whose loudness is known, every clip the game
// plays is there and sounds, the loops have no click at their seam, the levels are on target, the scores are
// read (and a faulty one is refused where it is wrong), and the clip loader gives an Ogg clip its length without
// a sound device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "music/score.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "sound/clip_io.h"
#include "sound/loudness.h"

namespace k9 {
namespace {

using sound::Clip;
constexpr double kPi = 3.14159265358979323846;

// A sine of `hz` at `dbfs` peak for `seconds`, in `channels` identical channels.
Clip Sine(double hz, double dbfs, double seconds, int channels, double phase = 0) {
  Clip c;
  c.channels = channels;
  size_t n = static_cast<size_t>(seconds * c.rate);
  double a = std::pow(10.0, dbfs / 20);
  for (size_t i = 0; i < n; ++i)
    for (int k = 0; k < channels; ++k)
      c.samples.push_back(static_cast<float>(a * std::sin(2 * kPi * hz * static_cast<double>(i) / c.rate + phase)));
  return c;
}
Clip Join(std::initializer_list<Clip> parts) {
  Clip out = *parts.begin();
  out.samples.clear();
  for (const Clip& p : parts) out.samples.insert(out.samples.end(), p.samples.begin(), p.samples.end());
  return out;
}

TEST(LoudnessMeter, ReadsKnownSignalsAsTheRecommendationSays) {
  // A 1 kHz sine at -20 dBFS in one channel reads -23.0 LUFS (0 dBFS in one channel is -3.01); the same in both
  // channels adds 3 dB. The gated cases: quiet parts under the relative gate do not pull the figure down.
  struct Case {
    const char* what;
    Clip clip;
    double lufs;
  } cases[] = {
      {"mono 1 kHz at -20 dBFS", Sine(1000, -20, 5, 1), -23.0},
      {"stereo 1 kHz at -20 dBFS", Sine(1000, -20, 5, 2), -20.0},
      {"stereo 1 kHz at -23 dBFS", Sine(1000, -23, 5, 2), -23.0},
      {"stereo 1 kHz at -33 dBFS", Sine(1000, -33, 5, 2), -33.0},
      {"-36, -23, -36 dBFS (3, 20, 3 s)", Join({Sine(1000, -36, 3, 2), Sine(1000, -23, 20, 2), Sine(1000, -36, 3, 2)}),
       -23.0},
      {"-72, -36, -23, -36, -72 dBFS",
       Join({Sine(1000, -72, 3, 2), Sine(1000, -36, 3, 2), Sine(1000, -23, 20, 2), Sine(1000, -36, 3, 2),
             Sine(1000, -72, 3, 2)}),
       -23.0},
  };
  for (const auto& c : cases) EXPECT_NEAR(sound::IntegratedLoudness(c.clip), c.lufs, 0.1) << c.what;
  // 10 kHz is lifted by the high shelf (about +4 dB), 25 Hz cut by the high pass.
  EXPECT_GT(sound::IntegratedLoudness(Sine(10000, -20, 5, 1)), -23.0 + 3.0);
  EXPECT_LT(sound::IntegratedLoudness(Sine(25, -20, 5, 1)), -23.0 - 3.0);
  // Silence and a clip shorter than one block have no loudness.
  EXPECT_LE(sound::IntegratedLoudness(Sine(1000, -100, 5, 2)), -70);
  EXPECT_LE(sound::IntegratedLoudness(Sine(1000, -20, 0.3, 2)), -70);
}

TEST(LoudnessMeter, TruePeakFindsPeaksBetweenSamplesAndNormalisingHoldsTheCeiling) {
  // A quarter-rate sine sampled 45° off its crest: every sample is at 0.707 of the peak (-3 dB), the true peak
  // between them is the sine's own.
  Clip offCrest = Sine(44100 / 4.0, -6, 1, 2, kPi / 4);
  EXPECT_NEAR(sound::SamplePeakDb(offCrest), -9.01, 0.05);
  EXPECT_NEAR(sound::TruePeakDb(offCrest), -6.0, 0.25);
  // Loud clicks over a quiet tone: brought to -18 LUFS, the clicks would go far over the ceiling; the limiter
  // holds them under it and the loudness still lands on the target.
  Clip spiky = Sine(220, -30, 8, 2);
  for (size_t i = 0; i < spiky.frames(); i += 11025)
    for (size_t k = 0; k < 400; ++k) spiky.samples[std::min(spiky.samples.size() - 1, i * 2 + k)] *= 30;
  sound::NormaliseLoudness(spiky, -18, -1.5);
  EXPECT_NEAR(sound::IntegratedLoudness(spiky), -18, 0.3);
  EXPECT_LE(sound::TruePeakDb(spiky), -1.5);
  Clip beep = Sine(1000, -30, 0.2, 1);
  sound::NormalisePeak(beep, -3);
  EXPECT_NEAR(sound::TruePeakDb(beep), -3, 0.01);
}

// --- The clips --------------------------------------------------------------------------------------------------

enum class Kind { Music, Stinger, Ambience, Effect };
struct ClipSpec {
  std::string name;
  Kind kind;
};

// Every clip the game may ask for by name.
std::vector<ClipSpec> Contract() {
  std::vector<ClipSpec> out = {
      {"menu_music", Kind::Music},        {"mission_music", Kind::Music},    {"mission_tense", Kind::Music},
      {"success", Kind::Stinger},         {"failure", Kind::Stinger},        {"boot_sting", Kind::Stinger},
      {"menu_intro", Kind::Stinger},      {"ambience_hall", Kind::Ambience}, {"ambience_apron", Kind::Ambience},
      {"ambience_cabin", Kind::Ambience}, {"dog_bark", Kind::Effect},        {"metal_beep", Kind::Effect},
      {"detector_alarm", Kind::Effect},   {"suspect_shout", Kind::Effect},   {"officer_whistle", Kind::Effect},
      {"handcuffs", Kind::Effect},        {"bag_pickup", Kind::Effect},      {"button_click", Kind::Effect},
      {"ui_pop", Kind::Effect},           {"result_jingle", Kind::Effect},
  };
  for (int d = 0; d < 4; ++d) out.push_back({"dog_bark_" + std::to_string(d), Kind::Effect});
  for (const char* floor : {"tiles", "carpet", "concrete", "grass"})
    for (int v = 0; v < 3; ++v) out.push_back({std::string("step_") + floor + "_" + std::to_string(v), Kind::Effect});
  return out;
}

// Each clip decoded once for all the tests (the music is long).
const Clip& Decoded(const std::string& name) {
  static std::map<std::string, Clip> cache;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  std::filesystem::path dir = Audio::ClipDir();
  std::optional<Clip> c;
  for (const char* ext : {".wav", ".ogg"})
    if (std::filesystem::exists(dir / (name + ext))) c = sound::ReadClip(dir / (name + ext));
  return cache[name] = c.value_or(Clip{});
}

double RmsDb(const Clip& c, size_t from, size_t to) {
  const size_t ch = static_cast<size_t>(c.channels);
  double sum = 0;
  to = std::min(to, c.frames());
  for (size_t i = from * ch; i < to * ch; ++i) sum += static_cast<double>(c.samples[i]) * c.samples[i];
  return to > from ? 10 * std::log10(sum / static_cast<double>((to - from) * ch) + 1e-20) : -200;
}

TEST(Clips, EveryClipOfTheGameIsThereAndSounds) {
  for (const ClipSpec& want : Contract()) {
    const Clip& c = Decoded(want.name);
    ASSERT_GT(c.frames(), 0u) << want.name << " is missing or unreadable in " << Audio::ClipDir();
    EXPECT_EQ(c.rate, 44100) << want.name;
    // Sound in it, not a few stray samples: a tenth of a second at least is above -40 dBFS.
    size_t loud = 0, win = 441;
    for (size_t i = 0; i + win <= c.frames(); i += win)
      if (RmsDb(c, i, i + win) > -40) loud += win;
    EXPECT_GE(static_cast<double>(loud) / c.rate, std::min(0.1, c.seconds() * 0.5)) << want.name << " is silent";
    if (want.kind == Kind::Music) {
      EXPECT_GE(c.seconds(), 90.0) << want.name << " repeats too soon";
    }
    if (want.kind == Kind::Music || want.kind == Kind::Ambience || want.kind == Kind::Stinger) {
      EXPECT_EQ(c.channels, 2) << want.name << " should be stereo";
    }
    if (want.kind == Kind::Ambience) {
      EXPECT_GE(c.seconds(), 20.0) << want.name;
    }
    if (want.kind == Kind::Effect) {
      EXPECT_LE(c.seconds(), 2.0) << want.name << " is long for an effect";
    }
    if (c.channels == 2) {  // real stereo: the sides differ
      double diff = 0, sum = 0;
      for (size_t i = 0; i < c.frames(); ++i) {
        double l = c.samples[2 * i], r = c.samples[2 * i + 1];
        diff += (l - r) * (l - r), sum += (l + r) * (l + r);
      }
      EXPECT_GT(diff, sum * 0.01) << want.name << " is mono in two channels";
    }
  }
  // Each dog barks in its own voice, the bigger ones lower: the brightness falls from the lean second dog to the
  // largest.
  auto brightness = [](const Clip& c) {  // zero crossings a second over the loud first half
    double crossings = 0;
    for (size_t i = 1; i < c.frames() / 2; ++i)
      if ((c.samples[i] >= 0) != (c.samples[i - 1] >= 0)) crossings += 1;
    return crossings / 2 / (static_cast<double>(c.frames() / 2) / c.rate);
  };
  double bright[4];
  for (int d = 0; d < 4; ++d) bright[d] = brightness(Decoded("dog_bark_" + std::to_string(d)));
  EXPECT_GT(bright[1], bright[0]);
  EXPECT_GT(bright[0], bright[2]);
  EXPECT_GT(bright[2], bright[3]);
  EXPECT_EQ(Decoded("dog_bark").samples, Decoded("dog_bark_0").samples) << "dog_bark is the first dog's bark";
  std::set<std::vector<float>> steps;
  for (const char* floor : {"tiles", "carpet", "concrete", "grass"})
    for (int v = 0; v < 3; ++v) steps.insert(Decoded(std::string("step_") + floor + "_" + std::to_string(v)).samples);
  EXPECT_EQ(steps.size(), 12u) << "every footstep differs";
}

// Whether every channel runs on from the last frame to the first: the step across the seam against the steps of
// the 5 ms either side of it (the codec's own noise is in both); a click is a step far out of their range.
bool SeamIsClean(const Clip& c, std::string& why) {
  const size_t ch = static_cast<size_t>(c.channels), n = c.frames();
  for (size_t k = 0; k < ch; ++k) {
    auto at = [&](size_t i) { return static_cast<double>(c.samples[i * ch + k]); };
    double local = 0;
    for (size_t i = 1; i < 221; ++i)
      local = std::max({local, std::abs(at(i) - at(i - 1)), std::abs(at(n - i) - at(n - i - 1))});
    double seam = std::abs(at(0) - at(n - 1));
    if (seam > 1.5 * local) {
      why = "channel " + std::to_string(k) + ": a step of " + std::to_string(seam) + " at the seam, at most " +
            std::to_string(local) + " near it";
      return false;
    }
  }
  return true;
}

TEST(Clips, LoopsRunOnAcrossTheirSeamWithoutAClick) {
  for (const ClipSpec& want : Contract()) {
    if (want.kind != Kind::Music && want.kind != Kind::Ambience) continue;
    const Clip& c = Decoded(want.name);
    ASSERT_GT(c.frames(), 44100u) << want.name;
    std::string why;
    EXPECT_TRUE(SeamIsClean(c, why)) << want.name << " " << why;
    // The same loop with a click of -12 dBFS at its seam (its last 20 ms lifted by 0.25) is caught.
    Clip click = c;
    for (size_t i = click.samples.size() - 882 * static_cast<size_t>(c.channels); i < click.samples.size(); ++i)
      click.samples[i] += 0.25f;
    EXPECT_FALSE(SeamIsClean(click, why)) << want.name << " with a click still looks seamless";
    // A bed is steady: no drop or swell at its seam either (the last and first 50 ms within 6 dB). Music may
    // well land on a loud downbeat after a quiet sixteenth, so only its samples must run on.
    const size_t n = c.frames(), w = 2205;
    if (want.kind == Kind::Ambience) {
      EXPECT_NEAR(RmsDb(c, n - w, n), RmsDb(c, 0, w), 6.0) << want.name;
    }
  }
}

TEST(Clips, MusicAndAmbienceAreOnTheirLoudnessAndNoClipPeaksOverMinusOneDb) {
  for (const ClipSpec& want : Contract()) {
    const Clip& c = Decoded(want.name);
    ASSERT_GT(c.frames(), 0u) << want.name;
    EXPECT_LE(sound::TruePeakDb(c), -1.0) << want.name;
    double lufs = sound::IntegratedLoudness(c);
    if (want.kind == Kind::Music) {
      EXPECT_NEAR(lufs, -18, 0.5) << want.name;
    }
    if (want.kind == Kind::Stinger) {
      EXPECT_NEAR(lufs, -18, 1.0) << want.name;
    }
    if (want.kind == Kind::Ambience) {
      EXPECT_NEAR(lufs, -26, 0.5) << want.name;
    }
  }
}

// --- The scores -------------------------------------------------------------------------------------------------

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Scores, TheLoopingCuesAreComposedInSectionsWithTuneBassAndDrums) {
  for (const char* name : {"menu_music", "mission_music", "mission_tense"}) {
    std::string error;
    auto score = music::ParseScore(
        ReadText(std::filesystem::path(K9_SOURCE_DIR) / "tools/music" / (std::string(name) + ".score")), error);
    ASSERT_TRUE(score) << name << ": " << error;
    EXPECT_TRUE(score->loop) << name;
    EXPECT_GE(score->length, 90.0) << name;
    // At least four different sections, the form going back to none straight away.
    std::set<std::string> distinct;
    for (auto& [section, start] : score->sections) distinct.insert(section);
    EXPECT_GE(distinct.size(), 4u) << name;
    // The notes: a drum channel, a bass line (below C3), a tune (above C5), and many different pitches.
    std::set<int> pitches;
    bool drums = false, bass = false, tune = false;
    for (const auto& e : score->events) {
      if (e.kind != music::Event::NoteOn) continue;
      if (e.channel == 9) {
        drums = true;
        continue;
      }
      pitches.insert(e.a);
      bass |= e.a < 48;
      tune |= e.a >= 72;
    }
    EXPECT_TRUE(drums && bass && tune) << name;
    EXPECT_GE(pitches.size(), 20u) << name;
  }
}

TEST(Scores, AFaultyScoreIsRefusedWithTheLineThatIsWrong) {
  const std::string head = "tempo 120\npart lead program 0\n";
  struct Case {
    std::string body;
    std::string error;  // what the message must say
  } cases[] = {
      {"section A 1\nchords C\nlead notes c5:4 d5:4 e5:6\nform A\n", "line 5"},       // a bar of 14
      {"section A 2\nchords C | G\nlead notes c5:16 | d5:8\nform A\n", "line 5"},     // a short section
      {"section A 1\nchords C\nlead notes c5:10 d5:10\nform A\n", "across the bar"},  // over the bar line
      {"section A 1\nchords Cxyz\nform A\n", "not a chord"},                          // no such chord
      {"section A 1\nchords C\nlead notes h5:16\nform A\n", "not a note"},            // no such note
      {"section A 2\nchords C\nform A\n", "1 bars of chords"},                        // chords ≠ bars
      {"section A 1\nchords C\nform B\n", "no section \"B\""},                        // form names no section
      {"section A 1\nchords C\nbass notes c2:16\nform A\n", "cannot read"},           // no part "bass"
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(music::ParseScore(head + c.body, error)) << c.body;
    EXPECT_NE(error.find(c.error), std::string::npos) << "got \"" << error << "\" for\n" << c.body;
  }
  // And a good one: a held C major chord and a tied tune, at the tempo asked.
  std::string error;
  auto ok = music::ParseScore(head +
                                  "part pad program 48\nsection A 2\nchords C | G7\nlead notes c5:8~ c5:8 | b4:16\n"
                                  "pad chords 4\nform A\n",
                              error);
  ASSERT_TRUE(ok) << error;
  EXPECT_NEAR(ok->length, 4.0, 1e-9);  // two bars at 120 bpm
  std::vector<int> lead, pad;
  for (const auto& e : ok->events)
    if (e.kind == music::Event::NoteOn) (e.channel == 0 ? lead : pad).push_back(e.a);
  EXPECT_EQ(lead, (std::vector<int>{72, 71})) << "the tie makes one note";
  std::sort(pad.begin(), pad.end());  // a chord's notes are a few milliseconds apart, in any order
  EXPECT_EQ(pad, (std::vector<int>{60, 64, 67, 67, 71, 74, 77}));
  auto midi = music::ToMidiFile(*ok);
  ASSERT_GT(midi.size(), 22u);
  EXPECT_EQ(std::string(midi.begin(), midi.begin() + 4), "MThd");
}

TEST(Clips, WithoutASoundDeviceAnOggClipHasItsDecodedLength) {
  Engine engine;
  AudioSystem audio(engine, AudioSystemConfig{.openDevice = false});
  for (const char* name : {"menu_music", "ambience_cabin", "success"}) {
    ClipRef clip = Audio::GetClip(name);
    ASSERT_TRUE(clip) << name;
    EXPECT_NEAR(clip->length(), Decoded(name).seconds(), 1e-3) << name;
  }
}

}  // namespace
}  // namespace k9
