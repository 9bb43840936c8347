// Patrol: the way-point walker of a mission's suspect. It walks its NavAgent around `points` for ever (without
// braking before each point), runs at 3 m/s when told (Run) or when it passes a "MetalDetector" trigger, and
// fails the mission and vanishes when it reaches a "HiddenPoint" trigger. Detector and hiding point only count
// for a walker whose object is tagged "SuspeciousMan". Flags on its Animator: "Run", "Busted".
//
// Travellers must not carry a Patrol: Instance is the walker created last, and the dog's "CriminalArea" contact
// acts on it, so the suspect is the only Patrol of its mission. The points and the agent belong to the scene.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/singleton.h"
#include "platform/core/transform.h"

namespace k9 {

class Animator;
class Collider;
class NavAgent;

class Patrol : public Component {
 public:
  std::vector<Ref<Transform>> points;  // visited in order, then from the first again
  int32_t destPoint = 0;               // index of the point to head for next
  Ref<NavAgent> agent;                 // the figure's own agent (found on the object at start when not set)

  // The walker created last and still alive; nullptr when none.
  static Patrol* Instance() { return instance_.get(); }

  // Enables the agent, sets its speed to 3 m/s and the flag "Run".
  void Run();
  // Heads for points[destPoint] and advances destPoint (modulo the count); nothing when there are no points.
  void GotoNextPoint();

  void Awake() override { instance_.Claim(this, SingletonRule::TakeLast); }
  void Start() override;
  void Update() override;
  void OnDisable() override;  // the figure stands (speed input 0), e.g. after an arrest
  void OnTriggerEnter(Collider& other) override;

  static constexpr float kRunSpeed = 3.0f;        // m/s, after a "CriminalArea" contact or a detector
  static constexpr float kArriveDistance = 0.5f;  // metres left at which the next point is taken
  static constexpr float kShoutSpeed = 2.4f;      // m/s: above every walk (at most 1.8), below every run (3 and up)

 private:
  Ref<Animator> animator_;  // the figure's own, found on first update; fed the agent's ground speed
  bool shouted_ = false;    // the suspect shouts once, as he first breaks into a run
  static inline SingletonSlot<Patrol> instance_;
};

}  // namespace k9
