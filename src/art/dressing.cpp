// The terminal's dressing, merged per area and material. Positions follow tools/gen_gameplay.py: walls 4 m high
// (the hall south at z = -40, the security wall at z = 5, the gates' glass wall at z = 50, the side walls at
// x = -60 and 60, the baggage hall from x = 60 to 100), desk islands at x = -36, -12, 12, 36 (z = -14), the seat
// rows at x = -40, -20, 20, 40 (z = 22, 32, 42), the carousels at x = 82 (z = 18, 36); on the apron the airliner
// along x at z = 88 (x -22..22, its wings reaching z = 69 and 107), the baggage carts at z = 70, the cargo loader
// at x = 14; the cabin along z at x = 300 (walls at x = 294 and 306, z 0..60, aisles at x = 297.8 and 302.2).
#include "art/dressing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "art/model_util.h"
#include "art/palette.h"
#include "art/props.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"

namespace k9::art {
namespace {
namespace dressing {

constexpr float kWallTop = 4.0f;
constexpr std::array<float, 4> kIslands = {-36, -12, 12, 36};
constexpr std::array<float, 4> kLanes = {-15, -5, 5, 15};
constexpr std::array<float, 6> kGates = {-50, -30, -10, 10, 30, 50};
constexpr std::array<float, 4> kSeatRowX = {-40, -20, 20, 40};
constexpr std::array<float, 3> kSeatRowZ = {22, 32, 42};

// What an area is built from: things on the floor and walls, what hangs overhead (the two end up in one mesh),
// what glows, and the travellers. None of it is on the minimap (the roof would cover the plan, the crowd
// clutter it) or in the shadow pass (girders would stripe the floor for little). The travellers are separate objects
// sharing a few meshes (kCrowdVariants sitting, as many standing), so that the renderer draws each variant in one
// instanced call and leaves out those out of view or behind walls.
constexpr int kCrowdVariants = 2;
struct Traveller {
  bool seated;
  int variant;
  Vec3 at;
  float yaw;
  Vec4 tint;
};
// An area's meshes are cut into a grid of cells (by where each primitive's middle lies), each drawn on its own:
// a cell behind the camera or behind a wall is left out, and a far one is drawn as its far version, where the
// area as one mesh (the camera always inside its bounds) was drawn whole and in full. Each cell is a call of
// its own, so an area in view from end to end stays in few.
struct Cells {
  float x0 = -1000, x1 = 1000;
  int nx = 1;
  float z0 = -1000, z1 = 1000;
  int nz = 1;
  int count() const { return nx * nz; }
  int Of(Vec3 at) const {
    const int ix =
        std::clamp(static_cast<int>(std::floor((at.x - x0) / (x1 - x0) * static_cast<float>(nx))), 0, nx - 1);
    const int iz =
        std::clamp(static_cast<int>(std::floor((at.z - z0) / (z1 - z0) * static_cast<float>(nz))), 0, nz - 1);
    return iz * nx + ix;
  }
  // The cell edges strictly between a and b along x (or z): where a long girder or line is cut, so that each
  // piece lies in one cell and keeps that cell's bounds small.
  std::vector<float> Between(float a, float b, bool alongX) const {
    std::vector<float> out;
    const int n = alongX ? nx : nz;
    const float lo = alongX ? x0 : z0, hi = alongX ? x1 : z1;
    for (int i = 1; i < n; ++i) {
      const float e = lo + (hi - lo) * static_cast<float>(i) / static_cast<float>(n);
      if (e > std::min(a, b) && e < std::max(a, b)) out.push_back(e);
    }
    return out;
  }
};
struct AreaMeshes {
  MeshBuilder solid, overhead, glow;
  std::vector<Traveller> crowd;
  Cells cells;
};

// The pieces [a, b] is cut into at the cells' edges along x (or z).
std::vector<std::pair<float, float>> CutAt(const Cells& cells, float a, float b, bool alongX) {
  std::vector<std::pair<float, float>> out;
  float from = a;
  for (float e : cells.Between(a, b, alongX)) {
    out.push_back({from, e});
    from = e;
  }
  out.push_back({from, b});
  return out;
}

// A deterministic spread of small numbers, so that the crowd is the same in every run.
unsigned Hash(unsigned x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

const Vec4 kSkins[] = {pal::skinLight, pal::skinMid, pal::skinDark, Hex(0xE8B990), Hex(0xB57A52)};
const Vec4 kTops[] = {pal::red,      pal::seatBlue, pal::signYellow, Hex(0x7B5EA7), pal::signGreen,
                      Hex(0xE889B5), pal::orange,   Hex(0xF2F2EE),   Hex(0x2F4858), Hex(0x9C2F45)};
const Vec4 kBottoms[] = {pal::jeans, Hex(0x2B2E33), Hex(0x6B5B4B), Hex(0x8A9098), Hex(0x3B4A3A)};
const Vec4 kHair[] = {pal::hairDark, pal::hairBrown, pal::hairBlond, Hex(0x9A9A9A), Hex(0x1A1716)};

// A traveller as a few blocks (a crowd of dozens costs what one detailed character does, about a hundred
// triangles each): standing with feet on y = 0, or sitting on a seat of height `seatY` with the knees forward
// (+z). Facing +z in the builder's frame. `detail` 1, for far away: the head a block, the arms part of the
// body's block and a standing figure's legs one block.
void Figure(MeshBuilder& mb, unsigned seed, bool seated, float seatY = 0.42f, int detail = 0) {
  const unsigned h = Hash(seed);
  const Vec4 skin = kSkins[h % 5], top = kTops[(h >> 3) % 10], bottom = kBottoms[(h >> 7) % 5];
  const Vec4 hair = kHair[(h >> 11) % 5];
  const float girth = 1.0f + 0.12f * static_cast<float>((h >> 14) % 3);  // some broader than others
  const float hipY = seated ? seatY + 0.08f : 0.88f;
  // The faces no camera sees are left out: those on the floor, and, far off (where the camera is always well
  // above), every underside and the faces buried in the next block.
  using F = MeshBuilder::Face;
  const unsigned under = detail == 0 ? 0u : F::kBottom;
  if (seated) {
    mb.Box({0, hipY, 0.2f}, {0.34f, 0.15f, 0.46f}, bottom, under | (detail == 0 ? 0u : F::kMinusZ));  // thighs
    mb.Box({0, (hipY - 0.05f) * 0.5f, 0.42f}, {0.32f, hipY - 0.05f, 0.14f}, bottom, F::kBottom);      // shins
  } else if (detail == 0) {
    for (float x : {-0.1f, 0.1f}) mb.Box({x, hipY * 0.5f, 0}, {0.15f, hipY, 0.16f}, bottom, F::kBottom);
  } else {
    mb.Box({0, hipY * 0.5f, 0}, {0.35f, hipY, 0.16f}, bottom, F::kBottom | F::kTop);
  }
  const float torsoY = hipY + 0.3f;
  if (detail == 0) {
    mb.Box({0, torsoY, seated ? -0.04f : 0.0f}, {0.4f * girth, 0.6f, 0.24f * girth}, top);
    for (float s : {-1.0f, 1.0f}) mb.Box({s * 0.25f * girth, torsoY - 0.08f, 0}, {0.1f, 0.56f, 0.12f}, top);
  } else {
    mb.Box({0, torsoY - 0.03f, seated ? -0.02f : 0.0f}, {0.6f * girth, 0.66f, 0.24f * girth}, top, under);
  }
  const float headY = torsoY + 0.45f;
  if (detail == 0)
    mb.Ellipsoid({0, headY, 0.01f}, {0.1f, 0.125f, 0.11f}, skin, 6);
  else
    mb.Box({0, headY, 0.01f}, {0.17f, 0.22f, 0.19f}, skin, F::kBottom | F::kTop);  // its top inside the hair
  mb.Box({0, headY + 0.08f, -0.02f}, {0.21f, 0.08f, 0.22f}, hair, under);
}

// The seven-segment shapes of the few letters and digits the signs need: bits a (top), b (top right),
// c (bottom right), d (bottom), e (bottom left), f (top left), g (middle).
unsigned Segments(char c) {
  switch (c) {
    case '0':
      return 0b0111111;
    case '1':
      return 0b0000110;
    case '2':
      return 0b1011011;
    case '3':
      return 0b1001111;
    case '4':
      return 0b1100110;
    case '5':
      return 0b1101101;
    case '6':
      return 0b1111101;
    case '7':
      return 0b0000111;
    case '8':
      return 0b1111111;
    case '9':
      return 0b1101111;
    case 'A':
      return 0b1110111;
    case 'C':
      return 0b0111001;
    case 'E':
      return 0b1111001;
    case 'F':
      return 0b1110001;
    case 'H':
      return 0b1110110;
    case 'O':
      return 0b0111111;
    case 'P':
      return 0b1110011;
    case 'S':
      return 0b1101101;
    case 'U':
      return 0b0111110;
    case 'L':
      return 0b0111000;
    case '-':
      return 0b1000000;
    default:
      return 0;
  }
}

// A flat rectangle x0..x1, y0..y1 on the plane z of the builder's frame, facing +z.
void Rect(MeshBuilder& mb, float x0, float y0, float x1, float y1, float z, Vec4 c) {
  mb.Quad({x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}, c);
}

// `text` in seven-segment letters `height` tall, centred on (cx, cy) of the plane z.
void Text(MeshBuilder& mb, std::string_view text, float cx, float cy, float z, float height, Vec4 c) {
  const float w = height * 0.55f, t = height * 0.16f, step = height * 0.78f;
  float x = cx - step * static_cast<float>(text.size()) * 0.5f + (step - w) * 0.5f;
  for (char ch : text) {
    const unsigned s = Segments(ch);
    const float y0 = cy - height * 0.5f, y1 = cy + height * 0.5f, ym = cy;
    if (s & 1) Rect(mb, x, y1 - t, x + w, y1, z, c);
    if (s & 2) Rect(mb, x + w - t, ym, x + w, y1, z, c);
    if (s & 4) Rect(mb, x + w - t, y0, x + w, ym, z, c);
    if (s & 8) Rect(mb, x, y0, x + w, y0 + t, z, c);
    if (s & 16) Rect(mb, x, y0, x + t, ym, z, c);
    if (s & 32) Rect(mb, x, ym, x + t, y1, z, c);
    if (s & 64) Rect(mb, x, ym - t * 0.5f, x + w, ym + t * 0.5f, z, c);
    x += step;
  }
}

enum class Picto { Plane, Suitcase, ArrowUp, Car, Person, Cup };

// A pictogram `size` high centred on (cx, cy) of the plane z.
void Pictogram(MeshBuilder& mb, Picto p, float cx, float cy, float z, float size, Vec4 c) {
  const float s = size * 0.5f;
  auto at = [&](float x, float y) { return Vec3(cx + x * s, cy + y * s, z); };
  switch (p) {
    case Picto::Plane:
      Rect(mb, cx - 0.12f * s, cy - 0.9f * s, cx + 0.12f * s, cy + 0.95f * s, z, c);  // fuselage, nose up
      mb.Quad(at(-0.95f, -0.05f), at(0.95f, -0.05f), at(0.12f, 0.45f), at(-0.12f, 0.45f), c);
      mb.Quad(at(-0.45f, -0.95f), at(0.45f, -0.95f), at(0.1f, -0.65f), at(-0.1f, -0.65f), c);
      break;
    case Picto::Suitcase:
      Rect(mb, cx - 0.8f * s, cy - 0.75f * s, cx + 0.8f * s, cy + 0.4f * s, z, c);
      Rect(mb, cx - 0.35f * s, cy + 0.4f * s, cx - 0.2f * s, cy + 0.75f * s, z, c);
      Rect(mb, cx + 0.2f * s, cy + 0.4f * s, cx + 0.35f * s, cy + 0.75f * s, z, c);
      Rect(mb, cx - 0.35f * s, cy + 0.62f * s, cx + 0.35f * s, cy + 0.75f * s, z, c);
      break;
    case Picto::ArrowUp:
      mb.Quad(at(-0.85f, 0.05f), at(0.85f, 0.05f), at(0, 0.95f), at(0, 0.95f), c);
      Rect(mb, cx - 0.28f * s, cy - 0.95f * s, cx + 0.28f * s, cy + 0.06f * s, z, c);
      break;
    case Picto::Car:
      Rect(mb, cx - 0.95f * s, cy - 0.4f * s, cx + 0.95f * s, cy + 0.15f * s, z, c);
      mb.Quad(at(-0.55f, 0.15f), at(0.55f, 0.15f), at(0.35f, 0.6f), at(-0.35f, 0.6f), c);
      Rect(mb, cx - 0.75f * s, cy - 0.75f * s, cx - 0.35f * s, cy - 0.4f * s, z, c);
      Rect(mb, cx + 0.35f * s, cy - 0.75f * s, cx + 0.75f * s, cy - 0.4f * s, z, c);
      break;
    case Picto::Person:
      Rect(mb, cx - 0.22f * s, cy + 0.45f * s, cx + 0.22f * s, cy + 0.9f * s, z, c);
      Rect(mb, cx - 0.4f * s, cy - 0.3f * s, cx + 0.4f * s, cy + 0.35f * s, z, c);
      Rect(mb, cx - 0.35f * s, cy - 0.95f * s, cx - 0.08f * s, cy - 0.3f * s, z, c);
      Rect(mb, cx + 0.08f * s, cy - 0.95f * s, cx + 0.35f * s, cy - 0.3f * s, z, c);
      break;
    case Picto::Cup:
      mb.Quad(at(-0.6f, 0.5f), at(0.6f, 0.5f), at(0.45f, -0.7f), at(-0.45f, -0.7f), c);
      Rect(mb, cx + 0.55f * s, cy - 0.1f * s, cx + 0.85f * s, cy + 0.35f * s, z, c);
      Rect(mb, cx - 0.8f * s, cy - 0.9f * s, cx + 0.8f * s, cy - 0.78f * s, z, c);
      break;
  }
}

// What goes on a sign's face, left to right.
struct SignItem {
  enum { kText, kPicto } what;
  std::string_view text;
  Picto picto = Picto::Plane;
};

// A hanging (or wall) sign at `center`, turned `yaw` about y, its face `size` (width, height) towards +z of
// its frame, with the items spread along it on both faces when `twoSided`. Hangers go up to the roof line.
void Sign(AreaMeshes& p, Vec3 center, float yaw, Vec2 size, Vec4 face, Vec4 ink, std::initializer_list<SignItem> items,
          bool twoSided, bool hang) {
  const float depth = 0.12f;
  // The faces are laid out in a frame mirrored in x: the scene is left-handed (seen from the front of a face
  // whose normal is +z, +x runs to the viewer's left), and text must read left to right.
  p.overhead.SetTransform(Trs(center, {0, yaw, 0}));
  p.glow.SetTransform(Trs(center, {0, yaw, 0}, {-1, 1, 1}));
  p.overhead.Box({0, 0, 0}, {size.x + 0.08f, size.y + 0.08f, depth}, pal::darkSteel);
  if (hang)
    for (float x : {-size.x * 0.35f, size.x * 0.35f})
      p.overhead.Box({x, (kWallTop + 0.3f - center.y + size.y * 0.5f) * 0.5f, 0},
                     {0.04f, kWallTop + 0.3f - center.y - size.y * 0.5f, 0.04f}, pal::darkSteel);
  for (int side = 0; side < (twoSided ? 2 : 1); ++side) {
    if (side == 1) p.glow.SetTransform(Trs(center, {0, yaw + 180.0f, 0}, {-1, 1, 1}));
    const float z = depth * 0.5f + 0.005f;
    Rect(p.glow, -size.x * 0.5f, -size.y * 0.5f, size.x * 0.5f, size.y * 0.5f, z, face);
    const float slot = size.x / static_cast<float>(items.size());
    float x = -size.x * 0.5f + slot * 0.5f;
    for (const SignItem& it : items) {
      if (it.what == SignItem::kText)
        Text(p.glow, it.text, x, 0, z + 0.004f, size.y * 0.62f, ink);
      else
        Pictogram(p.glow, it.picto, x, 0, z + 0.004f, size.y * 0.7f, ink);
      x += slot;
    }
  }
  for (MeshBuilder* mb : {&p.overhead, &p.glow}) mb->ResetTransform();
}

// A flight board on a wall: a dark frame, the header in `header` colour, rows of flights (times, places, gates
// and a status), facing +z of its frame at `center` turned `yaw`.
void FlightBoard(AreaMeshes& p, Vec3 center, float yaw, Vec4 header, Picto picto, unsigned seed) {
  const float w = 5.0f, h = 1.9f;
  p.solid.SetTransform(Trs(center, {0, yaw, 0}));
  p.solid.Box({0, 0, 0}, {w + 0.2f, h + 0.2f, 0.14f}, pal::rubber);
  p.solid.ResetTransform();
  p.glow.SetTransform(Trs(center, {0, yaw, 0}, {-1, 1, 1}));  // mirrored, as a sign's face (left to right)
  const float z = 0.075f;
  Rect(p.glow, -w * 0.5f, -h * 0.5f, w * 0.5f, h * 0.5f, z, Hex(0x14243D));
  Rect(p.glow, -w * 0.5f, h * 0.5f - 0.32f, w * 0.5f, h * 0.5f, z + 0.002f, header);
  Pictogram(p.glow, picto, -w * 0.5f + 0.3f, h * 0.5f - 0.16f, z + 0.004f, 0.24f, Hex(0x14243D));
  for (int row = 0; row < 8; ++row) {
    const unsigned r = Hash(seed * 31 + static_cast<unsigned>(row));
    const float y = h * 0.5f - 0.48f - 0.18f * static_cast<float>(row);
    const float zz = z + 0.003f;
    Rect(p.glow, -2.35f, y - 0.05f, -1.75f, y + 0.05f, zz, pal::signYellow);  // time
    const float place = 0.9f + 0.12f * static_cast<float>(r % 6);
    Rect(p.glow, -1.6f, y - 0.05f, -1.6f + place, y + 0.05f, zz, pal::marking);  // destination
    Rect(p.glow, 0.4f, y - 0.05f, 0.9f, y + 0.05f, zz, Hex(0x9DB7D6));           // flight number
    Rect(p.glow, 1.1f, y - 0.05f, 1.4f, y + 0.05f, zz, pal::marking);            // gate
    const Vec4 status = r % 7 == 0 ? pal::red : (r % 3 == 0 ? pal::signYellow : pal::signGreen);
    Rect(p.glow, 1.6f, y - 0.05f, 2.35f, y + 0.05f, zz, status);
  }
  p.glow.ResetTransform();
}

// The roof structure over a rectangle of the plan: steel girders (a top and a bottom chord) along z every
// `spacing` metres sitting on the wall tops, purlins along x, and light panels hung between the girders (unlit glow, so
// that they read as lights in any sun).
void Roof(AreaMeshes& p, float x0, float x1, float z0, float z1, float spacing) {
  const float y = kWallTop + 0.35f;
  const int n = std::max(1, static_cast<int>(std::lround((x1 - x0) / spacing)));
  const float dx = (x1 - x0) / static_cast<float>(n);
  const Vec4 steel = Hex(0xD5DAE0);
  for (int i = 1; i < n; ++i) {
    const float x = x0 + dx * static_cast<float>(i);
    for (auto [a, b] : CutAt(p.cells, z0, z1, false))
      p.overhead.Box({x, y, (a + b) * 0.5f}, {0.28f, 0.5f, b - a}, steel);  // top chord
    for (auto [a, b] : CutAt(p.cells, z0 + 0.5f, z1 - 0.5f, false))
      p.overhead.Box({x, y - 0.55f, (a + b) * 0.5f}, {0.12f, 0.1f, b - a}, steel);  // bottom chord
  }
  const int purlins = std::max(2, static_cast<int>((z1 - z0) / 9.0f));
  for (int k = 0; k <= purlins; ++k) {
    const float z = z0 + 0.3f + (z1 - z0 - 0.6f) * static_cast<float>(k) / static_cast<float>(purlins);
    for (auto [a, b] : CutAt(p.cells, x0, x1, true))
      p.overhead.Box({(a + b) * 0.5f, y + 0.1f, z}, {b - a, 0.14f, 0.14f}, steel);
  }
  for (int i = 0; i < n; ++i) {
    const float x = x0 + dx * (static_cast<float>(i) + 0.5f);
    for (int k = 0; k < purlins; ++k) {
      const float z = z0 + (z1 - z0) * (static_cast<float>(k) + 0.5f) / static_cast<float>(purlins);
      const float ly = y - 0.3f;  // a panel facing down, hung under the purlins
      p.glow.Quad({x - 1.2f, ly, z - 0.35f}, {x + 1.2f, ly, z - 0.35f}, {x + 1.2f, ly, z + 0.35f},
                  {x - 1.2f, ly, z + 0.35f}, Hex(0xFFF6E0));
    }
  }
}

// The position (scene metres) of seat `i` (0..) of a SeatRow box as the visual bridge fits it (tiled along x).
struct SeatSpot {
  Vec3 at;
  float seatY;
};
std::vector<SeatSpot> SeatRowSeats(Vec3 center, Vec3 size) {
  auto mesh = PropMesh(Prop::SeatRow);
  const Vec3 lo = mesh->boundsMin(), hi = mesh->boundsMax(), nat = hi - lo, mid = (lo + hi) * 0.5f;
  const int count = std::max(1, static_cast<int>(std::lround(size.x / nat.x)));
  const Vec3 s(size.x / static_cast<float>(count) / nat.x, size.y / nat.y, size.z / nat.z);
  std::vector<SeatSpot> out;
  for (int t = 0; t < count; ++t) {
    const float cellX = center.x - size.x * 0.5f + (static_cast<float>(t) + 0.5f) * size.x / static_cast<float>(count);
    for (int i = 0; i < 5; ++i) {
      const float x = cellX + (-1.24f + 0.62f * static_cast<float>(i) - mid.x) * s.x;
      out.push_back({{x, 0, center.z + (-0.12f - mid.z) * s.z}, 0.49f * s.y});
    }
  }
  return out;
}

// The seat height of the lounge's seat rows, as the visual bridge fits them (every row is the same box).
float SeatHeight() { return SeatRowSeats({0, 0.45f, 0}, {10, 0.9f, 1.0f}).front().seatY; }

std::shared_ptr<const Mesh> CrowdMesh(bool seated, int variant) {
  static std::array<std::shared_ptr<const Mesh>, 2 * kCrowdVariants> meshes;
  auto& m = meshes[static_cast<size_t>((seated ? 0 : kCrowdVariants) + variant)];
  if (!m) {
    const auto seed = static_cast<unsigned>(variant * 7 + (seated ? 3 : 5));
    MeshBuilder mb, far;
    Figure(mb, seed, seated, SeatHeight());
    // The rows of seated travellers are much of the lounge's triangles. One far version (each is another
    // call for every variant in view), straying by what its blocks change: the gaps beside the arms and
    // between the legs (10 cm).
    Figure(far, seed, seated, SeatHeight(), 1);
    mb.Coarser(std::move(far), 0.1f);
    m = mb.Build(seated ? "sitting traveller" : "standing traveller");
  }
  return m;
}

void PlaceFigure(AreaMeshes& p, Vec3 at, float yaw, unsigned seed, bool seated) {
  // A tint per traveller: a few meshes, many looks (it shades skin a little too, within what people vary by).
  static const Vec4 kTints[] = {{1, 1, 1, 1},           {1.0f, 0.78f, 0.7f, 1}, {0.72f, 0.82f, 1.0f, 1},
                                {0.85f, 1.0f, 0.8f, 1}, {1.0f, 0.95f, 0.7f, 1}, {0.8f, 0.75f, 0.9f, 1}};
  const unsigned h = Hash(seed + 11);
  p.crowd.push_back({seated, static_cast<int>(h % kCrowdVariants), at, yaw, kTints[(h >> 5) % 6]});
}

void Luggage(MeshBuilder& mb, Vec3 at, float yaw, unsigned seed) {
  static const Vec4 colors[] = {pal::red, pal::seatBlue, pal::signYellow, pal::darkSteel, Hex(0x7B5EA7), pal::orange};
  const unsigned h = Hash(seed + 977);
  mb.SetTransform(Trs(at, {0, yaw, 0}));
  const bool tall = h % 2;
  const Vec3 size = tall ? Vec3(0.42f, 0.62f, 0.26f) : Vec3(0.5f, 0.42f, 0.3f);
  mb.Box({0, size.y * 0.5f + 0.04f, 0}, size, colors[(h >> 4) % 6]);
  mb.ResetTransform();
}

void CheckIn(AreaMeshes& p) {
  // Seen mostly from its north end (the security lanes) or from the lounge: the desks, queues and kiosks at the
  // south end are a cell of their own.
  p.cells = {-60, 60, 3, -40, 5, 2};
  Roof(p, -60, 60, -40, 5, 12);
  const Vec4 airlines[] = {pal::wallAccent, pal::red, pal::signGreen, Hex(0x7B5EA7)};
  for (size_t i = 0; i < kIslands.size(); ++i) {
    const float x = kIslands[i];
    // The airline's banner over its island on two posts, the desk numbers on both faces.
    for (float dx : {-5.0f, 5.0f}) p.solid.Box({x + dx, 2.05f, -14.0f}, {0.1f, 1.9f, 0.1f}, pal::darkSteel);
    const std::string a = std::to_string(i * 4 + 1), b = std::to_string(i * 4 + 4);
    Sign(p, {x, 3.2f, -14.0f}, 180, {10.6f, 0.75f}, airlines[i], pal::marking,
         {{SignItem::kPicto, {}, Picto::Plane}, {SignItem::kText, a}, {SignItem::kText, "-"}, {SignItem::kText, b}},
         true, false);
    // The queue between the island and its barrier, two lines facing the desks, bags by their feet.
    for (int k = 0; k < 7; ++k) {
      const unsigned seed = static_cast<unsigned>(i * 16 + k);
      const bool back = k >= 4;
      const float px = x - 3.2f + 1.3f * static_cast<float>(back ? k - 4 : k) + (back ? 0.6f : 0.0f);
      const float pz = back ? -18.7f : -16.3f;
      const float yaw = back ? 0.0f : -8.0f + 4.0f * static_cast<float>(k % 3);
      PlaceFigure(p, {px, 0, pz}, yaw, seed, false);
      if (Hash(seed) % 3 != 0) Luggage(p.solid, {px + 0.42f, 0, pz + 0.15f}, yaw + 90, seed);
    }
  }
  // Flight boards on the security wall, either side of the lanes, facing the hall.
  FlightBoard(p, {-34, 2.7f, 4.72f}, 180, pal::signYellow, Picto::Plane, 1);
  FlightBoard(p, {34, 2.7f, 4.72f}, 180, pal::signGreen, Picto::Suitcase, 2);
  // Over the lanes: the way to the gates and each lane's number.
  for (size_t i = 0; i < kLanes.size(); ++i)
    Sign(p, {kLanes[i], 3.35f, 3.3f}, 180, {2.2f, 0.6f}, pal::signYellow, pal::rubber,
         {{SignItem::kPicto, {}, Picto::ArrowUp}, {SignItem::kText, std::to_string(i + 1)}}, true, true);
  Sign(p, {0, 3.35f, 3.3f}, 180, {5.2f, 0.6f}, pal::signYellow, pal::rubber,
       {{SignItem::kPicto, {}, Picto::Plane},
        {SignItem::kText, "A1"},
        {SignItem::kText, "-"},
        {SignItem::kText, "A6"},
        {SignItem::kPicto, {}, Picto::ArrowUp}},
       true, true);
  // The street doors: the taxi rank and the car park.
  Sign(p, {-40, 3.3f, -38.8f}, 0, {3.2f, 0.6f}, pal::signGreen, pal::marking,
       {{SignItem::kPicto, {}, Picto::Car}, {SignItem::kPicto, {}, Picto::ArrowUp}}, true, true);
  Sign(p, {40, 3.3f, -38.8f}, 0, {3.2f, 0.6f}, pal::signGreen, pal::marking,
       {{SignItem::kText, "P"}, {SignItem::kPicto, {}, Picto::ArrowUp}}, true, true);
  // Two kiosks in the corners by the street wall: a coffee bar (west) and a newsagent (east), each the shop
  // front made shallower, their bodies in the content.
  for (float side : {-1.0f, 1.0f}) {
    p.solid.SetTransform(Trs({side * 54.0f, 0, -38.5f}, {0, 0, 0}, {1.0f, 0.85f, 0.75f}));
    p.solid.Append(*PropMesh(Prop::ShopFront));
    p.solid.ResetTransform();
    Sign(p, {side * 54.0f, 3.5f, -36.9f}, 0, {3.6f, 0.6f}, side < 0 ? Hex(0x6B4427) : pal::wallAccent, pal::marking,
         {{SignItem::kPicto, {}, side < 0 ? Picto::Cup : Picto::Suitcase},
          {SignItem::kText, side < 0 ? "CAFE" : "SHOP"}},
         false, false);
    // A customer at the counter.
    PlaceFigure(p, {side * 54.0f - 0.8f, 0, -37.35f}, 180.0f, 300 + static_cast<unsigned>(side + 1), false);
  }
}

void Lounge(AreaMeshes& p) {
  Roof(p, -60, 60, 5, 50, 12);
  // Travellers on the seat rows, a few to a row and in little groups, facing the gates.
  unsigned seed = 500;
  for (float z : kSeatRowZ)
    for (float x : kSeatRowX) {
      const auto seats = SeatRowSeats({x, 0.45f, z}, {10, 0.9f, 1.0f});
      for (size_t i = 0; i < seats.size(); ++i) {
        ++seed;
        if (Hash(seed) % 10 >= 3) continue;
        PlaceFigure(p, seats[i].at, 0, seed, true);
      }
    }
  // Gate signs over the doors in the glass wall, seen from the lounge; a board at each gate desk.
  for (size_t g = 0; g < kGates.size(); ++g) {
    std::string name = "A";
    name += std::to_string(g + 1);
    Sign(p, {kGates[g], 3.4f, 49.5f}, 180, {2.4f, 0.7f}, pal::signYellow, pal::rubber,
         {{SignItem::kPicto, {}, Picto::Plane}, {SignItem::kText, name}}, true, true);
  }
  // Departure boards on the lounge side of the security wall.
  FlightBoard(p, {-34, 2.7f, 5.28f}, 0, pal::signYellow, Picto::Plane, 3);
  FlightBoard(p, {34, 2.7f, 5.28f}, 0, pal::signYellow, Picto::Plane, 4);
  // Over the café counter, its menu board.
  Sign(p, {0, 2.1f, 26.05f}, 0, {6.0f, 0.7f}, Hex(0x3B2A1E), pal::signYellow,
       {{SignItem::kPicto, {}, Picto::Cup}, {SignItem::kText, "CAFE"}, {SignItem::kPicto, {}, Picto::Cup}}, false,
       true);
  // Signs to the shops and to the baggage hall's door.
  Sign(p, {-49.6f, 3.45f, 15.0f}, 90, {3.0f, 0.6f}, pal::orange, pal::marking,
       {{SignItem::kPicto, {}, Picto::Suitcase}, {SignItem::kText, "SHOP"}}, false, false);
  Sign(p, {49.6f, 3.45f, 32.0f}, -90, {3.0f, 0.6f}, Hex(0x9C2F45), pal::marking,
       {{SignItem::kPicto, {}, Picto::Person}, {SignItem::kText, "SHOP"}}, false, false);
  Sign(p, {57.5f, 3.35f, 16.0f}, -90, {3.0f, 0.6f}, pal::signYellow, pal::rubber,
       {{SignItem::kPicto, {}, Picto::Suitcase}, {SignItem::kText, "1-2"}}, true, true);
}

void Baggage(AreaMeshes& p) {
  // Seen from its door in the lounge's east wall, or from inside.
  p.cells = {60, 100, 1, 5, 50, 2};
  Roof(p, 60, 100, 5, 50, 10);
  for (int c = 0; c < 2; ++c) {
    const float z = c == 0 ? 18.0f : 36.0f;
    Sign(p, {82, 3.4f, z}, 90, {2.4f, 0.7f}, pal::signYellow, pal::rubber,
         {{SignItem::kPicto, {}, Picto::Suitcase}, {SignItem::kText, std::to_string(c + 1)}}, true, true);
    // Suitcases going round on the belt (on the carousel's body).
    for (int k = 0; k < 10; ++k) {
      const unsigned seed = static_cast<unsigned>(c * 40 + k);
      const float x = 78.0f + 1.6f * static_cast<float>(k % 5) + 0.6f * static_cast<float>(k / 5);
      const float zz = z + (k < 5 ? 1.0f : -1.0f);
      p.solid.SetTransform(Trs({x, 0.64f, zz}, {0, 8.0f * static_cast<float>(k % 3) - 8.0f, 0}));
      p.solid.Box({0, 0.13f, 0}, {0.62f, 0.26f, 0.42f}, kTops[Hash(seed) % 10]);
      p.solid.ResetTransform();
    }
  }
  FlightBoard(p, {80, 2.7f, 5.28f}, 0, pal::signGreen, Picto::Suitcase, 5);
}

// ---- The apron ----

// The apron's vehicles are seen mostly from across it, through the gates' glass, and they are part of the
// area's one solid mesh, drawn whenever the apron is in view: each is a few boxes on six-sided wheels (under two
// hundred triangles a vehicle, where the props' close-up models take four hundred and more) over a patch of
// shade on the ground (the dressing casts no shadows, which would cost the apron a second draw).

// A wheel with its axle along x.
void TruckWheel(MeshBuilder& mb, Vec3 c, float r, float w) {
  mb.Cylinder(c - Vec3(w * 0.5f, 0, 0), c + Vec3(w * 0.5f, 0, 0), r, r, pal::rubber, 6, true);
}

// A baggage tug facing +z: the low body, the cab over its back half with its windows, four wheels.
void LowTug(MeshBuilder& mb) {
  mb.Box({0, 0.6f, 0}, {1.5f, 0.7f, 2.6f}, pal::signYellow);
  mb.Box({0, 1.35f, -0.4f}, {1.3f, 0.8f, 1.0f}, pal::signYellow);
  mb.Box({0, 1.4f, -0.4f}, {1.32f, 0.5f, 0.9f}, Hex(0x2A3441));
  mb.Box({0, 1.8f, -0.4f}, {0.14f, 0.1f, 0.14f}, pal::orange);  // beacon
  for (float x : {-0.7f, 0.7f})
    for (float z : {-0.8f, 0.8f}) TruckWheel(mb, {x, 0.35f, z}, 0.35f, 0.3f);
}

// A fuel truck facing +z: the cab in front, the tank on the chassis behind it with its red band, the hose reel
// at the back, six wheels. About 2.4 m wide, 7.8 m long, 3 m high.
void FuelTruck(MeshBuilder& mb) {
  const Vec4 body = Hex(0xE8EAEC), tank = Hex(0xD7DBDF);
  mb.Box({0, 0.75f, 0}, {2.3f, 0.3f, 7.8f}, pal::darkSteel);   // chassis
  mb.Box({0, 1.55f, 3.05f}, {2.4f, 1.6f, 1.7f}, body);         // cab
  mb.Box({0, 1.85f, 3.1f}, {2.42f, 0.6f, 1.5f}, pal::window);  // its windows all round
  mb.SetTransform(Trs({0, 1.9f, -1.0f}, {90, 0, 0}, {1.0f, 1.0f, 0.8f}));
  mb.Cylinder({0, -2.9f, 0}, {0, 2.9f, 0}, 1.15f, 1.15f, tank, 8, true);  // the tank, along z
  mb.ResetTransform();
  mb.Box({0, 1.9f, -1.0f}, {2.1f, 0.22f, 5.82f}, pal::red);      // the fuel band along the tank
  mb.Box({0, 1.3f, -4.0f}, {1.6f, 0.9f, 0.3f}, pal::darkSteel);  // hose reel cabinet
  for (float x : {-1.05f, 1.05f})
    for (float z : {2.9f, -1.8f, -3.1f}) TruckWheel(mb, {x, 0.5f, z}, 0.5f, 0.4f);
}

// A stair truck facing +z: the chassis with its cab at the back, the flight rising toward +z to a platform at
// an airliner's door sill, its yellow handrails, four wheels.
void StairTruck(MeshBuilder& mb) {
  const Vec4 body = Hex(0xE4E7EA);
  mb.Box({0, 0.55f, 0}, {2.0f, 0.5f, 5.5f}, body);
  mb.Box({0, 1.25f, -2.1f}, {1.8f, 0.9f, 1.2f}, body);
  mb.Box({0, 1.35f, -2.1f}, {1.82f, 0.5f, 1.0f}, Hex(0x2A3441));
  mb.SetTransform(Trs({0, 1.85f, 0.9f}, {-27.8f, 0, 0}));
  mb.Box({0, 0, 0}, {1.2f, 0.12f, 4.3f}, pal::steel);  // the flight
  for (float x : {-0.65f, 0.65f}) mb.Box({x, 0.9f, 0}, {0.05f, 0.05f, 4.3f}, pal::signYellow);
  mb.ResetTransform();
  mb.Box({0, 2.85f, 3.0f}, {1.3f, 0.08f, 1.0f}, pal::steel);
  for (float x : {-0.65f, 0.65f}) mb.Box({x, 2.2f, 1.2f}, {0.05f, 2.2f, 0.05f}, pal::darkSteel);
  for (float x : {-0.9f, 0.9f})
    for (float z : {-1.8f, 1.8f}) TruckWheel(mb, {x, 0.35f, z}, 0.35f, 0.28f);
}

// A traffic cone with few facets (the prop's is for close-ups).
void LowCone(MeshBuilder& mb, Vec3 at) {
  mb.Box(at + Vec3(0, 0.02f, 0), {0.4f, 0.04f, 0.4f}, pal::orange);
  mb.Cylinder(
      at + Vec3(0, 0.04f, 0), at + Vec3(0, 0.72f, 0), 0.16f, 0.03f,
      [](Vec3 u, Vec3) { return (u.y > -0.1f && u.y < 0.3f) ? pal::marking : pal::orange; }, 6, false);
}

// A line of paint on the apron from a to b (x, z), `width` wide, a hair over the floor.
// A line that crosses the area's cells along x is cut at their edges.
void Paint(AreaMeshes& p, Vec2 a, Vec2 b, float width, Vec4 c) {
  MeshBuilder& mb = p.solid;
  if (a.x > b.x) std::swap(a, b);
  if (a.x < b.x) {
    const auto cuts = CutAt(p.cells, a.x, b.x, true);
    if (cuts.size() > 1) {
      const float slope = (b.y - a.y) / (b.x - a.x);
      for (auto [x0, x1] : cuts) Paint(p, {x0, a.y + (x0 - a.x) * slope}, {x1, a.y + (x1 - a.x) * slope}, width, c);
      return;
    }
  }
  const Vec2 d = glm::normalize(b - a), n = Vec2(-d.y, d.x) * (width * 0.5f);
  const float y = 0.015f;
  auto at = [&](Vec2 v) { return Vec3(v.x, y, v.y); };
  // Wound to face up whichever way the line runs.
  const Vec3 p0 = at(a - n), p1 = at(b - n), p2 = at(b + n), p3 = at(a + n);
  if (glm::cross(p1 - p0, p3 - p0).y > 0)
    mb.Quad(p0, p1, p2, p3, c);
  else
    mb.Quad(p3, p2, p1, p0, c);
}

// The shade under a vehicle: a dark patch a hair over the paint, `size` (x, z) round `at`, turned `yaw`.
void GroundShade(MeshBuilder& mb, Vec2 at, Vec2 size, float yaw) {
  mb.SetTransform(Trs({at.x, 0.02f, at.y}, {0, yaw, 0}));
  const float x = size.x * 0.5f, z = size.y * 0.5f;
  mb.Quad({-x, 0, z}, {x, 0, z}, {x, 0, -z}, {-x, 0, -z}, Hex(0x6E7174));
  mb.ResetTransform();
}

void Apron(AreaMeshes& p) {
  MeshBuilder& v = p.solid;
  GroundShade(v, {-34.2f, 70}, {1.9f, 3.0f}, 90);
  GroundShade(v, {19.5f, 75.5f}, {1.9f, 3.0f}, 90);
  GroundShade(v, {-7.0f, 101}, {2.8f, 8.3f}, 90);
  GroundShade(v, {-58.0f, 103.6f}, {2.5f, 7.0f}, 0);
  // The west baggage train: a tug hitched to the two carts by the airliner, pulling west.
  v.SetTransform(Trs({-34.2f, 0, 70}, {0, -90, 0}));
  LowTug(v);
  // A tug waiting by the cargo loader.
  v.SetTransform(Trs({19.5f, 0, 75.5f}, {0, 90, 0}));
  LowTug(v);
  // The fuel truck beside the north wing, its hose up to the wing's root.
  v.SetTransform(Trs({-7.0f, 0, 101.0f}, {0, 90, 0}));
  FuelTruck(v);
  v.ResetTransform();
  v.Cylinder({-3.0f, 1.3f, 101.0f}, {-0.8f, 2.05f, 97.5f}, 0.06f, 0.06f, pal::rubber, 4, false);
  // A stair truck parked in the north-west corner until the next arrival.
  v.SetTransform(Trs({-58.0f, 0, 104.0f}, {0, 180, 0}));
  StairTruck(v);
  v.ResetTransform();
  // Cones at the wing tips and round the fuel truck.
  for (Vec2 c : {Vec2(0.5f, 67.6f), Vec2(0.5f, 108.6f), Vec2(-12.0f, 99.0f), Vec2(-12.0f, 103.0f), Vec2(-2.0f, 103.0f)})
    LowCone(v, {c.x, 0, c.y});
  // Paint: the stand's yellow lead-in line along the airliner with its stop bar at the nose, the red line round
  // the stand that parked equipment keeps behind, the service road along the gates (edges and dashes) and the
  // zebra walkway from the gates to the stairs.
  Paint(p, {-40, 88}, {34, 88}, 0.22f, pal::markingYellow);
  Paint(p, {27, 86.2f}, {27, 89.8f}, 0.35f, pal::markingYellow);
  for (float z : {64.0f, 111.0f}) Paint(p, {-30, z}, {33, z}, 0.25f, pal::red);
  for (float x : {-30.0f, 33.0f}) Paint(p, {x, 64}, {x, 111}, 0.25f, pal::red);
  for (float z : {56.5f, 62.5f}) Paint(p, {-60, z}, {60, z}, 0.18f, pal::marking);
  for (float x = -58.0f; x < 58.0f; x += 4.0f) Paint(p, {x, 59.5f}, {x + 2.0f, 59.5f}, 0.15f, pal::marking);
  for (int i = 0; i < 10; ++i) {
    const float z = 51.5f + 1.1f * static_cast<float>(i);
    Paint(p, {-9.5f, z}, {-6.5f, z}, 0.55f, pal::marking);
  }
}

// ---- The cabin ----

constexpr float kCabinX = 300, kCabinLength = 60, kCabinAisle = 2.2f;

// A rectangle on the plane x = `x` facing +x (`facing` 1) or -x (-1), from z0..z1 and y0..y1.
void SideRect(MeshBuilder& mb, float x, float facing, float z0, float z1, float y0, float y1, Vec4 c) {
  if (facing > 0)
    mb.Quad({x, y0, z1}, {x, y0, z0}, {x, y1, z0}, {x, y1, z1}, c);
  else
    mb.Quad({x, y0, z0}, {x, y0, z1}, {x, y1, z1}, {x, y1, z0}, c);
}

// A galley curtain tied back against something solid: the rail across the aisle overhead and the cloth gathered
// in a few folds at one end, `gatherX` (the side it hangs on), `railTo` the rail's other end.
void Curtain(AreaMeshes& p, float gatherX, float railTo, float z) {
  const Vec4 cloth = Hex(0x2B4A7E);
  const float dir = railTo > gatherX ? 1.0f : -1.0f;
  p.solid.Box({(gatherX + railTo) * 0.5f, 2.02f, z}, {std::abs(railTo - gatherX), 0.04f, 0.04f}, pal::steel);
  for (int i = 0; i < 3; ++i) {
    const float x = gatherX + dir * (0.05f + 0.08f * static_cast<float>(i));
    p.solid.Box({x, 1.08f, z + (i == 1 ? 0.05f : -0.03f)}, {0.09f, 1.86f, 0.16f}, Shade(cloth, i == 1 ? 0.8f : 1.0f));
  }
  p.solid.Box({gatherX + dir * 0.13f, 1.2f, z}, {0.3f, 0.06f, 0.22f}, pal::signYellow);  // the tie-back
}

void Cabin(AreaMeshes& p) {
  const float x0 = kCabinX - 6.0f + 0.2f, x1 = kCabinX + 6.0f - 0.2f;  // the walls' inner faces
  // Window shades: about half pulled part or all the way down, the rest up (the windows are 1 m apart, their
  // panes y 1.34..1.76, as the cabin wall draws them).
  unsigned seed = 900;
  for (float facing : {1.0f, -1.0f}) {
    const float x = facing > 0 ? x0 + 0.03f : x1 - 0.03f;
    for (int i = 4; i < 59; ++i) {
      const unsigned h = Hash(++seed);
      if (h % 9 >= 4) continue;
      const float z = static_cast<float>(i) + 0.5f;
      const float down = h % 9 < 2 ? 0.44f : 0.12f + 0.06f * static_cast<float>((h >> 4) % 4);
      SideRect(p.solid, x, facing, z - 0.18f, z + 0.18f, 1.78f - down, 1.78f, Hex(0xE8E3D6));
    }
  }
  // The overhead bins' doors: a seam between each door and the next and a latch in the middle of each, on the
  // faces toward the two aisles (the side bins' and the centre bin's).
  const float binZ0 = 3.0f, binZ1 = 58.0f, door = 1.55f;
  const Vec4 seam = Hex(0xA6ACB8), latch = Hex(0x5B6570);
  for (float facing : {1.0f, -1.0f})
    for (float x : {kCabinX - facing * 4.6f, kCabinX + facing * 0.8f}) {
      const float fx = x + facing * 0.012f;
      for (float z = binZ0; z < binZ1 - 0.5f; z += door) {
        SideRect(p.solid, fx, facing, z - 0.015f, z + 0.015f, 2.07f, 2.58f, seam);
        SideRect(p.solid, fx, facing, z + door * 0.5f - 0.09f, z + door * 0.5f + 0.09f, 2.1f, 2.15f, latch);
      }
    }
  // Along both aisles the floor's path lights, a thin strip at each edge by the seats' feet, and under the bins a
  // reading light over every other row.
  for (float aisle : {kCabinX - kCabinAisle, kCabinX + kCabinAisle})
    for (float edge : {-0.96f, 0.96f}) {
      const float x = aisle + edge, z0 = 4.0f, z1 = kCabinLength - 1.5f;
      p.glow.Quad({x - 0.015f, 0.012f, z1}, {x + 0.015f, 0.012f, z1}, {x + 0.015f, 0.012f, z0},
                  {x - 0.015f, 0.012f, z0}, Hex(0xC9BC92));
    }
  for (float x : {kCabinX - 5.2f, kCabinX, kCabinX + 5.2f})
    for (float z = 11.5f; z < kCabinLength - 2.0f; z += 4.0f) {
      if (std::abs(z - 32.0f) < 3.5f) continue;
      for (float dx : {-0.3f, 0.3f})
        p.glow.Quad({x + dx - 0.06f, 2.045f, z - 0.06f}, {x + dx + 0.06f, 2.045f, z - 0.06f},
                    {x + dx + 0.06f, 2.045f, z + 0.06f}, {x + dx - 0.06f, 2.045f, z + 0.06f}, Hex(0xFFF4D6));
    }
  // The galley curtains, tied back against the lavatories and galleys at the back and amidships.
  Curtain(p, kCabinX - 3.3f, kCabinX - 1.2f, 3.4f);
  Curtain(p, kCabinX + 3.3f, kCabinX + 1.2f, 3.4f);
  Curtain(p, kCabinX - 3.2f, kCabinX - 1.2f, 33.75f);
  Curtain(p, kCabinX + 3.3f, kCabinX + 1.2f, 33.45f);
}

struct Piece {
  std::shared_ptr<const Mesh> mesh;
  Material material;
  bool shadows;
  uint32_t layer;
  Vec3 at{0};
  float yaw = 0;
  Vec4 tint{1, 1, 1, 1};  // the crowd's variety within a shared mesh
};

const std::vector<Piece>& Pieces(std::string_view kind) {
  static std::map<std::string, std::vector<Piece>, std::less<>> cache;
  if (auto it = cache.find(kind); it != cache.end()) return it->second;
  AreaMeshes parts;
  if (kind == "CheckInDressing")
    CheckIn(parts);
  else if (kind == "LoungeDressing")
    Lounge(parts);
  else if (kind == "BaggageDressing")
    Baggage(parts);
  else if (kind == "ApronDressing")
    Apron(parts);
  else if (kind == "CabinDressing")
    Cabin(parts);
  std::vector<Piece> out;
  const std::string name(kind);
  Material glow = Matte(0.3f);
  glow.emission = 0.7f;
  // The glow is flat pieces laid on faces (a board's rows, a sign's letters): a far version leaving the thin ones
  // out strays by little in shape but blanks the board, so it has none.
  auto cut = [&](const Cells& cells, std::initializer_list<const MeshBuilder*> from, const std::string& what,
                 const Material& material, bool farVersions) {
    for (int c = 0; c < cells.count(); ++c) {
      auto inCell = [&](Vec3 lo, Vec3 hi) { return cells.Of((lo + hi) * 0.5f) == c; };
      MeshBuilder mb;
      for (const MeshBuilder* b : from) mb.AppendParts(*b, inCell);
      if (mb.empty()) continue;
      std::string cell = what;
      if (cells.count() > 1) cell += " " + std::to_string(c + 1);
      out.push_back({farVersions ? mb.Build(cell) : Mesh::Create(mb.Take(), cell), material, false, kLayerNoMinimap});
    }
  };
  cut(parts.cells, {&parts.solid, &parts.overhead}, name, Matte(0.25f), true);
  cut(parts.cells, {&parts.glow}, name + " glow", glow, false);
  for (const Traveller& t : parts.crowd)
    out.push_back({CrowdMesh(t.seated, t.variant), Matte(0.2f), false, kLayerNoMinimap, t.at, t.yaw, t.tint});
  return cache.emplace(name, std::move(out)).first->second;
}

}  // namespace dressing
}  // namespace

bool IsDressingKind(std::string_view kind) {
  return kind == "CheckInDressing" || kind == "LoungeDressing" || kind == "BaggageDressing" ||
         kind == "ApronDressing" || kind == "CabinDressing";
}

void BuildDressing(Transform* parent, std::string_view kind, Vec3 at) {
  for (const dressing::Piece& piece : dressing::Pieces(kind)) {
    GameObject* o = GameObject::Create("Dressing", parent);
    o->transform().SetLocalPosition(piece.at - at);
    o->transform().SetLocalRotation(EulerDegrees(0, piece.yaw, 0));
    auto* r = o->AddComponent<MeshRenderer>(piece.mesh, piece.material);
    r->tint = piece.tint;
    r->castShadows = piece.shadows;
    r->layer = piece.layer;
  }
}

}  // namespace k9::art
