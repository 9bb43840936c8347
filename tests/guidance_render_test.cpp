// The looks of the dog's guidance on SDL's offscreen driver: a mesh that glows through walls shows faintly
// where a wall hides it and nowhere else, the scent trail's paw prints fade with their alpha, the minimap draws
// the route inside its disc and its picture only while it is shown, and the arrow seen from behind and above
// shows a yellow face with a dark rim.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/window.h"
#include "art/visual_bridge.h"
#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"
#include "platform/ui/minimap.h"
#include "platform/ui/ui.h"
#include "platform/ui/widgets.h"

namespace k9 {
namespace {

struct Rgb {
  int r, g, b;
};

class GuidanceRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    WindowOptions options;
    options.offscreen = true;
    window_ = Window::Open("guidance render test", &error, options);
    ASSERT_NE(window_, nullptr) << "no offscreen GL surface: " << error;
    renderer_ = Renderer::Create(&engine_, window_->drawableWidth(), window_->drawableHeight(), &error);
    ASSERT_NE(renderer_, nullptr) << error;
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetLocalRotation(EulerDegrees(50, -40, 0));
    sun->AddComponent<DirectionalLight>();
    MeshBuilder ground;
    ground.Plane({0, 0, 0}, {60, 60}, {0.8f, 0.8f, 0.8f, 1});
    GameObject::Create("Ground")->AddComponent<MeshRenderer>(ground.Build("ground"), Material{});
  }

  Camera* MakeCamera(Vec3 at, Vec3 lookAt) {
    GameObject* cam = GameObject::Create("Camera");
    cam->transform().SetLocalPosition(at);
    cam->transform().LookAt(lookAt);
    camera_ = cam->AddComponent<Camera>();
    return camera_;
  }

  // A box of `size` at `center` in `color`, solid and lit.
  MeshRenderer* Box(const char* name, Vec3 center, Vec3 size, Vec4 color) {
    MeshBuilder mb;
    mb.Box({0, 0, 0}, size, color);
    GameObject* go = GameObject::Create(name);
    go->transform().SetLocalPosition(center);
    return go->AddComponent<MeshRenderer>(mb.Build(name), Material{});
  }

  void Frame() {
    engine_.RunFrames(1);
    ASSERT_TRUE(renderer_->ReadPixels(px_, w_, h_));
  }

  Rgb At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)) * 4;
    return {px_[i], px_[i + 1], px_[i + 2]};
  }
  // The pixel where the world point shows.
  Rgb AtWorld(Vec3 world) const {
    Vec4 clip = camera_->ProjectionMatrix(static_cast<float>(w_) / static_cast<float>(h_)) * camera_->ViewMatrix() *
                Vec4(world, 1);
    const int x = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(w_));
    const int y = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * static_cast<float>(h_));
    return At(x, y);
  }
  static int Diff(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

  Engine engine_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
  Camera* camera_ = nullptr;
  std::vector<uint8_t> px_;
  int w_ = 0, h_ = 0;
};

TEST_F(GuidanceRenderTest, AGlowingMeshShowsThroughTheWallThatHidesItAndOnlyThere) {
  MakeCamera({0, 1.5f, -8}, {0, 1.0f, 0});
  // A grey wall hides the middle of a red box behind it; the box's right end sticks out beside the wall.
  Box("Wall", {-1.0f, 1.5f, 0}, {4.0f, 3.0f, 0.3f}, {0.6f, 0.6f, 0.62f, 1});
  MeshRenderer* target = Box("Target", {0.5f, 0.8f, 3.0f}, {3.0f, 1.6f, 1.0f}, {0.9f, 0.1f, 0.1f, 1});
  target->glowColor = {0.2f, 1.0f, 0.6f, 0.5f};
  const Vec3 hidden{-0.4f, 0.8f, 2.5f}, seen{1.7f, 0.8f, 2.5f}, wallOnly{-2.5f, 2.6f, -0.15f};
  // The world with every mesh drawn, glow off and on, with and without occlusion culling (which may leave the
  // hidden box out of the main pass).
  for (bool culling : {true, false}) {
    SCOPED_TRACE(culling ? "occlusion culling on" : "occlusion culling off");
    renderer_->SetOcclusionCulling(culling);
    target->glowThroughWalls = false;
    Frame();
    const Rgb wallPlain = AtWorld(hidden), boxPlain = AtWorld(seen), wallElsewhere = AtWorld(wallOnly);
    EXPECT_GT(boxPlain.r, boxPlain.g + 60) << "the box's end beside the wall is red";
    EXPECT_LT(std::abs(wallPlain.r - wallPlain.g), 20) << "the wall hides the box";
    target->glowThroughWalls = true;
    Frame();
    const Rgb wallGlow = AtWorld(hidden);
    EXPECT_GT(wallGlow.g, wallPlain.g + 25) << "no glow over the wall where the box is behind it";
    EXPECT_LT(wallGlow.r, wallPlain.r) << "the glow is its own colour, over the wall's";
    EXPECT_GT(wallGlow.r, 40) << "the glow is faint: the wall still shows through it";
    EXPECT_LT(Diff(AtWorld(seen), boxPlain), 6) << "where the box is in view it is drawn as it is";
    EXPECT_LT(Diff(AtWorld(wallOnly), wallElsewhere), 6) << "where nothing is behind the wall, no glow";
  }
}

