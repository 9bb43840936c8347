// The settings screens on the real "MainMenu" scene: the main-menu pop-up (first-start values, the stored
// quality applied at menu start, a quality choice dropped by back, "Low" saved, slider moves dropped by back)
// and the stand-alone controls screen (volumes read 1, stored on every move; the control scheme stored so that
// exactly one key is 1 and handed to the mission's on-screen controls).
#include <gtest/gtest.h>

#include "game/pref_keys.h"
#include "menu/main_view.h"
#include "menu/settings_view.h"
#include "platform/input/input.h"
#include "platform/ui/element.h"
#include "platform/ui/widgets.h"
#include "support/menu_world.h"
#include "support/press.h"
#include "support/temp_dir.h"

namespace k9 {
namespace {

using test::MenuWorld;
using test::Press;

// From the dog panel to the stand-alone controls screen, through the main-menu panel where its button is.
SettingsView* OpenControlsScreen(MenuWorld& w) {
  Press("OnBackClicked", 1);
  w.engine->RunFor(0.5);
  Press("OnControlsButtonClicked");
  w.engine->RunFrames(2);
  return FindObjectOfType<SettingsView>();
}

// The button a tap on it reaches: the one whose click names `handler`.
Button* ButtonBoundTo(std::string_view handler) {
  for (Button* b : FindObjectsOfType<Button>())
    if (b->binding.handler == handler) return b;
  return nullptr;
}

// The three quality buttons: the handler each one's click names and the level and label it stands for.
struct QualityTap {
  const char* handler;
  int level;
  const char* label;
};
constexpr QualityTap kQualityTaps[] = {{"OnLowGraphicsButtonClick", 0, "Low"},
                                       {"OnMediumGraphicsButtonClick", 1, "Medium"},
                                       {"OnHighGraphicsButtonClick", 2, "High"}};

class SettingsTest : public ::testing::Test {
 protected:
  test::TempDir dir;
};

// The quality stored (or none) and what the menu shows and applies when it opens.
struct QualityCase {
  const char* name;
  std::optional<int> stored;
  int startLevel;    // the level before the menu opens
  int appliedLevel;  // after
  const char* label;
  int hover;  // 0 low, 1 medium, 2 high
};

void PrintTo(const QualityCase& c, std::ostream* os) { *os << c.name; }

class SettingsQualityAtStart : public SettingsTest, public ::testing::WithParamInterface<QualityCase> {};

TEST_P(SettingsQualityAtStart, AppliedAndShownWhenTheMenuOpens) {
  const QualityCase& c = GetParam();
  MenuWorld w(dir.path());
  if (c.stored) Prefs::SetInt(PrefKeys::Quality, *c.stored);
  Device::SetQualityLevel(c.startLevel);
  w.Boot();
  MainView& v = w.view();
  EXPECT_EQ(Device::qualityLevel(), c.appliedLevel);
  EXPECT_EQ(v.GraphicsText->text.str(), c.label);
  GameObject* hovers[] = {v.lowHover, v.mediumHover, v.highHover};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(hovers[i]->activeSelf(), i == c.hover) << "hover " << i;
  // First start: both sliders read the stored volumes' default, 0 dB.
  EXPECT_FLOAT_EQ(v.BgMusicVolume->value(), 0);
  EXPECT_FLOAT_EQ(v.SoundVolume->value(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsQualityAtStart,
                         ::testing::Values(QualityCase{"FirstStart", std::nullopt, 0, 1, "Medium", 1},
                                           QualityCase{"StoredHigh", 2, 1, 2, "High", 2},
                                           QualityCase{"StoredLow", 0, 2, 0, "Low", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// "High" chosen and left by the back key: nothing applied or stored; the next opening shows the stored choice.
TEST_F(SettingsTest, QualityChoiceDroppedByBack) {
  MenuWorld w(dir.path());
  w.Boot();
  MainView& v = w.view();
  Press("OnSettingsButtonClicked");
  w.engine->RunFor(0.4);
  Press("OnHighGraphicsButtonClick");
  EXPECT_EQ(v.GraphicsText->text.str(), "High");
  EXPECT_TRUE(v.highHover->activeSelf());
  EXPECT_FALSE(v.mediumHover->activeSelf());
  Input::InjectKeyPress(Key::Back);
  w.engine->RunFor(0.5);
  EXPECT_FALSE(v.IsSettingsOn);
  EXPECT_EQ(Device::qualityLevel(), 1);
  EXPECT_FALSE(Prefs::HasKey(PrefKeys::Quality));
  EXPECT_EQ(w.Count("pref", "key", "_Quality"), 0u);
  Press("OnSettingsButtonClicked");
  w.engine->RunFrames(1);
  EXPECT_EQ(v.GraphicsText->text.str(), "Medium");
  EXPECT_TRUE(v.mediumHover->activeSelf());
  EXPECT_FALSE(v.highHover->activeSelf());
}

// "Low" and save: level 0 applied at once, 0 stored, the volumes stored, the pop-up closed.
TEST_F(SettingsTest, LowSavedAppliesStoresAndCloses) {
  MenuWorld w(dir.path());
  w.Boot();
  MainView& v = w.view();
  Press("OnSettingsButtonClicked");
  w.engine->RunFor(0.4);
  Press("OnLowGraphicsButtonClick");
  v.BgMusicVolume->SetValue(-12);
  v.SoundVolume->SetValue(-6);
  Press("OnSaveSettingsButtonClick");
  EXPECT_EQ(Device::qualityLevel(), 0);
  EXPECT_EQ(Prefs::GetInt(PrefKeys::Quality, -1), 0);
  EXPECT_FLOAT_EQ(Prefs::GetFloat(PrefKeys::BgMusicVolume, 99), -12);
  EXPECT_FLOAT_EQ(Prefs::GetFloat(PrefKeys::SoundVolume, 99), -6);
  EXPECT_FALSE(v.IsSettingsOn);
  w.engine->RunFor(0.4);
  EXPECT_NEAR(v.SettingsPanel->transform().localScale.x, 0, 1e-4);
  // The saved volumes are what the back key restores from now on.
  Press("OnSettingsButtonClicked");
  w.engine->RunFor(0.4);
  v.BgMusicVolume->SetValue(-35);
  w.trace.clear();
  Input::InjectKeyPress(Key::Back);
  w.engine->RunFrames(2);
  auto music = w.Events("mixer", "param", "musicVolume");
  ASSERT_EQ(music.size(), 1u);
  EXPECT_FLOAT_EQ(music[0]["value"].get<float>(), -12);
}

// The quality buttons as a player's pointer reaches them, each saved from a different stored level: each must
// show, apply and store its own level (a slip in the choice table stores a neighbour's level, or nothing).
TEST_F(SettingsTest, EachQualityButtonTappedAndSavedStoresItsOwnLevel) {
  MenuWorld w(dir.path());
  w.Boot();
  MainView& v = w.view();
  GameObject* hovers[] = {v.lowHover, v.mediumHover, v.highHover};
  for (const auto& c : kQualityTaps) {
    SCOPED_TRACE(c.handler);
    const int before = (c.level + 1) % 3;
    Prefs::SetInt(PrefKeys::Quality, before);
    Press("OnSettingsButtonClicked");
    w.engine->RunFor(0.4);
    Button* button = ButtonBoundTo(c.handler);
    ASSERT_NE(button, nullptr);
    ASSERT_FALSE(UI::Tap(button->GetComponent<UIElement>()->CanvasRect().center()));
    EXPECT_EQ(v.GraphicsText->text.str(), c.label);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(hovers[i]->activeSelf(), i == c.level) << "hover " << i;
    EXPECT_EQ(Prefs::GetInt(PrefKeys::Quality, -1), before) << "nothing stored before save";
    EXPECT_EQ(Device::qualityLevel(), before) << "nothing applied before save";
    Press("OnSaveSettingsButtonClick");
    EXPECT_EQ(Prefs::GetInt(PrefKeys::Quality, -1), c.level);
    EXPECT_EQ(Device::qualityLevel(), c.level);
    w.engine->RunFor(0.4);
  }
  Device::ResetQuality();
}

// Opening the pop-up a second time puts the stored volumes back on the mixer through the slider handlers.
TEST_F(SettingsTest, SecondOpeningPutsStoredVolumesBackOnTheMixer) {
  MenuWorld w(dir.path());
  Prefs::SetFloat(PrefKeys::BgMusicVolume, -8);
  w.Boot();
  MainView& v = w.view();
  Press("OnSettingsButtonClicked");
  w.engine->RunFor(0.4);
  v.BgMusicVolume->SetValue(-20);
  Press("OnSaveSettingsButtonClick");  // stores -20
  w.engine->RunFor(0.4);
  Prefs::SetFloat(PrefKeys::BgMusicVolume, -3);  // as if stored elsewhere meanwhile
  w.trace.clear();
  Press("OnSettingsButtonClicked");
  auto music = w.Events("mixer", "param", "musicVolume");
  ASSERT_EQ(music.size(), 1u);
  EXPECT_FLOAT_EQ(music[0]["value"].get<float>(), -3);
}

// The stand-alone screen: volumes read 1 when nothing is stored and are stored on every move without touching
// the mixer; no scheme highlight on first start; tilt stores exactly one key and is the only highlight the next
// time; the scheme reaches the input system (the mission's on-screen controls), also after a restart.
TEST_F(SettingsTest, StandAloneScreenControlSchemeAndVolumes) {
  {
    MenuWorld w(dir.path());
    w.Boot();
    auto* sv = OpenControlsScreen(w);
    ASSERT_NE(sv, nullptr);
    EXPECT_TRUE(w.gm().IsSettingsOn);
    EXPECT_FLOAT_EQ(sv->bgMusicVolume->value(), 1);
    EXPECT_FLOAT_EQ(sv->soundVolume->value(), 1);
    for (GameObject* g : {sv->steeringWheelGlow, sv->arrowButtonsGlow, sv->joyStickGlow}) EXPECT_FALSE(g->activeSelf());
    w.trace.clear();
    sv->bgMusicVolume->SetValue(-15);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(PrefKeys::BgMusicVolume, 99), -15);
    EXPECT_EQ(w.Count("mixer"), 0u);

    Press("OnTiltButtonClick");
    EXPECT_EQ(Prefs::GetInt(PrefKeys::TiltControl, -1), 1);
    EXPECT_EQ(Prefs::GetInt(PrefKeys::SteeringControl, -1), 0);
    EXPECT_EQ(Prefs::GetInt(PrefKeys::ArrowControl, -1), 0);
    EXPECT_TRUE(sv->joyStickGlow->activeSelf());
    EXPECT_EQ(Input::controlScheme(), ControlScheme::Tilt);
    Press("OnArrowControlButtonClick");
    EXPECT_EQ(Prefs::GetInt(PrefKeys::TiltControl, -1), 0);
    EXPECT_EQ(Prefs::GetInt(PrefKeys::ArrowControl, -1), 1);
    EXPECT_EQ(Input::controlScheme(), ControlScheme::ArrowButtons);
    Press("OnTiltButtonClick");

    // The back key closes the screen (and only the screen: no quit pop-up behind it).
    Input::InjectKeyPress(Key::Back);
    w.engine->RunFrames(2);
    EXPECT_FALSE(sv->settingsPanel->activeSelf());
    EXPECT_FALSE(w.gm().IsSettingsOn);
    EXPECT_FALSE(w.view().IsQuitOn);
    EXPECT_EQ(w.Count("popup", "name", "QuitPopUp"), 0u);
  }
  MenuWorld w(dir.path());
  Input::SetControlScheme(ControlScheme::Joystick);
  w.Boot();
  EXPECT_EQ(Input::controlScheme(), ControlScheme::Tilt);  // applied when the menu opens
  auto* sv = OpenControlsScreen(w);
  ASSERT_NE(sv, nullptr);
  EXPECT_TRUE(sv->joyStickGlow->activeSelf());
  EXPECT_FALSE(sv->steeringWheelGlow->activeSelf());
  EXPECT_FALSE(sv->arrowButtonsGlow->activeSelf());
  EXPECT_FLOAT_EQ(sv->bgMusicVolume->value(), -15);
}

// The look and help row: each press steps its setting, stores it at once (durable: the store is saved) and says
// it on the button; the look reaches the input module now and, through the saved store, at the next start.
TEST_F(SettingsTest, LookSpeedInvertedLookAndTheAlwaysOnTrailAreStoredAndShown) {
  {
    MenuWorld w(dir.path());
    w.Boot();
    auto* sv = OpenControlsScreen(w);
    ASSERT_NE(sv, nullptr);
    EXPECT_EQ(sv->lookSpeedLabel->text.str(), "LOOK SPEED 1.0x");
    EXPECT_EQ(sv->invertLookLabel->text.str(), "LOOK: NORMAL");
    EXPECT_EQ(sv->scentTrailLabel->text.str(), "TRAIL: ON SNIFF");
    const char* speeds[] = {"LOOK SPEED 1.5x", "LOOK SPEED 2.0x", "LOOK SPEED 3.0x", "LOOK SPEED 0.5x",
                            "LOOK SPEED 0.75x"};
    for (const char* label : speeds) {
      Press("OnLookSpeedButtonClick");
      EXPECT_EQ(sv->lookSpeedLabel->text.str(), label);
    }
    EXPECT_FLOAT_EQ(Input::lookSensitivity(), 0.75f);
    Press("OnInvertLookButtonClick");
    EXPECT_EQ(sv->invertLookLabel->text.str(), "LOOK: INVERTED");
    EXPECT_TRUE(Input::invertLook());
    Press("OnScentTrailButtonClick");
    EXPECT_EQ(sv->scentTrailLabel->text.str(), "TRAIL: ALWAYS");
    EXPECT_EQ(Prefs::GetInt(PrefKeys::AlwaysScentTrail, 0), 1);
    EXPECT_GE(w.Count("flush"), 7u) << "every press is a save point";
  }
  Input::SetLookSensitivity(1);
  Input::SetInvertLook(false);
  MenuWorld w(dir.path());
  w.Boot();
  EXPECT_FLOAT_EQ(Input::lookSensitivity(), 0.75f) << "applied at the start of the game";
  EXPECT_TRUE(Input::invertLook());
}

}  // namespace
}  // namespace k9
