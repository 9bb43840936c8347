/*
 * Walks a figure round a closed loop of points on the navigation mesh, or keeps him level with a
 * leader on a matching round. The loop is planned once, at Start, into one running list of corners
 * with an end index and a length for each leg. A figure on his own spends each frame's distance
 * along that list, pausing at leg ends and standing while the dog is in the way. A follower is
 * instead placed each frame from the leader's leg and the fraction of it walked, so he pauses and
 * yields with him. Distances ignore height.
 */
#include "mission/traveller.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "mission/player.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/log/log.h"
#include "platform/nav/nav_mesh.h"

namespace k9 {
namespace {

Vec3 Flat(Vec3 v) { return Vec3{v.x, 0, v.z}; }

}  // namespace

bool Traveller::Plan() {
  corners_.clear();
  legEnd_.clear();
  legStart_.clear();
  legLength_.clear();
  const size_t n = points.size();
  if (n < 2) return false;
  for (size_t i = 0; i < n; ++i) {
    auto path = NavMesh::CalculatePath(points[i], points[(i + 1) % n]);
    if (!path || !path->complete || path->corners.size() < 2) {
      LogWarning("Traveller " + gameObject()->name + ": no walkable path from point " + std::to_string(i) +
                 " to point " + std::to_string((i + 1) % n) + "; he stands where he is");
      // Legs planned so far are dropped too: an empty corners_ is what makes Update leave him
      // standing.
      corners_.clear();
      legEnd_.clear();
      legStart_.clear();
      legLength_.clear();
      return false;
    }
    // A path's first corner is where the leg before it ended, so it is left out. legEnd_ is one
    // past a leg's last corner: paths of 3 and 4 corners give 2 and 5.
    corners_.insert(corners_.end(), path->corners.begin() + 1, path->corners.end());
    legEnd_.push_back(static_cast<uint32_t>(corners_.size()));
    legStart_.push_back(path->corners.front());
    float length = 0;
    for (size_t c = 1; c < path->corners.size(); ++c)
      length += glm::length(Flat(path->corners[c] - path->corners[c - 1]));
    legLength_.push_back(length);
  }
  return true;
}

float Traveller::legFraction() const {
  const size_t l = static_cast<size_t>(leg());
  // A leg of almost no length reads as 0, which also avoids dividing by it.
  if (l >= legLength_.size() || legLength_[l] <= 1e-4f) return 0;
  return std::clamp(legWalked_ / legLength_[l], 0.0f, 1.0f);
}

// With corners 3 m and 7 m along the leg, a distance of 5 uses up the first 3, then goes 2/4 of
// the way to the second. A distance past the end gives the last corner.
Vec3 Traveller::AlongLeg(size_t leg, float distance) const {
  Vec3 at = legStart_[leg];
  const size_t first = leg == 0 ? 0 : legEnd_[leg - 1];
  for (size_t c = first; c < legEnd_[leg]; ++c) {
    const Vec3 to = Flat(corners_[c] - at);
    const float d = glm::length(to);
    if (d >= distance) return at + to * (d > 1e-6f ? distance / d : 0.0f);
    distance -= d;
    at = corners_[c];
  }
  return at;
}

void Traveller::Start() {
  animator_ = GetComponent<Animator>();
  if (Plan()) {
    corner_ = 0;
    target_ = 1;
  }
  if (Traveller* lead = leader.get()) {
    // Followers use the leader's leg number as an index into their own legs, so both rounds need
    // the same number of points.
    if (lead == this || lead->points.size() != points.size()) {
      LogWarning("Traveller " + gameObject()->name + ": his round has " + std::to_string(points.size()) +
                 " points and his leader's " + std::to_string(lead->points.size()) + "; he walks alone");
      leader = nullptr;
    } else {
      lead->followers_.push_back(this);
    }
  }
  StandStill();
}

void Traveller::StandStill() {
  walking_ = false;
  if (animator_) animator_->SetSpeed(0);
}

// `direction` must be flat and of unit length: the dot product then exceeds 0.3 d only within
// about 72 degrees either side of it.
bool Traveller::DogAhead(Vec3 position, Vec3 direction) const {
  Player* dog = Player::Instance();
  if (!dog || !dog->gameObject()->activeInHierarchy()) return false;
  Vec3 to = Flat(dog->transform()->position() - position);
  float d = glm::length(to);
  return d < yieldDistance && glm::dot(to, direction) > 0.3f * d;
}

// Followers do not look out for the dog themselves; the leader asks on their behalf and stops the
// whole group.
bool Traveller::GroupHeld() const {
  for (const Ref<Traveller>& f : followers_) {
    const Traveller* m = f.get();
    if (m && m->isActiveAndEnabled() && DogAhead(m->transform()->position(), m->transform()->forward())) return true;
  }
  return false;
}

void Traveller::Face(Vec3 heading, float dt) {
  // Turn toward where he walks, at turnSpeed.
  float want = std::atan2(heading.x, heading.z);
  Vec3 f = transform()->forward();
  float have = std::atan2(f.x, f.z);
  // The remainder takes the short way round: wanting 170 degrees while facing -170 gives -20, not
  // 340.
  float diff = std::remainder(want - have, 2.0f * std::numbers::pi_v<float>);
  float maxTurn = glm::radians(turnSpeed) * dt;
  float yaw = have + std::clamp(diff, -maxTurn, maxTurn);
  transform()->SetRotation(glm::angleAxis(yaw, kUp));
}

void Traveller::Follow(const Traveller& lead) {
  const size_t leg = static_cast<size_t>(lead.leg());
  if (leg >= legLength_.size() || lead.corners_.empty()) {
    StandStill();
    return;
  }
  const Vec3 pos = transform()->position();
  Vec3 want = AlongLeg(leg, lead.legFraction() * legLength_[leg]);
  // AlongLeg's height is that of the last corner passed, so he keeps his own.
  want.y = pos.y;
  const Vec3 step = Flat(want - pos);
  const float moved = glm::length(step);
  transform()->SetPosition(want);
  if (moved > 1e-4f) Face(step / moved, Time::deltaTime);
  walking_ = lead.walking();
  // His pace is the leader's, stretched to his own leg's length (the outside of a turn is a little longer).
  const float leadLength = lead.legLength_[leg];
  // At 1.5 on a 10 m leg, a follower whose leg is 12 m shows a pace of 1.8.
  const float pace = leadLength > 1e-4f ? lead.speed * legLength_[leg] / leadLength : lead.speed;
  if (animator_) animator_->SetSpeed(walking_ ? pace : 0.0f);
}

void Traveller::Update() {
  if (corners_.empty()) return;
  const float dt = Time::deltaTime;
  if (const Traveller* lead = leader.get(); lead && lead->isActiveAndEnabled()) {
    Follow(*lead);
    return;
  }
  if (waitLeft_ > 0) {
    waitLeft_ -= dt;
    StandStill();
    return;
  }
  Vec3 pos = transform()->position();
  Vec3 toCorner = Flat(corners_[corner_] - pos);
  float length = glm::length(toCorner);
  Vec3 heading = length > 1e-4f ? toCorner / length : transform()->forward();
  if (DogAhead(pos, heading) || GroupHeld()) {
    StandStill();
    return;
  }
  // Walk this frame's distance along the corners; reaching a leg's end starts the pause there.
  float step = speed * dt;
  // One frame may pass several corners: with a step of 0.5 and a corner 0.2 away, 0.3 is left for
  // the next stretch.
  while (step > 0) {
    Vec3 to = Flat(corners_[corner_] - pos);
    float d = glm::length(to);
    if (d > step) {
      pos += to * (step / d);
      legWalked_ += step;
      break;
    }
    pos = Vec3{corners_[corner_].x, pos.y, corners_[corner_].z};
    step -= d;
    legWalked_ += d;
    // target_ is the point he walks to, so the leg is the one before it; heading for point 0 means
    // the last leg.
    const size_t leg = static_cast<size_t>(target_ == 0 ? points.size() - 1 : target_ - 1);
    ++corner_;
    if (corner_ >= legEnd_[leg]) {
      if (corner_ >= corners_.size()) corner_ = 0;
      target_ = (target_ + 1) % static_cast<int>(points.size());
      waitLeft_ = pause;
      // Reset together with target_, so that followers move on to the start of the next leg. What
      // remains of the step is dropped.
      legWalked_ = 0;
      break;
    }
  }
  transform()->SetPosition(pos);
  Face(heading, dt);
  walking_ = waitLeft_ <= 0;
  if (animator_) animator_->SetSpeed(walking_ ? speed : 0.0f);
}

}  // namespace k9