TEST_F(GuidanceRenderTest, ScentPrintsGlowOnTheFloorAsStrongAsTheirAlpha) {
  MakeCamera({0, 3.0f, -4}, {0, 0, 1});
  GameObject* holder = GameObject::Create("Trail");
  GameObject* print = art::BuildScentPrint(&holder->transform());
  ASSERT_NE(print, nullptr);
  print->transform().SetPosition({0, 0, 1});
  print->transform().SetLocalScale(Vec3(3.0f));  // large enough to sample its heel pad
  const Vec3 heel{0, 0.05f, 1 - 0.04f * 3};
  int greens[3] = {};
  const float alphas[3] = {0.0f, 0.5f, 1.0f};
  for (int i = 0; i < 3; ++i) {
    art::SetScentPrintAlpha(*print, alphas[i]);
    Frame();
    const Rgb c = AtWorld(heel);
    greens[i] = c.g - c.r;
  }
  EXPECT_LT(std::abs(greens[0]), 8) << "alpha 0: the floor only";
  EXPECT_GT(greens[1], greens[0] + 20);
  EXPECT_GT(greens[2], greens[1] + 20) << "alpha 1 shows more than alpha 0.5";
}

// A 300 x 300 map centred at (400, 360) on a canvas (bottom-left anchor, y up), 30 m to its rim.
Minimap* MapOnCanvas() {
  GameObject* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<Canvas>();
  GameObject* mapObject = GameObject::Create("Map", &canvas->transform());
  auto* e = mapObject->AddComponent<UIElement>();
  e->anchorMin = e->anchorMax = {0, 0};
  e->size = {300, 300};
  mapObject->transform().SetLocalPosition(Vec3(400, 360, 0));
  Minimap* map = mapObject->AddComponent<Minimap>();
  map->worldRadius = 30;
  return map;
}

TEST_F(GuidanceRenderTest, TheMinimapDrawsTheRouteInsideItsDisc) {
  MakeCamera({0, 3.0f, -6}, {0, 0, 0});
  UISystem ui(engine_);
  UI::SetScreenSize(1280, 720);
  Minimap* map = MapOnCanvas();
  map->rotateWithPlayer = false;
  GameObject* player = GameObject::Create("Player");
  map->SetPlayer(&player->transform());
  // 15 m north (half the radius, 75 canvas units up), then 60 m east: the second leg leaves the disc.
  const std::vector<Vec3> route = {{0, 0, 0}, {0, 0, 15}, {60, 0, 15}};
  const Vec2 north{400, 720 - 360 - 40}, east{400 + 60, 720 - 360 - 75}, outside{400 + 200, 720 - 360 - 75};
  auto mint = [](Rgb c) { return c.g > 200 && c.g > c.r + 60 && c.b > 130; };
  Frame();
  EXPECT_FALSE(mint(At(static_cast<int>(north.x), static_cast<int>(north.y)))) << "a line with no route";
  map->SetRoute(route);
  Frame();
  EXPECT_TRUE(mint(At(static_cast<int>(north.x), static_cast<int>(north.y)))) << "the first leg, north";
  EXPECT_TRUE(mint(At(static_cast<int>(east.x), static_cast<int>(east.y)))) << "the second leg, east";
  EXPECT_FALSE(mint(At(static_cast<int>(outside.x), static_cast<int>(outside.y)))) << "drawn outside the disc";
  map->ClearRoute();
  Frame();
  EXPECT_FALSE(mint(At(static_cast<int>(east.x), static_cast<int>(east.y))));
}

