// SoundManager: the game's one audio controller. The first one created survives scene loads; later ones (every
// scene may carry one) destroy their own object when created. It switches the music loops and the success sound
// by activating their objects (each source plays on activation), plays the one-shot effects on SoundEffects, and
// owns the volumes: a volume is one float in decibels, handed unchanged between the settings controls (which
// show it as a percentage), the preference store ("_masterVolume", "_bgMusicVolume", "_soundVolume", 0 when
// absent) and the mixer parameters "masterVolume", "musicVolume" and "gameSound" (0 dB = full level). The mute
// switch ("_muted", 1 muted) mutes the mixer's Master group, over both groups, keeping every volume as it was.
// Missing clips or sources are skipped silently.
//
// The cues: the dog's bark (one clip a dog, "dog_bark_N", dog 0's also "dog_bark"), footsteps by floor kind, the
// metal detector, the suspect's shout, the officer's whistle, handcuffs, the bag pick-up, UI clicks and pops and
// the result jingle play on SoundEffects (their clips are loaded by name on first use); those with a place in the
// world are panned and attenuated from the listener (the camera). Barks and alerts duck the music by 6 dB. The
// voice limits keep a crowd of footsteps or barks from piling up. The mission music is calm ("mission_music") or
// tense ("mission_tense", on a source the manager adds; the calm one crossfades to it when a suspect who walked
// breaks into a run), and under the effects an ambience bed loops for the
// mission's area (hall, apron, cabin) on the "Ambience" group, under "GameSound" so the effects volume sets it.
//
// Captions ("_captions", 1 on, off when absent): the cues that carry information (bark, metal detector, suspect
// escaping, officer's whistle) raise a short caption for the interface to show; with the switch off none is
// raised.
//
// Fields are scene data. The sources belong to the manager's object tree and live as long as it; the mixer
// groups live as long as the audio system.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/singleton.h"

namespace k9 {

// What the dog walks on, for its footsteps.
enum class FloorKind { Tiles, Carpet, Concrete, Grass };
// The ambience bed of a mission's area.
enum class AmbienceArea { None, Hall, Apron, Cabin };

// A caption as the interface shows it: `serial` grows with each new one (the same words twice are two captions).
struct Caption {
  std::string text;
  double until = 0;  // real seconds (Time::unscaledTime) until which it shows
  int serial = 0;
};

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
  static constexpr float kDuckDb = 6.0f;          // the music under barks and alerts
  static constexpr int kVoiceLimit = 16;          // voices at once
  static constexpr int kStepVoices = 4;           // footsteps at once
  static constexpr int kBarkVoices = 2;           // barks at once
  static constexpr float kCaptionSeconds = 2.5f;  // real seconds a caption shows
  // The captions' words.
  static constexpr const char* kBarkCaption = "[Dog barks]";
  static constexpr const char* kDetectorCaption = "[Metal detector alarm]";
  static constexpr const char* kEscapeCaption = "[Suspect shouts and runs]";
  static constexpr const char* kWhistleCaption = "[Officer whistles for you]";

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
  // Stops the mission music and, unless told otherwise, the ambience bed.
  void StopGamePlayLoop(bool ambienceToo = true);
  // No effect (kept for the callers).
  void StartWavesLoop() {}
  void StopWavesLoop() {}
  // The mission music: tense (chases and the airliner) or calm; the other one stops.
  void StartGamePlayLoop(bool tense);
  // From the calm mission music to the tense one over kCrossfadeSeconds (a walking suspect breaks into a run);
  // nothing when the calm music is not playing.
  void CrossfadeToTense();
  static constexpr float kCrossfadeSeconds = 1.5f;
  // The ambience bed for `area` (None: none); StopAmbience ends it.
  void StartAmbience(AmbienceArea area);
  void StopAmbience();
  void PlayButtonClickSound();
  // The bark of dog 0 (the menu's dog).
  void PlayBark();
  // The bark of the dog with the game's index `dog` (0..3), at `at` when given.
  void PlayBark(int dog, std::optional<Vec3> at);
  // The metal detector: its beep and alarm, at the gate when given.
  void PlayBeep(std::optional<Vec3> at = std::nullopt);
  // One paw fall on `floor` at `at`, `volume` 0..1 (the trot's strength).
  void PlayFootstep(FloorKind floor, Vec3 at, float volume = 1);
  void PlaySuspectShout(std::optional<Vec3> at);
  void PlayOfficerWhistle(std::optional<Vec3> at);
  void PlayHandcuffs(std::optional<Vec3> at);
  void PlayBagPickup(std::optional<Vec3> at);
  void PlayPop();
  void PlayResultJingle();
  void PlayFailure();
  void PlaySuccess();
  void StopSuccess();
  // Pitch (playback rate) of MainBackgroundLoop.
  void SetBackgroundMusicPitch(float value);

  // The captions switch, stored ("_captions") and read.
  static bool CaptionsOn();
  static void SetCaptionsOn(bool on);
  // The caption showing now, if any (real time).
  const Caption* CurrentCaption() const;
  // Applies the stored volumes and mute switch to the game mixer without a manager (the boot screens).
  static void ApplyStoredLevels();

  void Awake() override;
  void Start() override { SetDefaults(); }
  void Update() override;  // the crossfade, on real time

 private:
  void PlayOneShot(const ClipRef& clip);
  // Plays the clip `name` (loaded on first use) as `how` says; false when it did not play.
  bool PlayNamed(std::string_view name, OneShot how);
  void RaiseCaption(const char* text);
  static void SetActive(AudioSource* source, bool on);
  Ref<AudioSource> tenseLoop_;  // "mission_tense", added on Awake beside the scene's sources
  Ref<AudioSource> ambience_;   // the area's bed, on the "Ambience" group
  AmbienceArea ambienceArea_ = AmbienceArea::None;
  bool fading_ = false;
  float fadeLeft_ = 0;    // seconds of the crossfade to go
  float calmVolume_ = 1;  // the calm source's own volume, given back when the crossfade ends
  void EndCrossfade();
  std::array<int, 5> stepTurn_{};  // the next footstep variant by floor kind
  Caption caption_;
  static inline SingletonSlot<SoundManager> _instance;
};

// Registers the content types "SoundManager" (sources by object path, clips by name, groups by "Mixer/Group") and
// "StoredVolumes" (applies the stored volumes on Awake, for scenes without a manager).
void RegisterSoundContent();

}  // namespace k9
