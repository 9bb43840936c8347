// The occlusion buffer on its own: what a wall hides and, above all, what it must not hide.
#include <gtest/gtest.h>

#include "platform/render/mesh_builder.h"
#include "platform/render/occlusion.h"

namespace k9 {
namespace {

const Vec3 kLo(-0.5f), kHi(0.5f);

Mat4 BoxAt(Vec3 centre, Vec3 size) { return glm::scale(glm::translate(Mat4(1), centre), size); }

// A camera at `eye` looking down +Z (the world is seen as the renderer sees it: GL clip space, mirrored x).
struct View {
  Vec3 eye{0, 1.5f, 0};
  Mat4 viewProj;
  explicit View(Vec3 at = {0, 1.5f, 0}, Vec3 look = {0, 0, 1}) : eye(at) {
    const Mat4 view = glm::scale(Mat4(1), Vec3(-1, 1, 1)) * glm::lookAt(eye, eye + look, Vec3(0, 1, 0));
    viewProj = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.1f, 300.0f) * view;
  }
};

struct Case {
  const char* what;
  Vec3 centre, size;
  bool hidden;
};

TEST(OcclusionTest, AWallHidesWhatIsWhollyBehindItAndNothingThatShowsPastIt) {
  // A wall 6 m wide and 3 m high, 10 m ahead across the view.
  View v;
  OcclusionBuffer occ;
  occ.Begin(v.viewProj, 16.0f / 9.0f);
  occ.AddBox(kLo, kHi, BoxAt({0, 1.5f, 10}, {6, 3, 0.3f}), v.eye);
  occ.Finish();
  ASSERT_EQ(occ.occluders(), 1);
  const Case cases[] = {
      {"a box straight behind it", {0, 1, 14}, {1, 1, 1}, true},
      {"a tall box far behind it", {0.5f, 1.5f, 40}, {1, 2.5f, 1}, true},
      {"a box in front of it", {0, 1, 7}, {1, 1, 1}, false},
      {"a box behind it that peeks past its end", {4.0f, 1, 14}, {1, 1, 1}, false},
      {"a box behind it near its end, hidden in perspective", {3.3f, 1, 14}, {1, 1, 1}, true},
      {"a box behind it that rises above it", {0, 3.2f, 12}, {1, 1, 1}, false},
      {"a box that passes through it", {0, 1, 10}, {1, 1, 2}, false},
      {"a box beside it", {8, 1, 10}, {1, 1, 1}, false},
      {"a box reaching behind the camera", {0, 1.5f, 0}, {1, 1, 1}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(occ.Hidden(kLo, kHi, BoxAt(c.centre, c.size)), c.hidden) << c.what;
}

TEST(OcclusionTest, AWallThatReachesBehindTheCameraStillHides) {
  // The camera walks along a long wall on its right; a wall across the corridor ahead, and the long one beside.
  View v({0, 1.5f, 0}, glm::normalize(Vec3(0.6f, 0, 1)));
  OcclusionBuffer occ;
  occ.Begin(v.viewProj, 16.0f / 9.0f);
  occ.AddBox(kLo, kHi, BoxAt({3, 2, 10}, {0.3f, 4, 40}), v.eye);
  occ.Finish();
  ASSERT_EQ(occ.occluders(), 1);
  EXPECT_TRUE(occ.Hidden(kLo, kHi, BoxAt({8, 1, 12}, {1, 1, 1}))) << "behind the long wall";
  EXPECT_FALSE(occ.Hidden(kLo, kHi, BoxAt({1.5f, 1, 12}, {1, 1, 1}))) << "on the near side of the long wall";
}

TEST(OcclusionTest, NoOccludersHideNothingAndTheBufferOnlyHoldsWhollyCoveredPixels) {
  View v;
  OcclusionBuffer occ;
  occ.Begin(v.viewProj, 16.0f / 9.0f, 64);
  occ.Finish();
  EXPECT_FALSE(occ.Hidden(kLo, kHi, BoxAt({0, 1, 14}, {1, 1, 1})));
  // A wall turned away (seen from behind the camera's side) adds its front faces only; one out of view adds none.
  occ.Begin(v.viewProj, 16.0f / 9.0f, 64);
  occ.AddBox(kLo, kHi, BoxAt({0, 1.5f, -10}, {6, 3, 0.3f}), v.eye);
  occ.Finish();
  EXPECT_FALSE(occ.Hidden(kLo, kHi, BoxAt({0, 1, 14}, {1, 1, 1})));
  // Every pixel the wall marks lies wholly inside its picture: its depth is that of the wall (never the far
  // value of 1 inside, never a marked pixel outside the wall's screen rectangle).
  occ.Begin(v.viewProj, 16.0f / 9.0f, 64);
  occ.AddBox(kLo, kHi, BoxAt({0, 1.5f, 10}, {6, 3, 0.3f}), v.eye);
  occ.Finish();
  int marked = 0;
  for (int y = 0; y < occ.height(); ++y)
    for (int x = 0; x < occ.width(); ++x)
      if (occ.DepthAt(x, y) < 1.0f) {
        ++marked;
        const float ndcX = (x + 0.5f) / occ.width() * 2 - 1, ndcY = (y + 0.5f) / occ.height() * 2 - 1;
        // The wall spans x ±3 m, y 0..3 m at 9.85 m: its projection, with a pixel's slack.
        const Vec4 left = v.viewProj * Vec4(-3, 0, 9.85f, 1), right = v.viewProj * Vec4(3, 3, 9.85f, 1);
        const float slackX = 2.0f / occ.width(), slackY = 2.0f / occ.height();
        EXPECT_LE(ndcX, std::max(left.x / left.w, right.x / right.w) + slackX);
        EXPECT_GE(ndcX, std::min(left.x / left.w, right.x / right.w) - slackX);
        EXPECT_LE(ndcY, right.y / right.w + slackY);
        EXPECT_GE(ndcY, left.y / left.w - slackY);
      }
  EXPECT_GT(marked, 50);
}

TEST(OcclusionTest, OnlyClosedBoxesCountAsFillingTheirBounds) {
  MeshBuilder box;
  box.Box({0, 0, 0}, {1, 2, 3}, {1, 1, 1, 1});
  EXPECT_TRUE(box.Build("box")->fillsBounds());
  MeshBuilder two;  // two boxes side by side with a gap: their bounds are not filled
  two.Box({-1, 0, 0}, {1, 1, 1}, {1, 1, 1, 1});
  two.Box({1, 0, 0}, {1, 1, 1}, {1, 1, 1, 1});
  EXPECT_FALSE(two.Build("two boxes")->fillsBounds());
  MeshBuilder round;
  round.Cylinder({0, 0, 0}, {0, 2, 0}, 0.5f, 0.5f, {1, 1, 1, 1}, 12);
  EXPECT_FALSE(round.Build("cylinder")->fillsBounds());
}

}  // namespace
}  // namespace k9
