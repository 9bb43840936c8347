// Airport props, each made once in code. Sizes are real-world metres; colours from the palette. Vertex colours
// carry the look; a few props tint per instance (cars, suitcases) through MeshRenderer::tint.
#include "art/props.h"

#include <array>
#include <cmath>
#include <utility>

#include "art/model_util.h"
#include "art/palette.h"

namespace k9::art {
namespace {

// Turns a Prop value into something that can stand in the scene. PlaceProp asks PropMesh for the
// shape and PropMaterial for the surface, and hangs both on a new GameObject. On a prop's first
// request PropMesh runs its builder through Make, bakes occlusion into the result and keeps the
// mesh in a static cache, so later placements share it. The builders are plain functions that fill
// a MeshBuilder in the prop's own space, y up. The name table is indexed by the enum's numeric
// value, so its entries must stay in the order of Prop, and a new prop needs an entry there as
// well as a case in Make.
constexpr std::array<std::string_view, static_cast<size_t>(Prop::Count)> kNames = {
    "CheckInDesk",    "QueueBarrier", "QueuePost",    "Pillar",      "Bench",       "MetalDetector",
    "BeltScanner",    "SeatRow",      "ShopFront",    "CafeTable",   "Carousel",    "Car",
    "Taxi",           "BaggageCart",  "Tug",          "CargoLoader", "Airliner",    "AirStairs",
    "Suitcase",       "SuitcaseTall", "Duffel",       "Backpack",    "Trolley",     "Planter",
    "DepartureBoard", "ExitSign",     "GateDesk",     "Fence",       "Lamp",        "Bin",
    "StaffDoor",      "Cone",         "CabinSeatRow", "Galley",      "CockpitDoor", "Lavatory"};

// The axle lies along X and `c` is the wheel's centre, so callers pass a height equal to the
// radius to rest the tyre on y = 0.
void Wheel(MeshBuilder& mb, Vec3 c, float r, float w) {
  mb.Cylinder(c - Vec3(w * 0.5f, 0, 0), c + Vec3(w * 0.5f, 0, 0), r, r, pal::rubber, 12, true);
  // The hub is 4% longer than the tyre, so its caps stand just outside the tyre's and don't
  // flicker in the same plane. For a car wheel 0.26 m wide that is about 5 mm a side.
  mb.Cylinder(c - Vec3(w * 0.52f, 0, 0), c + Vec3(w * 0.52f, 0, 0), r * 0.55f, r * 0.55f, pal::steel, 8, true);
}

// `c` is the point on the floor under the seat, not the cushion's centre. The cushion's top comes
// out at 0.49 m and the person faces +Z; legs are left to the caller.
void Seat(MeshBuilder& mb, Vec3 c, Vec4 color, float width = 0.52f) {
  mb.BeveledBox(c + Vec3(0, 0.45f, 0.02f), {width, 0.08f, 0.48f}, 0.03f, color);
  // The back is built round the origin and then moved, so it tilts about its own centre; -10
  // degrees about X leans its top towards -Z. SeatRow repeats this placement for its distant
  // version.
  mb.SetTransform(Trs(c + Vec3(0, 0.78f, -0.22f), {-10, 0, 0}));
  mb.BeveledBox({0, 0, 0}, {width, 0.62f, 0.07f}, 0.03f, color);
  mb.ResetTransform();
}

// The origin is under the middle of the desk, not of the whole prop: with the sign and the bag
// belt it reaches from x = -1.2 to 1.875. Leave that extra room on the +X side when placing desks
// in a row.
MeshBuilder CheckInDesk() {
  MeshBuilder mb;
  mb.BeveledBox({0, 0.52f, 0}, {2.0f, 1.04f, 0.8f}, 0.04f, pal::wall);
  // The desk's front is at z = 0.4 and this panel ends at 0.415, so it covers the face without
  // sharing its plane. The yellow strip ends at 0.425, one more centimetre out.
  mb.Box({0, 0.55f, 0.405f}, {1.9f, 0.7f, 0.02f}, pal::wallAccent);
  mb.Box({0, 0.98f, 0.41f}, {1.9f, 0.05f, 0.03f}, pal::signYellow);
  mb.BeveledBox({0, 1.07f, 0.05f}, {2.08f, 0.06f, 0.95f}, 0.02f, Hex(0xDDE3E8));
  mb.Box({0.45f, 1.3f, -0.15f}, {0.5f, 0.34f, 0.04f}, pal::rubber);  // screen
  mb.Box({0.45f, 1.3f, -0.13f}, {0.46f, 0.3f, 0.01f}, pal::screenBlue);
  mb.Box({0.45f, 1.12f, -0.2f}, {0.06f, 0.12f, 0.06f}, pal::darkSteel);
  // Bag belt beside the desk.
  mb.BeveledBox({1.45f, 0.22f, 0.1f}, {0.85f, 0.44f, 0.9f}, 0.03f, pal::steel);
  mb.Box({1.45f, 0.45f, 0.1f}, {0.8f, 0.02f, 0.85f}, pal::rubber);
  // Number sign on a post.
  mb.Cylinder({-0.9f, 1.1f, -0.3f}, {-0.9f, 2.3f, -0.3f}, 0.03f, 0.03f, pal::darkSteel, 8, false);
  mb.BeveledBox({-0.9f, 2.45f, -0.3f}, {0.6f, 0.32f, 0.06f}, 0.02f, pal::wallAccent);
  mb.Box({-0.9f, 2.45f, -0.265f}, {0.3f, 0.12f, 0.01f}, pal::marking);
  return mb;
}

// The posts stand 2 m apart and centred, so barriers placed every 2 m along X put their end posts
// in the same spot and read as one line.
MeshBuilder QueueBarrier() {
  MeshBuilder mb;
  for (float x : {-1.0f, 1.0f}) {
    mb.Cylinder({x, 0, 0}, {x, 0.02f, 0}, 0.16f, 0.16f, pal::darkSteel, 14, true);
    mb.Cylinder({x, 0.02f, 0}, {x, 0.96f, 0}, 0.032f, 0.032f, pal::steel, 10, true);
    mb.Ellipsoid({x, 0.97f, 0}, {0.04f, 0.03f, 0.04f}, pal::steel, 8);
  }
  mb.Box({0, 0.88f, 0}, {2.0f, 0.06f, 0.012f}, pal::wallAccent);
  return mb;
}

// The same post as in QueueBarrier, standing at the origin. Keep the sizes equal in both, or
// single posts will look different beside the barriers.
MeshBuilder QueuePost() {
  MeshBuilder mb;
  mb.Cylinder({0, 0, 0}, {0, 0.02f, 0}, 0.16f, 0.16f, pal::darkSteel, 14, true);
  mb.Cylinder({0, 0.02f, 0}, {0, 0.96f, 0}, 0.032f, 0.032f, pal::steel, 10, true);
  mb.Ellipsoid({0, 0.97f, 0}, {0.04f, 0.03f, 0.04f}, pal::steel, 8);
  return mb;
}

MeshBuilder Pillar() {
  MeshBuilder mb;
  mb.BeveledBox({0, 3.5f, 0}, {0.8f, 7.0f, 0.8f}, 0.12f, pal::wall);
  mb.BeveledBox({0, 0.15f, 0}, {0.9f, 0.3f, 0.9f}, 0.04f, pal::darkSteel);
  // The band is 4 cm wider than the shaft, so it wraps it as a ring standing out 2 cm on each
  // side.
  mb.Box({0, 2.6f, 0}, {0.84f, 0.4f, 0.84f}, pal::wallAccent);
  return mb;
}

MeshBuilder Bench() {
  MeshBuilder mb;
  for (float x : {-0.9f, 0.9f}) {
    mb.Box({x, 0.22f, 0}, {0.06f, 0.44f, 0.5f}, pal::darkSteel);
  }
  // The slats lie at z = -0.18, 0 and 0.18 and are 0.14 deep, which leaves 4 cm gaps.
  for (int i = 0; i < 3; ++i)
    mb.Box({0, 0.45f, -0.18f + 0.18f * static_cast<float>(i)}, {2.0f, 0.05f, 0.14f}, pal::wood);
  mb.Box({0, 0.75f, -0.26f}, {2.0f, 0.22f, 0.05f}, pal::wood);
  return mb;
}

// People pass along Z. The inner faces of the uprights are at x = -0.46 and 0.46 and the lintel's
// underside at 2.19 m, so the way through is 0.92 m wide.
MeshBuilder MetalDetector() {
  MeshBuilder mb;
  Vec4 gate = Hex(0xD9DEE3);
  for (float x : {-0.55f, 0.55f}) {
    mb.BeveledBox({x, 1.1f, 0}, {0.18f, 2.2f, 0.62f}, 0.05f, gate);
    mb.Box({x * 0.92f, 1.1f, 0}, {0.02f, 1.9f, 0.5f}, pal::darkSteel);
  }
  mb.BeveledBox({0, 2.3f, 0}, {1.3f, 0.22f, 0.66f}, 0.05f, gate);
  mb.Box({0, 2.3f, 0.335f}, {0.9f, 0.12f, 0.01f}, pal::wallAccent);
  mb.Ellipsoid({-0.3f, 2.43f, 0.2f}, {0.05f, 0.03f, 0.05f}, pal::signGreen, 8);
  mb.Ellipsoid({0.3f, 2.43f, 0.2f}, {0.05f, 0.03f, 0.05f}, pal::red, 8);
  mb.Box({0, 0.01f, 0}, {1.3f, 0.02f, 1.4f}, Hex(0x3E4550));  // mat
  return mb;
}

// Bags travel along Z. With the belts at both ends the prop is 5.2 m long, though the tunnel
// itself is only 2 m.
MeshBuilder BeltScanner() {
  MeshBuilder mb;
  Vec4 body = Hex(0xE4E7EA);
  // Tunnel: two walls and a roof around the belt, open at both ends.
  mb.BeveledBox({-0.55f, 0.75f, 0}, {0.15f, 1.5f, 2.0f}, 0.04f, body);
  mb.BeveledBox({0.55f, 0.75f, 0}, {0.15f, 1.5f, 2.0f}, 0.04f, body);
  mb.BeveledBox({0, 1.35f, 0}, {1.25f, 0.3f, 2.0f}, 0.04f, body);
  mb.BeveledBox({0, 0.3f, 0}, {1.25f, 0.6f, 2.0f}, 0.04f, body);
  // A solid block, not a hollow: it fills the opening between walls and roof and ends 2 cm inside
  // each mouth, so the tunnel looks deep and dark with no inner faces to model.
  mb.Box({0, 0.85f, 0}, {0.95f, 0.7f, 1.96f}, Hex(0x20262E));                                       // dark inside
  // The curtains hang from behind the roof's edge down to y = 0.75, which is the top of the outer
  // belts.
  for (float z : {-1.0f, 1.0f}) mb.Box({0, 1.05f, z * 1.0f}, {0.93f, 0.6f, 0.01f}, Hex(0x2D3540));  // curtains
  // Belts in and out on legs.
  for (float z : {-1.8f, 1.8f}) {
    // Each belt runs from z = 1.0 to 2.6 on its side, so it starts exactly where the tunnel ends.
    // Changing the tunnel's length means moving these too.
    mb.Box({0, 0.72f, z}, {0.9f, 0.06f, 1.6f}, pal::rubber);
    mb.Box({0, 0.66f, z}, {0.96f, 0.06f, 1.6f}, pal::steel);
    for (float x : {-0.4f, 0.4f}) mb.Box({x, 0.33f, z}, {0.06f, 0.66f, 0.06f}, pal::darkSteel);
  }
  mb.Box({0, 0.63f, 0}, {0.9f, 0.02f, 2.0f}, pal::rubber);
  // Operator screen.
  mb.Box({1.0f, 1.25f, 0.3f}, {0.06f, 0.4f, 0.55f}, pal::rubber);
  mb.Box({0.96f, 1.25f, 0.3f}, {0.01f, 0.34f, 0.48f}, pal::screenBlue);
  mb.Box({1.0f, 0.55f, 0.3f}, {0.08f, 1.1f, 0.08f}, pal::darkSteel);
  return mb;
}

MeshBuilder SeatRow() {
  MeshBuilder mb;
  using F = MeshBuilder::Face;
  mb.Box({0, 0.3f, 0}, {3.2f, 0.08f, 0.12f}, pal::darkSteel);
  for (float x : {-1.35f, 1.35f}) {
    // The face argument names sides to leave out; the bottoms here rest on something and can't be
    // seen.
    mb.Box({x, 0.15f, 0}, {0.08f, 0.3f, 0.5f}, pal::darkSteel, F::kBottom);   // standing on the foot
    mb.Box({x, 0.01f, 0}, {0.12f, 0.02f, 0.6f}, pal::darkSteel, F::kBottom);  // on the floor
  }
  for (int i = 0; i < 5; ++i) {
    // The seats sit at x = -1.24 to 1.24 in steps of 0.62. Each armrest is half a step to the
    // right, in the middle of the gap, so the last one closes the +X end at 1.55 and the -X end
    // has none.
    float x = -1.24f + 0.62f * static_cast<float>(i);
    Seat(mb, {x, 0, 0}, pal::seatBlue);
    mb.Box({x + 0.31f, 0.62f, 0.02f}, {0.05f, 0.04f, 0.42f}, pal::steel);  // armrest
  }
  // Far off (the lounge's far rows are most of its triangles) the five seats are one bench: the 10 cm gaps
  // between them filled, the armrests (5 cm) and the feet left out.
  // Seen from above, from afar: its undersides are left out (the back's rests on the seat).
  MeshBuilder bench;
  bench.Box({0, 0.3f, 0}, {3.2f, 0.08f, 0.12f}, pal::darkSteel, F::kBottom);
  for (float x : {-1.35f, 1.35f}) bench.Box({x, 0.15f, 0}, {0.08f, 0.3f, 0.5f}, pal::darkSteel, F::kBottom);
  // The width is that of the whole row: four steps of 0.62 plus one seat of 0.52 make 3.0 m.
  // Change it along with the seats' spacing, or the outline will jump when the distant version
  // takes over.
  bench.Box({0, 0.45f, 0.02f}, {3.0f, 0.08f, 0.48f}, pal::seatBlue, F::kBottom);
  bench.SetTransform(Trs({0, 0.78f, -0.22f}, {-10, 0, 0}));
  bench.Box({0, 0, 0}, {3.0f, 0.62f, 0.07f}, pal::seatBlue, F::kBottom);
  // The bench is handed over to `mb` as its coarser version and must not be used after the move.
  mb.Coarser(std::move(bench), 0.06f);
  return mb;
}

// The shop opens towards +Z. The back wall is at z = -2, and the sign band over the entrance is
// 6.2 m wide to reach the outer faces of the side walls.
MeshBuilder ShopFront() {
  MeshBuilder mb;
  mb.Box({0, 1.8f, -2.0f}, {6.0f, 3.6f, 0.2f}, Hex(0xF7F1E6));                           // back wall
  for (float x : {-3.0f, 3.0f}) mb.Box({x, 1.8f, 0.0f}, {0.2f, 3.6f, 4.0f}, pal::wall);  // sides
  mb.Box({0, 3.7f, 1.9f}, {6.2f, 0.6f, 0.25f}, pal::orange);                             // sign band
  mb.Box({0, 3.7f, 2.03f}, {3.0f, 0.3f, 0.02f}, pal::marking);
  // Shelves with goods of many colours.
  static const Vec4 goods[] = {pal::red,    pal::signYellow, pal::signGreen, pal::wallAccent,
                               pal::orange, Hex(0x7B5EA7),   Hex(0xE889B5)};
  for (int row = 0; row < 3; ++row) {
    float y = 0.6f + 0.75f * static_cast<float>(row);
    mb.Box({0, y, -1.7f}, {5.4f, 0.05f, 0.45f}, pal::wood);
    for (int i = 0; i < 11; ++i) {
      float x = -2.5f + 0.5f * static_cast<float>(i);
      // Heights and colours come from the indices, not from random numbers, so the shop is the
      // same on each run. For i = 2 on row 1 the height is 0.22 + 0.12 * (17 % 3) = 0.46 and the
      // colour goods[4], orange. The tallest goods still fit under the next shelf, 0.75 m higher.
      float h = 0.22f + 0.12f * static_cast<float>((i * 7 + row * 3) % 3);
      // The 7 is the length of `goods` and has to follow it. Two colours of shift per row keep
      // equal colours from standing above each other.
      mb.Box({x, y + 0.03f + h * 0.5f, -1.7f}, {0.34f, h, 0.3f}, goods[(i + row * 2) % 7]);
    }
  }
  mb.BeveledBox({-1.2f, 0.5f, 0.8f}, {2.2f, 1.0f, 0.7f}, 0.04f, pal::wood);  // counter
  mb.Box({-1.2f, 1.02f, 0.8f}, {2.26f, 0.04f, 0.76f}, pal::marking);
  mb.Box({1.5f, 0.7f, 0.4f}, {0.8f, 1.4f, 0.6f}, Hex(0xDDE3E8));  // a cold drinks cabinet
  mb.Box({1.5f, 0.75f, 0.705f}, {0.7f, 1.2f, 0.01f}, Hex(0x8FC7E8));
  mb.Box({0, 0.01f, 0}, {5.8f, 0.02f, 3.9f}, Hex(0xD8C9B0));  // floor of the shop
  return mb;
}

MeshBuilder CafeTable() {
  MeshBuilder mb;
  mb.Cylinder({0, 0.74f, 0}, {0, 0.77f, 0}, 0.4f, 0.4f, pal::marking, 16, true);
  // The leg is left open at both ends, since the top and the foot plate hide them.
  mb.Cylinder({0, 0, 0}, {0, 0.74f, 0}, 0.04f, 0.04f, pal::darkSteel, 8, false);
  mb.Cylinder({0, 0, 0}, {0, 0.02f, 0}, 0.25f, 0.25f, pal::darkSteel, 12, true);
  for (float z : {-0.65f, 0.65f}) {
    mb.SetTransform(Trs({0, 0, z}, {0, z > 0 ? 180.0f : 0.0f, 0}));
    Seat(mb, {0, 0, 0}, pal::seatTeal, 0.44f);
    mb.Cylinder({0, 0, 0}, {0, 0.42f, 0}, 0.03f, 0.03f, pal::darkSteel, 8, false);
    mb.ResetTransform();
  }
  return mb;
}

MeshBuilder Carousel() {
  MeshBuilder mb;
  // A stadium-shaped loop, 9 m by 3.4 m: rubber slats round a steel island with a rim.
  const float half = 2.8f, r = 1.7f;
  mb.Box({0, 0.2f, 0}, {half * 2, 0.4f, r * 2}, Hex(0x3A3F46));
  for (float x : {-half, half}) mb.Cylinder({x, 0, 0}, {x, 0.4f, 0}, r, r, Hex(0x3A3F46), 24, true);
  // Slats on top.
  mb.Box({0, 0.42f, 0}, {half * 2, 0.04f, r * 2}, Hex(0x4A5058));
  for (float x : {-half, half}) mb.Cylinder({x, 0.4f, 0}, {x, 0.44f, 0}, r, r, Hex(0x4A5058), 24, true);
  // The 15 strips mark the straight part only, from x = -2.66 to 2.66. They run the full width and
  // the island covers their middles.
  for (int i = -7; i <= 7; ++i) mb.Box({static_cast<float>(i) * 0.38f, 0.445f, 0}, {0.03f, 0.01f, r * 2}, pal::rubber);
  // The island in the middle.
  mb.BeveledBox({0, 0.55f, 0}, {half * 2, 0.3f, 1.1f}, 0.06f, pal::steel);
  // The radius is half of the island's 1.1 m width, so the round ends join its sides without a
  // step.
  for (float x : {-half, half}) mb.Cylinder({x, 0.4f, 0}, {x, 0.7f, 0}, 0.55f, 0.55f, pal::steel, 18, true);
  // Outer rim.
  for (float z : {-r, r}) mb.Box({0, 0.5f, z}, {half * 2, 0.14f, 0.08f}, pal::steel);
  return mb;
}

// The front is +Z. One shape serves both cars; `taxi` changes the paint and adds the roof sign and
// the stripe.
MeshBuilder Car(bool taxi) {
  MeshBuilder mb;
  // The private car is white so that the instance's tint gives the paint its colour. A taxi has
  // its yellow in the vertices and is meant to go untinted.
  Vec4 body = taxi ? pal::signYellow : Vec4(1, 1, 1, 1);
  mb.BeveledBox({0, 0.55f, 0}, {1.8f, 0.6f, 4.3f}, 0.16f, body);
  mb.BeveledBox({0, 1.1f, -0.2f}, {1.6f, 0.55f, 2.3f}, 0.18f, body);
  // The glass is one box, 2 cm wider than the cabin, so it comes through the sides by 1 cm.
  mb.Box({0, 1.1f, -0.2f}, {1.62f, 0.38f, 2.0f}, Hex(0x2A3441));   // windows all round
  mb.Box({0, 0.5f, 2.16f}, {1.6f, 0.18f, 0.02f}, pal::darkSteel);  // grille
  for (float x : {-0.6f, 0.6f}) {
    mb.Box({x, 0.68f, 2.155f}, {0.32f, 0.12f, 0.02f}, pal::marking);  // headlights
    mb.Box({x, 0.7f, -2.155f}, {0.32f, 0.1f, 0.02f}, pal::red);       // rear lights
  }
  for (float x : {-0.8f, 0.8f})
    for (float z : {-1.35f, 1.35f}) Wheel(mb, {x, 0.34f, z}, 0.34f, 0.26f);
  if (taxi) {
    mb.BeveledBox({0, 1.45f, -0.2f}, {0.5f, 0.16f, 0.25f}, 0.03f, pal::marking);
    // A single box through the whole body; it shows as a stripe because it is 1 cm wider on each
    // side.
    mb.Box({0, 0.62f, 0}, {1.82f, 0.1f, 3.0f}, pal::black);
  }
  return mb;
}

// The tow bar points to +Z, reaching z = 2.15, so that is the end that follows the vehicle in
// front.
MeshBuilder BaggageCart() {
  MeshBuilder mb;
  mb.Box({0, 0.55f, 0}, {1.5f, 0.08f, 3.0f}, pal::darkSteel);
  mb.Box({0, 0.6f, 0}, {1.44f, 0.02f, 2.94f}, Hex(0x6A737D));
  for (float x : {-0.72f, 0.72f}) {
    mb.Box({x, 1.0f, 0}, {0.05f, 0.05f, 3.0f}, pal::orange);
    for (float z : {-1.45f, 0.0f, 1.45f}) mb.Box({x, 0.8f, z}, {0.05f, 0.45f, 0.05f}, pal::orange);
  }
  mb.Box({0, 1.7f, 0}, {1.5f, 0.06f, 3.0f}, pal::orange);  // canopy
  for (float x : {-0.72f, 0.72f})
    for (float z : {-1.45f, 1.45f}) mb.Box({x, 1.35f, z}, {0.05f, 0.7f, 0.05f}, pal::orange);
  mb.Box({0, 0.5f, 1.8f}, {0.08f, 0.06f, 0.7f}, pal::darkSteel);  // tow bar
  for (float x : {-0.6f, 0.6f})
    for (float z : {-1.0f, 1.0f}) Wheel(mb, {x, 0.25f, z}, 0.25f, 0.18f);
  return mb;
}

MeshBuilder Tug() {
  MeshBuilder mb;
  mb.BeveledBox({0, 0.6f, 0}, {1.5f, 0.7f, 2.6f}, 0.12f, pal::signYellow);
  mb.BeveledBox({0, 1.35f, -0.4f}, {1.3f, 0.8f, 1.0f}, 0.08f, pal::signYellow);
  mb.Box({0, 1.4f, -0.4f}, {1.32f, 0.5f, 0.9f}, Hex(0x2A3441));
  mb.Ellipsoid({0, 1.85f, -0.4f}, {0.1f, 0.06f, 0.1f}, pal::orange, 8);  // beacon
  for (float x : {-0.7f, 0.7f})
    for (float z : {-0.8f, 0.8f}) Wheel(mb, {x, 0.35f, z}, 0.35f, 0.3f);
  return mb;
}

MeshBuilder CargoLoader() {
  MeshBuilder mb;
  mb.BeveledBox({0, 0.6f, 0}, {1.8f, 0.6f, 5.0f}, 0.1f, Hex(0xE4E7EA));
  mb.BeveledBox({0, 1.3f, -1.8f}, {1.6f, 0.9f, 1.2f}, 0.08f, Hex(0xE4E7EA));
  mb.Box({0, 1.4f, -1.8f}, {1.62f, 0.5f, 1.0f}, Hex(0x2A3441));
  // The inclined belt.
  mb.SetTransform(Trs({0, 2.1f, 0.8f}, {-22, 0, 0}));
  mb.Box({0, 0, 0}, {0.9f, 0.15f, 6.0f}, pal::darkSteel);
  mb.Box({0, 0.09f, 0}, {0.8f, 0.03f, 5.9f}, pal::rubber);
  for (float x : {-0.48f, 0.48f}) mb.Box({x, 0.25f, 0}, {0.04f, 0.04f, 6.0f}, pal::signYellow);
  mb.ResetTransform();
  mb.Box({0, 1.2f, 0.6f}, {0.2f, 1.3f, 0.2f}, pal::darkSteel);
  for (float x : {-0.85f, 0.85f})
    for (float z : {-1.6f, 1.6f}) Wheel(mb, {x, 0.35f, z}, 0.35f, 0.3f);
  return mb;
}

MeshBuilder Airliner() {
  MeshBuilder mb;
  // `y` is the height of the fuselage's axis, which puts the belly at 1.2 m. `len` is a measure
  // for placing parts, not the overall length: nose and tail cone reach from z = -20.16 to 18.6.
  const float len = 36.0f, r = 2.0f, y = 3.2f;
  // Fuselage along +Z, nose at +Z: white with the brand stripe and a row of windows.
  auto hull = [](Vec3 u, Vec3) {
    Vec4 c = pal::fuselage;
    if (u.y < -0.25f) c = Hex(0xD9DEE3);  // belly
    return c;
  };
  // The tube has no end caps, because the nose and the tail cone close it.
  mb.Cylinder({0, y, -len * 0.38f}, {0, y, len * 0.4f}, r, r, hull, 28, false);
  mb.Ellipsoid({0, y - 0.1f, len * 0.4f}, {r, r * 0.98f, 4.2f}, hull, 24);                   // nose
  mb.Cylinder({0, y, -len * 0.38f}, {0, y + 1.2f, -len * 0.56f}, r, 0.35f, hull, 24, true);  // tail cone
  // The stripes are boxes through the fuselage, slightly wider than its diameter, so just their
  // long edges show on the two sides.
  mb.Box({0, y + 0.55f, len * 0.02f}, {r * 2.02f, 0.35f, len * 0.76f}, pal::livery);         // cheat line
  mb.Box({0, y - 0.25f, len * 0.02f}, {r * 2.02f, 0.1f, len * 0.76f}, pal::signYellow);
  // Windows: thin plates with cut corners lying on the hull above its middle, where it already curves in (a box
  // through the fuselage stood out a quarter metre there, and its shadow showed teeth).
  const float wh = 0.95f, side = std::sqrt(r * r - wh * wh);
  const std::vector<Vec2> pane = {{-0.05f, -0.18f}, {0.05f, -0.18f}, {0.13f, -0.1f}, {0.13f, 0.1f},
                                  {0.05f, 0.18f},   {-0.05f, 0.18f}, {-0.13f, 0.1f}, {-0.13f, -0.1f}};
  for (int i = 0; i < 30; ++i) {
    float z = -len * 0.33f + static_cast<float>(i) * 0.85f;
    if (i == 3 || i == 26) continue;  // doors
    for (float s : {-1.f, 1.f}) {
      // `out` is the hull's normal at the window and `up` the direction up along its curve, both
      // of length one. On the right side they are about (0.88, 0.475) and (-0.475, 0.88) in x and
      // y; `s` mirrors them for the left.
      const Vec3 out(s * side / r, wh / r, 0), up(-s * wh / r, side / r, 0);
      // The columns say where the pane's own axes go: its x along the fuselage, its y up the
      // curve, its z outwards. The flat outline thus lies against the hull.
      Mat4 m(1);
      m[0] = Vec4(0, 0, 1, 0);
      m[1] = Vec4(up, 0);
      m[2] = Vec4(out, 0);
      // The pane floats 2 cm off the hull, so the two surfaces don't fight for the same depth. On
      // the right its centre is at x = 1.78, y = 4.16.
      m[3] = Vec4(Vec3(0, y, z) + out * (r + 0.02f), 1);
      mb.SetTransform(m);
      // Flat, facing out: a plate's edges are never seen, and there are sixty panes (6 triangles, not 28).
      auto at = [&](int i) { return Vec3(pane[static_cast<size_t>(i)], 0); };
      // The eight-cornered outline is cut into three quads: the lower slant, the full-width middle
      // and the upper slant. Neighbours share their corners, so no seam opens.
      mb.Quad(at(0), at(1), at(2), at(7), pal::window);
      mb.Quad(at(7), at(2), at(3), at(6), pal::window);
      mb.Quad(at(6), at(3), at(4), at(5), pal::window);
    }
  }
  mb.ResetTransform();
  for (float s : {-1.f, 1.f}) {
    // The doors' lower edge is at y = 2.75, the height AirStairs is built for. If the fuselage is
    // raised, the stairs have to follow.
    mb.Box({s * r * 1.0f, y + 0.5f, len * 0.33f}, {0.04f, 1.9f, 0.95f}, Hex(0xC7CED6));  // front doors
    mb.Box({s * r * 1.0f, y + 0.5f, -len * 0.3f}, {0.04f, 1.9f, 0.95f}, Hex(0xC7CED6));
  }
  // Cockpit windows.
  mb.SetTransform(Trs({0, y + 0.95f, len * 0.4f + 2.6f}, {18, 0, 0}));
  mb.BeveledBox({0, 0, 0}, {2.3f, 0.45f, 1.2f}, 0.12f, pal::window);
  mb.ResetTransform();
  // Wings: swept, from the lower fuselage.
  std::vector<Vec2> wing = {{0, 0}, {16.5f, -5.0f}, {16.5f, -6.6f}, {0, -7.8f}};
  for (float s : {-1.f, 1.f}) {
    // Turning by 90 degrees about X lays the outline down, with its y along Z, and the scale of
    // `s` mirrors it for the left wing. The tips end up 17.7 m from the middle, a span of 35.4 m.
    mb.SetTransform(Trs({s * 1.2f, y - 1.0f, 3.2f}, {90, 0, 0}, {s, 1, 1}));
    mb.Extrude(wing, 0.35f, {0, 0, 0}, Hex(0xE9ECEF));
    mb.ResetTransform();
    // Engine under the wing.
    Vec3 e(s * 5.8f, y - 2.1f, 1.8f);
    mb.Cylinder(e - Vec3(0, 0, 2.0f), e + Vec3(0, 0, 1.6f), 0.9f, 1.05f, pal::fuselage, 20, true);
    mb.Cylinder(e + Vec3(0, 0, 1.6f), e + Vec3(0, 0, 1.65f), 0.95f, 0.95f, pal::rubber, 20, true);
    mb.Box(e + Vec3(0, 0.9f, -0.5f), {0.3f, 0.8f, 2.0f}, Hex(0xC7CED6));  // pylon
    mb.Box(e + Vec3(0, 0.1f, 0.4f), {1.95f, 0.25f, 0.8f}, pal::livery);
    // Horizontal stabiliser.
    std::vector<Vec2> stab = {{0, 0}, {6.0f, -2.6f}, {6.0f, -3.8f}, {0, -4.2f}};
    mb.SetTransform(Trs({s * 0.4f, y + 0.9f, -len * 0.44f}, {90, 0, 0}, {s, 1, 1}));
    mb.Extrude(stab, 0.25f, {0, 0, 0}, Hex(0xE9ECEF));
    mb.ResetTransform();
  }
  // Fin.
  std::vector<Vec2> fin = {{0, 0}, {-4.2f, 6.5f}, {-6.5f, 6.5f}, {-6.8f, 0}};
  mb.SetTransform(Trs({0, y + 1.4f, -len * 0.42f}, {0, -90, 0}));
  mb.Extrude(fin, 0.35f, {0, 0, 0}, pal::livery);
  mb.ResetTransform();
  // Landing gear.
  for (float s : {-1.f, 1.f}) {
    mb.Cylinder({s * 2.6f, 0.6f, 0.2f}, {s * 2.6f, y - 1.2f, 0.2f}, 0.14f, 0.14f, pal::steel, 8, false);
    // The two wheels sit 0.7 m before and behind the strut, at a height equal to their radius so
    // that they touch the ground.
    Wheel(mb, {s * 2.6f, 0.55f, 0.9f}, 0.55f, 0.45f);
    Wheel(mb, {s * 2.6f, 0.55f, -0.5f}, 0.55f, 0.45f);
  }
  mb.Cylinder({0, 0.45f, len * 0.36f}, {0, y - 1.5f, len * 0.36f}, 0.1f, 0.1f, pal::steel, 8, false);
  Wheel(mb, {0, 0.42f, len * 0.36f}, 0.42f, 0.35f);
  return mb;
}

// The stairs climb towards +Z, so that end goes against the aircraft. The cab is at the other end,
// under the foot of the steps.
MeshBuilder AirStairs() {
  MeshBuilder mb;
  mb.BeveledBox({0, 0.55f, 0}, {2.0f, 0.5f, 5.5f}, 0.1f, Hex(0xE4E7EA));
  mb.BeveledBox({0, 1.25f, -2.1f}, {1.8f, 0.9f, 1.2f}, 0.08f, Hex(0xE4E7EA));
  mb.Box({0, 1.35f, -2.1f}, {1.82f, 0.5f, 1.0f}, Hex(0x2A3441));
  // Steps rising toward +Z to a platform at door height.
  const int steps = 14;
  // Steps rise 2 m over 3.8 m to a platform at the airliner's door sill (2.8 m).
  for (int i = 0; i < steps; ++i) {
    // `t` stops at 13/14, since the platform takes the place of the last step. Each step is about
    // 14 cm higher and 27 cm further on than the one before; treads 32 cm deep overlap by 5 cm and
    // leave no gap seen from above.
    float t = static_cast<float>(i) / steps;
    mb.Box({0, 0.8f + t * 2.0f, -1.0f + t * 3.8f}, {1.2f, 0.06f, 0.32f}, pal::steel);
  }
  mb.Box({0, 2.85f, 3.0f}, {1.3f, 0.08f, 1.0f}, pal::steel);
  for (float x : {-0.65f, 0.65f}) {
    // The rail's angle and length come from the steps: atan(2 / 3.8) is 27.8 degrees and sqrt(2² +
    // 3.8²) is 4.3 m. Its centre is over the middle of the flight, 0.95 m above the treads. New
    // step sizes need new numbers here.
    mb.SetTransform(Trs({x, 2.75f, 0.9f}, {-27.8f, 0, 0}));
    mb.Box({0, 0, 0}, {0.05f, 0.05f, 4.3f}, pal::signYellow);
    mb.ResetTransform();
    mb.Box({x, 1.9f, 0.9f}, {0.04f, 2.0f, 0.04f}, pal::darkSteel);
    mb.Box({x, 3.85f, 3.0f}, {0.05f, 0.05f, 1.0f}, pal::signYellow);
    mb.Box({x, 3.35f, 3.45f}, {0.04f, 1.0f, 0.04f}, pal::darkSteel);
  }
  for (float x : {-0.9f, 0.9f})
    for (float z : {-1.8f, 1.8f}) Wheel(mb, {x, 0.35f, z}, 0.35f, 0.28f);
  return mb;
}

// Both sizes share the layout, with the parts placed from `w`, `h` and `d`. The 0.06 that recurs
// is the gap under the shell for the wheels.
MeshBuilder Suitcase(bool tall) {
  MeshBuilder mb;
  const float h = tall ? 0.75f : 0.55f, w = tall ? 0.5f : 0.4f, d = tall ? 0.3f : 0.24f;
  // The shell is white and takes the instance's tint. The 0.8 grey of the ribs is multiplied by
  // the same tint, so they come out as a darker shade of the case's colour.
  mb.BeveledBox({0, 0.06f + h * 0.5f, 0}, {w, h, d}, 0.05f, {1, 1, 1, 1});
  for (float x : {-w * 0.25f, w * 0.25f})
    mb.Box({x, 0.06f + h * 0.5f, d * 0.5f + 0.005f}, {0.02f, h * 0.92f, 0.01f}, {0.8f, 0.8f, 0.8f, 1});
  mb.Box({0, 0.06f + h + 0.06f, -d * 0.3f}, {0.16f, 0.03f, 0.03f}, pal::rubber);
  for (float x : {-0.06f, 0.06f}) mb.Box({x, 0.06f + h + 0.03f, -d * 0.3f}, {0.02f, 0.06f, 0.02f}, pal::rubber);
  // There are two wheels, at the back edge on the -Z side, below the handle.
  for (float x : {-w * 0.38f, w * 0.38f})
    mb.Cylinder({x - 0.02f, 0.04f, -d * 0.35f}, {x + 0.02f, 0.04f, -d * 0.35f}, 0.035f, 0.035f, pal::rubber, 8, true);
  return mb;
}

MeshBuilder Duffel() {
  MeshBuilder mb;
  // The centre is as high as the radius, so the bag rests on the floor. The round ends add to the
  // 0.5 m between the points, for 0.84 m in all.
  mb.Capsule({-0.25f, 0.17f, 0}, {0.25f, 0.17f, 0}, 0.17f, {1, 1, 1, 1}, 14);
  mb.Box({0, 0.34f, 0}, {0.55f, 0.02f, 0.04f}, {0.3f, 0.3f, 0.3f, 1});
  for (float x : {-0.12f, 0.12f}) mb.Capsule({x, 0.34f, 0}, {x * 0.5f, 0.45f, 0}, 0.015f, pal::rubber, 6);
  mb.Capsule({-0.06f, 0.45f, 0}, {0.06f, 0.45f, 0}, 0.018f, pal::rubber, 6);
  return mb;
}

MeshBuilder Backpack() {
  MeshBuilder mb;
  mb.BeveledBox({0, 0.25f, 0}, {0.32f, 0.45f, 0.2f}, 0.07f, {1, 1, 1, 1});
  // The front pocket is light grey over a white bag, so under a tint it stays a shade darker than
  // the rest.
  mb.BeveledBox({0, 0.16f, 0.11f}, {0.24f, 0.18f, 0.06f}, 0.03f, {0.8f, 0.8f, 0.8f, 1});
  return mb;
}

MeshBuilder Trolley() {
  MeshBuilder mb;
  mb.Box({0, 0.2f, 0}, {0.6f, 0.04f, 0.9f}, pal::steel);
  for (float x : {-0.28f, 0.28f}) {
    // The uprights lean back by 8 degrees, which brings their tops to about y = 1.10, z = -0.47.
    // The red push bar is placed by hand at that spot and must move with them.
    mb.SetTransform(Trs({x, 0.6f, -0.4f}, {-8, 0, 0}));
    mb.Box({0, 0, 0}, {0.04f, 1.0f, 0.04f}, pal::steel);
    mb.ResetTransform();
  }
  mb.Capsule({-0.3f, 1.08f, -0.47f}, {0.3f, 1.08f, -0.47f}, 0.03f, pal::red, 8);
  mb.Box({0, 0.5f, -0.38f}, {0.56f, 0.5f, 0.02f}, pal::darkSteel);
  for (float x : {-0.25f, 0.25f})
    for (float z : {-0.35f, 0.35f}) Wheel(mb, {x, 0.08f, z}, 0.08f, 0.04f);
  return mb;
}

MeshBuilder Planter() {
  MeshBuilder mb;
  mb.BeveledBox({0, 0.3f, 0}, {1.0f, 0.6f, 1.0f}, 0.05f, pal::darkSteel);
  mb.Box({0, 0.6f, 0}, {0.9f, 0.02f, 0.9f}, Hex(0x5B4636));
  // The lowest ball of leaves starts at 0.5 m, below the soil at 0.6, so the plant grows out of
  // it. The other two overlap it in a lighter and a darker green to break up the outline.
  mb.Ellipsoid({0, 1.0f, 0}, {0.45f, 0.5f, 0.45f}, pal::plantGreen, 12);
  mb.Ellipsoid({0.2f, 1.35f, 0.1f}, {0.3f, 0.35f, 0.3f}, Shade(pal::plantGreen, 1.1f), 10);
  mb.Ellipsoid({-0.2f, 1.25f, -0.15f}, {0.28f, 0.32f, 0.28f}, Shade(pal::plantGreen, 0.9f), 10);
  return mb;
}

MeshBuilder DepartureBoard() {
  MeshBuilder mb;
  mb.Box({0, 1.4f, 0}, {0.2f, 2.8f, 0.2f}, pal::darkSteel);
  mb.BeveledBox({0, 3.3f, 0}, {3.2f, 1.8f, 0.2f}, 0.05f, pal::rubber);
  mb.Box({0, 3.3f, 0.105f}, {3.0f, 1.6f, 0.01f}, pal::screenBlue);
  for (int i = 0; i < 7; ++i) {
    float y = 3.95f - 0.2f * static_cast<float>(i);
    // Each layer starts where the one below ends: the screen covers z = 0.10 to 0.11 and the text
    // bars 0.11 to 0.12. Seven rows run from y = 3.95 down to 2.75.
    mb.Box({-0.9f, y, 0.115f}, {0.9f, 0.08f, 0.01f}, pal::marking);
    mb.Box({0.3f, y, 0.115f}, {0.9f, 0.08f, 0.01f}, Hex(0x9DB7D6));
    // Rows 1 and 4 get a green status, the other five a yellow one.
    mb.Box({1.15f, y, 0.115f}, {0.5f, 0.08f, 0.01f}, i % 3 == 1 ? pal::signGreen : pal::signYellow);
  }
  return mb;
}

// Centred on its origin, unlike the props that stand on the floor, so it is placed at the height
// where it should hang.
MeshBuilder ExitSign() {
  MeshBuilder mb;
  mb.BeveledBox({0, 0, 0}, {1.2f, 0.4f, 0.08f}, 0.03f, pal::signGreen);
  mb.Box({-0.25f, 0, 0.045f}, {0.4f, 0.07f, 0.01f}, pal::marking);
  // The two short bars, turned by -45 and 45 degrees, meet near x = 0.014 on the shaft's line and
  // make an arrowhead towards +X, where the upright block stands.
  mb.SetTransform(Trs({-0.05f, 0.06f, 0.045f}, {0, 0, -45}));
  mb.Box({0, 0, 0}, {0.18f, 0.06f, 0.01f}, pal::marking);
  mb.ResetTransform();
  mb.SetTransform(Trs({-0.05f, -0.06f, 0.045f}, {0, 0, 45}));
  mb.Box({0, 0, 0}, {0.18f, 0.06f, 0.01f}, pal::marking);
  mb.ResetTransform();
  mb.Box({0.3f, 0, 0.045f}, {0.12f, 0.22f, 0.01f}, pal::marking);
  return mb;
}

MeshBuilder GateDesk() {
  MeshBuilder mb;
  mb.BeveledBox({0, 0.55f, 0}, {1.6f, 1.1f, 0.7f}, 0.05f, pal::wall);
  mb.Box({0, 0.55f, 0.355f}, {1.5f, 0.8f, 0.02f}, pal::wallAccent);
  mb.Box({0.4f, 1.3f, -0.1f}, {0.45f, 0.3f, 0.04f}, pal::screenBlue);
  // The sign's post is 1 m to the -X side, clear of the desk, whose edge is at -0.8.
  mb.Cylinder({-1.0f, 0, 0}, {-1.0f, 2.8f, 0}, 0.05f, 0.05f, pal::darkSteel, 8, false);
  mb.BeveledBox({-1.0f, 3.0f, 0}, {0.9f, 0.6f, 0.12f}, 0.04f, pal::signYellow);
  mb.Box({-1.0f, 3.0f, 0.065f}, {0.5f, 0.3f, 0.01f}, pal::black);
  return mb;
}

// One panel 3 m wide. Panels set every 3 m share their end posts, and the bars keep their 0.2 m
// rhythm across the joint: the last is at 1.4 and the next panel's first at 1.6.
MeshBuilder Fence() {
  MeshBuilder mb;
  for (float x : {-1.5f, 1.5f}) mb.Cylinder({x, 0, 0}, {x, 2.4f, 0}, 0.05f, 0.05f, pal::darkSteel, 8, true);
  for (float y : {0.1f, 1.2f, 2.3f}) mb.Box({0, y, 0}, {3.0f, 0.04f, 0.04f}, pal::darkSteel);
  for (int i = 0; i < 15; ++i)
    mb.Box({-1.4f + 0.2f * static_cast<float>(i), 1.2f, 0}, {0.012f, 2.2f, 0.012f}, pal::steel);
  return mb;
}

// The arm reaches out towards +Z and the head hangs at z = 1.2, so yaw decides which side it leans
// over. This is the shape alone; no light is made here.
MeshBuilder Lamp() {
  MeshBuilder mb;
  mb.Cylinder({0, 0, 0}, {0, 8.0f, 0}, 0.12f, 0.08f, pal::darkSteel, 10, true);
  mb.Box({0, 8.0f, 0.6f}, {0.12f, 0.1f, 1.3f}, pal::darkSteel);
  mb.BeveledBox({0, 7.9f, 1.2f}, {0.4f, 0.12f, 0.6f}, 0.03f, pal::steel);
  return mb;
}

MeshBuilder Bin() {
  MeshBuilder mb;
  mb.Cylinder({0, 0, 0}, {0, 0.85f, 0}, 0.24f, 0.26f, pal::steel, 14, true);
  // The lid starts 1 cm wider than the bin's mouth, so it overhangs the edge.
  mb.Cylinder({0, 0.85f, 0}, {0, 0.95f, 0}, 0.27f, 0.2f, pal::darkSteel, 14, true);
  return mb;
}

MeshBuilder StaffDoor() {
  MeshBuilder mb;
  mb.Box({0, 1.2f, 0}, {1.4f, 2.4f, 0.12f}, pal::darkSteel);
  // The leaf comes 3 cm out of the frame, and the handle and the red plate stand further out
  // still, so no two front faces share a plane.
  mb.Box({0, 1.1f, 0.07f}, {1.1f, 2.15f, 0.04f}, Hex(0x8A99A8));
  mb.Box({0.42f, 1.1f, 0.1f}, {0.05f, 0.3f, 0.04f}, pal::steel);
  mb.Box({0, 1.7f, 0.095f}, {0.5f, 0.2f, 0.01f}, pal::red);
  return mb;
}

MeshBuilder Cone() {
  MeshBuilder mb;
  mb.Box({0, 0.02f, 0}, {0.4f, 0.04f, 0.4f}, pal::orange);
  mb.Cylinder(
      {0, 0.04f, 0}, {0, 0.7f, 0}, 0.16f, 0.03f,
      [](Vec3 u, Vec3) { return (u.y > -0.1f && u.y < 0.3f) ? pal::marking : pal::orange; }, 12, true);
  // The band is a little wider than the cone at both heights, 0.115 against about 0.109 at the
  // bottom and 0.09 against 0.079 at the top, so it covers the cone. Its open ends are too close
  // to the cone to be noticed.
  mb.Cylinder({0, 0.3f, 0}, {0, 0.45f, 0}, 0.115f, 0.09f, pal::marking, 12, false);
  return mb;
}

MeshBuilder CabinSeatRow() {
  MeshBuilder mb;
  for (int i = 0; i < 3; ++i) {
    // The seats are 0.5 m apart and 0.46 wide, at x = -0.5, 0 and 0.5.
    float x = -0.5f + 0.5f * static_cast<float>(i);
    mb.BeveledBox({x, 0.45f, 0.05f}, {0.46f, 0.12f, 0.48f}, 0.04f, pal::cabinSeat);
    mb.SetTransform(Trs({x, 0.85f, -0.2f}, {-8, 0, 0}));
    mb.BeveledBox({0, 0, 0}, {0.46f, 0.72f, 0.12f}, 0.05f, pal::cabinSeat);
    // The headrest standing proud of the back in its light cover, and the pocket on the back for the row behind.
    mb.Box({0, 0.35f, 0.02f}, {0.3f, 0.16f, 0.15f}, Hex(0xC3CCD8));
    // The corners go from +X to -X so that the quad faces backwards, and it lies 2 mm behind the
    // back's rear face at -0.06. It is set in the back's tilted space and leans with it.
    mb.Quad({0.17f, -0.2f, -0.062f}, {-0.17f, -0.2f, -0.062f}, {-0.17f, 0.02f, -0.062f}, {0.17f, 0.02f, -0.062f},
            Shade(pal::cabinSeat, 0.7f));
    mb.ResetTransform();
    mb.Box({x + 0.25f, 0.62f, 0.05f}, {0.05f, 0.05f, 0.42f}, pal::darkSteel);
  }
  mb.Box({0, 0.2f, 0.05f}, {1.5f, 0.06f, 0.4f}, pal::darkSteel);
  for (float x : {-0.6f, 0.6f}) mb.Box({x, 0.1f, 0.05f}, {0.05f, 0.2f, 0.4f}, pal::darkSteel);
  // Far off (a cabin is dozens of rows, and the map and the shadow map see them all) the three seats are one
  // bench with its three headrests: the 4 cm gaps filled, the bevels, the armrests and the legs (5 cm) left
  // out, its undersides too (it is seen from above).
  using F = MeshBuilder::Face;
  MeshBuilder bench;
  bench.Box({0, 0.2f, 0.05f}, {1.5f, 0.06f, 0.4f}, pal::darkSteel, F::kBottom);
  // 1.46 is two steps of 0.5 plus one seat of 0.46, so the bench has the same outer edges as the
  // three seats. Its tilt repeats the near seats' for the same reason.
  bench.Box({0, 0.45f, 0.05f}, {1.46f, 0.12f, 0.48f}, pal::cabinSeat, F::kBottom);
  bench.SetTransform(Trs({0, 0.85f, -0.2f}, {-8, 0, 0}));
  bench.Box({0, 0, 0}, {1.46f, 0.72f, 0.12f}, pal::cabinSeat, F::kBottom);
  for (int i = 0; i < 3; ++i)
    bench.Box({-0.5f + 0.5f * static_cast<float>(i), 0.35f, 0.02f}, {0.3f, 0.16f, 0.15f}, Hex(0xC3CCD8), F::kBottom);
  mb.Coarser(std::move(bench), 0.06f);
  return mb;
}

MeshBuilder Galley() {
  MeshBuilder mb;
  mb.BeveledBox({0, 1.0f, 0}, {2.6f, 2.0f, 0.7f}, 0.03f, Hex(0xDCE1E6));
  // Fifteen locker doors, 0.52 m apart across and 0.5 m apart in height, which leaves gaps of 6
  // and 8 cm where the body shows through.
  for (int col = 0; col < 5; ++col)
    for (int row = 0; row < 3; ++row)
      mb.Box({-1.04f + 0.52f * static_cast<float>(col), 0.4f + 0.5f * static_cast<float>(row), 0.355f},
             {0.46f, 0.42f, 0.02f}, pal::steel);
  mb.Box({0, 1.9f, 0.36f}, {2.5f, 0.06f, 0.03f}, pal::darkSteel);
  return mb;
}

// A bulkhead 3.2 m wide with the door in its middle. The side panels end at x = -0.5 and 0.5, just
// where the 1 m door begins, and the door is 2 cm thinner so that it sits back from them.
MeshBuilder CockpitDoor() {
  MeshBuilder mb;
  mb.Box({-1.05f, 1.1f, 0}, {1.1f, 2.2f, 0.1f}, Hex(0xE4E1DA));
  mb.Box({1.05f, 1.1f, 0}, {1.1f, 2.2f, 0.1f}, Hex(0xE4E1DA));
  mb.Box({0, 1.0f, 0}, {1.0f, 2.0f, 0.08f}, Hex(0xB8BFC7));
  mb.Box({0.38f, 1.0f, 0.05f}, {0.05f, 0.2f, 0.04f}, pal::darkSteel);
  mb.Box({0, 1.55f, 0.05f}, {0.2f, 0.12f, 0.02f}, pal::rubber);  // spy hole panel
  return mb;
}

MeshBuilder Lavatory() {
  MeshBuilder mb;
  mb.BeveledBox({0, 1.05f, 0}, {1.0f, 2.1f, 1.0f}, 0.04f, Hex(0xE4E1DA));
  // The door leaf is laid on the front of a closed block at z = 0.5; there is no room inside.
  mb.Box({0, 1.0f, 0.505f}, {0.7f, 1.9f, 0.02f}, Hex(0xCBD1D8));
  mb.Box({0.25f, 1.0f, 0.52f}, {0.05f, 0.14f, 0.02f}, pal::darkSteel);
  mb.Box({0, 1.75f, 0.52f}, {0.2f, 0.1f, 0.01f}, pal::signGreen);
  return mb;
}

// There is no default case, so a compiler that checks switches over enums can point out a new prop
// without a builder. Prop::Count, or a number outside the enum, falls through to an empty builder.
MeshBuilder Make(Prop p) {
  switch (p) {
    case Prop::CheckInDesk:
      return CheckInDesk();
    case Prop::QueueBarrier:
      return QueueBarrier();
    case Prop::QueuePost:
      return QueuePost();
    case Prop::Pillar:
      return Pillar();
    case Prop::Bench:
      return Bench();
    case Prop::MetalDetector:
      return MetalDetector();
    case Prop::BeltScanner:
      return BeltScanner();
    case Prop::SeatRow:
      return SeatRow();
    case Prop::ShopFront:
      return ShopFront();
    case Prop::CafeTable:
      return CafeTable();
    case Prop::Carousel:
      return Carousel();
    case Prop::Car:
      return Car(false);
    case Prop::Taxi:
      return Car(true);
    case Prop::BaggageCart:
      return BaggageCart();
    case Prop::Tug:
      return Tug();
    case Prop::CargoLoader:
      return CargoLoader();
    case Prop::Airliner:
      return Airliner();
    case Prop::AirStairs:
      return AirStairs();
    case Prop::Suitcase:
      return Suitcase(false);
    case Prop::SuitcaseTall:
      return Suitcase(true);
    case Prop::Duffel:
      return Duffel();
    case Prop::Backpack:
      return Backpack();
    case Prop::Trolley:
      return Trolley();
    case Prop::Planter:
      return Planter();
    case Prop::DepartureBoard:
      return DepartureBoard();
    case Prop::ExitSign:
      return ExitSign();
    case Prop::GateDesk:
      return GateDesk();
    case Prop::Fence:
      return Fence();
    case Prop::Lamp:
      return Lamp();
    case Prop::Bin:
      return Bin();
    case Prop::StaffDoor:
      return StaffDoor();
    case Prop::Cone:
      return Cone();
    case Prop::CabinSeatRow:
      return CabinSeatRow();
    case Prop::Galley:
      return Galley();
    case Prop::CockpitDoor:
      return CockpitDoor();
    case Prop::Lavatory:
      return Lavatory();
    case Prop::Count:
      break;
  }
  return {};
}

}  // namespace

// A value out of range gives "?", and a negative one is caught as well, since it turns into a huge
// size_t. The views point to string literals and stay valid for the whole run.
std::string_view PropName(Prop prop) {
  auto i = static_cast<size_t>(prop);
  return i < kNames.size() ? kNames[i] : std::string_view("?");
}

// The reverse of PropName, by a plain search that needs an exact match, capitals included. An
// unknown name gives Prop::Count, which callers should test before using the result.
Prop PropFromName(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<Prop>(i);
  return Prop::Count;
}

// The cache holds a reference to each mesh it has made, so a mesh lives until the program ends
// even when no object shows it. The slots are filled without a lock, so calls belong on one
// thread.
std::shared_ptr<const Mesh> PropMesh(Prop prop) {
  static std::array<std::shared_ptr<const Mesh>, static_cast<size_t>(Prop::Count)> cache;
  auto i = static_cast<size_t>(prop);
  // Guards the index below; Prop::Count, the answer for an unknown name, ends here with a null
  // mesh.
  if (i >= cache.size()) return nullptr;
  // Occlusion is baked on the builder before the mesh is made from it, so that cost falls on the
  // first request for a prop and not on each placement.
  if (!cache[i]) cache[i] = Make(prop).BakeOcclusion().Build(std::string(PropName(prop)));
  return cache[i];
}

// A new material by value on each call, so a caller can change its copy without touching other
// props. The default is a matte finish; boards and signs get some emission to look lit, and cars,
// aircraft and cases are smoother.
Material PropMaterial(Prop prop) {
  Material m = Matte(0.25f);
  switch (prop) {
    case Prop::DepartureBoard:
    case Prop::ExitSign:
      m.emission = 0.45f;
      break;
    case Prop::Car:
    case Prop::Taxi:
    case Prop::Airliner:
      m.smoothness = 0.6f;
      break;
    case Prop::Suitcase:
    case Prop::SuitcaseTall:
      m.smoothness = 0.45f;
      break;
    default:
      break;
  }
  return m;
}

// Position and yaw are relative to `parent`, and an empty `name` falls back to the prop's own.
// `prop` should be a real one: for Prop::Count the null mesh would go straight to the renderer. A
// tint for cars and cases is set afterwards, on the returned object's MeshRenderer.
GameObject* PlaceProp(Prop prop, Transform* parent, Vec3 position, float yawDegrees, std::string_view name) {
  GameObject* o = GameObject::Create(name.empty() ? PropName(prop) : name, parent);
  o->transform().SetLocalPosition(position);
  o->transform().SetLocalRotation(EulerDegrees(0, yawDegrees, 0));
  o->AddComponent<MeshRenderer>(PropMesh(prop), PropMaterial(prop));
  return o;
}

}  // namespace k9::art
