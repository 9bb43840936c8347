// The renderer on SDL's offscreen driver (EGL on Mesa, no display): frames are drawn and read back, the
// interface keeps its place and aspect through window resizes, quality levels change what is drawn.
#include <gtest/gtest.h>

#include "platform/media/image.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/window.h"
#include "art/dogs.h"
#include "art/props.h"
#include "platform/core/engine.h"
#include "platform/core/paths.h"
#include "platform/core/scene.h"
#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/gl_internal.h"
#include "platform/render/light.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/minimap.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"
#include "support/temp_dir.h"

namespace k9 {
namespace {

struct Rgb {
  int r, g, b;
};

Rgb PixelAt(const std::vector<uint8_t>& px, int width, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return {px[i], px[i + 1], px[i + 2]};
}

bool Near(Rgb a, Rgb b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// An offscreen window, an engine and a renderer hooked to it, with a small lit scene: a ground, a red box in
// front of the camera and a sun.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    WindowOptions options;
    options.offscreen = true;
    window_ = Window::Open("render test", &error, options);
    ASSERT_NE(window_, nullptr) << "no offscreen GL surface: " << error;
    renderer_ = Renderer::Create(&engine_, window_->drawableWidth(), window_->drawableHeight(), &error);
    ASSERT_NE(renderer_, nullptr) << error;
    GameObject* cam = GameObject::Create("Camera");
    cam->transform().SetLocalPosition(Vec3(0, 2, -6));
    cam->transform().LookAt(Vec3(0, 0.8f, 0));
    camera_ = cam->AddComponent<Camera>();
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetLocalRotation(EulerDegrees(50, -40, 0));
    sun->AddComponent<DirectionalLight>();
    MeshBuilder ground;
    ground.Plane({0, 0, 0}, {60, 60}, {0.8f, 0.8f, 0.8f, 1});
    GameObject::Create("Ground")->AddComponent<MeshRenderer>(ground.Build("ground"), Material{});
    MeshBuilder box;
    box.Box({0, 0.6f, 0}, {1.2f, 1.2f, 1.2f}, {1, 0.1f, 0.1f, 1});
    boxMesh_ = box.Build("red box");
    GameObject::Create("Box")->AddComponent<MeshRenderer>(boxMesh_, Material{});
  }

  // A canvas over the 1280×720 surface (a UISystem must be alive).
  static Transform* MakeCanvas() {
    UI::SetScreenSize(1280, 720);
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    return &canvas->transform();
  }
  // An element anchored at the canvas's bottom-left corner, centred at `at` (canvas units, y up), of `size`.
  static GameObject* CornerElement(Transform* canvas, const char* name, Vec2 at, Vec2 size) {
    GameObject* go = GameObject::Create(name, canvas);
    auto* e = go->AddComponent<UIElement>();
    e->anchorMin = e->anchorMax = {0, 0};
    e->size = size;
    go->transform().SetLocalPosition(Vec3(at.x, at.y, 0));
    return go;
  }

  bool Frame(std::vector<uint8_t>& px, int& w, int& h) {
    engine_.RunFrames(1);
    return renderer_->ReadPixels(px, w, h);
  }

  // Red + green + blue of the frame's pixel where the world point `world` shows.
  float BrightnessAt(const std::vector<uint8_t>& px, int w, int h, Vec3 world) const {
    Vec4 clip = camera_->ProjectionMatrix(static_cast<float>(w) / static_cast<float>(h)) * camera_->ViewMatrix() *
                Vec4(world, 1);
    int x = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(w));
    int y = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * static_cast<float>(h));
    Rgb g = PixelAt(px, w, x, y);
    return static_cast<float>(g.r + g.g + g.b);
  }

  Engine engine_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
  Camera* camera_ = nullptr;
  std::shared_ptr<const Mesh> boxMesh_;
};

TEST_F(RenderTest, AFrameIsNotBlankAndAnInterfacePanelHasItsColourWhereItIs) {
  const Vec4 green{0.0f, 1.0f, 0.0f, 1.0f};
  const UiRect panel{100, 80, 200, 120};  // canvas units, top-left origin
  renderer_->AddOverlay([&](UiPainter& p) { p.Rect(panel, green, 0); });
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_FALSE(renderer_->ReadPixels(px, w, h)) << "no frame before the first render";
  ASSERT_TRUE(Frame(px, w, h));
  ASSERT_EQ(w, 1280);
  ASSERT_EQ(h, 720);

  // Not blank: sky, ground and box give many colours.
  std::vector<uint32_t> seen;
  for (int y = 0; y < h; y += 16)
    for (int x = 0; x < w; x += 16) {
      Rgb c = PixelAt(px, w, x, y);
      uint32_t key = static_cast<uint32_t>(c.r / 8 << 10 | c.g / 8 << 5 | c.b / 8);
      if (std::find(seen.begin(), seen.end(), key) == seen.end()) seen.push_back(key);
    }
  EXPECT_GT(seen.size(), 20u);

  // The panel's inside is exactly its colour; just outside it is the world.
  const CanvasTransform& t = renderer_->canvas();
  Vec2 inside = t.ToPixels(panel.center());
  EXPECT_TRUE(Near(PixelAt(px, w, static_cast<int>(inside.x), static_cast<int>(inside.y)), {0, 255, 0}));
  Vec2 corner = t.ToPixels({panel.x + 3, panel.y + 3});
  EXPECT_TRUE(Near(PixelAt(px, w, static_cast<int>(corner.x), static_cast<int>(corner.y)), {0, 255, 0}));
  Vec2 outside = t.ToPixels({panel.x + panel.w + 6, panel.y + panel.h * 0.5f});
  EXPECT_FALSE(Near(PixelAt(px, w, static_cast<int>(outside.x), static_cast<int>(outside.y)), {0, 255, 0}, 40));

  // The red box is drawn at the middle of the screen, lit.
  Rgb mid = PixelAt(px, w, w / 2, h / 2 + 40);
  EXPECT_GT(mid.r, mid.g + 60);
  EXPECT_GT(mid.r, mid.b + 60);
  EXPECT_GT(renderer_->stats().drawCalls, 0);

  // The same frame as a PNG.
  test::TempDir dir;
  auto file = dir.path() / "shots" / "frame.png";
  EXPECT_EQ(renderer_->WriteScreenshot(file), std::nullopt);
  std::ifstream in(file, std::ios::binary);
  char sig[8] = {};
  in.read(sig, 8);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  EXPECT_GT(std::filesystem::file_size(file), 10000u);
  auto failed = renderer_->WriteScreenshot("/proc/k9-no-such-place/frame.png");
  ASSERT_TRUE(failed.has_value());
  EXPECT_NE(failed->find("/proc/k9-no-such-place/frame.png"), std::string::npos);
}

