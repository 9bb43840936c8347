// Materials: how a surface is shaded. Plain values, copied into each MeshRenderer; renderers with the same mesh
// and an equal material are drawn together in one instanced call. Colours are sRGB 0..1.
// Procedural patterns are computed in the shader from world position (metres), so floors tile seamlessly.
#pragma once
#include <memory>

#include "platform/core/math.h"
#include "platform/render/texture.h"

namespace k9 {

enum class Pattern {
  None,     // plain colour
  Tiles,    // square floor tiles of `patternScale` metres, grout in `color2`
  Checker,  // two-colour checker of `patternScale` metres
  Stripes,  // stripes along world x of `patternScale` metres (runway markings, barrier tape)
  Noise,    // soft value noise between color and color2 (asphalt, grass, carpet)
  Grid,     // a wire mesh: thin lines of color2 every `patternScale` metres, filtered over each pixel so that it
            // fades to its wires' share far off; on a transparent material the wires take color2's alpha (fences)
};

struct Material {
  Vec4 color{1, 1, 1, 1};  // multiplies the vertex colour; alpha < 1 with `transparent` for glass
  Vec4 color2{0.5f, 0.5f, 0.5f, 1};
  Pattern pattern = Pattern::None;
  float patternScale = 1.0f;  // metres
  float smoothness = 0.2f;    // 0 matte .. 1 glossy (specular highlight of the sun)
  float emission = 0.0f;      // 0..1: how much of the colour ignores lighting (screens, signs)
  float rimLight = 0.0f;      // 0..1: a bright outline where the surface turns from the eye (a dark dog on the floor)
  bool unlit = false;         // colour only: sky cards, markers
  bool transparent = false;   // blended after the opaque pass; casts no shadow
  bool doubleSided = false;
  std::shared_ptr<Texture> texture;  // sampled with the mesh uv; nullptr: none

  bool operator==(const Material&) const = default;
};

}  // namespace k9
