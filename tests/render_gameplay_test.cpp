// The mission scene drawn offscreen (SDL's offscreen driver, EGL on Mesa): the airport, the dog and the
// interface appear in the opening shot and in play, every Visual of the scene gets a look that fits its box,
// and a headless run without a renderer builds no drawables at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/window.h"
#include "mission/bot.h"
#include "mission/visual.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/minimap.h"
#include "platform/render/renderer.h"
#include "support/mission_world.h"

namespace k9 {
namespace {

// Share of the sampled pixels of the frame's middle third that look like sky (clearly blue), and how many
// distinct colours (5 bits a channel) the whole frame has.
struct FrameLook {
  float skyShare = 1;
  size_t colours = 0;
};

FrameLook Look(const std::vector<uint8_t>& px, int w, int h) {
  FrameLook out;
  int sky = 0, n = 0;
  std::vector<uint32_t> seen;
  for (int y = 0; y < h; y += 8)
    for (int x = 0; x < w; x += 8) {
      const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
      const int r = px[i], g = px[i + 1], b = px[i + 2];
      const uint32_t key = static_cast<uint32_t>(r / 8 << 10 | g / 8 << 5 | b / 8);
      if (std::find(seen.begin(), seen.end(), key) == seen.end()) seen.push_back(key);
      if (y > h / 3 && y < 2 * h / 3 && x > w / 3 && x < 2 * w / 3) {
        ++n;
        sky += b > r + 25 && b > g + 5 && b > 150;
      }
    }
  out.skyShare = n ? static_cast<float>(sky) / static_cast<float>(n) : 1.0f;
  out.colours = seen.size();
  return out;
}

std::vector<Visual*> Visuals() { return FindObjectsOfType<Visual>(true); }

class RenderGamePlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    WindowOptions options;
    options.offscreen = true;
    window_ = Window::Open("gameplay render test", &error, options);
    ASSERT_NE(window_, nullptr) << "no offscreen GL surface: " << error;
    world_ = std::make_unique<test::MissionWorld>();
    renderer_ = Renderer::Create(&world_->engine(), window_->drawableWidth(), window_->drawableHeight(), &error);
    ASSERT_NE(renderer_, nullptr) << error;
    renderer_->SetQualityLevel(0);  // the lowest resolution scale: the same scene, fewer pixels to shade
  }
  void TearDown() override {
    renderer_.reset();
    world_.reset();
    window_.reset();
  }
  std::unique_ptr<Window> window_;
  std::unique_ptr<test::MissionWorld> world_;
  std::unique_ptr<Renderer> renderer_;
};

TEST_F(RenderGamePlayTest, TheOpeningAndThePlayShowTheAirportNotTheSky) {
  // Mission 4 opens over the check-in hall; mission 1 plays in the hall, mission 5 in the cabin (after the
  // swap at 5 s and the fade-out to 6 s).
  struct Case {
    int mission;
    double at;  // game seconds after the scene starts
  };
  for (Case c : {Case{4, 1.5}, Case{1, 6.5}, Case{5, 6.5}}) {
    SCOPED_TRACE("mission " + std::to_string(c.mission) + " at " + std::to_string(c.at) + " s");
    world_->Start(c.mission, 1);
    renderer_->SetSuspended(true);  // the way there needs no pictures: the last few frames are drawn
    world_->engine().RunFor(c.at - 0.1);
    renderer_->SetSuspended(false);
    world_->engine().RunFor(0.1);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer_->ReadPixels(px, w, h));
    FrameLook look = Look(px, w, h);
    EXPECT_LT(look.skyShare, 0.1f) << "the middle of the frame is sky";
    EXPECT_GT(look.colours, 60u) << "too few colours for a lit airport";
    ASSERT_NE(Camera::Main(), nullptr);
    EXPECT_GT(renderer_->stats().objects, 40) << "the world's geometry is not drawn";
  }
}

