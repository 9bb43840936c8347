// Input: the virtual axes from each source, key edges and the back key, the on-screen controls through the
// UI pointer path, and the script commands press, tap, drag, axis and key carried out by the game's host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/script_host.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/controls.h"
#include "platform/input/input.h"
#include "platform/trace/trace.h"
#include "platform/ui/ui.h"

namespace k9 {
namespace {

// Records what game code sees in its Update.
class Reader : public Component {
 public:
  struct Seen {
    float h, v;
    bool back;
  };
  std::vector<Seen> seen;
  void Update() override {
    seen.push_back({Input::GetAxis("Horizontal"), Input::GetAxis("Vertical"), Input::BackPressed()});
  }
};

class InputTest : public ::testing::Test {
 protected:
  Engine engine;
  InputSystem input{engine};
  UISystem ui{engine};
  Reader* reader = GameObject::Create("Reader")->AddComponent<Reader>();
  GameObject* canvas = nullptr;

  void SetUp() override {
    canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
  }
  GameObject* Element(const char* name, Vec2 pos, Vec2 size) {
    GameObject* go = GameObject::Create(name, &canvas->transform());
    go->transform().localPosition = Vec3{pos.x, pos.y, 0};
    go->AddComponent<UIElement>()->size = size;
    go->AddComponent<Image>();
    return go;
  }
  Reader::Seen Last() const { return reader->seen.back(); }
};

TEST_F(InputTest, TheKeyboardDrivesTheAxesWithWasdAndArrows) {
  struct Case {
    std::vector<Key> held;
    float h, v;
  } cases[] = {
      {{}, 0, 0},
      {{Key::D}, 1, 0},
      {{Key::Left}, -1, 0},
      {{Key::A, Key::D}, 0, 0},  // opposite keys cancel
      {{Key::W, Key::Right}, 1, 1},
      {{Key::Down, Key::S}, 0, -1},
  };
  for (const auto& c : cases) {
    for (Key k : c.held) Input::InjectKey(k, true);
    engine.RunFrames(1);
    EXPECT_FLOAT_EQ(Last().h, c.h);
    EXPECT_FLOAT_EQ(Last().v, c.v);
    for (Key k : c.held) Input::InjectKey(k, false);
    engine.RunFrames(1);
    EXPECT_FLOAT_EQ(Last().h, 0);
  }
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0);
}

TEST_F(InputTest, AKeyPressIsDownForOneFrameAndBackCoversEscape) {
  Input::InjectKeyPress(Key::Back);
  engine.RunFrames(1);
  EXPECT_TRUE(Last().back);
  EXPECT_TRUE(Input::GetKey(Key::Back));
  engine.RunFrames(1);
  EXPECT_FALSE(Last().back);
  EXPECT_TRUE(Input::GetKeyUp(Key::Back));
  engine.RunFrames(1);
  EXPECT_FALSE(Input::GetKeyUp(Key::Back));
  Input::InjectKeyPress(Key::Escape);
  engine.RunFrames(1);
  EXPECT_TRUE(Last().back);
  EXPECT_FALSE(Input::GetKeyDown(Key::Back));
}

TEST_F(InputTest, TheStrongestSourceWinsPerAxis) {
  Input::HoldAxes(0.5f, 0.25f);
  Input::InjectKey(Key::A, true);
  Input::SetAxisSource(AxisSource::Gamepad, Vec2{0.3f, -0.75f});
  engine.RunFrames(1);
  EXPECT_FLOAT_EQ(Last().h, -1);
  EXPECT_FLOAT_EQ(Last().v, -0.75f);
  Input::InjectKey(Key::A, false);
  Input::SetAxisSource(AxisSource::Gamepad, Vec2{0, 0});
  engine.RunFrames(1);
  EXPECT_FLOAT_EQ(Last().h, 0.5f);
  Input::HoldAxes(0, 0);
  engine.RunFrames(1);
  EXPECT_FLOAT_EQ(Last().h, 0);
  EXPECT_FLOAT_EQ(Last().v, 0);
}

TEST_F(InputTest, TheTouchJoystickAndArrowButtonsFeedTheAxesThroughThePointer) {
  GameObject* pad = Element("JoyStick", {-400, -200}, {200, 200});  // centre (240, 160)
  auto* stick = pad->AddComponent<TouchJoystick>();
  stick->radius = 100;
  UI::PointerDown(1, Vec2{240, 160});
  UI::PointerMove(1, Vec2{290, 160});
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.5f);
  UI::PointerMove(1, Vec2{240, 400});  // beyond the rim: full up
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0);
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1);
  UI::PointerUp(1, Vec2{240, 400});
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0);

  auto* left = Element("Left", {300, -200}, {100, 100})->AddComponent<AxisButton>();
  left->direction = {-1, 0};
  auto* up = Element("Up", {450, -200}, {100, 100})->AddComponent<AxisButton>();
  up->direction = {0, 1};
  UI::PointerDown(2, Vec2{940, 160});
  UI::PointerDown(3, Vec2{1090, 160});  // two fingers: both arrows held
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -1);
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1);
  left->gameObject()->SetActive(false);  // a control that goes away lets go
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0);
  UI::PointerUp(3, Vec2{1090, 160});
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0);
}

