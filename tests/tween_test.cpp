// Tweens on the simulated 60 fps clock: easing curves, exact end values, snapping, loops, shakes, game and real
// time, lifetimes (objects destroyed mid-tween, kills by id, handles kept after the end, engines replaced).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/tween/tween.h"

namespace k9 {
namespace {

// Meant for values read while a tween is still running. Values at the end of a tween are compared
// with EXPECT_EQ instead, so widening this tolerance does not loosen the checks on the landing.
constexpr float kNear = 1e-4f;  // a frame's worth of float drift in a one-second tween

// The comparison is exact on purpose: snapped values must be whole floats, not merely close to
// whole. A NaN fails too, because it never equals itself.
bool IsWhole(Vec3 v) { return std::round(v.x) == v.x && std::round(v.y) == v.y && std::round(v.z) == v.z; }

// ---------------------------------------------------------------------------------------------------------------
// Easing curves

struct EaseCase {
  EaseType type;
  float t;
  float expected;
};

// The table mixes In, Out and InOut forms so that a mirrored or halved formula shows up. For
// instance InBounce and OutBounce at 0.5 add up to 1 (0.234375 + 0.765625), and InOutBounce at
// 0.25 is half of InBounce at 0.5, which is 0.1171875.
TEST(EaseTest, MatchesTheClassicCurvesAtKnownPoints) {
  // Worked by hand from the classic formulas (back 1.70158, in-out back × 1.525, elastic period 0.3, in-out 0.45).
  const EaseCase cases[] = {
      {EaseType::Linear, 0.3f, 0.3f},
      {EaseType::InSine, 0.5f, 0.29289322f},
      {EaseType::OutSine, 0.5f, 0.70710678f},
      {EaseType::InOutSine, 0.25f, 0.14644661f},
      {EaseType::InOutSine, 0.5f, 0.5f},
      {EaseType::InQuad, 0.5f, 0.25f},
      {EaseType::OutQuad, 0.5f, 0.75f},
      {EaseType::InOutQuad, 0.25f, 0.125f},
      {EaseType::InOutQuad, 0.75f, 0.875f},
      {EaseType::InCubic, 0.5f, 0.125f},
      {EaseType::OutCubic, 0.5f, 0.875f},
      {EaseType::InOutCubic, 0.5f, 0.5f},
      {EaseType::InOutCubic, 0.25f, 0.0625f},
      {EaseType::InBack, 0.5f, -0.0876975f},
      {EaseType::OutBack, 0.5f, 1.0876975f},
      {EaseType::InOutBack, 0.25f, -0.09968184f},
      {EaseType::InOutBack, 0.75f, 1.09968184f},
      {EaseType::InElastic, 0.5f, -0.015625f},
      {EaseType::OutElastic, 0.5f, 1.015625f},
      {EaseType::OutElastic, 0.25f, 0.91161165f},
      {EaseType::InOutElastic, 0.25f, 0.01196944f},
      {EaseType::InOutElastic, 0.5f, 0.5f},
      {EaseType::InBounce, 0.5f, 0.234375f},
      {EaseType::OutBounce, 0.5f, 0.765625f},
      {EaseType::OutBounce, 0.8f, 0.94f},
      {EaseType::InOutBounce, 0.25f, 0.1171875f},
  };
  // EXPECT_NEAR does not stop the loop, so one run reports every wrong point, each with its curve
  // name and time.
  for (const EaseCase& c : cases)
    EXPECT_NEAR(Ease(c.type, c.t), c.expected, 1e-5f) << EaseName(c.type) << " at t = " << c.t;
}

// The ends are compared exactly, not nearly: elastic, back and sine formulas can miss 0 or 1 by a
// rounding error, and a tween that applied that value would not rest on its target.
TEST(EaseTest, EveryCurveStartsAtZeroEndsAtOneAndClampsOutside) {
  for (EaseType type : kAllEaseTypes) {
    SCOPED_TRACE(std::string(EaseName(type)));
    EXPECT_EQ(Ease(type, 0.0f), 0.0f);
    EXPECT_EQ(Ease(type, 1.0f), 1.0f);
    EXPECT_EQ(Ease(type, -0.5f), 0.0f);
    EXPECT_EQ(Ease(type, 1.5f), 1.0f);
    // NaN is neither below 0 nor above 1, so a clamp made of those two comparisons alone would let
    // it through into an object's transform. The rule here is that it counts as the start.
    EXPECT_EQ(Ease(type, std::nanf("")), 0.0f);
  }
}

// ASSERT stops at an empty name, since an empty name could not be looked up again. EaseFromName
// returns an optional, and an empty one compares unequal to any type, so a refused name also fails
// the round trip.
TEST(EaseTest, NamesRoundTripAndUnknownNamesAreRefused) {
  for (EaseType type : kAllEaseTypes) {
    ASSERT_FALSE(EaseName(type).empty());
    EXPECT_EQ(EaseFromName(EaseName(type)), type) << EaseName(type);
  }
  EXPECT_EQ(EaseFromName("OutBack"), EaseType::OutBack);
  // Lookup is case-sensitive, and a failed lookup gives an empty optional rather than falling back
  // to some default curve.
  EXPECT_EQ(EaseFromName("outback"), std::nullopt);
  EXPECT_EQ(EaseFromName(""), std::nullopt);
}

// ---------------------------------------------------------------------------------------------------------------
// Tweens on one engine

class TweenTest : public ::testing::Test {
 protected:
  Engine engine;
  GameObject* parent = GameObject::Create("Menu");
  GameObject* go = GameObject::Create("Panel", &parent->transform());
  Transform& t = go->transform();
  float value = 0;  // written by value tweens
  int completions = 0;
};

// One row describes a way to start a tween and a way to read what it wrote. Reading always yields
// a Vec3, so transform tweens and plain value tweens go through the same checks, with unused axes
// set to 0.
struct ChannelCase {
  const char* name;
  // The float is passed by reference because the value tween's setter keeps writing to it on later
  // frames. It must therefore outlive the tween, which is why the caller hands in a fixture
  // member.
  std::function<TweenHandle(Transform&, float&)> start;  // a linear one-second tween
  std::function<Vec3(const Transform&, float)> read;
  Vec3 halfway;
  Vec3 end;
};

// The unused float gives these readers the signature that the read fields expect.
Vec3 Scale(const Transform& t, float) { return t.localScale(); }
Vec3 Position(const Transform& t, float) { return t.localPosition(); }

// The halfway points are plain averages of start and target: Y goes from 2 to 0.3, so it passes (2
// + 0.3) / 2 = 1.15. The single-axis rows repeat the untouched axes in both results, so a tween
// that writes to a neighbouring axis fails.
const std::vector<ChannelCase>& ChannelCases() {
  // From scale (1, 1, 1), position (1, 2, 3), value 0.1, to fractional targets that must be met exactly.
  static const std::vector<ChannelCase> cases = {
      {"Scale",
       [](Transform& t, float&) {
         return Tweens::Scale(t, {0.1f, 0.2f, 0.3f}, 1.0f);
       },
       Scale,
       {0.55f, 0.6f, 0.65f},
       {0.1f, 0.2f, 0.3f}},
      {"MoveLocal",
       [](Transform& t, float&) {
         return Tweens::MoveLocal(t, {-3.7f, 0.3f, 9.1f}, 1.0f);
       },
       Position,
       {-1.35f, 1.15f, 6.05f},
       {-3.7f, 0.3f, 9.1f}},
      {"MoveLocalX",
       [](Transform& t, float&) { return Tweens::MoveLocalX(t, -3.7f, 1.0f); },
       Position,
       {-1.35f, 2, 3},
       {-3.7f, 2, 3}},
      {"MoveLocalY",
       [](Transform& t, float&) { return Tweens::MoveLocalY(t, 0.3f, 1.0f); },
       Position,
       {1, 1.15f, 3},
       {1, 0.3f, 3}},
      {"MoveLocalZ",
       [](Transform& t, float&) { return Tweens::MoveLocalZ(t, 9.1f, 1.0f); },
       Position,
       {1, 2, 6.05f},
       {1, 2, 9.1f}},
      {"Value",
       [](Transform&, float& v) { return Tweens::Value(0.1f, 0.7f, 1.0f, [&v](float x) { v = x; }); },
       [](const Transform&, float v) { return Vec3(v, 0, 0); },
       {0.4f, 0, 0},
       {0.7f, 0, 0}},
  };
  return cases;
}

TEST_F(TweenTest, EveryChannelPassesHalfwayAndLandsExactlyOnItsTarget) {
  for (const ChannelCase& c : ChannelCases()) {
    SCOPED_TRACE(c.name);
    t.SetLocalScale({1, 1, 1});
    t.SetLocalPosition({1, 2, 3});
    value = 0.1f;
    std::optional<Vec3> seenAtCompletion;
    // The callback reads the channel itself, which proves that the final value is already written
    // when completion is reported. Code that starts a follow-up tween from a completion depends on
    // that order.
    TweenHandle h = c.start(t, value).OnComplete([&] { seenAtCompletion = c.read(t, value); });

    engine.RunFor(0.5);
    Vec3 mid = c.read(t, value);
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(mid[axis], c.halfway[axis], kNear) << "axis " << axis;
    EXPECT_TRUE(h.IsActive());

    engine.RunFor(0.5);
    // Exact equality, because start + (target - start) in floats need not give back the target,
    // for example with 0.1 or -3.7.
    EXPECT_EQ(c.read(t, value), c.end);
    ASSERT_TRUE(seenAtCompletion.has_value());
    EXPECT_EQ(*seenAtCompletion, c.end);
    EXPECT_FALSE(h.IsActive());

    // Ended means left alone: other code may move the object again.
    t.SetLocalPosition({5, 5, 5});
    t.SetLocalScale({5, 5, 5});
    // A tween that was still writing would pull the object away from (5, 5, 5) during these extra
    // frames.
    engine.RunFor(0.2);
    EXPECT_EQ(t.localPosition(), Vec3(5));
    EXPECT_EQ(t.localScale(), Vec3(5));
  }
}

// X waits 0.5 s, then runs from 0.5 to 1.5 s. Y waits 0.125 s, then runs from 0.125 to 0.625 s, so
// at 0.25 s it has covered (0.25 - 0.125) / 0.5 = a quarter of the way, 2.5.
TEST_F(TweenTest, DelayedTweenReadsItsStartWhenItBeginsAndEndsLater) {
  t.SetLocalPosition({0, 0, 0});
  TweenHandle h = Tweens::MoveLocalX(t, 10, 1.0f).SetDelay(0.5f).OnComplete([&] { ++completions; });
  // A delay of 7.5 frames: the half frame after it counts towards the tween.
  Tweens::MoveLocalY(t, 10, 0.5f).SetDelay(0.125f);
  engine.RunFor(0.25);
  EXPECT_EQ(t.localPosition().x, 0.0f);
  EXPECT_NEAR(t.localPosition().y, 2.5f, kNear);
  // Only X changes; Y and Z are written back as they were because the Y tween is already running.
  t.SetLocalPosition({4, t.localPosition().y, t.localPosition().z});  // moved by someone else while the tween waits
  engine.RunFor(0.25);
  EXPECT_NEAR(t.localPosition().x, 4.0f, kNear);
  EXPECT_NEAR(t.localPosition().y, 7.5f, kNear);
  engine.RunFor(0.5);
  // Halfway from 4 to 10 is 7. A tween that had stored its start when it was created, at X = 0,
  // would show 5 here.
  EXPECT_NEAR(t.localPosition().x, 7.0f, kNear);
  EXPECT_EQ(t.localPosition().y, 10.0f);
  engine.RunFor(0.45);
  // At 1.45 s the slide has run for only 0.95 s. If the delay were taken out of the duration
  // instead of added before it, it would have ended long ago.
  EXPECT_TRUE(h.IsActive());
  EXPECT_EQ(completions, 0);
  engine.RunFor(0.05);
  EXPECT_EQ(t.localPosition().x, 10.0f);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, GivenStartOverridesTheCurrentValue) {
  t.SetLocalScale({1, 1, 1});
  t.SetLocalPosition({9, 9, 9});
  // A single number given as the start applies to all three axes of a scale, as the (0, 0, 0) read
  // after the first frame shows.
  Tweens::Scale(t, Vec3(1), 1.0f).SetFrom(0.0f);              // a pop-in from nothing
  Tweens::MoveLocalY(t, 0, 1.0f).SetFrom(Vec3(7, -3000, 7));  // only its Y counts
  engine.RunFrames(1);                                        // the first frame has no time in it
  // The given start must be visible after the very first frame, even though no time has passed.
  // Otherwise the object would show its old scale of 1 for a frame before popping in.
  EXPECT_EQ(t.localScale(), Vec3(0));
  EXPECT_EQ(t.localPosition(), Vec3(9, -3000, 9));
  engine.RunFor(0.5);
  EXPECT_NEAR(t.localScale().x, 0.5f, kNear);
  // The tolerance is wider than kNear because the path is 3000 units long, and float drift grows
  // with the distance covered.
  EXPECT_NEAR(t.localPosition().y, -1500.0f, 0.1f);
  engine.RunFor(0.5);
  EXPECT_EQ(t.localScale(), Vec3(1));
  EXPECT_EQ(t.localPosition(), Vec3(9, 0, 9));
}

TEST_F(TweenTest, EaseShapesTheWayButNotTheEnd) {
  t.SetLocalPosition({0, 0, 0});
  float sawMax = 0;
  // The update callback reads the position after the tween has written it, so sawMax records what
  // was really applied each frame, not just what the curve would give.
  Tweens::MoveLocalX(t, 10, 1.0f).SetEase(EaseType::OutBack).OnUpdate([&] {
    sawMax = std::max(sawMax, t.localPosition().x);
  });
  engine.RunFor(0.25);
  EXPECT_NEAR(t.localPosition().x, 10 * Ease(EaseType::OutBack, 0.25f), 1e-3f);
  engine.RunFor(0.75);
  // OutBack rises to about 1.1 before settling, so a slide to 10 peaks near 11. Clamping the eased
  // value to 1 would keep the maximum at 10 and fail here.
  EXPECT_GT(sawMax, 10.5f);  // the overshoot was applied on the way
  EXPECT_EQ(t.localPosition().x, 10.0f);
}

TEST(TweenFrameRateTest, AOneSecondTweenEndsOnTheFrameThatReachesOneSecond) {
  // Float frame deltas sum to a hair under or over a second depending on the rate (1/50 s rounds down).
  for (double fps : {30.0, 50.0, 60.0, 144.0}) {
    SCOPED_TRACE(fps);
    Engine engine(EngineConfig{.clock = std::make_unique<SimulatedClock>(fps)});
    GameObject* go = GameObject::Create("Panel");
    TweenHandle h = Tweens::MoveLocalX(go->transform(), 10, 1.0f);
    const int frames = static_cast<int>(fps);
    // N frames contain only N - 1 time steps. At 50 fps, 50 frames reach 0.98 s, so the tween must
    // still be running, and the next frame brings it to one second.
    engine.RunFrames(frames);  // the first frame has no time in it
    EXPECT_TRUE(h.IsActive());
    engine.RunFrames(1);
    // The tween has to tolerate the rounding of summed deltas: a sum just under 1 must still end
    // it on this frame instead of one frame later.
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(go->transform().localPosition().x, 10.0f);
  }
}

TEST_F(TweenTest, TweenStartedByACompletionBeginsOnTheNextFrame) {
  // Whichever pool record the new tween lands in (here: one freed by the short tweens, after the first tween's
  // record), it first moves on the frame after the one that started it.
  t.SetLocalPosition(Vec3(0));
  std::optional<float> xAtStart;
  TweenHandle next;
  // The two 0.02 s tweens end several frames before the 0.1 s one, so records on both sides of it
  // are free when its completion asks for a new one. A record placed later in the pool could
  // otherwise be reached by the same update pass and move a frame early.
  Tweens::Value(0, 1, 0.02f, [](float) {});
  Tweens::Value(0, 1, 0.1f, [](float) {}).OnComplete([&] {
    next = Tweens::MoveLocalX(t, 10, 1.0f).OnUpdate([&] {
      if (!xAtStart) xAtStart = t.localPosition().x;
    });
  });
  Tweens::Value(0, 1, 0.02f, [](float) {});
  engine.RunFor(0.1);
  ASSERT_TRUE(next.IsActive());
  EXPECT_FALSE(xAtStart.has_value());
  engine.RunFrames(1);
  ASSERT_TRUE(xAtStart.has_value());
  // One step of 1/60 s along a ten-unit, one-second slide is 10 / 60, about 0.167. Two steps would
  // mean the tween also moved on the frame that created it.
  EXPECT_NEAR(*xAtStart, 10.0f / 60.0f, kNear);
}

// ---------------------------------------------------------------------------------------------------------------
// Snapping

struct SnapCase {
  const char* name;
  std::function<TweenHandle(Transform&, float&)> start;  // one second, from 0
  std::function<Vec3(const Transform&, float)> read;
  Vec3 end;
};

// Snapping rounds the target as well as the way there: 12.6 ends at 13. It also holds for
// overshoots, so the OutBack pop to 7 may pass through 8 but not through 7.7.
TEST_F(TweenTest, SnappedTweensApplyOnlyWholeNumbersAllTheWay) {
  const SnapCase cases[] = {
      {"slide",
       [](Transform& t, float&) { return Tweens::MoveLocalX(t, 0, 1.0f).SetFrom(-31.0f).SetEase(EaseType::InQuad); },
       Position,
       {0, 0, 0}},
      {"panel",
       [](Transform& t, float&) {
         return Tweens::MoveLocal(t, {12.6f, -40, 3}, 1.0f);
       },
       Position,
       {13, -40, 3}},
      {"pop",
       [](Transform& t, float&) { return Tweens::Scale(t, Vec3(7), 1.0f).SetEase(EaseType::OutBack); },
       Scale,
       {7, 7, 7}},
      {"counter",
       [](Transform&, float& v) {
         return Tweens::Value(0, 100, 1.0f, [&v](float x) { v = x; }).SetEase(EaseType::InOutSine);
       },
       [](const Transform&, float v) { return Vec3(v, 0, 0); },
       {100, 0, 0}},
  };
  for (const SnapCase& c : cases) {
    SCOPED_TRACE(c.name);
    t.SetLocalPosition(Vec3(0));
    t.SetLocalScale(Vec3(0));
    value = 0;
    TweenHandle h = c.start(t, value).SetSnapping(true);
    std::vector<Vec3> seen;
    // The handle is tested before the frame runs, so the frame that ends the tween is checked for
    // whole numbers too. The limit of 100 leaves room above the roughly 60 frames of one second
    // and turns an endless tween into a failure instead of a hang.
    for (int frame = 0; h.IsActive(); ++frame) {
      ASSERT_LT(frame, 100) << "a one-second tween is still running";
      engine.RunFrames(1);
      Vec3 v = c.read(t, value);
      ASSERT_TRUE(IsWhole(v)) << v.x << ", " << v.y << ", " << v.z << " at frame " << frame;
      // Only changes are stored, because a snapped value stays the same over many frames. The
      // number of entries is thus the number of steps seen.
      if (seen.empty() || seen.back() != v) seen.push_back(v);
    }
    EXPECT_GT(seen.size(), 4u) << "it should step through values on the way, not jump at the end";
    EXPECT_EQ(c.read(t, value), c.end);
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Loops

struct LoopCase {
  const char* name;
  int loops;
  LoopType type;
  double probeAt;  // seconds
  float probeX;
  double runTo;  // seconds
  int steps;     // loop ends seen by then
  bool active;
  float finalX;
};

// In a yoyo, every second loop runs backwards. At 1.25 s the second loop is a quarter of the way
// back, so X is 7.5. The endless yoyo at 9.75 s has ended nine loops and is three quarters through
// a backward one, so X is 2.5. A loop count of zero still plays once.
TEST_F(TweenTest, LoopsRepeatTheRightNumberOfTimesAndEndWhereTheLastLoopEnds) {
  // A one-second linear slide of X from 0 to 10.
  const LoopCase cases[] = {
      {"restart x3", 3, LoopType::Restart, 1.5, 5.0f, 3.0, 3, false, 10.0f},
      {"restart x3, mid third", 3, LoopType::Restart, 2.25, 2.5f, 3.0, 3, false, 10.0f},
      {"yoyo x2 ends home", 2, LoopType::Yoyo, 1.25, 7.5f, 2.0, 2, false, 0.0f},
      {"yoyo x3 ends out", 3, LoopType::Yoyo, 2.25, 2.5f, 3.0, 3, false, 10.0f},
      {"endless", -1, LoopType::Restart, 0.5, 5.0f, 10.5, 10, true, 5.0f},
      {"endless yoyo", -1, LoopType::Yoyo, 0.5, 5.0f, 9.75, 9, true, 2.5f},
      {"zero is one", 0, LoopType::Restart, 0.5, 5.0f, 1.0, 1, false, 10.0f},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    t.SetLocalPosition(Vec3(0));
    int steps = 0;
    completions = 0;
    double begin = Time::unscaledTime;
    TweenHandle h =
        Tweens::MoveLocalX(t, 10, 1.0f).SetLoops(c.loops, c.type).OnStepComplete([&] { ++steps; }).OnComplete([&] {
          ++completions;
        });
    engine.RunFor(c.probeAt);
    EXPECT_NEAR(t.localPosition().x, c.probeX, 1e-3f);
    // The rest is computed from the engine's clock rather than as runTo - probeAt, so any rounding
    // of the first run to whole frames is not carried into the second.
    engine.RunFor(begin + c.runTo - Time::unscaledTime);
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(h.IsActive(), c.active);
    EXPECT_EQ(completions, c.active ? 0 : 1);
    if (c.active) {
      // An endless tween is caught in mid-loop and compared with a tolerance; a finished one must
      // sit exactly on its end value.
      EXPECT_NEAR(t.localPosition().x, c.finalX, 1e-3f);
    } else {
      EXPECT_EQ(t.localPosition().x, c.finalX);
    }
    // Endless tweens must be stopped here: their callbacks hold references to the local steps,
    // which is gone after this iteration, and they would keep writing X during the next case. For
    // tweens that have ended, this does nothing.
    h.Kill();
    engine.RunFrames(1);
  }
}

// There are 13 updates in total, one for each frame: the first frame without time and twelve steps
// of 1/60 s. On the last frame the update comes before the loop end, so a completion runs after
// everything else has been reported.
TEST_F(TweenTest, CallbacksRunInOrderUpdatesThenStepThenCompletion) {
  std::vector<char> events;  // u: update, s: loop end, c: completion
  Tweens::Value(0, 1, 0.1f, [](float) {})
      .SetLoops(2)
      .OnUpdate([&] { events.push_back('u'); })
      .OnStepComplete([&] { events.push_back('s'); })
      .OnComplete([&] { events.push_back('c'); });
  engine.RunFor(0.5);
  // The first frame (no time yet) applies the start; each loop takes six frames of 1/60 s. The frame that ends
  // the first loop reports its end, then applies the restarted value.
  const std::string expected = std::string(6, 'u') + "s" + std::string(7, 'u') + "sc";
  EXPECT_EQ(std::string(events.begin(), events.end()), expected);
}

// ---------------------------------------------------------------------------------------------------------------
// Game time and real time

struct ClockCase {
  float timeScale;
  float gameX;  // after one real second
};

// The real-time tween needs 0.5 s of delay plus 0.5 s of movement, and so ends at exactly one real
// second only if both are measured in real time. The game tween covers one second times the scale:
// at 0.5 it reaches 5.
TEST_F(TweenTest, GameTimeTweensFollowTheTimeScaleAndRealTimeOnesDoNot) {
  const ClockCase cases[] = {{0.0f, 0.0f}, {0.5f, 5.0f}, {1.0f, 10.0f}};
  GameObject* other = GameObject::Create("PauseMenu");
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(c.timeScale);
    t.SetLocalPosition(Vec3(0));
    other->transform().SetLocalPosition(Vec3(0));
    TweenHandle game = Tweens::MoveLocalX(t, 10, 1.0f);
    TweenHandle real = Tweens::MoveLocalX(other->transform(), 10, 0.5f).SetDelay(0.5f).SetRealTime(true);
    Time::timeScale = c.timeScale;
    engine.RunFor(1.0);
    EXPECT_NEAR(t.localPosition().x, c.gameX, 1e-3f);
    EXPECT_EQ(other->transform().localPosition().x, 10.0f);
    EXPECT_FALSE(real.IsActive());
    EXPECT_EQ(game.IsActive(), c.timeScale < 1.0f);
    // A slowed or paused slide is still alive here and would compete with the next case's slide
    // for the same X.
    game.Kill();
    // timeScale is global to the clock, so it is put back before the next case starts its tweens.
    Time::timeScale = 1.0f;
  }
}

TEST_F(TweenTest, BreathingButtonChainsOnRealTimeWhilePaused) {
  // Shrink to 98 % and grow back, 0.2 s each, each tween started by the completion of the one before.
  t.SetLocalScale(Vec3(1));
  int cycles = 0;
  float smallest = 1;
  // Each function hands the other to OnComplete, so both are declared first and captured by
  // reference. Both must also be assigned before the first shrink() call, because the call passes
  // grow on at that moment.
  std::function<void()> shrink, grow;
  shrink = [&] {
    Tweens::Scale(t, t.localScale() * 0.98f, 0.2f).SetEase(EaseType::InOutSine).SetRealTime(true).OnComplete(grow);
  };
  grow = [&] {
    ++cycles;
    // The factor is about 1 / 0.98, so each pair of tweens returns to the starting scale. Each
    // target is derived from the current scale, so an inexact landing would build up over the
    // cycles and leave the bounds below.
    Tweens::Scale(t, t.localScale() * 1.0204082f, 0.2f)
        .SetEase(EaseType::InOutSine)
        .SetRealTime(true)
        .OnComplete(shrink);
  };
  Time::timeScale = 0.0f;
  shrink();
  // 121 frames hold 120 time steps when the first has no time in it, which makes two seconds.
  for (int frame = 0; frame < 121; ++frame) {
    engine.RunFrames(1);
    smallest = std::min(smallest, t.localScale().x);
    EXPECT_GE(t.localScale().x, 0.98f - 1e-4f);
    EXPECT_LE(t.localScale().x, 1.0f + 1e-4f);
  }
  // 2 s of real time: five shrinks, the frame after each completion starts the next tween.
  EXPECT_GE(cycles, 4);
  EXPECT_LE(cycles, 5);
  EXPECT_NEAR(smallest, 0.98f, 1e-4f);
  // A chain that started two tweens per completion, or failed to release ended ones, would show a
  // higher count.
  EXPECT_EQ(Tweens::ActiveCount(), 1);
}

// ---------------------------------------------------------------------------------------------------------------
// Lifetimes

struct StopCase {
  const char* name;
  float delay;  // of the slide, seconds
  // Called 0.3 s into a one-second slide of `panel` (child of `menu`), with the slide's handle.
  std::function<void(GameObject* menu, GameObject* panel, TweenHandle& slide)> stop;
};

// Every case runs two tweens tied to the panel: the slide that moves it and a value counter that
// is merely linked to it. If the panel dies, both must stop; if it survives, the slide must hold
// its place short of the target.
TEST_F(TweenTest, StoppedTweensNeverCompleteAndLetGoOfTheirObject) {
  const StopCase cases[] = {
      {"object destroyed", 0, [](GameObject*, GameObject* panel, TweenHandle&) { Destroy(panel); }},
      {"object destroyed during the delay", 5, [](GameObject*, GameObject* panel, TweenHandle&) { Destroy(panel); }},
      {"parent destroyed", 0, [](GameObject* menu, GameObject*, TweenHandle&) { Destroy(menu); }},
      {"linked owner destroyed", 0,
       [](GameObject*, GameObject*, TweenHandle& slide) {
         GameObject* owner = GameObject::Create("Owner");
         // The panel stays alive in this case. The link alone must end the slide, although the
         // object it moves still exists.
         slide.SetLink(*owner);
         Destroy(owner);
       }},
      {"killed by handle", 0, [](GameObject*, GameObject*, TweenHandle& slide) { slide.Kill(); }},
      {"killed by target", 0,
       [](GameObject*, GameObject* panel, TweenHandle&) { EXPECT_EQ(Tweens::KillTarget(panel->transform()), 2); }},
      {"killed from its own update", 0,
       [](GameObject*, GameObject*, TweenHandle& slide) { slide.OnUpdate([slide]() mutable { slide.Kill(); }); }},
      {"object destroyed from its own update", 0,
       [](GameObject*, GameObject* panel, TweenHandle& slide) { slide.OnUpdate([panel] { Destroy(panel); }); }},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* menu = GameObject::Create("Menu");
    GameObject* panel = GameObject::Create("Panel", &menu->transform());
    Ref<GameObject> menuRef(menu), panelRef(panel);  // plain pointers dangle once a destroyed object is freed
    completions = 0;
    int updates = 0;
    TweenHandle slide =
        Tweens::MoveLocalX(panel->transform(), 10, 1.0f).SetDelay(c.delay).OnComplete([&] { ++completions; });
    TweenHandle counter = Tweens::Value(0, 1, 1.0f, [&](float) { ++updates; }).SetLink(*panel);
    engine.RunFor(0.3);
    c.stop(menu, panel, slide);
    // The first frame also gives the two cases that act from an update callback the chance to run
    // it; the second passes after the memory is gone.
    engine.RunFrames(2);  // the destroyed object's memory is freed at the end of the first
    EXPECT_FALSE(slide.IsActive());
    bool alive = static_cast<bool>(panelRef);
    // The position is read only if the reference still holds, since panel may point to freed
    // memory by now.
    float heldX = alive ? panel->transform().localPosition().x : 0;
    int heldUpdates = updates;
    engine.RunFor(1.0);
    EXPECT_FALSE(slide.IsActive());
    EXPECT_EQ(completions, 0);
    if (alive) {
      EXPECT_EQ(panel->transform().localPosition().x, heldX);
      // Rules out a stop that jumps to the end value, which would also hold still afterwards.
      EXPECT_LT(heldX, 10.0f);
      counter.Kill();
      // Destroying the menu takes the panel with it, so no objects or tweens pile up from case to
      // case.
      Destroy(menu);
    } else {
      EXPECT_FALSE(counter.IsActive()) << "a linked value tween dies with its object";
      EXPECT_EQ(updates, heldUpdates);
      // Where the parent itself was destroyed, the reference is already empty and there is nothing
      // left to remove.
      if (menuRef) Destroy(menuRef.get());
    }
    engine.RunFrames(1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
  }
}

// A link only decides how long the tween lives. The target of the writes stays the transform given
// at creation.
TEST_F(TweenTest, LinkingAnotherObjectKeepsWritingToTheTweensOwn) {
  GameObject* owner = GameObject::Create("Owner");
  t.SetLocalScale(Vec3(1));
  Tweens::Scale(t, Vec3(2), 1.0f).SetLink(*owner);
  engine.RunFor(1.0);
  EXPECT_EQ(t.localScale(), Vec3(2));
  EXPECT_EQ(owner->transform().localScale(), Vec3(1));
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, InactiveObjectsKeepTweening) {
  // A panel hidden halfway through its pop still ends in its resting pose, ready for the next time it is shown.
  t.SetLocalScale(Vec3(0));
  Tweens::Scale(t, Vec3(1), 1.0f).OnComplete([&] { ++completions; });
  engine.RunFor(0.5);
  // The parent is hidden, not the panel itself, so this covers objects that are inactive only
  // through their parent.
  parent->SetActive(false);
  engine.RunFor(0.5);
  EXPECT_EQ(t.localScale(), Vec3(1));
  EXPECT_EQ(completions, 1);
}

// Ids can be text or numbers, one id may cover several tweens, and Kill returns how many it
// stopped. That is why the second Kill(7) gives 0.
TEST_F(TweenTest, KillByIdStopsExactlyTheTaggedTweens) {
  GameObject* button = GameObject::Create("Button");
  float a = 0, b = 0;
  TweenHandle slide = Tweens::MoveLocalX(t, 10, 1.0f).SetId("slide");
  TweenHandle pop = Tweens::Scale(t, Vec3(3), 1.0f).SetId("slide");
  TweenHandle seven = Tweens::Value(0, 1, 1.0f, [&](float x) { a = x; }).SetId(7);
  TweenHandle eight = Tweens::Value(0, 1, 1.0f, [&](float x) { b = x; }).SetId(8);
  TweenHandle untagged = Tweens::Scale(button->transform(), Vec3(2), 1.0f);
  engine.RunFor(0.25);
  EXPECT_EQ(Tweens::Kill("nothing"), 0);
  EXPECT_EQ(Tweens::Kill("slide"), 2);
  EXPECT_EQ(Tweens::Kill(7), 1);
  EXPECT_EQ(Tweens::Kill(7), 0);
  // Taken right after the kill, without a frame in between, so even one late write by a stopped
  // tween would be noticed.
  Vec3 heldPosition = t.localPosition(), heldScale = t.localScale();
  float heldA = a;
  engine.RunFor(1.0);
  EXPECT_FALSE(slide.IsActive());
  EXPECT_FALSE(pop.IsActive());
  EXPECT_FALSE(seven.IsActive());
  EXPECT_EQ(t.localPosition(), heldPosition);
  EXPECT_EQ(t.localScale(), heldScale);
  EXPECT_EQ(a, heldA);
  EXPECT_EQ(b, 1.0f);
  EXPECT_FALSE(eight.IsActive());
  EXPECT_EQ(button->transform().localScale(), Vec3(2));
  EXPECT_FALSE(untagged.IsActive());
}

TEST_F(TweenTest, KillWithCompletionJumpsToTheEnd) {
  t.SetLocalPosition(Vec3(0));
  TweenHandle h = Tweens::MoveLocalX(t, 10, 1.0f).SetLoops(2, LoopType::Yoyo).OnComplete([&] { ++completions; });
  engine.RunFor(0.25);
  // The jump goes to the end of all loops, not of the current one. A quarter into the first loop,
  // the end of that loop would be 10.
  h.Kill(true);
  EXPECT_EQ(t.localPosition().x, 0.0f);  // two yoyo loops end back home
  EXPECT_EQ(completions, 1);
  // A second kill finds the tween ended and must not report completion again.
  h.Kill(true);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, HandlesOfEndedTweensAreHarmless) {
  // A handle that never had a tween accepts the same calls as a live one, and its setters can
  // still be chained. The completion set on it must not run, which the final count of 1 confirms.
  TweenHandle none;
  EXPECT_FALSE(none.IsActive());
  none.Kill();
  none.SetEase(EaseType::OutBack).SetLoops(-1).OnComplete([&] { ++completions; });

  TweenHandle old = Tweens::Scale(t, Vec3(2), 0.2f);
  engine.RunFor(0.5);
  ASSERT_FALSE(old.IsActive());

  // The next tween takes the same record from the pool; the old handle must not reach it.
  t.SetLocalPosition(Vec3(0));
  TweenHandle next = Tweens::MoveLocalX(t, 10, 0.5f).OnComplete([&] { ++completions; });
  // Confirms that the record really was reused. With a second record in the pool, the checks below
  // would pass without testing anything.
  EXPECT_EQ(Tweens::PoolSize(), 1);
  old.Kill();
  // Each setting would leave a trace if it got through: endless loops or a five-second delay would
  // keep the new tween from ending in time, and the replaced callback would fail the test.
  old.SetLoops(-1).SetDelay(5).SetFrom(99.0f).OnComplete([] { FAIL() << "an old handle reached a new tween"; });
  EXPECT_FALSE(old.IsActive());
  EXPECT_TRUE(next.IsActive());
  engine.RunFor(0.5);
  EXPECT_EQ(t.localPosition().x, 10.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(next.IsActive());
}

TEST_F(TweenTest, FinishedTweensGoBackToThePool) {
  // A hundred short tweens, each started by the completion of the one before: the pool holds two records.
  int remaining = 100;
  // The function captures itself by reference so that it can pass itself on; it has to outlive the
  // last tween. One hundred tweens of 0.05 s take about 5 s, well inside the 10 s run.
  std::function<void()> again = [&] {
    if (--remaining > 0) Tweens::Value(0, 1, 0.05f, [](float) {}).OnComplete(again);
  };
  Tweens::Value(0, 1, 0.05f, [](float) {}).OnComplete(again);
  engine.RunFor(10.0);
  EXPECT_EQ(remaining, 0);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  // Two records are enough because a completion starts the next tween while the ended one may
  // still hold its record. A pool that did not reuse records would grow towards a hundred.
  EXPECT_LE(Tweens::PoolSize(), 2);
}

TEST_F(TweenTest, InstallingTwiceDoesNotDoubleTheSpeed) {
  Tweens::Install(engine);
  Tweens::Install(engine);
  t.SetLocalPosition(Vec3(0));
  TweenHandle h = Tweens::MoveLocalX(t, 10, 1.0f);
  // This call comes with a tween already running, which checks that installing again neither drops
  // it nor updates it twice. A doubled update would put X at 10 instead of 5 after half a second.
  Tweens::Install(engine);
  engine.RunFor(0.5);
  EXPECT_NEAR(t.localPosition().x, 5.0f, kNear);
  EXPECT_TRUE(h.IsActive());
}

TEST_F(TweenTest, ZeroLengthTweensEndOnTheirFirstFrame) {
  t.SetLocalPosition(Vec3(0));
  // Endless loops of zero length could spin forever within one frame, so the length wins: the
  // tween ends once and reports one completion. A negative length, as on the next tween, is
  // treated the same way.
  TweenHandle h = Tweens::MoveLocalX(t, 4, 0.0f).SetLoops(-1).OnComplete([&] { ++completions; });
  Tweens::Scale(t, Vec3(3), -1.0f);
  engine.RunFrames(1);
  EXPECT_EQ(t.localPosition().x, 4.0f);
  EXPECT_EQ(t.localScale(), Vec3(3));
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(h.IsActive());
}

// ---------------------------------------------------------------------------------------------------------------
// Shakes

struct ShakeCase {
  const char* name;
  Vec3 strength;
  int vibrato;
  float randomness;
  bool fadeOut;
  float minPeak;  // the largest offset must reach this (a waypoint falls on a frame in every case)
};

// With fading, each waypoint is weaker than the last: ten waypoints in a second put the first at 1
// - 1/10 = 90 % of the strength, five put it at 80 %. The minimum peaks lie just below these
// figures to leave room for rounding.
TEST_F(TweenTest, ShakesStayWithinStrengthMoveAndComeBackExactly) {
  const ShakeCase cases[] = {
      {"mission button", Vec3(0.1f), 10, 45, true, 0.0899f},                // first waypoint at 90 % of 0.1
      {"x only", {0.5f, 0, 0}, 20, 90, false, 0.499f},                      // all of the shake goes to X
      {"wild", Vec3(0.3f), 5, 180, true, 0.2399f},                          // first waypoint at 80 % of 0.3
      {"straight back and forth", {0.2f, 0.1f, 0}, 10, 0, false, 0.0999f},  // in the XY plane: at least 0.1
  };
  for (const ShakeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec3 rest{1, 2, 0.5f};
    t.SetLocalScale(rest);
    TweenHandle h = Tweens::ShakeScale(t, 1.0f, c.strength, c.vibrato, c.randomness, c.fadeOut);
    float largest = 0, largestLate = 0, largestEarly = 0;
    for (int frame = 1; h.IsActive(); ++frame) {
      engine.RunFrames(1);
      Vec3 offset = t.localScale() - rest;
      for (int axis = 0; axis < 3; ++axis) {
        // The limit holds for each axis separately, as the length of the whole offset may exceed
        // any single strength. The small allowance covers the rounding from adding the offset to
        // the rest scale and subtracting it again.
        EXPECT_LE(std::abs(offset[axis]), c.strength[axis] + 1e-6f) << "axis " << axis << ", frame " << frame;
        // An axis without strength must not even pick up rounding noise, hence the exact
        // comparison.
        if (c.strength[axis] == 0) {
          EXPECT_EQ(offset[axis], 0.0f);
        }
      }
      float size = glm::length(offset);
      largest = std::max(largest, size);
      // The early window covers about the first half second, the late one about the last fifth.
      // The gap between them keeps middling offsets out of both.
      if (frame <= 30) largestEarly = std::max(largestEarly, size);
      if (frame >= 50) largestLate = std::max(largestLate, size);
      ASSERT_LT(frame, 100) << "a one-second shake is still running";
    }
    EXPECT_GE(largest, c.minPeak) << "it should shake with all its strength";
    if (c.fadeOut) {
      EXPECT_LT(largestLate, 0.5f * largestEarly) << "it should fade out";
    }
    // Also holds for the shake without fading, which is still at full strength near the end and
    // must be set back to rest explicitly.
    EXPECT_EQ(t.localScale(), rest);
  }
}

// Each call builds its own engine, so the random sequence starts afresh from the seed and does not
// depend on earlier calls. The samples are copies and outlive the engine that is destroyed on
// return.
std::vector<Vec3> ShakeSamples(uint32_t seed) {
  Engine engine(EngineConfig{.seed = seed});
  GameObject* button = GameObject::Create("MissionButton");
  Transform& t = button->transform();
  Tweens::ShakeScale(t, 1.0f, 0.1f, 10, 45, true).SetLoops(-1);
  std::vector<Vec3> samples;
  // 150 frames hold 149 steps, nearly 2.5 s, which reaches into the third one-second loop.
  for (int frame = 0; frame < 150; ++frame) {
    engine.RunFrames(1);
    samples.push_back(t.localScale());
  }
  return samples;
}

TEST(TweenShakeTest, EndlessShakeIsReproducibleFromTheSeedAndKeepsGoing) {
  std::vector<Vec3> first = ShakeSamples(7);
  // Samples must match bit for bit; a tolerance would hide a source of randomness that ignores the
  // seed.
  EXPECT_EQ(first, ShakeSamples(7));
  EXPECT_NE(first, ShakeSamples(8));
  // Still moving in its third loop, around the rest scale.
  float late = 0;
  // Sample 125 lies at 125 / 60, about 2.08 s, so only the third loop is looked at. A shake that
  // faded for good after its first loop would stay at 1 here.
  for (size_t i = 125; i < first.size(); ++i) late = std::max(late, glm::length(first[i] - Vec3(1)));
  EXPECT_GT(late, 0.02f);
}

// ---------------------------------------------------------------------------------------------------------------
// Engines come and go

TEST(TweenEngineTest, TweensGoWithTheirEngineAndOldHandlesStayHarmless) {
  // The shared pointer works as a probe: its use count tells whether the callback still exists,
  // without having to call it.
  auto capture = std::make_shared<int>(0);
  // Declared outside the block so that the handle outlives the engine its tween belonged to.
  TweenHandle old;
  {
    Engine first;
    GameObject* go = GameObject::Create("Panel");
    old = Tweens::Scale(go->transform(), Vec3(2), 1.0f).OnComplete([capture] { ++*capture; });
    first.RunFor(0.5);
    EXPECT_TRUE(old.IsActive());
    EXPECT_EQ(capture.use_count(), 2);
  }
  EXPECT_EQ(capture.use_count(), 1) << "the engine's tweens and their callbacks go with it";
  // No engine exists at this point, so these calls must cope with that as well as with a vanished
  // tween.
  EXPECT_FALSE(old.IsActive());
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  old.Kill();

  Engine second;
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  GameObject* go = GameObject::Create("Panel");
  go->transform().SetLocalScale(Vec3(1));
  TweenHandle next = Tweens::Scale(go->transform(), Vec3(3), 1.0f);
  old.Kill();
  // If the old handle reached the new tween, the kill would stop it or the ten-second delay would
  // hold it back, and the scale would not be 3 after one second.
  old.SetDelay(10);
  EXPECT_TRUE(next.IsActive());
  second.RunFor(1.0);
  EXPECT_EQ(go->transform().localScale(), Vec3(3));
  // Going down with the engine does not count as completion, so the callback was released without
  // ever running.
  EXPECT_EQ(*capture, 0);
}

}  // namespace
}  // namespace k9
