// The minimap's picture: a top-down orthographic camera that follows a player transform and renders the world
// around it into a texture each frame. The minimap model (the UI element, its player and its markers) lives in
// platform/ui (Minimap, MinimapMarker); the interface drawing shows this camera's texture in the Minimap
// element's disc and the markers over it (ui_style::MinimapDisc, ui_style::MinimapMarkerDot).
#pragma once
#include <memory>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/texture.h"

namespace k9 {

class Transform;
class GameObject;
class Camera;

class MinimapCamera : public Component {
 public:
  // The last one made and not destroyed; nullptr when none.
  static MinimapCamera* Instance();

  float worldRadius = 40.0f;     // metres from the player to the map's rim
  bool rotateWithPlayer = true;  // the player's facing is up on the map
  int textureSize = 256;         // texels a side
  float viewHeight = 80.0f;      // metres above the player
  int refreshFrames = 3;         // the map is redrawn every this many frames (it changes slowly; saves time)

  // The transform the map follows; nullptr stops rendering it.
  void SetPlayer(Transform* player);
  Transform* player() const;
  // The interface showed the picture this frame (DrawMinimap): it is redrawn only while it is shown, and at
  // once when it shows again after a while hidden (a mission's end hides the play interface, and a picture of
  // the apron from above can cost the frame more than the world).
  void MarkShown();
  // The map texture (valid while this component lives).
  const std::shared_ptr<RenderTexture>& texture() const { return texture_; }
  // Where a world point shows on the map, as a fraction of the map's radius (x right, y up; length 1 = rim).
  Vec2 Project(Vec3 world) const;

  void Awake() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  void Follow(const Transform& player);

  Ref<GameObject> player_;
  std::shared_ptr<RenderTexture> texture_;
  Camera* camera_ = nullptr;
  int frame_ = 0;
  int shownAt_ = -1000;  // frame_ when the interface last showed the picture
  bool showAgain_ = false;
};

}  // namespace k9
