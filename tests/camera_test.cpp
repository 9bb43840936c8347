// The dog's follow camera against obstacles behind the dog: walls on the line pull it in, a wall right behind
// the dog lifts it to look down instead, and in the cabin a low counter behind the dog pulls it in too, instead
// of the camera hanging over the counter's top. And how it turns: it recentres behind a dog that runs straight,
// not while the dog turns or stands, and the player orbits it with look input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/core/content.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/camera_rigs.h"
#include "platform/render/render_content.h"
#include "platform/trace/trace.h"

namespace k9 {
namespace {

struct Box {
  Vec3 lo, hi;
};

// A ray against boxes (slab test): the nearest hit within maxDistance + radius, as the game's cast reports it.
std::optional<float> CastBoxes(const std::vector<Box>& boxes, Vec3 from, Vec3 dir, float maxDistance, float radius) {
  std::optional<float> best;
  for (const Box& b : boxes) {
    float t0 = 0, t1 = maxDistance + radius;
    bool miss = false;
    for (int a = 0; a < 3 && !miss; ++a) {
      if (std::abs(dir[a]) < 1e-8f) {
        miss = from[a] < b.lo[a] || from[a] > b.hi[a];
        continue;
      }
      float n = (b.lo[a] - from[a]) / dir[a], f = (b.hi[a] - from[a]) / dir[a];
      if (n > f) std::swap(n, f);
      t0 = std::max(t0, n);
      t1 = std::min(t1, f);
      miss = t0 > t1;
    }
    if (!miss && (!best || t0 < *best)) best = t0;
  }
  if (best) return std::max(0.0f, *best - radius);
  return std::nullopt;
}

class FollowCameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dog_ = GameObject::Create("Dog");
    dog_->transform().SetPosition({0, 0, 5.5f});  // facing +Z, the cabin's back behind it
    camera_ = GameObject::Create("Camera")->AddComponent<FollowCamera>();
    camera_->target = dog_;
  }
  void TearDown() override { SetCameraCast(nullptr); }
  void Obstacles(std::vector<Box> boxes) {
    SetCameraCast([boxes](Vec3 from, Vec3 dir, float maxDistance, float radius) {
      return CastBoxes(boxes, from, dir, maxDistance, radius);
    });
  }
  Vec3 Placed(const FollowCamera::Settings& s) {
    camera_->settings = s;
    camera_->Snap();
    return camera_->transform()->position();
  }
  Engine engine_;
  GameObject* dog_ = nullptr;
  FollowCamera* camera_ = nullptr;
};

TEST_F(FollowCameraTest, ALowCounterBehindTheDogPullsTheCabinCameraInFrontOfIt) {
  const Box counter{{-1.2f, 0, 0.8f}, {1.2f, 1.0f, 3.2f}};
  const FollowCamera::Settings cabin = FollowCamera::Airplane();
  Obstacles({});
  const Vec3 open = Placed(cabin);
  EXPECT_NEAR(5.5f - open.z, cabin.distance, 1e-3f) << "nothing behind: the full distance";
  Obstacles({counter});
  const Vec3 pulled = Placed(cabin);
  EXPECT_GT(pulled.z, counter.hi.z) << "the camera hangs over the counter";
  EXPECT_LT(pulled.z, 5.5f - cabin.minDistance + 1e-3f);
  // Without the clearance only the straight line counts: it passes over the counter and the camera stays above it.
  FollowCamera::Settings lineOnly = cabin;
  lineOnly.clearanceBelow = 0;
  EXPECT_LT(Placed(lineOnly).z, counter.hi.z);
}

