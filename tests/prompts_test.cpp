// Prompts that follow the device in hand and the player's rebinding. Through the input module: the last device
// (keys, the virtual pad, a stick push, a touch), rebinding with swaps, reset, and the stored form read back with
// unknown names skipped. On the mission HUD: the captions flip between keys and each pad family's face glyphs,
// the action buttons shrink to prompts that the keys still press, and a touch brings the on-screen controls back.
// On the Controls screen: a key or pad button bound by the panel, swapped on a conflict, stored, and in use after
// the game is started again on the same data folder; reset goes back to the defaults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/script_host.h"
#include "game/pref_keys.h"
#include "menu/bindings_view.h"
#include "mission_ui/action_prompt.h"
#include "platform/input/controls.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/trace/trace.h"
#include "platform/ui/element.h"
#include "platform/ui/widgets.h"
#include "support/menu_world.h"
#include "support/mission_ui_fixture.h"
#include "support/press.h"
#include "support/temp_dir.h"

namespace k9 {
namespace {

// --- The input module ------------------------------------------------------------------------------------------

TEST(PromptInputTest, TheLastDeviceFollowsKeysPadButtonsStickPushesAndTouches) {
  Engine engine;
  InputSystem input(engine);
  EXPECT_EQ(Input::LastDevice(), InputDevice::Keyboard) << "a desktop starts on the keyboard";
  struct Step {
    const char* what;
    std::function<void()> act;
    InputDevice then;
  } steps[] = {
      {"pad x", [] { Input::InjectPadPress(PadButton::X); }, InputDevice::Gamepad},
      {"key q", [] { Input::InjectKeyPress(Key::Q); }, InputDevice::Keyboard},
      {"a touch", [] { Input::NoteDevice(InputDevice::Touch); }, InputDevice::Touch},
      {"left stick pushed", [] { Input::HoldPadAxis(PadAxis::LeftX, 0.9f); }, InputDevice::Gamepad},
      {"key space while the stick stays held", [] { Input::InjectKeyPress(Key::Space); }, InputDevice::Keyboard},
      {"the stick let go and pushed again", [] { Input::HoldPadAxis(PadAxis::LeftX, 0); }, InputDevice::Keyboard},
      {"", [] { Input::HoldPadAxis(PadAxis::LeftY, -1); }, InputDevice::Gamepad},
  };
  for (const Step& s : steps) {
    s.act();
    engine.RunFrames(2);
    EXPECT_EQ(Input::LastDevice(), s.then) << s.what;
  }
}

TEST(PromptInputTest, RebindingSwapsAConflictResetRestoresTheSettingsKeysAndThePadDrivesTheNewAction) {
  Settings saved = Settings::Current();
  Settings::Current().LoadFromJson(nlohmann::json::parse(R"({"keys": {"sniff": "z"}})"), "test-settings.json");
  Engine engine;
  InputSystem input(engine);
  struct Case {
    const char* what;
    Action action;
    Key key;
    std::optional<Action> swapped;
    std::vector<Key> mine, theirs;  // after: the action's keys, and the swapped action's
  } cases[] = {
      {"a free key", Action::Bark, Key::B, std::nullopt, {Key::B}, {}},
      {"attack's F to sniff: attack takes Z", Action::Sniff, Key::F, Action::Attack, {Key::F}, {Key::Z, Key::LCtrl}},
      {"attack's second key to bark", Action::Bark, Key::LCtrl, Action::Attack, {Key::LCtrl}, {Key::Z, Key::B}},
      {"pause's P to pick bag: pause takes E", Action::PickBag, Key::P, Action::Pause, {Key::P}, {Key::Escape, Key::E}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Input::RebindKey(c.action, c.key), c.swapped) << c.what;
    EXPECT_EQ(Input::KeysFor(c.action), c.mine) << c.what;
    if (c.swapped) {
      EXPECT_EQ(Input::KeysFor(*c.swapped), c.theirs) << c.what;
    }
  }
  // Pad: Y (sniff) to attack, and attack's A goes to sniff. The pad then attacks on Y and sniffs on A.
  EXPECT_EQ(Input::RebindPadButton(Action::Attack, PadButton::Y), Action::Sniff);
  EXPECT_EQ(Input::PadButtonFor(Action::Sniff), PadButton::A);
  Input::InjectPadPress(PadButton::Y);
  engine.RunFrames(1);
  EXPECT_TRUE(Input::ActionDown(Action::Attack));
  EXPECT_FALSE(Input::ActionDown(Action::Sniff));
  // Reset: the settings' "keys" stay the default (sniff on Z), the pad buttons their built-in ones.
  Input::ResetBindings();
  EXPECT_EQ(Input::KeysFor(Action::Sniff), std::vector<Key>{Key::Z});
  EXPECT_EQ(Input::KeysFor(Action::Attack), (std::vector<Key>{Key::F, Key::LCtrl}));
  EXPECT_EQ(Input::KeysFor(Action::Bark), std::vector<Key>{Key::Space});
  EXPECT_EQ(Input::PadButtonFor(Action::Attack), PadButton::A);
  EXPECT_EQ(Input::PadButtonFor(Action::Sniff), PadButton::Y);
  Settings::Current() = saved;
}

TEST(PromptInputTest, TheStoredFormReadsBackAndUnknownNamesAreSkippedWithALogLine) {
  Engine engine;
  InputSystem input(engine);
  Input::RebindKey(Action::Bark, Key::G);
  Input::RebindPadButton(Action::Pause, PadButton::Back);
  const std::string stored = Input::BindingsJson();
  Input::ResetBindings();
  Input::ApplyBindingsJson(stored, "test");
  EXPECT_EQ(Input::KeysFor(Action::Bark), std::vector<Key>{Key::G});
  EXPECT_EQ(Input::PadButtonFor(Action::Pause), PadButton::Back);
  EXPECT_EQ(Input::BindingsJson(), stored);

  std::vector<std::string> logs;
  int id = Trace::AddListener([&](const nlohmann::ordered_json& e) {
    if (e.value("ev", "") == "log") logs.push_back(e.value("text", ""));
  });
  Input::ApplyBindingsJson(
      R"({"keys": {"howl": ["h"], "sniff": ["nokey", "x"]}, "pad": {"attack": "z", "pickBag": "leftshoulder"}})",
      "the store");
  Input::ApplyBindingsJson("not json", "the store");
  Trace::RemoveListener(id);
  EXPECT_EQ(Input::KeysFor(Action::Sniff), std::vector<Key>{Key::X}) << "the good key of the entry is kept";
  EXPECT_EQ(Input::PadButtonFor(Action::Attack), PadButton::A) << "an unknown button keeps the binding";
  EXPECT_EQ(Input::PadButtonFor(Action::PickBag), PadButton::LeftShoulder);
  ASSERT_EQ(logs.size(), 4u);
  const char* said[] = {"howl", "nokey", "\"z\"", "not a JSON object"};
  for (size_t i = 0; i < logs.size(); ++i) {
    EXPECT_NE(logs[i].find(said[i]), std::string::npos) << logs[i];
    EXPECT_NE(logs[i].find("the store"), std::string::npos) << logs[i];
  }
}

// Every face button of every family, by position: Nintendo's letters sit elsewhere than Xbox's.
TEST(PromptInputTest, EachPadFamilyNamesTheFaceButtonsByPosition) {
  struct Row {
    PadButton button;
    const char *generic, *xbox, *playStation, *playStationWords, *nintendo;
  } rows[] = {
      {PadButton::A, "A", "A", "\u00D7", "CROSS", "B"},
      {PadButton::B, "B", "B", "\u25CB", "CIRCLE", "A"},
      {PadButton::X, "X", "X", "\u25A1", "SQUARE", "Y"},
      {PadButton::Y, "Y", "Y", "\u25B3", "TRIANGLE", "X"},
      {PadButton::Start, "START", "MENU", "OPTIONS", "OPTIONS", "+"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(Input::PadButtonName(r.button));
    EXPECT_EQ(KeyCaption::PadGlyph(r.button, PadFamily::Generic, true), r.generic);
    EXPECT_EQ(KeyCaption::PadGlyph(r.button, PadFamily::Xbox, true), r.xbox);
    EXPECT_EQ(KeyCaption::PadGlyph(r.button, PadFamily::PlayStation, true), r.playStation);
    EXPECT_EQ(KeyCaption::PadGlyph(r.button, PadFamily::PlayStation, false), r.playStationWords);
    EXPECT_EQ(KeyCaption::PadGlyph(r.button, PadFamily::Nintendo, true), r.nintendo);
  }
}

// --- The mission HUD -------------------------------------------------------------------------------------------

class PromptHudTest : public test::MissionUITest {
 protected:
  void StartPlaying() {
    StartMission(4);
    ASSERT_TRUE(RunUntil([&] { return !Texts("TimeText").empty(); }, 9));
    Find("AttackButton")->SetActive(true);
    engine.RunFrames(1);
  }
  static std::string Caption(const char* name) { return Find(name)->GetComponent<Text>()->text.str(); }
  static Vec2 SizeOf(const char* name) { return Find(name)->GetComponent<UIElement>()->size; }
};

TEST_F(PromptHudTest, CaptionsFlipBetweenKeysAndPadGlyphsAndATouchBringsTheOnScreenControlsBack) {
  StartPlaying();
  const Vec2 bigBark{130, 130};  // the scene's touch button
  const Vec2 smallBark = Find("BarkButton")->GetComponent<ActionPrompt>()->compactSize;
  ASSERT_LT(smallBark.y, bigBark.y / 2);
  // Keyboard: the keys, no stick, small buttons.
  EXPECT_EQ(Caption("BarkKey"), "SPACE");
  EXPECT_EQ(Caption("AttackKey"), "F / L-CTRL");
  EXPECT_FALSE(Find("Joystick")->activeInHierarchy());
  EXPECT_EQ(SizeOf("BarkButton"), smallBark);
  // The small prompts sit on the screen, at 16:9 and at 21:9 (their places are taken from the corners the big
  // buttons are anchored to).
  for (Vec2 screen : {Vec2{1280, 720}, Vec2{2560, 1080}}) {
    UI::SetScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
    engine.RunFrames(1);
    const Vec2 canvas = UI::CanvasSize();
    for (const char* name : {"BarkButton", "SniffButton", "AttackButton", "PauseButton"}) {
      SCOPED_TRACE(name);
      auto r = Find(name)->GetComponent<UIElement>()->CanvasRect();
      EXPECT_GE(r.min().x, 0);
      EXPECT_GE(r.min().y, 0);
      EXPECT_LE(r.max().x, canvas.x);
      EXPECT_LE(r.max().y, canvas.y);
    }
  }
  UI::SetScreenSize(1280, 720);

  struct Family {
    PadFamily family;
    const char *bark, *attack, *sniff;
  } families[] = {{PadFamily::Xbox, "X", "A", "Y"},
                  {PadFamily::PlayStation, "\u25A1", "\u00D7", "\u25B3"},
                  {PadFamily::Nintendo, "Y", "B", "X"},
                  {PadFamily::Generic, "X", "A", "Y"}};
  for (const Family& f : families) {
    SCOPED_TRACE(static_cast<int>(f.family));
    Input::SetPadFamily(f.family);
    Input::HoldPadAxis(PadAxis::RightX, 1);  // a look with the stick: no action goes off
    engine.RunFrames(2);
    Input::HoldPadAxis(PadAxis::RightX, 0);
    EXPECT_EQ(Caption("BarkKey"), f.bark);
    EXPECT_EQ(Caption("AttackKey"), f.attack);
    EXPECT_EQ(Caption("SniffKey"), f.sniff);
    EXPECT_FALSE(Find("Joystick")->activeInHierarchy());
    EXPECT_EQ(SizeOf("BarkButton"), smallBark);
    Input::InjectKeyPress(Key::W);
    engine.RunFrames(2);
    EXPECT_EQ(Caption("BarkKey"), "SPACE") << "back on the keyboard";
  }
  // A touch: the stick and the big buttons come back, and the captions go blank.
  Input::NoteDevice(InputDevice::Touch);
  engine.RunFrames(2);
  EXPECT_TRUE(Find("Joystick")->activeInHierarchy());
  EXPECT_EQ(SizeOf("BarkButton"), bigBark);
  EXPECT_EQ(Caption("BarkKey"), "");
}

// The script's `pad-type` takes SDL's controller-type names, and the prompts wear that pad's glyphs at once.
TEST_F(PromptHudTest, TheScriptsPadTypeChangesTheGlyphs) {
  StartPlaying();
  GameScriptHost host;
  struct Case {
    const char* type;
    const char *bark, *attack, *pause;
  } cases[] = {{"xbox360", "X", "A", "MENU"}, {"ps5", "\u25A1", "\u00D7", "OPTIONS"}, {"switchpro", "Y", "B", "+"},
               {"xboxone", "X", "A", "MENU"}, {"ps3", "\u25A1", "\u00D7", "OPTIONS"}, {"joyconpair", "Y", "B", "+"},
               {"unknown", "X", "A", "START"}};
  EXPECT_EQ(Caption("BarkKey"), "SPACE");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_EQ(host.PadType(c.type), std::nullopt);
    engine.RunFrames(2);
    EXPECT_EQ(Caption("BarkKey"), c.bark);
    EXPECT_EQ(Caption("AttackKey"), c.attack);
    EXPECT_EQ(Caption("PauseKey"), c.pause);
  }
  EXPECT_NE(host.PadType("dreamcast"), std::nullopt);
  EXPECT_EQ(Caption("PauseKey"), "START") << "an unknown name changes nothing";
}

TEST_F(PromptHudTest, TheSmallPromptsStillTakeTheKeysAndThePadAsRebound) {
  StartPlaying();
  ASSERT_TRUE(Find("BarkButton")->GetComponent<ActionPrompt>()->compact());
  Input::RebindPadButton(Action::Bark, PadButton::RightShoulder);
  int barks = 0;
  Find("BarkButton")->GetComponent<Button>()->onClick.AddListener([&] { ++barks; });
  Input::InjectKeyPress(Key::Space);
  engine.RunFrames(2);
  Input::InjectPadPress(PadButton::X);  // bark's old button: nothing now
  engine.RunFrames(2);
  Input::InjectPadPress(PadButton::RightShoulder);
  engine.RunFrames(2);
  EXPECT_EQ(Caption("BarkKey"), "RB");
  EXPECT_EQ(barks, 2) << "space and the rebound shoulder button each bark once";
}

// --- The Controls screen ---------------------------------------------------------------------------------------

class BindingsScreenTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  static BindingsView* OpenBindings(test::MenuWorld& w) {
    test::Press("OnBackClicked", 1);
    w.engine->RunFor(0.5);
    test::Press("OnControlsButtonClicked");
    w.engine->RunFrames(2);
    test::Press("OnKeyBindingsButtonClick");
    w.engine->RunFrames(1);
    return FindObjectOfType<BindingsView>();
  }
  static std::string Label(const std::string& path) {
    Transform* t = GameObject::FindIncludingInactive("BindingsPanel")->transform().Find(path);
    return t ? t->gameObject()->GetComponent<Text>()->text.str() : "(none)";
  }
  // Clicks a cell, then presses `press` on the following frames.
  static void Bind(test::MenuWorld& w, const char* handler, Action a, const std::function<void()>& press) {
    test::Press(handler, static_cast<int>(a));
    w.engine->RunFrames(1);
    press();
    w.engine->RunFrames(2);
  }
};

TEST_F(BindingsScreenTest, ABindingMadeOnThePanelSwapsHoldsAfterARestartResetUndoesItAndUnknownNamesAreLogged) {
  {
    test::MenuWorld w(dir.path());
    w.Boot();
    BindingsView* view = OpenBindings(w);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->open());
    EXPECT_EQ(Label("RowBark/KeyCell/Label"), "SPACE");
    EXPECT_EQ(Label("RowMove/KeyCell/Label"), "W A S D / ARROWS");
    test::Press("OnBindKeyClick", static_cast<int>(Action::Bark));
    w.engine->RunFrames(1);
    EXPECT_EQ(Label("RowBark/KeyCell/Label"), "PRESS A KEY");
    Input::InjectKeyPress(Key::G);
    w.engine->RunFrames(2);
    EXPECT_EQ(Label("RowBark/KeyCell/Label"), "G");
    // Attack takes G: bark gets attack's F back, and the panel says so.
    Bind(w, "OnBindKeyClick", Action::Attack, [] { Input::InjectKeyPress(Key::G); });
    EXPECT_EQ(Label("RowAttack/KeyCell/Label"), "G / L-CTRL");
    EXPECT_EQ(Label("RowBark/KeyCell/Label"), "F");
    EXPECT_NE(Label("BindingsStatus").find("swapped with BARK"), std::string::npos) << Label("BindingsStatus");
    // Escape while waiting binds it (pause keeps P), and does not close the screen.
    Bind(w, "OnBindKeyClick", Action::Sniff, [] { Input::InjectKeyPress(Key::Escape); });
    EXPECT_TRUE(view->open());
    EXPECT_EQ(Label("RowSniff/KeyCell/Label"), "ESC");
    EXPECT_EQ(Input::KeysFor(Action::Pause), (std::vector<Key>{Key::Q, Key::P}));
    Bind(w, "OnBindPadClick", Action::Bark, [] { Input::InjectPadPress(PadButton::Y); });
    EXPECT_EQ(Input::PadButtonFor(Action::Sniff), PadButton::X);
    EXPECT_FALSE(Prefs::GetString(PrefKeys::KeyBindings, "").empty());
  }
  {
    test::MenuWorld w(dir.path());
    w.Boot();
    EXPECT_EQ(Input::KeysFor(Action::Bark), std::vector<Key>{Key::F}) << "after a restart";
    EXPECT_EQ(Input::KeysFor(Action::Attack), (std::vector<Key>{Key::G, Key::LCtrl}));
    EXPECT_EQ(Input::PadButtonFor(Action::Bark), PadButton::Y);
    OpenBindings(w);
    test::Press("OnResetBindingsClick");
    w.engine->RunFrames(1);
    EXPECT_EQ(Label("RowBark/KeyCell/Label"), "SPACE");
    EXPECT_EQ(Input::PadButtonFor(Action::Bark), PadButton::X);
    EXPECT_FALSE(Prefs::HasKey(PrefKeys::KeyBindings));
  }
  {
    test::MenuWorld w(dir.path());
    w.Boot();
    EXPECT_EQ(Input::KeysFor(Action::Bark), std::vector<Key>{Key::Space}) << "the reset holds after a restart";
    // A store written by another version: the action it does not know is skipped and named in the log.
    Prefs::SetString(PrefKeys::KeyBindings, R"({"keys": {"howl": ["h"], "sniff": ["k"]}})");
    Prefs::Save();
  }
  {
    test::MenuWorld w(dir.path());
    w.Boot();
    EXPECT_EQ(Input::KeysFor(Action::Sniff), std::vector<Key>{Key::K});
    size_t named = 0;
    for (const auto& e : w.Events("log"))
      if (e.value("text", "").find("howl") != std::string::npos &&
          e.value("text", "").find("_keyBindings") != std::string::npos)
        ++named;
    EXPECT_GE(named, 1u) << "the unknown action is logged, naming the preference";
  }
}

}  // namespace
}  // namespace k9
