// make_music: plays a score (tools/music/*.score) on FluidSynth with a General MIDI sound font and writes the
// clip as stereo Ogg Vorbis, loudness-normalised, and the score as a Standard MIDI file beside it (to listen to
// or inspect with any MIDI tool).
// Usage: make_music SOUNDFONT SCORE CLIP.ogg MIDI.mid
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

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: make_music SOUNDFONT SCORE CLIP.ogg MIDI.mid\n");
    return 2;
  }
  auto started = std::chrono::steady_clock::now();
  std::ifstream in(argv[2]);
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  auto score = k9::music::ParseScore(text.str(), error);
  if (!in || !score) {
    std::fprintf(stderr, "%s: %s\n", argv[2], in ? error.c_str() : "cannot be read");
    return 1;
  }
  auto midi = k9::music::ToMidiFile(*score);
  std::ofstream(argv[4], std::ios::binary)
      .write(reinterpret_cast<const char*>(midi.data()), static_cast<std::streamsize>(midi.size()));

  for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) fluid_set_log_function(level, Quiet, nullptr);
  fluid_settings_t* settings = new_fluid_settings();
  fluid_settings_setnum(settings, "synth.sample-rate", kRate);
  fluid_settings_setint(settings, "synth.polyphony", 256);
  fluid_settings_setnum(settings, "synth.gain", 0.4);
  fluid_settings_setint(settings, "synth.reverb.active", 1);
  fluid_settings_setint(settings, "synth.chorus.active", 1);
  fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);  // decode only the instruments played
  fluid_synth_t* synth = new_fluid_synth(settings);
  if (fluid_synth_sfload(synth, argv[1], 1) == FLUID_FAILED) {
    std::fprintf(stderr, "make_music: cannot load the sound font %s\n", argv[1]);
    return 1;
  }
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
  delete_fluid_synth(synth);
  delete_fluid_settings(settings);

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
  std::filesystem::remove(std::filesystem::path(argv[3]).replace_extension(".wav"), ec);
  if (!k9::sound::WriteOgg(argv[3], clip, 0.4f)) {
    std::fprintf(stderr, "make_music: cannot write %s\n", argv[3]);
    return 1;
  }
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%s: %d bars at %.0f bpm, %.1f s of music (played at %.1f LUFS) rendered in %.2f s\n", argv[3],
              score->bars, score->tempo, clip.seconds(), played, took);
  return 0;
}