TEST_F(FollowCameraTest, AWallOnTheLinePullsTheCameraInAndOneRightBehindTheDogLiftsItOverTheDog) {
  const FollowCamera::Settings ground = FollowCamera::Ground();
  const Vec3 pivot(0, ground.lookHeight, 5.5f);
  Obstacles({{{-5, 0, 1.5f}, {5, 4, 1.8f}}});  // a wall 4 m behind the dog
  const Vec3 p = Placed(ground);
  EXPECT_GT(p.z, 1.8f + ground.collisionRadius) << "in front of the wall, its sphere clear of it";
  EXPECT_LT(glm::length(p - pivot), 3.9f / std::cos(std::atan2(ground.height - ground.lookHeight, ground.distance)));
  Obstacles({{{-5, 0, 4.9f}, {5, 4, 5.0f}}});  // right behind the dog, 4 m tall
  const Vec3 close = Placed(ground);
  EXPECT_GT(close.z, 5.0f) << "never behind the wall";
  EXPECT_GE(glm::length(close - pivot), ground.minDistance) << "not in the dog's head either";
  EXPECT_GT(close.y, ground.height) << "higher, looking down on the dog";
}

// Every wall check of a late update (and of a snap) falls inside one run that the cast's owner is told of, the run
// opened and closed in pairs, so that the physics world is brought up to date once a frame for the camera.
TEST_F(FollowCameraTest, TheWallChecksOfOneUpdateAreOneRun) {
  int depth = 0, runs = 0, casts = 0, outside = 0;
  SetCameraCastRun([&](bool begin) {
    depth += begin ? 1 : -1;
    runs += begin;
  });
  const std::vector<Box> walls = {{{-5, 0, 4.9f}, {5, 4, 5.0f}}};  // right behind the dog: the camera rises
  SetCameraCast([&](Vec3 from, Vec3 dir, float maxDistance, float radius) {
    ++casts;
    outside += depth != 1;
    return CastBoxes(walls, from, dir, maxDistance, radius);
  });
  camera_->settings = FollowCamera::Ground();
  camera_->Snap();
  EXPECT_EQ(runs, 1);
  engine_.RunFrames(5);
  SetCameraCastRun(nullptr);
  EXPECT_EQ(depth, 0) << "every run closed";
  EXPECT_EQ(runs, 6) << "the snap and one a frame";
  EXPECT_GT(casts, 12) << "several checks a run (the rise over the wall among them)";
  EXPECT_EQ(outside, 0);
}

// Moves its object along its facing at `speed` m/s while turning at `turnRate` degrees/s: the dog, as the
// camera sees it.
class Runner final : public Component {
 public:
  float speed = 0;
  float turnRate = 0;
  void Update() override {
    Transform& t = *transform();
    t.SetRotation(glm::angleAxis(glm::radians(turnRate) * Time::deltaTime, kUp) * t.rotation());
    t.SetPosition(t.position() + t.forward() * speed * Time::deltaTime);
  }
};

class FollowCameraTurnTest : public FollowCameraTest {
 protected:
  void SetUp() override {
    FollowCameraTest::SetUp();
    runner_ = dog_->AddComponent<Runner>();
    engine_.RunFrames(1);  // placed behind the dog, facing +Z
  }
  void TearDown() override {
    SetCameraLook(nullptr);
    FollowCameraTest::TearDown();
  }
  // The camera's view heading, degrees (0: looking along +Z, positive toward +X).
  float Heading() const {
    const Vec3 f = camera_->transform()->forward();
    return glm::degrees(std::atan2(f.x, f.z));
  }
  void Face(float degrees) { dog_->transform().SetRotation(EulerDegrees(0, degrees, 0)); }
  Runner* runner_ = nullptr;
};

