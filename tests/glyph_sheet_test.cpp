// The interface's glyph sheets are made while a scene is prepared, not while it plays: PrepareText makes one for
// each size and weight the scene's labels use (shown or not yet), and a pop-up growing from nothing to past its
// size and settling draws from those without asking for more.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/window.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/log/log.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"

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
  popup->transform().localScale = {0, 0, 1};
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
    popup->transform().localScale = {s, s, 1};
    engine.RunFrames(1);
  }
  later->SetActive(true);
  engine.RunFrames(2);
  EXPECT_EQ(renderer->glyphSheets(), prepared) << "no sheet made while the scene played";
}

}  // namespace
}  // namespace k9
