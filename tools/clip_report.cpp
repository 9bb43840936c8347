// clip_report: reads every clip of a clip folder (WAV and Ogg Vorbis, decoded as the game gets them) and prints,
// one line a clip: its duration, integrated loudness (LUFS), true peak (dBTP), channels, and for a clip that
// loops the step across its seam (last frame to first) against the largest step of the 5 ms either side.
// Usage: clip_report [CLIP_DIR]   (default: the build tree's clips/, where the build writes them)
#include <algorithm>
#include <cmath>
#include <cstdio>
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

bool Loops(const std::string& name) {
  return name == "menu_music" || name == "mission_music" || name == "mission_tense" || name.rfind("ambience_", 0) == 0;
}

}  // namespace

int main(int argc, char** argv) {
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
