// SoundManager: the game's one audio controller. The first one created survives scene loads; later ones (every
// scene may carry one) destroy their own object when created. It switches the music loops and the success sound
// by activating their objects (each source plays on activation), plays the one-shot effects on SoundEffects, and
// owns the volumes: a volume is one float in decibels, handed unchanged between the settings controls (which
// show it as a percentage), the preference store ("_masterVolume", "_bgMusicVolume", "_soundVolume", 0 when
// absent) and the mixer parameters "masterVolume", "musicVolume" and "gameSound" (0 dB = full level). The mute
// switch ("_muted", 1 muted) mutes the mixer's Master group, over both groups, keeping every volume as it was.
// Missing clips or sources are skipped silently.
//
// Fields are scene data. The sources belong to the manager's object tree and live as long as it; the mixer
// groups live as long as the audio system.
#pragma once
#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/singleton.h"

namespace k9 {

class SoundManager : public Component {
 public:
  Ref<AudioSource> MainBackgroundLoop;  // main-menu music, plays when its object is activated
  Ref<AudioSource> GamePlayLoop;        // mission music, plays when its object is activated
  Ref<AudioSource> FireSound;           // the success sound, plays when its object is activated
  Ref<AudioSource> SoundEffects;        // player of every one-shot
  ClipRef ButtonClick;
  ClipRef DogBark;
  ClipRef MetalBeep;
  ClipRef FailureClip;
  AudioMixerGroup* MusicVolume = nullptr;  // its mixer exposes "musicVolume"
  AudioMixerGroup* GameSound = nullptr;    // its mixer exposes "gameSound"
  AudioMixerGroup* Master = nullptr;       // its mixer exposes "masterVolume"; muted by the mute switch

  static constexpr const char* kMasterParam = "masterVolume";
  static constexpr const char* kMusicParam = "musicVolume";
  static constexpr const char* kSoundParam = "gameSound";

  // The surviving manager; when none is recorded yet, the first found in the loaded scenes (then recorded and
  // kept across loads). nullptr when there is none.
  static SoundManager* Instance();

  // Applies the three stored volumes and the mute switch to the mixer (also at the first run).
  void SetDefaults();
  // The same: drops unsaved slider changes.
  void SetPreviuosValues();
  // Mixer "musicVolume" / "gameSound" = value (dB); nothing stored.
  void ChangeMusicVolume(float value);
  void ChangeSoundVolume(float value);
  void ChangeMasterVolume(float value);
  // Stores "_bgMusicVolume" / "_soundVolume" / "_masterVolume" = value (dB); the mixer is not touched.
  void SetBackgroundMusicVolume(float value);
  void SetSoundVolume(float value);
  void SetMasterVolume(float value);
  // Stores the mute switch and applies it to the mixer at once.
  void SetMuted(bool on);
  static bool StoredMuted();
  void StartMainMenuLoop();
  void StopMainMenuLoop();
  void StartGamePlayLoop();
  void StopGamePlayLoop();
  // No effect (kept for the callers).
  void StartWavesLoop() {}
  void StopWavesLoop() {}
  void PlayButtonClickSound();
  void PlayBark();
  void PlayBeep();
  void PlayFailure();
  void PlaySuccess();
  void StopSuccess();
  // Pitch (playback rate) of MainBackgroundLoop.
  void SetBackgroundMusicPitch(float value);

  void Awake() override;
  void Start() override { SetDefaults(); }

 private:
  void PlayOneShot(const ClipRef& clip);
  static void SetActive(AudioSource* source, bool on);
  static inline SingletonSlot<SoundManager> _instance;
};

// Registers the content type "SoundManager" (sources by object path, clips by name, groups by "Mixer/Group").
void RegisterSoundContent();

}  // namespace k9
