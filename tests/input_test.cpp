// Input: the virtual axes from each source, key edges and the back key, the on-screen controls through the
// UI pointer path, actions and their bindings, look, focus, and the script commands press, tap, drag, axis, key,
// pad, pad-axis and focus carried out by the game's host; a controller through SDL, made as a virtual one.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/script_host.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/settings.h"
#include "platform/input/controls.h"
#include "platform/input/input.h"
#include "platform/trace/trace.h"
#include "platform/ui/ui.h"

namespace k9 {
namespace {

// Records what game code sees in its Update.
class Reader : public Component {
 public:
  // The values are copied during Update, so a test can compare what game code saw in a frame with
  // what the same calls return after it.
  struct Seen {
    float h, v;
    bool back;
  };
  std::vector<Seen> seen;
  // It runs inside engine.RunFrames and engine.Frame, so seen gains one entry for each frame this
  // component is updated, and a test can count frames as well as read the newest one.
  void Update() override {
    seen.push_back({Input::GetAxis("Horizontal"), Input::GetAxis("Vertical"), Input::BackPressed()});
  }
};

// Member order matters here. C++ initialises members in declaration order, so engine exists before
// input and ui, which are built from it, and before the initialiser of reader creates its object.
// Destruction runs the other way, with engine last.
class InputTest : public ::testing::Test {
 protected:
  Engine engine;
  InputSystem input{engine};
  UISystem ui{engine};
  Reader* reader = GameObject::Create("Reader")->AddComponent<Reader>();
  GameObject* canvas = nullptr;

  // The canvas must exist before the first call of Element, which takes its transform as the
  // parent. Tests that only use keys or the pad never touch it.
  void SetUp() override {
    canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
  }
  // pos is an offset from the middle of the canvas with y pointing up, while the pointer calls use
  // canvas points counted from the bottom left corner. On 1280 x 720 the middle is (640, 360), so
  // pos (-400, -200) puts the centre at (640 - 400, 360 - 200) = (240, 160).
  GameObject* Element(const char* name, Vec2 pos, Vec2 size) {
    GameObject* go = GameObject::Create(name, &canvas->transform());
    go->transform().SetLocalPosition(Vec3{pos.x, pos.y, 0});
    go->AddComponent<UIElement>()->size = size;
    go->AddComponent<Image>();
    return go;
  }
  // Needs at least one frame to have run, because back() on an empty vector is undefined.
  Reader::Seen Last() const { return reader->seen.back(); }
};

TEST_F(InputTest, TheKeyboardDrivesTheAxesWithWasdAndArrows) {
  // The rows cover letters, arrows and a mix of both. Down with S checks that two keys for the
  // same direction still give -1 and do not add up to -2.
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
  // Each row lets go of its keys and runs one more frame, so the next row starts from a neutral
  // keyboard and a key left over from one row cannot alter another.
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
  // An injected press is a whole tap: the key goes down in the next frame and up in the one after,
  // with no second call. InjectKey, in contrast, holds the key until it is called with false.
  Input::InjectKeyPress(Key::Back);
  engine.RunFrames(1);
  EXPECT_TRUE(Last().back);
  EXPECT_TRUE(Input::GetKey(Key::Back));
  engine.RunFrames(1);
  EXPECT_FALSE(Last().back);
  // The second frame is the release edge and the third has no edge at all, so a tap takes two
  // frames to pass through completely.
  EXPECT_TRUE(Input::GetKeyUp(Key::Back));
  engine.RunFrames(1);
  EXPECT_FALSE(Input::GetKeyUp(Key::Back));
  Input::InjectKeyPress(Key::Escape);
  engine.RunFrames(1);
  EXPECT_TRUE(Last().back);
  // BackPressed answers for either key, but the state of each key stays separate: Escape does not
  // make Key::Back itself go down.
  EXPECT_FALSE(Input::GetKeyDown(Key::Back));
}

TEST_F(InputTest, TheStrongestSourceWinsPerAxis) {
  // Three sources compete, and the value furthest from zero wins on each axis by itself.
  // Horizontal has 0.5 held, -1 from A and 0.3 from the pad, giving -1. Vertical has 0.25 held and
  // -0.75 from the pad, giving -0.75. The sources are not added, and the winner of one axis does
  // not decide the other.
  Input::HoldAxes(0.5f, 0.25f);
  Input::InjectKey(Key::A, true);
  Input::SetAxisSource(AxisSource::Gamepad, Vec2{0.3f, -0.75f});
  engine.RunFrames(1);
  EXPECT_FLOAT_EQ(Last().h, -1);
  EXPECT_FLOAT_EQ(Last().v, -0.75f);
  Input::InjectKey(Key::A, false);
  // With the key up and the pad centred, the held 0.5 shows through again: a stronger source hides
  // a weaker one without clearing it.
  Input::SetAxisSource(AxisSource::Gamepad, Vec2{0, 0});
  engine.RunFrames(1);
  EXPECT_FLOAT_EQ(Last().h, 0.5f);
  // Held axes last until they are set again, so they are released by holding zero.
  Input::HoldAxes(0, 0);
  engine.RunFrames(1);
  EXPECT_FLOAT_EQ(Last().h, 0);
  EXPECT_FLOAT_EQ(Last().v, 0);
}

TEST_F(InputTest, TheTouchJoystickAndArrowButtonsFeedTheAxesThroughThePointer) {
  GameObject* pad = Element("JoyStick", {-400, -200}, {200, 200});  // centre (240, 160)
  auto* stick = pad->AddComponent<TouchJoystick>();
  // The radius is the travel that counts as full deflection: 50 units right of the centre reads 50
  // / 100 = 0.5, and 240 units up is cut to 1.
  stick->radius = 100;
  // No frame is run anywhere in this test. The pointer calls reach the control at once and GetAxis
  // gives the new value straight away.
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
  // The arrows' centres are (640 + 300, 160) and (640 + 450, 160). Each finger has its own pointer
  // id, which lets both buttons stay held together.
  UI::PointerDown(2, Vec2{940, 160});
  UI::PointerDown(3, Vec2{1090, 160});  // two fingers: both arrows held
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -1);
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1);
  // Pointer 2 is still down and never gets a PointerUp, so the axis can only return to 0 because
  // the button releases it when it is deactivated. Without that the dog would keep turning after
  // its control was hidden.
  left->gameObject()->SetActive(false);  // a control that goes away lets go
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0);
  UI::PointerUp(3, Vec2{1090, 160});
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0);
}

