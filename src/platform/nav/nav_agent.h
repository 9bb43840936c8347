// NavAgent: moves its object over the navigation mesh toward a destination, every frame after the updates
// (Stage::AfterUpdate), and turns it to face where it goes.
//
// Paths: SetDestination queues a path request; requests are computed at the next Stage::AfterUpdate, so
// pathPending() is true from the call until then (a request made in Update is answered in the same frame, after
// every Update; one made later in the frame is answered in the next frame). The agent follows the corners of the
// straight path; it does not steer around other agents.
// remainingDistance(): the distance left along the path, metres; 0 before any destination was set, and the last
// distance once the agent has arrived (within stoppingDistance).
// Braking: with autoBraking the agent slows down over the last stretch so that it stops at the destination;
// without it, it keeps full speed up to the destination (way points walked without slowing down).
// Enable / disable: a disabled agent does not move and forgets its path; enabled again it starts from where its
// object is. An agent whose object is not on a mesh logs a warning naming the object, once, and stands still.
//
// Ownership: the component belongs to its GameObject; the navigation system keeps a plain list of live agents.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace k9 {

namespace nav_detail {
class System;
}

class NavAgent final : public Component {
 public:
  float speed = 3.5f;             // top speed, m/s (0 holds the agent still on its path)
  float acceleration = 8.0f;      // m/s², for speeding up and for braking
  float angularSpeed = 360.0f;    // turning speed, degrees per second
  float stoppingDistance = 0.0f;  // metres short of the destination where the agent counts as arrived
  bool autoBraking = true;
  bool updateRotation = true;  // false: the agent moves its object but does not turn it
  bool isStopped = false;      // true: stands still (slowing down) but keeps its path

  // Queues a path to `target` (world, snapped to the mesh within 2 m horizontally, 4 m vertically). Returns
  // false, logging the object's name, when the agent or the target is off the mesh.
  bool SetDestination(Vec3 target);
  // Forgets the path; the agent stops where it is.
  void ResetPath();
  // Puts the agent at `position` (snapped to the mesh) with no path; false when the point is off the mesh.
  bool Warp(Vec3 position);

  bool pathPending() const { return pathPending_; }
  bool hasPath() const { return hasPath_; }
  float remainingDistance() const { return remainingDistance_; }
  Vec3 destination() const { return destination_; }
  // Current velocity, m/s (world); zero when standing.
  Vec3 velocity() const { return velocity_; }
  // True while the agent stands on a mesh.
  bool isOnNavMesh() const { return onMesh_; }
  // Corners of the current path, start excluded; the agent has passed those before nextCorner().
  const std::vector<Vec3>& corners() const { return corners_; }
  size_t nextCorner() const { return next_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class nav_detail::System;
  std::vector<Vec3> corners_;  // remaining corners; reserved once so that steady frames do not allocate
  Vec3 destination_{0, 0, 0};
  Vec3 velocity_{0, 0, 0};
  float currentSpeed_ = 0;
  float remainingDistance_ = 0;
  size_t next_ = 0;                    // index in corners_ of the corner being walked to
  unsigned long long polyRef_ = 0;     // the mesh polygon the agent stands on (a Detour reference)
  unsigned long long meshSerial_ = 0;  // which built mesh polyRef_ belongs to; 0: not placed yet
  Vec3 lastPosition_{0, 0, 0};         // where the agent last put its object; a difference means it was moved by hand
  bool pathPending_ = false;
  bool hasPath_ = false;
  bool onMesh_ = false;
  bool warnedOffMesh_ = false;
};

}  // namespace k9
