// GuidedPlayer: plays a mission as a person would, for --autoplay-guided and the demo's second table. It sees
// only what is on screen: the dog, the scent trail's paw prints, the buttons the interface shows. It reads no
// navigation mesh and no target position. Each frame (at the input stage) it
//   - sniffs (the Sniff button, as a finger would) whenever no trail shows;
//   - picks the paw print a few metres ahead of the dog, projects it and the dog through the current camera, and
//     pushes the stick toward it on screen (screen up is the view's forward, as the controls are);
//   - lets go of the stick for a moment when the dog does not run where it pushes (the controls take their
//     frame from the view when the stick is pushed again), or when the dog stands stuck against something;
//   - presses Skip, Attack and Pick bag only while those buttons are on screen.
// The outcome is read from the trace's `mission` event; a new "GamePlay" scene starts it over. RAII.
#pragma once
#include <functional>
#include <string>

#include "mission/played_mission.h"
#include "platform/core/math.h"

namespace k9 {

class Camera;
class ScentTrail;
class Engine;

class GuidedPlayer {
 public:
  explicit GuidedPlayer(Engine& engine, std::function<void(const std::string&)> progress = {}, float reportEvery = 5);
  ~GuidedPlayer();
  GuidedPlayer(const GuidedPlayer&) = delete;
  GuidedPlayer& operator=(const GuidedPlayer&) = delete;

  // "complete" or "failed" once the mission has ended; empty before.
  const std::string& outcome() const { return played_.outcome(); }
  // Game seconds from the start of play (the controls' appearance) to the outcome.
  double timeTaken() const { return played_.timeTaken(); }
  // Game time of the outcome (Time::time), or -1.
  double outcomeAt() const { return played_.outcomeAt(); }
  // Sniffs pressed so far in this mission.
  int sniffs() const { return sniffs_; }
  // Steps aside from something the dog stood stuck against, and lets go and pushes again, so far.
  int sidesteps() const { return sidesteps_; }
  int repushes() const { return repushes_; }

 private:
  void Frame();
  void Rearm();
  void PressVisibleButtons();
  static float ViewHeading(const Camera& camera);
  // The stick (x right, y up) that runs the dog from `dog` toward `aim` in a frame of that heading.
  static Vec2 StickToward(float frameHeading, Vec3 dog, Vec3 aim);
  // The stick toward `aim` in the frame the controls hold now (the view's when the push began).
  Vec2 Push(const Camera& camera, Vec3 dog, Vec3 aim);
  void Release();
  Vec3 AlongTrail(const ScentTrail& trail, const Camera& camera, Vec3 pos) const;

  Engine& engine_;
  std::function<void(const std::string&)> progress_;
  float reportEvery_;
  int hook_ = 0;
  PlayedMission played_{[this] { Rearm(); }};
  double nextReport_ = 0;
  double nextPress_ = 0;
  double nextSniff_ = 0;
  int sniffs_ = 0;
  int sidesteps_ = 0;  // steps aside from something the dog stood stuck against
  int repushes_ = 0;   // lets go and pushes again because the dog ran off the push
  Vec3 lastPos_{0, 0, 0};
  bool latched_ = false;  // the stick is held: the controls keep the frame they took when it was pushed
  float frame_ = 0;       // that frame's heading
  Vec2 latchedStick_{0, 1};
  double offCourseSince_ = -1;
  double stuckSince_ = -1;
  double releaseUntil_ = -1;
  double sidestepUntil_ = -1;
  double farAimUntil_ = -1;
  Vec2 sidestep_{0, 0};
};

}  // namespace k9