TEST_F(FollowCameraTurnTest, ItRecentresBehindADogThatRunsStraightButNotWhileItTurnsOrStands) {
  ASSERT_NEAR(Heading(), 0.0f, 0.5f);
  // Standing, turned away: the camera stays where it is.
  Face(90);
  const Vec3 before = camera_->transform()->position();
  engine_.RunFor(2.0);
  EXPECT_NEAR(camera_->yaw(), 0.0f, 1e-6f);
  EXPECT_LT(Distance(camera_->transform()->position(), before), 1e-4f);
  // Running in a steady circle (90°/s): still no swing round after it.
  runner_->speed = 5;
  runner_->turnRate = 90;
  engine_.RunFor(2.0);
  EXPECT_NEAR(camera_->yaw(), 0.0f, 1e-6f) << "a turning dog is not chased";
  // Running straight: a moment's wait, then a smooth swing round behind it.
  runner_->turnRate = 0;
  Face(90);
  engine_.RunFor(0.25);
  EXPECT_NEAR(camera_->yaw(), 0.0f, 1e-6f) << "not straight for long enough yet";
  float last = camera_->yaw();
  float biggestStep = 0;
  for (int i = 0; i < 240; ++i) {
    engine_.RunFrames(1);
    biggestStep = std::max(biggestStep, std::abs(camera_->yaw() - last));
    last = camera_->yaw();
  }
  EXPECT_NEAR(glm::degrees(camera_->yaw()), 90.0f, 3.0f) << "behind the dog again";
  EXPECT_NEAR(Heading(), 90.0f, 4.0f);
  EXPECT_LT(glm::degrees(biggestStep), 3.0f) << "smoothly, not in a jump";
  // Every degree of that swing was the camera's own.
  EXPECT_NEAR(glm::degrees(camera_->autoTurn()), Heading(), 0.5f);
}

TEST_F(FollowCameraTurnTest, LookInputOrbitsTheCameraAndHoldsOffTheRecentring) {
  Vec2 look{0, 0};
  SetCameraLook([&look] { return look; });
  const Vec3 pivot = dog_->transform().position() + Vec3(0, camera_->settings.lookHeight, 0);
  const float arm = glm::length(camera_->transform()->position() - pivot);
  // Half a second of turning right: the view turns 60° round the standing dog, at the same distance.
  look = {glm::radians(60.0f) / 30, 0};
  engine_.RunFrames(30);
  look = {0, 0};
  engine_.RunFor(1.0);
  EXPECT_NEAR(glm::degrees(camera_->yaw()), 60.0f, 0.01f);
  EXPECT_NEAR(Heading(), 60.0f, 1.0f);
  EXPECT_NEAR(glm::length(camera_->transform()->position() - pivot), arm, 0.05f);
  EXPECT_NEAR(camera_->autoTurn(), 0.0f, glm::radians(1.0f)) << "the player's turn is not the camera's own";
  // Tilting: up stops 10° under the default height angle, down 50° over it.
  const float base = std::atan2(camera_->settings.height - camera_->settings.lookHeight, camera_->settings.distance);
  look = {0, 1.0f};
  engine_.RunFrames(2);
  EXPECT_NEAR(glm::degrees(camera_->pitch()), -10.0f, 1e-3f);
  look = {0, -1.0f};
  engine_.RunFrames(2);
  look = {0, 0};
  EXPECT_NEAR(glm::degrees(camera_->pitch()), 50.0f, 1e-3f);
  engine_.RunFor(1.5);
  const Vec3 high = camera_->transform()->position() - pivot;
  EXPECT_NEAR(glm::degrees(std::asin(high.y / glm::length(high))), glm::degrees(base) + 50.0f, 1.0f);
  // Under a ceiling the wall check cannot see (the cabin's), the camera comes in closer instead of rising.
  camera_->settings.maxHeight = 2.0f;
  engine_.RunFor(1.5);
  EXPECT_NEAR(camera_->transform()->position().y, 2.0f, 0.02f);
  camera_->settings.maxHeight = 1e9f;
  // The dog runs off straight ahead (+Z) right after a small look: the camera stays where the player put it
  // for a second and a half, then swings round behind the dog.
  runner_->speed = 5;
  look = {0.01f, 0};
  engine_.RunFrames(1);
  look = {0, 0};
  const float turned = camera_->yaw();
  engine_.RunFor(1.4);
  EXPECT_NEAR(camera_->yaw(), turned, 1e-6f);
  engine_.RunFor(3.0);
  EXPECT_NEAR(glm::degrees(camera_->yaw()), 0.0f, 3.0f);
}