TEST_F(InputTest, TheSteeringWheelTurnsTheHorizontalAxisAndTheSchemeSwitchShowsOneControl) {
  auto* wheel = Element("Wheel", {0, 0}, {200, 200})->AddComponent<SteeringWheel>();  // centre (640, 360)
  // The axis is the turn divided by maxAngle, so 45 of 90 degrees gives 0.5. Clockwise is
  // positive, which means right.
  wheel->maxAngle = 90;
  UI::PointerDown(1, Vec2{640, 459});                    // grab at the top
  // 70.71 is 100 times the sine of 45 degrees, so the finger ends 100 units from the centre,
  // halfway between the top and the right. The result depends on the angle swept since the grab,
  // and the rounding of this point is why the check uses a tolerance.
  UI::PointerMove(1, Vec2{640 + 70.71f, 360 + 70.71f});  // 45 degrees clockwise
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.5f, 1e-3);
  // Holding the wheel also drives forward, so one finger is enough to move and steer.
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1);
  UI::PointerUp(1, Vec2{640, 460});
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0);

  Input::NoteDevice(InputDevice::Touch);  // the drawn controls show only with a pointer in hand on the desktop
  auto* controls = GameObject::Create("DogControls")->AddComponent<OnScreenControls>();
  GameObject* parts[4];
  const char* names[] = {"JoyStick", "Arrows", "Wheel", "Tilt"};
  for (int i = 0; i < 4; ++i) parts[i] = GameObject::Create(names[i]);
  controls->joystick = Ref<GameObject>(parts[0]);
  controls->arrowButtons = Ref<GameObject>(parts[1]);
  controls->steeringWheel = Ref<GameObject>(parts[2]);
  controls->tilt = Ref<GameObject>(parts[3]);
  // The parts are plain objects that all start active. It takes a frame of OnScreenControls to
  // hide those that do not belong to the current scheme, which is the joystick one here.
  engine.RunFrames(1);
  EXPECT_TRUE(parts[0]->activeSelf() && !parts[1]->activeSelf() && !parts[2]->activeSelf() && !parts[3]->activeSelf());
  // The scheme is changed while the controls are alive, and the next frame must swap the visible
  // part without rebuilding anything.
  Input::SetControlScheme(ControlScheme::Tilt);
  engine.RunFrames(1);
  EXPECT_TRUE(!parts[0]->activeSelf() && parts[3]->activeSelf());
}

// A screen with a button, a slider and a joystick, driven by a script through the game's host.
class ScriptedScreen : public Component {
 public:
  std::vector<std::string> calls;
  // The names registered here must match the binding.handler strings of the buttons exactly, since
  // the string is the only link between the two. The lambda's int is the button's binding.arg, so
  // both level buttons share one handler and Skip ignores it.
  void Awake() override {
    UI::RegisterHandler(this, "OnLevelButtonClick", [this](int i) { calls.push_back("Level" + std::to_string(i)); });
    UI::RegisterHandler(this, "OnSkipClick", [this](int) { calls.push_back("Skip"); });
  }
};

