#include "menu/settings_view.h"

#include <cmath>
#include <cstdio>
#include <string>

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

namespace k9 {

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
  auto reg = [this](const char* name, auto fn) { UI::RegisterHandler(this, name, fn); };
  reg("OnSteeringWheelButtonClick", [this](int) { OnSteeringWheelButtonClick(); });
  reg("OnArrowControlButtonClick", [this](int) { OnArrowControlButtonClick(); });
  reg("OnTiltButtonClick", [this](int) { OnTiltButtonClick(); });
  reg("OnBackButtonClicked", [this](int) { OnBackButtonClicked(); });
  reg("OnLookSpeedButtonClick", [this](int) { OnLookSpeedButtonClick(); });
  reg("OnInvertLookButtonClick", [this](int) { OnInvertLookButtonClick(); });
  reg("OnScentTrailButtonClick", [this](int) { OnScentTrailButtonClick(); });
}

void SettingsView::OnDestroy() { UI::UnregisterHandlers(this); }

void SettingsView::Start() {
  if (currency) {
    GameManager* gm = GameManager::Instance();
    currency->text = std::to_string(gm ? gm->Currency : 0);
  }
  SetDefaults();
}

void SettingsView::Update() {
  // While the keys panel is open the back key is its own (it may be the key being bound).
  if (Input::BackPressed() && !BindingsView::AnyOpen()) OnBackButtonClicked();
}

// Only the first control key that is 1 gets its highlight; the others stay as the scene made them.
void SettingsView::SetDefaults() {
  volumes_.LoadVolumes(SettingsWidgets{bgMusicVolume, soundVolume});
  GameObject* glow = nullptr;
  if (Prefs::GetInt(PrefKeys::SteeringControl, 0) == 1)
    glow = steeringWheelGlow;
  else if (Prefs::GetInt(PrefKeys::ArrowControl, 0) == 1)
    glow = arrowButtonsGlow;
  else if (Prefs::GetInt(PrefKeys::TiltControl, 0) == 1)
    glow = joyStickGlow;
  if (glow) glow->SetActive(true);
  ShowLookAndHelp();
}

void SettingsView::ShowLookAndHelp() {
  const float look = Prefs::GetFloat(PrefKeys::LookSensitivity, 1.0f);
  char speed[32];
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
  for (float speed : kLookSpeeds)
    if (speed > now + 1e-3f) {
      next = speed;
      break;
    }
  Prefs::SetFloat(PrefKeys::LookSensitivity, next);
  Prefs::Save();
  ApplyStoredLook();
  ShowLookAndHelp();
}

void SettingsView::OnInvertLookButtonClick() {
  MenuLinks::ClickSound();
  Prefs::SetInt(PrefKeys::InvertLook, Prefs::GetInt(PrefKeys::InvertLook, 0) == 1 ? 0 : 1);
  Prefs::Save();
  ApplyStoredLook();
  ShowLookAndHelp();
}

void SettingsView::OnScentTrailButtonClick() {
  MenuLinks::ClickSound();
  Prefs::SetInt(PrefKeys::AlwaysScentTrail, Prefs::GetInt(PrefKeys::AlwaysScentTrail, 0) == 1 ? 0 : 1);
  Prefs::Save();
  ShowLookAndHelp();
}

void SettingsView::OnBgMusicVolumeSliderClick() {
  if (bgMusicVolume) volumes_.MusicMoved(bgMusicVolume->value());
}

void SettingsView::OnSoundVolumeSliderClick() {
  if (soundVolume) volumes_.SoundMoved(soundVolume->value());
}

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
  ShowOnly(joyStickGlow);
  MenuLinks::ClickSound();
  StoreScheme(PrefKeys::SteeringControl, PrefKeys::ArrowControl, PrefKeys::TiltControl);
}

void SettingsView::OnBackButtonClicked() {
  GameManager* gm = GameManager::Instance();
  if (gm) gm->LogDebug("QuitNo Clicked");
  MenuLinks::ClickSound();
  if (gm) gm->IsSettingsOn = false;
  if (settingsPanel) settingsPanel->SetActive(false);
}

}  // namespace k9
