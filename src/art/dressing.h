// The terminal's dressing: what makes each area read as a busy airport without changing where anyone can walk.
// Roof trusses and light panels, hanging signs with pictograms and gate, lane and belt numbers, flight boards,
// airline banners over the desks, travellers queueing at check-in and sitting on the seat rows, shops and
// kiosks against the walls, suitcases going round the carousels; on the apron tugs, baggage trains, a fuel truck,
// a stair truck, cones and the stand's paint; in the cabin window shades, the overhead bins' doors, aisle and
// reading lights and the galley curtains.
//
// Each area is a handful of meshes merged per material and cut into a few cells (each left out where it is out
// of view, drawn as its far version far off, in a handful of calls) made once per process and
// shared by every scene that shows the area. The pieces stand in the layout of tools/gen_gameplay.py (scene
// metres): wherever one stands on the floor it is inside the body of something solid (a seat row, a desk island,
// a carousel) or inside one of the "Body" boxes that the generator adds for it, so that the walkable mesh goes
// round it.
#pragma once
#include <string_view>

#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace k9::art {

// True for the dressing kinds: "CheckInDressing", "LoungeDressing", "BaggageDressing", "ApronDressing",
// "CabinDressing".
bool IsDressingKind(std::string_view kind);
// Adds the meshes of dressing `kind` under `parent`, whose object stands at `at` in the scene (the meshes are laid
// out in the scene's metres and shifted back by it).
void BuildDressing(Transform* parent, std::string_view kind, Vec3 at);

}  // namespace k9::art