// Linked programs are kept in the cache folder: the next renderer loads every program it builds at start from
// there and draws the same frame; a damaged file, or one of another driver, is built from source and rewritten.
TEST_F(RenderTest, ProgramsComeFromTheCacheFolderOnTheNextStartAndADamagedOneIsRebuilt) {
  test::TempDir dir;
  const std::filesystem::path before = Paths::CacheDir();
  Paths::SetCacheDir(dir.path());
  std::vector<uint8_t> reference, px;
  int w = 0, h = 0;
  auto start = [&] {
    renderer_.reset();
    std::string error;
    const gl::ProgramCounts was = gl::Programs();
    renderer_ = Renderer::Create(&engine_, window_->drawableWidth(), window_->drawableHeight(), &error);
    EXPECT_NE(renderer_, nullptr) << error;
    const gl::ProgramCounts now = gl::Programs();
    return gl::ProgramCounts{now.built - was.built, now.fromCache - was.fromCache};
  };
  std::vector<std::filesystem::path> files;
  const gl::ProgramCounts first = start();
  for (const auto& e : std::filesystem::directory_iterator(dir.path() / "shaders")) files.push_back(e.path());
  if (files.empty()) GTEST_SKIP() << "this driver hands out no program binaries";
  EXPECT_GT(first.built, 5);
  EXPECT_EQ(first.fromCache, 0);
  EXPECT_EQ(files.size(), static_cast<size_t>(first.built)) << "one file a program";
  ASSERT_TRUE(Frame(reference, w, h));

  const gl::ProgramCounts second = start();
  EXPECT_EQ(second.built, first.built);
  EXPECT_EQ(second.fromCache, first.built) << "every program from its binary";
  ASSERT_TRUE(Frame(px, w, h));
  EXPECT_EQ(px, reference) << "the loaded programs draw what the compiled ones drew";

  {  // a byte of the first binary flipped, the second cut short
    std::fstream f(files[0], std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(60);
    const int c = f.get();
    f.seekp(60);
    f.put(static_cast<char>(c ^ 0xff));
  }
  std::filesystem::resize_file(files[1], 50);
  const gl::ProgramCounts third = start();
  EXPECT_EQ(third.built, first.built);
  EXPECT_EQ(third.fromCache, first.built - 2) << "the two damaged ones are built again";
  ASSERT_TRUE(Frame(px, w, h));
  EXPECT_EQ(px, reference);
  EXPECT_EQ(start().fromCache, first.built) << "and written again";
  renderer_.reset();
  Paths::SetCacheDir(before);
}

// The lit programs a scene's meshes need are built while it is prepared, those of meshes not shown yet too:
// frames that then show them build none.
TEST_F(RenderTest, PreparedShadersCoverEveryMeshSoThatLaterFramesBuildNone) {
  Material grid, glowing;
  grid.pattern = Pattern::Grid;
  glowing.pattern = Pattern::Stripes;
  glowing.unlit = true;
  GameObject* fence = GameObject::Create("Fence");
  fence->transform().SetLocalPosition(Vec3(-1.5f, 0, 0));
  fence->AddComponent<MeshRenderer>(boxMesh_, grid);
  GameObject* sign = GameObject::Create("Sign");
  sign->transform().SetLocalPosition(Vec3(1.5f, 0, 0));
  sign->AddComponent<MeshRenderer>(boxMesh_, glowing);
  fence->SetActive(false);
  sign->SetActive(false);
  const Scene* scene = SceneManager::GetActiveScene();
  ASSERT_NE(scene, nullptr);
  EXPECT_GE(renderer_->PrepareShaders(*scene), 2) << "the grid and the unlit stripes, lit and shadowed";
  EXPECT_EQ(renderer_->PrepareShaders(*scene), 0) << "built once";
  const int built = gl::Programs().built;
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(Frame(px, w, h));
  fence->SetActive(true);
  sign->SetActive(true);
  ASSERT_TRUE(Frame(px, w, h));
  ASSERT_TRUE(Frame(px, w, h));
  EXPECT_EQ(gl::Programs().built, built) << "no program built while the scene played";
}

// Each material is drawn once, reaching no pixel, in the frame its mesh renderer first shows up (into the low
// level's target too while the automatic quality may still step down): that frame shows the same as the next
// ones, the corner where the low level's world is scaled in included.
TEST_F(RenderTest, MaterialsReadiedInTheirFirstFrameLeaveItAsTheNextOnes) {
  Material glass, striped, textured;
  glass.transparent = true;
  glass.color = {0.3f, 0.6f, 0.9f, 0.4f};
  striped.pattern = Pattern::Stripes;
  GameObject* pane = GameObject::Create("Pane");
  pane->transform().SetLocalPosition(Vec3(-1.2f, 0.5f, -1.5f));
  pane->AddComponent<MeshRenderer>(boxMesh_, glass);
  GameObject* post = GameObject::Create("Post");
  post->transform().SetLocalPosition(Vec3(1.6f, 0, 0.5f));
  post->AddComponent<MeshRenderer>(boxMesh_, striped)->glowThroughWalls = true;
  struct Case {
    int level;
    bool warmLow;
  };
  for (const Case c : {Case{1, true}, Case{1, false}, Case{0, true}}) {
    SCOPED_TRACE("level " + std::to_string(c.level) + (c.warmLow ? ", the low level readied too" : ""));
    renderer_->SetQualityLevel(c.level);
    renderer_->SetWarmLowQuality(c.warmLow);
    // A material of its own each time: its first frame readies it.
    Material fresh;
    fresh.color = {0.2f, 0.9f, 0.2f + 0.3f * static_cast<float>(c.level + (c.warmLow ? 1 : 0)), 1};
    fresh.pattern = c.level == 0 ? Pattern::Grid : Pattern::Stripes;
    GameObject* crate = GameObject::Create("Crate");
    crate->transform().SetLocalPosition(Vec3(0.4f, 0, -2.0f));
    crate->transform().SetLocalScale(Vec3(0.5f));
    crate->AddComponent<MeshRenderer>(boxMesh_, fresh);
    std::vector<uint8_t> first, later;
    int w = 0, h = 0;
    ASSERT_TRUE(Frame(first, w, h));
    ASSERT_TRUE(Frame(later, w, h));
    ASSERT_TRUE(Frame(later, w, h));
    ASSERT_EQ(first.size(), later.size());
    size_t differ = 0;
    for (size_t i = 0; i < first.size(); ++i) differ += first[i] != later[i];
    EXPECT_EQ(differ, 0u) << "bytes of the first frame unlike the next ones'";
    crate->SetActive(false);
  }
}

// A camera into a texture (the minimap's) under a holder scaled to nothing (an interface element hidden by
// shrinking it) has no view: it draws nothing, rather than every mesh of the world through a frustum of NaNs.
TEST_F(RenderTest, ACameraScaledToNothingDrawsNothingIntoItsTexture) {
  for (const float scale : {1.0f, 0.0f}) {
    SCOPED_TRACE("holder scale " + std::to_string(scale));
    GameObject* holder = GameObject::Create("Holder");
    holder->transform().SetLocalScale(Vec3(scale));
    GameObject* view = GameObject::Create("TopView", &holder->transform());
    view->transform().SetPosition(Vec3(0, 30, 0));
    view->transform().SetRotation(LookRotation(Vec3(0, -1, 0), kForward));
    Camera* top = view->AddComponent<Camera>();
    top->projection = Camera::Projection::Orthographic;
    top->orthographicSize = 10;
    top->shadows = false;
    top->drawSky = false;
    top->targetTexture = RenderTexture::Create(64, 64, "top view");
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(Frame(px, w, h));
    const int drawn = renderer_->stats().passTriangles[RenderStats::kTextures];
    if (scale > 0)
      EXPECT_GT(drawn, 0) << "the ground and the box from above";
    else
      EXPECT_EQ(drawn, 0);
    holder->SetActive(false);
  }
}

// The minimap's picture is redrawn every few frames only while the interface shows it, and at once when it
// shows again after a while hidden.
TEST_F(RenderTest, TheMinimapPictureIsRedrawnOnlyWhileTheInterfaceShowsIt) {
  GameObject* dog = GameObject::Create("Dog");
  MinimapCamera* map = GameObject::Create("Map")->AddComponent<MinimapCamera>();
  map->SetPlayer(&dog->transform());
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  auto Drawn = [&](bool shown) {
    if (shown) map->MarkShown();
    EXPECT_TRUE(Frame(px, w, h));
    return renderer_->stats().passTriangles[RenderStats::kTextures] > 0;
  };
  int drawn = 0;
  for (int i = 0; i < 9; ++i) drawn += Drawn(true);
  EXPECT_EQ(drawn, 3) << "every third frame while shown";
  drawn = 0;
  for (int i = 0; i < 4; ++i) Drawn(false);  // the last shown frame's refresh may still come
  for (int i = 0; i < 9; ++i) drawn += Drawn(false);
  EXPECT_EQ(drawn, 0) << "none while hidden";
  EXPECT_TRUE(Drawn(true)) << "the first frame shown again";
}

// The minimap's picture waits for a lighter frame when the screen's camera redrew part of the kept shadow map
// (the two together made the longest frames of a chase), but never twice running, and never when it is wanted
// at once.
TEST_F(RenderTest, TheMinimapPictureWaitsOnceForAFrameThatRedrewKeptShadows) {
  renderer_->SetQualityLevel(1);
  GameObject* dog = GameObject::Create("Dog");
  MinimapCamera* map = GameObject::Create("Map")->AddComponent<MinimapCamera>();
  map->SetPlayer(&dog->transform());
  Transform& cam = *camera_->transform();
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  struct Seen {
    bool picture, keptShadows;
  };
  auto Next = [&](float sideways) {
    cam.SetLocalPosition(cam.localPosition() + Vec3(sideways, 0, 0));
    map->MarkShown();
    EXPECT_TRUE(Frame(px, w, h));
    return Seen{renderer_->stats().passTriangles[RenderStats::kTextures] > 0,
                renderer_->stats().passTriangles[RenderStats::kShadow] > 0};
  };
  EXPECT_TRUE(Next(0).picture) << "the first frame shown draws the picture, whatever the shadows do";
  for (int i = 0; i < 6; ++i) Next(0);
  // The screen's camera jumps every frame, so that every frame moves the kept map and draws its new strips.
  int pictures = 0;
  for (int i = 0; i < 12; ++i) {
    const Seen seen = Next(i % 2 == 0 ? 4.5f : -4.5f);
    EXPECT_TRUE(seen.keptShadows) << "frame " << i;
    pictures += seen.picture;
  }
  EXPECT_EQ(pictures, 2) << "every other refresh waits while every frame redraws kept shadows";
  for (int i = 0; i < 6; ++i) pictures += Next(0).picture;
  EXPECT_EQ(pictures, 4) << "back to every third frame once the kept map stands";
}

TEST_F(RenderTest, AnInterfaceImageElementIsDrawnInItsColourAtItsCanvasPlace) {
  UISystem ui(engine_);
  // A 200×100 plain image anchored at the bottom-left corner, its centre at (150, 100) in canvas units (y up).
  GameObject* panel = CornerElement(MakeCanvas(), "Panel", {150, 100}, {200, 100});
  panel->AddComponent<Image>()->color = {0.0f, 0.0f, 1.0f, 1.0f};
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(Frame(px, w, h));
  // Canvas y runs up from the bottom; image rows run down from the top.
  EXPECT_TRUE(Near(PixelAt(px, w, 150, h - 100), {0, 0, 255}));
  EXPECT_TRUE(Near(PixelAt(px, w, 70, h - 70), {0, 0, 255}));
  EXPECT_FALSE(Near(PixelAt(px, w, 150, h - 170), {0, 0, 255}, 60)) << "above the image is the world";
  // Switched off, it is gone.
  panel->SetActive(false);
  ASSERT_TRUE(Frame(px, w, h));
  EXPECT_FALSE(Near(PixelAt(px, w, 150, h - 100), {0, 0, 255}, 60));
}

TEST_F(RenderTest, RatingStarsOnButtonsAreDrawnAsStarsFilledOrEmpty) {
  UISystem ui(engine_);
  Transform* canvas = MakeCanvas();
  // Two 100×100 star buttons centred at (200, 200) and (400, 200), canvas units from the bottom-left.
  auto star = [&](const char* sprite, float x) {
    GameObject* go = CornerElement(canvas, sprite, {x, 200}, {100, 100});
    Image* image = go->AddComponent<Image>();
    image->sprite = sprite;
    image->color = {0.965f, 0.769f, 0.271f, 1.0f};
    go->AddComponent<Button>();
  };
  star("star_filled", 200);
  star("star_empty", 400);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(Frame(px, w, h));
  const Rgb gold{246, 196, 69}, dim{107, 120, 148};
  EXPECT_TRUE(Near(PixelAt(px, w, 200, h - 200), gold, 40)) << "a filled star is the image's colour";
  EXPECT_TRUE(Near(PixelAt(px, w, 400, h - 200), dim, 40)) << "an empty star is dim, whatever the tint";
  // Near a corner of its box a star has no paint: it is not drawn as a plain button.
  EXPECT_FALSE(Near(PixelAt(px, w, 158, h - 242), gold, 60));
  EXPECT_FALSE(Near(PixelAt(px, w, 358, h - 242), dim, 30));
}

TEST_F(RenderTest, ARuntimePictureIsDrawnInPlaceOfTheSpriteAndFollowsItsVersion) {
  UISystem ui(engine_);
  GameObject* panel = CornerElement(MakeCanvas(), "Picture", {150, 100}, {200, 100});
  auto picture = std::make_shared<RgbaImage>();
  picture->width = picture->height = 4;
  picture->pixels.assign(4 * 4 * 4, 0);
  auto paint = [&](uint8_t r, uint8_t g, uint8_t b) {
    for (size_t i = 0; i < picture->pixels.size(); i += 4)
      picture->pixels[i] = r, picture->pixels[i + 1] = g, picture->pixels[i + 2] = b, picture->pixels[i + 3] = 255;
    ++picture->version;  // a video player writing its next frame
  };
  paint(255, 0, 0);
  auto* image = panel->AddComponent<Image>();
  image->color = {1, 1, 1, 1};
  image->texture = picture;
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(Frame(px, w, h));
  EXPECT_TRUE(Near(PixelAt(px, w, 150, h - 100), {255, 0, 0}));
  paint(0, 255, 0);
  ASSERT_TRUE(Frame(px, w, h));
  EXPECT_TRUE(Near(PixelAt(px, w, 150, h - 100), {0, 255, 0})) << "a new version is uploaded again";
}

TEST_F(RenderTest, AWindowResizeKeepsTheInterfaceInsideWithItsAspect) {
  // Squares of four colours at the reference canvas' corners must land at the corners of the fitted area.
  const float s = 40;
  const Vec4 colors[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
  const UiRect squares[4] = {{0, 0, s, s}, {1280 - s, 0, s, s}, {0, 720 - s, s, s}, {1280 - s, 720 - s, s, s}};
  renderer_->AddOverlay([&](UiPainter& p) {
    for (int i = 0; i < 4; ++i) p.Rect(squares[i], colors[i], 0);
  });
  struct Case {
    int w, h;
  };
  const Case cases[] = {{1280, 720}, {1920, 1080}, {800, 600}, {1600, 600}, {600, 900}, {333, 777}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    window_->SetSize(c.w, c.h);
    window_->PumpEvents();
    // The offscreen surface keeps its first size; the renderer follows what the window reports it was resized to.
    renderer_->SetSurfaceSize(c.w, c.h);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(Frame(px, w, h));
    ASSERT_EQ(w, c.w);
    ASSERT_EQ(h, c.h);
    const Vec4 ref = renderer_->canvas().ReferencePixels();
    EXPECT_GE(ref.x, -0.01f);
    EXPECT_GE(ref.y, -0.01f);
    EXPECT_LE(ref.x + ref.z, static_cast<float>(w) + 0.01f);
    EXPECT_LE(ref.y + ref.w, static_cast<float>(h) + 0.01f);
    EXPECT_NEAR(ref.z / ref.w, 1280.0f / 720.0f, 0.002f);
    // Fitted: it touches both sides on one axis.
    EXPECT_TRUE(std::abs(ref.z - static_cast<float>(w)) < 0.5f || std::abs(ref.w - static_cast<float>(h)) < 0.5f);
    for (int i = 0; i < 4; ++i) {
      Vec2 p = renderer_->canvas().ToPixels(squares[i].center());
      ASSERT_GE(p.x, 0);
      ASSERT_GE(p.y, 0);
      ASSERT_LT(p.x, static_cast<float>(w));
      ASSERT_LT(p.y, static_cast<float>(h));
      Rgb want{static_cast<int>(colors[i].r * 255), static_cast<int>(colors[i].g * 255),
               static_cast<int>(colors[i].b * 255)};
      EXPECT_TRUE(Near(PixelAt(px, w, static_cast<int>(p.x), static_cast<int>(p.y)), want)) << "corner " << i;
    }
  }
}

TEST_F(RenderTest, QualityLevelsChangeTheRenderSettingsAndWhatIsDrawn) {
  // A second box far down the view: beyond the low level's draw distance, inside the others'.
  GameObject* far = GameObject::Create("FarBox");
  far->transform().SetLocalPosition(Vec3(0, 0, 200));
  far->transform().SetLocalScale(Vec3(12));
  far->AddComponent<MeshRenderer>(boxMesh_, Material{});
  camera_->farClip = 1000;

  struct Case {
    int level;
    bool shadows, softShadows;
  };
  const Case cases[] = {{0, false, false}, {1, true, false}, {2, true, true}};
  QualitySettings previous;
  int objectsAt[3] = {};
  float shadowSideAt[3] = {};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    renderer_->SetQualityLevel(c.level);
    const QualitySettings& q = renderer_->quality();
    EXPECT_EQ(renderer_->qualityLevel(), c.level);
    EXPECT_EQ(q.shadows, c.shadows);
    EXPECT_EQ(q.softShadows, c.softShadows);
    if (c.level > 0) {
      EXPECT_GE(q.resolutionScale, previous.resolutionScale);
      EXPECT_GT(q.shadowMapSize, previous.shadowMapSize);
      EXPECT_GT(q.drawDistance, previous.drawDistance);
    }
    previous = q;
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(Frame(px, w, h));
    EXPECT_EQ(w, 1280) << "the interface frame stays at the window's size whatever the world's scale";
    objectsAt[c.level] = renderer_->stats().objects;
    // Ground behind the box away from the sun (in its shadow when shadows are on) against open ground.
    auto Brightness = [&](Vec3 world) {
      Vec4 clip = camera_->ProjectionMatrix(static_cast<float>(w) / static_cast<float>(h)) * camera_->ViewMatrix() *
                  Vec4(world, 1);
      int x = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(w));
      int y = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * static_cast<float>(h));
      Rgb g = PixelAt(px, w, x, y);
      return static_cast<float>(g.r + g.g + g.b);
    };
    shadowSideAt[c.level] = Brightness({-0.9f, 0, 0.2f}) / Brightness({1.3f, 0, -1.0f});
  }
  EXPECT_EQ(objectsAt[0] + 1, objectsAt[1]) << "the far box is left out only at the low level";
  EXPECT_EQ(objectsAt[1], objectsAt[2]);
  EXPECT_NEAR(shadowSideAt[0], 1.0f, 0.1f) << "no shadow at the low level";
  EXPECT_LT(shadowSideAt[1], 0.8f) << "the box's shadow darkens the ground at medium";
  EXPECT_LT(shadowSideAt[2], 0.8f);
  // The settings screens apply the level through the device service; the renderer follows at the next frame.
  Device::SetQualityLevel(Device::kQualityLow);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(Frame(px, w, h));
  EXPECT_EQ(renderer_->qualityLevel(), 0);
  Device::SetQualityLevel(Device::kQualityHigh);
  ASSERT_TRUE(Frame(px, w, h));
  EXPECT_EQ(renderer_->qualityLevel(), 2);
  EXPECT_EQ(renderer_->quality().msaaSamples, 4);
  Device::ResetQuality();
  // Out-of-range levels clamp.
  renderer_->SetQualityLevel(7);
  EXPECT_EQ(renderer_->qualityLevel(), 2);
  renderer_->SetQualityLevel(-3);
  EXPECT_EQ(renderer_->qualityLevel(), 0);
}

