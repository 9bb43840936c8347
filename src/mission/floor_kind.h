// What the ground is made of at a point of the airport, read from the floors the scene is built of (the
// "...Floor" visuals with their boxes under "Airport" and "Cabin"): tiles in the halls, carpet in the lounge and
// the cabin, concrete on the apron, the street and the service yard, and grass wherever no floor is (the
// verges). The dog's paws and a mission's ambience follow it.
#pragma once
#include "audio/sound_manager.h"
#include "platform/core/math.h"

namespace k9 {

// The floor under `at` (the highest floor top at or below a metre above it); Grass off every floor.
FloorKind FloorKindAt(Vec3 at);
// The ambience of the area around `at`: the cabin, the apron (out of doors), else the hall.
AmbienceArea AmbienceAt(Vec3 at);

}  // namespace k9
