#include "mission/player.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "audio/sound_manager.h"
#include "game/game_manager.h"
#include "mission/arrow_follow_target.h"
#include "mission/floor_kind.h"
#include "mission/levels_data.h"
#include "mission/mission_hud.h"
#include "mission/patrol.h"
#include "platform/anim/animator.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/physics.h"
#include "platform/ui/minimap.h"
#include "platform/ui/widgets.h"

namespace k9 {
namespace {

constexpr float kBarkSeconds = 1.5f;
constexpr float kAttackSeconds = 1.0f;
constexpr float kPickBagSeconds = 3.0f;
constexpr float kBagPickDelay = 1.5f;  // seconds in the bag's trigger until the bag is taken
constexpr float kArrestDelay = 2.0f;   // seconds from the arrest to the completion
constexpr int kAttackRange = 2;        // whole metres within which the attack button shows and may connect
constexpr float kRayHeight = 1.0f;     // the attack's ray starts this far above the dog's origin
constexpr float kRayLength = 2.0f;
constexpr float kBagButtonReach = 2.2f;  // metres from a bag's centre within which its button stays once shown
constexpr float kDogTopSpeed = 7.0f;     // m/s, for the paws' strength
constexpr float kStepMinSpeed = 0.4f;    // m/s below which the dog is standing, not walking
constexpr float kStepJump = 2.0f;        // metres in one physics step: the dog was placed, it did not walk

template <class Fn>
void Sound(Fn&& fn) {
  if (SoundManager* sm = SoundManager::Instance()) fn(*sm);
}

void SetLocked(Button* button, bool locked) {
  if (button) button->SetClickHandling(!locked);
}

void Show(Button* button, bool shown) {
  if (button && button->gameObject()->activeSelf() != shown) button->gameObject()->SetActive(shown);
}

void SetFlag(Animator* animator, const char* flag, bool value) {
  if (animator) animator->SetBool(flag, value);
}

}  // namespace

void Player::Awake() { instance_.Claim(this, SingletonRule::TakeLast); }

void Player::Start() {
  Target = nullptr;
  if (LevelsData* level = LevelsData::Instance()) {
    if (level->IsSuspiciousManGetLevel)
      Target = level->CriminalTarget;
    else if (level->IsBagPickLevel)
      Target = level->ArrowTarget;
  }
  if (MissionHud* hud = MissionHud::Instance()) DistanceText = hud->DistanceLabel();
}

void Player::FixedUpdate() {
  GameManager* gm = GameManager::Instance();
  if (gm && gm->IsGameEnded) return;
  StepSounds();
  Vec3 forward = transform()->forward();
  if (Target) {
    DistanceFromTarget =
        static_cast<int32_t>(std::floor(Distance(transform()->position(), Target->transform().position())));
    ShowDistance();
  }
  LevelsData* level = LevelsData::Instance();
  if (level && level->IsSuspiciousManGetLevel) {
    if (DistanceFromTarget <= kAttackRange && IsAttacking) {
      // The button shows within reach whichever way the suspect stands, so the lunge goes at him: the dog
      // turns to face him before its forward ray is cast.
      if (Target) {
        Vec3 to = Target->transform().position() - transform()->position();
        to.y = 0;
        if (glm::length(to) > 1e-3f) {
          transform()->SetRotation(LookRotation(to));
          forward = glm::normalize(to);
        }
      }
      RaycastHit hit;
      Vec3 origin = transform()->position() + Vec3{0, kRayHeight, 0};
      if (Physics::Raycast(origin, forward, kRayLength, &hit) && hit.collider &&
          hit.collider->gameObject()->CompareTag("SuspeciousMan")) {
        GameObject* suspect = hit.collider->gameObject();
        hit.collider->SetEnabled(false);  // the same suspect cannot be hit twice
        SetFlag(suspect->GetComponent<Animator>(), "Busted", true);
        if (!level->IsAirplaneLevel) {
          if (auto* walker = suspect->GetComponent<Patrol>()) walker->SetEnabled(false);
          if (auto* agent = suspect->GetComponent<NavAgent>()) agent->speed = 0;
        }
        if (auto* body = GetComponent<RigidBody>()) body->constraints = FreezeRotation;
        if (gm) gm->IsBusted = true;
        Sound([suspect](SoundManager& s) { s.PlayHandcuffs(suspect->transform().position()); });
        Invoke("MissionComplete", kArrestDelay, [this] { MissionComplete(); });
      }
    }
    Show(AttackButton, DistanceFromTarget <= kAttackRange);
  }
  if (Input::GetAxis("Horizontal") == 0 || Input::GetAxis("Vertical") == 0) SetFlag(DogAnimatior, "Bark", false);
  HideLeftBagButton();
}

// The label is written 50 times a second but changes only when the dog crosses a whole metre: it is formatted
// then, on the stack, and copied into the label's own buffer, so that a step allocates nothing.
void Player::ShowDistance() {
  if (!DistanceText || DistanceFromTarget == shownDistance_) return;
  shownDistance_ = DistanceFromTarget;
  char label[16];
  char* end = std::to_chars(label, label + sizeof label - 1, DistanceFromTarget).ptr;
  *end++ = 'm';
  DistanceText->text = std::string_view(label, static_cast<size_t>(end - label));
}

void Player::StepSounds() {
  Vec3 at = transform()->position();
  Vec3 moved = at - lastStepAt_;
  moved.y = 0;
  float metres = glm::length(moved);
  bool tracked = stepTracked_;
  lastStepAt_ = at;
  stepTracked_ = true;
  if (!tracked || metres > kStepJump) return;
  float speed = metres / Time::fixedDeltaTime;
  if (speed < kStepMinSpeed) {
    strideLeft_ = 0;  // the first paw falls as the dog sets off
    return;
  }
  strideLeft_ -= metres;
  if (strideLeft_ > 0) return;
  // A trotting dog's paws fall about every 0.6 m, a galloping one's about every 1.1 m: the rate rises with the
  // speed but less than in step with it.
  strideLeft_ += 0.55f + 0.08f * speed;
  float strength = 0.5f + 0.5f * std::min(1.0f, speed / kDogTopSpeed);
  Sound([&](SoundManager& s) { s.PlayFootstep(FloorKindAt(at), at, strength); });
}

void Player::Bark() {
  if (IsAttacking || IsPickingBag) return;
  if (Input::GetAxis("Horizontal") != 0 && Input::GetAxis("Vertical") != 0) return;  // moving diagonally
  SetFlag(DogAnimatior, "Bark", true);
  SetLocked(BarkButton, true);
  IsBarking = true;
  Invoke("DisableBarkAnimation", kBarkSeconds, [this] { DisableBarkAnimation(); });
}

void Player::Attack() {
  if (IsBarking || IsPickingBag) return;
  SetFlag(DogAnimatior, "Attack", true);
  SetLocked(AttackButton, true);
  IsAttacking = true;
  Invoke("DisableAttackAnimation", kAttackSeconds, [this] { DisableAttackAnimation(); });
}

void Player::PickBag() {
  if (IsBarking || IsAttacking) return;
  SetFlag(DogAnimatior, "PickBag", true);
  SetLocked(PickBagButton, true);
  IsPickingBag = true;
  Invoke("DisablePickBagAnimation", kPickBagSeconds, [this] { DisablePickBagAnimation(); });
}

void Player::DisableBarkAnimation() {
  SetFlag(DogAnimatior, "Bark", false);
  SetLocked(BarkButton, false);
  IsBarking = false;
}

void Player::DisableAttackAnimation() {
  SetFlag(DogAnimatior, "Attack", false);
  SetLocked(AttackButton, false);
  IsAttacking = false;
}

void Player::DisablePickBagAnimation() {
  SetFlag(DogAnimatior, "PickBag", false);
  SetLocked(PickBagButton, false);
  IsPickingBag = false;
}

void Player::OnTriggerEnter(Collider& other) {
  GameObject* go = other.gameObject();
  if (go->CompareTag("CriminalArea")) {
    if (auto* box = go->GetComponent<BoxCollider>()) box->SetEnabled(false);  // the area fires once
    if (Patrol* walker = Patrol::Instance()) walker->Run();
    return;
  }
  if (go->CompareTag("PoliceMan")) {
    if (MissionHud* hud = MissionHud::Instance()) hud->MissionComplete();
  }
}

void Player::OnTriggerStay(Collider& other) {
  if (!other.gameObject()->CompareTag("Bag")) return;
  leftBag_ = nullptr;
  Show(PickBagButton, true);
  if (!IsPickingBag) return;
  LogInfo("Picking");
  DisableObject = other.gameObject();
  // Every step inside while picking asks again; the completion is the same whichever call runs, so one
  // pending call stands for all of them.
  if (!IsInvoking("BagPickWait")) Invoke("BagPickWait", kBagPickDelay, [this] { BagPickWait(); });
}

// A dog nosing about the bag slips out of its trigger and back in every few steps (the box is hardly larger
// than the dog); the button must not blink with it. Leaving hides it only once the dog is clear of the bag,
// at once when it has gone, or at the physics step it gets that far.
void Player::OnTriggerExit(Collider& other) {
  if (!other.gameObject()->CompareTag("Bag")) return;
  leftBag_ = other.gameObject();
  HideLeftBagButton();
}

void Player::HideLeftBagButton() {
  GameObject* bag = leftBag_.get();
  if (!bag) return;
  Vec3 off = bag->transform().position() - transform()->position();
  off.y = 0;
  if (bag->activeInHierarchy() && glm::length(off) < kBagButtonReach) return;
  Show(PickBagButton, false);
  leftBag_ = nullptr;
}

void Player::BagPickWait() {
  Show(PickBagButton, false);
  Sound([this](SoundManager& s) { s.PlayBagPickup(transform()->position()); });
  if (DisableObject) DisableObject->SetActive(false);
  if (Bag) Bag->SetActive(true);
  LevelsData* level = LevelsData::Instance();
  if (!level) return;
  if (level->PoliceMan) {
    level->PoliceMan->SetActive(true);
    // The officer calls the dog over with the bag.
    Vec3 officer = level->PoliceMan->transform().position();
    Sound([officer](SoundManager& s) { s.PlayOfficerWhistle(officer); });
  }
  if (level->ArrowTarget)
    if (auto* marker = level->ArrowTarget->GetComponent<MinimapMarker>()) marker->SetOn(false);
  if (level->PoliceMan)  // the officer is the goal now: the map marks him in the bag's place
    if (auto* marker = level->PoliceMan->GetComponent<MinimapMarker>()) marker->SetOn(true);
  if (level->PoliceMan) {
    if (ArrowFollowTarget* arrow = ArrowFollowTarget::Instance()) arrow->Target = &level->PoliceMan->transform();
    Target = level->PoliceMan;
  }
}

void Player::MissionComplete() {
  if (MissionHud* hud = MissionHud::Instance()) hud->MissionComplete();
}

}  // namespace k9
