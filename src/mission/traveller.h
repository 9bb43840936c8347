// Traveller: a passer-by who walks between a few points of a mission's area and stands a moment at each — the
// people who make the airport feel alive and get in the dog's way. Deliberately not a Patrol: it is not a
// suspect, has no NavAgent, ignores "CriminalArea", "MetalDetector" and "HiddenPoint" volumes, and
// Patrol::Instance never points at it.
//
// Cost: the paths of every leg (points[i] -> points[i + 1], and the last back to the first) are planned once,
// at Start, into one flat list of corners; Update only moves the object along them (a few vector operations, no
// navigation query, no allocation). The object's solid collider and kinematic RigidBody follow the Transform,
// so the dog bumps into a traveller; a traveller stands while the dog is right in front of him rather than
// push it into a wall. The Animator on the object (kind Suspect: Walk by speed) gets the walking speed every
// frame, which the people's art reads to swing the legs.
// Points belong to the scene (world metres, on the navigation mesh); the object should start at points[0].
//
// Groups: a traveller with a `leader` walks with him (a family, two colleagues). His own points are the leader's
// shifted a step aside or behind (the content works them out, so that each lies on the mesh); he keeps to the
// same fraction of the same leg as the leader, so the group sets off, walks, arrives and pauses together at the
// leader's pace, each on his own planned line. The leader stands while the dog is right in front of any of
// them, so nobody walks on alone. A member whose round has another number of points than his leader's walks
// alone (with a warning).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace k9 {

class Animator;

class Traveller : public Component {
 public:
  std::vector<Vec3> points;    // world, metres; walked in order, then from the first again
  float speed = 1.2f;          // walking speed, m/s
  float pause = 2.0f;          // game seconds standing at each point
  float turnSpeed = 360.0f;    // degrees per second toward the walking direction
  float yieldDistance = 1.3f;  // metres: the dog this close ahead makes him stand
  Ref<Traveller> leader;       // whom he walks with; none: he walks alone (or leads)

  // Index of the point he is walking to (or standing at); 0 when he has no route.
  int target() const { return target_; }
  // True while he is on his way (not pausing, not yielding, and with a route).
  bool walking() const { return walking_; }
  // The corners of every leg, planned at Start (tests and the content check read them).
  const std::vector<Vec3>& corners() const { return corners_; }
  // The leg he is on (from point leg() to the next) and how much of its length he has walked, 0..1.
  int leg() const { return target_ == 0 ? static_cast<int>(points.size()) - 1 : target_ - 1; }
  float legFraction() const;
  // The walkers who walk with him (members whose leader he is), as they started.
  const std::vector<Ref<Traveller>>& followers() const { return followers_; }

  void Start() override;
  void Update() override;

  static constexpr float kArrive = 0.05f;  // metres from a corner at which it counts as reached

 private:
  bool Plan();
  void StandStill();
  bool DogAhead(Vec3 position, Vec3 direction) const;
  bool GroupHeld() const;  // the dog right in front of him or of one who walks with him
  void Follow(const Traveller& lead);
  void Face(Vec3 heading, float dt);
  Vec3 AlongLeg(size_t leg, float distance) const;

  std::vector<Vec3> corners_;     // every leg's corners after its start, leg after leg
  std::vector<uint32_t> legEnd_;  // per leg, one past its last corner in corners_
  std::vector<Vec3> legStart_;    // per leg, where it starts (on the mesh)
  std::vector<float> legLength_;  // per leg, metres along its corners
  std::vector<Ref<Traveller>> followers_;
  float legWalked_ = 0;  // metres walked along the current leg
  Ref<Animator> animator_;
  size_t corner_ = 0;  // the corner being walked to
  int target_ = 0;
  float waitLeft_ = 0;  // game seconds still to stand at the current point
  bool walking_ = false;
};

}  // namespace k9
