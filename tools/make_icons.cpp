// Draws the game's application icon at the sizes a desktop asks for, from code, so that no binary icon is checked
// in: the badge of the publishing account's look (tools/promo_media), a night-blue disc with a gold ring and a white
// paw print, transparent outside the disc. packaging/airport-k9.svg is the same badge drawn by hand for desktops
// that scale icons themselves.
//
//   make_icons OUTPUT_DIR SIZE...    writes OUTPUT_DIR/hicolor/<N>x<N>/apps/airport-k9.png for each SIZE N (px)
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace {

struct Rgba {
  float r, g, b, a;
};

// One pad of the paw print, in badge units (the disc's radius is 1, y grows downwards): an ellipse turned by
// `turn` radians, clockwise on screen as SVG's rotate() turns, so that the outer toes lean outwards.
struct Pad {
  float x, y, rx, ry, turn;
};

// The badge's proportions. A small icon gets a thicker ring and a larger paw with wider gaps, so that the ring
// stays a full pixel or more and the toes stay apart instead of blurring into one blob. At 16 px four toes cannot
// have a pixel between them, so that size shows three, each on whole pixels (one pixel is 0.125 units there).
struct Badge {
  float ringInner, ringOuter;  // radii, 1 = the disc's edge; between ringOuter and 1 a dark rim
  int pads;                    // pads of `paw` in use
  std::array<Pad, 5> paw;
};

constexpr Badge kLargeBadge{0.77f,
                            0.92f,
                            5,
                            {{{0.f, 0.20f, 0.27f, 0.22f, 0.f},
                              {-0.35f, -0.12f, 0.10f, 0.13f, -0.45f},
                              {-0.13f, -0.34f, 0.10f, 0.13f, -0.12f},
                              {0.13f, -0.34f, 0.10f, 0.13f, 0.12f},
                              {0.35f, -0.12f, 0.10f, 0.13f, 0.45f}}}};

constexpr Badge kSmallBadge{0.66f,
                            0.90f,
                            5,
                            {{{0.f, 0.24f, 0.30f, 0.22f, 0.f},
                              {-0.40f, -0.10f, 0.11f, 0.14f, -0.4f},
                              {-0.15f, -0.36f, 0.11f, 0.14f, -0.1f},
                              {0.15f, -0.36f, 0.11f, 0.14f, 0.1f},
                              {0.40f, -0.10f, 0.11f, 0.14f, 0.4f}}}};

constexpr Badge kTinyBadge{0.66f,
                           0.88f,
                           4,
                           {{{0.f, 0.25f, 0.40f, 0.26f, 0.f},
                             {-0.375f, -0.25f, 0.14f, 0.16f, 0.f},
                             {0.f, -0.375f, 0.14f, 0.16f, 0.f},
                             {0.375f, -0.25f, 0.14f, 0.16f, 0.f}}}};

const Badge& BadgeFor(int size) { return size <= 16 ? kTinyBadge : size <= 32 ? kSmallBadge : kLargeBadge; }

bool InPad(const Pad& p, float x, float y) {
  float dx = x - p.x, dy = y - p.y;
  float c = std::cos(p.turn), s = std::sin(p.turn);
  float u = (c * dx + s * dy) / p.rx, v = (-s * dx + c * dy) / p.ry;
  return u * u + v * v <= 1.f;
}

// The colour of the badge at (x, y) in badge units; fully transparent outside the disc.
Rgba Sample(const Badge& badge, float x, float y) {
  float d = std::sqrt(x * x + y * y);
  if (d > 1.f) return {0, 0, 0, 0};
  if (d > badge.ringOuter) return {0.04f, 0.08f, 0.24f, 1};  // the dark rim keeps the gold off a light panel
  if (d > badge.ringInner) return {0.95f, 0.76f, 0.20f, 1};
  for (int i = 0; i < badge.pads; ++i)
    if (InPad(badge.paw[static_cast<size_t>(i)], x, y)) return {0.97f, 0.97f, 0.95f, 1};
  float v = (y + 1.f) * 0.5f;  // 0 at the top of the disc, 1 at the bottom
  return {0.05f + 0.10f * v, 0.12f + 0.15f * v, 0.35f + 0.35f * (1 - v), 1};
}

// Renders the badge at `size` px, averaging samples x samples points a pixel (in premultiplied colour, so that the
// transparent outside does not darken the edge).
std::vector<uint8_t> Render(int size) {
  const Badge& badge = BadgeFor(size);
  int samples = size <= 64 ? 8 : 4;
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
  float half = size * 0.5f;
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      Rgba sum{0, 0, 0, 0};
      for (int sy = 0; sy < samples; ++sy)
        for (int sx = 0; sx < samples; ++sx) {
          float x = (px + (sx + 0.5f) / samples - half) / half;
          float y = (py + (sy + 0.5f) / samples - half) / half;
          Rgba c = Sample(badge, x, y);
          sum.r += c.r * c.a, sum.g += c.g * c.a, sum.b += c.b * c.a, sum.a += c.a;
        }
      uint8_t* out = &rgba[(static_cast<size_t>(py) * size + px) * 4];
      float a = sum.a / (samples * samples);
      auto channel = [&](float premultiplied) {
        return static_cast<uint8_t>(std::lround(std::clamp(sum.a > 0 ? premultiplied / sum.a : 0.f, 0.f, 1.f) * 255));
      };
      out[0] = channel(sum.r);
      out[1] = channel(sum.g);
      out[2] = channel(sum.b);
      out[3] = static_cast<uint8_t>(std::lround(a * 255));
    }
  return rgba;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_icons OUTPUT_DIR SIZE...\n");
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    int size = std::atoi(argv[i]);
    if (size < 16 || size > 1024) {
      std::fprintf(stderr, "make_icons: a size is 16 to 1024 px, got \"%s\"\n", argv[i]);
      return 2;
    }
    std::string name = std::to_string(size) + "x" + std::to_string(size);
    std::filesystem::path dir = std::filesystem::path(argv[1]) / "hicolor" / name / "apps";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::filesystem::path file = dir / "airport-k9.png";
    std::vector<uint8_t> rgba = Render(size);
    if (ec || !stbi_write_png(file.c_str(), size, size, 4, rgba.data(), size * 4)) {
      std::fprintf(stderr, "make_icons: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}
