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
  const size_t n = points.size();
  if (n < 2) return false;
  for (size_t i = 0; i < n; ++i) {
    auto path = NavMesh::CalculatePath(points[i], points[(i + 1) % n]);
    if (!path || !path->complete || path->corners.size() < 2) {
      LogWarning("Traveller " + gameObject()->name + ": no walkable path from point " + std::to_string(i) +
                 " to point " + std::to_string((i + 1) % n) + "; he stands where he is");
      corners_.clear();
      legEnd_.clear();
      return false;
    }
    corners_.insert(corners_.end(), path->corners.begin() + 1, path->corners.end());
    legEnd_.push_back(static_cast<uint32_t>(corners_.size()));
  }
  return true;
}

void Traveller::Start() {
  animator_ = GetComponent<Animator>();
  if (Plan()) {
    corner_ = 0;
    target_ = 1;
  }
  StandStill();
}

void Traveller::StandStill() {
  walking_ = false;
  if (animator_) animator_->SetSpeed(0);
}

bool Traveller::DogAhead(Vec3 position, Vec3 direction) const {
  Player* dog = Player::Instance();
  if (!dog || !dog->gameObject()->activeInHierarchy()) return false;
  Vec3 to = Flat(dog->transform()->position() - position);
  float d = glm::length(to);
  return d < yieldDistance && glm::dot(to, direction) > 0.3f * d;
}

void Traveller::Update() {
  if (corners_.empty()) return;
  const float dt = Time::deltaTime;
  if (waitLeft_ > 0) {
    waitLeft_ -= dt;
    StandStill();
    return;
  }
  Vec3 pos = transform()->position();
  Vec3 toCorner = Flat(corners_[corner_] - pos);
  float length = glm::length(toCorner);
  Vec3 heading = length > 1e-4f ? toCorner / length : transform()->forward();
  if (DogAhead(pos, heading)) {
    StandStill();
    return;
  }
  // Walk this frame's distance along the corners; reaching a leg's end starts the pause there.
  float step = speed * dt;
  while (step > 0) {
    Vec3 to = Flat(corners_[corner_] - pos);
    float d = glm::length(to);
    if (d > step) {
      pos += to * (step / d);
      break;
    }
    pos = Vec3{corners_[corner_].x, pos.y, corners_[corner_].z};
    step -= d;
    const size_t leg = static_cast<size_t>(target_ == 0 ? points.size() - 1 : target_ - 1);
    ++corner_;
    if (corner_ >= legEnd_[leg]) {
      if (corner_ >= corners_.size()) corner_ = 0;
      target_ = (target_ + 1) % static_cast<int>(points.size());
      waitLeft_ = pause;
      break;
    }
  }
  transform()->SetPosition(pos);
  // Turn toward where he walks, at turnSpeed.
  float want = std::atan2(heading.x, heading.z);
  Vec3 f = transform()->forward();
  float have = std::atan2(f.x, f.z);
  float diff = std::remainder(want - have, 2.0f * std::numbers::pi_v<float>);
  float maxTurn = glm::radians(turnSpeed) * dt;
  float yaw = have + std::clamp(diff, -maxTurn, maxTurn);
  transform()->SetRotation(glm::angleAxis(yaw, kUp));
  walking_ = waitLeft_ <= 0;
  if (animator_) animator_->SetSpeed(walking_ ? speed : 0.0f);
}

}  // namespace k9
