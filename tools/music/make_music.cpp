// make_music: plays a score (tools/music/*.score) on FluidSynth with a General MIDI sound font and writes the
// clip as stereo Ogg Vorbis, loudness-normalised, and the score as a Standard MIDI file beside it (to listen to
// or inspect with any MIDI tool).
// Usage: make_music SOUNDFONT SCORE CLIP.ogg MIDI.mid [SCORE CLIP.ogg MIDI.mid...]
// (several scores in one run share the sound font, which takes a second or two to load; each plays on a
// synthesizer of its own, so a score sounds the same alone or in company)
//
// A looping score ("loop yes") is rendered with a few seconds more than its form; what sounds past the end (the
// last notes' release and the reverb) is added onto its start, which is what a player hears when the loop comes
// round, so the seam is continuous. A score that does not loop keeps its tail until it falls silent.
#include <fluidsynth.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "score.h"
#include "sound/clip_io.h"
#include "sound/loudness.h"

namespace {

constexpr int kRate = 44100;
constexpr double kTailSeconds = 5;
// Music sits at -18 LUFS: loud enough to carry, with room above it for barks and alerts.
constexpr double kMusicLufs = -18, kCeilingDb = -1.5;

void Quiet(int, const char*, void*) {}

}  // namespace

// Plays one score on a new synthesizer with `font` and writes its clip and its MIDI file; false (and a message) on
// a fault.
static bool Render(fluid_settings_t* settings, fluid_sfont_t* font, const char* scorePath, const char* clipPath,
                   const char* midiPath) {
  auto started = std::chrono::steady_clock::now();
  std::ifstream in(scorePath);
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  auto score = k9::music::ParseScore(text.str(), error);
  if (!in || !score) {
    std::fprintf(stderr, "%s: %s\n", scorePath, in ? error.c_str() : "cannot be read");
    return false;
  }
  auto midi = k9::music::ToMidiFile(*score);
  std::ofstream(midiPath, std::ios::binary)
      .write(reinterpret_cast<const char*>(midi.data()), static_cast<std::streamsize>(midi.size()));
  fluid_synth_t* synth = new_fluid_synth(settings);
  fluid_synth_add_sfont(synth, font);
  fluid_synth_set_reverb_group_roomsize(synth, -1, 0.7);
  fluid_synth_set_reverb_group_level(synth, -1, 0.8);
  const double lastEvent = score->events.empty() ? 0 : score->events.back().time;
  const size_t total = static_cast<size_t>((std::max(score->length, lastEvent) + kTailSeconds) * kRate);
  std::vector<float> left(total, 0.0f), right(total, 0.0f);
  size_t done = 0;
  auto renderTo = [&](size_t frame) {
    while (done < frame) {
      int n = static_cast<int>(std::min<size_t>(frame - done, 4096));
      fluid_synth_write_float(synth, n, left.data() + done, 0, 1, right.data() + done, 0, 1);
      done += static_cast<size_t>(n);
    }
  };
  for (const auto& e : score->events) {
    renderTo(std::min(total, static_cast<size_t>(std::lround(e.time * kRate))));
    switch (e.kind) {
      case k9::music::Event::NoteOn:
        fluid_synth_noteon(synth, e.channel, e.a, e.b);
        break;
      case k9::music::Event::NoteOff:
        fluid_synth_noteoff(synth, e.channel, e.a);
        break;
      case k9::music::Event::Program:
        fluid_synth_program_change(synth, e.channel, e.a);
        break;
      case k9::music::Event::Control:
        fluid_synth_cc(synth, e.channel, e.a, e.b);
        break;
    }
  }
  renderTo(total);
  fluid_synth_remove_sfont(synth, font);
  delete_fluid_synth(synth);

  k9::sound::Clip clip;
  clip.rate = kRate;
  clip.channels = 2;
  size_t frames = total;
  if (score->loop) {
    frames = static_cast<size_t>(std::lround(score->length * kRate));
    for (size_t i = frames; i < total; ++i) left[i % frames] += left[i], right[i % frames] += right[i];
  } else {
    // Down to where the tail has died away (-50 dB under the peak), with a short fade so that it ends on silence.
    float peak = 0;
    for (size_t i = 0; i < total; ++i) peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
    const float floor = peak * 3e-3f;
    while (frames > 0 && std::abs(left[frames - 1]) < floor && std::abs(right[frames - 1]) < floor) --frames;
    frames = std::min(total, frames + kRate / 20);
    const size_t fade = std::min<size_t>(frames, kRate / 10);
    for (size_t i = 0; i < fade; ++i) {
      float g = static_cast<float>(i) / static_cast<float>(fade);
      left[frames - 1 - i] *= g, right[frames - 1 - i] *= g;
    }
  }
  clip.samples.resize(frames * 2);
  for (size_t i = 0; i < frames; ++i) clip.samples[2 * i] = left[i], clip.samples[2 * i + 1] = right[i];
  const double played = k9::sound::IntegratedLoudness(clip);
  k9::sound::NormaliseLoudness(clip, kMusicLufs, kCeilingDb);
  // A WAV of the same name (from an older build) would be found first.
  std::error_code ec;
  std::filesystem::remove(std::filesystem::path(clipPath).replace_extension(".wav"), ec);
  if (!k9::sound::WriteOgg(clipPath, clip, 0.4f)) {
    std::fprintf(stderr, "make_music: cannot write %s\n", clipPath);
    return false;
  }
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%s: %d bars at %.0f bpm, %.1f s of music (played at %.1f LUFS) rendered in %.2f s\n", clipPath,
              score->bars, score->tempo, clip.seconds(), played, took);
  return true;
}

int main(int argc, char** argv) {
  if (argc < 5 || (argc - 2) % 3 != 0) {
    std::fprintf(stderr, "usage: make_music SOUNDFONT SCORE CLIP.ogg MIDI.mid [SCORE CLIP.ogg MIDI.mid...]\n");
    return 2;
  }
  for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) fluid_set_log_function(level, Quiet, nullptr);
  fluid_settings_t* settings = new_fluid_settings();
  fluid_settings_setnum(settings, "synth.sample-rate", kRate);
  fluid_settings_setint(settings, "synth.polyphony", 256);
  fluid_settings_setnum(settings, "synth.gain", 0.4);
  fluid_settings_setint(settings, "synth.reverb.active", 1);
  fluid_settings_setint(settings, "synth.chorus.active", 1);
  fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);  // decode only the instruments played
  // The font is loaded once, by a synthesizer kept for it; each score plays on a new one that borrows the font.
  auto started = std::chrono::steady_clock::now();
  fluid_synth_t* holder = new_fluid_synth(settings);
  int id = fluid_synth_sfload(holder, argv[1], 1);
  fluid_sfont_t* font = id == FLUID_FAILED ? nullptr : fluid_synth_get_sfont_by_id(holder, id);
  bool ok = font != nullptr;
  if (!ok) std::fprintf(stderr, "make_music: cannot load the sound font %s\n", argv[1]);
  if (ok)
    std::printf("%s loaded in %.2f s\n", argv[1],
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  for (int i = 2; ok && i + 2 < argc; i += 3) ok = Render(settings, font, argv[i], argv[i + 1], argv[i + 2]);
  delete_fluid_synth(holder);
  delete_fluid_settings(settings);
  return ok ? 0 : 1;
}
