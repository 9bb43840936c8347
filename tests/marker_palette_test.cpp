// The minimap's markers stay apart for a player with a colour-vision deficiency: markers of different colours
// also carry different icons, and their colours stay well apart when seen as a protanope, a deuteranope or a
// tritanope sees them (full-strength simulation), read from the mission files the game loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/minimap.h"

namespace k9 {
namespace {

using Rgb = std::array<double, 3>;
using Matrix = std::array<Rgb, 3>;

double ToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double ToSrgb(double c) {
  c = std::clamp(c, 0.0, 1.0);
  return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

// What a colour looks like with the deficiency `m` (a linear-RGB matrix), as sRGB.
Rgb Simulate(const Rgb& srgb, const Matrix& m) {
  Rgb lin{ToLinear(srgb[0]), ToLinear(srgb[1]), ToLinear(srgb[2])}, out{};
  for (int i = 0; i < 3; ++i) out[i] = ToSrgb(m[i][0] * lin[0] + m[i][1] * lin[1] + m[i][2] * lin[2]);
  return out;
}

// CIE 1976 colour difference, through XYZ (D65) and L*a*b*.
double DeltaE(const Rgb& a, const Rgb& b) {
  auto lab = [](const Rgb& c) {
    double r = ToLinear(c[0]), g = ToLinear(c[1]), bl = ToLinear(c[2]);
    double x = (0.4124 * r + 0.3576 * g + 0.1805 * bl) / 0.95047, y = 0.2126 * r + 0.7152 * g + 0.0722 * bl,
           z = (0.0193 * r + 0.1192 * g + 0.9505 * bl) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    return Rgb{116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
  };
  Rgb p = lab(a), q = lab(b);
  return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
}

// Full-strength simulations of the three common deficiencies (Machado, Oliveira and Fernandes, 2009).
const std::map<std::string, Matrix>& Deficiencies() {
  static const std::map<std::string, Matrix> m = {
      {"protanopia", Matrix{Rgb{0.152286, 1.052583, -0.204868}, Rgb{0.114503, 0.786281, 0.099216},
                            Rgb{-0.003882, -0.048116, 1.051998}}},
      {"deuteranopia", Matrix{Rgb{0.367322, 0.860646, -0.227968}, Rgb{0.280085, 0.672501, 0.047413},
                              Rgb{-0.011820, 0.042940, 0.968881}}},
      {"tritanopia", Matrix{Rgb{1.255528, -0.076749, -0.178779}, Rgb{-0.078411, 0.930809, 0.147602},
                            Rgb{0.004733, 0.691367, 0.303900}}},
  };
  return m;
}

struct Marker {
  std::string icon;
  Rgb color;
};

// Every minimap marker of the mission files, with the component's defaults where a file leaves a field out.
std::vector<Marker> MarkersOfTheMissions() {
  const MinimapMarker defaults;
  std::vector<Marker> out;
  auto walk = [&](const nlohmann::json& j, auto&& self) -> void {
    if (j.is_object()) {
      if (j.value("type", "") == "MinimapMarker") {
        Marker m{j.value("icon", defaults.icon), Rgb{defaults.color.r, defaults.color.g, defaults.color.b}};
        if (j.contains("color")) m.color = Rgb{j["color"][0], j["color"][1], j["color"][2]};
        out.push_back(m);
      }
      for (const auto& [key, value] : j.items()) self(value, self);
    } else if (j.is_array()) {
      for (const auto& value : j) self(value, self);
    }
  };
  for (const auto& file :
       std::filesystem::directory_iterator(std::filesystem::path(K9_SOURCE_DIR) / "content" / "missions")) {
    std::ifstream in(file.path());
    walk(nlohmann::json::parse(in), walk);
  }
  return out;
}

TEST(MarkerPaletteTest, MarkersOfDifferentColoursHaveDifferentIconsAndStayApartForEachColourDeficiency) {
  const std::vector<Marker> markers = MarkersOfTheMissions();
  ASSERT_GE(markers.size(), 15u) << "every mission marks its target";
  // One colour per icon: the kinds of marker (target, officer) are told apart by shape as well as by colour.
  std::map<std::string, Rgb> colourOf;
  for (const Marker& m : markers) {
    auto [it, fresh] = colourOf.emplace(m.icon, m.color);
    if (!fresh) {
      EXPECT_EQ(it->second, m.color) << "icon " << m.icon << " comes in two colours";
    }
  }
  ASSERT_GE(colourOf.size(), 2u);
  for (auto a = colourOf.begin(); a != colourOf.end(); ++a)
    for (auto b = std::next(a); b != colourOf.end(); ++b) {
      EXPECT_NE(a->second, b->second) << a->first << " and " << b->first << " share a colour";
      EXPECT_GE(DeltaE(a->second, b->second), 40) << a->first << " / " << b->first << " with full colour vision";
      for (const auto& [name, matrix] : Deficiencies())
        EXPECT_GE(DeltaE(Simulate(a->second, matrix), Simulate(b->second, matrix)), 20)
            << a->first << " / " << b->first << " with " << name;
    }
}

}  // namespace
}  // namespace k9
