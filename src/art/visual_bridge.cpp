// Visual kinds → models. Boxes (walls, floors, bands) share one unit cube scaled into place and a handful of
// materials, so the whole building draws in a few instanced calls; props share the cached prop meshes.
#include "art/visual_bridge.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "art/dogs.h"
#include "art/dressing.h"
#include "art/grounds.h"
#include "art/model_util.h"
#include "art/palette.h"
#include "art/people.h"
#include "art/props.h"
#include "platform/core/time.h"
#include "platform/log/log.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"

namespace k9::art {
namespace {

// Offsets a polygon's corners outward by `r` along their mitres (either winding; reflex corners too).
std::vector<Vec2> Grown(const std::vector<Vec2>& poly, float r) {
  float area = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
    area += a.x * b.y - b.x * a.y;
  }
  const float outward = area > 0 ? 1.0f : -1.0f;  // counter-clockwise: an edge's outside is on its right
  auto normal = [&](Vec2 a, Vec2 b) {
    const Vec2 e = glm::normalize(b - a);
    return Vec2(e.y, -e.x) * outward;
  };
  std::vector<Vec2> out(poly.size());
  for (size_t i = 0; i < poly.size(); ++i) {
    const Vec2 prev = poly[(i + poly.size() - 1) % poly.size()], at = poly[i], next = poly[(i + 1) % poly.size()];
    const Vec2 n1 = normal(prev, at), n2 = normal(at, next);
    out[i] = at + (n1 + n2) * (r / std::max(1.0f + glm::dot(n1, n2), 0.2f));
  }
  return out;
}

// The guidance arrow: a thick chevron pointing along +Z, 1 x 1 x 1 before scaling, lying flat, over a dark rim
// that stands out round its edges (an outline on the yellow floor markings and in the sun). The chevron's two
// arms are convex halves split along its axis: the outline is [tip, right outer, right inner, notch, left inner,
// left outer] in x (right) and y (forward).
std::shared_ptr<const Mesh> ArrowMesh() {
  static std::shared_ptr<const Mesh> arrow = [] {
    const Vec2 tip{0, 0.5f}, outer{-0.5f, -0.3f};
    const float thickness = 0.3f;  // of each arm, across it
    const Vec2 down = glm::normalize(outer - tip);
    const Vec2 inward{-down.y, down.x};
    const Vec2 inner = outer + inward * thickness;
    const Vec2 notch{0, tip.y - thickness / -down.x};
    auto mirror = [](Vec2 v) { return Vec2(-v.x, v.y); };
    const std::vector<Vec2> chevron = {tip, mirror(outer), mirror(inner), notch, inner, outer};
    MeshBuilder mb;
    // Extrude makes prisms along z from an x/y outline; the arrow lies flat, so turn it about x (y to z, z to -y).
    mb.SetTransform(Trs({0, 0, 0}, {90, 0, 0}));
    auto halves = [&](const std::vector<Vec2>& c, float depth, float from, Vec4 color) {
      mb.Extrude({c[0], c[1], c[2], c[3]}, depth, {0, 0, from}, color);
      mb.Extrude({c[0], c[3], c[4], c[5]}, depth, {0, 0, from}, color);
    };
    halves(chevron, 1.0f, 0.0f, pal::arrowYellow);
    // The rim: 0.07 wider all round, its top a little under the chevron's, its underside a little lower.
    halves(Grown(chevron, 0.07f), 1.1f, 0.15f, pal::arrowRim);
    return mb.Build("guidance arrow");
  }();
  return arrow;
}

Material Plain(float smooth = 0.2f) { return Matte(smooth); }

Material Patterned(Vec4 a, Vec4 b, Pattern p, float scale, float smooth = 0.3f) {
  return PatternedMaterial(a, b, p, scale, smooth);
}

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The long horizontal axis of a box: 0 (x) or 2 (z).
int LongAxis(Vec3 s) { return s.z > s.x ? 2 : 0; }

enum class Fit {
  Stretch,  // scaled on each axis to fill the box
  Uniform,  // one scale from the box's long side (vehicles, the airliner: keep their proportions)
  Tile,     // repeated along the box's long side, each copy stretched into its share
};

// Places `prop` into the box of full `size` centred at `center` (parent space): turned a quarter when its long
// side lies across the box's, then fitted. `tint` multiplies the prop's vertex colours.
void FitProp(Transform* parent, Prop prop, Vec3 center, Vec3 size, Fit fit, Vec4 tint = {1, 1, 1, 1},
             int meshLongAxis = -1) {
  auto mesh = PropMesh(prop);
  if (!mesh) return;
  const Vec3 lo = mesh->boundsMin(), hi = mesh->boundsMax();
  const Vec3 nat = glm::max(hi - lo, Vec3(0.01f));
  const Vec3 natCenter = (lo + hi) * 0.5f;
  // Long horizontal axes (0 x, 2 z, -1 about square): the prop's own (or the one given) and the box's.
  auto longOf = [](Vec3 v) { return v.x > v.z * 1.15f ? 0 : (v.z > v.x * 1.15f ? 2 : -1); };
  const int natLong = meshLongAxis >= 0 ? meshLongAxis : longOf(nat);
  const int boxLong = longOf(size);
  const bool swapped = natLong >= 0 && boxLong >= 0 && natLong != boxLong;
  const float yaw = swapped ? 90.0f : 0.0f;
  const int axis = LongAxis(size);
  int count = 1;
  if (fit == Fit::Tile) {
    const float natAlong = swapped ? nat[2 - axis] : nat[axis];
    count = std::clamp(static_cast<int>(std::lround(size[axis] / natAlong)), 1, 64);
  }
  Vec3 cell = size;
  cell[axis] /= static_cast<float>(count);
  // The cell in the mesh's own axes.
  const Vec3 target = swapped ? Vec3(cell.z, cell.y, cell.x) : cell;
  Vec3 s = target / nat;
  if (fit == Fit::Uniform) {
    const int meshAxis = swapped ? 2 - axis : axis;
    s = Vec3(target[meshAxis] / nat[meshAxis]);
  }
  const Quat rot = EulerDegrees(0, yaw, 0);
  const Material material = PropMaterial(prop);
  for (int i = 0; i < count; ++i) {
    Vec3 at = center;
    at[axis] += (static_cast<float>(i) + 0.5f) * cell[axis] - size[axis] * 0.5f;
    const Vec3 offset = rot * (s * natCenter);
    GameObject* o = GameObject::Create(PropName(prop), parent);
    o->transform().SetLocalPosition(Vec3(at.x - offset.x, center.y - size.y * 0.5f - s.y * lo.y, at.z - offset.z));
    o->transform().SetLocalRotation(rot);
    o->transform().SetLocalScale(s);
    o->AddComponent<MeshRenderer>(mesh, material)->tint = tint;
  }
}

// A solid interior wall: painted plaster, the brand-blue skirting and a lighter top band.
void Wall(Transform* p, Vec3 size) {
  const float h = size.y;
  auto grow = [&](float dy, float thick) {
    Vec3 s = size;
    s.y = dy;
    if (s.x < s.z)
      s.x += thick;
    else
      s.z += thick;
    return s;
  };
  GroundedBlock(p, {0, 0, 0}, size, pal::wall, Plain());
  GroundedBlock(p, {0, -h * 0.5f + 0.2f, 0}, grow(0.4f, 0.06f), pal::wallAccent, Plain());
  Block(p, {0, h * 0.5f - 0.3f, 0}, grow(0.6f, 0.04f), Hex(0xE6E2D8), Plain());
}

// A glass curtain wall: a steel sill, a clear pane, a white head band and mullions every 3 m.
void GlassWall(Transform* p, Vec3 size) {
  const float h = size.y;
  const int axis = LongAxis(size);
  const float len = size[axis];
  auto along = [&](float l, float height, float thick) {
    return axis == 0 ? Vec3(l, height, thick) : Vec3(thick, height, l);
  };
  GroundedBlock(p, {0, -h * 0.5f + 0.2f, 0}, along(len, 0.4f, 0.34f), pal::darkSteel, Plain());
  Block(p, {0, h * 0.5f - 0.35f, 0}, along(len, 0.7f, 0.4f), pal::wall, Plain());
  Block(p, {0, 0.05f, 0}, along(len, h - 1.1f, 0.06f), {1, 1, 1, 1}, GlassMaterial(), false, "Glass");
  const int n = std::max(1, static_cast<int>(len / 3.0f));
  for (int i = 0; i <= n; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(n) - 0.5f;
    Vec3 at(0);
    at[axis] = t * len;
    GroundedBlock(p, at, Vec3(0.14f, h, 0.14f), pal::steel, Plain(0.5f));
  }
}

// A pedestrian guard railing where a walkway ends out of doors: posts every 2 m, a top, a middle and a low rail.
void Railing(Transform* p, Vec3 size) {
  PostsAndRails(p, {0, 0, 0}, size, 2.0f, 0.08f, 0.07f, {0.04f, 0.18f}, Hex(0x7D8C99), Plain(0.5f));
}

// The outside of the airliner round the cabin, which the cabin's opening shot flies over: the cabin is the
// fuselage with its roof cut away, so its box gets the nose ahead of the cockpit door (+z), the tail cone, fin
// and tailplanes behind the back wall, and low swept wings with their engines off the side walls. A look only,
// all of it outside the cabin's walls (nothing shows inside).
void AirlinerHull(Transform* p, Vec3 size) {
  const float hw = size.x * 0.5f, hl = size.z * 0.5f, floorY = -size.y * 0.5f;
  // The fuselage's section is a flattened circle as wide as the cabin.
  const float r = hw, squash = 0.5f;
  auto hull = [](Vec3 u, Vec3) { return u.y < -0.3f ? Hex(0xD9DEE3) : pal::fuselage; };
  MeshBuilder mb;
  mb.SetTransform(Trs({0, 0, 0}, {0, 0, 0}, {1, squash, 1}));
  mb.Cylinder({0, 0, hl + 0.05f}, {0, 0, hl + 7.0f}, r, r * 0.42f, hull, 24, false);
  mb.Ellipsoid({0, 0, hl + 7.0f}, {r * 0.42f, r * 0.42f, 2.6f}, hull, 16);
  mb.Cylinder({0, 0, -hl - 0.05f}, {0, r * 0.9f, -hl - 13.0f}, r, 0.6f, hull, 24, true);
  mb.ResetTransform();
  mb.Box({0, r * squash * 0.55f, hl + 4.2f}, {r * 1.4f, 0.5f, 1.4f}, pal::window);  // cockpit windows
  for (float s : {-1.0f, 1.0f}) {
    mb.Box({s * (hw - 0.05f), floorY + 2.0f, 0}, {0.12f, 0.14f, size.z}, pal::livery);  // the cheat line
    // A low wing, swept back from the side wall, with an engine under it.
    const std::vector<Vec2> wing = {{0, 0}, {24.0f, -9.0f}, {24.0f, -12.0f}, {0, -15.0f}};
    mb.SetTransform(Trs({s * (hw + 0.02f), floorY + 0.9f, 8.0f}, {90, 0, 0}, {s, 1, 1}));
    mb.Extrude(wing, 0.5f, {0, 0, 0}, Hex(0xE9ECEF));
    mb.ResetTransform();
    const Vec3 e(s * (hw + 8.0f), floorY + 1.45f, 6.0f);
    mb.Cylinder(e - Vec3(0, 0, 3.0f), e + Vec3(0, 0, 2.2f), 1.25f, 1.4f, pal::fuselage, 20, true);
    mb.Cylinder(e + Vec3(0, 0, 2.2f), e + Vec3(0, 0, 2.26f), 1.3f, 1.3f, pal::rubber, 20, true);
    mb.Box(e + Vec3(0, 1.3f, -0.8f), {0.4f, 0.9f, 3.0f}, Hex(0xC7CED6));  // pylon
    const std::vector<Vec2> stab = {{0, 0}, {9.0f, -4.0f}, {9.0f, -5.8f}, {0, -6.5f}};
    mb.SetTransform(Trs({s * 1.2f, r * squash * 0.6f, -hl - 6.0f}, {90, 0, 0}, {s, 1, 1}));
    mb.Extrude(stab, 0.3f, {0, 0, 0}, Hex(0xE9ECEF));
    mb.ResetTransform();
  }
  const std::vector<Vec2> fin = {{0, 0}, {-6.0f, 9.5f}, {-9.5f, 9.5f}, {-10.0f, 0}};
  mb.SetTransform(Trs({0, r * squash * 0.8f, -hl - 3.0f}, {0, -90, 0}));
  mb.Extrude(fin, 0.45f, {0, 0, 0}, pal::livery);
  mb.ResetTransform();
  Part(p, "Hull", {0, 0, 0}, mb.Build("airliner hull"), Plain(0.35f));  // made for this box's size
}

// The cabin's side wall: the fuselage lining with a row of windows and the blue band under them.
void CabinWall(Transform* p, Vec3 size) {
  const int axis = LongAxis(size);
  const float len = size[axis];
  const float thick = axis == 0 ? size.z : size.x;
  auto along = [&](float l, float height, float t) { return axis == 0 ? Vec3(l, height, t) : Vec3(t, height, l); };
  GroundedBlock(p, {0, 0, 0}, size, Hex(0xEDEEF2), Plain(0.3f));
  Block(p, {0, -size.y * 0.5f + 0.45f, 0}, along(len, 0.12f, thick + 0.04f), pal::livery, Plain());
  const int n = std::max(1, static_cast<int>(len / 1.0f));
  for (int i = 0; i < n; ++i) {
    Vec3 at(0, 0.25f, 0);
    at[axis] = (static_cast<float>(i) + 0.5f) * len / static_cast<float>(n) - len * 0.5f;
    Block(p, at, along(0.32f, 0.42f, thick + 0.03f), pal::window, Plain(0.7f), false, "Window");
  }
}

// The cabin's ceiling, its box the band of the overhead bins under the lining: the lining faces down only, so the
// opening shot that flies over the cabin looks in through it, and nothing here casts a shadow, so the sun still lights
// the seats. Over the window seats and the centre block hang the overhead bins; light strips run above the two aisles.
void CabinCeiling(Transform* p, Vec3 size) {
  const float w = size.x, l = size.z, binDepth = size.y, top = size.y * 0.5f;
  MeshBuilder lining;
  lining.Plane({0, 0, 0}, {w, l}, Hex(0xF2F2F4));
  GameObject* ceiling = GameObject::Create("Lining", p);
  ceiling->transform().SetLocalPosition(Vec3(0, top, 0));
  ceiling->transform().SetLocalRotation(EulerDegrees(0, 0, 180));  // the plane faces +Y: turned over, it faces down
  // The sun never reaches a face that looks down: the cabin lights do, as a glow of their own.
  Material lit = Plain(0.3f);
  lit.emission = 0.55f;
  ceiling->AddComponent<MeshRenderer>(lining.Build("cabin ceiling"), lit)->castShadows = false;
  Material bins = Plain(0.35f);
  bins.emission = 0.4f;
  const float binLen = l - 5.0f, binZ = 0.5f;
  const float sideBin = 1.2f, centreBin = 1.6f;
  for (float side : {-1.0f, 1.0f}) {
    const float x = side * (w * 0.5f - 0.2f - sideBin * 0.5f);
    Block(p, {x, 0, binZ}, {sideBin, binDepth, binLen}, Hex(0xE4E6EC), bins, false, "Bins");
    Block(p, {x - side * sideBin * 0.5f, 0.04f - top, binZ}, {0.04f, 0.06f, binLen}, pal::livery, Plain(), false,
          "BinEdge");
    Material light = Plain(0.5f);
    light.emission = 0.8f;
    Block(p, {side * (w * 0.5f - 0.2f - sideBin - 0.75f), top - 0.03f, binZ}, {0.3f, 0.04f, binLen}, Hex(0xFFF6DE),
          light, false, "LightStrip");
  }
  Block(p, {0, 0, binZ}, {centreBin, binDepth, binLen}, Hex(0xE4E6EC), bins, false, "Bins");
}

void Floor(Transform* p, std::string_view kind, Vec3 size, Vec4 color) {
  Material m;
  if (kind == "StreetFloor")
    m = Patterned(pal::asphalt, pal::asphaltDark, Pattern::Noise, 3.0f, 0.1f);
  else if (kind == "ApronFloor")
    m = Patterned(Hex(0x9C9FA1), Hex(0x8D9093), Pattern::Tiles, 6.0f, 0.1f);
  else if (kind == "CabinFloor")
    m = Patterned(pal::cabinCarpet, Shade(pal::cabinCarpet, 0.85f), Pattern::Noise, 0.6f, 0.05f);
  else
    m = Patterned(Mix(pal::floorLight, color, 0.25f), pal::floorGrout, Pattern::Tiles, 1.2f, 0.35f);
  Block(p, {0, 0, 0}, size, {1, 1, 1, 1}, m, false, "Floor");
}

void Shop(Transform* p, Vec3 size, Vec4 color) {
  // The unit's walls in its colour; the shop front on its +Z face (the content turns the object to the hall).
  GroundedBlock(p, {0, 0, -0.05f}, size - Vec3(0, 0, 0.1f), Mix(pal::wall, color, 0.35f), Plain());
  Block(p, {0, size.y * 0.5f + 0.1f, 0}, {size.x + 0.2f, 0.2f, size.z + 0.2f}, pal::wallAccent, Plain());
  FitProp(p, Prop::ShopFront, {0, 0, size.z * 0.5f - 0.3f}, {size.x, size.y, 0.6f}, Fit::Stretch);
}

void Cafe(Transform* p, Vec3 size) {
  // A low counter along the back and tables in the rest of the block.
  GroundedBlock(p, {0, -size.y * 0.5f + 0.5f, -size.z * 0.5f + 0.35f}, {size.x, 1.0f, 0.7f}, pal::wood, Plain(0.4f));
  const int nx = std::max(1, static_cast<int>(size.x / 2.4f));
  for (int i = 0; i < nx; ++i) {
    float x = (static_cast<float>(i) + 0.5f) * size.x / static_cast<float>(nx) - size.x * 0.5f;
    FitProp(p, Prop::CafeTable, {x, 0, 0.6f}, {1.8f, size.y, 1.8f}, Fit::Uniform);
  }
}

struct PropKind {
  std::string_view kind;
  Prop prop;
  Fit fit;
  int longAxis = -1;  // the mesh's length axis when its bounds do not tell (the airliner's wings are nearly as wide)
};

constexpr PropKind kProps[] = {
    {"CheckInDesk", Prop::CheckInDesk, Fit::Tile},
    {"QueueBarrier", Prop::QueueBarrier, Fit::Tile},
    {"Pillar", Prop::Pillar, Fit::Stretch},
    {"Bench", Prop::Bench, Fit::Tile},
    {"BeltScanner", Prop::BeltScanner, Fit::Stretch},
    {"MetalDetectorGate", Prop::MetalDetector, Fit::Stretch},
    {"MetalDetector", Prop::MetalDetector, Fit::Stretch},
    {"SeatRow", Prop::SeatRow, Fit::Tile},
    {"Carousel", Prop::Carousel, Fit::Stretch},
    {"Airliner", Prop::Airliner, Fit::Uniform, 2},
    {"Stairs", Prop::AirStairs, Fit::Uniform},
    {"BaggageCart", Prop::BaggageCart, Fit::Stretch},
    {"CargoLoader", Prop::CargoLoader, Fit::Uniform},
    {"CockpitDoor", Prop::CockpitDoor, Fit::Tile},
    {"Lavatory", Prop::Lavatory, Fit::Stretch},
    {"Galley", Prop::Galley, Fit::Stretch},
    {"CabinSeatRow", Prop::CabinSeatRow, Fit::Tile},
    {"Trolley", Prop::Trolley, Fit::Uniform},
    {"Planter", Prop::Planter, Fit::Uniform},
    {"Car", Prop::Car, Fit::Uniform},
    {"Taxi", Prop::Taxi, Fit::Uniform},
    {"Tug", Prop::Tug, Fit::Uniform},
    {"DepartureBoard", Prop::DepartureBoard, Fit::Uniform},
    {"GateDesk", Prop::GateDesk, Fit::Stretch},
    {"StaffDoor", Prop::StaffDoor, Fit::Stretch},
};

const PropKind* FindProp(std::string_view kind) {
  for (const PropKind& k : kProps)
    if (k.kind == kind) return &k;
  return nullptr;
}

int DogId(std::string_view kind) {
  if (kind.size() == 4 && kind.substr(0, 3) == "Dog" && kind[3] >= '1' && kind[3] <= '4') return kind[3] - '0';
  return 0;
}

int PersonVariant(std::string_view name) { return static_cast<int>(std::hash<std::string_view>{}(name) % 97); }

bool IsPerson(std::string_view kind) {
  return kind == "Criminal" || kind == "Hijacker" || kind == "Officer" || kind == "Traveller";
}

PersonKind PersonKindOf(std::string_view kind) {
  if (kind == "Criminal") return PersonKind::Criminal;
  if (kind == "Hijacker") return PersonKind::Hijacker;
  if (kind == "Officer") return PersonKind::Officer;
  return PersonKind::Traveller;
}

// The amber ring round a pick-up, `radius` metres, a hair over the floor.
GameObject* BuildPickupRing(Transform* parent, float radius) {
  static const std::shared_ptr<const Mesh> ring = GlowRingMesh(0.4f, Vec3(pal::arrowYellow));
  Material m;
  m.unlit = true;
  m.transparent = true;
  GameObject* o = GameObject::Create("PickupRing", parent);
  o->transform().SetLocalPosition(Vec3(0, 0.02f, 0));
  o->transform().SetLocalScale(Vec3(radius, 1, radius));
  auto* r = o->AddComponent<MeshRenderer>(ring, m);
  r->castShadows = false;
  r->layer = kLayerNoMinimap;
  return o;
}

}  // namespace