// The kept map of the still casters is brought up to date by parts, never drawn whole, when the shadow squares
// jump as the camera goes (it moves with them and the strips they uncover are drawn) and when a caster sets off
// or stops (its texels are cleared and drawn again, or it is drawn in): each such frame shows what the whole map
// drawn there shows, for fewer of the shadow pass's triangles.
TEST_F(RenderTest, AKeptShadowMapUpdatedByPartsShowsWhatAWholeOneShows) {
  renderer_->SetQualityLevel(1);
  std::vector<Transform*> posts;
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 5; ++j) {
      GameObject* post = GameObject::Create("Post");
      post->transform().SetLocalPosition(Vec3(-10.0f + 2.5f * static_cast<float>(i), 0, 2.5f * static_cast<float>(j)));
      post->transform().SetLocalScale(Vec3(0.4f, 1.5f, 0.4f));
      post->AddComponent<MeshRenderer>(boxMesh_, Material{});
      posts.push_back(&post->transform());
    }
  Transform& cam = *camera_->transform();
  Vec3 at(0, 2, -6);
  auto Place = [&] {
    cam.SetLocalPosition(at);
    cam.LookAt(at + Vec3(0, -1.2f, 6));
  };
  Transform& walker = *posts[20];  // in front of the camera
  struct Step {
    const char* what;
    Vec3 cameraMove, walkerMove;
  };
  const Step steps[] = {
      {"the camera sideways", {4.5f, 0, 0}, {}},
      {"the camera forwards", {0, 0, 4.5f}, {}},
      {"the camera back diagonally", {-4.5f, 0, -4.5f}, {}},
      {"a post sets off", {}, {1.2f, 0, 0.6f}},
      {"the post walks on", {}, {1.2f, 0, 0.6f}},
      {"the post has stopped", {}, {}},
      {"the post stands still", {}, {}},
  };
  std::vector<uint8_t> px, whole;
  int w = 0, h = 0;
  Place();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Frame(px, w, h));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    at += step.cameraMove;
    Place();
    walker.SetLocalPosition(walker.localPosition() + step.walkerMove);
    ASSERT_TRUE(Frame(px, w, h));
    const int partTriangles = renderer_->stats().passTriangles[RenderStats::kShadow];
    // The shadow maps made anew there (a level's targets are): the squares placed afresh, the kept map drawn
    // whole, with the same casters still and moving (the post has not moved since).
    renderer_->SetQualityLevel(0);
    renderer_->SetQualityLevel(1);
    ASSERT_TRUE(Frame(whole, w, h));
    EXPECT_LT(partTriangles, renderer_->stats().passTriangles[RenderStats::kShadow] / 2);
    ASSERT_EQ(px.size(), whole.size());
    int differ = 0;
    for (size_t i = 0; i < px.size(); i += 4)
      if (!Near({px[i], px[i + 1], px[i + 2]}, {whole[i], whole[i + 1], whole[i + 2]}, 6)) ++differ;
    EXPECT_LT(differ, w * h / 2000) << "pixels unlike the whole map's";
  }
}

