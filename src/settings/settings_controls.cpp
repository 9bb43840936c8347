/*
 * Carries volumes and quality between the preferences, the sound manager, the device and a
 * screen's widgets. The first load sets the sliders before their listeners are bound; after that a
 * moved slider goes through its listener to Moved, which picks the mixer or the store. Quality
 * takes two stages: the buttons change only pendingQuality_ and what is shown, and SaveQuality
 * hands that value to the device and the store. Widget pointers are checked for null before use.
 */
#include "settings/settings_controls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/sound_manager.h"
#include "game/pref_keys.h"
#include "platform/core/game_object.h"
#include "platform/device/device.h"
#include "platform/prefs/prefs.h"
#include "platform/render/quality.h"
#include "platform/ui/widgets.h"

namespace k9 {

float PercentToDb(float percent) {
  const float p = std::clamp(percent, 0.0f, 100.0f);
  // log10(0) is minus infinity, so zero is answered before the formula.
  if (p <= 0) return kSilentDb;
  // The curve meets the floor at 1 %: 40 * log10(0.01) = -80. Anything lower, such as 0.5 % at
  // about -92 dB, is held at -80.
  return std::max(kSilentDb, 40.0f * std::log10(p / 100.0f));
}

float DbToPercent(float db) {
  if (!(db > kSilentDb)) return 0;  // NaN too: a broken store reads as silence, not as full level
  return std::clamp(100.0f * std::pow(10.0f, db / 40.0f), 0.0f, 100.0f);
}

std::string PercentText(float percent) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d %%", static_cast<int>(std::lround(std::clamp(percent, 0.0f, 100.0f))));
  return buf;
}

std::string QualityDetail(int level) {
  const QualitySettings q = QualitySettings::ForLevel(level);
  std::string s = !q.shadows ? "No shadows" : q.softShadows ? "Soft shadows" : "Shadows";
  char buf[96];
  if (q.resolutionScale < 1.0f)
    std::snprintf(buf, sizeof buf, ", %d %% resolution", static_cast<int>(std::lround(q.resolutionScale * 100)));
  else
    std::snprintf(buf, sizeof buf, ", full resolution");
  s += buf;
  if (q.msaaSamples > 0) {
    std::snprintf(buf, sizeof buf, ", %dx smoothed edges", q.msaaSamples);
    s += buf;
  }
  std::snprintf(buf, sizeof buf, ", %d m view", static_cast<int>(std::lround(q.drawDistance)));
  return s + buf;
}

namespace {

// The slider's own "NN %" label (a child Text named "Percent"), when it has one.
void ShowPercent(Slider* slider, float percent) {
  if (!slider) return;
  Transform* t = slider->gameObject()->transform().Find("Percent");
  if (Text* label = t ? t->gameObject()->GetComponent<Text>() : nullptr) label->text = PercentText(percent);
}

}  // namespace

void SettingsControls::BindSlider(Slider* slider, void (SettingsControls::*moved)(float) const,
                                  SettingsControls* self) {
  if (!slider) return;
  // The listener keeps raw pointers to the slider and the controls, and writes the label first, so
  // the label follows the slider even when no sound manager takes the value.
  slider->onValueChanged.AddListener([self, slider, moved](float v) {
    ShowPercent(slider, v);
    (self->*moved)(v);
  });
}

void SettingsControls::LoadVolumes(const SettingsWidgets& w) {
  const std::pair<Slider*, std::string_view> sliders[] = {
      {w.master, PrefKeys::MasterVolume}, {w.music, PrefKeys::BgMusicVolume}, {w.sound, PrefKeys::SoundVolume}};
  for (auto [slider, key] : sliders) {
    if (!slider) continue;
    // The label is written here as well because on the first load no listener is bound yet to do
    // it. It reads the slider's value back, so it shows what the slider holds.
    slider->SetValue(DbToSlider(Prefs::GetFloat(key, 0.0f)));
    ShowPercent(slider, slider->value());
  }
  ShowMute(w);
  ShowCaptions(w);
  if (slidersBound_) return;
  slidersBound_ = true;
  BindSlider(w.master, &SettingsControls::MasterMoved, this);
  BindSlider(w.music, &SettingsControls::MusicMoved, this);
  BindSlider(w.sound, &SettingsControls::SoundMoved, this);
}

