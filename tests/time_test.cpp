// Time, delayed calls and routines on the simulated clock (60 frames a second; the first frame has no delta).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace k9 {
namespace {

// Drives the engine's timing services through a bare component and checks the order and number of
// their effects. Tests queue delayed calls or start coroutines on one host object, advance
// simulated frames with RunFor or RunFrames, then compare a log or counter that the callbacks
// fill. Nothing fires between those calls, apart from the part of a routine that StartRoutine runs
// at once. The last test builds its own engine and steps an asynchronous scene load frame by
// frame.
class Host : public Component {};

class TimeTest : public ::testing::Test {
 protected:
  // Declared before host because members are initialised in order, and creating the host object
  // needs a live engine.
  Engine engine;
  Host* host = GameObject::Create("host")->AddComponent<Host>();
};

// The text is taken by value so the coroutine keeps its own copy; a reference to the caller's
// temporary would dangle after the first wait. The log is a reference and must outlive the
// routine.
Routine WaitThen(WaitSeconds wait, std::vector<std::string>& log, std::string what) {
  co_await wait;
  log.push_back(what);
}

Routine WaitRealThen(float seconds, std::vector<std::string>& log, std::string what) {
  co_await WaitRealSeconds{seconds};
  log.push_back(what);
}

TEST_F(TimeTest, GameTimeStandsStillAtTimeScaleZeroWhileRealTimeGoesOn) {
  std::vector<std::string> log;
  host->Invoke("Delayed", 1.0f, [&] { log.push_back("delayed call"); });
  host->StartRoutine("Game", WaitThen(WaitSeconds{1.0f}, log, "game-time wait"));
  host->StartRoutine("Real", WaitRealThen(1.0f, log, "real-time wait"));
  engine.RunFor(0.5);
  Time::timeScale = 0.0f;
  // The real-time wait has 0.5 s left and ends in here, while both game-time waits stay frozen
  // with 0.5 s to go.
  engine.RunFor(2.0);
  EXPECT_EQ(log, std::vector<std::string>{"real-time wait"});
  EXPECT_NEAR(Time::time, 0.5, 1e-6) << "game time stood still";
  Time::timeScale = 1.0f;
  // Game time goes from 0.5 to about 1.1 s, past the 1.0 s at which both remaining entries are
  // due.
  engine.RunFor(0.6);
  EXPECT_EQ(log, (std::vector<std::string>{"real-time wait", "delayed call", "game-time wait"}))
      << "delayed calls run before routines in a frame";
}

TEST_F(TimeTest, NoFixedStepRunsAtTimeScaleZero) {
  struct Counter : Component {
    int steps = 0;
    void FixedUpdate() override { ++steps; }
  };
  auto* c = host->gameObject()->AddComponent<Counter>();
  engine.RunFor(1.0);
  EXPECT_EQ(c->steps, 50) << "0.02 s steps in one second";
  // The same counter carries on, so a total still at 50 means the frozen second added no step.
  Time::timeScale = 0.0f;
  engine.RunFor(1.0);
  EXPECT_EQ(c->steps, 50);
}

TEST_F(TimeTest, DelayedCallsRunInDueOrderRepeatAndCancelByName) {
  std::vector<std::string> log;
  host->Invoke("B", 0.2f, [&] { log.push_back("B"); });
  host->Invoke("A", 0.1f, [&] { log.push_back("A"); });
  host->InvokeRepeating("Tick", 0.05f, 0.1f, [&] { log.push_back("tick"); });
  engine.RunFor(0.26);
  // B is queued before A but due later. The ticks fall at 0.05, 0.15 and 0.25 s, with A at 0.1 and
  // B at 0.2 between them.
  EXPECT_EQ(log, (std::vector<std::string>{"tick", "A", "tick", "B", "tick"}));
  EXPECT_TRUE(host->IsInvoking("Tick"));
  host->CancelInvoke("Tick");
  EXPECT_FALSE(host->IsInvoking("Tick"));
  engine.RunFor(1.0);
  EXPECT_EQ(log.size(), 5u);
}

TEST_F(TimeTest, DeactivationStopsRoutinesButNotDelayedCallsAndDestructionCancelsBoth) {
  std::vector<std::string> log;
  host->Invoke("Later", 0.5f, [&] { log.push_back("call"); });
  host->StartRoutine("R", WaitThen(WaitSeconds{0.5f}, log, "routine"));
  host->gameObject()->SetActive(false);
  engine.RunFor(1.0);
  EXPECT_EQ(log, std::vector<std::string>{"call"});

  // Reactivation does not resume the stopped routine: its text is still absent from the log at the
  // end.
  host->gameObject()->SetActive(true);
  host->Invoke("Later", 0.5f, [&] { log.push_back("call 2"); });
  host->StartRoutine("R", WaitThen(WaitSeconds{0.5f}, log, "routine 2"));
  Destroy(host->gameObject());
  engine.RunFor(1.0);
  EXPECT_EQ(log, std::vector<std::string>{"call"});
}

Task<int> CountFrames(int frames) {
  for (int i = 0; i < frames; ++i) co_await NextFrame{};
  co_return frames * 10;
}

Routine Parent(std::vector<std::string>& log) {
  log.push_back("parent starts");
  int got = co_await CountFrames(3);
  log.push_back("child gave " + std::to_string(got));
  co_await WaitSeconds{0.1f};
  log.push_back("parent ends");
}

TEST_F(TimeTest, ARoutineRunsAtOnceToItsFirstWaitAndReadsItsChildsResult) {
  std::vector<std::string> log;
  host->StartRoutine("Parent", Parent(log));
  EXPECT_EQ(log, std::vector<std::string>{"parent starts"});
  EXPECT_EQ(host->RoutineCount("Parent"), 1);
  engine.RunFrames(3);
  // The child waits three frames and returns 3 * 10; the parent resumes in that same third frame.
  EXPECT_EQ(log.back(), "child gave 30");
  engine.RunFor(0.2);
  EXPECT_EQ(log.back(), "parent ends");
  EXPECT_EQ(host->RoutineCount("Parent"), 0);
}

Routine Ticker(int& ticks) {
  for (;;) {
    // Counts before waiting, so the first tick lands inside StartRoutine. By 0.35 s the ticks at
    // 0, 0.1, 0.2 and 0.3 make 4, and by 0.85 s there are 9.
    ++ticks;
    co_await WaitSeconds{0.1f};
  }
}

TEST_F(TimeTest, StopByNameStopsEveryRoutineOfThatNameAndNoOther) {
  int a = 0, b = 0, c = 0;
  host->StartRoutine("Tick", Ticker(a));
  host->StartRoutine("Tick", Ticker(b));  // a second, independent routine under the same name
  host->StartRoutine("Other", Ticker(c));
  engine.RunFor(0.35);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 4);
  host->StopRoutine("Tick");
  engine.RunFor(0.5);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 4);
  EXPECT_EQ(c, 9);
}

