// MissionHud: the few calls the mission's own components (Player, Patrol, LevelManager) make on the in-mission
// interface. The interface (mission_ui's PlayUI, the one implementation) sits above the mission and calls the
// player and the scent trail directly; the mission reaches the interface only through this class, so the mission
// folder never includes mission_ui.
//
// Instance() is the interface of the current mission scene (the last created and still alive), set by the
// implementation in its Awake; it goes back to nullptr when that object is destroyed.
#pragma once
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/singleton.h"

namespace k9 {

class Text;

class MissionHud : public Component {
 public:
  // The interface of the current mission scene; nullptr when none.
  static MissionHud* Instance() { return instance_.get(); }

  // 6 s of game time after scene start: story out, controls in, tutorial (mission 1) or countdown.
  virtual void DisableDescriptionPanel() = 0;
  // The two endings; each happens once and the first one wins.
  virtual void MissionComplete() = 0;
  virtual void MissionFailed() = 0;
  // The label Player writes the distance to its target into; nullptr when the scene has none.
  virtual Text* DistanceLabel() const = 0;

 protected:
  // Makes this the current mission scene's interface (from the implementation's Awake).
  void BecomeCurrent() { instance_.Claim(this, SingletonRule::TakeLast); }

 private:
  static inline SingletonSlot<MissionHud> instance_;
};

}  // namespace k9