void PickupBeacon::Update() {
  time_ += Time::deltaTime;
  const float phase = time_ / std::max(period, 0.1f);
  beat_ = 0.5f - 0.5f * std::cos(phase * 6.2831853f);
  if (GameObject* r = ring.get()) {
    if (!baseRing_) baseRing_ = r->transform().localScale().x;
    const float grow = baseRing_ * (0.9f + 0.25f * beat_);
    r->transform().SetLocalScale(Vec3(grow, 1, grow));
    if (auto* mr = r->GetComponent<MeshRenderer>()) mr->tint = {1, 1, 1, 0.35f + 0.65f * beat_};
  }
  if (GameObject* m = model.get()) {
    if (baseModel_.x == 0) baseModel_ = m->transform().localScale();
    // A short swell at the top of the beat, not a wobble all the time.
    m->transform().SetLocalScale(baseModel_ * (1.0f + 0.07f * beat_ * beat_ * beat_));
    if (auto* mr = m->GetComponent<MeshRenderer>()) mr->material.emission = 0.3f * beat_;
  }
}

bool IsKnownVisualKind(std::string_view kind) {
  return FindProp(kind) || DogId(kind) || IsPerson(kind) || EndsWith(kind, "Floor") || kind == "Wall" ||
         kind == "GlassWall" || kind == "Fence" || kind == "AirlinerHull" || kind == "Body" || kind == "Railing" ||
         kind == "Grounds" || kind == "CabinWall" || kind == "CabinCeiling" || kind == "Shop" || kind == "Cafe" ||
         kind == "Bag" || kind == "Suitcase" || kind == "Arrow" || IsDressingKind(kind);
}

