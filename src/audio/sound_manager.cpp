#include "audio/sound_manager.h"

#include "platform/core/content.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/prefs/prefs.h"

namespace k9 {
namespace {

constexpr const char* kMusicKey = "_bgMusicVolume";
constexpr const char* kSoundKey = "_soundVolume";
constexpr const char* kMasterKey = "_masterVolume";
constexpr const char* kMutedKey = "_muted";

void SetParam(AudioMixerGroup* group, const char* param, float value) {
  if (group) group->mixer().SetFloat(param, value);
}

}  // namespace

SoundManager* SoundManager::Instance() { return _instance.GetOrFind(/*keepAcrossScenes=*/true); }

void SoundManager::Awake() {
  if (_instance.Claim(this, SingletonRule::KeepFirstDestroyLater)) DontDestroyOnLoad(gameObject());
}

void SoundManager::SetDefaults() {
  SetParam(MusicVolume, kMusicParam, Prefs::GetFloat(kMusicKey, 0));
  SetParam(GameSound, kSoundParam, Prefs::GetFloat(kSoundKey, 0));
  SetParam(Master, kMasterParam, Prefs::GetFloat(kMasterKey, 0));
  if (Master) Master->SetMuted(StoredMuted());
}

void SoundManager::SetPreviuosValues() { SetDefaults(); }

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

void SoundManager::SetActive(AudioSource* source, bool on) {
  if (source) source->gameObject()->SetActive(on);
}

void SoundManager::StartMainMenuLoop() { SetActive(MainBackgroundLoop, true); }
void SoundManager::StopMainMenuLoop() { SetActive(MainBackgroundLoop, false); }
void SoundManager::StartGamePlayLoop() { SetActive(GamePlayLoop, true); }
void SoundManager::StopGamePlayLoop() { SetActive(GamePlayLoop, false); }
void SoundManager::PlaySuccess() { SetActive(FireSound, true); }
void SoundManager::StopSuccess() { SetActive(FireSound, false); }

void SoundManager::PlayOneShot(const ClipRef& clip) {
  if (clip && SoundEffects) SoundEffects->PlayOneShot(clip);
}

void SoundManager::PlayButtonClickSound() { PlayOneShot(ButtonClick); }
void SoundManager::PlayBark() { PlayOneShot(DogBark); }
void SoundManager::PlayBeep() { PlayOneShot(MetalBeep); }
void SoundManager::PlayFailure() { PlayOneShot(FailureClip); }

void SoundManager::SetBackgroundMusicPitch(float value) {
  if (MainBackgroundLoop) MainBackgroundLoop->pitch = value;
}

void RegisterSoundContent() {
  Content::RegisterComponent("SoundManager", [](GameObject& go, const nlohmann::json& f, ContentContext& ctx) {
    auto* s = go.AddComponent<SoundManager>();
    auto source = [&](const char* key, Ref<AudioSource> SoundManager::*field) {
      if (!f.contains(key)) return;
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
      return name.empty() ? nullptr : Audio::GetClip(name);
    };
    s->ButtonClick = clip("ButtonClick");
    s->DogBark = clip("DogBark");
    s->MetalBeep = clip("MetalBeep");
    s->FailureClip = clip("FailureClip");
    Audio::GameMixer();  // made on first use: "Music" and "GameSound" under "Master"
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
}

}  // namespace k9