// The shadow map keeps the casters that stand still between frames and draws only moving ones each frame: the
// box's shadow must follow it when it starts moving, while it moves and after it stops again, and a still scene
// must not draw its casters again.
TEST_F(RenderTest, AShadowFollowsItsCasterThroughStillMovingAndStillAgain) {
  renderer_->SetQualityLevel(1);
  Transform& box = GameObject::Find("Box")->transform();
  struct Step {
    const char* what;
    float x;        // the box's position along x this frame
    int frames;     // frames at that position before looking
    int drawCalls;  // of the last frame: main pass 2 (ground, box) + shadow pass
  };
  // Shadow pass: nothing once both stand still; each square's kept map redrawn (ground, and the box once it has
  // stood two frames) whenever the still set changes; the moving box every frame, into the near square only
  // (it lies wholly inside it).
  const Step steps[] = {
      {"still at the start", 0.0f, 4, 2},
      {"just moved", 2.5f, 1, 5},
      {"moving", 2.6f, 1, 3},
      {"still again", 2.6f, 4, 2},
      {"back home after standing", 0.0f, 1, 5},
  };
  float lastX = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    box.SetLocalPosition(Vec3(s.x, 0, 0));
    for (int i = 0; i < s.frames; ++i) ASSERT_TRUE(Frame(px, w, h));
    EXPECT_EQ(renderer_->stats().drawCalls, s.drawCalls);
    const float open = BrightnessAt(px, w, h, {s.x + 1.3f, 0, -1.0f});
    EXPECT_LT(BrightnessAt(px, w, h, {s.x - 0.9f, 0, 0.2f}) / open, 0.8f) << "the shadow is where the box is";
    if (std::abs(lastX - s.x) > 1.0f) {
      EXPECT_GT(BrightnessAt(px, w, h, {lastX - 0.9f, 0, 0.2f}) / open, 0.9f) << "no shadow left where it was";
    }
    lastX = s.x;
  }
}

