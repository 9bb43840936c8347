// The land round the mission airport. Flat things (grass, roads, markings) are unit cubes scaled into place and
// cast no shadow; buildings are a few large boxes; trees, cars and lamps are shared meshes, so that the whole
// surround costs a handful of instanced calls and little of the shadow map. Coordinates are the scene's: the
// terminal faces north (+z), the street runs along its south side (z -62..-40), the apron lies north of the
// gates (z 50..116), the cabin stands apart at x 300.
#include "art/grounds.h"

#include <cmath>
#include <memory>

#include "art/model_util.h"
#include "art/palette.h"
#include "art/props.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"

namespace k9::art {
namespace {

// Paint and paving by the play area lie this far above the slab they are on: enough for the depth buffer at the
// distances the street is seen from, too little to see under a paw. Out on the airfield, seen from 100 m and
// more, surfaces stand farther apart (kFar, kFarPaint), and the grass lies lower still.
constexpr float kPaint = 0.012f;
constexpr float kFar = 0.03f, kFarPaint = 0.09f, kGrass = -0.06f;
// The cabin's stand lies under the cabin's floor (its top at 0), and the stand's paint only where no floor is.
constexpr float kStand = -0.02f;

Material Ground(Vec4 a, Vec4 b, Pattern p, float scale) { return PatternedMaterial(a, b, p, scale, 0.05f); }

// A flat slab whose top is at `top`, covering x0..x1, z0..z1. A "Ground" lies under the play area's floors
// wherever it meets them (the grass under the whole site, the stand under the cabin) and draws after them, so
// that its hidden pixels are never shaded; "Paving" lies on a floor, a hair above it.
void Slab(Transform* p, float x0, float x1, float z0, float z1, float top, Vec4 tint, const Material& m,
          bool under = true) {
  GameObject* o = Block(p, {(x0 + x1) * 0.5f, top - 0.05f, (z0 + z1) * 0.5f}, {x1 - x0, 0.1f, z1 - z0}, tint, m, false,
                        under ? "Ground" : "Paving");
  if (under) o->GetComponent<MeshRenderer>()->drawOrder = 1;
}

// A line of paint along x (or z) from a to b at the other coordinate c, its top at `top`.
void Paint(Transform* p, bool alongX, float a, float b, float c, float width, Vec4 color, float top = kPaint) {
  const Vec3 centre = alongX ? Vec3((a + b) * 0.5f, top - 0.05f, c) : Vec3(c, top - 0.05f, (a + b) * 0.5f);
  const Vec3 size = alongX ? Vec3(b - a, 0.1f, width) : Vec3(width, 0.1f, b - a);
  Block(p, centre, size, color, Matte(0.1f), false, "Paint");
}

// Dashes of `length` every `every` metres along x from a to b at z.
void Dashes(Transform* p, float a, float b, float z, float length, float every, float width, Vec4 color,
            float top = kPaint) {
  for (float x = a; x + length <= b; x += every) Paint(p, true, x, x + length, z, width, color, top);
}

// A tree: a trunk and two stacked cones of foliage, about 6.5 m tall; tinted and scaled per placement.
std::shared_ptr<const Mesh> TreeMesh() {
  static std::shared_ptr<const Mesh> tree = [] {
    MeshBuilder mb;
    mb.Cylinder({0, 0, 0}, {0, 2.2f, 0}, 0.2f, 0.15f, Hex(0x6B4F35), 6, false);
    mb.Cylinder({0, 1.6f, 0}, {0, 4.8f, 0}, 1.9f, 0.0f, Hex(0x4E8F3E), 9, true);
    mb.Cylinder({0, 3.4f, 0}, {0, 6.6f, 0}, 1.4f, 0.0f, Hex(0x5AA047), 9, true);
    return mb.Build("tree");
  }();
  return tree;
}

// The control tower: a base, a tapering shaft, the glazed cab under a blue roof, an aerial; 40 m tall.
std::shared_ptr<const Mesh> TowerMesh() {
  static std::shared_ptr<const Mesh> tower = [] {
    MeshBuilder mb;
    mb.Box({0, 3, 0}, {10, 6, 10}, Hex(0xE8E4DC));
    mb.Cylinder({0, 6, 0}, {0, 30, 0}, 2.4f, 2.0f, Hex(0xEDEAE3), 12, false);
    mb.Cylinder({0, 30, 0}, {0, 31.2f, 0}, 4.6f, 4.6f, Hex(0xDAD6CE), 12, true);
    mb.Cylinder({0, 31.2f, 0}, {0, 35, 0}, 4.6f, 5.2f, Hex(0x2C4A5E), 12, false);
    mb.Cylinder({0, 35, 0}, {0, 35.8f, 0}, 5.4f, 5.4f, pal::wallAccent, 12, true);
    mb.Cylinder({0, 35.8f, 0}, {0, 40, 0}, 0.12f, 0.06f, pal::darkSteel, 6, false);
    return mb.Build("control tower");
  }();
  return tower;
}

void Tree(Transform* p, Vec3 at, int k) {
  static const Vec4 tints[] = {{1, 1, 1, 1}, {0.9f, 1.0f, 0.85f, 1}, {1.05f, 1.0f, 0.9f, 1}, {0.85f, 0.95f, 0.9f, 1}};
  GameObject* o = Part(p, "Tree", at, TreeMesh(), Matte(0.05f));
  const float s = 0.8f + 0.1f * static_cast<float>((k * 7) % 5);
  o->transform().SetLocalScale(Vec3(s, s * (0.9f + 0.05f * static_cast<float>(k % 4)), s));
  o->transform().SetLocalRotation(EulerDegrees(0, static_cast<float>((k * 47) % 360), 0));
  o->GetComponent<MeshRenderer>()->tint = tints[k % 4];
}

// A row of trees from a to b (x, z), one every `every` metres.
void TreeRow(Transform* p, Vec2 a, Vec2 b, float every, int seed) {
  const float len = glm::length(b - a);
  const int n = std::max(1, static_cast<int>(len / every));
  for (int i = 0; i <= n; ++i) {
    const Vec2 q = a + (b - a) * (static_cast<float>(i) / static_cast<float>(n));
    // A little out of line, as planted trees are.
    const float jitter = static_cast<float>(((i + seed) * 37) % 11) / 11.0f - 0.5f;
    Tree(p, {q.x + jitter, 0, q.y - jitter}, i + seed);
  }
}

// The street's paint and paving: the terminal's pavement, lane markings, a zebra crossing at each door, the
// taxi bays by the west door. The street slab itself is part of the play area; this lies on it.
void Street(Transform* p) {
  Slab(p, -60, 60, -44, -40, kPaint, {1, 1, 1, 1}, Ground(Hex(0xC9C6BF), Hex(0xB3AFA7), Pattern::Tiles, 1.5f), false);
  Paint(p, true, -60, 60, -44.1f, 0.2f, Hex(0xE4E1DA));  // the kerb's edge
  Dashes(p, -58, 58, -52, 3.0f, 7.0f, 0.16f, pal::marking);
  Paint(p, true, -60, 60, -59.6f, 0.14f, pal::marking);
  for (float door : {-40.0f, 40.0f})
    for (int i = 0; i < 6; ++i)
      Paint(p, false, -59.4f, -44.4f, door - 3.0f + 1.2f * static_cast<float>(i), 0.6f, pal::marking);
  // Taxi bays: a yellow box along the kerb west of the taxi rank's door, divided into three.
  Paint(p, true, -58, -46, -44.8f, 0.14f, pal::markingYellow);
  Paint(p, true, -58, -46, -47.6f, 0.14f, pal::markingYellow);
  for (float x : {-58.0f, -54.0f, -50.0f, -46.0f}) Paint(p, false, -47.6f, -44.8f, x, 0.14f, pal::markingYellow);
}

// South of the street's railing: a hedge and trees on a verge, then the car park with its lamps, trees round it
// and the path in from the street's south-east corner.
void CarPark(Transform* p) {
  const Material asphalt = Ground(pal::asphalt, pal::asphaltDark, Pattern::Noise, 2.0f);
  Slab(p, -48, 50, -112, -68, 0.004f, {1, 1, 1, 1}, asphalt);
  Block(p, {-6.0f, 0.45f, -64.6f}, {100.0f, 0.9f, 1.1f}, Hex(0x4F8A3C), Matte(0.05f), true, "Hedge");
  // The path in from the street's south-east corner, where the car park's door is.
  Slab(p, 45, 54, -68, -62.1f, 0.006f, {1, 1, 1, 1}, Ground(Hex(0xC9C6BF), Hex(0xB3AFA7), Pattern::Tiles, 1.5f));
  TreeRow(p, {-54, -66.3f}, {40, -66.3f}, 11.0f, 3);
  static const Vec4 carColors[] = {pal::red,      pal::marking, pal::seatBlue, Hex(0x3A3F46), pal::signGreen,
                                   Hex(0xB8C0C8), pal::orange,  Hex(0x24406B), Hex(0x8A1F2B), Hex(0xD9D4C5)};
  // Four rows of bays, back to back in pairs, with an aisle between the pairs.
  constexpr int kBays = 31;
  const float rows[] = {-72.5f, -78.5f, -94.5f, -100.5f};
  for (int r = 0; r < 4; ++r) {
    const float z = rows[r];
    const bool facesNorth = r % 2 == 0;
    for (int i = 0; i <= kBays; ++i) {
      const float x = -42.0f + 2.8f * static_cast<float>(i);
      Paint(p, false, z - 2.6f, z + 2.6f, x - 1.4f, 0.12f, pal::marking);
      if (i == kBays) break;
      // Some bays empty, in a pattern that does not repeat along the rows.
      if ((i * 7 + r * 5) % 9 < 5) continue;
      const bool taxi = (i + r) % 11 == 4;  // taxis keep their yellow
      GameObject* car = PlaceProp(taxi ? Prop::Taxi : Prop::Car, p, {x, 0, z}, facesNorth ? 180.0f : 0.0f);
      if (!taxi) car->GetComponent<MeshRenderer>()->tint = carColors[(i * 3 + r * 7) % 10];
    }
  }
  Dashes(p, -46, 48, -86.5f, 2.0f, 5.0f, 0.14f, pal::marking);
  // Lamps stand on bay lines in the narrow strip between back-to-back rows.
  for (int k = 0; k * 7 <= kBays; ++k)
    for (float z : {-75.5f, -97.5f})
      PlaceProp(Prop::Lamp, p, {-43.4f + 19.6f * static_cast<float>(k), 0, z}, z < -90 ? 180.0f : 0.0f);
  TreeRow(p, {-50, -116}, {52, -116}, 9.0f, 11);
  TreeRow(p, {-52, -108}, {-52, -72}, 9.0f, 13);
  TreeRow(p, {54, -108}, {54, -72}, 9.0f, 17);
}

// The forecourt road carries on east and west of the street, past the railings that close the street's ends.
void ForecourtRoad(Transform* p) {
  const Material asphalt = Ground(pal::asphalt, pal::asphaltDark, Pattern::Noise, 3.0f);
  for (float side : {-1.0f, 1.0f}) {
    const float a = side < 0 ? -420.0f : 60.15f, b = side < 0 ? -60.15f : 420.0f;
    Slab(p, a, b, -60, -44, kFar, {1, 1, 1, 1}, asphalt);
    Dashes(p, a + 2, b - 2, -52, 3.0f, 7.0f, 0.16f, pal::marking, kFarPaint);
    Paint(p, true, a, b, -59.6f, 0.14f, pal::marking, kFarPaint);
    Paint(p, true, a, b, -44.4f, 0.14f, pal::marking, kFarPaint);
  }
  TreeRow(p, {-66, -41}, {-66, 20}, 10.0f, 23);
  TreeRow(p, {-78, -64}, {-140, -64}, 12.0f, 29);
  TreeRow(p, {66, -38}, {66, 0}, 9.5f, 31);
}

// North of the apron's fences: grass, the taxiway and the runway with its markings.
void Airfield(Transform* p) {
  const Material asphalt = Ground(pal::asphaltDark, pal::asphalt, Pattern::Noise, 5.0f);
  Slab(p, -600, 600, 128, 146, kFar, {1, 1, 1, 1}, asphalt);
  Paint(p, true, -600, 600, 137, 0.3f, pal::markingYellow, kFarPaint);
  Slab(p, 24, 36, 116.2f, 128, kFar, {1, 1, 1, 1}, asphalt);  // from the fence gap to the taxiway
  Slab(p, -700, 700, 165, 211, kFar, {1, 1, 1, 1}, asphalt);
  Dashes(p, -640, 640, 188, 24.0f, 40.0f, 0.8f, pal::marking, kFarPaint);
  for (float z : {166.5f, 209.5f}) Paint(p, true, -700, 700, z, 0.6f, pal::marking, kFarPaint);
  for (float end : {-660.0f, 620.0f})
    for (int i = 0; i < 8; ++i)
      Paint(p, true, end, end + 40, 170.0f + 5.2f * static_cast<float>(i), 1.8f, pal::marking, kFarPaint);
}

// Buildings round about: the control tower west of the apron, hangars and a cargo shed to the east, a car park
// block south-west. Big plain boxes with a few bands: they are seen from far off.
void Buildings(Transform* p) {
  const Material m = Matte(0.2f);
  Part(p, "ControlTower", {-112, 0, 96}, TowerMesh(), m);
  // Hangars: a body, a lower roof band, a door of panels on the west face.
  for (float z : {62.0f, 104.0f}) {
    Block(p, {172, 8, z}, {44, 16, 34}, Hex(0xD5D8DC), m, true, "Hangar");
    Block(p, {172, 16.6f, z}, {44.4f, 1.2f, 34.4f}, pal::wallAccent, m, true, "Hangar");
    Block(p, {149.9f, 6.5f, z}, {0.3f, 13, 28}, Hex(0xA9B0B8), m, false, "HangarDoor");
    for (int i = -3; i <= 3; ++i)
      Block(p, {149.7f, 6.5f, z + 4.0f * static_cast<float>(i)}, {0.1f, 13, 0.12f}, pal::darkSteel, m, false,
            "HangarDoor");
  }
  Block(p, {150, 5, 8}, {36, 10, 24}, Hex(0xE2DED6), m, true, "CargoShed");
  Block(p, {150, 10.4f, 8}, {36.4f, 0.8f, 24.4f}, Hex(0x8C9399), m, true, "CargoShed");
  // A car park block, its floors banded.
  Block(p, {-112, 9, -90}, {40, 18, 30}, Hex(0xCFCBC3), m, true, "ParkingBlock");
  for (int f = 0; f < 5; ++f)
    Block(p, {-112, 1.6f + 3.5f * static_cast<float>(f), -90}, {40.2f, 1.4f, 30.2f}, Hex(0x3C434B), m, false,
          "ParkingBlock");
}

// The cabin stands apart from the terminal: a stand of concrete under it, so that the opening shot that flies
// over it shows it on an apron rather than on the grass.
void CabinStand(Transform* p) {
  Slab(p, 270, 330, -20, 80, kStand, {1, 1, 1, 1}, Ground(Hex(0x9C9FA1), Hex(0x8D9093), Pattern::Tiles, 6.0f));
  Paint(p, false, 71, 80, 300, 0.35f, pal::markingYellow, kStand + kPaint);  // the lead-in line, ahead of the nose
}

}  // namespace

void BuildGrounds(Transform* parent) {
  // The grass reaches the horizon at every quality's draw distance; the fog closes over it first.
  Slab(parent, -900, 1000, -900, 1000, kGrass, {1, 1, 1, 1}, Ground(pal::grass, pal::grassDark, Pattern::Noise, 4.0f));
  Street(parent);
  CarPark(parent);
  ForecourtRoad(parent);
  Airfield(parent);
  Buildings(parent);
  CabinStand(parent);
}

}  // namespace k9::art
