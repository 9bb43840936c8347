/*
 * Carries slider moves and quality clicks to the sound manager, the device and the stored
 * preferences. LoadQuality and ChooseQuality set the pending level that SaveQuality later uses
 * without looking at a widget, while SaveVolumes reads the sliders themselves.
 */
#include "menu/settings_controls.h"

#include "audio/sound_manager.h"
#include "game/pref_keys.h"
#include "platform/core/game_object.h"
#include "platform/device/device.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/widgets.h"

namespace k9 {

void SettingsControls::LoadVolumes(const SettingsWidgets& w) {
  // Set before the listeners are bound, so the first load only positions the sliders and sends
  // nothing through MusicMoved or SoundMoved.
  if (w.music) w.music->SetValue(DbToSlider(Prefs::GetFloat(PrefKeys::BgMusicVolume, scale_.unsetDb)));
  if (w.sound) w.sound->SetValue(DbToSlider(Prefs::GetFloat(PrefKeys::SoundVolume, scale_.unsetDb)));
  if (slidersBound_) return;
  // Set even if a slider is missing, and later calls bind nothing, so the first call has to bring
  // the sliders.
  slidersBound_ = true;
  if (w.music) w.music->onValueChanged.AddListener([this](float v) { MusicMoved(v); });
  if (w.sound) w.sound->onValueChanged.AddListener([this](float v) { SoundMoved(v); });
}

void SettingsControls::Moved(float sliderValue, void (SoundManager::*live)(float),
                             void (SoundManager::*store)(float)) const {
  // A music move to -10 calls ChangeMusicVolume(-10) on a live screen and
  // SetBackgroundMusicVolume(-10) on the other kind. Without a sound manager the move is dropped.
  if (SoundManager* sm = SoundManager::Instance()) (sm->*(scale_.liveMixer ? live : store))(SliderToDb(sliderValue));
}

void SettingsControls::MusicMoved(float sliderValue) const {
  Moved(sliderValue, &SoundManager::ChangeMusicVolume, &SoundManager::SetBackgroundMusicVolume);
}

void SettingsControls::SoundMoved(float sliderValue) const {
  Moved(sliderValue, &SoundManager::ChangeSoundVolume, &SoundManager::SetSoundVolume);
}

void SettingsControls::SaveVolumes(const SettingsWidgets& w) const {
  SoundManager* sm = SoundManager::Instance();
  if (!sm) return;
  if (w.music) sm->SetBackgroundMusicVolume(SliderToDb(w.music->value()));
  if (w.sound) sm->SetSoundVolume(SliderToDb(w.sound->value()));
}

void SettingsControls::ShowLabel(const SettingsWidgets& w, const QualityChoice& choice) {
  if (w.qualityLabel) w.qualityLabel->text = choice.label;
}

void SettingsControls::ShowHover(const SettingsWidgets& w, const QualityChoice& choice) {
  // The level doubles as the array index, so it must be 0 to 2; callers pass only entries of
  // kQualityChoices. If the chosen highlight is missing, the others are still switched off.
  GameObject* on = w.qualityHover[static_cast<size_t>(choice.level)];
  for (GameObject* h : w.qualityHover)
    if (h) h->SetActive(h == on);
}

void SettingsControls::LoadQuality(const SettingsWidgets& w) {
  const int stored = Prefs::GetInt(PrefKeys::Quality, kDefaultQuality);
  for (const QualityChoice& choice : kQualityChoices) {
    if (choice.level != stored) continue;
    Device::SetQualityLevel(choice.level, true);
    pendingQuality_ = choice.level;
    ShowLabel(w, choice);
    ShowHover(w, choice);
  }
}

// The highlight before the label, as the buttons always did (the trace shows them in that order).
void SettingsControls::ChooseQuality(const SettingsWidgets& w, int level) {
  for (const QualityChoice& choice : kQualityChoices) {
    if (choice.level != level) continue;
    pendingQuality_ = choice.level;
    ShowHover(w, choice);
    ShowLabel(w, choice);
  }
}

void SettingsControls::SaveQuality() const {
  // With no button pressed since LoadQuality, this applies and stores the loaded level again.
  Device::SetQualityLevel(pendingQuality_, true);
  Prefs::SetInt(PrefKeys::Quality, pendingQuality_);
}

}  // namespace k9
