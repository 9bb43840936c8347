// Animation controllers: a small state machine per character kind, driven by named boolean flags and a speed
// input, advanced once a frame after LateUpdate (Stage::AfterLateUpdate, by AnimSystem). The renderer reads
// the resulting Pose and draws the character from it; no skeleton or clip data lives here.
//
// State machines (flags are the game's names, letter for letter):
//   Dog        Idle/Run by speed; "Attack" > "PickBag" > "Bark" take over while true, back to Idle/Run when false
//   Suspect    Walk (Idle below walking speed); "Run" runs; "Busted" (hands up) beats everything
//   Officer    Idle; "Run" runs; "Aim" aims (beats "Run")
//   CameraRig  Main; "DogCamera" swings the menu camera to the dog (cameraAmount 0 → 1)
//   Generic    Idle only; flags are kept and read back, no state changes
// Every state change cross-fades over `crossFade` seconds: Pose::blend rises 0 → 1 from `previous` to `state`.
// The Animator owns its flags and pose; the pose is valid until the next AfterLateUpdate.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/component.h"

namespace k9 {

class Engine;

enum class AnimKind : uint8_t { Generic, Dog, Suspect, Officer, CameraRig };

enum class AnimState : uint8_t { Idle, Walk, Run, Bark, Attack, PickBag, Busted, Aim, Main, DogCamera };

// "Idle", "Walk", ... "DogCamera" (a static string).
const char* AnimStateName(AnimState state);
// "Dog", "Suspect", "Officer", "CameraRig", "Generic"; parsed back by AnimKindFromName (Generic when unknown).
const char* AnimKindName(AnimKind kind);
AnimKind AnimKindFromName(std::string_view name);

// What the renderer draws. Amounts are 0..1 weights that ease in and out with the cross-fade, so a bark that
// lasts one physics step still shows as a short nod.
struct Pose {
  AnimState state = AnimState::Idle;     // the state being played (the target of any cross-fade)
  AnimState previous = AnimState::Idle;  // the state faded out of
  float blend = 1;                       // weight of `state` against `previous`, 0..1
  float stateTime = 0;                   // seconds of game time in `state`
  float normalizedTime = 0;              // stateTime / the state's cycle length; looping states wrap to 0..1
  float speed = 0;                       // the speed input, metres per second
  float locomotion = 0;                  // 0 standing, 1 walking, 2 running (continuous, from speed)
  float runPhase = 0;                    // gait cycle 0..1, advances with distance travelled
  float barkAmount = 0;                  // dog: head up, mouth open
  float attackAmount = 0;                // dog: lunge
  float pickAmount = 0;                  // dog: head down to the bag
  float handsUp = 0;                     // suspect: "Busted"
  float aim = 0;                         // officer: "Aim"
  float cameraAmount = 0;                // camera rig: 0 main-menu view, 1 dog view
};

class Animator : public Component {
 public:
  AnimKind kind = AnimKind::Generic;
  float crossFade = 0.15f;     // seconds of game time per state change
  float walkSpeed = 1.2f;      // metres per second at which locomotion reads 1 (walking)
  float runSpeed = 4.0f;       // metres per second at which locomotion reads 2 (running)
  float strideLength = 1.6f;   // metres per gait cycle (runPhase)
  float playbackSpeed = 1.0f;  // multiplies the game delta

  // Sets a boolean flag by name. A name outside this kind's flags is kept but logged once (it changes nothing).
  void SetBool(std::string_view name, bool value);
  // The flag's value; false for a flag never set.
  bool GetBool(std::string_view name) const;
  // The speed input, metres per second (agents and the character controller set it every frame).
  void SetSpeed(float metresPerSecond) { speedInput_ = metresPerSecond; }
  float speedInput() const { return speedInput_; }

  AnimState state() const { return pose_.state; }
  const Pose& pose() const { return pose_; }
  // Advances the machine by `dt` seconds of game time. AnimSystem calls it; tests may too.
  void Advance(float dt);
  // Jumps to the state the flags select, without a cross-fade (scene set-up).
  void Rebind();

  // Whether `name` is one of this kind's flags.
  bool HasFlag(std::string_view name) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Flag {
    std::string name;
    bool value = false;
  };
  AnimState Select() const;
  void Enter(AnimState next, bool fade);
  std::array<Flag, 6> flags_{};
  int flagCount_ = 0;
  bool warned_ = false;
  float speedInput_ = 0;
  Pose pose_;
};

// Advances every enabled Animator once a frame (Stage::AfterLateUpdate). One per engine; RAII.
class AnimSystem {
 public:
  explicit AnimSystem(Engine& engine);
  ~AnimSystem();
  AnimSystem(const AnimSystem&) = delete;
  AnimSystem& operator=(const AnimSystem&) = delete;

 private:
  Engine& engine_;
  int hook_ = 0;
};

// A pulsing scale for UI elements (the attack button's hint in the tutorial mission): while enabled, the
// object's local scale swings between 1 and 1 + amount, `frequency` times a second of real time. On disable
// the scale it had when enabled comes back.
class ScalePulse : public Component {
 public:
  float amount = 0.15f;
  float frequency = 1.5f;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  float phase_ = 0;
  float baseX_ = 1, baseY_ = 1, baseZ_ = 1;
};

// Registers the content types "Animator" (kind, crossFade, speeds) and "ScalePulse".
void RegisterAnimContent();

}  // namespace k9
