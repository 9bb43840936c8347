// Loudness and peak figures of a clip, as a broadcast loudness meter reads them: integrated loudness in LUFS
// (K-weighted mean square over 400 ms blocks, gated at -70 LUFS and then 10 LU below the ungated mean) and the
// true peak in dBTP (the peak of the signal four times oversampled, so that peaks between samples count).
// Used by the clip tools to set the level of what they write and by clip_report and the tests to check it.
#pragma once
#include <cstddef>
#include <vector>

namespace k9::sound {

// Interleaved float samples, -1..1 at full scale.
struct Clip {
  int rate = 44100;
  int channels = 1;
  std::vector<float> samples;  // frames × channels, interleaved

  size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
  double seconds() const { return rate > 0 ? static_cast<double>(frames()) / rate : 0; }
};

// Integrated loudness in LUFS; -70 or below (returned as -200) when every block is under the absolute gate or the
// clip is shorter than one 400 ms block.
double IntegratedLoudness(const Clip& clip);
// The highest absolute value of the clip four times oversampled, in dBTP (-200 for silence).
double TruePeakDb(const Clip& clip);
// The highest absolute sample value, in dBFS (-200 for silence).
double SamplePeakDb(const Clip& clip);

// Scales the clip so that its integrated loudness is `targetLufs`; where that would put the true peak above
// `ceilingDb`, a look-ahead limiter holds the peaks under it (a clip too quiet to measure is left as it is).
// Returns the gain applied in dB.
double NormaliseLoudness(Clip& clip, double targetLufs, double ceilingDb);
// Scales the clip so that its true peak is `peakDb`; returns the gain in dB.
double NormalisePeak(Clip& clip, double peakDb);

}  // namespace k9::sound
