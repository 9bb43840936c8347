// What the benchmarks print about a set of runs: the median, "min / median / max", and the machine's load while
// they ran (a figure means little without it).
#pragma once
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace k9::bench {

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// "min / median / max", each with `format`; "-" for no runs.
inline std::string Span(std::vector<double> v, const char* format = "%.0f") {
  if (v.empty()) return "-";
  std::sort(v.begin(), v.end());
  char text[96], f[40];
  std::snprintf(f, sizeof f, "%s / %s / %s", format, format, format);
  std::snprintf(text, sizeof text, f, v.front(), v[v.size() / 2], v.back());
  return text;
}

// "load 1.20 0.80 0.50": the one-, five- and fifteen-minute load averages.
inline std::string Load() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return "load " + a + " " + b + " " + c;
}

}  // namespace k9::bench