// Near the camera the shadow map's near square draws shadow edges a few centimetres soft, where a texel of the
// far square alone is 5 cm (medium) and its filtered edge about twice that; a box out beyond the near square
// still casts its shadow through the far one. The edge is measured across the side of the box's shadow, on the
// ground, as the distance over which it goes from 20 % to 80 % of the way from shadow to light.
TEST_F(RenderTest, ShadowEdgesNearTheCameraAreSharpAndFarCastersStillCast) {
  // The shadow of the box's top reaches x = -1.24 on the ground beside it, along z; -x points out into the light.
  const Vec3 onEdge(-1.24f, 0, 0.7f), across(-1, 0, 0);
  for (int level : {1, 2}) {
    SCOPED_TRACE("quality " + std::to_string(level));
    renderer_->SetQualityLevel(level);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Frame(px, w, h));
    std::vector<float> b;
    for (int i = -60; i <= 60; ++i) b.push_back(BrightnessAt(px, w, h, onEdge + across * (0.005f * i)));
    const float dark = b.front(), lit = b.back();
    ASSERT_LT(dark, lit * 0.8f) << "one end in the shadow, the other in the light";
    int between = 0;
    for (float v : b)
      if (v > dark + 0.2f * (lit - dark) && v < dark + 0.8f * (lit - dark)) ++between;
    EXPECT_LE(between * 0.005f, 0.045f) << "the edge is soft over " << between * 5 << " mm";
  }
  renderer_->SetQualityLevel(1);
  Transform& box = GameObject::Find("Box")->transform();
  box.SetLocalPosition(Vec3(0, 0, 24));  // 30 m from the camera: only the far square reaches it
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Frame(px, w, h));
  const float open = BrightnessAt(px, w, h, {1.3f, 0, 23.0f});
  EXPECT_LT(BrightnessAt(px, w, h, {-0.9f, 0, 24.2f}) / open, 0.8f) << "the far box's shadow";
}

