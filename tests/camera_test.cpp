// The dog's follow camera against obstacles behind the dog: walls on the line pull it in, and in the cabin a low
// counter behind the dog does too, instead of the camera hanging over the counter's top.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/core/content.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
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

TEST_F(FollowCameraTest, AWallOnTheLinePullsTheCameraInButNoCloserThanItsLeast) {
  const FollowCamera::Settings ground = FollowCamera::Ground();
  Obstacles({{{-5, 0, 1.5f}, {5, 4, 1.8f}}});  // a wall 4 m behind the dog
  const Vec3 p = Placed(ground);
  EXPECT_GT(p.z, 1.8f);
  Obstacles({{{-5, 0, 4.9f}, {5, 4, 5.0f}}});  // right behind the dog
  const Vec3 close = Placed(ground);
  EXPECT_NEAR(glm::length(close - Vec3(0, ground.lookHeight, 5.5f)), ground.minDistance, 1e-3f);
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
