#include "mission/bot.h"

#include <cmath>
#include <cstdio>

#include "mission/arrow_follow_target.h"
#include "mission/player.h"
#include "mission/traveller.h"
#include "platform/character/character.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/nav/nav_mesh.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"
#include "platform/ui/widgets.h"

namespace k9 {
namespace {

constexpr float kReplanSeconds = 0.25f;  // game seconds between route plans
constexpr float kCornerReached = 0.8f;   // metres from a route corner at which the next one is taken
constexpr float kDirectRange = 4.0f;     // metres from the target inside which the bot runs straight at it
constexpr float kStuckSeconds = 0.8f;    // standing still this long while steering counts as stuck
constexpr float kUnstickSeconds = 0.5f;
constexpr float kLookAhead = 1.6f;   // metres ahead at which a traveller in the way is steered round
constexpr float kPassRoom = 1.0f;    // metres clear beside the dog needed to pass him
constexpr double kLookEvery = 0.05;  // game seconds between looks ahead: a player's glance, not every frame

Vec3 Flat(Vec3 v) { return Vec3{v.x, 0, v.z}; }

bool Shown(const Button* b) { return b && b->gameObject()->activeInHierarchy() && b->IsClickable(); }

}  // namespace

MissionBot::MissionBot(Engine& engine, std::function<void(const std::string&)> progress, float reportEvery)
    : engine_(engine), progress_(std::move(progress)), reportEvery_(reportEvery) {
  hook_ = engine_.AddHook(
      Stage::Input, [this](float) { Frame(); }, 100);
}

void MissionBot::Rearm() {
  nextReport_ = nextPlan_ = nextPress_ = nextLook_ = 0;
  veer_ = 0;
  planGoal_ = Vec3{1e9f, 0, 0};
  corners_.clear();
  corner_ = 0;
  stuckSince_ = unstickUntil_ = -1;
}

MissionBot::~MissionBot() {
  engine_.RemoveHook(hook_);
  Input::HoldAxes(0, 0);
}

void MissionBot::Frame() {
  Player* dog = Player::Instance();
  if (!played_.outcome().empty() || !dog || !dog->gameObject()->activeInHierarchy()) {
    Input::HoldAxes(0, 0);
    if (played_.TakeReport() && progress_) {
      char line[160];
      std::snprintf(line, sizeof line, "bot: t=%.1fs outcome %s after %.1f s of play", Time::time,
                    played_.outcome().c_str(), played_.timeTaken());
      progress_(line);
    }
    return;
  }
  Vec3 pos = dog->transform()->position();
  ArrowFollowTarget* arrow = ArrowFollowTarget::Instance();
  Transform* target = arrow && arrow->gameObject()->activeInHierarchy() ? arrow->Target : nullptr;
  if (Time::time >= nextPress_) PressButtons();
  if (!target) {
    Input::HoldAxes(0, 0);
    return;
  }
  played_.Begin(Time::time);
  Vec3 goal = target->position();
  bool direct = Distance(Flat(pos), Flat(goal)) < kDirectRange;
  if (!direct && (Time::time >= nextPlan_ || Distance(goal, planGoal_) > 1.5f)) {
    nextPlan_ = Time::time + kReplanSeconds;
    planGoal_ = goal;
    corners_.clear();
    corner_ = 0;
    if (NavMesh::CalculatePath(pos, goal, path_)) corners_.assign(path_.corners.begin(), path_.corners.end());
  }
  Steer(pos, goal, direct);
  Report(pos);
}

void MissionBot::Steer(Vec3 pos, Vec3 goal, bool direct) {
  Vec3 aim = goal;
  if (!direct) {
    while (corner_ < corners_.size() && Distance(Flat(pos), Flat(corners_[corner_])) < kCornerReached) ++corner_;
    if (corner_ < corners_.size()) aim = corners_[corner_];
  }
  Vec3 dir = Flat(aim - pos);
  dir = AroundPeople(pos, dir);
  // Stuck against something: sidestep for a moment, then plan again.
  if (Distance(Flat(pos), Flat(lastPos_)) > 0.05f) stuckSince_ = Time::time;
  lastPos_ = pos;
  if (Time::time - stuckSince_ > kStuckSeconds && unstickUntil_ < Time::time) {
    unstickUntil_ = Time::time + kUnstickSeconds;
    unstickDir_ = Vec3{-dir.z, 0, dir.x} * (engine_.rng()() % 2 ? 1.0f : -1.0f) - dir * 0.3f;
    nextPlan_ = 0;
  }
  if (Time::time < unstickUntil_) dir = unstickDir_;
  float length = glm::length(dir);
  if (length < 1e-3f) {
    Input::HoldAxes(0, 0);
    return;
  }
  dir /= length;
  // The stick is read in the controller's frame (the camera's, latched while the stick is held), as the
  // player's is.
  Vec3 forward = kForward, right = kRight;
  if (Player* dog = Player::Instance())
    if (auto* controller = dog->GetComponent<ThirdPersonController>()) {
      forward = controller->inputForward();
      right = Vec3{forward.z, 0, -forward.x};
    }
  Input::HoldAxes(glm::dot(dir, right), glm::dot(dir, forward));
}

// A traveller in the way (seen along the way the dog is about to run, at chest height): veer past on the side
// away from him rather than bump into him. People walk about, so the mesh's route does not know of them.
Vec3 MissionBot::AroundPeople(Vec3 pos, Vec3 dir) {
  float length = glm::length(dir);
  if (length < 1e-3f) return dir;
  Vec3 ahead = dir / length;
  Vec3 side{-ahead.z, 0, ahead.x};  // to the left of the way ahead
  if (Time::time >= nextLook_) {
    nextLook_ = Time::time + kLookEvery;
    veer_ = 0;
    RaycastHit hit;
    if (Physics::Raycast(pos + Vec3{0, 0.9f, 0}, ahead, kLookAhead, &hit) && hit.gameObject() &&
        hit.gameObject()->GetComponent<Traveller>()) {
      Vec3 to = Flat(hit.gameObject()->transform().position() - pos);
      float away = glm::dot(to, side) > 0 ? -1.0f : 1.0f;
      // Only where there is room to pass: in a cabin aisle the seats are often closer than the traveller.
      auto room = [&](float s) { return !Physics::Raycast(pos + Vec3{0, 0.5f, 0}, side * s, kPassRoom); };
      if (!room(away)) away = -away;
      if (room(away)) veer_ = away;
    }
  }
  if (veer_ == 0) return dir;
  return glm::normalize(ahead + side * (veer_ * 0.6f)) * length;
}

void MissionBot::PressButtons() {
  nextPress_ = Time::time + 0.1;
  Player* dog = Player::Instance();
  if (!dog) return;
  if (Shown(dog->PickBagButton))
    UI::Press("OnPickBagButtonClick", std::nullopt);
  else if (Shown(dog->AttackButton))
    UI::Press("OnAttackButtonClick", std::nullopt);
  if (GameObject* skip = GameObject::Find("SkipButton"))
    if (auto* b = skip->GetComponent<Button>(); Shown(b)) UI::Press("OnSkipClick", std::nullopt);
}

void MissionBot::Report(Vec3 pos) {
  if (!progress_ || Time::time < nextReport_) return;
  nextReport_ = Time::time + reportEvery_;
  Player* dog = Player::Instance();
  const char* label = dog && dog->DistanceText ? dog->DistanceText->text.c_str() : "";
  if (!*label) label = "-";  // the read-out starts with play, at 6 s
  char line[160];
  std::snprintf(line, sizeof line, "bot: t=%.1fs distance %s dog at (%.1f, %.1f)", Time::time, label, pos.x, pos.z);
  progress_(line);
}

}  // namespace k9