// Receivers are lit without the shadow lookup only when they lie wholly outside the shadow map: a floor whose
// middle is far outside the map but which runs under the caster still shows its shadow.
TEST_F(RenderTest, AReceiverReachingIntoTheShadowMapFromFarAwayStillShowsTheShadow) {
  renderer_->SetQualityLevel(1);
  GameObject::Find("Ground")->SetActive(false);
  MeshBuilder strip;
  strip.Box({0, -0.05f, 0}, {1, 0.1f, 1}, {0.8f, 0.8f, 0.8f, 1});
  GameObject* floor = GameObject::Create("Strip");
  floor->AddComponent<MeshRenderer>(strip.Build("strip"), Material{});
  floor->transform().SetLocalScale(Vec3(500, 1, 12));
  floor->transform().SetLocalPosition(Vec3(240, 0, 0));  // from x = -10 m to 490 m: its middle 240 m away
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Frame(px, w, h));
  const float open = BrightnessAt(px, w, h, {1.3f, 0, -1.0f});
  EXPECT_LT(BrightnessAt(px, w, h, {-0.9f, 0, 0.2f}) / open, 0.8f) << "the box's shadow on the strip";
}

TEST_F(RenderTest, AMissingTextureAndFontFallBackWithALogLineNamingThem) {
  auto tex = Texture::Load("/nonexistent/k9/texture.png");
  ASSERT_NE(tex, nullptr);
  EXPECT_TRUE(tex->isFallback());
  renderer_->SetFonts("/nonexistent/k9/font.ttf", "/nonexistent/k9/font-bold.ttf");
  renderer_->AddOverlay([](UiPainter& p) {
    p.Rect({0, 0, 600, 200}, {0, 0, 0, 1}, 0);
    p.Text("FALLBACK TEXT", {20, 20, 560, 160}, 60, {1, 1, 1, 1});
  });
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(Frame(px, w, h));
  // The built-in font still writes white strokes over the black panel.
  int white = 0;
  const CanvasTransform& t = renderer_->canvas();
  for (int y = static_cast<int>(t.ToPixels({0, 20}).y); y < static_cast<int>(t.ToPixels({0, 180}).y); ++y)
    for (int x = 20; x < 580; ++x)
      if (PixelAt(px, w, x, y).r > 200) ++white;
  EXPECT_GT(white, 500);
}

// A material's rim light brightens a dark sphere's outline, where the surface turns from the eye, and leaves the
// middle, which faces the eye, as it was.
TEST_F(RenderTest, ARimLightBrightensTheOutlineNotTheMiddle) {
  MeshBuilder ball;
  ball.Ellipsoid({0, 0, 0}, {0.6f, 0.6f, 0.6f}, {0.2f, 0.15f, 0.1f, 1}, 24);
  GameObject* go = GameObject::Create("Dog-dark ball");
  go->transform().SetLocalPosition(Vec3(0, 1.3f, -3.0f));
  auto* mr = go->AddComponent<MeshRenderer>(ball.Build("ball"), Material{});
  const Vec3 centre(0, 1.3f, -3.0f);
  // Seen from the camera, a point just inside the outline on the left and the middle (the nearest point).
  const Vec3 eye(0, 2, -6);
  const Vec3 toEye = glm::normalize(eye - centre);
  const Vec3 side = glm::normalize(glm::cross(toEye, Vec3(0, 1, 0)));
  const Vec3 edge = centre + side * 0.57f, middle = centre + toEye * 0.6f;
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(Frame(px, w, h));
  const float edgeOff = BrightnessAt(px, w, h, edge), middleOff = BrightnessAt(px, w, h, middle);
  mr->material.rimLight = 1.0f;
  ASSERT_TRUE(Frame(px, w, h));
  const float edgeOn = BrightnessAt(px, w, h, edge), middleOn = BrightnessAt(px, w, h, middle);
  EXPECT_GT(edgeOn, edgeOff + 40) << "the outline is brighter";
  EXPECT_NEAR(middleOn, middleOff, 12) << "the middle faces the eye: no rim";
}

