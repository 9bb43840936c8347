// PlayedMission: what a player bot knows of the mission it plays, read from the trace as a script would: the
// outcome (the `mission` event), its game time and the play time it took, and a new "GamePlay" scene (next,
// restart, a mission picked from the menu) starting it over. The route bot and the guided player share it.
#pragma once
#include <functional>
#include <string>

namespace k9 {

class PlayedMission {
 public:
  // `onNewMission` runs when a new "GamePlay" scene becomes active, after this record has been cleared.
  explicit PlayedMission(std::function<void()> onNewMission = {});
  ~PlayedMission();
  PlayedMission(const PlayedMission&) = delete;
  PlayedMission& operator=(const PlayedMission&) = delete;

  // Play begins now (game time), unless it has begun already.
  void Begin(double now) {
    if (playStart_ < 0) playStart_ = now;
  }
  bool begun() const { return playStart_ >= 0; }
  // "complete" or "failed" once the mission has ended; empty before.
  const std::string& outcome() const { return outcome_; }
  // Game seconds from the beginning of play to the outcome.
  double timeTaken() const { return timeTaken_; }
  // Game time of the outcome (Time::time), or -1.
  double outcomeAt() const { return outcomeAt_; }
  // True the first time it is asked after the outcome: the bot reports the outcome once.
  bool TakeReport();

 private:
  void Clear();
  std::function<void()> onNewMission_;
  int listener_ = 0;
  std::string outcome_;
  double timeTaken_ = 0;
  double outcomeAt_ = -1;
  double playStart_ = -1;
  bool reported_ = false;
};

}  // namespace k9