TEST_F(InputTest, ScriptCommandsPressTapDragAxisAndKeyGoThroughTheGamesHost) {
  auto* screen = GameObject::Create("PlayUI")->AddComponent<ScriptedScreen>();
  for (int i = 1; i <= 2; ++i) {
    // The x offsets are -200 for Level1 and 200 for Level2. There is no Level3, which the script
    // relies on for its failing press.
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
  // The listener captures errors by reference, so it has to be removed before that vector goes out
  // of scope. Errors are collected here because a failing command is reported through the trace
  // and does not stop the script.
  int id = Trace::AddListener([&](const nlohmann::ordered_json& e) {
    std::string ev = e.value("ev", "");
    if (ev == "error" || ev == "expect-failed") errors.push_back(e.value("text", ""));
  });
  GameScriptHost host;
  ScriptRunner runner(std::move(*script), host);
  std::vector<float> horizontalDuringDrag;
  // The script needs about one second, or some 60 frames. The limit of 200 keeps a script that
  // never finishes from hanging the test.
  for (int frame = 0; frame < 200 && !runner.finished(); ++frame) {
    // The script advances before the frame runs, so a command takes effect in the frame that
    // follows it immediately.
    runner.Advance();
    engine.Frame();
    // Samples are taken only while the drag runs. The zero that follows the release would
    // otherwise end the list and break the check that it is sorted.
    if (UI::DragRunning()) horizontalDuringDrag.push_back(Input::GetAxis("Horizontal"));
  }
  Trace::RemoveListener(id);
  // Exactly these two calls in this order: the failing third press must not reach a handler, and
  // neither the drag nor the back key may click a button.
  EXPECT_EQ(screen->calls, (std::vector<std::string>{"Level2", "Skip"}));
  // axis 0.5 -1 was held for 0.1 s, then released; the back key was down for exactly one frame.
  int held = 0, backs = 0;
  // Both axes are compared exactly, which works because 0.5 and -1 have exact float values and
  // pass through unchanged.
  for (auto& s : reader->seen) {
    if (s.h == 0.5f && s.v == -1) ++held;
    if (s.back) ++backs;
  }
  EXPECT_EQ(held, 7) << "0.1 s from a frame at rt 0: the frames at 0, 1/60, ... 6/60";
  EXPECT_EQ(backs, 1);
  // The drag moved the joystick knob right by up to its full radius over half a second of frames.
  ASSERT_GT(horizontalDuringDrag.size(), 20u);
  // Half a second is about 30 frames, so the knob moves roughly 1/30 of its radius a frame. The
  // last sample may fall just before the end of the drag, hence 0.9 and not 1.
  EXPECT_GT(horizontalDuringDrag.back(), 0.9f);
  EXPECT_TRUE(std::is_sorted(horizontalDuringDrag.begin(), horizontalDuringDrag.end()));
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0) << "released at the end of the drag";
  // The last two commands could not be carried out, and say why.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("scripted.k9:12: no button is bound to handler \"OnLevelButtonClick\" with argument 3"),
            std::string::npos)
      << errors[0];
  EXPECT_NE(errors[1].find("no key named \"shift\""), std::string::npos) << errors[1];
  // One failed command is enough for a non-zero exit code, even though the script ran to its last
  // line.
  EXPECT_EQ(runner.exitCode(), 1);
}

// --- Keys, actions and bindings -------------------------------------------------------------------------------

TEST(InputKeyNamesTest, EveryKeyHasANameThatReadsBackAndSdlLikeAliasesWork) {
  // None and Count are markers at the two ends of the enum and are left out. A key added between
  // them is covered without a change here, and fails if it has no name or shares one with an
  // earlier key.
  for (int i = static_cast<int>(Key::None) + 1; i < static_cast<int>(Key::Count); ++i) {
    Key k = static_cast<Key>(i);
    EXPECT_EQ(Input::KeyFromName(Input::KeyName(k)), k) << Input::KeyName(k);
  }
  // Letter case does not matter, and enter is a second name for Return. A modifier must name its
  // side, so plain shift is refused, and none is refused because it stands for no key.
  const std::pair<const char*, std::optional<Key>> cases[] = {
      {"enter", Key::Return},
      {"Return", Key::Return},
      {"F5", Key::F5},
      {"f12", Key::F12},
      {"0", Key::Num0},
      {"9", Key::Num9},
      {"z", Key::Z},
      {"lctrl", Key::LCtrl},
      {"RALT", Key::RAlt},
      {"tab", Key::Tab},
      {"backspace", Key::Backspace},
      {"shift", std::nullopt},
      {"f13", std::nullopt},
      {"none", std::nullopt},
      {"", std::nullopt},
  };
  for (auto& [name, key] : cases) EXPECT_EQ(Input::KeyFromName(name), key) << '"' << name << '"';
  for (int a = 0; a < static_cast<int>(Action::Count); ++a)
    EXPECT_EQ(Input::ActionFromName(Input::ActionName(static_cast<Action>(a))), static_cast<Action>(a));
  EXPECT_EQ(Input::ActionFromName("PICKBAG"), Action::PickBag);
  EXPECT_EQ(Input::ActionFromName("jump"), std::nullopt);
}

// Collects the actions that went down in this frame, in enum order. Comparing the whole list with
// one expected action also proves that no other action went down with it.
std::vector<Action> ActionsDown() {
  std::vector<Action> down;
  for (int a = 0; a < static_cast<int>(Action::Count); ++a)
    if (Input::ActionDown(static_cast<Action>(a))) down.push_back(static_cast<Action>(a));
  return down;
}

