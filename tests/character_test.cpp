// Character controllers: the stick-driven runner against walls and triggers, and the walker to a target point.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/character/character.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_mesh.h"
#include "platform/physics/physics.h"

namespace k9 {
namespace {

class Toucher final : public Component {
 public:
  std::string entered;
  void OnTriggerEnter(Collider& other) override { entered = other.gameObject()->tag; }
};

class CharacterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetConsole(false);
    Wall("floor", {0, -0.5f, 0}, {40, 1, 40});
  }
  void TearDown() override { Log::SetConsole(true); }
  GameObject* Wall(const char* name, Vec3 center, Vec3 size) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetLocalPosition(center);
    go->AddComponent<BoxCollider>()->SetSize(size);
    return go;
  }
  ThirdPersonController* Dog(Vec3 at) {
    GameObject* go = GameObject::Create("dog");
    go->transform().SetLocalPosition(at);
    return go->AddComponent<ThirdPersonController>();
  }
  Engine engine;
};

TEST_F(CharacterTest, TheDogRunsAtRunSpeedTowardTheStickRelativeToTheCameraAndAWallStopsIt) {
  Wall("wall", {0, 1, 10}, {10, 2, 0.5f});  // its near face at z = 9.75
  ThirdPersonController* dog = Dog({0, 0.05f, 0});
  GameObject* cam = GameObject::Create("camera");
  cam->transform().SetLocalRotation(EulerDegrees(20, 90, 0));  // looks along +x, tipped down
  dog->SetCamera(&cam->transform());
  // With the camera looking along +x, pushing the stick left (−1, 0) means "toward the camera's left": +z.
  dog->horizontal = -1;
  dog->vertical = 0;
  engine.RunFor(0.5);
  EXPECT_NEAR(dog->speed(), 7.0f, 0.05f) << "full stick, full run speed";
  EXPECT_GT(dog->transform()->forward().z, 0.99f) << "turned to face where it runs";
  EXPECT_NEAR(dog->transform()->position().x, 0.0f, 0.01f);
  EXPECT_NEAR(dog->transform()->position().y, 0.0f, 0.02f) << "stands on the floor";
  engine.RunFor(2.5);  // 7 m/s would carry it far past the wall
  float z = dog->transform()->position().z;
  // The default capsule lies along the dog, 0.55 m from its middle to its nose.
  EXPECT_NEAR(z, 9.75f - 0.55f, 0.05f) << "ran up to the wall and no further";
  EXPECT_LT(dog->speed(), 0.2f) << "standing against the wall, not running";
  EXPECT_LT(std::abs(dog->transform()->rotation().x) + std::abs(dog->transform()->rotation().z), 1e-3f)
      << "never tipped over";
}

// The stick's frame is latched: while it is held, the camera's own turns (its drift) do not steer the dog, the
// player's turns of the view do; a new push, or a turn of the stick past 40°, takes the camera's heading again.
TEST_F(CharacterTest, AHeldStickKeepsItsFrameAgainstTheCamerasOwnTurnsButNotAgainstThePlayers) {
  ThirdPersonController* dog = Dog({0, 0.05f, 0});
  GameObject* cam = GameObject::Create("camera");
  dog->SetCamera(&cam->transform());
  float drift = 0;      // radians the camera has turned by itself
  float cameraYaw = 0;  // degrees, its heading
  dog->cameraDrift = [&drift] { return drift; };
  auto turnCamera = [&](float degrees, bool byItself) {
    cameraYaw += degrees;
    cam->transform().SetLocalRotation(EulerDegrees(15, cameraYaw, 0));  // tipped down, as a follow camera is
    if (byItself) drift += glm::radians(degrees);
  };
  // The run's heading, degrees (0: +Z, positive toward +X), after a few fixed steps.
  auto heading = [&] {
    engine.RunFor(0.2);
    const Vec3 f = dog->transform()->forward();
    return glm::degrees(std::atan2(f.x, f.z));
  };
  auto forwardHeading = [&] {
    const Vec3 f = dog->inputForward();
    return glm::degrees(std::atan2(f.x, f.z));
  };
  struct Step {
    const char* what;
    float turn;     // degrees the camera turns before the step
    bool byItself;  // the camera's own turn (recentring) or the player's look input
    Vec2 stick;
    float expected;  // the run's heading after it, degrees
  };
  const Step steps[] = {
      {"pushed right: right of the camera", 0, false, {1, 0}, 90},
      {"the camera swings round by itself: the dog runs on", 60, true, {1, 0}, 90},
      {"the player turns the view: the dog turns with it", 30, false, {1, 0}, 120},
      {"a slight change of the stick keeps the frame", 0, false, {1, 0.3f}, 120 - 16.7f},
      {"released and pushed again: the camera's heading now", 0, false, {0, 0}, 120 - 16.7f},
      {"...", 0, false, {1, 0}, 180},
      {"another drift, then forward added past 40°: the camera's heading again", 20, true, {1, 1}, 155},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.what);
    turnCamera(st.turn, st.byItself);
    dog->horizontal = st.stick.x;
    dog->vertical = st.stick.y;
    const float h = heading();
    EXPECT_NEAR(std::remainder(h - st.expected, 360.0f), 0.0f, 0.5f);
    if (glm::length(st.stick) > 0) {
      // The bots' conversion: the direction "forward" means lies the stick's angle left of the run.
      const float stickAngle = glm::degrees(std::atan2(st.stick.x, st.stick.y));
      EXPECT_NEAR(std::remainder(forwardHeading() + stickAngle - h, 360.0f), 0.0f, 0.5f);
    } else {
      EXPECT_NEAR(std::remainder(forwardHeading() - cameraYaw, 360.0f), 0.0f, 0.01f) << "idle: the camera's";
    }
  }
  // Without a drift hook the frame is plainly the camera's: every turn of it steers the held stick.
  dog->cameraDrift = nullptr;
  turnCamera(25, true);
  EXPECT_NEAR(std::remainder(heading() - (cameraYaw + 45), 360.0f), 0.0f, 0.5f);
}

