// SettingsControls: the music and effects sliders and the three quality buttons, as each settings screen runs
// them (the main-menu pop-up, the stand-alone controls screen, the mission's pause panel). A screen owns one,
// hands it its widgets on each call (SettingsWidgets, built from the screen's own fields), and keeps its own
// click sounds, panels and back handling.
//
// Volumes: sliders carry mixer decibels; SliderToDb / DbToSlider are the one place a slider value and a stored
// volume ("_bgMusicVolume", "_soundVolume") are turned into each other, per screen (VolumeScale). Quality: the
// stored "_Quality" (0 low, 1 medium, 2 high) is applied and shown by LoadQuality; a button makes its level the
// pending choice (a field, shown in the label) and only SaveQuality applies and stores it.
//
// Lifetime: a member of its screen; the slider listeners it binds capture it, so it must live as long as the
// sliders it was given (both are the screen's scene data). Main thread only.
#pragma once
#include <array>

namespace k9 {

class GameObject;
class Slider;
class SoundManager;
class Text;

// A screen's widgets; any of them may be missing (nullptr) and is then skipped.
struct SettingsWidgets {
  Slider* music = nullptr;
  Slider* sound = nullptr;
  Text* qualityLabel = nullptr;               // "Low" / "Medium" / "High": the pending choice
  std::array<GameObject*, 3> qualityHover{};  // highlights of the low, medium and high buttons
};

// How one screen's sliders relate to the stored volumes.
struct VolumeScale {
  float unsetDb;   // decibels a slider shows when no volume is stored
  bool liveMixer;  // true: a move drives the mixer and save stores; false: a move stores at once, mixer untouched
};

// The main-menu pop-up and the pause panel: 0 dB when unset, moves heard at once, stored on save.
inline constexpr VolumeScale kPopUpVolumes{0.0f, true};
// The stand-alone controls screen: reads 1 when unset; every move is stored, the mixer picks it up on its next load.
inline constexpr VolumeScale kControlsScreenVolumes{1.0f, false};

class SettingsControls {
 public:
  // The quality levels the buttons offer, in button order, with their labels.
  struct QualityChoice {
    int level;
    const char* label;
  };
  static constexpr QualityChoice kQualityChoices[] = {{0, "Low"}, {1, "Medium"}, {2, "High"}};
  // What the store reads when no quality was ever saved (the content's labels start on it too).
  static constexpr int kDefaultQuality = 1;

  explicit constexpr SettingsControls(VolumeScale scale) : scale_(scale) {}

  // Slider value <-> stored decibels for this screen (today the same number on every screen).
  float SliderToDb(float sliderValue) const { return sliderValue; }
  float DbToSlider(float storedDb) const { return storedDb; }

  // Puts the stored volumes on the sliders, then binds their moves (once for the life of the screen: from the
  // second load on, setting the sliders goes through the move handling, so a live screen puts the stored
  // volumes back on the mixer).
  void LoadVolumes(const SettingsWidgets& w);
  // A slider moved to `sliderValue`: on the mixer (live screens) or into the store (the controls screen).
  void MusicMoved(float sliderValue) const;
  void SoundMoved(float sliderValue) const;
  // Stores both sliders' volumes (those present); the mixer is not touched.
  void SaveVolumes(const SettingsWidgets& w) const;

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
  static void ShowHover(const SettingsWidgets& w, const QualityChoice& choice);
  VolumeScale scale_;
  int pendingQuality_ = kDefaultQuality;
  bool slidersBound_ = false;
};

}  // namespace k9
