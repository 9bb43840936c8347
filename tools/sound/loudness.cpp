// The meter follows the broadcast loudness recommendation: the two-stage K-weighting (a high shelf of about
// +4 dB above 1.5 kHz, then a high pass near 38 Hz), designed for the clip's own rate with the bilinear transform,
// the mean square summed over channels (front channels weigh 1), 400 ms blocks every 100 ms, the two gates.
#include "loudness.h"

#include <algorithm>
#include <cmath>

namespace k9::sound {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSilentDb = -200;

struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double operator()(double x) {
    double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
  }
};

// The first stage: a high shelf (the head's effect), +4 dB, centred near 1.68 kHz.
Biquad Shelf(int rate) {
  const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
  double k = std::tan(kPi * f0 / rate);
  double vh = std::pow(10.0, gainDb / 20.0), vb = std::pow(vh, 0.4996667741545416);
  double a0 = 1 + k / q + k * k;
  Biquad f;
  f.b0 = (vh + vb * k / q + k * k) / a0;
  f.b1 = 2 * (k * k - vh) / a0;
  f.b2 = (vh - vb * k / q + k * k) / a0;
  f.a1 = 2 * (k * k - 1) / a0;
  f.a2 = (1 - k / q + k * k) / a0;
  return f;
}

// The second stage: a second-order high pass near 38 Hz (the "revised low-frequency B" curve).
Biquad HighPass(int rate) {
  const double f0 = 38.13547087602444, q = 0.5003270373238773;
  double k = std::tan(kPi * f0 / rate);
  double a0 = 1 + k / q + k * k;
  Biquad f;
  f.b0 = 1, f.b1 = -2, f.b2 = 1;
  f.a1 = 2 * (k * k - 1) / a0;
  f.a2 = (1 - k / q + k * k) / a0;
  return f;
}

double ToDb(double linear) { return linear > 0 ? 20 * std::log10(linear) : kSilentDb; }

// Windowed-sinc interpolation taps for the three points between two samples (4x oversampling).
constexpr int kHalfTaps = 8;
struct Interpolator {
  double taps[3][2 * kHalfTaps];
  Interpolator() {
    for (int p = 0; p < 3; ++p) {
      double frac = (p + 1) / 4.0;
      for (int j = 0; j < 2 * kHalfTaps; ++j) {
        double t = (j - kHalfTaps + 1) - frac;  // distance from the point to sample n + j - kHalfTaps + 1
        double sinc = t == 0 ? 1 : std::sin(kPi * t) / (kPi * t);
        double w = 0.5 + 0.5 * std::cos(kPi * t / (kHalfTaps + 1));  // Hann
        taps[p][j] = sinc * w;
      }
    }
  }
};

}  // namespace

double IntegratedLoudness(const Clip& clip) {
  const size_t frames = clip.frames();
  const int ch = clip.channels;
  const size_t block = static_cast<size_t>(clip.rate * 0.4), step = static_cast<size_t>(clip.rate * 0.1);
  if (ch <= 0 || frames < block || step == 0) return kSilentDb;
  // The K-weighted square of every frame, summed over channels, then summed per 100 ms step.
  std::vector<double> stepEnergy(frames / step, 0.0);
  for (int c = 0; c < ch; ++c) {
    Biquad s = Shelf(clip.rate), h = HighPass(clip.rate);
    for (size_t i = 0; i < stepEnergy.size() * step; ++i) {
      double y = h(s(clip.samples[i * static_cast<size_t>(ch) + static_cast<size_t>(c)]));
      stepEnergy[i / step] += y * y;
    }
  }
  const size_t perBlock = block / step;  // 4 steps a block
  std::vector<double> blocks;            // mean square of each 400 ms block
  for (size_t b = 0; b + perBlock <= stepEnergy.size(); ++b) {
    double sum = 0;
    for (size_t k = 0; k < perBlock; ++k) sum += stepEnergy[b + k];
    blocks.push_back(sum / static_cast<double>(perBlock * step));
  }
  auto loudness = [](double meanSquare) { return meanSquare > 0 ? -0.691 + 10 * std::log10(meanSquare) : kSilentDb; };
  auto gatedMean = [&](double gate) {
    double sum = 0;
    size_t n = 0;
    for (double z : blocks)
      if (loudness(z) > gate) sum += z, ++n;
    return n ? sum / static_cast<double>(n) : 0.0;
  };
  double absolute = gatedMean(-70.0);
  if (absolute <= 0) return kSilentDb;
  double relative = gatedMean(loudness(absolute) - 10.0);
  return loudness(relative);
}

