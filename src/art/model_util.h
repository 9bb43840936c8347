// Private to src/art: helpers shared by the model builders (parts with meshes, colour blends, matrices).
#pragma once
#include <memory>
#include <string_view>

#include "platform/core/game_object.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"

namespace k9::art {

// A child object `name` at `localPosition` under `parent` showing `mesh` (may be null: an empty pivot).
GameObject* Part(Transform* parent, std::string_view name, Vec3 localPosition, std::shared_ptr<const Mesh> mesh,
                 const Material& material);
// The plain material of characters and props: white (vertex colours carry the look), a little sheen.
Material Matte(float smoothness = 0.15f);
inline Vec4 Mix(Vec4 a, Vec4 b, float t) { return a + (b - a) * t; }
inline Vec4 Shade(Vec4 c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
inline float Smooth(float e0, float e1, float x) {
  float t = (x - e0) / (e1 - e0);
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return t * t * (3 - 2 * t);
}
Mat4 Trs(Vec3 t, Vec3 eulerDegrees = {0, 0, 0}, Vec3 s = {1, 1, 1});
// A 1 m cube centred on its origin, built once and shared by every box-shaped part.
std::shared_ptr<const Mesh> UnitCube();
// A matte material with a two-colour procedural pattern (floor tiles, carpet, asphalt).
Material PatternedMaterial(Vec4 a, Vec4 b, Pattern pattern, float scale, float smoothness);
// The see-through glass of curtain walls and gates.
Material GlassMaterial();
// A box part of `parent`: centre and full size in the parent's space, drawn with `material` tinted `tint`.
GameObject* Block(Transform* parent, Vec3 center, Vec3 size, Vec4 tint, const Material& material,
                  bool castShadows = true, std::string_view name = "Block");

// A soft dark blob lying on the floor under a character, `radii` (x, z) metres: see-through, unlit, darkest in
// the middle and fading out to its rim, so that a dog or a person stands on the floor rather than over it (the
// sun's shadow alone falls off to one side). One shared mesh and material: all of them draw alike.
GameObject* ContactShadow(Transform* parent, Vec2 radii, float strength = 0.5f);
// A flat ring lying on the floor, radius 1 (the middle of its band) and band `width`, in vertex colours for an
// unlit see-through material: a `core` colour band, dark along its outer edge, fading to both sides; the mark
// round a pick-up.
std::shared_ptr<const Mesh> GlowRingMesh(float width, Vec3 core);

// As Block, for a box standing on the floor (a wall, a pillar, a counter): its sides darken toward their foot,
// over the lowest half metre or so, the floor's ambient occlusion baked into a shared cube's vertex colours.
GameObject* GroundedBlock(Transform* parent, Vec3 center, Vec3 size, Vec4 tint, const Material& material,
                          bool castShadows = true, std::string_view name = "Block");

// Posts every `spacing` metres (about) along the box at `center` of `size`, its long side along x or z, and three
// rails of thickness `rail`: `insets.x` under the top, in the middle, and `insets.y` over the bottom.
void PostsAndRails(Transform* parent, Vec3 center, Vec3 size, float spacing, float post, float rail, Vec2 insets,
                   Vec4 color, const Material& material);
// A security fence in the box at `center` of `size` (its long side along x or z): square posts every 3 m, a top, a
// middle and a bottom rail, and between them a wire mesh drawn as one see-through panel whose wires are a
// filtered pattern (thin bars would shimmer at a distance and cost a couple of hundred triangles a panel).
void WireFence(Transform* parent, Vec3 center, Vec3 size);

}  // namespace k9::art
