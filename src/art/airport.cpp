// The airport layout. Walls, floors and markings are unit cubes scaled into place, so that the whole building is
// drawn with a handful of instanced calls; furniture comes from props.h.
#include "art/airport.h"

#include <cmath>

#include "art/model_util.h"
#include "art/palette.h"
#include "art/people.h"
#include "art/props.h"
#include "platform/render/light.h"

namespace k9::art {
namespace {

Material Solid(float smooth = 0.2f) { return Matte(smooth); }

Material Floor(Vec4 a, Vec4 b, Pattern p, float scale, float smooth = 0.35f) {
  return PatternedMaterial(a, b, p, scale, smooth);
}

// A wall from (x0, z0) to (x1, z1) (axis-aligned), 7 m tall: solid with a blue skirting, or a glass curtain
// wall with steel mullions every 3 m.
void Wall(Transform* p, Vec2 a, Vec2 b, bool glass, float height = 7.0f) {
  // Vec2's y holds world z here. A wall runs along x when both ends share a z to within 1 mm;
  // anything else is taken to run along z, so a diagonal wall would lose its x extent. From (-30,
  // -20) to (-17, -20) gives a length of 13 and a centre at x = -23.5.
  const bool alongX = std::abs(b.y - a.y) < 1e-3f;
  const float len = alongX ? std::abs(b.x - a.x) : std::abs(b.y - a.y);
  const Vec3 c((a.x + b.x) * 0.5f, 0, (a.y + b.y) * 0.5f);
  auto Size = [&](float l, float h, float t) { return alongX ? Vec3(l, h, t) : Vec3(t, h, l); };
  if (!glass) {
    Block(p, c + Vec3(0, height * 0.5f, 0), Size(len, height, 0.3f), pal::wall, Solid());
    // The skirting is 0.36 m thick against the wall's 0.3, so it stands 3 cm proud on both faces;
    // equal thickness would put the surfaces in one plane and make them flicker.
    Block(p, c + Vec3(0, 0.2f, 0), Size(len, 0.4f, 0.36f), pal::wallAccent, Solid());
    Block(p, c + Vec3(0, height - 0.4f, 0), Size(len, 0.8f, 0.34f), Hex(0xE6E2D8), Solid());
    return;
  }
  Block(p, c + Vec3(0, 0.25f, 0), Size(len, 0.5f, 0.3f), pal::darkSteel, Solid());
  Block(p, c + Vec3(0, height - 0.5f, 0), Size(len, 1.0f, 0.4f), pal::wall, Solid());
  Block(p, c + Vec3(0, (height - 0.5f) * 0.5f + 0.25f, 0), Size(len, height - 1.5f, 0.06f), {1, 1, 1, 1},
        GlassMaterial(), false, "Glass");
  // The division is cut to whole bays and the mullions are spread evenly: 13 m gives 4 bays of
  // 3.25 m and 5 mullions, one at either end. The minimum of 1 keeps t from dividing by zero on
  // walls shorter than 3 m.
  const int n = std::max(1, static_cast<int>(len / 3.0f));
  for (int i = 0; i <= n; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(n);
    Vec3 at = alongX ? Vec3(a.x + (b.x - a.x) * t, 0, c.z) : Vec3(c.x, 0, a.y + (b.y - a.y) * t);
    Block(p, at + Vec3(0, height * 0.5f, 0), Vec3(0.16f, height, 0.16f), pal::steel, Solid(0.5f));
  }
  Block(p, c + Vec3(0, 2.6f, 0), Size(len, 0.08f, 0.12f), pal::steel, Solid(0.5f));  // transom
}

void Person(Transform* p, PersonKind kind, int variant, Vec3 at, float yaw) {
  GameObject* o = BuildPerson(kind, variant, p, kind == PersonKind::Officer ? "Officer" : "Traveller");
  o->transform().SetLocalPosition(at);
  o->transform().SetLocalRotation(EulerDegrees(0, yaw, 0));
}

// k picks both shape and colour and must not be negative. Shapes repeat every 4; since 5 and 8
// share no factor, 8 consecutive values give 8 different colours. So k = 0 and k = 4 are both
// Prop::Suitcase, with colours 3 and 7.
void Luggage(Transform* p, Vec3 at, float yaw, int k) {
  static const Vec4 colors[] = {pal::red,       pal::seatBlue, pal::signYellow, pal::darkSteel,
                                pal::signGreen, Hex(0x7B5EA7), pal::orange,     Hex(0x2B2E33)};
  Prop kinds[] = {Prop::Suitcase, Prop::SuitcaseTall, Prop::Duffel, Prop::Backpack};
  GameObject* o = PlaceProp(kinds[k % 4], p, at, yaw);
  o->GetComponent<MeshRenderer>()->tint = colors[(k * 5 + 3) % 8];
}

void CheckInHall(Transform* p) {
  // Desks along z = 10 facing the street entrance, a passage in the middle.
  for (int side = -1; side <= 1; side += 2)
    for (int i = 0; i < 5; ++i) {
      float x = static_cast<float>(side) * (6.0f + 2.25f * static_cast<float>(i));
      PlaceProp(Prop::CheckInDesk, p, {x, 0, 10.5f}, 180.0f);
      // Queue lanes before each pair of desks.
      if (i % 2 == 0)
        for (int row = 0; row < 3; ++row)
          PlaceProp(Prop::QueueBarrier, p, {x + 1.1f, 0, 7.5f - 1.3f * static_cast<float>(row)}, 0);
    }
  Block(p, {0, 3.6f, 14.0f}, {52.0f, 1.4f, 0.3f}, pal::wallAccent, Solid());  // the airline banner wall
  Block(p, {0, 1.8f, 14.2f}, {52.0f, 3.6f, 0.3f}, Hex(0xDCE3EA), Solid());
  for (float x : {-20.0f, -8.0f, 8.0f, 20.0f})
    for (float z : {-10.0f, 0.0f}) PlaceProp(Prop::Pillar, p, {x, 0, z});
  for (float x : {-14.0f, 14.0f}) {
    PlaceProp(Prop::Bench, p, {x, 0, -6.0f}, 0);
    PlaceProp(Prop::Bench, p, {x, 0, -3.5f}, 180);
    PlaceProp(Prop::Planter, p, {x + 3.0f, 0, -4.7f});
    PlaceProp(Prop::Planter, p, {x - 3.0f, 0, -4.7f});
  }
  PlaceProp(Prop::DepartureBoard, p, {0, 0, 2.0f}, 180);
  PlaceProp(Prop::DepartureBoard, p, {-25.0f, 0, -5.0f}, 90);
  for (float x : {-26.0f, 26.0f}) PlaceProp(Prop::Bin, p, {x, 0, -17.0f});
  for (float x : {-4.0f, 4.0f}) PlaceProp(Prop::Trolley, p, {x, 0, -16.0f}, 10.0f * x);
  // Travellers standing in the queues, with their bags.
  for (int i = 0; i < 10; ++i) {
    // Odd travellers go to positive x, even ones to negative, and i / 2 moves each pair one desk
    // outward: i = 0 stands at -6.5, i = 1 at 6.5, i = 9 at 15.5. The remainder i % 3 staggers
    // them over z = 6, 5 and 4.
    float x = (i % 2 ? 1.0f : -1.0f) * (6.5f + 2.25f * static_cast<float>(i / 2));
    Person(p, PersonKind::Traveller, i, {x, 0, 6.0f - static_cast<float>(i % 3)}, 0);
    Luggage(p, {x + 0.45f, 0, 5.8f - static_cast<float>(i % 3)}, 0, i);
  }
}

void Security(Transform* p) {
  for (int lane = 0; lane < 4; ++lane) {
    // Lanes centre on x = -9, -3, 3 and 9, inside the 24 m opening that BuildAirport leaves in the
    // wall at z = 20. Moving either means moving the other.
    float x = -9.0f + 6.0f * static_cast<float>(lane);
    PlaceProp(Prop::BeltScanner, p, {x - 1.3f, 0, 30.0f}, 0);
    PlaceProp(Prop::MetalDetector, p, {x + 0.9f, 0, 30.5f}, 0);
    for (int k = 0; k < 3; ++k) PlaceProp(Prop::QueueBarrier, p, {x, 0, 23.0f + 1.3f * static_cast<float>(k)}, 90);
    Person(p, PersonKind::Officer, lane, {x + 2.3f, 0, 31.5f}, -90);
    Block(p, {x + 3.0f, 0.5f, 30.0f}, {0.1f, 1.0f, 5.0f}, pal::steel, Solid(0.5f));  // lane divider
  }
  for (float x : {-14.0f, 14.0f}) PlaceProp(Prop::Planter, p, {x, 0, 38.0f});
}

void Lounge(Transform* p) {
  const float gates[6] = {-33, -20, -7, 7, 20, 33};
  for (int g = 0; g < 6; ++g) {
    float x = gates[g];
    PlaceProp(Prop::GateDesk, p, {x + 3.5f, 0, 66.5f}, 180);
    for (int row = 0; row < 3; ++row)
      for (float dx : {-2.2f, 2.2f})
        PlaceProp(Prop::SeatRow, p, {x + dx, 0, 55.0f + 3.0f * static_cast<float>(row)}, 0);
    // Gates 0, 2 and 4 get a traveller. Variants start at 20 here, at 0 in the check-in hall and
    // at 40 in the cabin, so the ranges stay apart.
    if (g % 2 == 0) Person(p, PersonKind::Traveller, 20 + g, {x - 2.0f, 0, 60.5f}, 30);
    PlaceProp(Prop::Planter, p, {x + 5.5f, 0, 52.0f});
  }
  for (float x : {-30.0f, -23.0f, 23.0f, 30.0f}) PlaceProp(Prop::ShopFront, p, {x, 0, 43.0f}, 0);
  for (int i = 0; i < 4; ++i)
    PlaceProp(Prop::CafeTable, p,
              {14.0f + 2.2f * static_cast<float>(i % 2), 0, 47.0f + 2.4f * static_cast<float>(i / 2)}, 90);
  PlaceProp(Prop::DepartureBoard, p, {0, 0, 45.0f}, 0);
  PlaceProp(Prop::StaffDoor, p, {39.8f, 0, 50.0f}, -90);
}

void BaggageHall(Transform* p) {
  for (float z : {12.0f, 28.0f}) {
    PlaceProp(Prop::Carousel, p, {-52.0f, 0, z});
    for (int i = 0; i < 6; ++i)
      Luggage(p, {-55.5f + 1.3f * static_cast<float>(i), 0.46f, z + 1.35f}, 90, i + static_cast<int>(z));
  }
  for (int i = 0; i < 6; ++i) PlaceProp(Prop::Trolley, p, {-66.0f, 0, 4.0f + 0.7f * static_cast<float>(i)}, 90);
  PlaceProp(Prop::StaffDoor, p, {-69.8f, 0, 34.0f}, 90);
  for (float x : {-62.0f, -42.0f}) PlaceProp(Prop::Pillar, p, {x, 0, 20.0f});
}

void Outside(Transform* p) {
  // Street and taxi rank.
  Block(p, {0, -0.04f, -27.0f}, {140.0f, 0.1f, 10.0f}, {1, 1, 1, 1},
        Floor(pal::asphalt, pal::asphaltDark, Pattern::Noise, 3.0f, 0.1f), false);
  Block(p, {0, 0.06f, -21.2f}, {70.0f, 0.12f, 2.4f}, Hex(0xCFCAC0), Solid(), false);  // kerb
  for (int i = 0; i < 12; ++i)
    Block(p, {-33.0f + 6.0f * static_cast<float>(i), 0.02f, -27.0f}, {3.0f, 0.02f, 0.15f}, pal::marking, Solid(),
          false);
  for (int i = 0; i < 4; ++i) PlaceProp(Prop::Taxi, p, {-12.0f + 6.5f * static_cast<float>(i), 0, -24.5f}, 90);
  // Car park.
  Block(p, {0, -0.04f, -52.0f}, {80.0f, 0.1f, 40.0f}, {1, 1, 1, 1},
        Floor(pal::asphalt, pal::asphaltDark, Pattern::Noise, 2.0f, 0.1f), false);
  static const Vec4 carColors[] = {pal::red,       pal::marking,  pal::seatBlue, Hex(0x3A3F46),
                                   pal::signGreen, Hex(0xB8C0C8), pal::orange,   Hex(0x24406B)};
  for (int row = 0; row < 3; ++row) {
    float z = -38.0f - 10.0f * static_cast<float>(row);
    for (int i = 0; i < 14; ++i) {
      // The three factors multiply to about 5 m, so the bays run from x = -34 to about 31.
      float x = -34.0f + 5.2f * static_cast<float>(i) * 0.52f * 1.85f;
      // Drawn before the skip below, so an empty bay still has its line.
      Block(p, {x - 1.35f, 0.015f, z}, {0.12f, 0.02f, 5.0f}, pal::marking, Solid(), false);
      // Leaves out three cars a row, shifted by one bay each time: bays 0, 5 and 10 in the first
      // row, 1, 6 and 11 in the second, 2, 7 and 12 in the third.
      if ((i * 7 + row * 3) % 5 == 0) continue;  // empty bays
      GameObject* car = PlaceProp(Prop::Car, p, {x, 0, z}, row % 2 ? 0.0f : 180.0f);
      // Adding 3 for each row gives cars in the same column different colours: column 3 takes
      // indices 3, 6 and 1.
      car->GetComponent<MeshRenderer>()->tint = carColors[(i + row * 3) % 8];
    }
  }
  for (float x : {-30.0f, 0.0f, 30.0f})
    for (float z : {-43.0f, -63.0f}) PlaceProp(Prop::Lamp, p, {x, 0, z});
  for (float x : {-15.0f, 15.0f}) {
    GameObject* sign = PlaceProp(Prop::ExitSign, p, {x, 3.1f, -20.3f}, 180);
    (void)sign;
  }
}

void Apron(Transform* p) {
  Block(p, {0, -0.04f, 105.0f}, {160.0f, 0.1f, 70.0f}, {1, 1, 1, 1},
        Floor(Hex(0x8C9096), Hex(0x7E8288), Pattern::Tiles, 6.0f, 0.1f), false);
  Block(p, {0, 0.02f, 92.0f}, {0.35f, 0.02f, 40.0f}, pal::markingYellow, Solid(), false);  // lead-in line
  Block(p, {0, 0.02f, 78.0f}, {30.0f, 0.02f, 0.35f}, pal::markingYellow, Solid(), false);  // stop bar
  PlaceProp(Prop::Airliner, p, {0, 0, 100.0f}, 180);
  PlaceProp(Prop::AirStairs, p, {6.6f, 0, 88.1f}, -90);
  PlaceProp(Prop::CargoLoader, p, {-5.5f, 0, 108.0f}, 70);
  PlaceProp(Prop::Tug, p, {-14.0f, 0, 98.0f}, 90);
  for (int i = 0; i < 3; ++i) {
    PlaceProp(Prop::BaggageCart, p, {-14.0f, 0, 102.5f + 3.8f * static_cast<float>(i)}, 0);
    // The bags repeat the 3.8 m step of the carts, so changing one spacing without the other would
    // leave them beside their cart. i * 3 + k numbers them 0 to 8, which varies shape and colour
    // from cart to cart.
    for (int k = 0; k < 3; ++k)
      Luggage(p,
              {-14.3f + 0.4f * static_cast<float>(k % 2), 0.6f,
               101.8f + 3.8f * static_cast<float>(i) + 0.6f * static_cast<float>(k)},
              90, i * 3 + k);
  }
  for (int i = 0; i < 6; ++i) PlaceProp(Prop::Cone, p, {-4.0f + 1.6f * static_cast<float>(i), 0, 121.0f});
  // Runway fence with a gap.
  WireFence(p, {-11.0f, 1.25f, 140.0f}, {98.0f, 2.5f, 0.1f});
  // The first stretch ends at x = 38 and this one starts at 43, so the gap is 5 m wide.
  WireFence(p, {51.5f, 1.25f, 140.0f}, {17.0f, 2.5f, 0.1f});
  // Grass and the runway.
  Block(p, {0, -0.08f, 60.0f}, {900.0f, 0.1f, 900.0f}, {1, 1, 1, 1},
        Floor(pal::grass, pal::grassDark, Pattern::Noise, 4.0f, 0.05f), false);
  // Ground slabs are stacked by the height of their tops: grass at -0.03, terminal floor at 0,
  // apron at 0.01, runway at 0.02. The grass runs under the others and would flicker through or
  // cover them if it were level or higher.
  Block(p, {0, -0.03f, 162.0f}, {700.0f, 0.1f, 36.0f}, {1, 1, 1, 1},
        Floor(pal::asphaltDark, pal::asphalt, Pattern::Noise, 5.0f, 0.1f), false);
  for (int i = 0; i < 30; ++i)
    Block(p, {-290.0f + 20.0f * static_cast<float>(i), 0.03f, 162.0f}, {10.0f, 0.02f, 0.6f}, pal::marking, Solid(),
          false);
  for (int i = 0; i < 8; ++i)
    Block(p, {-300.0f, 0.03f, 149.0f + 3.6f * static_cast<float>(i)}, {12.0f, 0.02f, 1.2f}, pal::marking, Solid(),
          false);
  for (float z : {145.5f, 178.5f}) Block(p, {0, 0.03f, z}, {700.0f, 0.02f, 0.4f}, pal::marking, Solid(), false);
}

}  // namespace

// A directional light shines the same way everywhere, so the rotation alone aims it and no
// position is set. The object is returned for the caller to change or remove.
GameObject* AddDaylight(Transform* parent) {
  GameObject* sun = GameObject::Create("Sun", parent);
  sun->transform().SetLocalRotation(EulerDegrees(50, -42, 0));
  auto* light = sun->AddComponent<DirectionalLight>();
  light->color = {1.0f, 0.95f, 0.86f};
  light->intensity = 1.05f;
  return sun;
}

// Places the whole layout under one root in its local space, so moving the root moves the airport.
// Along z come the street below -20, check-in up to 20, security up to 40, the lounge up to 70 and
// the apron beyond; the baggage hall lies at x = -70 to -30. The helpers hold these numbers as
// constants, so a wall moved here must be matched there.
GameObject* BuildAirport(Transform* parent) {
  GameObject* root = GameObject::Create("Airport", parent);
  Transform* p = &root->transform();
  // Floors: the terminal's tiles, the baggage hall's darker tiles.
  Block(p, {0, -0.05f, 25.0f}, {80.0f, 0.1f, 90.0f}, {1, 1, 1, 1},
        Floor(pal::floorLight, pal::floorGrout, Pattern::Tiles, 1.2f), false, "Floor");
  Block(p, {-50.0f, -0.05f, 20.0f}, {40.0f, 0.1f, 40.0f}, {1, 1, 1, 1},
        Floor(Hex(0xD9D4CA), Hex(0xC2BAAC), Pattern::Tiles, 1.0f), false, "Floor");
  // Outer walls: glass to the street and to the gates, solid to the sides.
  Wall(p, {-30, -20}, {-17, -20}, true);
  Wall(p, {-13, -20}, {13, -20}, true);
  Wall(p, {17, -20}, {30, -20}, true);
  // Fills the 4 m between two glass walls from y = 5 to 7, which leaves a door opening 5 m high.
  Block(p, {-15, 6.0f, -20}, {4.0f, 2.0f, 0.4f}, pal::wall, Solid());  // lintels over the street doors
  Block(p, {15, 6.0f, -20}, {4.0f, 2.0f, 0.4f}, pal::wall, Solid());
  Wall(p, {-40, 70}, {40, 70}, true);
  Wall(p, {30, -20}, {30, 40}, false);
  Wall(p, {40, 40}, {40, 70}, true);
  Wall(p, {30, 40}, {40, 40}, false);
  Wall(p, {-30, -20}, {-30, 2}, false);
  // With the wall before it this leaves z = 2 to 18 open, the way from check-in to the baggage
  // hall.
  Wall(p, {-30, 18}, {-30, 40}, false);
  Wall(p, {-70, 0}, {-70, 40}, true);
  Wall(p, {-70, 0}, {-30, 0}, false);
  Wall(p, {-70, 40}, {-40, 40}, false);
  Wall(p, {-40, 40}, {-40, 70}, true);
  // Inner walls with the security lanes and the way airside.
  Wall(p, {-30, 20}, {-12, 20}, false, 4.0f);
  // Inner walls are 4 m tall against 7 m outside, and stop at x = -12 and 12 to leave the opening
  // for the four lanes.
  Wall(p, {12, 20}, {30, 20}, false, 4.0f);
  Wall(p, {-40, 40}, {-14, 40}, false, 4.0f);
  Wall(p, {14, 40}, {30, 40}, false, 4.0f);
  CheckInHall(p);
  Security(p);
  Lounge(p);
  BaggageHall(p);
  Outside(p);
  Apron(p);
  return root;
}

// The cabin is built apart from the airport, in its own local space: z = 0 is the galley end and z
// = 30 the cockpit end, with x = 0 on the aisle. origin is relative to parent.
GameObject* BuildCabin(Transform* parent, Vec3 origin) {
  GameObject* root = GameObject::Create("Cabin", parent);
  root->transform().SetLocalPosition(origin);
  Transform* p = &root->transform();
  const float len = 30.0f;
  Material carpet = Floor(pal::cabinCarpet, Shade(pal::cabinCarpet, 0.85f), Pattern::Noise, 0.4f, 0.05f);
  Block(p, {0, -0.05f, len * 0.5f}, {3.8f, 0.1f, len}, {1, 1, 1, 1}, carpet, false, "CabinFloor");
  Block(p, {0, 0.005f, len * 0.5f}, {0.55f, 0.01f, len}, Hex(0x8E3B46), Solid(), false);  // aisle runner
  Vec4 lining = Hex(0xEEEBE4);
  for (float s : {-1.f, 1.f}) {
    Block(p, {s * 1.95f, 0.9f, len * 0.5f}, {0.1f, 1.8f, len}, lining, Solid(), false);
    GameObject* upper = Block(p, {s * 1.72f, 2.0f, len * 0.5f}, {0.1f, 0.9f, len}, lining, Solid(), false);
    upper->transform().SetLocalRotation(EulerDegrees(0, 0, s * -35.0f));
    Block(p, {s * 1.55f, 2.0f, len * 0.5f}, {0.55f, 0.42f, len - 6.0f}, Hex(0xF4F2EE), Solid(), false);  // bins
    // No holes are cut: the panes are centred on the lining's inner face, 1.9 m from the aisle's
    // middle, and stand 2 cm into the cabin.
    for (int i = 0; i < 26; ++i)
      Block(p, {s * 1.9f, 1.2f, 3.0f + 0.95f * static_cast<float>(i)}, {0.04f, 0.34f, 0.26f}, Hex(0x9FC6E6),
            Solid(0.8f), false);  // windows: sky seen outside
  }
  GameObject* ceiling = Block(p, {0, 2.45f, len * 0.5f}, {3.4f, 0.1f, len}, lining, Solid(), false);
  // Keeps the default layer and adds the no-minimap one, since a view from above would otherwise
  // show the ceiling instead of the cabin.
  ceiling->GetComponent<MeshRenderer>()->layer = kLayerDefault | kLayerNoMinimap;
  Material strip = Matte();
  strip.emission = 0.9f;
  Block(p, {0, 2.39f, len * 0.5f}, {0.5f, 0.02f, len - 4.0f}, Hex(0xFFF6E0), strip, false);
  // 22 rows at 0.86 m end at z = 23.06, short of the cockpit door at 28.8.
  for (int row = 0; row < 22; ++row) {
    float z = 5.0f + 0.86f * static_cast<float>(row);
    PlaceProp(Prop::CabinSeatRow, p, {-1.05f, 0, z}, 0);
    PlaceProp(Prop::CabinSeatRow, p, {1.05f, 0, z}, 0);
  }
  PlaceProp(Prop::Galley, p, {0, 0, 0.6f}, 0);
  PlaceProp(Prop::Lavatory, p, {-1.3f, 0, 2.8f}, 90);
  PlaceProp(Prop::Lavatory, p, {1.3f, 0, 2.8f}, -90);
  PlaceProp(Prop::CockpitDoor, p, {0, 0, len - 1.2f}, 180);
  Block(p, {0, 1.2f, len - 0.5f}, {3.8f, 2.4f, 0.1f}, lining, Solid(), false);
  Block(p, {0, 1.2f, -0.1f}, {3.8f, 2.4f, 0.1f}, lining, Solid(), false);
  // A few passengers in their seats' rows, standing by to show scale.
  for (int i = 0; i < 4; ++i)
    Person(p, PersonKind::Traveller, 40 + i, {(i % 2 ? 1.55f : -1.55f), 0, 8.0f + 3.5f * static_cast<float>(i)}, 0);
  return root;
}

}  // namespace k9::art
