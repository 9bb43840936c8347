// MissionBot: plays a mission the way a player does, for --autoplay and the demo. Each frame (at the input
// stage) it looks at what is on screen — the dog, what the guidance arrow points at, which action buttons are
// shown, the tutorial's skip button — plans a route to the arrow's target on the navigation mesh, and answers
// with the two virtual axes (Input::HoldAxes, as the script's `axis` does) and button presses through the
// pointer path (UI::Press). Travellers are not on the mesh's routes: one seen in the way (a ray ahead of the
// dog) is passed on the side with room. It never moves objects or calls mission code.
// It reads the outcome from the trace's `mission` event, and starts over when a new "GamePlay" scene becomes
// active (so one bot plays every mission of a scripted run). One bot per engine; RAII (the hook goes with it).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "mission/played_mission.h"
#include "platform/core/math.h"
#include "platform/nav/nav_mesh.h"

namespace k9 {

class Engine;

class MissionBot {
 public:
  // `progress` receives a line every `reportEvery` seconds of game time and one at the outcome.
  explicit MissionBot(Engine& engine, std::function<void(const std::string&)> progress = {}, float reportEvery = 5);
  ~MissionBot();
  MissionBot(const MissionBot&) = delete;
  MissionBot& operator=(const MissionBot&) = delete;

  // "complete" or "failed" once the mission has ended; empty before.
  const std::string& outcome() const { return played_.outcome(); }
  // Game seconds from the start of play (6 s into the scene) to the outcome.
  double timeTaken() const { return played_.timeTaken(); }
  // Game time of the outcome (Time::time), or -1.
  double outcomeAt() const { return played_.outcomeAt(); }

 private:
  void Frame();
  void Rearm();  // forgets the last mission's outcome and route
  void Steer(Vec3 dog, Vec3 goal, bool direct);
  Vec3 AroundPeople(Vec3 dog, Vec3 dir);
  void PressButtons();
  void Report(Vec3 dog);

  Engine& engine_;
  std::function<void(const std::string&)> progress_;
  float reportEvery_;
  int hook_ = 0;
  PlayedMission played_{[this] { Rearm(); }};
  double nextReport_ = 0;
  double nextPlan_ = 0;
  double nextPress_ = 0;
  double nextLook_ = 0;  // when the bot next looks ahead for people in the way
  float veer_ = 0;       // the side it passes them on until then: -1 right, 1 left, 0 straight on
  Vec3 planGoal_{1e9f, 0, 0};
  std::vector<Vec3> corners_;
  NavPath path_;  // the last plan, kept so that planning again reuses its memory
  size_t corner_ = 0;
  Vec3 lastPos_{0, 0, 0};
  double stuckSince_ = -1;
  double unstickUntil_ = -1;
  Vec3 unstickDir_{0, 0, 0};
};

}  // namespace k9