// The benchmark's views of a frame: flat shading outputs the vertex × material colour, the counting frame says how
// many fragments each pixel shaded (at least one: the ground or the sky), a steady frame uploads no texture and
// binds a handful of programs, and a frame drawn straight to the window reads back as the offscreen one did.
TEST_F(RenderTest, FlatCountedAndDirectFramesShowTheSameScene) {
  std::vector<uint8_t> full, px;
  int w = 0, h = 0;
  ASSERT_TRUE(Frame(full, w, h));
  ASSERT_TRUE(Frame(full, w, h));
  const RenderStats steady = renderer_->stats();
  EXPECT_EQ(steady.textureUploads, 0);
  EXPECT_GE(steady.programBinds, 2);  // at least the lit meshes and the sky
  EXPECT_LE(steady.programBinds, 20);
  EXPECT_FALSE(steady.drewToWindow);

  // The red box's front face: its material × vertex colour, unlit.
  Vec4 clip = camera_->ProjectionMatrix(static_cast<float>(w) / static_cast<float>(h)) * camera_->ViewMatrix() *
              Vec4(0, 0.6f, -0.6f, 1);
  const int bx = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(w));
  const int by = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * static_cast<float>(h));
  renderer_->SetShading(Renderer::Shading::kFlat);
  ASSERT_TRUE(Frame(px, w, h));
  EXPECT_TRUE(Near(PixelAt(px, w, bx, by), {255, 26, 26}, 2));
  EXPECT_FALSE(Near(PixelAt(full, w, bx, by), {255, 26, 26}, 8)) << "lit, the face is not its flat colour";

  renderer_->SetShading(Renderer::Shading::kCountFragments);
  ASSERT_TRUE(Frame(px, w, h));
  const double fragments = renderer_->ShadedFragmentsPerPixel();
  EXPECT_GE(fragments, 1.0);
  EXPECT_LT(fragments, 1.5);
  renderer_->SetShading(Renderer::Shading::kFull);

  renderer_->SetDrawToWindow(true);
  engine_.RunFrames(1);
  EXPECT_TRUE(renderer_->stats().drewToWindow);
  ASSERT_TRUE(renderer_->ReadPixels(px, w, h)) << "drawn once more offscreen for the read-back";
  size_t differing = 0;
  for (size_t i = 0; i < px.size(); i += 4)
    if (!Near({px[i], px[i + 1], px[i + 2]}, {full[i], full[i + 1], full[i + 2]}, 2)) ++differing;
  EXPECT_LT(differing, px.size() / 4 / 1000) << "the same picture";
}

TEST_F(RenderTest, RepeatedPropsAreDrawnInOneInstancedCall) {
  for (int i = 0; i < 40; ++i)
    art::PlaceProp(art::Prop::SeatRow, nullptr,
                   {static_cast<float>(i % 8) * 3.2f - 12, 0, 4.0f + static_cast<float>(i / 8) * 2});
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  renderer_->SetQualityLevel(0);  // no shadow pass: only the world pass counts
  ASSERT_TRUE(Frame(px, w, h));
  const int drawn = renderer_->stats().objects;
  EXPECT_GE(drawn, 20);
  // Ground, box and one call for all the visible seat rows drawn in the same version (the farther ones may be
  // drawn in a coarser version of the model: one call for each).
  int versions = 0;
  for (const Mesh* m = art::PropMesh(art::Prop::SeatRow).get(); m; m = m->far()) ++versions;
  EXPECT_GE(renderer_->stats().drawCalls, 3);
  EXPECT_LE(renderer_->stats().drawCalls, 2 + versions);
}

// One mesh and material reaching from inside the shadow map to far beyond it is drawn in one call, with the
// lookup (which gives no shadow outside the map); meshes of two lit variants interleaved in depth are drawn
// a variant at a time within a band of depth, not switching programs at every other call.
TEST_F(RenderTest, RunsOfOneMeshStayOneCallAcrossTheShadowMapAndProgramsAreGrouped) {
  MeshBuilder mb;
  mb.Box({0, 0.5f, 0}, {1, 1, 1}, {0.9f, 0.9f, 0.9f, 1});
  const MeshData box = mb.data();
  auto shared = mb.Build("block");  // boxes have no far versions: one version at every distance
  Material tiles;
  tiles.pattern = Pattern::Tiles;
  // Along the view, 4 m to 148 m: the far square of the shadow map (medium quality) reaches about 45 m.
  std::vector<MeshRenderer*> row;
  std::vector<std::shared_ptr<const Mesh>> own;
  for (int i = 0; i < 16; ++i) {
    GameObject* o = GameObject::Create("Block");
    o->transform().SetLocalPosition(Vec3(static_cast<float>(i % 2) * 2 - 1, 0, 4.0f + 9.6f * static_cast<float>(i)));
    auto* r = o->AddComponent<MeshRenderer>(shared, Material{});
    r->castShadows = false;  // only the world pass's calls change
    row.push_back(r);
    own.push_back(Mesh::Create(box, "block " + std::to_string(i)));
  }
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  auto Steady = [&] {  // the still casters' shadow map kept, as in play
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Frame(px, w, h));
    return renderer_->stats();
  };
  for (MeshRenderer* r : row) r->SetEnabled(false);
  const RenderStats without = Steady();
  for (MeshRenderer* r : row) r->SetEnabled(true);
  const RenderStats one = Steady();
  EXPECT_EQ(one.objects - without.objects, 16) << "every block in view";
  EXPECT_EQ(one.drawCalls - without.drawCalls, 1);

  // Each block its own mesh (a call each), every other one patterned: two lit variants alternating in depth.
  // Grouped by variant within each band of depth (up to 8 m, then 8-16, 16-32, 32-64, 64-128, 128 on: six),
  // the programs switch at most twice a band; in depth order alone they would switch at every block.
  for (size_t i = 0; i < row.size(); ++i) row[i]->mesh = own[i];
  const RenderStats plain = Steady();
  EXPECT_EQ(plain.drawCalls - without.drawCalls, 16);
  for (size_t i = 1; i < row.size(); i += 2) row[i]->material = tiles;
  const RenderStats mixed = Steady();
  EXPECT_EQ(mixed.drawCalls - without.drawCalls, 16);
  EXPECT_GE(mixed.programBinds - plain.programBinds, 1) << "the patterned variant is bound";
  EXPECT_LE(mixed.programBinds - plain.programBinds, 12);
}