double TruePeakDb(const Clip& clip) {
  static const Interpolator interp;
  const size_t frames = clip.frames();
  const size_t ch = static_cast<size_t>(std::max(clip.channels, 0));
  // An interpolated point is at most `gain` times the largest sample under its taps, so a stretch whose samples
  // are all well under the peak found so far cannot hold the true peak and is skipped.
  double gain = 0;
  for (const auto& phase : interp.taps) {
    double sum = 0;
    for (double t : phase) sum += std::abs(t);
    gain = std::max(gain, sum);
  }
  double peak = 0;
  for (float s : clip.samples) peak = std::max(peak, std::abs(static_cast<double>(s)));
  constexpr size_t kBlock = 256;
  for (size_t c = 0; c < ch; ++c) {
    auto at = [&](long i) {
      return i < 0 || i >= static_cast<long>(frames) ? 0.0 : clip.samples[static_cast<size_t>(i) * ch + c];
    };
    for (size_t start = 0; start < frames; start += kBlock) {
      size_t end = std::min(frames, start + kBlock);
      double local = 0;
      for (long i = static_cast<long>(start) - kHalfTaps; i < static_cast<long>(end) + kHalfTaps; ++i)
        local = std::max(local, std::abs(at(i)));
      if (local * gain <= peak) continue;
      for (size_t n = start; n < end; ++n)
        for (int p = 0; p < 3; ++p) {
          double y = 0;
          for (int j = 0; j < 2 * kHalfTaps; ++j) y += interp.taps[p][j] * at(static_cast<long>(n) + j - kHalfTaps + 1);
          peak = std::max(peak, std::abs(y));
        }
    }
  }
  return ToDb(peak);
}

double SamplePeakDb(const Clip& clip) {
  double peak = 0;
  for (float s : clip.samples) peak = std::max(peak, std::abs(static_cast<double>(s)));
  return ToDb(peak);
}

namespace {

void Scale(Clip& clip, double db) {
  float g = static_cast<float>(std::pow(10.0, db / 20.0));
  for (float& s : clip.samples) s *= g;
}

// Holds every sample under `ceiling` (linear): the gain needed at each frame, eased in over the ~10 ms before it
// (a backward pass: the look-ahead) and released over about 80 ms after it, so the gain has no steps.
void Limit(Clip& clip, double ceiling) {
  const size_t frames = clip.frames(), ch = static_cast<size_t>(clip.channels);
  if (frames == 0) return;
  std::vector<double> need(frames, 1.0);
  for (size_t i = 0; i < frames; ++i)
    for (size_t c = 0; c < ch; ++c) {
      double a = std::abs(static_cast<double>(clip.samples[i * ch + c]));
      if (a > ceiling) need[i] = std::min(need[i], ceiling / a);
    }
  std::vector<double> env(frames, 1.0);
  const double release = 1.0 - std::exp(-1.0 / (clip.rate * 0.08));
  double g = 1.0;
  for (size_t i = frames; i-- > 0;) {  // backwards: each peak pulls the gain down before it (the look-ahead)
    g = std::min(need[i], g + (1.0 - g) * release * 8);
    env[i] = g;
  }
  g = 1.0;
  for (size_t i = 0; i < frames; ++i) {  // forwards: the release after each peak
    g = std::min(env[i], g + (1.0 - g) * release);
    env[i] = g;
  }
  for (size_t i = 0; i < frames; ++i)
    for (size_t c = 0; c < ch; ++c) clip.samples[i * ch + c] *= static_cast<float>(env[i]);
}

}  // namespace

double NormaliseLoudness(Clip& clip, double targetLufs, double ceilingDb) {
  double total = 0;
  for (int pass = 0; pass < 10; ++pass) {  // limiting lowers the loudness: a few rounds to settle
    double now = IntegratedLoudness(clip);
    if (now <= -70) return total;
    double gain = targetLufs - now;
    if (std::abs(gain) < 0.05 && TruePeakDb(clip) <= ceilingDb) break;
    Scale(clip, gain);
    total += gain;
    if (TruePeakDb(clip) > ceilingDb) Limit(clip, std::pow(10.0, (ceilingDb - 0.3) / 20.0));
  }
  // The limiter works on samples; whatever still overshoots between them comes down with the whole clip.
  double over = TruePeakDb(clip) - ceilingDb;
  if (over > 0) {
    Scale(clip, -over - 0.05);
    total -= over + 0.05;
  }
  return total;
}

double NormalisePeak(Clip& clip, double peakDb) {
  double now = TruePeakDb(clip);
  if (now <= kSilentDb) return 0;
  Scale(clip, peakDb - now);
  return peakDb - now;
}

}  // namespace k9::sound
