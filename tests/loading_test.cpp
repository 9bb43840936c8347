// The loading screens on real background scene preparation: progress shown as fill, slider and percentage,
// the continue button, LoadingSimple switching by itself, the loading dots, the boot openers, and a load that
// advances while the time scale is 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/scenes.h"
#include "game/game_manager.h"
#include "loading/loading.h"
#include "loading/loading_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"
#include "support/run_game.h"
#include "support/temp_dir.h"

namespace k9 {
namespace {

// Counts its own updates: proof that the scene it lives in is still running.
class Ticker : public Component {
 public:
  int updates = 0;
  void Update() override { ++updates; }
};

// A UI object under `parent` with an element of `size`.
GameObject* Element(const char* name, Transform* parent, Vec2 size = {200, 60}) {
  GameObject* go = GameObject::Create(name, parent);
  go->AddComponent<UIElement>()->size = size;
  return go;
}

class LoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // "Next" takes `nextSteps` preparation steps after its build; each one leaves a mark.
    engine.RegisterScene("Next", [this](SceneBuilder& b) {
      GameObject::Create("NextRoot");
      for (int i = 0; i < nextSteps; ++i) b.AddStep("step", [this] { ++stepsRun; });
    });
    engine.RegisterScene("Old", [this](SceneBuilder&) { BuildOld(); });
    engine.LoadScene("Old");
    engine.Frame();
    ASSERT_EQ(SceneManager::GetActiveScene()->name(), "Old");
  }

  // The old scene: a ticker, a canvas with the three loading components and their widgets.
  void BuildOld() {
    GameObject::Create("Ticker")->AddComponent<Ticker>();
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    Transform* c = &canvas->transform();

    GameObject* window = Element("LoadingWindow", c, {1280, 720});
    window->SetActive(false);
    GameObject* bar = Element("Bar", &window->transform(), {700, 30});
    Image* barImage = bar->AddComponent<Image>();
    barImage->fillMethod = FillMethod::Horizontal;
    barImage->fillAmount = 0;
    GameObject* button = Element("LoadButton", &window->transform());
    button->transform().SetLocalPosition({0, -150, 0});
    button->SetActive(false);
    Button* b = button->AddComponent<Button>();
    b->interactable = false;
    b->binding.handler = "SwitchScene";
    auto* manager = GameObject::Create("Manager")->AddComponent<LoadingManager>();
    manager->loadingBar = barImage;
    manager->LoadButton = b;
    manager->LoadingWindow = window;
    b->binding.target = Ref<GameObject>(manager->gameObject());

    GameObject* screen1 = Element("Screen1", c, {1280, 720});
    GameObject* slider = Element("Slider", &screen1->transform(), {600, 30});
    Slider* s = slider->AddComponent<Slider>();
    GameObject* text = Element("Percent", &screen1->transform());
    Text* t = text->AddComponent<Text>();
    GameObject* busy = Element("Busy", &screen1->transform(), {60, 60});
    GameObject* button1 = Element("LoadButton1", &screen1->transform());
    button1->transform().SetLocalPosition({0, 150, 0});
    button1->SetActive(false);
    Button* b1 = button1->AddComponent<Button>();
    b1->interactable = false;
    b1->binding.handler = "SwitchScene";
    auto* manager1 = GameObject::Create("Manager1")->AddComponent<LoadingManager1>();
    manager1->loadingBar = s;
    manager1->loadingText = t;
    manager1->LoadButton = b1;
    manager1->loadObject = busy;
    b1->binding.target = Ref<GameObject>(manager1->gameObject());
    for (const char* name : {"Dot1", "Dot2", "Dot3"}) manager1->loadingImages.push_back(Element(name, c, {20, 20}));
    // The button that starts this screen's load names its scene in the binding.
    GameObject* start1 = Element("StartButton1", &screen1->transform());
    start1->transform().SetLocalPosition({0, -250, 0});
    Button* sb = start1->AddComponent<Button>();
    sb->binding.handler = "LoadLevel";
    sb->binding.text = "Next";
    sb->binding.target = Ref<GameObject>(manager1->gameObject());

    GameObject* simpleBar = Element("SimpleBar", c, {700, 30});
    Image* simpleImage = simpleBar->AddComponent<Image>();
    simpleImage->fillMethod = FillMethod::Horizontal;
    auto* simple = GameObject::Create("Simple")->AddComponent<LoadingSimple>();
    simple->loadingBar = simpleImage;
  }

  static GameObject* Find(const char* name) { return GameObject::FindIncludingInactive(name); }
  std::string ActiveScene() const { return SceneManager::GetActiveScene()->name(); }

  Engine engine;
  UISystem ui{engine};
  int nextSteps = 1;
  int stepsRun = 0;
};