// The minimap's picture costs a camera's worth of drawing every few frames: it is drawn only while the
// interface shows the map, again at once when the map comes back, and never from a view whose place is not a
// number (the element holding it shrunk to nothing: such a view culls nothing).
TEST_F(GuidanceRenderTest, TheMinimapPictureIsDrawnOnlyWhileTheMapShowsAndFromAPlace) {
  MakeCamera({0, 3.0f, -6}, {0, 0, 0});
  UISystem ui(engine_);
  UI::SetScreenSize(1280, 720);
  Minimap* map = MapOnCanvas();
  GameObject* player = GameObject::Create("Player");
  map->SetPlayer(&player->transform());
  Box("Crate", {2, 0.5f, 2}, {1, 1, 1}, {0.6f, 0.4f, 0.2f, 1});
  // Of `frames` more frames, those that drew the picture.
  auto Pictures = [&](int frames) {
    int drawn = 0;
    for (int i = 0; i < frames; ++i) {
      engine_.RunFrames(1);
      drawn += renderer_->stats().passTriangles[RenderStats::kTextures] > 0 ? 1 : 0;
    }
    return drawn;
  };
  EXPECT_EQ(Pictures(9), 3) << "shown: every third frame";
  // The map off (the holder and its camera stay on, as when a panel covers the map).
  map->SetEnabled(false);
  Pictures(3);  // the frames just after it hides may still draw one
  EXPECT_EQ(Pictures(9), 0) << "hidden: none";
  map->SetEnabled(true);
  EXPECT_EQ(Pictures(2), 1) << "shown again: a picture at once, not a third of the time later";
  // Shrunk to nothing on the frame a picture is due (two after the last): the map is not shown from then on,
  // but that frame still counts it as shown, and its view's place is not a number.
  for (int i = 0; i < 3 && Pictures(1) == 0; ++i) {
  }
  EXPECT_EQ(Pictures(2), 0);
  map->transform()->SetLocalScale(Vec3(0));
  EXPECT_EQ(Pictures(6), 0) << "no place to draw from";
  map->transform()->SetLocalScale(Vec3(1));
  EXPECT_GT(Pictures(3), 0);
}

TEST_F(GuidanceRenderTest, TheArrowSeenFromBehindAndAboveShowsAYellowFaceWithADarkRim) {
  // As the follow camera sees it: 6 m behind and 3 m above the dog, the arrow 1.3 m over the dog, pointing away.
  MakeCamera({0, 3.0f, -6}, {0, 0.8f, 0});
  GameObject* arrow = GameObject::Create("Arrow");
  arrow->transform().SetLocalPosition(Vec3(0, 1.3f, 0));
  ASSERT_NE(art::BuildVisual(*arrow, "Arrow", {0.9f, 0.2f, 0.8f}, {1, 0.82f, 0, 1}), nullptr);
  Frame();
  int yellow = 0, dark = 0, top = h_, bottom = 0, left = w_, right = 0;
  for (int y = 0; y < h_; y += 2)
    for (int x = 0; x < w_; x += 2) {
      const Rgb c = At(x, y);
      const bool isYellow = c.r > 180 && c.g > 140 && c.b < 110;
      const bool isDark = c.r < 80 && c.g < 70 && c.b < 60;
      yellow += isYellow;
      dark += isDark;
      if (isYellow) {
        top = std::min(top, y), bottom = std::max(bottom, y);
        left = std::min(left, x), right = std::max(right, x);
      }
    }
  EXPECT_GT(yellow, 400) << "the face is not seen: the arrow shows its edge";
  EXPECT_GT(dark, yellow / 20) << "no dark rim round it";
  // Its point: the yellow narrows toward the top of the picture (away from the camera).
  ASSERT_GT(bottom, top + 8);
  auto widthAt = [&](int y) {
    int l = w_, r = 0;
    for (int x = left; x <= right; ++x) {
      const Rgb c = At(x, y);
      if (c.r > 180 && c.g > 140 && c.b < 110) l = std::min(l, x), r = std::max(r, x);
    }
    return r >= l ? r - l : 0;
  };
  const int span = bottom - top;
  EXPECT_LT(widthAt(top + span / 8), widthAt(top + span * 5 / 8)) << "no point toward where it leads";
}

}  // namespace
}  // namespace k9
