// The interface's glyph sheets are made while a scene is prepared, not while it plays: PrepareText makes one for
// each size and weight the scene's labels use (shown or not yet), and a pop-up growing from nothing to past its
// size and settling draws from those without asking for more.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/window.h"
#include "platform/core/engine.h"
#include "platform/core/paths.h"
#include "platform/core/scene.h"
#include "platform/log/log.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"
#include "support/temp_dir.h"

namespace k9 {
namespace {

TEST(GlyphSheetTest, PreparedSheetsCoverEveryLabelAndAGrowingPopUpAsksForNoMore) {
  Log::SetConsole(false);
  Engine engine;
  std::string error;
  WindowOptions options;
  options.offscreen = true;
  std::unique_ptr<Window> window = Window::Open("glyph sheets", &error, options);
  ASSERT_NE(window, nullptr) << error;
  std::unique_ptr<Renderer> renderer =
      Renderer::Create(&engine, window->drawableWidth(), window->drawableHeight(), &error);
  ASSERT_NE(renderer, nullptr) << error;
  UISystem ui(engine);
  UI::SetScreenSize(1280, 720);
  GameObject* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<Canvas>();
  auto label = [&](const char* name, Transform* parent, int size, bool bold, const char* text) {
    GameObject* go = GameObject::Create(name, parent);
    go->AddComponent<UIElement>()->size = {400, 80};
    Text* t = go->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->bold = bold;
    return go;
  };
  label("Title", &canvas->transform(), 40, true, "MISSION 06");
  // A pop-up at scale 0 with a label in it, and a label not shown yet.
  GameObject* popup = GameObject::Create("Popup", &canvas->transform());
  popup->AddComponent<UIElement>()->size = {600, 300};
  popup->transform().SetLocalScale({0, 0, 1});
  label("Question", &popup->transform(), 28, false, "Would you rate us?");
  GameObject* later = label("Later", &canvas->transform(), 22, false, "Well done!");
  later->SetActive(false);

  const Scene* scene = SceneManager::GetActiveScene();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(renderer->PrepareText(*scene), 3) << "40 bold, 28 and 22: three sizes and weights";
  EXPECT_EQ(renderer->PrepareText(*scene), 0) << "made once";
  const int prepared = renderer->glyphSheets();
  engine.RunFrames(2);
  // The pop-up grows past its size and settles back, the hidden label shows.
  for (float s : {0.05f, 0.13f, 0.27f, 0.41f, 0.58f, 0.72f, 0.86f, 0.97f, 1.08f, 1.12f, 1.04f, 1.0f}) {
    popup->transform().SetLocalScale({s, s, 1});
    engine.RunFrames(1);
  }
  later->SetActive(true);
  engine.RunFrames(2);
  EXPECT_EQ(renderer->glyphSheets(), prepared) << "no sheet made while the scene played";
}

// A sheet once baked is kept in the cache folder: the next renderer reads it instead of baking it and draws the
// same labels; a damaged file, or one of another size, is baked again and written anew.
TEST(GlyphSheetTest, SheetsComeFromTheCacheFolderOnTheNextStartAndADamagedOneIsBakedAgain) {
  Log::SetConsole(false);
  test::TempDir dir;
  const std::filesystem::path before = Paths::CacheDir();
  Paths::SetCacheDir(dir.path());
  Engine engine;
  std::string error;
  WindowOptions options;
  options.offscreen = true;
  std::unique_ptr<Window> window = Window::Open("glyph sheet cache", &error, options);
  ASSERT_NE(window, nullptr) << error;
  UISystem ui(engine);
  UI::SetScreenSize(window->drawableWidth(), window->drawableHeight());
  GameObject* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<Canvas>();
  auto label = [&](const char* name, int size, bool bold, const char* text, Vec3 at) {
    GameObject* go = GameObject::Create(name, &canvas->transform());
    go->AddComponent<UIElement>()->size = {500, 90};
    go->transform().SetLocalPosition(at);
    Text* t = go->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->bold = bold;
  };
  label("Title", 40, true, "MISSION 06 \xe2\x80\x94 Gate 12", {0, 120, 0});
  label("Body", 22, false, "The bag behind the desks: caf\xc3\xa9, 5\xc2\xb0", {0, -60, 0});
  const Scene* scene = SceneManager::GetActiveScene();
  ASSERT_NE(scene, nullptr);
  // The interface font, copied so that the test can take it away without the sheets' key (the file's size and
  // time) changing.
  const std::filesystem::path fonts[2] = {dir.path() / "regular.ttf", dir.path() / "bold.ttf"};
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", fonts[0]);
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", fonts[1]);
  auto bytes = [](const std::filesystem::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
  };
  auto rewrite = [](const std::filesystem::path& f, const std::vector<char>& content) {
    const auto stamp = std::filesystem::last_write_time(f);
    std::ofstream(f, std::ios::binary | std::ios::trunc)
        .write(content.data(), static_cast<std::streamsize>(content.size()));
    std::filesystem::last_write_time(f, stamp);
  };
  const std::vector<char> fontBytes[2] = {bytes(fonts[0]), bytes(fonts[1])};
  std::unique_ptr<Renderer> renderer;
  // A renderer made anew, its sheets prepared, one frame drawn: its pixels.
  auto draw = [&](std::vector<uint8_t>& px) {
    renderer.reset();
    renderer = Renderer::Create(&engine, window->drawableWidth(), window->drawableHeight(), &error);
    ASSERT_NE(renderer, nullptr) << error;
    renderer->SetFonts(fonts[0], fonts[1]);
    EXPECT_EQ(renderer->PrepareText(*scene), 2);
    engine.RunFrames(1);
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->ReadPixels(px, w, h));
  };
  auto sheets = [&] {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::exists(dir.path() / "glyphs"))
      for (const auto& e : std::filesystem::directory_iterator(dir.path() / "glyphs")) files.push_back(e.path());
    return files;
  };

  std::vector<uint8_t> reference, px;
  draw(reference);
  const std::vector<std::filesystem::path> files = sheets();
  ASSERT_EQ(files.size(), 2u) << "one file a size and weight";
  const std::vector<char> first = bytes(files[0]), second = bytes(files[1]);
  // The next start reads them: with the fonts' insides gone (a baked sheet would fall back to the built-in
  // font), the labels look the same.
  for (int i = 0; i < 2; ++i) rewrite(fonts[i], std::vector<char>(fontBytes[i].size(), 0));
  draw(px);
  EXPECT_EQ(px, reference) << "the sheets read back draw what the baked ones drew";

  for (int i = 0; i < 2; ++i) rewrite(fonts[i], fontBytes[i]);
  {  // a byte of the first sheet's coverage flipped, the second cut short
    std::fstream f(files[0], std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(-100, std::ios::end);
    const int c = f.get();
    f.seekp(-100, std::ios::end);
    f.put(static_cast<char>(c ^ 0x5a));
  }
  std::filesystem::resize_file(files[1], 40);
  draw(px);
  EXPECT_EQ(px, reference) << "damaged sheets are baked again, not drawn";
  EXPECT_EQ(bytes(files[0]), first) << "and written again";
  EXPECT_EQ(bytes(files[1]), second);
  renderer.reset();
  Paths::SetCacheDir(before);
}

}  // namespace
}  // namespace k9
