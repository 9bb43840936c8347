// The minimap's model: a controller on a UI element that shows the world around a player transform, and
// markers on world objects that are switched on and off. The renderer draws the map and each shown marker at
// Minimap::Project(marker position), and the route handed to it as a line; nothing here draws. Markers keep
// themselves on the minimap's list while enabled on an active object, so drawing the map walks that list and
// neither searches the scene nor allocates.
#pragma once
#include <span>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/element.h"

namespace k9 {

class Transform;
class MinimapMarker;

class Minimap : public Component {
 public:
  float worldRadius = 40;        // metres from the player to the map's edge
  bool rotateWithPlayer = true;  // true: the player's facing points up on the map
  std::string background;        // sprite of the map disc
  std::string playerIcon = "minimap_player";

  // The last minimap created and not destroyed; nullptr when none.
  static Minimap* Instance();
  // Every marker enabled on an active object, switched on or not, in the order they were enabled. Valid until a
  // marker is next enabled, disabled or destroyed (a destroyed marker has left it).
  static std::span<MinimapMarker* const> Markers();
  // The transform the map is centred on (the playable dog); nullptr clears it.
  void SetPlayer(Transform* player);
  Transform* player() const;
  // Where a world point shows, as an offset from the map element's centre in canvas units (before clamping
  // to the edge), from the player's position and facing; (0, 0) when there is no player.
  Vec2 Project(Vec3 world) const;
  // Project(), clamped to the map's radius (markers of far objects sit on the rim).
  Vec2 ProjectClamped(Vec3 world) const;
  // The way to the target to draw as a line: world points (metres) from the player on; the map keeps a copy
  // until the next call. An empty span or ClearRoute draws none.
  void SetRoute(std::span<const Vec3> corners) { route_.assign(corners.begin(), corners.end()); }
  void ClearRoute() { route_.clear(); }
  const std::vector<Vec3>& route() const { return route_; }

  void Awake() override;
  void OnDestroy() override;

 private:
  Ref<GameObject> player_;
  std::vector<Vec3> route_;
};

// Marks a world object on the minimap. Shown only while switched on and its object is active.
class MinimapMarker : public Component {
 public:
  std::string icon = "minimap_target";
  Color color{1, 0.2f, 0.2f, 1};
  // Switches the marker on or off (markers start off unless the scene says otherwise).
  void SetOn(bool on) { on_ = on; }
  bool on() const { return on_; }
  bool shown() const { return on_ && isActiveAndEnabled(); }

  void OnEnable() override;   // joins Minimap::Markers()
  void OnDisable() override;  // leaves it (also before it is destroyed)

 private:
  bool on_ = false;
};

}  // namespace k9