TEST_F(InputTest, EachDefaultKeyAndPadButtonPutsItsActionDownForExactlyOneFrame) {
  // Attack and Pause have two keys each and so take two rows, with the pad button repeated.
  struct Case {
    Action action;
    Key key;
    PadButton button;
  } cases[] = {
      {Action::Bark, Key::Space, PadButton::X},   {Action::Attack, Key::F, PadButton::A},
      {Action::Attack, Key::LCtrl, PadButton::A}, {Action::PickBag, Key::E, PadButton::B},
      {Action::Sniff, Key::Q, PadButton::Y},      {Action::Pause, Key::Escape, PadButton::Start},
      {Action::Pause, Key::P, PadButton::Start},
  };
  for (const Case& c : cases) {
    // Each row runs once by key and once by pad, so seven rows make 14 presses.
    for (bool pad : {false, true}) {
      std::string what = std::string(Input::ActionName(c.action)) + " by " +
                         (pad ? "pad button " + std::to_string(static_cast<int>(c.button)) : Input::KeyName(c.key));
      if (pad)
        Input::InjectPadPress(c.button);
      else
        Input::InjectKeyPress(c.key);
      engine.RunFrames(1);
      EXPECT_EQ(ActionsDown(), std::vector<Action>{c.action}) << what;
      EXPECT_TRUE(Input::ActionHeld(c.action)) << what;
      // This frame checks the release and also clears it, so the next press starts with nothing
      // held. Attack appears in two rows in a row, and its second press would not count as new if
      // the first were still down.
      engine.RunFrames(1);
      EXPECT_TRUE(ActionsDown().empty()) << what << ", a frame later";
      EXPECT_FALSE(Input::ActionHeld(c.action)) << what << ", a frame later";
    }
  }
  // Escape and the pad's B and Back stay the menus' back key; P and Start do not go back.
  const std::pair<std::function<void()>, bool> backs[] = {
      {[] { Input::InjectKeyPress(Key::Escape); }, true},       {[] { Input::InjectPadPress(PadButton::B); }, true},
      {[] { Input::InjectPadPress(PadButton::Back); }, true},   {[] { Input::InjectKeyPress(Key::P); }, false},
      {[] { Input::InjectPadPress(PadButton::Start); }, false},
  };
  for (size_t i = 0; i < std::size(backs); ++i) {
    backs[i].first();
    engine.RunFrames(1);
    EXPECT_EQ(Input::BackPressed(), backs[i].second) << "case " << i;
    engine.RunFrames(1);
  }
  EXPECT_TRUE(ActionsDown().empty()) << "the pad's Back is no action";
}

// An action goes down only when it passes from no input held to at least one. The edge belongs to
// the action and not to its keys: F starts the attack, left Ctrl joins without a new one, and the
// action ends when the last of the two is up.
TEST_F(InputTest, ASecondKeyOfAHeldActionIsNotANewPress) {
  Input::InjectKey(Key::F, true);
  engine.RunFrames(1);
  EXPECT_TRUE(Input::ActionDown(Action::Attack));
  Input::InjectKey(Key::LCtrl, true);
  engine.RunFrames(1);
  EXPECT_FALSE(Input::ActionDown(Action::Attack));
  Input::InjectKey(Key::F, false);
  engine.RunFrames(1);
  EXPECT_TRUE(Input::ActionHeld(Action::Attack)) << "left Ctrl still holds it";
  Input::InjectKey(Key::LCtrl, false);
  engine.RunFrames(1);
  EXPECT_FALSE(Input::ActionHeld(Action::Attack));
  // An empty list is a valid binding that removes the keys. Pad buttons are bound separately and
  // keep working.
  Input::BindKeys(Action::Attack, {});  // unbound: only the pad button is left
  Input::InjectKeyPress(Key::F);
  engine.RunFrames(1);
  EXPECT_FALSE(Input::ActionDown(Action::Attack));
  Input::InjectPadPress(PadButton::A);
  engine.RunFrames(1);
  EXPECT_TRUE(Input::ActionDown(Action::Attack));
}

// Loads settings for one test and puts the previous ones back.
class SettingsScope {
 public:
  // The copy is made in the initialiser list, before the body changes the shared settings. If the
  // text is not valid JSON, parse throws before LoadFromJson is reached, so the current settings
  // stay as they were.
  explicit SettingsScope(const std::string& json) : saved_(Settings::Current()) {
    Settings::Current().LoadFromJson(nlohmann::json::parse(json), "test-settings.json");
  }
  // The destructor also runs when an ASSERT leaves the test early, so changed bindings do not leak
  // into later tests in the same process.
  ~SettingsScope() { Settings::Current() = saved_; }

 private:
  Settings saved_;
};

