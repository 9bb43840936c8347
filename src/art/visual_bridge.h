// The bridge from scene data to art: a scene object that says what it looks like by a kind name, a size and a
// colour (the mission content's Visual) gets its drawable here, as child objects with MeshRenderers, rigs and
// the shared prop meshes. Walls, floors and fences become boxes in the palette's colours; props are fitted into
// the object's box (turned to match it, repeated along long boxes such as desk islands and seat rows); dogs and
// people are the animated rigs of dogs.h and people.h, posed from the Animator on the object.
//
// Sizes are metres, full extents. Kinds that stand on the floor (dogs, people, bags) put their feet on the
// object's origin; every other kind is centred on it. The children belong to the object and go with it.
// Only call this while a Renderer exists: it builds meshes.
#pragma once
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace k9::art {

// Builds the look of `owner` as one child "Look" (and its parts). Returns it; an unknown kind gets a plain box
// in `color` and a warning naming the object and the kind. A person's clothes, hair and luggage come from
// `variant` when it is 0 or more, else from the owner's name (travellers walking together share a few looks, so
// that the renderer draws them in the calls it makes for each look anyway).
GameObject* BuildVisual(GameObject& owner, std::string_view kind, Vec3 size, Vec4 color, int variant = -1);

// The mark of a pick-up lying about (the mission's bag): a glowing ring round it on the floor that swells and
// brightens on a slow beat, and the model itself swelling a little with it, so that it reads across a hall.
class PickupBeacon : public Component {
 public:
  float period = 1.1f;  // seconds a beat
  // 0 .. 1: where in its beat it is (1 at the peak).
  float beat() const { return beat_; }
  // The ring on the floor and the model that beats.
  Ref<GameObject> ring, model;

  void Update() override;

 private:
  float time_ = 0, beat_ = 0, baseRing_ = 0;
  Vec3 baseModel_{0};
};

// True when `kind` names something the bridge draws as a model of its own (not the fallback box).
bool IsKnownVisualKind(std::string_view kind);

// One paw print of the scent trail as a child of `parent`: lying on its object's origin (the floor), toes along
// +Z, glowing (unlit) and see-through, drawn over the floor a hair above it. Shared mesh and material, so a whole
// trail draws in one call.
GameObject* BuildScentPrint(Transform* parent);
// How strongly a print from BuildScentPrint shows, 0 (not at all) .. 1.
void SetScentPrintAlpha(GameObject& print, float alpha);
// Switches the faint see-through-walls glow of every mesh under `look` (a Visual's look) on or off.
void SetGlowThroughWalls(GameObject& look, bool on);

}  // namespace k9::art