GameObject* BuildVisual(GameObject& owner, std::string_view kind, Vec3 size, Vec4 color, int variant) {
  GameObject* look = GameObject::Create("Look", &owner.transform());
  Transform* p = &look->transform();
  if (int id = DogId(kind)) {
    BuildDog(id, p, "Model");
  } else if (IsPerson(kind)) {
    BuildPerson(PersonKindOf(kind), variant >= 0 ? variant : PersonVariant(owner.name), p, "Model");
  } else if (const PropKind* k = FindProp(kind)) {
    FitProp(p, k->prop, {0, 0, 0}, size, k->fit, {1, 1, 1, 1}, k->longAxis);
  } else if (EndsWith(kind, "Floor")) {
    Floor(p, kind, size, color);
  } else if (kind == "Wall") {
    Wall(p, size);
  } else if (kind == "GlassWall") {
    GlassWall(p, size);
  } else if (kind == "Body") {
    // A solid part of a bigger model that draws it (an airliner's engine): no look of its own.
  } else if (kind == "AirlinerHull") {
    AirlinerHull(p, size);
  } else if (kind == "Fence") {
    WireFence(p, {0, 0, 0}, size);
  } else if (kind == "Railing") {
    Railing(p, size);
  } else if (kind == "Grounds") {
    BuildGrounds(p);
  } else if (IsDressingKind(kind)) {
    BuildDressing(p, kind, owner.transform().localPosition());
  } else if (kind == "CabinWall") {
    CabinWall(p, size);
  } else if (kind == "CabinCeiling") {
    CabinCeiling(p, size);
  } else if (kind == "Shop") {
    Shop(p, size, color);
  } else if (kind == "Cafe") {
    Cafe(p, size);
  } else if (kind == "Bag") {
    // The suspicious bag: a hard case standing on the object's origin, in the content's colour. One left lying
    // for the dog to pick up (tagged "Bag") stands as tall as a cabin case, whatever its box, and beats with a
    // ring round it; the one held in the dog's mouth keeps its box.
    const bool pickUp = owner.tag == "Bag";
    const Vec3 box = pickUp ? glm::max(size, Vec3(0.5f, 0.75f, 0.3f)) : size;
    FitProp(p, Prop::Suitcase, {0, box.y * 0.5f, 0}, box, Fit::Stretch, color);
    if (pickUp) {
      auto* beacon = owner.AddComponent<PickupBeacon>();
      beacon->model = look->transform().children().empty() ? nullptr : look->transform().children()[0]->gameObject();
      beacon->ring = BuildPickupRing(p, std::max(box.x, box.z) * 1.25f + 0.2f);
      ContactShadow(p, Vec2(box.x, box.z) * 0.8f, 0.5f);
    }
  } else if (kind == "Suitcase") {
    FitProp(p, Prop::Suitcase, {0, 0, 0}, size, Fit::Stretch, color);
  } else if (kind == "Arrow") {
    Material m = Plain(0.4f);
    // Mostly its own light: in a wall's shadow a lit yellow went nearly black and the point no longer read.
    m.emission = 0.75f;
    GameObject* a = GameObject::Create("ArrowModel", p);
    a->transform().SetLocalScale(size);
    // Nose up, so that the follow camera (above and behind) sees its face and its point rather than its edge.
    a->transform().SetLocalRotation(EulerDegrees(-34, 0, 0));
    a->AddComponent<MeshRenderer>(ArrowMesh(), m)->castShadows = false;
  } else {
    static std::set<std::string, std::less<>> warned;
    if (warned.insert(std::string(kind)).second)
      LogWarning("Visual of " + owner.name + ": unknown kind \"" + std::string(kind) + "\"; drawn as a plain box");
    Block(p, {0, 0, 0}, size, color, Plain());
  }
  return look;
}

}  // namespace k9::art