TEST(InputBindingTest, TheSettingsKeysRebindActionsAndABadEntryKeepsThatActionsDefaults) {
  using Bindings = std::vector<std::pair<Action, std::vector<Key>>>;
  // Key order counts, because the lists are compared with KeysFor as vectors.
  const Bindings defaults = {{Action::Bark, {Key::Space}},
                             {Action::Attack, {Key::F, Key::LCtrl}},
                             {Action::PickBag, {Key::E}},
                             {Action::Sniff, {Key::Q}},
                             {Action::Pause, {Key::Escape, Key::P}}};
  // A listed value replaces the default keys and does not add to them, so attack has to repeat f
  // and lctrl to keep them. One bad entry rejects its action's whole list: with ["escape", 3]
  // pause keeps both defaults. A bad action does not affect the others, so sniff still becomes Z
  // when bark is wrong. An empty list is no mistake and unbinds the action without a warning.
  struct Case {
    const char* settings;
    Bindings changed;                     // the actions that differ from the defaults
    std::vector<std::string> warningHas;  // "" : no warning
  } cases[] = {
      {R"({})", {}, {}},
      {R"({"keys": {"bark": "b", "attack": ["f", "lctrl", "RShift"]}})",
       {{Action::Bark, {Key::B}}, {Action::Attack, {Key::F, Key::LCtrl, Key::RShift}}},
       {}},
      {R"({"keys": {"bark": "nokey", "sniff": "z"}})", {{Action::Sniff, {Key::Z}}}, {"\"keys.bark\"", "nokey"}},
      {R"({"keys": {"jump": "j", "pickBag": "enter"}})", {{Action::PickBag, {Key::Return}}}, {"\"keys\"", "jump"}},
      {R"({"keys": {"pause": ["escape", 3]}})", {}, {"\"keys.pause\"", "[\"escape\",3]"}},
      {R"({"keys": {"pause": []}})", {{Action::Pause, {}}}, {}},
      {R"({"keys": "space"})", {}, {"\"keys\"", "\"space\""}},
  };
  for (const Case& c : cases) {
    // The settings have to be in place before InputSystem is built, because its constructor reads
    // the bindings from them.
    SettingsScope scope(c.settings);
    Engine engine;
    std::vector<std::string> warnings;
    // The listener surrounds just the construction of InputSystem, since the warnings are logged
    // there.
    int id = Trace::AddListener([&](const nlohmann::ordered_json& e) {
      if (e.value("ev", "") == "log") warnings.push_back(e.value("text", ""));
    });
    InputSystem input(engine);
    Trace::RemoveListener(id);
    // The pair is taken by copy, so putting a changed list into keys leaves defaults intact for
    // the next case.
    for (auto [action, keys] : defaults) {
      for (auto& [a, k] : c.changed)
        if (a == action) keys = k;
      EXPECT_EQ(Input::KeysFor(action), keys) << c.settings << ": " << Input::ActionName(action);
    }
    if (c.warningHas.empty()) {
      EXPECT_TRUE(warnings.empty()) << c.settings << ": " << (warnings.empty() ? "" : warnings[0]);
    } else {
      // One mistake gives one warning, and its text must name both the setting and the offending
      // value.
      ASSERT_EQ(warnings.size(), 1u) << c.settings;
      for (const std::string& part : c.warningHas) EXPECT_NE(warnings[0].find(part), std::string::npos) << warnings[0];
    }
  }
  // A rebound action answers its new key only.
  SettingsScope scope(R"({"keys": {"bark": "b"}})");
  // This part goes from the settings to a real key press, where the loop above only compared the
  // binding tables.
  Engine engine;
  InputSystem input(engine);
  engine.RunFrames(1);
  Input::InjectKeyPress(Key::Space);
  engine.RunFrames(1);
  EXPECT_FALSE(Input::ActionDown(Action::Bark));
  engine.RunFrames(1);
  Input::InjectKeyPress(Key::B);
  engine.RunFrames(1);
  EXPECT_TRUE(Input::ActionDown(Action::Bark));
}

// --- Look -------------------------------------------------------------------------------------------------------

TEST(InputLookTest, TheRightStickLooksAtARateTimesTheRealFrameTimeWithSensitivityAndInversion) {
  // perSecond is 2.6 radians at full stick, times the stick, times the sensitivity. For the fifth
  // row that is 2.6 x 1 x 2 = 5.2 a second, or 5.2 / 120 = 0.0433 a frame. The first two rows
  // differ only in frame rate and must turn equally far in a second.
  struct Case {
    double fps;
    Vec2 stick;
    float sensitivity;
    bool invert;
    Vec2 perSecond;  // expected look a second
  } cases[] = {
      {60, {1, 0}, 1, false, {2.6f, 0}},
      {30, {1, 0}, 1, false, {2.6f, 0}},
      {60, {-0.5f, 0.5f}, 1, false, {-1.3f, 1.3f}},
      {60, {0, 0.5f}, 1, true, {0, -1.3f}},
      {120, {1, -1}, 2, false, {5.2f, -5.2f}},
      {60, {1, 0}, 100, false, {13, 0}},   // sensitivity clamped to 5
      {60, {1, 0}, 0, false, {0.26f, 0}},  // ... and to 0.1
  };
  for (const Case& c : cases) {
    // A new engine for each row gives it its own clock, which steps by exactly 1 / fps and keeps
    // the result independent of the machine's speed.
    Engine engine{EngineConfig{std::make_unique<SimulatedClock>(c.fps)}};
    InputSystem input(engine);
    engine.RunFrames(1);  // the clock's first tick is 0 s
    Input::SetLookSensitivity(c.sensitivity);
    Input::SetInvertLook(c.invert);
    Input::HoldPadAxis(PadAxis::RightX, c.stick.x);
    Input::HoldPadAxis(PadAxis::RightY, c.stick.y);
    Time::timeScale = 0;  // paused: the look runs on real time
    engine.RunFrames(1);
    Vec2 want = c.perSecond / static_cast<float>(c.fps);
    EXPECT_NEAR(Input::LookDelta().x, want.x, 1e-5) << c.fps << " fps, sensitivity " << c.sensitivity;
    EXPECT_NEAR(Input::LookDelta().y, want.y, 1e-5) << c.fps << " fps, sensitivity " << c.sensitivity;
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0) << "the right stick does not move the dog";
    // A held pad axis stays until it is set again. Both are cleared so that the next frame can
    // show the look falling to zero at once, without any trailing motion.
    Input::HoldPadAxis(PadAxis::RightX, 0);
    Input::HoldPadAxis(PadAxis::RightY, 0);
    engine.RunFrames(1);
    EXPECT_EQ(Input::LookDelta(), Vec2(0, 0));
    // timeScale is static and outlives this engine, so it is put back before the next row and the
    // next test.
    Time::timeScale = 1;
  }
}

TEST_F(InputTest, InjectedLookCountsForOneFrame) {
  engine.RunFrames(1);
  Input::SetInvertLook(true);
  // Looks injected before the same frame add up: x is 0.1 + 0.1 = 0.2, and y is 0.2 + 0, which
  // inversion turns into -0.2. Inversion does not touch x.
  Input::InjectLook(Vec2{0.1f, 0.2f});
  Input::InjectLook(Vec2{0.1f, 0});
  engine.RunFrames(1);
  EXPECT_FLOAT_EQ(Input::LookDelta().x, 0.2f);
  EXPECT_FLOAT_EQ(Input::LookDelta().y, -0.2f);
  // The amount is used up by one frame. If it stayed, a single movement would keep the camera
  // turning.
  engine.RunFrames(1);
  EXPECT_EQ(Input::LookDelta(), Vec2(0, 0));
}

