#include "mission/guided_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "mission/arrow_follow_target.h"
#include "mission/player.h"
#include "mission/scent_trail.h"
#include "platform/character/character.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"
#include "platform/ui/widgets.h"

namespace k9 {
namespace {

constexpr float kLookAhead = 2.4f;         // metres along the trail to the print the stick aims at
constexpr float kFadedAlpha = 0.6f;        // the trail's first print this faint: it is fading, sniff again
constexpr double kPressEvery = 0.1;        // seconds between looks at the buttons
constexpr double kSniffRetry = 0.5;        // seconds before a sniff that showed nothing is tried again
constexpr float kOffCourseDegrees = 50;    // the dog runs this far off the push...
constexpr double kOffCourseSeconds = 0.6;  // ...for this long: let go and push again
constexpr double kReleaseSeconds = 0.05;
constexpr double kStuckSeconds = 0.5;
constexpr float kStraightShare = 0.9f;  // a print is straight ahead while it is this share of its way off
constexpr float kFarLookAhead = 4.5f;   // metres: after a step back from a corner, aim this far along
constexpr double kFarAimSeconds = 1.2;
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
  hook_ = engine_.AddHook(
      Stage::Input, [this](float) { Frame(); }, 100);
}

GuidedPlayer::~GuidedPlayer() {
  engine_.RemoveHook(hook_);
  Input::HoldAxes(0, 0);
}

void GuidedPlayer::Rearm() {
  nextReport_ = nextPress_ = nextSniff_ = 0;
  sniffs_ = sidesteps_ = repushes_ = 0;
  latched_ = false;
  offCourseSince_ = stuckSince_ = releaseUntil_ = sidestepUntil_ = farAimUntil_ = -1;
}

// The view's heading along the floor (radians about the vertical, 0 along +z).
float GuidedPlayer::ViewHeading(const Camera& camera) {
  Vec3 forward = Flat(camera.transform()->forward());
  if (glm::length(forward) < 1e-3f) forward = Flat(camera.transform()->up());
  return std::atan2(forward.x, forward.z);
}

Vec2 GuidedPlayer::StickToward(float frameHeading, Vec3 dog, Vec3 aim) {
  // Up on the stick is the frame's forward along the floor, right is its right.
  const Vec3 forward{std::sin(frameHeading), 0, std::cos(frameHeading)};
  const Vec3 right{forward.z, 0, -forward.x};
  Vec3 way = Flat(aim - dog);
  const float length = glm::length(way);
  if (length < 1e-3f) return {0, 0};
  way /= length;
  return Vec2{glm::dot(way, right), glm::dot(way, forward)};
}

// The controls take the view's heading as their frame when the stick is pushed, or turned far from where it
// pointed then, and keep it while it is held; a person learns that, and pushes the stick in that frame.
Vec2 GuidedPlayer::Push(const Camera& camera, Vec3 dog, Vec3 aim) {
  if (!latched_) frame_ = ViewHeading(camera);
  Vec2 stick = StickToward(frame_, dog, aim);
  if (glm::length(stick) < 1e-3f) return stick;
  const float along = glm::dot(glm::normalize(stick), glm::normalize(latchedStick_));
  if (latched_ && along < std::cos(glm::radians(ThirdPersonController::kRelatchDegrees))) {
    frame_ = ViewHeading(camera);
    stick = StickToward(frame_, dog, aim);
    latched_ = false;
  }
  if (!latched_) {
    latched_ = true;
    latchedStick_ = stick;
  }
  return stick;
}

void GuidedPlayer::Release() {
  Input::HoldAxes(0, 0);
  latched_ = false;
}

// The point the stick aims at: a few metres along the trail, among the prints the picture shows.
Vec3 GuidedPlayer::AlongTrail(const ScentTrail& trail, const Camera& camera, Vec3 pos) const {
  // The prints a few metres along the trail, among those the picture shows. Paw prints step left and right of
  // the way, so the stick aims between two neighbours (the way itself), not at one of them: aiming at each in
  // turn would wag the dog from side to side.
  // The trail is laid a few times a second, so the dog has run on past its first prints: the way on starts at
  // the print nearest the dog.
  const auto& prints = trail.prints();
  size_t nearest = 0;
  for (size_t i = 1; i < prints.size(); ++i)
    if (glm::length(Flat(prints[i].position - pos)) < glm::length(Flat(prints[nearest].position - pos))) nearest = i;
  size_t aimAt = prints.size();
  float along = 0;
  Vec3 previous = pos;
  for (size_t i = nearest + 1; i < prints.size(); ++i) {
    const ScentTrail::Print& p = prints[i];
    if (p.alpha <= 0) continue;
    along += glm::length(Flat(p.position - previous));
    previous = p.position;
    if (!OnScreen(camera, p.position) && aimAt < prints.size()) break;
    // Where the trail bends round a corner the print beyond it lies behind the wall: aim at the bend.
    if (aimAt < prints.size() && along > 1.0f && glm::length(Flat(p.position - pos)) < kStraightShare * along) break;
    aimAt = i;
    if (along >= (Time::time < farAimUntil_ ? kFarLookAhead : kLookAhead)) break;
  }
  if (aimAt == prints.size()) aimAt = prints.size() - 1;  // at the end of the trail: the target is here
  Vec3 aim = prints[aimAt].position;
  if (aimAt + 1 < prints.size())
    aim = (aim + prints[aimAt + 1].position) * 0.5f;
  else if (aimAt > 0)
    aim = (aim + prints[aimAt - 1].position) * 0.5f;
  return aim;
}

void GuidedPlayer::Frame() {
  Player* dog = Player::Instance();
  if (!played_.outcome().empty() || !dog || !dog->gameObject()->activeInHierarchy()) {
    Release();
    if (played_.TakeReport() && progress_) {
      char line[192];
      std::snprintf(line, sizeof line,
                    "guided: t=%.1fs outcome %s after %.1f s of play, %d sniffs, %d steps aside, %d re-pushes",
                    Time::time, played_.outcome().c_str(), played_.timeTaken(), sniffs_, sidesteps_, repushes_);
      progress_(line);
    }
    return;
  }
  const double now = Time::time;
  if (now >= nextPress_) PressVisibleButtons();
  // Play starts when the controls come in (the tutorial's skip button may still lie over them); the dog runs
  // from the swap on, a second earlier, where the arrow over it points.
  if (!played_.begun() && VisibleButton(engine_, "OnBarkButtonClick")) played_.Begin(now);
  const Vec3 pos = dog->transform()->position();
  const double dt = std::max<double>(Time::deltaTime, 1e-4);
  const Vec3 moved = Flat(pos - lastPos_);
  lastPos_ = pos;

  // Sniff again as soon as the trail has begun to fade (its nearest prints dim), so that the way stays on screen.
  ScentTrail* trail = ScentTrail::Instance();
  const bool fading = trail && (!trail->showing() || trail->prints().front().alpha < kFadedAlpha);
  if (fading && played_.begun() && now >= nextSniff_) {
    nextSniff_ = now + kSniffRetry;
    if (VisibleButton(engine_, "OnSniffButtonClick") && !UI::Press("OnSniffButtonClick", std::nullopt)) ++sniffs_;
  }
  const Camera* camera = Camera::Main();
  if (!camera) {
    Release();
    return;
  }
  Vec3 aim{0, 0, 0};
  if (!trail || !trail->showing()) {
    // No trail yet: the arrow over the dog shows the way, straight at the target.
    ArrowFollowTarget* arrow = ArrowFollowTarget::Instance();
    const Vec3 ahead =
        arrow && arrow->gameObject()->activeInHierarchy() ? Flat(arrow->transform()->forward()) : Vec3{0, 0, 0};
    if (glm::length(ahead) < 0.1f) {
      Release();
      return;
    }
    aim = pos + glm::normalize(ahead) * kLookAhead;
  } else {
    aim = AlongTrail(*trail, *camera, pos);
  }
  Vec2 stick = Push(*camera, pos, aim);
  const Vec3 wanted = Flat(aim - pos);

  // Stuck against a traveller or a door's corner: a step back and aside, then on toward a print further
  // along, which leads round the corner instead of into it.
  if (glm::length(moved) > 0.05f * static_cast<float>(dt * 60)) stuckSince_ = now;
  if (now - stuckSince_ > kStuckSeconds && sidestepUntil_ < now) {
    sidestepUntil_ = now + kSidestepSeconds;
    ++sidesteps_;
    farAimUntil_ = sidestepUntil_ + kFarAimSeconds;
    const float side = engine_.rng()() % 2 ? 1.0f : -1.0f;
    sidestep_ = Vec2{-stick.y * side, stick.x * side} - stick * 0.3f;
    stuckSince_ = now;
  }
  if (now < sidestepUntil_) {
    stick = sidestep_;
    latched_ = false;  // a step aside is a new push: the frame is the view's when it ends
  }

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
      ++repushes_;
      offCourseSince_ = -1;
    }
  }
  if (now < releaseUntil_) {
    Release();
    return;
  }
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
