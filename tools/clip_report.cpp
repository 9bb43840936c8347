// clip_report: reads every clip of a clip folder (WAV and Ogg Vorbis, decoded as the game gets them) and prints,
// one line a clip: its duration, integrated loudness (LUFS), true peak (dBTP), channels, and for a clip that
// loops the step across its seam (last frame to first) against the largest step of the 5 ms either side.
// Usage: clip_report [CLIP_DIR]   (default: the build tree's clips/, where the build writes them)
//        clip_report --bars FILE BPM   a cue's shape, bar by bar: its level, its bass (< 200 Hz) and its top
//                                     (> 3 kHz); and for each 4 bars the most alike other 4 bars (the correlation of
//                                     their sixteenth-note envelopes in six bands: 1.00 is the same music again)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "sound/clip_io.h"
#include "sound/loudness.h"

namespace {

// The largest step across the seam over all channels, and the largest step of the 5 ms either side of it.
std::pair<double, double> SeamSteps(const k9::sound::Clip& c) {
  const size_t n = c.frames(), ch = static_cast<size_t>(c.channels);
  double seam = 0, local = 0;
  for (size_t k = 0; k < ch; ++k) {
    auto at = [&](size_t i) { return static_cast<double>(c.samples[i * ch + k]); };
    seam = std::max(seam, std::abs(at(0) - at(n - 1)));
    for (size_t i = 1; i < 221 && i + 1 < n; ++i)
      local = std::max({local, std::abs(at(i) - at(i - 1)), std::abs(at(n - i) - at(n - i - 1))});
  }
  return {seam, local};
}

// Sixteenth-note envelopes of six bands (log energy, each band's mean taken off), for comparing stretches of music.
std::vector<std::vector<double>> Envelopes(const k9::sound::Clip& c, double sixteenth) {
  const double edges[] = {60, 150, 400, 1000, 2500, 6000, 16000};
  const size_t n = c.frames(), ch = static_cast<size_t>(c.channels), step = static_cast<size_t>(sixteenth * c.rate);
  std::vector<std::vector<double>> out(6, std::vector<double>(n / step, 0.0));
  for (int b = 0; b < 6; ++b) {
    // A band between two one-pole corners, twice over for a steeper skirt.
    double lo = 1 - std::exp(-2 * M_PI * edges[b] / c.rate), hi = 1 - std::exp(-2 * M_PI * edges[b + 1] / c.rate);
    double l1 = 0, l2 = 0, h1 = 0, h2 = 0;
    for (size_t i = 0; i < (n / step) * step; ++i) {
      double x = 0;
      for (size_t k = 0; k < ch; ++k) x += c.samples[i * ch + k];
      h1 += hi * (x - h1), h2 += hi * (h1 - h2);
      l1 += lo * (h2 - l1), l2 += lo * (l1 - l2);
      double y = h2 - l2;
      out[static_cast<size_t>(b)][i / step] += y * y;
    }
    double mean = 0;
    for (double& e : out[static_cast<size_t>(b)]) mean += (e = 10 * std::log10(e + 1e-12));
    mean /= static_cast<double>(out[static_cast<size_t>(b)].size());
    for (double& e : out[static_cast<size_t>(b)]) e -= mean;
  }
  return out;
}

int Bars(const char* file, double bpm) {
  auto clip = k9::sound::ReadClip(file);
  if (!clip || bpm <= 0) {
    std::fprintf(stderr, "clip_report: cannot read %s\n", file);
    return 1;
  }
  const double barSeconds = 240 / bpm;
  const size_t bar = static_cast<size_t>(barSeconds * clip->rate), bars = clip->frames() / bar;
  std::printf("%s: %zu bars of %.2f s; per bar: level / bass / top in dB\n", file, bars, barSeconds);
  for (size_t b = 0; b < bars; ++b) {
    k9::sound::Clip part;
    part.channels = clip->channels;
    part.samples.assign(clip->samples.begin() + static_cast<long>(b * bar * static_cast<size_t>(clip->channels)),
                        clip->samples.begin() + static_cast<long>((b + 1) * bar * static_cast<size_t>(clip->channels)));
    double all = 0, low = 0, top = 0, l = 0, h = 0;
    const double la = 1 - std::exp(-2 * M_PI * 200 / clip->rate), ha = 1 - std::exp(-2 * M_PI * 3000 / clip->rate);
    for (size_t i = 0; i < bar; ++i) {
      double x = 0;
      for (int k = 0; k < clip->channels; ++k)
        x += part.samples[i * static_cast<size_t>(clip->channels) + static_cast<size_t>(k)];
      x /= clip->channels;
      l += la * (x - l), h += ha * (x - h);
      all += x * x, low += l * l, top += (x - h) * (x - h);
    }
    auto db = [&](double e) { return 10 * std::log10(e / static_cast<double>(bar) + 1e-20); };
    std::printf("%3zu %6.1f %6.1f %6.1f%s", b + 1, db(all), db(low), db(top), b % 4 == 3 ? "\n" : "  |");
  }
  std::printf("\n");
  auto env = Envelopes(*clip, barSeconds / 16);
  const size_t w = 64;  // four bars of sixteenths
  double worst = -1;
  for (size_t a = 0; a + 4 <= bars; a += 4) {
    double best = -1;
    size_t at = 0;
    for (size_t o = 0; o + 4 <= bars; ++o) {
      if (o + 4 > a && o < a + 4) continue;  // overlapping itself
      double xy = 0, xx = 0, yy = 0;
      for (const auto& band : env)
        for (size_t i = 0; i < w; ++i) {
          double x = band[a * 16 + i], y = band[o * 16 + i];
          xy += x * y, xx += x * x, yy += y * y;
        }
      double r = xy / std::sqrt(xx * yy + 1e-20);
      if (r > best) best = r, at = o;
    }
    worst = std::max(worst, best);
    std::printf("bars %2zu-%2zu most like bars %2zu-%2zu: %.2f\n", a + 1, a + 4, at + 1, at + 4, best);
  }
  std::printf("the most alike pair of 4-bar stretches: %.2f\n", worst);
  return 0;
}

bool Loops(const std::string& name) {
  return name == "menu_music" || name == "mission_music" || name == "mission_tense" || name.rfind("ambience_", 0) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--bars") return Bars(argv[2], std::atof(argv[3]));
  std::filesystem::path dir = argc > 1 ? argv[1] : K9_DEFAULT_CLIP_DIR;
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.path().extension() == ".wav" || e.path().extension() == ".ogg") files.push_back(e.path());
  if (files.empty()) {
    std::fprintf(stderr, "clip_report: no clips in %s\n", dir.c_str());
    return 1;
  }
  std::sort(files.begin(), files.end());
  std::printf("%-18s %-4s %-6s %9s %9s %8s  %s\n", "clip", "file", "chan", "seconds", "LUFS", "dBTP", "loop seam");
  int faults = 0;
  for (const auto& f : files) {
    auto clip = k9::sound::ReadClip(f);
    std::string name = f.stem().string();
    if (!clip || clip->frames() == 0) {
      std::printf("%-18s unreadable\n", name.c_str());
      ++faults;
      continue;
    }
    double peak = k9::sound::TruePeakDb(*clip);
    // A clip shorter than one 400 ms block has no integrated loudness: it is measured as one block, padded with
    // silence (its loudness over 400 ms), and marked with a star.
    bool padded = clip->seconds() < 0.4;
    k9::sound::Clip measured = *clip;
    if (padded)
      measured.samples.resize(static_cast<size_t>(clip->rate * 0.4 + 1) * static_cast<size_t>(clip->channels));
    double lufs = k9::sound::IntegratedLoudness(measured);
    char seam[64] = "";
    if (Loops(name)) {
      auto [step, typical] = SeamSteps(*clip);
      std::snprintf(seam, sizeof seam, "step %.4f (near it %.4f)", step, typical);
    }
    char loud[16];
    std::snprintf(loud, sizeof loud, "%.1f%s", lufs, padded ? "*" : "");
    std::printf("%-18s %-4s %-6s %9.2f %9s %8.1f  %s\n", name.c_str(), f.extension().c_str() + 1,
                clip->channels == 2   ? "stereo"
                : clip->channels == 1 ? "mono"
                                      : "multi",
                clip->seconds(), loud, peak, seam);
    if (peak > -1.0) ++faults;
  }
  std::printf("%zu clips; %d over -1 dBTP or unreadable; * a clip under 400 ms, measured as one padded block\n",
              files.size(), faults);
  return faults ? 1 : 0;
}
