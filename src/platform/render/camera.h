// Camera: a view of the world from its object's transform (looking along +Z, up +Y). Enabled cameras without a
// target texture draw to the screen in ascending `depth`; cameras with a target texture draw into it first
// (the minimap). With no enabled camera the screen shows only the sky and the interface.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/texture.h"

namespace k9 {

class Camera : public Component {
 public:
  enum class Projection { Perspective, Orthographic };

  Projection projection = Projection::Perspective;
  float fieldOfView = 55.0f;       // degrees, vertical
  float orthographicSize = 20.0f;  // metres: half the view's height
  float nearClip = 0.15f;          // metres
  float farClip = 600.0f;          // metres (the quality's draw distance may shorten it)
  int depth = 0;                   // drawing order among screen cameras: higher draws later, on top
  bool drawSky = true;             // false: clear to clearColor
  Vec4 clearColor{0.2f, 0.25f, 0.3f, 1};
  bool shadows = true;                           // false: this camera skips the sun's shadow pass (minimap)
  uint32_t cullingMask = ~0u & ~(1u << 1);       // every layer except minimap-only shapes
  std::shared_ptr<RenderTexture> targetTexture;  // nullptr: the screen
  // Into a texture: on a frame that already redrew part of the kept shadow map (heavier than most), the picture
  // keeps last frame's and is drawn the next time this camera is on, never twice running (the minimap).
  bool pictureMayWait = false;

  // World → view matrix of the object's current pose.
  Mat4 ViewMatrix() const;
  // View → clip matrix for a target of `aspect` (width / height); `farOverride` > 0 replaces farClip.
  Mat4 ProjectionMatrix(float aspect, float farOverride = 0) const;
  // The last screen camera to draw (highest depth among enabled ones), nullptr when none.
  static Camera* Main();
  // Renderer use: every enabled camera whose object is active, in no particular order.
  static const std::vector<Camera*>& All();

  void OnEnable() override;
  void OnDisable() override;
  ~Camera() override;
};

}  // namespace k9
