// Steering the dog in a real mission, headless on the simulated clock: a key held to the side, or a stick pushed
// slightly off straight, turns the dog once and then it runs a straight line while the follow camera swings
// round behind it; it never runs in circles chasing its own camera. Played out on the open apron of mission 13
// (the bag search; nobody walks that part of the apron), with the axes held through the input module.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "mission/player.h"
#include "platform/character/character.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/camera_rigs.h"
#include "support/mission_world.h"

namespace k9 {
namespace {

float YawDegrees(Vec3 forward) { return glm::degrees(std::atan2(forward.x, forward.z)); }
float Wrap(float degrees) { return std::remainder(degrees, 360.0f); }

// What the dog's path looked like.
struct Path {
  float turned = 0;        // degrees of heading change, every turn counted whichever way
  float length = 0;        // metres run over the ground
  float displacement = 0;  // metres from start to end in a straight line
  float endHeading = 0;    // degrees
  float lateSpread = 0;    // degrees the heading varied over the last 1.5 s
};

class DogSteeringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world_.Start(13, 1);
    world_.engine().RunFor(6.2);  // play has started: the dog's controls are in
    dog_ = Player::Instance();
    ASSERT_NE(dog_, nullptr);
    controller_ = dog_->GetComponent<ThirdPersonController>();
    ASSERT_NE(controller_, nullptr);
    ASSERT_NE(controller_->camera(), nullptr);
    camera_ = controller_->camera()->gameObject()->GetComponent<FollowCamera>();
    ASSERT_NE(camera_, nullptr);
  }
  // Stands the dog at `at` facing `yaw` degrees, the camera behind it, and checks the run ahead is clear.
  void Place(Vec3 at, float yaw, Vec3 runWay, float room) {
    Transform& t = *dog_->transform();
    t.SetPosition(at);
    t.SetRotation(EulerDegrees(0, yaw, 0));
    if (auto* body = dog_->GetComponent<RigidBody>()) body->SetVelocity({0, 0, 0});
    camera_->Snap();
    world_.engine().RunFrames(3);
    ASSERT_FALSE(Physics::SphereCast(at + Vec3{0, 0.6f, 0}, 0.5f, runWay, room)) << "the test needs open ground";
  }
  // Holds the axes as `stick(t)` says for `seconds` and records the path.
  template <class Stick>
  Path Run(double seconds, Stick stick) {
    Path p;
    const double start = Time::time;
    Vec3 from = dog_->transform()->position(), last = from;
    float heading = YawDegrees(dog_->transform()->forward());
    float lateMin = 1e9f, lateMax = -1e9f, unwrapped = 0;
    while (Time::time - start < seconds) {
      const Vec2 axes = stick(Time::time - start);
      Input::HoldAxes(axes.x, axes.y);
      world_.engine().RunFrames(1);
      const Vec3 pos = dog_->transform()->position();
      const float h = YawDegrees(dog_->transform()->forward());
      const float turn = Wrap(h - heading);
      p.turned += std::abs(turn);
      unwrapped += turn;
      heading = h;
      p.length += glm::length(Vec3{pos.x - last.x, 0, pos.z - last.z});
      last = pos;
      if (Time::time - start > seconds - 1.5) {
        lateMin = std::min(lateMin, unwrapped);
        lateMax = std::max(lateMax, unwrapped);
      }
    }
    Input::HoldAxes(0, 0);
    p.displacement = glm::length(Vec3{last.x - from.x, 0, last.z - from.z});
    p.endHeading = heading;
    p.lateSpread = lateMax - lateMin;
    return p;
  }
  test::MissionWorld world_;
  Player* dog_ = nullptr;
  ThirdPersonController* controller_ = nullptr;
  FollowCamera* camera_ = nullptr;
};

// A side key held, or the stick pushed a little to the side of forward, for five seconds: one turn by the
// stick's angle, then a straight run, the camera having swung round behind the dog meanwhile.
TEST_F(DogSteeringTest, AStickHeldOffStraightTurnsTheDogOnceAndItRunsStraightOn) {
  struct Case {
    const char* what;
    Vec3 at;
    float yaw;  // the dog's facing, and the camera's, before the push
    Vec2 stick;
    float turn;  // degrees the stick's angle turns the dog to the right
  };
  const Case cases[] = {
      {"the side key held", {-62, 0, 60}, 0, {1, 0}, 90},
      {"a slight push to the side", {-64, 0, 63}, 90, {0.25f, 1}, 14.04f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const float runYaw = glm::radians(c.yaw + c.turn);
    Place(c.at, c.yaw, {std::sin(runYaw), 0, std::cos(runYaw)}, 36);
    const Path p = Run(5.0, [&c](double) { return c.stick; });
    EXPECT_GT(p.length, 30.0f) << "ran most of five seconds at full speed";
    EXPECT_LT(p.turned, c.turn + 10) << "turned once by the stick's angle, no circling";
    EXPECT_NEAR(Wrap(p.endHeading - (c.yaw + c.turn)), 0.0f, 3.0f);
    EXPECT_GT(p.displacement, 0.97f * p.length) << "a straight line";
    EXPECT_NEAR(glm::degrees(camera_->yaw()), c.yaw + c.turn, 5.0f) << "the camera is behind the dog again";
  }
}

// Forward held with the side key tapped for a fraction of a second: the dog veers by some degrees (the camera's
// heading when the key comes up) and then carries on straight.
TEST_F(DogSteeringTest, ASideKeyTappedWhileRunningTurnsTheDogBySomeDegreesAndItCarriesOnStraight) {
  Place({-62, 0, 58}, 90, {1, 0, 0}, 30);
  const Path p = Run(4.0, [](double t) { return t > 1.0 && t < 1.3 ? Vec2{1, 1} : Vec2{0, 1}; });
  const float veer = Wrap(p.endHeading - 90);
  EXPECT_GT(veer, 0.5f) << "turned right a little";
  EXPECT_LT(veer, 45.0f);
  EXPECT_LT(p.lateSpread, 1.0f) << "and runs straight after";
  EXPECT_LT(p.turned, 100.0f);
}

// The player's look input turns the view, and a held stick with it: the dog runs on toward the new forward.
TEST_F(DogSteeringTest, LookInputTurnsTheViewAndTheHeldStickWithIt) {
  Place({-62, 0, 60}, 90, {1, 0, 0}, 30);
  int frame = 0;
  const Path p = Run(3.0, [&frame](double t) {
    if (t > 0.5 && frame++ < 10) Input::InjectLook({glm::radians(-3.0f), 0});  // 30° to the left in all
    return Vec2{0, 1};
  });
  EXPECT_NEAR(Wrap(p.endHeading - 60), 0.0f, 2.0f);
  EXPECT_NEAR(glm::degrees(camera_->yaw()), 60.0f, 2.0f);
  EXPECT_LT(p.lateSpread, 1.0f);
}

}  // namespace
}  // namespace k9
