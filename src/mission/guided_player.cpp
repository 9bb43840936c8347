#include "mission/guided_player.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "mission/player.h"
#include "mission/scent_trail.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/trace/trace.h"
#include "platform/ui/ui.h"
#include "platform/ui/widgets.h"

namespace k9 {
namespace {

constexpr float kLookAhead = 2.4f;        // metres along the trail to the print the stick aims at
constexpr double kPressEvery = 0.1;       // seconds between looks at the buttons
constexpr double kSniffRetry = 0.5;       // seconds before a sniff that showed nothing is tried again
constexpr float kOffCourseDegrees = 35;   // the dog runs this far off the push...
constexpr double kOffCourseSeconds = 0.25;  // ...for this long: let go and push again
constexpr double kReleaseSeconds = 0.05;
constexpr double kStuckSeconds = 0.8;
constexpr double kSidestepSeconds = 0.5;

Vec3 Flat(Vec3 v) { return Vec3{v.x, 0, v.z}; }

// The button bound to `handler` that a finger could press now (shown, full size, not locked), or nullptr.
Button* VisibleButton(Engine& engine, std::string_view handler) {
  for (Button* b : engine.FindObjectsOfType<Button>(false))
    if (b->binding.handler == handler && b->IsClickable()) return b;
  return nullptr;
}

// Whether a world point shows inside the camera's picture.
bool OnScreen(const Camera& camera, Vec3 world) {
  const Vec2 size = UI::ScreenSize();
  const float aspect = size.y > 0 ? size.x / size.y : 16.0f / 9.0f;
  const Vec4 clip = camera.ProjectionMatrix(aspect) * camera.ViewMatrix() * Vec4(world, 1);
  if (clip.w <= 1e-4f) return false;
  const Vec3 ndc = Vec3(clip) / clip.w;
  return std::abs(ndc.x) <= 1.05f && std::abs(ndc.y) <= 1.05f;
}

}  // namespace

GuidedPlayer::GuidedPlayer(Engine& engine, std::function<void(const std::string&)> progress, float reportEvery)
    : engine_(engine), progress_(std::move(progress)), reportEvery_(reportEvery) {
  hook_ = engine_.AddHook(Stage::Input, [this](float) { Frame(); }, 100);
  listener_ = Trace::AddListener([this](const nlohmann::ordered_json& e) {
    if (e.value("ev", "") == "scene" && e.value("name", "") == "GamePlay") {
      Rearm();
      return;
    }
    if (!outcome_.empty() || e.value("ev", "") != "mission") return;
    outcome_ = e.value("outcome", "");
    outcomeAt_ = Time::time;
    timeTaken_ = playStart_ >= 0 ? Time::time - playStart_ : 0;
  });
}

GuidedPlayer::~GuidedPlayer() {
  engine_.RemoveHook(hook_);
  Trace::RemoveListener(listener_);
  Input::HoldAxes(0, 0);
}

void GuidedPlayer::Rearm() {
  outcome_.clear();
  timeTaken_ = 0;
  outcomeAt_ = playStart_ = -1;
  nextReport_ = nextPress_ = nextSniff_ = 0;
  sniffs_ = 0;
  lastStick_ = {0, 0};
  offCourseSince_ = stuckSince_ = releaseUntil_ = sidestepUntil_ = -1;
}

Vec2 GuidedPlayer::StickToward(const Camera& camera, Vec3 dog, Vec3 aim) {
  // Up on the stick is the view's forward along the floor, right is its right: the person reads the way to go
  // off the picture.
  Vec3 forward = Flat(camera.transform()->forward());
  if (glm::length(forward) < 1e-3f) forward = Flat(camera.transform()->up());
  forward = glm::normalize(forward);
  const Vec3 right{forward.z, 0, -forward.x};
  Vec3 way = Flat(aim - dog);
  const float length = glm::length(way);
  if (length < 1e-3f) return {0, 0};
  way /= length;
  return Vec2{glm::dot(way, right), glm::dot(way, forward)};
}

void GuidedPlayer::Frame() {
  Player* dog = Player::Instance();
  if (!outcome_.empty() || !dog || !dog->gameObject()->activeInHierarchy()) {
    Input::HoldAxes(0, 0);
    if (!outcome_.empty() && outcomeAt_ >= 0 && progress_) {
      char line[160];
      std::snprintf(line, sizeof line, "guided: t=%.1fs outcome %s after %.1f s of play, %d sniffs", Time::time,
                    outcome_.c_str(), timeTaken_, sniffs_);
      progress_(line);
      outcomeAt_ = -outcomeAt_ - 1;  // reported once
    }
    return;
  }
  const double now = Time::time;
  if (now >= nextPress_) PressVisibleButtons();
  if (playStart_ < 0) {
    // Play starts when the controls come in; the tutorial's skip button may still lie over them.
    if (!VisibleButton(engine_, "OnBarkButtonClick")) return;
    playStart_ = now;
  }
  const Vec3 pos = dog->transform()->position();
  const double dt = std::max<double>(Time::deltaTime, 1e-4);
  const Vec3 moved = Flat(pos - lastPos_);
  lastPos_ = pos;

  ScentTrail* trail = ScentTrail::Instance();
  if (trail && !trail->showing() && now >= nextSniff_) {
    nextSniff_ = now + kSniffRetry;
    if (VisibleButton(engine_, "OnSniffButtonClick") && !UI::Press("OnSniffButtonClick", std::nullopt)) ++sniffs_;
  }
  const Camera* camera = Camera::Main();
  if (!trail || !trail->showing() || !camera) {
    Input::HoldAxes(0, 0);
    lastStick_ = {0, 0};
    return;
  }
  // The print a few metres along the trail, among those the picture shows.
  const auto& prints = trail->prints();
  const ScentTrail::Print* aim = nullptr;
  float along = 0;
  Vec3 previous = pos;
  for (const ScentTrail::Print& p : prints) {
    if (p.alpha <= 0) continue;
    along += glm::length(Flat(p.position - previous));
    previous = p.position;
    if (!OnScreen(*camera, p.position) && aim) break;
    aim = &p;
    if (along >= kLookAhead) break;
  }
  if (!aim) {
    Input::HoldAxes(0, 0);
    lastStick_ = {0, 0};
    return;
  }
  Vec2 stick = StickToward(*camera, pos, aim->position);
  const Vec3 wanted = Flat(aim->position - pos);

  // Stuck against a traveller or a corner: a step aside, then on.
  if (glm::length(moved) > 0.05f * static_cast<float>(dt * 60)) stuckSince_ = now;
  if (now - stuckSince_ > kStuckSeconds && sidestepUntil_ < now) {
    sidestepUntil_ = now + kSidestepSeconds;
    const float side = engine_.rng()() % 2 ? 1.0f : -1.0f;
    sidestep_ = Vec2{-stick.y * side, stick.x * side} - stick * 0.3f;
    stuckSince_ = now;
  }
  if (now < sidestepUntil_) stick = sidestep_;

  // The dog runs off the push (the controls kept an older frame): let go for a moment and push again.
  const float speed = glm::length(moved) / static_cast<float>(dt);
  if (now >= sidestepUntil_ && speed > 2.0f && glm::length(wanted) > 0.5f) {
    const float cosine = glm::dot(glm::normalize(moved), glm::normalize(wanted));
    if (cosine < std::cos(glm::radians(kOffCourseDegrees))) {
      if (offCourseSince_ < 0) offCourseSince_ = now;
    } else {
      offCourseSince_ = -1;
    }
    if (offCourseSince_ >= 0 && now - offCourseSince_ > kOffCourseSeconds) {
      releaseUntil_ = now + kReleaseSeconds;
      offCourseSince_ = -1;
    }
  }
  if (now < releaseUntil_) stick = {0, 0};
  lastStick_ = stick;
  Input::HoldAxes(stick.x, stick.y);

  if (progress_ && now >= nextReport_) {
    nextReport_ = now + reportEvery_;
    const char* label = dog->DistanceText ? dog->DistanceText->text.c_str() : "";
    char line[160];
    std::snprintf(line, sizeof line, "guided: t=%.1fs distance %s dog at (%.1f, %.1f)", now, *label ? label : "-",
                  pos.x, pos.z);
    progress_(line);
  }
}

void GuidedPlayer::PressVisibleButtons() {
  nextPress_ = Time::time + kPressEvery;
  for (const char* handler : {"OnSkipClick", "OnPickBagButtonClick", "OnAttackButtonClick"})
    if (VisibleButton(engine_, handler)) {
      UI::Press(handler, std::nullopt);
      return;
    }
}

}  // namespace k9
