// ScentTrail: what the dog's nose shows. One sniff lays glowing paw prints on the floor along the walkable route
// from the active dog (Player::Instance()) to its current Target (the suspect, the bag, then the officer after the
// pick-up), and makes that target glow faintly through walls, for showSeconds of game time, the last second
// fading out. While it shows, the route is planned again a few times a second, so the prints stay ahead of the
// running dog and lead to a target that moves. The route is also handed to the minimap, which draws it as a line
// all through play (a sniff is for the 3D view; the map always knows the way).
//
// One per mission scene (shared mission content). Prints are computed with or without a renderer (a bot reads
// them); their meshes and the glow are made only while a Renderer exists, through the art bridge. All times are
// game seconds (a paused mission holds the trail as it is); distances are metres.
// Trace: `sniff` (target) when a sniff starts.
#pragma once
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/singleton.h"
#include "platform/nav/nav_mesh.h"

namespace k9 {

class ScentTrail : public Component {
 public:
  // One paw print on the floor: where it lies, the way its toes point (flat, unit length), how strongly it
  // shows (0..1).
  struct Print {
    Vec3 position;
    Vec3 forward;
    float alpha;
  };

  // The trail created last and still alive; nullptr when none.
  static ScentTrail* Instance() { return instance_.get(); }

  float showSeconds = 4.0f;    // how long one sniff shows the trail before it has faded, game seconds (> 1)
  bool alwaysOn = false;       // the assist setting: the trail never fades (read at Start from "_alwaysScentTrail")
  float printSpacing = 0.7f;   // metres between prints along the route
  float replanSeconds = 0.2f;  // game seconds between route plans while play is on

  // (Re)starts the trail for showSeconds. Ignored before play starts (no active dog with a target) and after
  // the outcome.
  void Sniff();
  // True while any print has alpha > 0.
  bool showing() const { return !prints_.empty(); }
  // What is drawn now, ordered from the dog toward the target; empty when the trail does not show. Valid until
  // the next frame's update.
  const std::vector<Print>& prints() const { return prints_; }
  // The last planned route's corners from the dog to the target (both included); empty when there is none.
  const std::vector<Vec3>& route() const { return route_; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  bool PlayOn() const;
  void Refresh();          // plans when due, shades, glows and draws for this frame
  void Clear();            // nothing shown: no prints, no glow, no route on the map
  float Strength() const;  // 0..1 from the sniff's clock (1 while alwaysOn)
  void Plan(GameObject* target);
  void Layout();
  void Shade(float strength);
  void DrawPrints();
  void GlowOn(GameObject* target);

  std::vector<Print> prints_;
  std::vector<Print> laid_;   // the prints along the route, alpha 1 (what prints_ shows, before shading)
  std::vector<float> along_;  // each laid print's distance from the dog along the route, metres
  bool laidOut_ = false;      // laid_ follows route_ (laid out only while the trail shows: each print asks the mesh)
  std::vector<Vec3> route_;
  NavPath plan_;                        // the last plan's path, kept so that planning again reuses its memory
  std::vector<Ref<GameObject>> looks_;  // drawn prints (renderer only), reused
  Ref<GameObject> planned_;             // the target the route leads to
  Ref<GameObject> glowing_;             // the target whose meshes glow through walls now
  double shownUntil_ = -1;              // game time the sniff has faded by
  double nextPlan_ = 0;                 // game time of the next route plan
  static inline SingletonSlot<ScentTrail> instance_;
};

}  // namespace k9
