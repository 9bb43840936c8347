// Audio: clips, sources, mixers with groups and exposed decibel parameters, on SDL2_mixer.
//
// What plays is kept as a software model — the list of voices, each with its clip, group and gain — that the
// AudioSystem advances every frame on real time (sound does not stop when the game is paused) and that tests
// read through Audio::Voices(). When a sound device is open (SDL's dummy driver where there is no card) every
// voice also plays on an SDL_mixer channel at the model's gain. Pitch changes the model's playback rate,
// and a pitched voice plays a resampled copy of its clip on the device.
//
// Levels: a mixer group's volume is in decibels, 0 the full level; at -80 dB or below the group is silent.
// A group can also be muted, which silences it and everything under it while keeping its volume (the settings'
// mute switch: unmuting brings back the level the player had).
// A voice's gain = source volume × one-shot scale × the linear level of its group and every group above it
// (each group's ducking included) × the distance attenuation of a positional one-shot.
//
// The mix: a positional one-shot is attenuated and panned by its distance and direction from the listener (the
// provider set with Audio::SetListener, asked every frame; without one it plays centred at full level). Every
// voice belongs to a kind ("step", "bark", ...; "" the general one); at most Audio::VoiceLimit() play at once,
// and a kind may have a lower limit of its own. A voice that would go over a limit takes the place of the
// quietest (then the oldest) one-shot it competes with, or is dropped when it is 6 dB quieter still; loops are never
// taken away. A group with a ducking depth is lowered by that many decibels, ramping down and back up, while any
// voice marked `ducks` is audible (the music under barks and alerts).
// Trace: `sound` {clip, op: "play"} for a one-shot or a non-looping Play, {loop, op: "start" / "stop"} for a
// looping source; `voice` {clip, op: "stolen"} when a voice gives its place to a new one, {clip, op: "dropped"}
// when a new one-shot finds no place; `mixer` {param, value} when an exposed parameter is set, {group, muted} when a
// group's mute switch changes, {group, ducked} when a group starts ducking and when it is back at its level.
// A missing clip is logged once with its name and the clip folder; nothing plays.
// On the device a safety limiter holds the mixed output under -1.5 dBFS (the model does not show it).
// State is process-wide and reset when an AudioSystem is made; everything runs on the main thread.
#pragma once
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace k9 {

class Engine;
class AudioMixer;

// A sound loaded from the clip folder (WAV or Ogg Vorbis; without a device only its length is read). Its length
// comes from the file's header; with a device open its samples are decoded on a worker thread, so that a scene
// that names a long piece of music is not held up by it (a voice started before they are ready joins the device
// when they are). Immutable; shared by sources.
class AudioClip {
 public:
  const std::string& name() const { return name_; }
  float length() const { return length_; }  // seconds at pitch 1
  // Engine use: loaded by Audio::GetClip.
  AudioClip(std::string name, float length, std::shared_ptr<void> chunk)
      : name_(std::move(name)), length_(length), chunk_(std::move(chunk)) {}
  // The SDL_mixer chunk once decoded (a device is open), else null; `wait` waits for a decode under way.
  void* chunk(bool wait = false) const;
  bool decoding() const;  // a device decode is still under way

 private:
  std::string name_;
  float length_ = 0;
  std::shared_ptr<void> chunk_;
};
using ClipRef = std::shared_ptr<const AudioClip>;

// A group of a mixer: a level in decibels, under a parent group (the mixer's "Master" has none).
class AudioMixerGroup {
 public:
  const std::string& name() const { return name_; }
  AudioMixer& mixer() const { return *mixer_; }
  AudioMixerGroup* parent() const { return parent_; }
  float volumeDb() const { return volumeDb_; }
  bool muted() const { return muted_; }
  // Mutes or unmutes this group (and so all under it); the volume is kept. A change writes a `mixer` event.
  void SetMuted(bool on);
  // The linear level of this group and all above it, 0..10 (0 at -80 dB or below, or muted, anywhere in the
  // chain), with their ducking.
  float EffectiveGain() const;
  // Lowers this group by `depthDb` (positive) while a ducking voice is audible: down over `attackSeconds`, back
  // up over `releaseSeconds` once the last one has ended (linear in decibels, on real time). 0: never ducks.
  void SetDucking(float depthDb, float attackSeconds = 0.08f, float releaseSeconds = 0.6f);
  // How far the group is ducked now, in decibels (0 or negative).
  float duckDb() const { return duckDb_; }
  // Engine use (AudioMixer::AdvanceDucking).
  void AdvanceDucking(bool duckNow, float realDt);
  // Engine use (AudioMixer::AddGroup).
  AudioMixerGroup(std::string name, AudioMixer& mixer, AudioMixerGroup* parent)
      : name_(std::move(name)), mixer_(&mixer), parent_(parent) {}

 private:
  friend class AudioMixer;
  std::string name_;
  AudioMixer* mixer_;
  AudioMixerGroup* parent_;
  float volumeDb_ = 0;
  bool muted_ = false;
  float duckDepthDb_ = 0, duckAttack_ = 0.08f, duckRelease_ = 0.6f;
  float duckDb_ = 0;
  bool ducking_ = false;  // reported in the trace: set while the group is lowered at all
};

// A mixer: groups in a tree and exposed float parameters, each the volume of one group, in decibels.
// Mixers live as long as the AudioSystem (Audio::GetMixer); group pointers stay valid as long as that.
class AudioMixer {
 public:
  explicit AudioMixer(std::string name);
  const std::string& name() const { return name_; }
  // The top group, "Master".
  AudioMixerGroup& master() { return *groups_.front(); }
  // Adds a group under `parent` (Master when null); returns the existing one when the name is taken.
  AudioMixerGroup& AddGroup(std::string_view name, AudioMixerGroup* parent = nullptr);
  AudioMixerGroup* FindGroup(std::string_view name) const;
  // Exposes the volume of `group` as parameter `param`.
  void ExposeVolume(std::string param, AudioMixerGroup& group);
  // Sets an exposed parameter (decibels, any value, kept unchanged); writes a `mixer` trace event.
  // False (and a log line naming it) when no such parameter is exposed.
  bool SetFloat(std::string_view param, float value);
  // Reads an exposed parameter into `value`; false when there is none.
  bool GetFloat(std::string_view param, float& value) const;
  // Every group back to 0 dB and unmuted (a new AudioSystem).
  void ResetLevels();
  // Engine use: moves the ducking groups toward their target, once a frame.
  void AdvanceDucking(bool duckNow, float realDt);

 private:
  std::string name_;
  std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
  std::vector<std::pair<std::string, AudioMixerGroup*>> params_;
};

// How a one-shot plays: its level, its kind (for the voice limits), whether the music ducks under it, and where
// in the world it sounds from.
struct OneShot {
  float volumeScale = 1;
  std::string_view kind;  // "" the general kind
  bool ducks = false;
  bool positional = false;  // false: centred at full level wherever the listener is
  Vec3 position{0, 0, 0};   // world position when positional
};

// Plays clips on a game object. Deactivating or destroying the object stops everything it plays.
class AudioSource : public Component {
 public:
  ClipRef clip;
  bool loop = false;
  bool playOnAwake = true;  // plays `clip` each time its object becomes active (and the component enabled)
  float volume = 1;         // 0..1
  float pitch = 1;          // playback rate
  bool mute = false;
  AudioMixerGroup* outputAudioMixerGroup = nullptr;  // null: straight to the output at full level
  std::string kind;  // the voice-limit kind of the source's own voice ("music", "ambience", ...)

  // Plays `clip` from its start on the source's own voice (stopping what that voice played).
  void Play();
  // Stops the source's own voice (one-shots go on).
  void Stop();
  // Plays `c` once on a new voice, overlapping whatever the source plays; a null clip plays nothing.
  void PlayOneShot(const ClipRef& c, float volumeScale = 1);
  // The same, as `how` says; false when it found no place under the voice limits (or there was nothing to play).
  bool PlayOneShot(const ClipRef& c, const OneShot& how);
  // Whether the source's own voice is playing.
  bool isPlaying() const;
  // Seconds into the clip of the source's own voice (0 when it does not play).
  float time() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
};

// One sound that plays, as tests and the device see it.
struct VoiceInfo {
  const AudioSource* source = nullptr;  // valid while the voice plays
  std::string clip;
  std::string group;  // the output group's name; empty when none
  std::string kind;
  float gain = 0;  // linear, after the mixer, ducking and distance (0: silent)
  float pan = 0;   // -1 full left .. 0 centre .. 1 full right
  bool ducks = false;
  float time = 0;  // seconds into the clip
  bool loop = false;
  bool oneShot = false;
  bool onDevice = false;  // playing on an SDL_mixer channel
};

namespace Audio {
// The folder clips are read from: K9_CLIP_DIR in the environment, else the game folder's clips/ (Paths::GameDir).
std::filesystem::path ClipDir();
void SetClipDir(std::filesystem::path dir);
// The clip `name` (a file name without extension, ".wav" then ".ogg"), loaded once and cached; nullptr and a
// log line naming it when it is missing or unreadable.
ClipRef GetClip(std::string_view name);
// The mixer `name`, created empty (just "Master") on first use.
AudioMixer& GetMixer(std::string_view name);
// The game's mixer, "GameMixer": Master (exposed "masterVolume") with "Music" (exposed "musicVolume") and
// "GameSound" (exposed "gameSound") under it.
AudioMixer& GameMixer();
// A group by path "Mixer/Group" (e.g. "GameMixer/Music"); nullptr when none.
AudioMixerGroup* FindGroup(std::string_view path);
// The voices playing now, in start order. Valid until the next frame or audio call.
std::span<const VoiceInfo> Voices();
// The voices of `clip` that are audible (gain > 0).
int AudibleCount(std::string_view clip);
// Whether the SDL_mixer device is open.
bool DeviceOpen();

// Where the sound is heard from: a position and the direction to the listener's right (the camera's).
struct Listener {
  Vec3 position{0, 0, 0};
  Vec3 right{1, 0, 0};
};
// Asked every frame and when a positional voice starts; returning nothing (or no provider) centres every voice.
void SetListener(std::function<std::optional<Listener>()> provider);
// Distance model of positional voices: full level within `reference` metres, then reference/distance (-6 dB per
// doubling), faded out to silence over the last quarter before `maximum`; the pan grows from the centre to its
// widest (±`maxPan`) over the first `reference` metres.
struct DistanceModel {
  float reference = 4;
  float maximum = 45;
  float maxPan = 0.8f;
};
void SetDistanceModel(DistanceModel model);
// The attenuation (0..1) and pan (-1..1) of a sound at `position` for `listener`.
std::pair<float, float> Spatialize(const Listener& listener, Vec3 position);
// The voice limits: all voices, and per kind (0: only the overall limit). Reset to 16 and none by AudioSystem.
void SetVoiceLimit(int voices);
int VoiceLimit();
void SetKindLimit(std::string_view kind, int voices);
}  // namespace Audio

struct AudioSystemConfig {
  bool openDevice = true;     // try to open SDL audio (SDL_AUDIODRIVER=dummy works without a card)
  bool silentDevice = false;  // use SDL's dummy driver unless SDL_AUDIODRIVER names one (headless runs)
  bool openLater = false;     // the device waits for OpenDevice or OpenDeviceSoon (a window's first frame first)
};

// Hooks audio into an engine: voices advance at Stage::EndFrame; the device is opened and closed with it.
// One at a time.
class AudioSystem {
 public:
  explicit AudioSystem(Engine& engine, AudioSystemConfig config = {});
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;
  // Opens the device now (SDL_mixer loaded first), when the config asks for one and it is not open yet: clips
  // read before start their decodes, and the voices playing join the device once their samples are ready.
  void OpenDevice();
  // The same, the mixer library loaded on a worker thread and the device opened at the end of the first frame
  // after it is.
  void OpenDeviceSoon();

 private:
  Engine& engine_;
  int hook_ = 0;
  bool wantDevice_ = false;
  bool silentDevice_ = false;
  std::future<bool> library_;  // the mixer library's load, under OpenDeviceSoon
};

// Registers the content type "AudioSource" (clip by name, loop, playOnAwake, volume, pitch, output "Mixer/Group").
void RegisterAudioContent();

}  // namespace k9