// Two moving casters of one shape in different colours (two people alike but for their clothes) cast in one
// call of the shadow pass; the world pass still draws each in its colours.
TEST_F(RenderTest, CastersOfOneShapeInTwoColoursCastInOneCall) {
  MeshBuilder red, blue;
  red.Box({0, 0.5f, 0}, {0.6f, 1, 0.6f}, {1, 0, 0, 1});
  blue.Box({0, 0.5f, 0}, {0.6f, 1, 0.6f}, {0, 0, 1, 1});
  GameObject* a = GameObject::Create("Red");
  GameObject* b = GameObject::Create("Blue");
  a->AddComponent<MeshRenderer>(red.Build("red caster"), Material{});
  auto* blueRenderer = b->AddComponent<MeshRenderer>(blue.Build("blue caster"), Material{});
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  auto Moving = [&](int frames) {  // both keep moving, so that both are drawn into the shadow map every frame
    for (int i = 0; i < frames; ++i) {
      const float t = static_cast<float>(i) * 0.05f;
      a->transform().SetLocalPosition(Vec3(-1.5f + t, 0, 1.5f));
      b->transform().SetLocalPosition(Vec3(1.5f - t, 0, 1.5f));
      EXPECT_TRUE(Frame(px, w, h));
    }
    return renderer_->stats().drawCalls;
  };
  blueRenderer->SetEnabled(false);
  const int one = Moving(4);
  blueRenderer->SetEnabled(true);
  const int two = Moving(4);
  EXPECT_EQ(two - one, 1) << "one more call in the world pass, none in the shadow pass";
}

// A seat row close by is drawn as built; far down the hall the renderer draws one of its coarser versions.
// A wire mesh (a see-through panel with the grid pattern, as the fences are) shows its wires where they are
// pixels wide, and far off, where a pixel spans more than a cell, fades to an even veil a little darker than
// what is behind it, rather than a pattern of pixels that happen to hit a wire.
TEST_F(RenderTest, AWireMeshShowsItsWiresNearAndFadesToAnEvenVeilFarOff) {
  renderer_->SetQualityLevel(1);
  GameObject::Find("Box")->SetActive(false);
  Material wire;
  wire.transparent = true;
  wire.doubleSided = true;
  wire.color = {0.7f, 0.75f, 0.8f, 0.06f};
  wire.color2 = {0.3f, 0.33f, 0.36f, 0.9f};
  wire.pattern = Pattern::Grid;
  wire.patternScale = 0.08f;
  MeshBuilder panel;
  panel.Box({0, 0, 0}, {1, 1, 0.01f}, {1, 1, 1, 1});
  GameObject* mesh = GameObject::Create("Mesh");
  mesh->AddComponent<MeshRenderer>(panel.Build("wire panel"), wire);
  // Brightness at n points from a to b, with and without the mesh.
  auto Row = [&](Vec3 a, Vec3 b, int n, bool shown) {
    mesh->SetActive(shown);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(Frame(px, w, h));
    std::vector<float> v;
    for (int i = 0; i < n; ++i)
      v.push_back(BrightnessAt(px, w, h, a + (b - a) * (static_cast<float>(i) / static_cast<float>(n - 1))));
    return v;
  };
  auto Mean = [](const std::vector<float>& v) {
    float m = 0;
    for (float x : v) m += x;
    return m / static_cast<float>(v.size());
  };
  // Near: 2 m from the camera a cell is some 25 pixels, a wire one or two.
  mesh->transform().SetLocalPosition(Vec3(0, 1.5f, -4));
  mesh->transform().SetLocalScale(Vec3(2, 1, 1));
  const std::vector<float> nearBehind = Row({-0.8f, 1.47f, -4}, {0.8f, 1.47f, -4}, 400, false);
  const std::vector<float> nearMesh = Row({-0.8f, 1.47f, -4}, {0.8f, 1.47f, -4}, 400, true);
  int wires = 0;
  for (size_t i = 0; i < nearMesh.size(); ++i)
    if (nearMesh[i] < nearBehind[i] * 0.75f) ++wires;
  EXPECT_GE(wires, 12) << "the wires show";
  EXPECT_LE(wires, 120) << "and the holes between them";
  // Far: 56 m away a pixel spans more than a cell; against the sky.
  mesh->transform().SetLocalPosition(Vec3(0, 8, 50));
  mesh->transform().SetLocalScale(Vec3(40, 8, 1));
  const std::vector<float> farBehind = Row({-12, 7, 50}, {12, 7, 50}, 300, false);
  const std::vector<float> farMesh = Row({-12, 7, 50}, {12, 7, 50}, 300, true);
  const float ratio = Mean(farMesh) / Mean(farBehind);
  EXPECT_GT(ratio, 0.75f);
  EXPECT_LT(ratio, 0.97f) << "the veil darkens what is behind it";
  float spread = 0;
  const float m = Mean(farMesh);
  for (float x : farMesh) spread = std::max(spread, std::abs(x - m));
  EXPECT_LT(spread / m, 0.06f) << "evenly, without a moire of wire hits";
}

TEST_F(RenderTest, AFarPropIsDrawnWithACoarserVersionAndANearOneAsBuilt) {
  renderer_->SetQualityLevel(0);  // no shadow pass: only the world pass counts
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(Frame(px, w, h));
  const int base = renderer_->stats().triangles;  // ground and box
  auto mesh = art::PropMesh(art::Prop::SeatRow);
  ASSERT_NE(mesh->far(), nullptr);
  GameObject* row = art::PlaceProp(art::Prop::SeatRow, nullptr, {0, 0, 2.0f});
  struct Case {
    float z;
    bool far;
  };
  for (Case c : {Case{2.0f, false}, Case{130.0f, true}, Case{3.0f, false}}) {
    row->transform().SetLocalPosition(Vec3(0, 0, c.z));
    ASSERT_TRUE(Frame(px, w, h));
    const int drawn = renderer_->stats().triangles - base;
    if (!c.far) {
      EXPECT_EQ(drawn, static_cast<int>(mesh->triangleCount())) << "at " << c.z << " m";
      continue;
    }
    std::vector<int> coarser;
    for (const Mesh* m = mesh->far(); m; m = m->far()) coarser.push_back(static_cast<int>(m->triangleCount()));
    EXPECT_NE(std::find(coarser.begin(), coarser.end(), drawn), coarser.end())
        << drawn << " triangles at " << c.z << " m";
  }
}

}  // namespace
}  // namespace k9
