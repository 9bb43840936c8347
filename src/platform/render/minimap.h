// The minimap: a top-down orthographic render around the player, drawn as a round overlay in a corner of the
// interface, with markers for objects of interest that game code switches on and off.
//   MinimapController  one a scene; takes the player transform (SetPlayer) and owns the map's render texture.
//   MinimapMarker      on any object: a coloured icon on the map while enabled and `visible`.
#pragma once
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/ui_painter.h"

namespace k9 {

class Transform;
class GameObject;
class Camera;
class RenderTexture;

class MinimapMarker : public Component {
 public:
  Vec4 color{1.0f, 0.78f, 0.15f, 1};
  Icon icon = Icon::Star;
  float size = 26.0f;           // canvas units
  bool visible = true;          // switched by game code (the bag or suspect marker)
  bool clampToEdge = true;      // shown at the rim when outside the map
  // Switches the marker on or off on the map.
  void SetVisible(bool value) { visible = value; }
  // Every enabled marker whose object is active.
  static const std::vector<MinimapMarker*>& All();
  void OnEnable() override;
  void OnDisable() override;
  ~MinimapMarker() override;
};

class MinimapController : public Component {
 public:
  static MinimapController* Instance();

  UiRect screenRect{1280 - 230, 20, 210, 210};  // canvas units (top-right corner)
  float worldRadius = 40.0f;     // metres from the player to the map's rim
  bool rotateWithPlayer = true;  // the player always faces up
  int textureSize = 256;         // texels a side
  float viewHeight = 80.0f;      // metres above the player where the map camera sits
  bool visibleOnScreen = true;

  // The transform the map follows (the playable dog); nullptr hides the map.
  void SetPlayer(Transform* player);
  Transform* player() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateUpdate() override;

 private:
  void Draw(UiPainter& painter);
  Ref<GameObject> player_;
  std::shared_ptr<RenderTexture> texture_;
  Camera* camera_ = nullptr;
  int overlay_ = 0;
};

}  // namespace k9