TEST_F(LoadingTest, LoadingManager1ShowsSliderAndPercentFromTheProgressOfEachStep) {
  // One row per preparation length: the progress after each frame, and what the screen shows a frame later
  // (the routine reads the handle at step 5, the engine prepares at step 8 of the frame).
  struct Row {
    int steps;
    std::vector<std::string> texts;  // after frames 1, 2, ...
  };
  const Row rows[] = {
      {1, {"0 %", "50 %", "100 %"}},                  // 0.45 → 50 %
      {3, {"0 %", "25 %", "50 %", "75 %", "100 %"}},  // 0.225, 0.45, 0.675, 0.9
      {4, {"0 %", "20 %", "40 %", "60 %", "80 %", "100 %"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("steps " + std::to_string(row.steps));
    nextSteps = row.steps;
    engine.LoadScene("Old");
    engine.Frame();
    auto* m = FindObjectOfType<LoadingManager1>();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(UI::Press("LoadLevel", std::nullopt), std::nullopt) << "the start button loads the scene it names";
    for (size_t i = 0; i < row.texts.size(); ++i) {
      engine.Frame();
      EXPECT_EQ(m->loadingText->text.str(), row.texts[i]) << "after frame " << i + 1;
      float shown = std::stof(row.texts[i]) / 100.0f;
      EXPECT_NEAR(m->loadingBar->value(), shown, 0.0051f);
      bool prepared = i + 1 == row.texts.size();
      EXPECT_EQ(m->loadObject->activeSelf(), !prepared);
      EXPECT_EQ(m->LoadButton->gameObject()->activeSelf(), prepared);
      EXPECT_EQ(m->LoadButton->interactable, prepared);
    }
    EXPECT_FLOAT_EQ(m->currentOperation()->progress, 0.9f);
    EXPECT_FALSE(m->currentOperation()->isDone);
    ASSERT_EQ(UI::Press("SwitchScene", std::nullopt), std::nullopt);
    engine.Frame();
    EXPECT_EQ(ActiveScene(), "Next");
    EXPECT_EQ(stepsRun, row.steps);
    stepsRun = 0;
  }
}

TEST_F(LoadingTest, LoadingManagerKeepsTheOldSceneRunningWithAFullBarUntilTheButton) {
  nextSteps = 2;
  auto* m = LoadingManager::instance();
  ASSERT_NE(m, nullptr);
  Button* button = m->LoadButton;
  EXPECT_NE(UI::Press("SwitchScene", std::nullopt), std::nullopt) << "no button can be clicked before the load";
  m->LoadLevel("Next");
  EXPECT_TRUE(m->LoadingWindow->activeSelf());
  std::vector<float> fills;
  for (int i = 0; i < 4; ++i) {
    engine.Frame();
    fills.push_back(m->loadingBar->fillAmount);
  }
  EXPECT_NEAR(fills[0], 0.0f, 1e-6f);
  EXPECT_NEAR(fills[1], 1.0f / 3, 1e-5f);
  EXPECT_NEAR(fills[2], 2.0f / 3, 1e-5f);
  EXPECT_NEAR(fills[3], 1.0f, 1e-6f);
  auto* ticker = FindObjectOfType<Ticker>();
  ASSERT_NE(ticker, nullptr);
  int before = ticker->updates;
  engine.RunFor(5.0);
  EXPECT_EQ(ActiveScene(), "Old");
  EXPECT_EQ(ticker->updates, before + 300) << "the old scene runs on, a frame at a time";
  EXPECT_EQ(m->loadingBar->fillAmount, 1.0f);
  EXPECT_TRUE(button->IsClickable());
  EXPECT_EQ(GameObject::FindIncludingInactive("NextRoot"), nullptr) << "the prepared scene is not loaded yet";
  ASSERT_EQ(UI::Press("SwitchScene", std::nullopt), std::nullopt);
  engine.Frame();
  EXPECT_EQ(ActiveScene(), "Next");
  EXPECT_NE(GameObject::Find("NextRoot"), nullptr);
  EXPECT_EQ(FindObjectOfType<Ticker>(), nullptr) << "the old scene is gone";
  EXPECT_EQ(LoadingManager::instance(), nullptr);
}

TEST_F(LoadingTest, LoadingSimpleSwitchesInTheFirstFrameAtNinetyPercentWithoutInput) {
  for (int steps : {0, 1, 4}) {
    SCOPED_TRACE("steps " + std::to_string(steps));
    nextSteps = steps;
    engine.LoadScene("Old");
    engine.Frame();
    auto* s = LoadingSimple::instance();
    ASSERT_NE(s, nullptr);
    s->LoadLevel("Next");
    // Frame 1 builds; each further frame runs one step; the frame after the last one sees 0.9 and switches.
    int framesToSwitch = steps + 2;
    for (int f = 1; f < framesToSwitch; ++f) {
      engine.Frame();
      ASSERT_EQ(ActiveScene(), "Old") << "frame " << f;
      EXPECT_NEAR(s->loadingBar->fillAmount, static_cast<float>(f - 1) / static_cast<float>(steps + 1), 1e-5f);
    }
    engine.Frame();
    EXPECT_EQ(ActiveScene(), "Next");
  }
}

TEST_F(LoadingTest, ALoadAdvancesFrameByFrameAtTimeScaleZero) {
  nextSteps = 3;
  Time::timeScale = 0.0f;
  auto* m = LoadingManager::instance();
  m->LoadLevel("Next");
  engine.RunFrames(5);
  EXPECT_EQ(m->loadingBar->fillAmount, 1.0f);
  EXPECT_TRUE(m->LoadButton->IsClickable());
  ASSERT_EQ(UI::Press("SwitchScene", std::nullopt), std::nullopt);
  engine.Frame();
  EXPECT_EQ(ActiveScene(), "Next");
  EXPECT_EQ(stepsRun, 3);
}

TEST_F(LoadingTest, LoadingDotsAppearHalfASecondApartInEveryTwoSecondCycle) {
  auto* m = LoadingManager1::instance();
  auto shown = [&] {
    std::string s;
    for (GameObject* dot : m->loadingImages) s += dot->activeSelf() ? '1' : '0';
    return s;
  };
  // Game times (60 frames a second; the first frame has delta 0) and the dots expected then. The repeating
  // call starts 0.02 s after Start (the fixture's first frame) and every 2 s after that.
  struct Row {
    double at;
    const char* dots;
  };
  const Row rows[] = {{0.1, "000"}, {0.6, "100"}, {1.1, "110"}, {1.6, "111"}, {2.0, "111"},
                      {2.1, "000"}, {2.6, "100"}, {3.6, "111"}, {4.1, "000"}};
  for (const Row& row : rows) {
    engine.RunFor(row.at - Time::time);
    EXPECT_EQ(shown(), row.dots) << "at " << Time::time;
  }
  // Dots are game time: they hold still while paused.
  Time::timeScale = 0.0f;
  engine.RunFor(1.0);
  EXPECT_EQ(shown(), "000");
}

// The real boot scene with its game manager on a fresh store.
class BootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Prefs::Install(PrefStore::Open(dir / "prefs.db"));
    RegisterGame(engine);
  }
  void TearDown() override { Prefs::Uninstall(); }
  test::TempDir dir;
  Engine engine;
  UISystem ui{engine};
};

