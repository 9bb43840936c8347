#include "menu/settings_view.h"

#include <string>

#include "audio/sound_manager.h"
#include "game/game_manager.h"
#include "game/pref_keys.h"
#include "menu/menu_links.h"
#include "platform/core/content.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/events.h"
#include "platform/ui/widgets.h"

namespace k9 {

void ApplyStoredControlScheme() {
  if (Prefs::GetInt(PrefKeys::SteeringControl, 0) == 1) Input::SetControlScheme(ControlScheme::SteeringWheel);
  else if (Prefs::GetInt(PrefKeys::ArrowControl, 0) == 1) Input::SetControlScheme(ControlScheme::ArrowButtons);
  else if (Prefs::GetInt(PrefKeys::TiltControl, 0) == 1) Input::SetControlScheme(ControlScheme::Tilt);
  else Input::SetControlScheme(ControlScheme::Joystick);
}

void SettingsView::Awake() {
  auto reg = [this](const char* name, auto fn) { UI::RegisterHandler(this, name, fn); };
  reg("OnSteeringWheelButtonClick", [this](int) { OnSteeringWheelButtonClick(); });
  reg("OnArrowControlButtonClick", [this](int) { OnArrowControlButtonClick(); });
  reg("OnTiltButtonClick", [this](int) { OnTiltButtonClick(); });
  reg("OnBackButtonClicked", [this](int) { OnBackButtonClicked(); });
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
  if (Input::BackPressed()) OnBackButtonClicked();
}

// Only the first control key that is 1 gets its highlight; the others stay as the scene made them.
void SettingsView::SetDefaults() {
  if (bgMusicVolume) bgMusicVolume->SetValue(Prefs::GetFloat(PrefKeys::BgMusicVolume, 1));
  if (soundVolume) soundVolume->SetValue(Prefs::GetFloat(PrefKeys::SoundVolume, 1));
  if (!slidersBound_) {
    slidersBound_ = true;
    if (bgMusicVolume) bgMusicVolume->onValueChanged.AddListener([this](float) { OnBgMusicVolumeSliderClick(); });
    if (soundVolume) soundVolume->onValueChanged.AddListener([this](float) { OnSoundVolumeSliderClick(); });
  }
  GameObject* glow = nullptr;
  if (Prefs::GetInt(PrefKeys::SteeringControl, 0) == 1) glow = steeringWheelGlow;
  else if (Prefs::GetInt(PrefKeys::ArrowControl, 0) == 1) glow = arrowButtonsGlow;
  else if (Prefs::GetInt(PrefKeys::TiltControl, 0) == 1) glow = joyStickGlow;
  if (glow) glow->SetActive(true);
}

void SettingsView::OnBgMusicVolumeSliderClick() {
  if (SoundManager* sm = SoundManager::Instance(); sm && bgMusicVolume) sm->SetBackgroundMusicVolume(bgMusicVolume->value());
}

void SettingsView::OnSoundVolumeSliderClick() {
  if (SoundManager* sm = SoundManager::Instance(); sm && soundVolume) sm->SetSoundVolume(soundVolume->value());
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