// The sphere queries the camera's wall check stands on: a sphere meets what a ray along its centre would miss,
// passes through triggers and what the caller's filter leaves out, and leaves a shape it starts inside freely.
TEST(CameraSphereQueryTest, ASweptSphereMeetsSolidsBesideItsLineAndAnOverlapTestFindsThem) {
  Engine engine;
  auto solid = [](const char* name, Vec3 at, Vec3 size, bool trigger = false) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetLocalPosition(at);
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize(size);
    box->SetTrigger(trigger);
    return box;
  };
  BoxCollider* wall = solid("wall", {0, 2, 5}, {10, 4, 0.5f});  // its near face at z = 4.75
  solid("mist", {0, 1, 2}, {4, 2, 0.5f}, true);
  BoxCollider* post = solid("post", {0.45f, 1, 3}, {0.2f, 2, 0.2f});  // 0.35 m beside the line
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 4.0f, &hit)) << "the ray passes the post";
  ASSERT_TRUE(Physics::SphereCast({0, 1, 0}, 0.4f, {0, 0, 1}, 10.0f, &hit));
  EXPECT_EQ(hit.collider, post) << "the sphere does not";
  ASSERT_TRUE(Physics::SphereCast({0, 1, 0}, 0.3f, {0, 0, 2}, 10.0f, &hit)) << "a narrower one passes it";
  EXPECT_EQ(hit.collider, wall);
  EXPECT_NEAR(hit.distance, 4.75f - 0.3f, 0.02f) << "the centre stops a radius short of the face";
  const Physics::ColliderFilter notWall = [wall](const Collider& c) { return &c != wall; };
  EXPECT_FALSE(Physics::SphereCast({0, 1, 0}, 0.3f, {0, 0, 1}, 10.0f, &hit, notWall));
  // Starting inside the wall's reach: into it is met at once, out of it is free.
  ASSERT_TRUE(Physics::SphereCast({-2, 1, 4.6f}, 0.3f, {0, 0, 1}, 2.0f, &hit));
  EXPECT_NEAR(hit.distance, 0.0f, 1e-3f);
  EXPECT_FALSE(Physics::SphereCast({-2, 1, 4.6f}, 0.3f, {0, 0, -1}, 2.0f, &hit));
  EXPECT_EQ(Physics::OverlapSphere({-2, 1, 4.6f}, 0.3f), wall);
  EXPECT_EQ(Physics::OverlapSphere({-2, 1, 4.6f}, 0.3f, notWall), nullptr);
  EXPECT_EQ(Physics::OverlapSphere({-2, 1, 4.3f}, 0.3f), nullptr) << "0.45 m from the face";
  EXPECT_EQ(Physics::OverlapSphere({0, 1, 2}, 0.3f), nullptr) << "a trigger is no solid";
}

// A closed room's camera clears to a colour instead of drawing the sky; a flag of the wrong type is logged with
// its key and the default kept.
TEST(CameraContentTest, SkyAndClearColourComeFromTheCameraEntry) {
  Engine engine;
  RegisterRenderContent();
  std::vector<std::string> logs;
  const int id = Trace::AddListener([&](const nlohmann::ordered_json& e) {
    if (e.value("ev", "") == "log") logs.push_back(e.value("text", ""));
  });
  ContentContext ctx("cameras.json");
  const auto objects = nlohmann::json::parse(R"([
    {"name": "Cabin", "components": [{"type": "Camera", "sky": false, "clearColor": [0.9, 0.8, 0.7]}]},
    {"name": "Hall", "components": [{"type": "Camera"}]},
    {"name": "Odd", "components": [{"type": "Camera", "sky": "no"}]}])");
  const auto roots = Content::BuildObjects(objects, nullptr, ctx);
  ctx.Finish(roots);
  Trace::RemoveListener(id);
  ASSERT_EQ(roots.size(), 3u);
  const Camera* cabin = roots[0]->GetComponent<Camera>();
  EXPECT_FALSE(cabin->drawSky);
  EXPECT_FLOAT_EQ(cabin->clearColor.g, 0.8f);
  EXPECT_TRUE(roots[1]->GetComponent<Camera>()->drawSky);
  EXPECT_TRUE(roots[2]->GetComponent<Camera>()->drawSky);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find("\"sky\""), std::string::npos) << logs[0];
  EXPECT_NE(logs[0].find("cameras.json"), std::string::npos) << logs[0];
}

}  // namespace
}  // namespace k9