Routine StopsItself(Component* owner, int& after) {
  co_await NextFrame{};
  // Called while this coroutine is running, when its frame cannot be destroyed yet.
  owner->StopRoutine("Self");
  ++after;  // still runs: the routine ends at its next wait
  co_await NextFrame{};
  ++after;
}

TEST_F(TimeTest, ARoutineThatStopsItselfEndsAtItsNextWait) {
  int after = 0;
  host->StartRoutine("Self", StopsItself(host, after));
  engine.RunFrames(5);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(host->RoutineCount("Self"), 0);
}

TEST(SceneTest, AnAsynchronousLoadHoldsAt09UntilActivationIsAllowed) {
  Engine engine;
  int steps = 0;
  engine.RegisterScene("First", [](SceneBuilder&) { GameObject::Create("old"); });
  engine.RegisterScene("Second", [&](SceneBuilder& b) {
    GameObject::Create("new");
    for (int i = 0; i < 3; ++i) b.AddStep("slow part", [&] { ++steps; });
  });
  struct Survivor : Component {};
  engine.LoadScene("First");
  // The requested scene becomes active during a frame, so one must run before keeper is created in
  // it.
  engine.Frame();
  ASSERT_EQ(engine.activeScene()->name(), "First");
  GameObject* keeper = GameObject::Create("keeper");
  keeper->AddComponent<Survivor>();
  DontDestroyOnLoad(keeper);

  auto op = engine.LoadSceneAsync("Second");
  op->allowActivation = false;
  std::vector<float> progress;
  // Eight frames leave room for the three steps to finish and for progress to then sit at the hold
  // point.
  for (int i = 0; i < 8; ++i) {
    engine.Frame();
    progress.push_back(op->progress);
  }
  EXPECT_LT(progress[0], 0.9f);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_FLOAT_EQ(progress.back(), 0.9f);
  EXPECT_EQ(steps, 3);
  EXPECT_FALSE(op->isDone);
  EXPECT_NE(GameObject::Find("old"), nullptr) << "the old scene runs on while the new one is held back";
  EXPECT_EQ(GameObject::Find("new"), nullptr) << "a prepared scene is not loaded yet";

  op->allowActivation = true;
  engine.Frame();
  EXPECT_TRUE(op->isDone);
  EXPECT_FLOAT_EQ(op->progress, 1.0f);
  EXPECT_EQ(engine.activeScene()->name(), "Second");
  EXPECT_EQ(GameObject::Find("old"), nullptr);
  EXPECT_NE(GameObject::Find("new"), nullptr);
  EXPECT_NE(FindObjectOfType<Survivor>(), nullptr) << "objects kept across loads move over";
}

}  // namespace
}  // namespace k9
