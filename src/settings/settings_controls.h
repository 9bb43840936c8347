// SettingsControls: the master, music and effects sliders, the mute switch and the three quality buttons, as each
// settings screen runs them (the main-menu pop-up, the stand-alone controls screen, the mission's pause panel). A
// screen owns one, hands it its widgets on each call (SettingsWidgets, built from the screen's own fields), and
// keeps its own click sounds, panels and back handling.
//
// Volumes: every slider runs 0..100 (percent) on every screen and a child Text named "Percent" of the slider says
// "NN %". The store and the mixer keep decibels ("_masterVolume", "_bgMusicVolume", "_soundVolume"), so saves
// from before the percent scale read the same; PercentToDb / DbToPercent are the one place the two are turned into
// each other. Mute ("_muted") is stored and applied at once on every screen (it is a switch, not a level to try
// out), and shown as "MUTE: ON" / "MUTE: OFF"; the captions switch ("_captions") likewise, as "CAPTIONS: ON" / "OFF".
// Quality: the stored "_Quality" (0 low, 1 medium, 2 high) is applied and shown by LoadQuality; a button makes its
// level the pending choice (a field, shown in the label and, with what the level changes, in the detail line) and only
// SaveQuality applies and stores it.
//
// Lifetime: a member of its screen; the slider listeners it binds capture it, so it must live as long as the
// sliders it was given (both are the screen's scene data). Main thread only.
#pragma once
#include <array>
#include <string>

namespace k9 {

class GameObject;
class Slider;
class SoundManager;
class Text;

// The volume scale of every settings screen: percent on the slider, decibels in the store and the mixer.
// 0 % is silence (the mixer's -80 dB floor); above it dB = 40·log10(p/100), which is a square law on the
// amplitude (gain = (p/100)²): 50 % = -12 dB, 25 % = -24 dB, 10 % = -40 dB. Loudness is heard roughly as the
// log of the level, so equal steps of the slider sound like even steps down to near silence, where a straight
// dB range either stops short of silence or spends its bottom third on sounds too quiet to tell apart.
inline constexpr float kSilentDb = -80.0f;
float PercentToDb(float percent);  // clamped to 0..100 first
float DbToPercent(float db);       // clamped to 0..100 (old saves may hold +1 dB or -80 dB)
// "50 %": the percentage rounded to a whole number.
std::string PercentText(float percent);
// What a quality level changes, from the renderer's table: e.g. "No shadows, 60 % resolution, 140 m view".
std::string QualityDetail(int level);

// A screen's widgets; any of them may be missing (nullptr) and is then skipped.
struct SettingsWidgets {
  Slider* music = nullptr;
  Slider* sound = nullptr;
  Text* qualityLabel = nullptr;               // "Low" / "Medium" / "High": the pending choice
  std::array<GameObject*, 3> qualityHover{};  // highlights of the low, medium and high buttons
  Slider* master = nullptr;
  Text* muteLabel = nullptr;      // "MUTE: ON" / "MUTE: OFF"
  Text* qualityDetail = nullptr;  // what the pending quality changes
  Text* captionsLabel = nullptr;  // "CAPTIONS: ON" / "CAPTIONS: OFF"
};

// How one screen's sliders reach the stored volumes (all read 0 dB, 100 %, when nothing is stored).
struct VolumeScale {
  bool liveMixer;  // true: a move drives the mixer and save stores; false: a move stores at once, mixer untouched
};

// The main-menu pop-up and the pause panel: moves heard at once, stored on save.
inline constexpr VolumeScale kPopUpVolumes{true};
// The stand-alone controls screen: every move is stored, the mixer picks it up on its next load.
inline constexpr VolumeScale kControlsScreenVolumes{false};

class SettingsControls {
 public:
  // The quality levels the buttons offer, in button order, with their labels.
  struct QualityChoice {
    int level;
    const char* label;
  };
  static constexpr QualityChoice kQualityChoices[] = {{0, "Low"}, {1, "Medium"}, {2, "High"}};
  static constexpr const char* kMuteOn = "MUTE: ON";
  static constexpr const char* kMuteOff = "MUTE: OFF";
  static constexpr const char* kCaptionsOn = "CAPTIONS: ON";
  static constexpr const char* kCaptionsOff = "CAPTIONS: OFF";
  // The pending choice before the first load (the content's labels start on it too); with nothing saved, a load
  // keeps the level in use (the automatic choice).
  static constexpr int kDefaultQuality = 1;

  explicit constexpr SettingsControls(VolumeScale scale) : scale_(scale) {}

  // Slider value (percent) <-> stored decibels, the same on every screen.
  static float SliderToDb(float sliderValue) { return PercentToDb(sliderValue); }
  static float DbToSlider(float storedDb) { return DbToPercent(storedDb); }

  // Puts the stored volumes on the sliders and the mute switch on its label, then binds the sliders' moves (once
  // for the life of the screen: from the second load on, setting the sliders goes through the move handling, so
  // a live screen puts the stored volumes back on the mixer). Every move also updates the slider's "Percent".
  void LoadVolumes(const SettingsWidgets& w);
  // A slider moved to `sliderValue`: on the mixer (live screens) or into the store (the controls screen).
  void MusicMoved(float sliderValue) const;
  void SoundMoved(float sliderValue) const;
  void MasterMoved(float sliderValue) const;
  // Stores the sliders' volumes (those present), with or without a sound manager; the mixer is not touched.
  void SaveVolumes(const SettingsWidgets& w) const;
  // Flips the mute switch: stored and applied to the mixer at once, shown on the label.
  void ToggleMute(const SettingsWidgets& w) const;
  // Flips the captions of the sound cues: stored at once and saved (a switch like mute, and the mission's
  // interface reads it as cues fire), shown on the label. LoadVolumes shows it too, next to the volumes where a
  // player looks for it.
  void ToggleCaptions(const SettingsWidgets& w) const;

  // Applies the stored quality, makes it the pending choice and shows it; an unknown stored value applies and
  // shows nothing and leaves the pending choice as it was.
  void LoadQuality(const SettingsWidgets& w);
  // Makes `level` (0..2) the pending choice and shows it; nothing applied or stored.
  void ChooseQuality(const SettingsWidgets& w, int level);
  // Applies the pending choice (expensive changes included) and stores it.
  void SaveQuality() const;
  int pendingQuality() const { return pendingQuality_; }

 private:
  // On the mixer (`live`) or into the store (`store`), as this screen's scale says.
  void Moved(float sliderValue, void (SoundManager::*live)(float), void (SoundManager::*store)(float)) const;
  static void ShowLabel(const SettingsWidgets& w, const QualityChoice& choice);
  static void ShowMute(const SettingsWidgets& w);
  static void ShowCaptions(const SettingsWidgets& w);
  static void BindSlider(Slider* slider, void (SettingsControls::*moved)(float) const, SettingsControls* self);
  static void ShowHover(const SettingsWidgets& w, const QualityChoice& choice);
  VolumeScale scale_;
  int pendingQuality_ = kDefaultQuality;
  bool slidersBound_ = false;
};

}  // namespace k9