// The land drawn round the terminal lies under the play area's floors wherever the two meet (the grass under the
// whole site, the concrete stand under the cabin): a ground above a floor would cover it, carpet and all.
TEST_F(RenderGamePlayTest, TheLandRoundTheTerminalLiesUnderThePlayAreasFloors) {
  world_->Start(5, 1);
  world_->engine().RunFrames(2);
  struct Aabb {
    Vec3 lo, hi;
  };
  auto WorldBox = [](const Mat4& m, Vec3 a, Vec3 b) {
    Aabb box{Vec3(1e9f), Vec3(-1e9f)};
    for (int k = 0; k < 8; ++k) {
      const Vec3 w = Vec3(m * Vec4((k & 1) ? b.x : a.x, (k & 2) ? b.y : a.y, (k & 4) ? b.z : a.z, 1));
      box.lo = glm::min(box.lo, w);
      box.hi = glm::max(box.hi, w);
    }
    return box;
  };
  std::vector<std::pair<std::string, Aabb>> floors;
  for (Visual* v : Visuals()) {
    if (v->kind.size() < 5 || !v->kind.ends_with("Floor")) continue;
    const Mat4 m = v->transform()->localToWorldMatrix();
    floors.push_back({v->gameObject()->name, WorldBox(m, -v->size * 0.5f, v->size * 0.5f)});
  }
  ASSERT_GE(floors.size(), 8u);
  int grounds = 0;
  for (MeshRenderer* r : MeshRenderer::All()) {
    if (!r->mesh || r->gameObject()->name != "Ground") continue;
    ++grounds;
    const Aabb g = WorldBox(r->transform()->localToWorldMatrix(), r->mesh->boundsMin(), r->mesh->boundsMax());
    for (const auto& [name, f] : floors) {
      const bool overlaps =
          g.lo.x < f.hi.x - 0.01f && g.hi.x > f.lo.x + 0.01f && g.lo.z < f.hi.z - 0.01f && g.hi.z > f.lo.z + 0.01f;
      if (overlaps) {
        EXPECT_LT(g.hi.y, f.hi.y - 0.005f) << "a ground over " << name << " at x " << g.lo.x << ".." << g.hi.x << ", z "
                                           << g.lo.z << ".." << g.hi.z << ", its top at " << g.hi.y;
      }
    }
  }
  EXPECT_GT(grounds, 5);
}

TEST_F(RenderGamePlayTest, EveryVisualHasALookThatFitsItsBox) {
  world_->Start(3, 1);
  world_->engine().RunFrames(2);
  int checked = 0;
  for (Visual* v : Visuals()) {
    if (!v->gameObject()->activeInHierarchy()) continue;
    SCOPED_TRACE(v->gameObject()->name + " (" + v->kind + ")");
    ASSERT_NE(v->look(), nullptr);
    // The drawn parts' world bounds, against the object's box (dogs and people keep their own size).
    Vec3 lo(1e9f), hi(-1e9f);
    int parts = 0;
    for (MeshRenderer* r : MeshRenderer::All()) {
      Transform* t = r->transform();
      bool under = false;
      for (Transform* p = t; p; p = p->parent()) under = under || p == &v->look()->transform();
      if (!under || !r->mesh) continue;
      ++parts;
      const Mat4 m = t->localToWorldMatrix();
      for (int k = 0; k < 8; ++k) {
        Vec3 c((k & 1) ? r->mesh->boundsMax().x : r->mesh->boundsMin().x,
               (k & 2) ? r->mesh->boundsMax().y : r->mesh->boundsMin().y,
               (k & 4) ? r->mesh->boundsMax().z : r->mesh->boundsMin().z);
        Vec3 wpt = Vec3(m * Vec4(c, 1));
        lo = glm::min(lo, wpt);
        hi = glm::max(hi, wpt);
      }
    }
    if (v->kind == "Body") {  // a solid part of a model drawn by another object
      EXPECT_EQ(parts, 0);
      continue;
    }
    ASSERT_GT(parts, 0) << "nothing drawn";
    const Vec3 drawn = hi - lo;
    const Vec3 box = v->size;
    const bool character = v->kind.rfind("Dog", 0) == 0 || v->kind == "Criminal" || v->kind == "Officer" ||
                           v->kind == "Traveller" || v->kind == "Hijacker";
    if (character) {
      EXPECT_GT(drawn.y, 0.5f);
      EXPECT_LT(drawn.y, 2.2f);
      continue;
    }
    if (v->kind == "Bag" && v->gameObject()->tag == "Bag") {
      // The bag left for the dog stands as tall as a cabin case whatever its box, its beacon ring round it.
      EXPECT_GT(drawn.y, 0.7f);
      EXPECT_LT(drawn.y, 1.0f);
      EXPECT_GT(std::min(drawn.x, drawn.z), std::max(box.x, box.z) * 2.0f) << "the ring round it";
      EXPECT_LT(std::max(drawn.x, drawn.z), 2.2f);
      continue;
    }
    if (v->kind == "Grounds") {  // the land round the terminal, in the scene's coordinates, to the horizon
      EXPECT_GT(std::min(drawn.x, drawn.z), 1000.0f);
      continue;
    }
    if (v->kind == "AirlinerHull") {  // round the cabin's box: wings out to the sides, nose and tail past its ends
      EXPECT_GT(drawn.x, box.x * 3.0f);
      EXPECT_GT(drawn.z, box.z * 1.2f);
      EXPECT_LT(drawn.z, box.z * 1.6f);
      continue;
    }
    // Neither giant nor tiny: the height within 40 % of the box's, the footprint's long side within 40 %
    // (the airliner's wings and tail reach out of its fuselage box, the cafe's parasols over its counter block).
    const float wide = v->kind == "Airliner" || v->kind == "Cafe" ? 2.5f : 1.5f;
    EXPECT_GT(drawn.y, box.y * 0.6f);
    EXPECT_LT(drawn.y, box.y * wide);
    const float along = std::max(drawn.x, drawn.z), boxAlong = std::max(box.x, box.z);
    EXPECT_GT(along, boxAlong * 0.6f);
    EXPECT_LT(along, boxAlong * wide);
    ++checked;
  }
  EXPECT_GT(checked, 100);
}

