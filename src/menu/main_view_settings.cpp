// MainView, the settings pop-up: master, music and effects sliders that drive the mixer live, the mute and captions
// switches, three quality buttons whose choice stays pending until saved, and save. Closing by the back key
// (main_view.cpp) drops unsaved changes. The sliders and buttons are run by SettingsControls (settings_controls.h), as
// on the other settings screens.
#include "menu/main_view.h"
#include "menu/menu_links.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/widgets.h"

namespace k9 {

SettingsWidgets MainView::SettingsParts() const {
  return {BgMusicVolume, SoundVolume, GraphicsText,       {lowHover, mediumHover, highHover},
          MasterVolume,  MuteText,    GraphicsDetailText, CaptionsText};
}

// The stored quality is applied here, so every menu start (and every opening of the pop-up) applies it.
void MainView::ApplyStoredQuality() { settings_.LoadQuality(SettingsParts()); }

void MainView::SetSettingsData() {
  // Scenes written before the captions switch joined the pop-up name no label for it: find it in the pop-up.
  if (!CaptionsText && SettingsPanel)
    if (Transform* t = SettingsPanel->transform().FindDeep("CaptionsText"))
      CaptionsText = t->gameObject()->GetComponent<Text>();
  settings_.LoadVolumes(SettingsParts());
  ApplyStoredQuality();
}

void MainView::OnBgMusicVolumeSliderClick() {
  if (BgMusicVolume) settings_.MusicMoved(BgMusicVolume->value());
}

void MainView::OnSoundVolumeSliderClick() {
  if (SoundVolume) settings_.SoundMoved(SoundVolume->value());
}

void MainView::OnMuteButtonClick() {
  MenuLinks::ClickSound();
  settings_.ToggleMute(SettingsParts());
}

void MainView::OnCaptionsButtonClick() {
  MenuLinks::ClickSound();
  settings_.ToggleCaptions(SettingsParts());
}

void MainView::OnQualityButtonClick(int level) {
  MenuLinks::ClickSound();
  settings_.ChooseQuality(SettingsParts(), level);
}

void MainView::OnLowGraphicsButtonClick() { OnQualityButtonClick(0); }
void MainView::OnMediumGraphicsButtonClick() { OnQualityButtonClick(1); }
void MainView::OnHighGraphicsButtonClick() { OnQualityButtonClick(2); }

void MainView::OnSettingsButtonClicked() {
  MenuLinks::ClickSound();
  IsSettingsOn = true;
  PopUpOnPanel(SettingsPanel);
  SetSettingsData();
}

void MainView::OnSaveSettingsButtonClick() {
  settings_.SaveQuality();
  settings_.SaveVolumes(SettingsParts());
  // Save is a save point: what the player chose survives the game being killed a moment later.
  Prefs::Save();
  MenuLinks::ClickSound();
  PopUpOffPanel(SettingsPanel);
  IsSettingsOn = false;
}

}  // namespace k9
