// Airport props as shared meshes (made once, cached) and as placed objects. Each prop stands on y = 0, faces +Z
// and is sized in metres like the real thing. Placing the same prop many times lets the renderer instance it.
#pragma once
#include <memory>
#include <string_view>

#include "platform/core/game_object.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace k9::art {

enum class Prop {
  CheckInDesk,
  QueueBarrier,
  QueuePost,
  Pillar,
  Bench,
  MetalDetector,
  BeltScanner,
  SeatRow,
  ShopFront,
  CafeTable,
  Carousel,
  Car,
  Taxi,
  BaggageCart,
  Tug,
  CargoLoader,
  Airliner,
  AirStairs,
  Suitcase,
  SuitcaseTall,
  Duffel,
  Backpack,
  Trolley,
  Planter,
  DepartureBoard,
  ExitSign,
  GateDesk,
  Fence,
  Lamp,
  Bin,
  StaffDoor,
  Cone,
  CabinSeatRow,
  Galley,
  CockpitDoor,
  Lavatory,
  Count
};

// The prop's name, e.g. "CheckInDesk" (content files use it).
std::string_view PropName(Prop prop);
// Prop::Count when `name` names no prop.
Prop PropFromName(std::string_view name);
// The cached mesh of `prop` (made on first use).
std::shared_ptr<const Mesh> PropMesh(Prop prop);
// The material a prop is drawn with (vertex colours carry most of the look).
Material PropMaterial(Prop prop);
// A new object named `name` under `parent` showing `prop` at `position`, turned `yawDegrees` about y.
GameObject* PlaceProp(Prop prop, Transform* parent, Vec3 position, float yawDegrees = 0, std::string_view name = {});

}  // namespace k9::art
