// MainView, the settings pop-up: music and effects sliders that drive the mixer live, three quality buttons whose
// choice lives only in the label until saved, and save. Closing by the back key (main_view.cpp) drops unsaved
// changes. Volumes are mixer decibels, handed unchanged between slider, store and mixer.
#include "audio/sound_manager.h"
#include "game/pref_keys.h"
#include "menu/main_view.h"
#include "menu/menu_links.h"
#include "platform/core/game_object.h"
#include "platform/device/device.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/widgets.h"

namespace k9 {
namespace {

struct QualityRow {
  int level;
  const char* label;
};
constexpr QualityRow kQuality[] = {{0, "Low"}, {1, "Medium"}, {2, "High"}};

}  // namespace

void MainView::ShowOnlyQuality(GameObject* hover) {
  for (GameObject* h : {lowHover, mediumHover, highHover})
    if (h) h->SetActive(h == hover);
}

// The stored quality is applied here, so every menu start (and every opening of the pop-up) applies it.
// An unknown stored value applies nothing and leaves the label and highlights as they are.
void MainView::ApplyStoredQuality() {
  int q = Prefs::GetInt(PrefKeys::Quality, 1);
  GameObject* hovers[] = {lowHover, mediumHover, highHover};
  for (const auto& row : kQuality) {
    if (q != row.level) continue;
    Device::SetQualityLevel(row.level, true);
    if (GraphicsText) GraphicsText->text = row.label;
    ShowOnlyQuality(hovers[row.level]);
  }
}

void MainView::SetSettingsData() {
  if (BgMusicVolume) BgMusicVolume->SetValue(Prefs::GetFloat(PrefKeys::BgMusicVolume, 0));
  if (SoundVolume) SoundVolume->SetValue(Prefs::GetFloat(PrefKeys::SoundVolume, 0));
  // The handlers are bound once for the life of the screen; from the second load on, setting the sliders above
  // puts the stored volumes back on the mixer through them.
  if (!slidersBound_) {
    slidersBound_ = true;
    if (BgMusicVolume) BgMusicVolume->onValueChanged.AddListener([this](float) { OnBgMusicVolumeSliderClick(); });
    if (SoundVolume) SoundVolume->onValueChanged.AddListener([this](float) { OnSoundVolumeSliderClick(); });
  }
  ApplyStoredQuality();
}

void MainView::OnBgMusicVolumeSliderClick() {
  if (SoundManager* sm = SoundManager::Instance(); sm && BgMusicVolume) sm->ChangeMusicVolume(BgMusicVolume->value());
}

void MainView::OnSoundVolumeSliderClick() {
  if (SoundManager* sm = SoundManager::Instance(); sm && SoundVolume) sm->ChangeSoundVolume(SoundVolume->value());
}

void MainView::OnLowGraphicsButtonClick() {
  MenuLinks::ClickSound();
  ShowOnlyQuality(lowHover);
  if (GraphicsText) GraphicsText->text = "Low";
}

void MainView::OnMediumGraphicsButtonClick() {
  MenuLinks::ClickSound();
  ShowOnlyQuality(mediumHover);
  if (GraphicsText) GraphicsText->text = "Medium";
}

void MainView::OnHighGraphicsButtonClick() {
  MenuLinks::ClickSound();
  ShowOnlyQuality(highHover);
  if (GraphicsText) GraphicsText->text = "High";
}

void MainView::OnSettingsButtonClicked() {
  MenuLinks::ClickSound();
  IsSettingsOn = true;
  PopUpOnPanel(SettingsPanel);
  SetSettingsData();
}

void MainView::OnSaveSettingsButtonClick() {
  if (GraphicsText) {
    for (const auto& row : kQuality) {
      if (GraphicsText->text.str() != row.label) continue;
      Device::SetQualityLevel(row.level, true);
      Prefs::SetInt(PrefKeys::Quality, row.level);
    }
  }
  if (SoundManager* sm = SoundManager::Instance()) {
    if (BgMusicVolume) sm->SetBackgroundMusicVolume(BgMusicVolume->value());
    if (SoundVolume) sm->SetSoundVolume(SoundVolume->value());
  }
  // Save is a save point: what the player chose survives the game being killed a moment later.
  Prefs::Save();
  MenuLinks::ClickSound();
  PopUpOffPanel(SettingsPanel);
  IsSettingsOn = false;
}

}  // namespace k9