TEST_F(CharacterTest, TheDogStandsWithNoInputAndItsCapsuleMeetsTriggers) {
  ThirdPersonController* dog = Dog({0, 0.05f, 0});
  auto* toucher = dog->gameObject()->AddComponent<Toucher>();
  GameObject* area = Wall("area", {0, 0.5f, -4}, {4, 1, 1});
  area->tag = "CriminalArea";
  area->GetComponent<BoxCollider>()->SetTrigger(true);
  engine.RunFor(1.0);
  EXPECT_LT(Distance(dog->transform()->position(), Vec3{0, 0, 0}), 0.02f);
  EXPECT_FALSE(dog->moving());
  dog->axisSource = [] { return Vec2{0, -1}; };  // the input module's axes: straight back, world axes
  engine.RunFor(1.0);
  EXPECT_EQ(toucher->entered, "CriminalArea");
  EXPECT_LT(dog->transform()->position().z, -4.0f) << "a trigger does not stop it";
}

TEST_F(CharacterTest, WalkToTargetWalksOverTheMeshToItsPointAndStopsWalkingThere) {
  NavBuildInput in;
  in.name = "menu-floor";
  in.AddWalkableBox({0, -0.5f, 0}, {20, 1, 6});
  ASSERT_TRUE(NavMesh::Build(in));
  GameObject* middle = GameObject::Create("Middle");
  middle->transform().SetLocalPosition({0, 0, 0});
  GameObject* left = GameObject::Create("Left");
  left->transform().SetLocalPosition({-8, 0, 0});
  GameObject* dogObject = GameObject::Create("menu-dog");
  dogObject->transform().SetLocalPosition({6, 0, 0});
  auto* walker = dogObject->AddComponent<WalkToTarget>();
  ASSERT_NE(walker->agent(), nullptr);
  walker->agent()->speed = 2;
  EXPECT_FALSE(walker->walking());
  walker->SetTarget(&middle->transform());
  engine.RunFor(0.5);
  EXPECT_TRUE(walker->walking());
  EXPECT_GT(walker->speed(), 1.0f);
  engine.RunFor(4.0);
  EXPECT_FALSE(walker->walking());
  EXPECT_FLOAT_EQ(walker->speed(), 0.0f);
  EXPECT_LT(Distance(dogObject->transform().position(), Vec3{0, 0, 0}), 0.05f);
  walker->SetTarget(&left->transform());
  engine.RunFor(0.2);
  EXPECT_TRUE(walker->walking());
  Destroy(left);  // the target goes away: the walker carries on to the point it was given
  engine.RunFor(6.0);
  EXPECT_FALSE(walker->walking());
  EXPECT_LT(Distance(dogObject->transform().position(), Vec3{-8, 0, 0}), 0.05f);
}

}  // namespace
}  // namespace k9