// Sums the look game code sees, frame by frame.
class LookReader : public Component {
 public:
  // Kept as a sum because a drag is spread over many frames. The total must be right however the
  // movement is divided between them.
  Vec2 total{0, 0};
  int frames = 0;
  void Update() override {
    total += Input::LookDelta();
    if (Input::LookDelta() != Vec2{0, 0}) ++frames;
  }
};

// Returns void because ASSERT_TRUE needs it. A script that does not parse marks the test as failed
// but returns only from this function, so the caller carries on. Without an errors list, failed
// commands are ignored here.
void RunScript(Engine& engine, const std::string& text, std::vector<std::string>* errors = nullptr) {
  std::string error;
  auto script = Script::Parse(text, "look.k9", &error);
  ASSERT_TRUE(script) << error;
  int id = Trace::AddListener([&](const nlohmann::ordered_json& e) {
    std::string ev = e.value("ev", "");
    if (errors && (ev == "error" || ev == "expect-failed")) errors->push_back(e.value("text", ""));
  });
  GameScriptHost host;
  ScriptRunner runner(std::move(*script), host);
  // 600 frames are 10 s at 60 frames a second, far more than these scripts take, and they end a
  // script that would never finish.
  for (int frame = 0; frame < 600 && !runner.finished(); ++frame) {
    runner.Advance();
    engine.Frame();
  }
  Trace::RemoveListener(id);
}

TEST_F(InputTest, ADragOnAFreeCanvasPointLooksAndADragStartingOnAControlDoesNot) {
  auto* button = Element("Bark", {400, -200}, {160, 160})->AddComponent<Button>();  // centre (1040, 160)
  button->binding.handler = "OnBark";
  Element("JoyStick", {-400, -200}, {200, 200})->AddComponent<TouchJoystick>();  // centre (240, 160)
  auto* look = GameObject::Create("Look")->AddComponent<LookReader>();
  engine.RunFrames(1);
  // The first drag moves 200 units right, so 200 x 0.006 = 1.2. The second moves 100 down, so
  // -0.6, and with a duration of 0 it must give the same total per unit as a slow one. The third
  // covers 200 by 140 units and leaves the button on the way, yet gives nothing, because the
  // starting point decides.
  struct Case {
    const char* what;
    const char* script;
    Vec2 look;  // radians in all: 0.006 a canvas unit at 1280 x 720
  } cases[] = {
      {"free, right over half a second", "drag 640 500 840 500 0.5\nwait 0.6\n", {1.2f, 0}},
      {"free, down at once", "drag 640 500 640 400 0\nwait 0.1\n", {0, -0.6f}},
      {"from the button", "drag 1040 160 1240 300 0.5\nwait 0.6\n", {0, 0}},
      {"from the joystick", "drag 240 160 340 160 0.5\nwait 0.6\n", {0, 0}},
  };
  for (const Case& c : cases) {
    look->total = {0, 0};
    look->frames = 0;
    // The wait in each script is longer than its drag, so the whole movement is in the total when
    // the script ends.
    RunScript(engine, c.script);
    EXPECT_NEAR(look->total.x, c.look.x, 1e-4) << c.what;
    EXPECT_NEAR(look->total.y, c.look.y, 1e-4) << c.what;
  }
  // A finger put down on the free part of the screen swipes just as the script does.
  look->total = {0, 0};
  UI::PointerDown(3, Vec2{700, 400});
  // The finger moves 50 units left, giving -50 x 0.006 = -0.3. Putting it down adds no look of its
  // own.
  UI::PointerMove(3, Vec2{650, 400});
  engine.RunFrames(1);
  EXPECT_NEAR(Input::LookDelta().x, -0.3f, 1e-5);
  UI::PointerUp(3, Vec2{650, 400});
  engine.RunFrames(1);
  EXPECT_EQ(Input::LookDelta(), Vec2(0, 0));
}

// --- Focus --------------------------------------------------------------------------------------------------