TEST_F(InputTest, TheSteeringWheelTurnsTheHorizontalAxisAndTheSchemeSwitchShowsOneControl) {
  auto* wheel = Element("Wheel", {0, 0}, {200, 200})->AddComponent<SteeringWheel>();  // centre (640, 360)
  wheel->maxAngle = 90;
  UI::PointerDown(1, Vec2{640, 459});     // grab at the top
  UI::PointerMove(1, Vec2{640 + 70.71f, 360 + 70.71f});  // 45 degrees clockwise
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.5f, 1e-3);
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1);
  UI::PointerUp(1, Vec2{640, 460});
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0);

  auto* controls = GameObject::Create("DogControls")->AddComponent<OnScreenControls>();
  GameObject* parts[4];
  const char* names[] = {"JoyStick", "Arrows", "Wheel", "Tilt"};
  for (int i = 0; i < 4; ++i) parts[i] = GameObject::Create(names[i]);
  controls->joystick = Ref<GameObject>(parts[0]);
  controls->arrowButtons = Ref<GameObject>(parts[1]);
  controls->steeringWheel = Ref<GameObject>(parts[2]);
  controls->tilt = Ref<GameObject>(parts[3]);
  engine.RunFrames(1);
  EXPECT_TRUE(parts[0]->activeSelf() && !parts[1]->activeSelf() && !parts[2]->activeSelf() && !parts[3]->activeSelf());
  Input::SetControlScheme(ControlScheme::Tilt);
  engine.RunFrames(1);
  EXPECT_TRUE(!parts[0]->activeSelf() && parts[3]->activeSelf());
}

// A screen with a button, a slider and a joystick, driven by a script through the game's host.
class ScriptedScreen : public Component {
 public:
  std::vector<std::string> calls;
  void Awake() override {
    UI::RegisterHandler(this, "OnLevelButtonClick", [this](int i) { calls.push_back("Level" + std::to_string(i)); });
    UI::RegisterHandler(this, "OnSkipClick", [this](int) { calls.push_back("Skip"); });
  }
};

TEST_F(InputTest, ScriptCommandsPressTapDragAxisAndKeyGoThroughTheGamesHost) {
  auto* screen = GameObject::Create("PlayUI")->AddComponent<ScriptedScreen>();
  for (int i = 1; i <= 2; ++i) {
    auto* b = Element(("Level" + std::to_string(i)).c_str(), {-200.0f + 400 * (i - 1), 200}, {150, 80})
                  ->AddComponent<Button>();
    b->binding.handler = "OnLevelButtonClick";
    b->binding.arg = i;
  }
  auto* skip = Element("Skip", {0, 0}, {150, 80})->AddComponent<Button>();  // centre (640, 360)
  skip->binding.handler = "OnSkipClick";
  auto* stick = Element("JoyStick", {-400, -200}, {200, 200})->AddComponent<TouchJoystick>();  // (240, 160)
  stick->radius = 100;
  Text* time = Element("TimeText", {400, 300}, {100, 40})->AddComponent<Text>();
  time->text = "02:30";

  std::string error;
  auto script = Script::Parse(
      "press OnLevelButtonClick 2\n"
      "tap 640 360\n"
      "axis 0.5 -1\n"
      "wait 0.1\n"
      "axis 0 0\n"
      "key back\n"
      "wait 0.05\n"
      "drag 240 160 340 160 0.5\n"
      "wait 0.3\n"
      "expect text TimeText 02:30\n"
      "wait 0.5\n"
      "press OnLevelButtonClick 3\n"
      "key shift\n",
      "scripted.k9", &error);
  ASSERT_TRUE(script) << error;
  std::vector<std::string> errors;
  int id = Trace::AddListener([&](const nlohmann::ordered_json& e) {
    std::string ev = e.value("ev", "");
    if (ev == "error" || ev == "expect-failed") errors.push_back(e.value("text", ""));
  });
  GameScriptHost host;
  ScriptRunner runner(std::move(*script), host);
  std::vector<float> horizontalDuringDrag;
  for (int frame = 0; frame < 200 && !runner.finished(); ++frame) {
    runner.Advance();
    engine.Frame();
    if (UI::DragRunning()) horizontalDuringDrag.push_back(Input::GetAxis("Horizontal"));
  }
  Trace::RemoveListener(id);
  EXPECT_EQ(screen->calls, (std::vector<std::string>{"Level2", "Skip"}));
  // axis 0.5 -1 was held for 0.1 s, then released; the back key was down for exactly one frame.
  int held = 0, backs = 0;
  for (auto& s : reader->seen) {
    if (s.h == 0.5f && s.v == -1) ++held;
    if (s.back) ++backs;
  }
  EXPECT_EQ(held, 7) << "0.1 s from a frame at rt 0: the frames at 0, 1/60, ... 6/60";
  EXPECT_EQ(backs, 1);
  // The drag moved the joystick knob right by up to its full radius over half a second of frames.
  ASSERT_GT(horizontalDuringDrag.size(), 20u);
  EXPECT_GT(horizontalDuringDrag.back(), 0.9f);
  EXPECT_TRUE(std::is_sorted(horizontalDuringDrag.begin(), horizontalDuringDrag.end()));
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0) << "released at the end of the drag";
  // The last two commands could not be carried out, and say why.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("scripted.k9:12: no button is bound to handler \"OnLevelButtonClick\" with argument 3"),
            std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("no key named \"shift\""), std::string::npos) << errors[1];
  EXPECT_EQ(runner.exitCode(), 1);
}

}  // namespace
}  // namespace k9
