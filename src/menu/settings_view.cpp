/*
 * Runs the settings screen, whose buttons reach the methods here through handlers that Awake
 * registers by name. A typical click plays the sound, writes the new value to the store, applies
 * it and then redraws the labels from the store, so the write has to come before the redraw.
 * Volumes are left to volumes_, which gets the screen's widgets with the calls that need them. The
 * screen has two pages, controlsBox and displayBox; opening one hides the other, and closing the
 * panel returns it to the controls page.
 */
#include "menu/settings_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "audio/sound_manager.h"
#include "game/game_manager.h"
#include "game/pref_keys.h"
#include "menu/bindings_view.h"
#include "menu/menu_links.h"
#include "platform/core/content.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/events.h"
#include "platform/ui/widgets.h"
#include "settings/display_settings.h"
#include "settings/quality_governor.h"

namespace k9 {

// The order of the tests decides when more than one key is 1: steering wins over arrows, and
// arrows over tilt. With none set the joystick is used. SetDefaults tests the keys in the same
// order, so the highlight matches the scheme; change both together.
void ApplyStoredControlScheme() {
  if (Prefs::GetInt(PrefKeys::SteeringControl, 0) == 1)
    Input::SetControlScheme(ControlScheme::SteeringWheel);
  else if (Prefs::GetInt(PrefKeys::ArrowControl, 0) == 1)
    Input::SetControlScheme(ControlScheme::ArrowButtons);
  else if (Prefs::GetInt(PrefKeys::TiltControl, 0) == 1)
    Input::SetControlScheme(ControlScheme::Tilt);
  else
    Input::SetControlScheme(ControlScheme::Joystick);
}

void SettingsView::Awake() {
  // The handlers receive an integer from the UI, which none of these buttons uses.
  auto reg = [this](const char* name, auto fn) { UI::RegisterHandler(this, name, fn); };
  reg("OnSteeringWheelButtonClick", [this](int) { OnSteeringWheelButtonClick(); });
  reg("OnArrowControlButtonClick", [this](int) { OnArrowControlButtonClick(); });
  reg("OnTiltButtonClick", [this](int) { OnTiltButtonClick(); });
  reg("OnBackButtonClicked", [this](int) { OnBackButtonClicked(); });
  reg("OnLookSpeedButtonClick", [this](int) { OnLookSpeedButtonClick(); });
  reg("OnInvertLookButtonClick", [this](int) { OnInvertLookButtonClick(); });
  reg("OnScentTrailButtonClick", [this](int) { OnScentTrailButtonClick(); });
  reg("OnMuteButtonClick", [this](int) { OnMuteButtonClick(); });
  reg("OnCaptionsButtonClick", [this](int) { OnCaptionsButtonClick(); });
  reg("OnDisplayButtonClick", [this](int) { OnDisplayButtonClick(); });
  reg("OnDisplayBackClick", [this](int) { OnDisplayBackClick(); });
  reg("OnWindowModeButtonClick", [this](int) { OnWindowModeButtonClick(); });
  reg("OnWindowSizeButtonClick", [this](int) { OnWindowSizeButtonClick(); });
  reg("OnVsyncButtonClick", [this](int) { OnVsyncButtonClick(); });
  reg("OnFrameCapButtonClick", [this](int) { OnFrameCapButtonClick(); });
  reg("OnFpsButtonClick", [this](int) { OnFpsButtonClick(); });
  reg("OnUiScaleButtonClick", [this](int) { OnUiScaleButtonClick(); });
}

// The registered handlers capture this view, so they have to go when it does.
void SettingsView::OnDestroy() { UI::UnregisterHandlers(this); }

void SettingsView::Start() {
  if (currency) {
    GameManager* gm = GameManager::Instance();
    // Read once at the start; nothing here refreshes the figure afterwards. Without a game manager
    // it shows 0.
    currency->text = std::to_string(gm ? gm->Currency : 0);
  }
  SetDefaults();
}

void SettingsView::Update() {
  // While the keys panel is open the back key is its own (it may be the key being bound).
  if (!Input::BackPressed() || BindingsView::AnyOpen()) return;
  // Back leaves one level at a time: from the display page to the controls page, and from there
  // out of the panel.
  if (displayBox && displayBox->activeSelf())
    OnDisplayBackClick();
  else
    OnBackButtonClicked();
}

// Only the first control key that is 1 gets its highlight; the others stay as the scene made them.
void SettingsView::SetDefaults() {
  volumes_.LoadVolumes(VolumeWidgets());
  GameObject* glow = nullptr;
  if (Prefs::GetInt(PrefKeys::SteeringControl, 0) == 1)
    glow = steeringWheelGlow;
  else if (Prefs::GetInt(PrefKeys::ArrowControl, 0) == 1)
    glow = arrowButtonsGlow;
  else if (Prefs::GetInt(PrefKeys::TiltControl, 0) == 1)
    glow = joyStickGlow;
  // No highlight is switched on when none of the keys is 1, which is the joystick case.
  if (glow) glow->SetActive(true);
  ShowLookAndHelp();
  ShowDisplay();
}

// Loads the settings afresh instead of taking them from the caller, so a change shows up only once
// it has been stored.
void SettingsView::ShowDisplay() {
  const DisplaySettings s = DisplaySettings::Load();
  if (windowModeLabel) windowModeLabel->text = ModeLabel(s.mode);
  if (windowSizeLabel) windowSizeLabel->text = SizeLabel(s.width, s.height);
  if (vsyncLabel) vsyncLabel->text = VsyncLabel(s.vsync);
  if (frameCapLabel) frameCapLabel->text = FrameCapLabel(s.frameCap);
  if (fpsLabel) fpsLabel->text = FpsLabel(s.showFps);
  if (uiScaleLabel) uiScaleLabel->text = UiScaleLabel(s.uiScale);
  if (graphicsChoiceLabel) graphicsChoiceLabel->text = GraphicsChoiceLine();
}

void SettingsView::OnDisplayButtonClick() {
  MenuLinks::ClickSound();
  // Filled in while the page is still hidden, so it opens with the stored values on it.
  ShowDisplay();
  if (controlsBox) controlsBox->SetActive(false);
  if (displayBox) displayBox->SetActive(true);
}

void SettingsView::OnDisplayBackClick() {
  MenuLinks::ClickSound();
  if (displayBox) displayBox->SetActive(false);
  if (controlsBox) controlsBox->SetActive(true);
}

namespace {

// Steps one display setting, stores and applies it, and makes it survive a kill (a save point).
template <typename Step>
void ChangeDisplay(Step step) {
  MenuLinks::ClickSound();
  // The whole set is loaded, changed in one place and stored again, so the settings the step
  // leaves alone are written back as they were read.
  DisplaySettings s = DisplaySettings::Load();
  step(s);
  s.Store();
  // Has to follow Store, or the save point would miss the new value.
  Prefs::Save();
}

}  // namespace

void SettingsView::OnWindowModeButtonClick() {
  // Steps through the modes by number: 0 to 1, 1 to 2, and (2 + 1) % 3 back to 0. The 3 has to
  // follow the number of modes.
  ChangeDisplay([](DisplaySettings& s) { s.mode = static_cast<WindowMode>((static_cast<int>(s.mode) + 1) % 3); });
  ShowDisplay();
}

// The next size up that fits the desktop, round to the smallest after the largest (a stored size off the list
// goes to the first one above it).
void SettingsView::OnWindowSizeButtonClick() {
  ChangeDisplay([](DisplaySettings& s) {
    const WindowSize desktop = Display::desktopSize();
    const std::vector<WindowSize> sizes = WindowSizesFitting(desktop.width, desktop.height);
    WindowSize next = sizes.front();
    // Width and height are packed into one number, so width decides and height breaks ties:
    // 1280x720 gives 12800720 and 1280x800 gives 12800800, which makes the second the larger. This
    // holds while heights stay below 10000. Stopping at the first larger size relies on the list
    // running from small to large.
    for (const WindowSize& size : sizes)
      if (size.width * 10000 + size.height > s.width * 10000 + s.height) {
        next = size;
        break;
      }
    s.width = next.width;
    s.height = next.height;
  });
  ShowDisplay();
}

void SettingsView::OnVsyncButtonClick() {
  ChangeDisplay([](DisplaySettings& s) { s.vsync = !s.vsync; });
  ShowDisplay();
}

void SettingsView::OnFrameCapButtonClick() {
  ChangeDisplay([](DisplaySettings& s) {
    const auto* at = std::find(std::begin(kFrameCaps), std::end(kFrameCaps), s.frameCap);
    // A cap that is not in the list goes to the first entry, just as the last one does. The test
    // for "not found" must come first, because at + 1 may not be formed from the end pointer.
    s.frameCap = (at == std::end(kFrameCaps) || at + 1 == std::end(kFrameCaps)) ? kFrameCaps[0] : *(at + 1);
  });
  ShowDisplay();
}

void SettingsView::OnFpsButtonClick() {
  ChangeDisplay([](DisplaySettings& s) { s.showFps = !s.showFps; });
  ShowDisplay();
}

// The next scale up, round to 100 % after the largest; every screen grows at once.
void SettingsView::OnUiScaleButtonClick() {
  ChangeDisplay([](DisplaySettings& s) {
    const auto* at = std::find(std::begin(kUiScales), std::end(kUiScales), s.uiScale);
    // Steps as the frame cap does: a stored scale missing from the list falls back to the first
    // entry, not to the next one above it.
    s.uiScale = (at == std::end(kUiScales) || at + 1 == std::end(kUiScales)) ? kUiScales[0] : *(at + 1);
  });
  ShowDisplay();
}

void SettingsView::ShowLookAndHelp() {
  const float look = Prefs::GetFloat(PrefKeys::LookSensitivity, 1.0f);
  char speed[32];
  // Whole tenths are shown with one decimal, other speeds with two. 1.5 times 10 is 15, which
  // rounds to itself, and gives "1.5x"; 1.25 gives 12.5, which rounds to 13, and so is shown as
  // "1.25x".
  std::snprintf(speed, sizeof speed, std::round(look * 10) == look * 10 ? "LOOK SPEED %.1fx" : "LOOK SPEED %.2fx",
                look);
  if (lookSpeedLabel) lookSpeedLabel->text = speed;
  if (invertLookLabel)
    invertLookLabel->text = Prefs::GetInt(PrefKeys::InvertLook, 0) == 1 ? "LOOK: INVERTED" : "LOOK: NORMAL";
  if (scentTrailLabel)
    scentTrailLabel->text = Prefs::GetInt(PrefKeys::AlwaysScentTrail, 0) == 1 ? "TRAIL: ALWAYS" : "TRAIL: ON SNIFF";
}

// The next look speed up, round to the slowest after the fastest; a stored speed off the list goes to the
// first one above it.
void SettingsView::OnLookSpeedButtonClick() {
  MenuLinks::ClickSound();
  const float now = Prefs::GetFloat(PrefKeys::LookSensitivity, 1.0f);
  float next = kLookSpeeds[0];
  // The margin keeps a speed from counting as faster than itself when the stored number is
  // slightly off: with 1.4999 stored, 1.5 is not above 1.5009, so the search moves on. The list
  // has to run from slow to fast.
  for (float speed : kLookSpeeds)
    if (speed > now + 1e-3f) {
      next = speed;
      break;
    }
  Prefs::SetFloat(PrefKeys::LookSensitivity, next);
  Prefs::Save();
  // It is handed no value, so the new speed must already be in the store.
  ApplyStoredLook();
  ShowLookAndHelp();
}

void SettingsView::OnInvertLookButtonClick() {
  MenuLinks::ClickSound();
  // Any stored value other than 1 counts as normal, as in ShowLookAndHelp, and so turns into 1
  // here.
  Prefs::SetInt(PrefKeys::InvertLook, Prefs::GetInt(PrefKeys::InvertLook, 0) == 1 ? 0 : 1);
  Prefs::Save();
  ApplyStoredLook();
  ShowLookAndHelp();
}

void SettingsView::OnScentTrailButtonClick() {
  MenuLinks::ClickSound();
  // Unlike the look settings, this one has no apply step here: the key is stored and the label
  // redrawn.
  Prefs::SetInt(PrefKeys::AlwaysScentTrail, Prefs::GetInt(PrefKeys::AlwaysScentTrail, 0) == 1 ? 0 : 1);
  Prefs::Save();
  ShowLookAndHelp();
}

SettingsWidgets SettingsView::VolumeWidgets() const {
  // The two sliders are filled in by position, so music must stay before sound, as SettingsWidgets
  // declares them.
  SettingsWidgets w{bgMusicVolume, soundVolume};
  w.master = masterVolume;
  w.muteLabel = muteLabel;
  w.captionsLabel = captionsLabel;
  return w;
}

void SettingsView::OnMuteButtonClick() {
  MenuLinks::ClickSound();
  volumes_.ToggleMute(VolumeWidgets());
}

void SettingsView::OnCaptionsButtonClick() {
  MenuLinks::ClickSound();
  volumes_.ToggleCaptions(VolumeWidgets());
}

void SettingsView::OnBgMusicVolumeSliderClick() {
  // Takes the value from the slider itself and joins the path that the slider's bound listener
  // uses.
  if (bgMusicVolume) volumes_.MusicMoved(bgMusicVolume->value());
}

void SettingsView::OnSoundVolumeSliderClick() {
  if (soundVolume) volumes_.SoundMoved(soundVolume->value());
}

// Switches the chosen highlight on and the others off in one pass; a null argument would turn off
// those present.
void SettingsView::ShowOnly(GameObject* glow) {
  for (GameObject* g : {steeringWheelGlow, arrowButtonsGlow, joyStickGlow})
    if (g) g->SetActive(g == glow);
}

// Exactly one of the three keys ends up 1: the other two are cleared first, in the order the screen has always
// written them.
void SettingsView::StoreScheme(std::string_view offFirst, std::string_view offSecond, std::string_view on) {
  Prefs::SetInt(offFirst, 0);
  Prefs::SetInt(offSecond, 0);
  Prefs::SetInt(on, 1);
  // Comes last because it reads the three keys back: before the final write it could find none set
  // and choose the joystick.
  ApplyStoredControlScheme();
}

void SettingsView::OnSteeringWheelButtonClick() {
  ShowOnly(steeringWheelGlow);
  MenuLinks::ClickSound();
  StoreScheme(PrefKeys::TiltControl, PrefKeys::ArrowControl, PrefKeys::SteeringControl);
}

void SettingsView::OnArrowControlButtonClick() {
  ShowOnly(arrowButtonsGlow);
  MenuLinks::ClickSound();
  StoreScheme(PrefKeys::TiltControl, PrefKeys::SteeringControl, PrefKeys::ArrowControl);
}

void SettingsView::OnTiltButtonClick() {
  // joyStickGlow marks the tilt scheme, as it does in SetDefaults; the joystick scheme has no
  // highlight of its own here.
  ShowOnly(joyStickGlow);
  MenuLinks::ClickSound();
  StoreScheme(PrefKeys::SteeringControl, PrefKeys::ArrowControl, PrefKeys::TiltControl);
}

void SettingsView::OnBackButtonClicked() {
  GameManager* gm = GameManager::Instance();
  if (gm) gm->LogDebug("QuitNo Clicked");
  MenuLinks::ClickSound();
  // The manager is tested twice so that the click sound between the two uses plays even without
  // one.
  if (gm) gm->IsSettingsOn = false;
  // The panel is only deactivated, so its pages would otherwise come back as they were left.
  if (settingsPanel) settingsPanel->SetActive(false);
  // The next opening starts on the first page.
  if (displayBox) displayBox->SetActive(false);
  if (controlsBox) controlsBox->SetActive(true);
}

}  // namespace k9
