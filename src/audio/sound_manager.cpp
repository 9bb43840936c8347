/*
 * Plays the game's music, ambience and sound effects and applies the player's stored volumes to
 * the mixer. Looping sounds are started and stopped by activating the objects that carry their
 * sources, while one-shot cues go through the shared SoundEffects source with a description of
 * kind, place and level built by At. Awake must have claimed the singleton slot before the tense
 * and ambience loops exist, and Update does work only while a crossfade runs. The crossfade state
 * is shared by the mission music methods, which end a running fade before they switch loops. Some
 * cues also raise a timed caption.
 */
#include "audio/sound_manager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/content.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/prefs/prefs.h"

namespace k9 {
namespace {

// These are the names under which the settings are stored, so renaming one makes the saved value
// unreachable and the default is read in its place.
constexpr const char* kMusicKey = "_bgMusicVolume";
constexpr const char* kSoundKey = "_soundVolume";
constexpr const char* kMasterKey = "_masterVolume";
constexpr const char* kMutedKey = "_muted";
constexpr const char* kCaptionsKey = "_captions";

// Voice kinds, for the limits.
constexpr std::string_view kStepKind = "step";
constexpr std::string_view kBarkKind = "bark";
constexpr std::string_view kAlertKind = "alert";
constexpr std::string_view kUiKind = "ui";

// Levels of the cues against each other (the clips are normalised to their peaks, so a dense one such as the
// shout is far louder than a bark at the same peak): paws sit under everything, the interface's ticks under the
// game's sounds, the ambience bed well under the effects, and the loud cues leave headroom for the music and the
// bed they sound over (a full-scale bark over them would clip).
constexpr float kBarkLevel = 0.7f;
constexpr float kAlertLevel = 0.7f;
constexpr float kShoutLevel = 0.5f;
constexpr float kThingLevel = 0.8f;  // handcuffs, the bag
constexpr float kStepLevel = 0.45f;
constexpr float kUiLevel = 0.7f;
constexpr float kAmbienceLevel = 0.55f;
// Step clips are numbered from 0, so 3 variants means the suffixes 0, 1 and 2.
constexpr int kStepVariants = 3;

// Gives the middle part of a footstep clip's name, so each word must match the clip names. The
// return after the switch is reached only by a value outside the enum, which then sounds like
// tiles.
const char* FloorName(FloorKind floor) {
  switch (floor) {
    case FloorKind::Tiles:
      return "tiles";
    case FloorKind::Carpet:
      return "carpet";
    case FloorKind::Concrete:
      return "concrete";
    case FloorKind::Grass:
      return "grass";
  }
  return "tiles";
}

// Returns nullptr for None, which StartAmbience takes as leaving the bed stopped.
const char* AmbienceClip(AmbienceArea area) {
  switch (area) {
    case AmbienceArea::Hall:
      return "ambience_hall";
    case AmbienceArea::Apron:
      return "ambience_apron";
    case AmbienceArea::Cabin:
      return "ambience_cabin";
    case AmbienceArea::None:
      break;
  }
  return nullptr;
}

// Describes a one-shot for SoundEffects. Without a place the positional fields keep their
// defaults, so one cue can serve both the interface and the world.
OneShot At(std::string_view kind, std::optional<Vec3> at, bool ducks = false, float level = 1) {
  OneShot how;
  how.kind = kind;
  how.ducks = ducks;
  how.volumeScale = level;
  if (at) {
    how.positional = true;
    how.position = *at;
  }
  return how;
}

// An inactive child object of `parent` with a looping source on `group` (it plays when activated).
AudioSource* AddLoop(GameObject& parent, const char* name, AudioMixerGroup* group, float volume) {
  // The object is made inactive before the source is added, because the source plays on
  // activation: its volume, group and clip can all be set before anything is heard.
  GameObject* go = GameObject::Create(name, &parent.transform());
  go->SetActive(false);
  auto* s = go->AddComponent<AudioSource>();
  s->loop = true;
  s->playOnAwake = true;
  s->volume = volume;
  s->outputAudioMixerGroup = group;
  s->kind = "loop";
  return s;
}

// Reaches the mixer through the group, so a null group means the value is dropped without an
// error.
void SetParam(AudioMixerGroup* group, const char* param, float value) {
  if (group) group->mixer().SetFloat(param, value);
}

}  // namespace

SoundManager* SoundManager::Instance() { return _instance.GetOrFind(/*keepAcrossScenes=*/true); }

void SoundManager::Awake() {
  // A duplicate manager stops here, before it can add loops of its own or change the voice limits.
  if (!_instance.Claim(this, SingletonRule::KeepFirstDestroyLater)) return;
  DontDestroyOnLoad(gameObject());
  AudioMixer& mixer = Audio::GameMixer();
  // Only groups that are still null are looked up, so a group that is already set is kept.
  if (!MusicVolume) MusicVolume = mixer.FindGroup("Music");
  if (!GameSound) GameSound = mixer.FindGroup("GameSound");
  if (MusicVolume) MusicVolume->SetDucking(kDuckDb);
  AudioMixerGroup& ambience = mixer.AddGroup("Ambience", GameSound ? GameSound : &mixer.master());
  // The limits by kind come to 4 + 2 + 3 + 4 = 13, below the overall 16, so steps, barks,
  // interface sounds and alerts cannot fill every voice between them. The kind strings must be the
  // same ones the cues pass to At, or the limits would not apply to them.
  Audio::SetVoiceLimit(kVoiceLimit);
  Audio::SetKindLimit(kStepKind, kStepVoices);
  Audio::SetKindLimit(kBarkKind, kBarkVoices);
  Audio::SetKindLimit(kUiKind, 3);
  Audio::SetKindLimit(kAlertKind, 4);
  tenseLoop_ = AddLoop(*gameObject(), "TenseLoop", MusicVolume, 1);
  tenseLoop_->clip = Audio::GetClip("mission_tense");
  ambience_ = AddLoop(*gameObject(), "Ambience", &ambience, kAmbienceLevel);
}

void SoundManager::SetDefaults() {
  SetParam(MusicVolume, kMusicParam, Prefs::GetFloat(kMusicKey, 0));
  SetParam(GameSound, kSoundParam, Prefs::GetFloat(kSoundKey, 0));
  SetParam(Master, kMasterParam, Prefs::GetFloat(kMasterKey, 0));
  if (Master) Master->SetMuted(StoredMuted());
}

void SoundManager::SetPreviuosValues() { SetDefaults(); }

// The Change methods are heard at once but last only until the stored values are applied again.
// With 0 stored, ChangeMusicVolume(-10) followed by SetPreviuosValues returns the music to 0 dB
// unless SetBackgroundMusicVolume(-10) came between them.
void SoundManager::ChangeMusicVolume(float value) { SetParam(MusicVolume, kMusicParam, value); }
void SoundManager::ChangeSoundVolume(float value) { SetParam(GameSound, kSoundParam, value); }
void SoundManager::ChangeMasterVolume(float value) { SetParam(Master, kMasterParam, value); }
void SoundManager::SetBackgroundMusicVolume(float value) { Prefs::SetFloat(kMusicKey, value); }
void SoundManager::SetSoundVolume(float value) { Prefs::SetFloat(kSoundKey, value); }
void SoundManager::SetMasterVolume(float value) { Prefs::SetFloat(kMasterKey, value); }

void SoundManager::SetMuted(bool on) {
  Prefs::SetInt(kMutedKey, on ? 1 : 0);
  if (Master) Master->SetMuted(on);
}

bool SoundManager::StoredMuted() { return Prefs::GetInt(kMutedKey, 0) == 1; }

// Switches the whole object, since activation is what starts a source. A null source is skipped,
// so callers need no check of their own.
void SoundManager::SetActive(AudioSource* source, bool on) {
  if (source) source->gameObject()->SetActive(on);
}

void SoundManager::StartMainMenuLoop() { SetActive(MainBackgroundLoop, true); }
void SoundManager::StopMainMenuLoop() { SetActive(MainBackgroundLoop, false); }
void SoundManager::StartGamePlayLoop() { StartGamePlayLoop(false); }
void SoundManager::StopGamePlayLoop(bool ambienceToo) {
  // Ending the fade first gives both loops their own volumes back, so the next start is not stuck
  // at a half-faded level.
  EndCrossfade();
  SetActive(GamePlayLoop, false);
  SetActive(tenseLoop_, false);
  if (ambienceToo) StopAmbience();
}

void SoundManager::StartGamePlayLoop(bool tense) {
  EndCrossfade();
  // A scene without the tense source (or its clip) keeps the calm music rather than none.
  bool useTense = tense && tenseLoop_ && tenseLoop_->clip;
  // The loop that is not wanted stops before the other starts, so the two are not left playing
  // together.
  SetActive(useTense ? GamePlayLoop.get() : tenseLoop_.get(), false);
  SetActive(useTense ? tenseLoop_.get() : GamePlayLoop.get(), true);
}

// Does nothing during a running fade: a second start would save the half-faded volume as the calm
// loop's own and restore that at the end.
void SoundManager::CrossfadeToTense() {
  if (fading_ || !GamePlayLoop || !GamePlayLoop->isPlaying() || !tenseLoop_ || !tenseLoop_->clip ||
      tenseLoop_->isPlaying())
    return;
  calmVolume_ = GamePlayLoop->volume;
  // Silenced before activation, as the source starts playing at once and would otherwise begin at
  // full level.
  tenseLoop_->volume = 0;
  SetActive(tenseLoop_, true);
  fading_ = true;
  fadeLeft_ = kCrossfadeSeconds;
}

void SoundManager::Update() {
  if (!fading_) return;
  fadeLeft_ = std::max(0.0f, fadeLeft_ - Time::unscaledDeltaTime);
  // Equal power: the sum of the two stays as loud as either through the fade.
  float k = fadeLeft_ / kCrossfadeSeconds;  // 1 at the start, 0 at the end
  // Halfway through, k is 0.5 and both factors are about 0.707, whose squares add up to 1. The
  // calm loop scales from its saved volume, the tense one rises to 1.
  if (GamePlayLoop) GamePlayLoop->volume = calmVolume_ * std::sin(k * 1.5707963f);
  if (tenseLoop_) tenseLoop_->volume = std::cos(k * 1.5707963f);
  // The exact comparison works because std::max above clamps the remainder to 0. The calm loop is
  // stopped before EndCrossfade restores its volume, so it does not come back at full level.
  if (fadeLeft_ == 0) {
    SetActive(GamePlayLoop, false);
    EndCrossfade();
  }
}

// Leaves the tense loop at full volume and the calm one stopped with its own volume restored,
// whether the fade ran out or was interrupted. Harmless to call when no fade is running.
void SoundManager::EndCrossfade() {
  if (!fading_) return;
  fading_ = false;
  if (fadeLeft_ > 0) SetActive(GamePlayLoop, false);  // cut short: the tense music has it
  fadeLeft_ = 0;
  if (GamePlayLoop) GamePlayLoop->volume = calmVolume_;
  if (tenseLoop_) tenseLoop_->volume = 1;
}

void SoundManager::StartAmbience(AmbienceArea area) {
  if (!ambience_) return;
  // Asking again for the area already playing leaves the bed running instead of starting it over.
  if (area == ambienceArea_ && ambience_->isPlaying()) return;
  ambienceArea_ = area;
  // Deactivated before the clip is swapped, so that activating it again starts the new clip. With
  // no clip the object stays inactive.
  SetActive(ambience_, false);
  const char* clip = AmbienceClip(area);
  ambience_->clip = clip ? Audio::GetClip(clip) : nullptr;
  if (ambience_->clip) SetActive(ambience_, true);
}

void SoundManager::StopAmbience() {
  ambienceArea_ = AmbienceArea::None;
  SetActive(ambience_, false);
}
void SoundManager::PlaySuccess() { SetActive(FireSound, true); }
void SoundManager::StopSuccess() { SetActive(FireSound, false); }

void SoundManager::PlayOneShot(const ClipRef& clip) {
  if (clip && SoundEffects) SoundEffects->PlayOneShot(clip);
}

bool SoundManager::PlayNamed(std::string_view name, OneShot how) {
  if (!SoundEffects) return false;
  return SoundEffects->PlayOneShot(Audio::GetClip(name), how);
}

// The switch is read when the cue happens, so cues that pass while captions are off are not shown
// later. A new caption replaces the one showing and restarts the time.
void SoundManager::RaiseCaption(const char* text) {
  if (!CaptionsOn()) return;
  caption_.text = text;
  caption_.until = Time::unscaledTime + kCaptionSeconds;
  ++caption_.serial;
}

// The pointer is to the manager's single caption, whose contents change with the next one raised;
// compare serial to notice that.
const Caption* SoundManager::CurrentCaption() const {
  return caption_.serial > 0 && Time::unscaledTime < caption_.until ? &caption_ : nullptr;
}

bool SoundManager::CaptionsOn() { return Prefs::GetInt(kCaptionsKey, 0) == 1; }
void SoundManager::SetCaptionsOn(bool on) { Prefs::SetInt(kCaptionsKey, on ? 1 : 0); }

void SoundManager::PlayButtonClickSound() {
  if (ButtonClick && SoundEffects) SoundEffects->PlayOneShot(ButtonClick, At(kUiKind, std::nullopt, false, kUiLevel));
}

void SoundManager::PlayBark() { PlayBark(0, std::nullopt); }

// The caption is raised even when no clip or source could play, so the information still reaches
// the player.
void SoundManager::PlayBark(int dog, std::optional<Vec3> at) {
  // Each dog has its own bark; a missing one falls back to the scene's bark clip.
  ClipRef clip = Audio::GetClip("dog_bark_" + std::to_string(dog));
  if (!clip) clip = DogBark;
  if (clip && SoundEffects) SoundEffects->PlayOneShot(clip, At(kBarkKind, at, true, kBarkLevel));
  RaiseCaption(kBarkCaption);
}

void SoundManager::PlayBeep(std::optional<Vec3> at) {
  // The beep and the alarm are two separate one-shots and both count towards the alert limit of 4.
  // Only the alarm ducks the music.
  if (MetalBeep && SoundEffects) SoundEffects->PlayOneShot(MetalBeep, At(kAlertKind, at, false, kAlertLevel));
  PlayNamed("detector_alarm", At(kAlertKind, at, true, kAlertLevel));
  RaiseCaption(kDetectorCaption);
}

void SoundManager::PlayFootstep(FloorKind floor, Vec3 at, float volume) {
  // Each floor kind keeps its own turn, so tiles run step_tiles_0, _1, _2 and back to _0 however
  // often other floors come between. The enum value is the array index, so stepTurn_ must have a
  // slot for every FloorKind.
  int& turn = stepTurn_[static_cast<size_t>(floor)];
  std::string name = std::string("step_") + FloorName(floor) + "_" + std::to_string(turn);
  turn = (turn + 1) % kStepVariants;
  // The strength is clamped before scaling, so a step never exceeds kStepLevel: 0.5 gives 0.225,
  // and 3 gives 0.45.
  PlayNamed(name, At(kStepKind, at, false, kStepLevel * std::clamp(volume, 0.0f, 1.0f)));
}

void SoundManager::PlaySuspectShout(std::optional<Vec3> at) {
  PlayNamed("suspect_shout", At(kAlertKind, at, true, kShoutLevel));
  CrossfadeToTense();  // a man who walked his loop is now a chase
  RaiseCaption(kEscapeCaption);
}

void SoundManager::PlayOfficerWhistle(std::optional<Vec3> at) {
  PlayNamed("officer_whistle", At(kAlertKind, at, true, kAlertLevel));
  RaiseCaption(kWhistleCaption);
}

void SoundManager::PlayHandcuffs(std::optional<Vec3> at) { PlayNamed("handcuffs", At("", at, false, kThingLevel)); }
void SoundManager::PlayBagPickup(std::optional<Vec3> at) { PlayNamed("bag_pickup", At("", at, false, kThingLevel)); }
void SoundManager::PlayPop() { PlayNamed("ui_pop", At(kUiKind, std::nullopt, false, kUiLevel)); }
void SoundManager::PlayResultJingle() { PlayNamed("result_jingle", At("", std::nullopt)); }
void SoundManager::PlayFailure() { PlayOneShot(FailureClip); }

// Works on the game mixer directly instead of through the group fields, which is why it needs no
// manager.
void SoundManager::ApplyStoredLevels() {
  AudioMixer& mixer = Audio::GameMixer();
  mixer.SetFloat(kMusicParam, Prefs::GetFloat(kMusicKey, 0));
  mixer.SetFloat(kSoundParam, Prefs::GetFloat(kSoundKey, 0));
  mixer.SetFloat(kMasterParam, Prefs::GetFloat(kMasterKey, 0));
  mixer.master().SetMuted(StoredMuted());
}

void SoundManager::SetBackgroundMusicPitch(float value) {
  if (MainBackgroundLoop) MainBackgroundLoop->pitch = value;
}

void RegisterSoundContent() {
  Content::RegisterComponent("SoundManager", [](GameObject& go, const nlohmann::json& f, ContentContext& ctx) {
    auto* s = go.AddComponent<SoundManager>();
    auto source = [&](const char* key, Ref<AudioSource> SoundManager::*field) {
      if (!f.contains(key)) return;
      // The callback captures the manager, field and key by value, so it does not depend on this
      // lambda's own locals. An object without an AudioSource gets a warning; a null object just
      // leaves the field null.
      ctx.Resolve(f.value(key, ""), [s, field, key, &ctx](GameObject* o) {
        s->*field = o ? o->GetComponent<AudioSource>() : static_cast<AudioSource*>(nullptr);
        if (o && !(s->*field)) ctx.Warn(std::string("SoundManager.") + key + ": " + o->name + " has no AudioSource");
      });
    };
    source("MainBackgroundLoop", &SoundManager::MainBackgroundLoop);
    source("GamePlayLoop", &SoundManager::GamePlayLoop);
    source("FireSound", &SoundManager::FireSound);
    source("SoundEffects", &SoundManager::SoundEffects);
    auto clip = [&](const char* key) -> ClipRef {
      std::string name = f.value(key, "");
      // An absent or empty name gives a null clip without asking the audio system for one.
      return name.empty() ? nullptr : Audio::GetClip(name);
    };
    s->ButtonClick = clip("ButtonClick");
    s->DogBark = clip("DogBark");
    s->MetalBeep = clip("MetalBeep");
    s->FailureClip = clip("FailureClip");
    Audio::GameMixer();  // made on first use: "Music" and "GameSound" under "Master"
    // An absent key uses the fallback path. A path that finds no group warns and yields null,
    // which SetParam later skips.
    auto group = [&](const char* key, const char* fallback) {
      std::string path = f.value(key, fallback);
      AudioMixerGroup* g = Audio::FindGroup(path);
      if (!g) ctx.Warn(std::string("SoundManager.") + key + ": no mixer group \"" + path + "\"");
      return g;
    };
    s->MusicVolume = group("MusicVolume", "GameMixer/Music");
    s->GameSound = group("GameSound", "GameMixer/GameSound");
    s->Master = group("Master", "GameMixer/Master");
  });
  // The boot screens play their stings before any manager exists; the player's levels apply to them too.
  struct StoredVolumes : Component {
    void Awake() override { SoundManager::ApplyStoredLevels(); }
  };
  Content::RegisterComponent("StoredVolumes", [](GameObject& go, const nlohmann::json&, ContentContext&) {
    go.AddComponent<StoredVolumes>();
  });
}

}  // namespace k9