TEST_F(InputTest, LosingTheFocusInterruptsForOneFrameAndReleasesEverythingHeld) {
  Input::InjectKey(Key::W, true);
  Input::InjectKey(Key::F, true);
  engine.RunFrames(1);
  ASSERT_FLOAT_EQ(Last().v, 1);
  ASSERT_TRUE(Input::ActionHeld(Action::Attack));
  EXPECT_TRUE(Input::HasFocus());
  EXPECT_FALSE(Input::Interrupted());

  // The change is queued like a key and takes effect in the next frame, so HasFocus is checked
  // only after that frame.
  Input::InjectFocus(false);
  engine.RunFrames(1);
  EXPECT_FALSE(Input::HasFocus());
  EXPECT_TRUE(Input::Interrupted());
  EXPECT_FALSE(Input::GetKey(Key::W));
  // No release was injected for W. Losing the focus creates it, so code that waits for the key-up
  // edge still gets one.
  EXPECT_TRUE(Input::GetKeyUp(Key::W));
  EXPECT_FLOAT_EQ(Last().v, 0) << "the dog stops";
  EXPECT_FALSE(Input::ActionHeld(Action::Attack));

  // Without the focus nothing goes down and nothing looks; losing it again is no new interruption.
  Input::InjectKeyPress(Key::Space);
  // The stick is really deflected here, so a look of zero proves that its input is ignored without
  // the focus, not merely absent.
  Input::HoldPadAxis(PadAxis::RightX, 1);
  Input::InjectFocus(false);
  engine.RunFrames(1);
  EXPECT_FALSE(Input::Interrupted());
  EXPECT_FALSE(Input::ActionDown(Action::Bark));
  EXPECT_EQ(Input::LookDelta(), Vec2(0, 0));
  // Centred again before the focus returns, because a held axis would otherwise start turning the
  // view then.
  Input::HoldPadAxis(PadAxis::RightX, 0);

  Input::InjectFocus(true);
  engine.RunFrames(1);
  // Interrupted marks only the loss. Getting the focus back is not an interruption, and neither
  // does it restore the keys held before, so W has to be pressed again.
  EXPECT_TRUE(Input::HasFocus());
  EXPECT_FALSE(Input::Interrupted());
  EXPECT_FALSE(Input::GetKey(Key::W)) << "no key is stuck down when the window comes back";
  EXPECT_FLOAT_EQ(Last().v, 0);
  Input::InjectKeyPress(Key::Space);
  engine.RunFrames(1);
  EXPECT_TRUE(Input::ActionDown(Action::Bark));
}

// --- The virtual pad and focus through the script ---------------------------------------------------------------

// What game code sees each frame.
class FrameLog : public Component {
 public:
  // A whole frame is stored together, so a test can require that several things happened in the
  // same frame or that nothing else happened with them.
  struct Frame {
    Vec2 axes, look;
    std::vector<Action> actions;
    bool back, interrupted, focus;
    std::vector<Key> keys;
  };
  std::vector<Frame> frames;
  void Update() override {
    Frame f{{Input::GetAxis("Horizontal"), Input::GetAxis("Vertical")},
            Input::LookDelta(),
            ActionsDown(),
            Input::BackPressed(),
            Input::Interrupted(),
            Input::HasFocus(),
            {}};
    // Only these four keys are watched, in this fixed order. The expected list in the test must
    // use the same order, whatever the order of the presses.
    for (Key k : {Key::LShift, Key::Return, Key::F12, Key::Num7})
      if (Input::GetKeyDown(k)) f.keys.push_back(k);
    frames.push_back(std::move(f));
  }
  // Counting frames shows how long something lasted as well as that it happened: 1 means a single
  // edge, and a larger number is a held state measured in frames.
  template <class P>
  int Count(P p) const {
    return static_cast<int>(std::count_if(frames.begin(), frames.end(), p));
  }
};

TEST_F(InputTest, ScriptPadPadAxisFocusAndNewKeyNamesDoWhatTheRealDevicesDo) {
  auto* log = GameObject::Create("FrameLog")->AddComponent<FrameLog>();
  // Takes the clock past its first tick, which is 0 s long and would give a held stick no look.
  engine.RunFrames(1);
  std::vector<std::string> errors;
  RunScript(engine,
            "pad x\nwait 0.05\n"
            "pad b\nwait 0.05\n"
            "pad back\nwait 0.05\n"
            "pad dpleft\nwait 0.05\n"
            "pad-axis leftx 0.5\npad-axis lefty -0.75\nwait 0.1\n"
            "pad-axis leftx 0\npad-axis lefty 0\npad-axis rightx 1\nwait 0.1\n"
            "pad-axis rightx 0\nfocus lost\nwait 0.05\nfocus gained\nwait 0.05\n"
            "key lshift\nkey enter\nkey f12\nkey 7\nwait 0.05\n",
            &errors);
  // The message after the macro is evaluated only when the check fails, so errors[0] is not read
  // while the list is empty.
  EXPECT_TRUE(errors.empty()) << errors[0];
  using F = FrameLog::Frame;
  EXPECT_EQ(log->Count([](const F& f) { return f.actions == std::vector<Action>{Action::Bark}; }), 1) << "pad x";
  EXPECT_EQ(log->Count([](const F& f) { return f.actions == std::vector<Action>{Action::PickBag}; }), 1) << "pad b";
  EXPECT_EQ(log->Count([](const F& f) { return f.back; }), 2) << "pad b and pad back";
  // The d-pad feeds the movement axes at full strength, and a press lasts one frame like that of
  // any other pad button.
  EXPECT_EQ(log->Count([](const F& f) { return f.axes == Vec2(-1, 0); }), 1) << "pad dpleft: one frame";
  EXPECT_EQ(log->Count([](const F& f) { return f.axes == Vec2(0.5f, -0.75f); }), 6) << "left stick held 0.1 s";
  // Full stick gives 2.6 / 60 = 0.0433 a frame. The small tolerance allows for float rounding, and
  // y must be exactly 0 because only rightx was moved.
  EXPECT_EQ(log->Count([](const F& f) { return std::abs(f.look.x - 2.6f / 60) < 1e-6f && f.look.y == 0; }), 6)
      << "right stick held 0.1 s";
  EXPECT_EQ(log->Count([](const F& f) { return f.interrupted; }), 1);
  // 0.05 s at 60 frames a second is 3 frames, while the interruption above lasts just the first of
  // them.
  EXPECT_EQ(log->Count([](const F& f) { return !f.focus; }), 3) << "focus lost for 0.05 s";
  // The script has no wait between the four key commands, so all of them go down in one frame and
  // the list holds all four.
  EXPECT_EQ(log->Count([](const F& f) {
    return f.keys == std::vector<Key>{Key::LShift, Key::Return, Key::F12, Key::Num7};
  }),
            1);
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
  EXPECT_TRUE(Input::HasFocus());
}

