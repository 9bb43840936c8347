// The settings screens on the real "MainMenu" scene: the main-menu pop-up (first-start values, the stored
// quality applied at menu start, a quality choice dropped by back, "Low" saved, slider moves dropped by back)
// and the stand-alone controls screen (volumes stored on every move; the control scheme stored so that exactly
// one key is 1 and handed to the mission's on-screen controls); the one percent scale of every volume slider,
// the master volume and the mute switch on the mixer, and what the quality buttons say they change.
#include <gtest/gtest.h>

#include "audio/sound_manager.h"
#include "game/pref_keys.h"
#include "menu/main_view.h"
#include "menu/settings_view.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/ui/element.h"
#include "platform/ui/focus.h"
#include "platform/ui/widgets.h"
#include "support/menu_world.h"
#include "support/press.h"
#include "support/settings_pointer.h"
#include "support/temp_dir.h"

namespace k9 {
namespace {

using test::MenuWorld;
using test::PercentLabelOf;
using test::Press;
using test::TapSliderAt;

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

// The quality stored (or none) and what the menu shows and applies when it opens. With none stored the level in
// use stays: it is the automatic choice for this machine (app/auto_quality.h), not a fixed default.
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
  // First start: the sliders read the stored volumes' default, 0 dB: 100 %.
  EXPECT_FLOAT_EQ(v.MasterVolume->value(), 100);
  EXPECT_FLOAT_EQ(v.BgMusicVolume->value(), 100);
  EXPECT_FLOAT_EQ(v.SoundVolume->value(), 100);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsQualityAtStart,
                         ::testing::Values(QualityCase{"FirstStart", std::nullopt, 0, 0, "Low", 0},
                                           QualityCase{"FirstStartMedium", std::nullopt, 1, 1, "Medium", 1},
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
  v.BgMusicVolume->SetValue(50);  // -12.04 dB
  v.SoundVolume->SetValue(10);    // -40 dB
  v.MasterVolume->SetValue(0);    // silence
  Press("OnSaveSettingsButtonClick");
  EXPECT_EQ(Device::qualityLevel(), 0);
  EXPECT_EQ(Prefs::GetInt(PrefKeys::Quality, -1), 0);
  EXPECT_NEAR(Prefs::GetFloat(PrefKeys::BgMusicVolume, 99), -12.04f, 0.01f);
  EXPECT_NEAR(Prefs::GetFloat(PrefKeys::SoundVolume, 99), -40, 0.01f);
  EXPECT_FLOAT_EQ(Prefs::GetFloat(PrefKeys::MasterVolume, 99), kSilentDb);
  EXPECT_FALSE(v.IsSettingsOn);
  w.engine->RunFor(0.4);
  EXPECT_NEAR(v.SettingsPanel->transform().localScale().x, 0, 1e-4);
  // The saved volumes are what the back key restores from now on.
  Press("OnSettingsButtonClicked");
  w.engine->RunFor(0.4);
  v.BgMusicVolume->SetValue(5);
  w.trace.clear();
  Input::InjectKeyPress(Key::Back);
  w.engine->RunFrames(2);
  auto music = w.Events("mixer", "param", "musicVolume");
  ASSERT_EQ(music.size(), 1u);
  EXPECT_NEAR(music[0]["value"].get<float>(), -12.04f, 0.01f);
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
    EXPECT_EQ(v.GraphicsDetailText->text.str(), QualityDetail(c.level));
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
  v.BgMusicVolume->SetValue(10);
  Press("OnSaveSettingsButtonClick");  // stores -40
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
    EXPECT_FLOAT_EQ(sv->bgMusicVolume->value(), 100);
    EXPECT_FLOAT_EQ(sv->soundVolume->value(), 100);
    for (GameObject* g : {sv->steeringWheelGlow, sv->arrowButtonsGlow, sv->joyStickGlow}) EXPECT_FALSE(g->activeSelf());
    w.trace.clear();
    sv->bgMusicVolume->SetValue(50);
    EXPECT_NEAR(Prefs::GetFloat(PrefKeys::BgMusicVolume, 99), -12.04f, 0.01f);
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
  EXPECT_NEAR(sv->bgMusicVolume->value(), 50, 1e-3f);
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

namespace k9 {
namespace {

// The volume scale: percent on the slider, decibels in the store and the mixer. Silence at 0 %, full level at
// 100 %, a square law between; old saves (the pause panel's -80 dB floor, the controls screen's +1 dB) land in
// range; every percentage comes back from its decibels.
TEST(VolumeScaleTest, PercentAndDecibelsTable) {
  struct Case {
    float percent, db;
  } cases[] = {{0, kSilentDb}, {1, -80}, {10, -40}, {25, -24.08f}, {50, -12.04f}, {75, -4.998f}, {100, 0}};
  for (const auto& c : cases) {
    EXPECT_NEAR(PercentToDb(c.percent), c.db, 0.01f) << c.percent << " %";
    EXPECT_NEAR(DbToPercent(c.db), c.percent == 1 ? 0 : c.percent, 0.01f) << c.db << " dB";
  }
  // Silence is silence on the mixer: its floor.
  EXPECT_LE(PercentToDb(0), -80.0f);
  float last = PercentToDb(0);
  for (int i = 1; i <= 1000; ++i) {
    const float p = i * 0.1f;
    const float db = PercentToDb(p);
    ASSERT_GE(db, last) << p << " %";
    last = db;
    if (p > 1.01f) {
      ASSERT_NEAR(DbToPercent(db), p, 1e-3f) << p << " %";
    }
  }
  EXPECT_FLOAT_EQ(DbToPercent(1), 100);
  EXPECT_FLOAT_EQ(DbToPercent(-80), 0);
  EXPECT_FLOAT_EQ(DbToPercent(-200), 0);
  EXPECT_FLOAT_EQ(PercentToDb(150), 0);
  EXPECT_EQ(PercentText(31.62f), "32 %");
  EXPECT_EQ(PercentText(0), "0 %");
  EXPECT_EQ(PercentText(100), "100 %");
}

// What each quality button says it changes, from the renderer's own table.
TEST(VolumeScaleTest, QualityDetailSaysWhatEachLevelChanges) {
  EXPECT_EQ(QualityDetail(0), "No shadows, 60 % resolution, 140 m view");
  EXPECT_EQ(QualityDetail(1), "Shadows, full resolution, 300 m view");
  EXPECT_EQ(QualityDetail(2), "Soft shadows, full resolution, 4x smoothed edges, 600 m view");
}

// The same stored decibels show the same percentage on the main-menu pop-up and the controls screen (the pause
// panel's half is in pause_test.cpp), and a pointer tap three quarters along each slider shows "75 %" and
// reaches the volume as -5 dB: on the mixer on the pop-up, in the store on the controls screen.
TEST_F(SettingsTest, OnePercentScaleOnThePopUpAndTheControlsScreen) {
  MenuWorld w(dir.path());
  Prefs::SetFloat(PrefKeys::MasterVolume, -6);
  Prefs::SetFloat(PrefKeys::BgMusicVolume, -20);
  Prefs::SetFloat(PrefKeys::SoundVolume, -40);
  w.Boot();
  MainView& v = w.view();
  Press("OnSettingsButtonClicked");
  w.engine->RunFor(0.4);
  struct Row {
    Slider* slider;
    const char* shown;
    const char* param;
  } popUp[] = {{v.MasterVolume, "71 %", "masterVolume"},
               {v.BgMusicVolume, "32 %", "musicVolume"},
               {v.SoundVolume, "10 %", "gameSound"}};
  for (const Row& r : popUp) {
    SCOPED_TRACE(r.param);
    EXPECT_EQ(PercentLabelOf(r.slider), r.shown);
    ASSERT_FALSE(TapSliderAt(r.slider, 0.75f));
    EXPECT_NEAR(r.slider->value(), 75, 1.5f);
    EXPECT_EQ(PercentLabelOf(r.slider), PercentText(r.slider->value()));
    float db = 99;
    ASSERT_TRUE(Audio::GameMixer().GetFloat(r.param, db));
    EXPECT_NEAR(db, -5, 0.2f);
  }
  EXPECT_FLOAT_EQ(Prefs::GetFloat(PrefKeys::BgMusicVolume, 99), -20) << "the pop-up stores only on save";
  Input::InjectKeyPress(Key::Back);
  w.engine->RunFor(0.5);

  auto* sv = OpenControlsScreen(w);
  ASSERT_NE(sv, nullptr);
  struct StoredRow {
    Slider* slider;
    const char* shown;
    std::string_view key;
  } controls[] = {{sv->masterVolume, "71 %", PrefKeys::MasterVolume},
                  {sv->bgMusicVolume, "32 %", PrefKeys::BgMusicVolume},
                  {sv->soundVolume, "10 %", PrefKeys::SoundVolume}};
  for (const StoredRow& r : controls) {
    SCOPED_TRACE(std::string(r.key));
    EXPECT_EQ(PercentLabelOf(r.slider), r.shown);
    ASSERT_FALSE(TapSliderAt(r.slider, 0.75f));
    EXPECT_EQ(PercentLabelOf(r.slider), PercentText(r.slider->value()));
    EXPECT_NEAR(Prefs::GetFloat(r.key, 99), -5, 0.2f);
  }
}

// Master volume and mute on the mixer: the master slider drives "masterVolume"; the mute switch mutes the
// mixer's Master (every voice silent, the volumes kept), is stored at once, shows on the label, is given back
// by a second tap and is applied again at the next start; the controls screen's switch is the same switch.
TEST_F(SettingsTest, MasterAndMuteReachTheMixerAndSurviveARestart) {
  // The pop-up's switch is "MuteButton", the controls screen's "CMuteButton"; both name the same handler.
  auto tapMute = [](std::string_view object = "MuteButton") {
    for (Button* b : FindObjectsOfType<Button>())
      if (b->binding.handler == "OnMuteButtonClick" && b->gameObject()->name == object)
        return UI::Tap(b->GetComponent<UIElement>()->CanvasRect().center());
    return std::optional<std::string>("no mute button");
  };
  auto audible = [] {
    int n = 0;
    for (const VoiceInfo& voice : Audio::Voices()) n += voice.gain > 0;
    return n;
  };
  {
    MenuWorld w(dir.path());
    w.Boot();
    MainView& v = w.view();
    Press("OnSettingsButtonClicked");
    w.engine->RunFor(0.4);
    AudioMixerGroup& master = Audio::GameMixer().master();
    ASSERT_FALSE(TapSliderAt(v.MasterVolume, 0.5f));
    float db = 99;
    ASSERT_TRUE(Audio::GameMixer().GetFloat("masterVolume", db));
    EXPECT_NEAR(db, PercentToDb(v.MasterVolume->value()), 1e-4f);
    EXPECT_EQ(v.MuteText->text.str(), "MUTE: OFF");
    ASSERT_GT(audible(), 0) << "the menu music plays";
    ASSERT_FALSE(tapMute());
    EXPECT_TRUE(master.muted());
    EXPECT_EQ(audible(), 0);
    EXPECT_EQ(v.MuteText->text.str(), "MUTE: ON");
    EXPECT_EQ(Prefs::GetInt(PrefKeys::Muted, 0), 1);
    ASSERT_TRUE(Audio::GameMixer().GetFloat("masterVolume", db));
    EXPECT_NEAR(db, PercentToDb(v.MasterVolume->value()), 1e-4f) << "muting keeps the level";
    ASSERT_FALSE(tapMute());
    EXPECT_FALSE(master.muted());
    EXPECT_GT(audible(), 0);
    ASSERT_FALSE(tapMute());
    Press("OnSaveSettingsButtonClick");
    w.engine->RunFor(0.5);
  }
  MenuWorld w(dir.path());
  w.Boot();
  EXPECT_TRUE(Audio::GameMixer().master().muted()) << "applied at start";
  EXPECT_EQ(audible(), 0);
  auto* sv = OpenControlsScreen(w);
  ASSERT_NE(sv, nullptr);
  EXPECT_EQ(sv->muteLabel->text.str(), "MUTE: ON");
  ASSERT_FALSE(tapMute("CMuteButton"));
  EXPECT_FALSE(Audio::GameMixer().master().muted());
  EXPECT_EQ(sv->muteLabel->text.str(), "MUTE: OFF");
  EXPECT_EQ(Prefs::GetInt(PrefKeys::Muted, 1), 0);
}

// The name of the focused widget's object ("" when nothing has the focus).
std::string FocusedName() {
  Component* f = UI::FocusedWidget();
  return f ? f->gameObject()->name : "";
}

// The captions switch on the controls screen and, next to the mute switch where a player looking under the sound
// settings finds it, on the main menu's settings pop-up: stored at once, shown on both, reached by the arrow keys
// from the mute switch and pressed through the focus, and still on after a restart.
TEST_F(SettingsTest, TheCaptionsSwitchIsStoredAndShown) {
  {
    MenuWorld w(dir.path());
    w.Boot();
    auto* sv = OpenControlsScreen(w);
    ASSERT_NE(sv, nullptr);
    EXPECT_EQ(sv->captionsLabel->text.str(), "CAPTIONS: OFF");
    EXPECT_FALSE(SoundManager::CaptionsOn());
    Press("OnCaptionsButtonClick");
    EXPECT_EQ(sv->captionsLabel->text.str(), "CAPTIONS: ON");
    EXPECT_EQ(Prefs::GetInt(PrefKeys::Captions, 0), 1);
  }
  MenuWorld w(dir.path());
  w.Boot();
  auto* sv = OpenControlsScreen(w);
  ASSERT_NE(sv, nullptr);
  EXPECT_EQ(sv->captionsLabel->text.str(), "CAPTIONS: ON");
  EXPECT_TRUE(SoundManager::CaptionsOn());
  Press("OnBackButtonClicked");
  w.engine->RunFor(0.5);

  MainView& v = w.view();
  Press("OnSettingsButtonClicked");
  w.engine->RunFor(0.4);
  ASSERT_NE(v.CaptionsText, nullptr) << "the pop-up has its captions label";
  EXPECT_EQ(v.CaptionsText->text.str(), "CAPTIONS: ON") << "the pop-up shows what the controls screen stored";
  ASSERT_TRUE(UI::SetFocus(ButtonBoundTo("OnMuteButtonClick")));
  ASSERT_TRUE(UI::MoveFocusAlongRow(FocusDir::Right));  // as the arrow keys move along a row
  EXPECT_EQ(FocusedName(), "CaptionsButton") << "right of the mute switch";
  ASSERT_TRUE(UI::MoveFocusAlongRow(FocusDir::Right));  // as the arrow keys move along a row
  EXPECT_EQ(FocusedName(), "SaveSettingsButton");
  ASSERT_TRUE(UI::MoveFocusAlongRow(FocusDir::Left));
  w.trace.clear();
  ASSERT_FALSE(UI::PressFocused());
  EXPECT_EQ(v.CaptionsText->text.str(), "CAPTIONS: OFF");
  EXPECT_FALSE(SoundManager::CaptionsOn());
  EXPECT_EQ(Prefs::GetInt(PrefKeys::Captions, 1), 0) << "stored at once, like the mute switch";
  EXPECT_EQ(w.Count("flush"), 1u) << "and saved: a switch needs no save button";
  ASSERT_TRUE(UI::MoveFocus(FocusDir::Up));
  EXPECT_NE(FocusedName(), "CaptionsButton") << "up leaves the row for the quality buttons";
}

}  // namespace
}  // namespace k9
