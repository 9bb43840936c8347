// The sun and the scene's sky, ambient light and fog. One DirectionalLight is used: the first enabled one found
// (its transform's forward is the direction the light travels). The Environment lives in the Renderer and scene
// builders set it; it returns to the defaults when a Renderer is created.
#pragma once
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace k9 {

class DirectionalLight : public Component {
 public:
  Vec3 color{1.0f, 0.96f, 0.88f};  // sRGB
  float intensity = 1.0f;
  bool shadows = true;
  static DirectionalLight* Active();
  void OnEnable() override;
  void OnDisable() override;
  ~DirectionalLight() override;
};

struct Environment {
  Vec3 skyTop{0.30f, 0.56f, 0.90f};      // zenith colour, sRGB
  Vec3 skyHorizon{0.78f, 0.88f, 0.97f};  // horizon colour
  Vec3 ground{0.55f, 0.55f, 0.52f};      // below the horizon and the ambient from below
  float ambient = 0.5f;                  // strength of sky/ground ambient, 0..1
  Vec3 fogColor{0.80f, 0.88f, 0.96f};
  float fogStart = 60.0f;  // metres from the camera where fog begins
  float fogEnd = 420.0f;   // metres where it is full
  // Sun direction used when no DirectionalLight exists (direction light travels, normalised).
  Vec3 defaultSunDirection{-0.45f, -0.8f, -0.35f};
  float exposure = 1.0f;
};

}  // namespace k9