// Occlusion culling leaves out only what cannot be seen. Each frame is drawn with culling; then the meshes it
// left out are painted plain magenta and the same frame is drawn without culling: no magenta may show. (A
// plain comparison of the two pictures would also catch walls that touch another face in the same plane, whose
// winner changes with the drawing order.)
TEST_F(RenderGamePlayTest, OnlyMeshesWhollyBehindWallsAreLeftOut) {
  renderer_->SetQualityLevel(1);
  // The bot's chase along the gates (6), the check-in hall (1) and the landside chase past the street doors (15).
  struct Case {
    int mission;
    std::vector<double> at;
  };
  const Case cases[] = {{6, {7.5, 9.0, 10.5}}, {1, {14.0}}, {15, {12.0, 20.0}}};
  int occludedFrames = 0, frames = 0;
  for (const Case& c : cases) {
    world_->Start(c.mission, 1);
    MissionBot bot(world_->engine());
    double now = 0;
    for (double at : c.at) {
      SCOPED_TRACE("mission " + std::to_string(c.mission) + " at " + std::to_string(at) + " s");
      renderer_->SetSuspended(true);  // the way there needs no pictures
      world_->engine().RunFor(at - now);
      renderer_->SetSuspended(false);
      now = at;
      ++frames;
      std::vector<uint8_t> culled, full;
      int w = 0, h = 0;
      renderer_->SetOcclusionCulling(true);
      renderer_->RenderFrame();
      ASSERT_TRUE(renderer_->ReadPixels(culled, w, h));
      const RenderStats withCulling = renderer_->stats();
      std::vector<std::pair<MeshRenderer*, Material>> painted;
      for (const MeshRenderer* r : renderer_->occludedLastFrame()) {
        auto* m = const_cast<MeshRenderer*>(r);
        painted.emplace_back(m, m->material);
        Material magenta;
        magenta.color = {1, 0, 1, 1};
        magenta.unlit = true;
        m->material = magenta;
      }
      // The minimap's top-down view sees what walls hide from the camera: it keeps its picture of the first draw.
      if (MinimapCamera* map = MinimapCamera::Instance()) map->SetEnabled(false);
      renderer_->SetOcclusionCulling(false);
      renderer_->RenderFrame();
      ASSERT_TRUE(renderer_->ReadPixels(full, w, h));
      const RenderStats without = renderer_->stats();
      for (auto& [r, m] : painted) r->material = m;
      EXPECT_EQ(without.occluded, 0);
      EXPECT_EQ(withCulling.objects + withCulling.occluded, without.objects);
      EXPECT_EQ(static_cast<int>(painted.size()), withCulling.occluded);
      if (withCulling.occluded > 0) {
        ++occludedFrames;
        auto World = [](const RenderStats& st) {
          return st.passTriangles[RenderStats::kOpaque] + st.passTriangles[RenderStats::kTransparent];
        };
        EXPECT_LT(World(withCulling), World(without));
      }
      int shows = 0;
      for (size_t i = 0; i < full.size(); i += 4) {
        const int r = full[i], g = full[i + 1], b = full[i + 2];
        const int change =
            std::max({std::abs(r - culled[i]), std::abs(g - culled[i + 1]), std::abs(b - culled[i + 2])});
        shows += change > 40 && g + 30 < std::min(r, b);
      }
      EXPECT_EQ(shows, 0) << "pixels of meshes left out as hidden";
    }
  }
  EXPECT_GE(occludedFrames * 2, frames) << "walls hid something in fewer than half the views";
  renderer_->SetOcclusionCulling(true);
}

TEST(GamePlayHeadlessTest, WithoutARendererNoVisualBuildsADrawable) {
  test::MissionWorld world;
  world.Start(1, 1);
  world.engine().RunFor(6.5);
  ASSERT_EQ(Renderer::Current(), nullptr);
  int visuals = 0;
  for (Visual* v : Visuals()) {
    ++visuals;
    EXPECT_EQ(v->look(), nullptr) << v->gameObject()->name;
  }
  EXPECT_GT(visuals, 100);
  EXPECT_TRUE(MeshRenderer::All().empty());
}

}  // namespace
}  // namespace k9