void SettingsControls::ShowMute(const SettingsWidgets& w) {
  if (w.muteLabel) w.muteLabel->text = SoundManager::StoredMuted() ? kMuteOn : kMuteOff;
}

void SettingsControls::ToggleMute(const SettingsWidgets& w) const {
  // The new state comes from the store, not from the label. Without a sound manager the flag is
  // written directly, so ShowMute, which reads the store again, has the new state to show.
  const bool on = !SoundManager::StoredMuted();
  if (SoundManager* sm = SoundManager::Instance())
    sm->SetMuted(on);
  else
    Prefs::SetInt(PrefKeys::Muted, on ? 1 : 0);
  ShowMute(w);
}

void SettingsControls::ShowCaptions(const SettingsWidgets& w) {
  if (w.captionsLabel) w.captionsLabel->text = SoundManager::CaptionsOn() ? kCaptionsOn : kCaptionsOff;
}

void SettingsControls::ToggleCaptions(const SettingsWidgets& w) const {
  SoundManager::SetCaptionsOn(!SoundManager::CaptionsOn());
  Prefs::Save();
  ShowCaptions(w);
}

void SettingsControls::Moved(float sliderValue, void (SoundManager::*live)(float),
                             void (SoundManager::*store)(float)) const {
  // Without a sound manager a move changes neither the mixer nor the store; the slider keeps its
  // position, which SaveVolumes can still write.
  if (SoundManager* sm = SoundManager::Instance()) (sm->*(scale_.liveMixer ? live : store))(SliderToDb(sliderValue));
}

void SettingsControls::MusicMoved(float sliderValue) const {
  Moved(sliderValue, &SoundManager::ChangeMusicVolume, &SoundManager::SetBackgroundMusicVolume);
}

void SettingsControls::SoundMoved(float sliderValue) const {
  Moved(sliderValue, &SoundManager::ChangeSoundVolume, &SoundManager::SetSoundVolume);
}

void SettingsControls::MasterMoved(float sliderValue) const {
  Moved(sliderValue, &SoundManager::ChangeMasterVolume, &SoundManager::SetMasterVolume);
}

// Straight into the store (the keys the sound manager reads), so a save stores even in a scene without one.
void SettingsControls::SaveVolumes(const SettingsWidgets& w) const {
  if (w.music) Prefs::SetFloat(PrefKeys::BgMusicVolume, SliderToDb(w.music->value()));
  if (w.sound) Prefs::SetFloat(PrefKeys::SoundVolume, SliderToDb(w.sound->value()));
  if (w.master) Prefs::SetFloat(PrefKeys::MasterVolume, SliderToDb(w.master->value()));
}

void SettingsControls::ShowLabel(const SettingsWidgets& w, const QualityChoice& choice) {
  if (w.qualityLabel) w.qualityLabel->text = choice.label;
  if (w.qualityDetail) w.qualityDetail->text = QualityDetail(choice.level);
}

void SettingsControls::ShowHover(const SettingsWidgets& w, const QualityChoice& choice) {
  // The level is used as an index, so it must be 0 to 2, as in kQualityChoices. If the wanted
  // highlight is null the others are still switched off, because no present object equals it.
  GameObject* on = w.qualityHover[static_cast<size_t>(choice.level)];
  for (GameObject* h : w.qualityHover)
    if (h) h->SetActive(h == on);
}

void SettingsControls::LoadQuality(const SettingsWidgets& w) {
  // Nothing saved: the level in use stays (the automatic choice, see quality_governor.h).
  const int stored = Prefs::GetInt(PrefKeys::Quality, Device::qualityLevel());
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
  // This runs whether or not a button was pressed. Writing the key makes PlayerChoseQuality true,
  // so from then on the level counts as the player's own.
  Device::SetQualityLevel(pendingQuality_, true);
  Prefs::SetInt(PrefKeys::Quality, pendingQuality_);
}

}  // namespace k9
