// SettingsView: the stand-alone settings screen, the only one with the control-scheme choice (steering wheel,
// arrow buttons, tilt) and the look and help row (look speed, inverted look, the always-on scent trail; stored
// at once in "_lookSensitivity", "_invertLook", "_alwaysScentTrail" and, for the look, handed to the input module). Its
// sliders (percent, like every settings screen) store a volume on every move without touching the mixer (the sound
// manager applies stored volumes when it next loads them); they read 100 % when nothing is stored. The chosen scheme is
// stored in "_steeringControl" /
// "_arrowControl" / "_TiltControl" and handed to the input system, which shows the matching on-screen controls in a
// mission (ApplyStoredControlScheme does the same at mission start). Its master slider and mute switch work as
// on the other settings screens (settings_controls.h): the mute switch is stored and heard at once. Its DISPLAY
// button turns to a second page (displayBox in place of controlsBox) with the window mode, windowed size, vsync,
// frame cap and frame counter, each a button that steps its setting, stores it and applies it at once
// (display_settings.h); the back key or BACK on that page turns back to the first.
//
// Lifetime: lives with the scene that holds it; fields are scene data. Main thread only.
#pragma once
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "settings/settings_controls.h"

namespace k9 {

class GameObject;
class Text;
class Slider;

class SettingsView : public Component {
 public:
  Ref<Text> currency;
  Ref<GameObject> settingsPanel;
  Ref<GameObject> steeringWheelGlow;
  Ref<GameObject> arrowButtonsGlow;
  Ref<GameObject> joyStickGlow;  // the tilt button's highlight
  Ref<Slider> bgMusicVolume;
  Ref<Slider> soundVolume;
  Ref<Slider> masterVolume;
  Ref<Text> muteLabel;
  Ref<Text> captionsLabel;  // "CAPTIONS: ON" / "CAPTIONS: OFF"
  // The look and help row: each button steps its setting and its label says what it is now.
  Ref<Text> lookSpeedLabel;   // "LOOK SPEED 1.0x": steps through kLookSpeeds
  Ref<Text> invertLookLabel;  // "LOOK: NORMAL" / "LOOK: INVERTED"
  Ref<Text> scentTrailLabel;  // "TRAIL: ON SNIFF" / "TRAIL: ALWAYS" (the scent trail never fades)
  static constexpr float kLookSpeeds[] = {0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 3.0f};
  // The DISPLAY page.
  Ref<GameObject> controlsBox;
  Ref<GameObject> displayBox;
  Ref<Text> windowModeLabel;
  Ref<Text> windowSizeLabel;
  Ref<Text> vsyncLabel;
  Ref<Text> frameCapLabel;
  Ref<Text> fpsLabel;
  Ref<Text> uiScaleLabel;
  Ref<Text> graphicsChoiceLabel;  // what the automatic quality picked and why, or the player's own choice

  void SetDefaults();
  void OnBgMusicVolumeSliderClick();
  void OnSoundVolumeSliderClick();
  void OnSteeringWheelButtonClick();
  void OnArrowControlButtonClick();
  void OnTiltButtonClick();
  void OnBackButtonClicked();
  void OnLookSpeedButtonClick();
  void OnInvertLookButtonClick();
  void OnScentTrailButtonClick();
  void OnMuteButtonClick();
  // Flips the captions of the sound cues (stored at once; the mission's interface reads it as cues fire).
  void OnCaptionsButtonClick();
  void OnDisplayButtonClick();
  void OnDisplayBackClick();
  void OnWindowModeButtonClick();
  void OnWindowSizeButtonClick();
  void OnVsyncButtonClick();
  void OnFrameCapButtonClick();
  void OnFpsButtonClick();
  void OnUiScaleButtonClick();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void StoreScheme(std::string_view offFirst, std::string_view offSecond, std::string_view on);
  void ShowOnly(GameObject* glow);
  void ShowLookAndHelp();
  SettingsWidgets VolumeWidgets() const;
  void ShowDisplay();
  SettingsControls volumes_{kControlsScreenVolumes};  // this screen has no quality buttons
};

// Hands the stored control scheme to the input system: the first of "_steeringControl", "_arrowControl",
// "_TiltControl" that is 1 wins; none set leaves the default touch joystick. Called when a mission starts.
void ApplyStoredControlScheme();

// Registers the content type "SettingsView".
void RegisterSettingsViewContent();

}  // namespace k9
