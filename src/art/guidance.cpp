// The looks of the dog's guidance that are not scene kinds: the scent trail's paw prints and the target's glow
// through walls (the "Arrow" kind is in visual_bridge.cpp with the other kinds).
#include <memory>
#include <vector>

#include "art/model_util.h"
#include "art/palette.h"
#include "art/visual_bridge.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"

namespace k9::art {
namespace {

// A paw print lying flat, toes along +Z, about 0.36 m long: a heel pad and four toes, each a thin disc over a
// wider dark one that edges it on a light floor. Larger than a dog's paw, to read from the follow camera 6 m
// behind the dog and along the trail ahead.
std::shared_ptr<const Mesh> PawPrintMesh() {
  static std::shared_ptr<const Mesh> paw = [] {
    MeshBuilder mb;
    struct Pad {
      Vec2 at;     // x, z
      Vec2 radii;  // x, z
    };
    const Pad pads[] = {{{0, -0.04f}, {0.075f, 0.065f}},
                        {{-0.085f, 0.055f}, {0.033f, 0.042f}},
                        {{-0.03f, 0.1f}, {0.033f, 0.042f}},
                        {{0.03f, 0.1f}, {0.033f, 0.042f}},
                        {{0.085f, 0.055f}, {0.033f, 0.042f}}};
    const float kSize = 1.4f;  // the pads below are a paw's, in metres
    const float rim = 0.022f;
    const Vec4 edge{pal::scentRim.r, pal::scentRim.g, pal::scentRim.b, 0.75f};
    // The dark edges first, then the bright pads over them (the trail is see-through and drawn in this order).
    for (int layer = 0; layer < 2; ++layer)
      for (const Pad& p : pads) {
        const float grow = layer == 0 ? rim : 0;
        const float y = layer == 0 ? 0.02f : 0.03f;
        mb.SetTransform(Trs({p.at.x * kSize, y, p.at.y * kSize}, {0, 0, 0},
                            {p.radii.x * kSize + grow, 1, p.radii.y * kSize + grow}));
        mb.Cylinder({0, 0, 0}, {0, 0.004f, 0}, 1.0f, 1.0f, layer == 0 ? edge : pal::scent, 14, true);
      }
    return mb.Build("scent paw print");
  }();
  return paw;
}

Material ScentMaterial() {
  Material m;
  m.unlit = true;  // a glow of its own: the same in the hall's light and the cabin's
  m.transparent = true;
  return m;
}

}  // namespace

GameObject* BuildScentPrint(Transform* parent) {
  GameObject* print = GameObject::Create("ScentPrint", parent);
  auto* r = print->AddComponent<MeshRenderer>(PawPrintMesh(), ScentMaterial());
  r->castShadows = false;
  r->layer = kLayerNoMinimap;  // the map draws the route as a line of its own
  return print;
}

void SetScentPrintAlpha(GameObject& print, float alpha) {
  if (auto* r = print.GetComponent<MeshRenderer>()) r->tint = {1, 1, 1, alpha < 0 ? 0 : (alpha > 1 ? 1 : alpha)};
}

void SetGlowThroughWalls(GameObject& look, bool on) {
  std::vector<MeshRenderer*> renderers;
  look.GetComponentsInChildren<MeshRenderer>(renderers, true);
  for (MeshRenderer* r : renderers) {
    r->glowThroughWalls = on;
    r->glowColor = {pal::scent.r, pal::scent.g, pal::scent.b, 0.45f};  // the trail's colour: it leads there
  }
}

}  // namespace k9::art