TEST_F(BootTest, LoadingOpensTheMainMenuThroughTheLoadingScreenAfterThreeSeconds) {
  SceneManager::LoadScene(kBootScene);
  engine.RunFor(2.9);
  ASSERT_EQ(SceneManager::GetActiveScene()->name(), "Boot");
  GameObject* window = GameObject::FindIncludingInactive("LoadingWindow");
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->activeSelf());
  engine.RunFor(0.2);
  EXPECT_TRUE(window->activeSelf());
  engine.RunFrames(3);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Boot") << "the menu waits for the continue button";
  ASSERT_EQ(UI::Press("SwitchScene", std::nullopt), std::nullopt);
  engine.Frame();
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "MainMenu");
  EXPECT_NE(GameManager::Instance(), nullptr) << "the game manager survives the boot scene";
}

TEST_F(BootTest, SplashLoadsTheMainMenuDirectlyAfterTwoSeconds) {
  engine.RegisterScene("SplashBoot", [](SceneBuilder&) { GameObject::Create("Splash")->AddComponent<Splash>(); });
  SceneManager::LoadScene("SplashBoot");
  engine.RunFor(1.95);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "SplashBoot");
  engine.RunFor(0.1);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "MainMenu");
}

}  // namespace
}  // namespace k9

namespace k9 {
namespace {

// The boot scenario through the executable: the script presses the continue button like a player would.
TEST(LoadingScenarioTest, BootOpensTheMainMenuThroughTheContinueButton) {
  test::TempDir work;
  auto run = test::RunGame(work.path(), std::string("--headless --data-dir '") + (work / "data").string() +
                                            "' --script '" K9_SCENARIO_DIR "/boot_to_menu.k9'");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  auto scenes = run.Events("scene");
  ASSERT_EQ(scenes.size(), 2u);
  EXPECT_EQ(scenes[0]["name"], "Boot");
  EXPECT_EQ(scenes[1]["name"], "MainMenu");
  EXPECT_GE(scenes[1]["rt"].get<double>(), 3.2);
  EXPECT_TRUE(run.Events("expect-failed").empty());
}

}  // namespace
}  // namespace k9