// A real controller through SDL, as a virtual one SDL makes: each vendor's pad is read as its family, and its
// buttons reach the game as pad buttons and put the pad in hand (the prompts follow it). SDL before 2.24 has no
// virtual controllers to make.
TEST(InputSdlPadTest, AControllerOfEachTypeReachesTheGameWithItsFamily) {
#if SDL_VERSION_ATLEAST(2, 24, 0)
  struct Case {
    const char* name;
    Uint16 vendor, product;
    PadFamily family;
  } cases[] = {{"DualSense", 0x054c, 0x0ce6, PadFamily::PlayStation},
               {"Xbox One", 0x045e, 0x02ea, PadFamily::Xbox},
               {"Switch Pro", 0x057e, 0x2009, PadFamily::Nintendo},
               {"unknown maker", 0x1234, 0x5678, PadFamily::Generic}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    // Every pass builds its own engine and input system, so the device and pad family noted for
    // one controller cannot carry over to the next.
    InputSystem input(engine, InputSystemConfig{.useSdl = true});
    SDL_VirtualJoystickDesc desc;
    // The description has fields that are not set below, optional callbacks among them, and they
    // must be zero and not stack garbage.
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // The virtual pad declares every standard axis and button, so each raw index that a mapping
    // refers to exists.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.vendor_id = c.vendor;
    desc.product_id = c.product;
    desc.name = c.name;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    // SDL needs an open joystick handle to set virtual buttons and axes. The same device is opened
    // a second time as a controller only to read its mapping.
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    ASSERT_NE(stick, nullptr) << SDL_GetError();
    // A known maker's pad takes that pad's mapping: the raw button and axis behind each meaning come from it.
    SDL_GameController* mapped = SDL_GameControllerOpen(index);
    ASSERT_NE(mapped, nullptr) << SDL_GetError();
    // Presses a button by its meaning. The mapping gives the raw button behind it, and that is
    // what is set, so the input system has to translate it back just as it would for a real pad.
    auto button = [&](SDL_GameControllerButton b, bool down) {
      const SDL_GameControllerButtonBind bind = SDL_GameControllerGetBindForButton(mapped, b);
      // A mapping may also tie a button to an axis or a hat, where value.button would be the wrong
      // member of the union to read. The ASSERT leaves only this lambda.
      ASSERT_EQ(bind.bindType, SDL_CONTROLLER_BINDTYPE_BUTTON);
      SDL_JoystickSetVirtualButton(stick, bind.value.button, down ? 1 : 0);
    };
    auto axis = [&](SDL_GameControllerAxis a, Sint16 value) {
      const SDL_GameControllerButtonBind bind = SDL_GameControllerGetBindForAxis(mapped, a);
      ASSERT_EQ(bind.bindType, SDL_CONTROLLER_BINDTYPE_AXIS);
      SDL_JoystickSetVirtualAxis(stick, bind.value.axis, value);
    };
    auto frame = [&] {
      // Values set on a virtual joystick are only stored until SDL updates its joysticks, which
      // pumping does. Without this call the engine's frame would not see the change.
      SDL_PumpEvents();  // the window does this in the game
      engine.Frame();
    };
    frame();  // the input system opens the controller it is told of
    // A pad's resting triggers may read as pulled half way through a maker's mapping; the keyboard is in hand.
    Input::NoteDevice(InputDevice::Keyboard);
    // The keyboard was noted just before, so LastDevice can become Gamepad only through this
    // press.
    button(SDL_CONTROLLER_BUTTON_X, true);
    frame();
    EXPECT_TRUE(Input::GetPadButtonDown(PadButton::X));
    EXPECT_TRUE(Input::ActionDown(Action::Bark)) << "pad X barks by default";
    EXPECT_EQ(Input::LastDevice(), InputDevice::Gamepad);
    EXPECT_EQ(Input::PadFamilyInUse(), c.family);
    // The button is still held in this frame: the down edge is gone but the held state stays.
    frame();
    EXPECT_FALSE(Input::GetPadButtonDown(PadButton::X)) << "down for one frame";
    EXPECT_TRUE(Input::GetPadButton(PadButton::X));
    button(SDL_CONTROLLER_BUTTON_X, false);
    // The release and the stick movement are set before the same frame and must both arrive in it.
    axis(SDL_CONTROLLER_AXIS_LEFTX, SDL_JOYSTICK_AXIS_MAX);
    frame();
    EXPECT_FALSE(Input::GetPadButton(PadButton::X));
    EXPECT_GT(Input::GetPadAxis(PadAxis::LeftX), 0.9f);
    // Both handles are closed before the device is detached, since they refer to it.
    SDL_GameControllerClose(mapped);
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(index);
    // Lets the removal pass through SDL and a frame while this pass's input system is still alive,
    // before the next controller is attached.
    frame();
  }
#else
  // Reported as skipped and not as passed, so a build with an older SDL shows that controllers
  // were not tested.
  GTEST_SKIP() << "SDL " << SDL_MAJOR_VERSION << "." << SDL_MINOR_VERSION << " has no virtual controllers";
#endif
}

}  // namespace
}  // namespace k9
