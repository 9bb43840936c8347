// Audio: the voice model, clips, mixers and the SDL_mixer output.
#include "platform/audio/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>

#include "platform/core/content.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/opened_library.h"
#include "platform/core/paths.h"
#include "platform/log/log.h"
#include "platform/trace/trace.h"

namespace k9 {
namespace {

constexpr float kSilentDb = -80.0f;  // at or below: silent
constexpr float kMaxDb = 20.0f;      // boost limit
constexpr int kChannels = 32;        // SDL_mixer channels: above the voice limit, so a voice always finds one
constexpr int kDefaultVoiceLimit = 16;
// A newcomer is dropped rather than heard only when it is this much quieter than every voice it competes with
// (6 dB); near equals, the newest sound is the one the player is waiting for.
constexpr float kMuchQuieter = 0.5f;

// SDL_mixer is opened when the device is rather than linked: it and the dozen decoder and synthesiser libraries
// it pulls in would otherwise all be mapped and relocated before main, some milliseconds of the start before the
// first frame, when the window's first frame needs no sound.
constexpr const char* kMixerLibrary[] = {"libSDL2_mixer-2.0.so.0"};

// clang-format off
#define K9_MIX_FUNCTIONS(X) \
  X(AllocateChannels) X(CloseAudio) X(FreeChunk) X(HaltChannel) X(LoadWAV_RW) X(OpenAudio) \
  X(PlayChannelTimed) X(QuerySpec) X(QuickLoad_RAW) X(SetPanning) X(SetPostMix) X(Volume)
// clang-format on

// SDL_mixer's functions, found once by the first thread that asks; `error` is empty when every one was.
struct MixLibrary {
  std::string error;
#define K9_MIX_POINTER(name) decltype(&::Mix_##name) name = nullptr;
  K9_MIX_FUNCTIONS(K9_MIX_POINTER)
#undef K9_MIX_POINTER
  bool ok() const { return error.empty(); }
};

MixLibrary LoadMix() {
  MixLibrary m;
  OpenedLibrary lib("SDL_mixer", kMixerLibrary);
#define K9_MIX_FIND(name) m.name = reinterpret_cast<decltype(&::Mix_##name)>(lib.Find("Mix_" #name));
  K9_MIX_FUNCTIONS(K9_MIX_FIND)  // after a failed open each finds nothing and the error stays the first
#undef K9_MIX_FIND
  m.error = lib.error();
  return m;
}

// Every call below is made with the device open, so with the library loaded.
const MixLibrary& Mix() {
  static const MixLibrary m = LoadMix();
  return m;
}

struct Voice {
  uint64_t id = 0;
  Ref<Component> owner;  // the AudioSource; empty once it is gone
  const AudioSource* source = nullptr;
  ClipRef clip;
  float scale = 1;  // one-shot volume scale
  bool loop = false;
  bool oneShot = false;
  float time = 0;  // seconds into the clip
  std::string kind;
  bool ducks = false;
  bool positional = false;
  Vec3 position{0, 0, 0};
  float attenuation = 1;  // distance attenuation (1 when not positional)
  float pan = 0;
  int channel = -1;            // SDL_mixer channel, -1 when none
  int deviceVolume = -1;       // last volume given to the channel (0..128)
  int devicePan = -1;          // last panning given to the channel (left * 256 + right)
  float devicePitch = 1;       // the pitch the channel plays at
  bool awaitingChunk = false;  // started while its clip was still being decoded: joins the device when ready
};

// A clip's samples for the device, decoded by a worker thread (Mix_LoadWAV decodes a whole file, a second or more
// of music takes tens of milliseconds). Freed only after the decode has finished.
struct DeviceChunk {
  std::future<Mix_Chunk*> pending;
  Mix_Chunk* chunk = nullptr;
  std::string name, file;
  Mix_Chunk* Get(bool wait) {
    if (pending.valid() && (wait || pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready)) {
      chunk = pending.get();
      if (!chunk) LogWarning("audio clip \"" + name + "\": " + file + " cannot be decoded");
    }
    return chunk;
  }
  ~DeviceChunk() {
    if (pending.valid()) chunk = pending.get();
    if (chunk) Mix().FreeChunk(chunk);
  }
};

struct AudioState {
  std::filesystem::path clipDir;
  std::map<std::string, ClipRef, std::less<>> clips;
  std::map<std::string, std::filesystem::path, std::less<>> clipFiles;  // where each cached clip was read from
  std::set<std::string, std::less<>> missing;                           // clips already reported
  std::vector<std::unique_ptr<AudioMixer>> mixers;
  std::vector<Voice> voices;
  std::vector<VoiceInfo> info;
  uint64_t nextVoice = 1;
  bool deviceOpen = false;
  std::vector<std::weak_ptr<DeviceChunk>> decodes;  // waited for before the device closes
  std::function<std::optional<Audio::Listener>()> listenerProvider;
  std::optional<Audio::Listener> listener;
  Audio::DistanceModel distance;
  int voiceLimit = kDefaultVoiceLimit;
  std::map<std::string, int, std::less<>> kindLimits;
};

AudioState& State() {
  static AudioState s;
  return s;
}

float DbToGain(float db) {
  if (db <= kSilentDb) return 0;
  return std::pow(10.0f, std::min(db, kMaxDb) / 20.0f);
}

float VoiceGain(const Voice& v) {
  const AudioSource* s = v.source;
  if (!s || s->mute) return 0;
  float g = std::max(0.0f, s->volume) * std::max(0.0f, v.scale) * v.attenuation;
  if (s->outputAudioMixerGroup) g *= s->outputAudioMixerGroup->EffectiveGain();
  return g;
}

void RefreshListener() {
  AudioState& st = State();
  st.listener = st.listenerProvider ? st.listenerProvider() : std::nullopt;
}

// Attenuation and pan of a positional voice from the listener of this frame.
void Place(Voice& v) {
  AudioState& st = State();
  if (!v.positional || !st.listener) {
    v.attenuation = 1;
    v.pan = 0;
    return;
  }
  std::tie(v.attenuation, v.pan) = Audio::Spatialize(*st.listener, v.position);
}

void EmitSound(const char* field, const std::string& clip, const char* op) {
  Trace::Emit("sound", TraceFields{{field, clip}, {"op", op}});
}

void StopDevice(Voice& v) {
  if (v.channel >= 0 && State().deviceOpen) Mix().HaltChannel(v.channel);
  v.channel = -1;
}

// SDL_mixer plays chunks at their own rate: a pitched voice plays a resampled copy (16-bit stereo, the device's
// format), made once per clip and pitch step of 1/100 and kept while the device is open.
Mix_Chunk* PitchedChunk(const std::string& clip, Mix_Chunk* source, float pitch) {
  static std::map<std::pair<std::string, int>, std::unique_ptr<Mix_Chunk, void (*)(Mix_Chunk*)>> cache;
  int step = static_cast<int>(std::lround(std::clamp(pitch, 0.1f, 4.0f) * 100));
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (step == 100 || !Mix().QuerySpec(&frequency, &format, &channels) || format != AUDIO_S16SYS || channels != 2)
    return source;
  auto key = std::make_pair(clip, step);
  if (auto it = cache.find(key); it != cache.end()) return it->second.get();
  const auto* in = reinterpret_cast<const int16_t*>(source->abuf);
  size_t frames = source->alen / (2 * sizeof(int16_t));
  double rate = step / 100.0;
  size_t outFrames = std::max<size_t>(1, static_cast<size_t>(static_cast<double>(frames) / rate));
  auto* out = static_cast<int16_t*>(SDL_malloc(outFrames * 2 * sizeof(int16_t)));
  if (!out || frames < 2) {
    SDL_free(out);
    return source;
  }
  for (size_t i = 0; i < outFrames; ++i) {
    double at = static_cast<double>(i) * rate;
    size_t a = std::min(static_cast<size_t>(at), frames - 2);
    double t = std::min(1.0, at - static_cast<double>(a));
    for (int c = 0; c < 2; ++c)
      out[i * 2 + c] = static_cast<int16_t>(in[a * 2 + c] + (in[(a + 1) * 2 + c] - in[a * 2 + c]) * t);
  }
  Mix_Chunk* chunk =
      Mix().QuickLoad_RAW(reinterpret_cast<Uint8*>(out), static_cast<Uint32>(outFrames * 2 * sizeof(int16_t)));
  if (!chunk) {
    SDL_free(out);
    return source;
  }
  chunk->allocated = 1;  // Mix_FreeChunk frees the samples too
  auto [it, added] = cache.emplace(key, std::unique_ptr<Mix_Chunk, void (*)(Mix_Chunk*)>(chunk, Mix().FreeChunk));
  return it->second.get();
}

// The clip whose samples the device plays for `v`: its own, else, when it was loaded before the device opened,
// the cached clip of the same name (which the opening gave a decode).
const AudioClip& DeviceClip(const Voice& v) {
  if (v.clip->decoding() || v.clip->chunk()) return *v.clip;
  const AudioState& st = State();
  auto it = st.clips.find(v.clip->name());
  return it != st.clips.end() && it->second ? *it->second : *v.clip;
}

// Puts a voice on a free SDL_mixer channel (when a device is open).
void StartDevice(Voice& v) {
  AudioState& st = State();
  if (!st.deviceOpen || !v.clip) return;
  const AudioClip& from = DeviceClip(v);
  void* chunk = from.chunk();
  if (!chunk) {
    v.awaitingChunk = from.decoding();
    return;
  }
  v.awaitingChunk = false;
  float pitch = v.source ? v.source->pitch : 1.0f;
  Mix_Chunk* played = PitchedChunk(v.clip->name(), static_cast<Mix_Chunk*>(chunk), pitch);
  int ch = Mix().PlayChannelTimed(-1, played, v.loop ? -1 : 0, -1);
  if (ch < 0) return;  // every channel busy: the model still plays it
  v.channel = ch;
  v.deviceVolume = -1;
  v.devicePitch = pitch;
}

void SyncDevice(Voice& v) {
  if (v.channel < 0) return;
  // A loop whose pitch changed starts again at the new rate (a one-shot keeps the rate it started with).
  if (v.loop && v.source && v.source->pitch != v.devicePitch) {
    StopDevice(v);
    StartDevice(v);
    if (v.channel < 0) return;
  }
  int vol = std::clamp(static_cast<int>(std::lround(std::min(1.0f, VoiceGain(v)) * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);
  if (vol != v.deviceVolume) {
    Mix().Volume(v.channel, vol);
    v.deviceVolume = vol;
  }
  // Balance panning: the near side stays at full level, the far side goes down, so a centred voice is as loud
  // as an unpanned one.
  int left = std::clamp(static_cast<int>(std::lround(std::min(1.0f, 1.0f - v.pan) * 255)), 0, 255);
  int right = std::clamp(static_cast<int>(std::lround(std::min(1.0f, 1.0f + v.pan) * 255)), 0, 255);
  if (left * 256 + right != v.devicePan) {
    Mix().SetPanning(v.channel, static_cast<Uint8>(left), static_cast<Uint8>(right));
    v.devicePan = left * 256 + right;
  }
}

void EmitVoice(const std::string& clip, const char* op) {
  Trace::Emit("voice", TraceFields{{"clip", clip}, {"op", op}});
}

void DropVoice(std::vector<Voice>::iterator it, const char* op) {
  if (op && it->clip) EmitVoice(it->clip->name(), op);
  StopDevice(*it);
  State().voices.erase(it);
}

// Makes room for a voice of `kind` at `gain` under the kind's limit and the overall one: the quietest (then
// oldest) one-shot competing for the place goes, unless the newcomer is much quieter still. Loops are counted but
// never taken away; a loop newcomer always gets its place. False when a one-shot newcomer is dropped.
bool MakeRoom(std::string_view kind, float gain, bool loop) {
  AudioState& st = State();
  auto limited = [&](bool sameKindOnly, int limit) {
    for (;;) {
      int count = 0;
      auto victim = st.voices.end();
      float victimGain = 0;
      for (auto it = st.voices.begin(); it != st.voices.end(); ++it) {
        if (!it->owner || (sameKindOnly && it->kind != kind)) continue;
        ++count;
        if (it->loop) continue;
        float g = VoiceGain(*it);
        if (victim == st.voices.end() || g < victimGain) {  // start order: the first of equals is the oldest
          victim = it;
          victimGain = g;
        }
      }
      if (count < limit) return true;
      if (victim == st.voices.end()) return loop;  // only loops hold the places
      if (!loop && gain < victimGain * kMuchQuieter) return false;
      DropVoice(victim, "stolen");
    }
  };
  if (auto it = st.kindLimits.find(kind); it != st.kindLimits.end() && it->second > 0)
    if (!limited(true, it->second)) return false;
  return limited(false, st.voiceLimit);
}

Voice* AddVoice(const AudioSource& s, ClipRef clip, bool oneShot, const OneShot& how) {
  AudioState& st = State();
  Voice v;
  v.owner = Ref<Component>(const_cast<AudioSource*>(&s));
  v.source = &s;
  v.clip = std::move(clip);
  v.scale = how.volumeScale;
  v.loop = !oneShot && s.loop;
  v.oneShot = oneShot;
  v.kind = oneShot ? std::string(how.kind) : s.kind;
  v.ducks = how.ducks;
  v.positional = how.positional;
  v.position = how.position;
  if (v.positional) RefreshListener();
  Place(v);
  if (!MakeRoom(v.kind, VoiceGain(v), v.loop)) {
    EmitVoice(v.clip->name(), "dropped");
    return nullptr;
  }
  v.id = st.nextVoice++;
  st.voices.push_back(std::move(v));
  Voice& added = st.voices.back();
  StartDevice(added);
  SyncDevice(added);
  return &added;
}

// Moves every group's ducking toward its target: down while a ducking voice is audible, else back up.
void AdvanceDucking(float realDt) {
  AudioState& st = State();
  bool duckNow = false;
  for (const Voice& v : st.voices)
    if (v.owner && v.ducks && VoiceGain(v) > 0) duckNow = true;
  for (auto& m : st.mixers) m->AdvanceDucking(duckNow, realDt);
}

// Stops the voices of `s` that match; loops write their `stop` event.
void StopVoices(const AudioSource* s, bool own, bool oneShots) {
  auto& vs = State().voices;
  for (auto it = vs.begin(); it != vs.end();) {
    bool match = it->source == s && ((own && !it->oneShot) || (oneShots && it->oneShot));
    if (!match) {
      ++it;
      continue;
    }
    if (it->loop && it->clip) EmitSound("loop", it->clip->name(), "stop");
    StopDevice(*it);
    it = vs.erase(it);
  }
}

void AdvanceVoices(float realDt) {
  RefreshListener();
  AdvanceDucking(realDt);
  auto& vs = State().voices;
  for (auto it = vs.begin(); it != vs.end();) {
    Voice& v = *it;
    if (!v.owner) {  // the source went without OnDisable (engine teardown)
      StopDevice(v);
      it = vs.erase(it);
      continue;
    }
    float length = v.clip ? v.clip->length() : 0;
    v.time += realDt * std::max(0.0f, v.source->pitch);
    if (v.loop && length > 0) {
      v.time = std::fmod(v.time, length);
    } else if (v.time >= length) {
      StopDevice(v);
      it = vs.erase(it);
      continue;
    }
    Place(v);
    if (v.awaitingChunk && !DeviceClip(v).decoding()) StartDevice(v);
    SyncDevice(v);
    ++it;
  }
}

// The length of an Ogg Vorbis file without decoding it (no sound device: the model only needs the length): the
// sample rate from the identification header, the frame count from the last page's granule position. 0 when the
// file is not Ogg Vorbis. Only the file's start (the first page holds the identification header) and its end (an
// Ogg page is at most 65,307 bytes, so the last one starts within that) are read.
float OggSeconds(const std::filesystem::path& file) {
  constexpr size_t kHead = 4096, kTail = 65307 + 64;
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return 0;
  const auto size = static_cast<size_t>(std::max<std::streamoff>(0, in.tellg()));
  auto readAt = [&](size_t from, size_t n) {
    std::string out(n, '\0');
    in.seekg(static_cast<std::streamoff>(from));
    in.read(out.data(), static_cast<std::streamsize>(n));
    out.resize(static_cast<size_t>(std::max<std::streamsize>(0, in.gcount())));
    return out;
  };
  const std::string head = readAt(0, std::min(size, kHead));
  const std::string tail = size <= kHead + kTail ? readAt(0, size) : readAt(size - kTail, kTail);
  auto u32 = [](const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return v;
  };
  size_t id = head.find("\x01vorbis");
  size_t last = tail.rfind("OggS");
  while (last != std::string::npos && last > 0 && last + 6 <= tail.size() &&
         !(tail[last + 4] == 0 && (tail[last + 5] & 4)))  // the page that ends the stream
    last = tail.rfind("OggS", last - 1);
  if (head.compare(0, 4, "OggS") != 0 || id == std::string::npos || id + 16 > head.size() ||
      last == std::string::npos || last + 14 > tail.size())
    return 0;
  uint32_t rate = u32(head, id + 12);
  uint64_t granule = static_cast<uint64_t>(u32(tail, last + 10)) << 32 | u32(tail, last + 6);
  return rate > 0 ? static_cast<float>(static_cast<double>(granule) / rate) : 0;
}

// The length of a PCM WAV file from its header (the "fmt " chunk's byte rate, the "data" chunk's size) without
// reading its samples; -1 when the header is not one this reads.
float WavSeconds(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  char riff[12];
  if (!in.read(riff, 12) || std::string_view(riff, 4) != "RIFF" || std::string_view(riff + 8, 4) != "WAVE") return -1;
  uint32_t byteRate = 0;
  uint16_t formatTag = 0;
  for (char head[8]; in.read(head, 8);) {
    uint32_t size = 0;
    for (int i = 3; i >= 0; --i) size = size << 8 | static_cast<uint8_t>(head[4 + i]);
    std::string_view id(head, 4);
    if (id == "data")
      return formatTag == 1 && byteRate > 0 ? static_cast<float>(size) / static_cast<float>(byteRate) : -1;
    if (id == "fmt ") {
      char fmt[16];
      if (size < 16 || !in.read(fmt, 16)) return -1;
      formatTag = static_cast<uint16_t>(static_cast<uint8_t>(fmt[0]) | static_cast<uint8_t>(fmt[1]) << 8);
      for (int i = 3; i >= 0; --i) byteRate = byteRate << 8 | static_cast<uint8_t>(fmt[8 + i]);
      size -= 16;
    }
    in.seekg(size + (size & 1), std::ios::cur);  // chunks are padded to an even size
  }
  return -1;
}

// The output's safety limiter, on the device's mixed samples (16-bit stereo): whatever the voices add up to, no
// sample goes over -1.5 dBFS, which keeps the true peak under about -1 dBFS. The gain drops at once to what a
// peak needs and comes back over about 0.2 s, so a rare pile-up is turned down rather than clipped, and play
// that stays under the ceiling passes untouched. Runs on SDL's audio thread; its state is its own.
struct OutputLimiter {
  float gain = 1;
};
OutputLimiter gLimiter;

void LimitOutput(void* state, Uint8* stream, int len) {
  constexpr float kCeiling = 0.8414f * 32767.0f;        // -1.5 dBFS
  constexpr float kRelease = 1.0f / (0.2f * 44100.0f);  // per frame
  auto* limiter = static_cast<OutputLimiter*>(state);
  auto* s = reinterpret_cast<int16_t*>(stream);
  const int frames = len / static_cast<int>(2 * sizeof(int16_t));
  float gain = limiter->gain;
  for (int i = 0; i < frames; ++i) {
    float l = s[2 * i], r = s[2 * i + 1];
    float peak = std::max(std::abs(l), std::abs(r));
    if (peak * gain > kCeiling) gain = kCeiling / peak;
    s[2 * i] = static_cast<int16_t>(std::lround(l * gain));
    s[2 * i + 1] = static_cast<int16_t>(std::lround(r * gain));
    gain += (1.0f - gain) * kRelease;
  }
  limiter->gain = gain;
}

// With a device open, the clip's samples start decoding on a worker thread.
std::shared_ptr<void> StartDecode(const std::string& name, const std::filesystem::path& file) {
  if (!State().deviceOpen) return nullptr;
  auto device = std::make_shared<DeviceChunk>();
  device->name = name;
  device->file = file.string();
  // One decode at a time: SDL_mixer loads its decoders' libraries on first use without a lock of its own.
  static std::mutex decoding;
  device->pending = std::async(std::launch::async, [path = file.string()] {
    std::lock_guard<std::mutex> lock(decoding);
    return Mix().LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
  });
  auto& decodes = State().decodes;
  std::erase_if(decodes, [](const std::weak_ptr<DeviceChunk>& d) { return d.expired(); });
  decodes.push_back(device);
  return device;
}

// Reads a clip file's header (its length); nullptr when it cannot be read.
ClipRef LoadClipFile(const std::string& name, const std::filesystem::path& file) {
  if (file.extension() == ".ogg") {
    float seconds = OggSeconds(file);
    if (seconds <= 0) {
      LogWarning("audio clip \"" + name + "\": " + file.string() + " is not a readable Ogg Vorbis file");
      return nullptr;
    }
    return std::make_shared<AudioClip>(name, seconds, StartDecode(name, file));
  }
  if (float seconds = WavSeconds(file); seconds >= 0)
    return std::make_shared<AudioClip>(name, seconds, StartDecode(name, file));
  SDL_AudioSpec wavFormat{};  // not plain PCM: SDL reads it (and says what is wrong)
  Uint8* data = nullptr;
  Uint32 bytes = 0;
  if (!SDL_LoadWAV(file.c_str(), &wavFormat, &data, &bytes)) {
    LogWarning("audio clip \"" + name + "\": " + file.string() + " is not a readable WAV file: " + SDL_GetError());
    return nullptr;
  }
  SDL_FreeWAV(data);
  float bytesPerSecond =
      static_cast<float>(wavFormat.freq) * wavFormat.channels * (SDL_AUDIO_BITSIZE(wavFormat.format) / 8.0f);
  return std::make_shared<AudioClip>(name, bytesPerSecond > 0 ? static_cast<float>(bytes) / bytesPerSecond : 0,
                                     StartDecode(name, file));
}

}  // namespace

void* AudioClip::chunk(bool wait) const {
  return chunk_ ? static_cast<DeviceChunk*>(chunk_.get())->Get(wait) : nullptr;
}

bool AudioClip::decoding() const {
  auto* device = static_cast<DeviceChunk*>(chunk_.get());
  if (!device) return false;
  device->Get(false);  // takes the result when it is ready
  return device->pending.valid();
}

// --- Mixer -----------------------------------------------------------------------------------------------------

float AudioMixerGroup::EffectiveGain() const {
  float g = 1;
  for (const AudioMixerGroup* x = this; x; x = x->parent_)
    g *= x->muted_ ? 0.0f : DbToGain(x->volumeDb_) * DbToGain(x->duckDb_);
  return g;
}

void AudioMixerGroup::SetDucking(float depthDb, float attackSeconds, float releaseSeconds) {
  duckDepthDb_ = std::max(0.0f, depthDb);
  duckAttack_ = std::max(1e-3f, attackSeconds);
  duckRelease_ = std::max(1e-3f, releaseSeconds);
}

void AudioMixerGroup::AdvanceDucking(bool duckNow, float realDt) {
  float target = duckNow ? -duckDepthDb_ : 0.0f;
  if (duckDb_ == target) return;
  float rate = duckDepthDb_ / (target < duckDb_ ? duckAttack_ : duckRelease_);
  duckDb_ = target < duckDb_ ? std::max(target, duckDb_ - rate * realDt) : std::min(target, duckDb_ + rate * realDt);
  bool ducking = duckDb_ < 0;
  if (ducking != ducking_) {
    ducking_ = ducking;
    Trace::Emit("mixer", TraceFields{{"group", name_}, {"ducked", ducking}});
  }
}

void AudioMixerGroup::SetMuted(bool on) {
  if (muted_ == on) return;
  muted_ = on;
  Trace::Emit("mixer", TraceFields{{"group", name_}, {"muted", on}});
  for (Voice& v : State().voices) SyncDevice(v);
}

AudioMixer::AudioMixer(std::string name) : name_(std::move(name)) {
  groups_.push_back(std::make_unique<AudioMixerGroup>("Master", *this, nullptr));
}

AudioMixerGroup& AudioMixer::AddGroup(std::string_view name, AudioMixerGroup* parent) {
  if (AudioMixerGroup* g = FindGroup(name)) return *g;
  groups_.push_back(std::make_unique<AudioMixerGroup>(std::string(name), *this, parent ? parent : &master()));
  return *groups_.back();
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const {
  for (auto& g : groups_)
    if (g->name() == name) return g.get();
  return nullptr;
}

void AudioMixer::ExposeVolume(std::string param, AudioMixerGroup& group) {
  for (auto& [p, g] : params_)
    if (p == param) {
      g = &group;
      return;
    }
  params_.emplace_back(std::move(param), &group);
}

bool AudioMixer::SetFloat(std::string_view param, float value) {
  for (auto& [p, g] : params_)
    if (p == param) {
      g->volumeDb_ = value;
      Trace::Emit("mixer", TraceFields{{"param", p}, {"value", value}});
      for (Voice& v : State().voices) SyncDevice(v);
      return true;
    }
  LogWarning("audio mixer \"" + name_ + "\" has no exposed parameter \"" + std::string(param) + "\"");
  return false;
}

bool AudioMixer::GetFloat(std::string_view param, float& value) const {
  for (auto& [p, g] : params_)
    if (p == param) {
      value = g->volumeDb_;
      return true;
    }
  return false;
}

void AudioMixer::ResetLevels() {
  for (auto& g : groups_) {
    g->volumeDb_ = 0;
    g->muted_ = false;
    g->duckDb_ = 0;
    g->ducking_ = false;
  }
}

void AudioMixer::AdvanceDucking(bool duckNow, float realDt) {
  for (auto& g : groups_)
    if (g->duckDepthDb_ > 0 || g->duckDb_ < 0) g->AdvanceDucking(duckNow, realDt);
}

// --- Source ----------------------------------------------------------------------------------------------------

void AudioSource::Play() {
  StopVoices(this, true, false);
  if (!clip || !isActiveAndEnabled()) return;
  if (AddVoice(*this, clip, false, OneShot{})) EmitSound(loop ? "loop" : "clip", clip->name(), loop ? "start" : "play");
}

void AudioSource::Stop() { StopVoices(this, true, false); }

void AudioSource::PlayOneShot(const ClipRef& c, float volumeScale) {
  OneShot how;
  how.volumeScale = volumeScale;
  PlayOneShot(c, how);
}

bool AudioSource::PlayOneShot(const ClipRef& c, const OneShot& how) {
  if (!c || !isActiveAndEnabled()) return false;
  if (!AddVoice(*this, c, true, how)) return false;
  EmitSound("clip", c->name(), "play");
  return true;
}

bool AudioSource::isPlaying() const {
  for (const Voice& v : State().voices)
    if (v.source == this && !v.oneShot) return true;
  return false;
}

float AudioSource::time() const {
  for (const Voice& v : State().voices)
    if (v.source == this && !v.oneShot) return v.time;
  return 0;
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}
void AudioSource::OnDisable() { StopVoices(this, true, true); }
void AudioSource::OnDestroy() { StopVoices(this, true, true); }

// --- Audio -----------------------------------------------------------------------------------------------------

namespace Audio {

std::filesystem::path ClipDir() {
  AudioState& st = State();
  if (!st.clipDir.empty()) return st.clipDir;
  if (const char* env = std::getenv("K9_CLIP_DIR"); env && *env) return env;
  return Paths::GameDir() / "clips";
}

void SetClipDir(std::filesystem::path dir) {
  AudioState& st = State();
  st.clipDir = std::move(dir);
  st.clips.clear();
  st.clipFiles.clear();
  st.missing.clear();
}

ClipRef GetClip(std::string_view name) {
  AudioState& st = State();
  if (auto it = st.clips.find(name); it != st.clips.end()) return it->second;
  std::filesystem::path dir = ClipDir();
  ClipRef clip;
  std::filesystem::path file;
  std::error_code ec;
  for (const char* ext : {".wav", ".ogg"}) {
    file = dir / (std::string(name) + ext);
    if (std::filesystem::is_regular_file(file, ec)) {
      clip = LoadClipFile(std::string(name), file);
      break;
    }
  }
  if (!clip && st.missing.insert(std::string(name)).second)
    LogWarning("audio clip \"" + std::string(name) + "\" not found in " + dir.string() + "; it will not play");
  if (clip) {
    st.clipFiles[std::string(name)] = file;
    st.clips.emplace(std::string(name), clip);
  }
  return clip;
}

AudioMixer& GetMixer(std::string_view name) {
  AudioState& st = State();
  for (auto& m : st.mixers)
    if (m->name() == name) return *m;
  st.mixers.push_back(std::make_unique<AudioMixer>(std::string(name)));
  return *st.mixers.back();
}

AudioMixer& GameMixer() {
  AudioMixer& m = GetMixer("GameMixer");
  if (!m.FindGroup("Music")) {
    m.ExposeVolume("masterVolume", m.master());
    m.ExposeVolume("musicVolume", m.AddGroup("Music"));
    m.ExposeVolume("gameSound", m.AddGroup("GameSound"));
  }
  return m;
}

AudioMixerGroup* FindGroup(std::string_view path) {
  auto slash = path.find('/');
  std::string_view mixer = path.substr(0, slash);
  std::string_view group = slash == std::string_view::npos ? std::string_view("Master") : path.substr(slash + 1);
  if (mixer == "GameMixer") return GameMixer().FindGroup(group);
  for (auto& m : State().mixers)
    if (m->name() == mixer) return m->FindGroup(group);
  return nullptr;
}

std::span<const VoiceInfo> Voices() {
  AudioState& st = State();
  st.info.clear();
  for (const Voice& v : st.voices) {
    if (!v.owner) continue;
    VoiceInfo i;
    i.source = v.source;
    i.clip = v.clip ? v.clip->name() : "";
    i.group = v.source->outputAudioMixerGroup ? v.source->outputAudioMixerGroup->name() : "";
    i.kind = v.kind;
    i.gain = VoiceGain(v);
    i.pan = v.pan;
    i.ducks = v.ducks;
    i.onDevice = v.channel >= 0;
    i.time = v.time;
    i.loop = v.loop;
    i.oneShot = v.oneShot;
    st.info.push_back(std::move(i));
  }
  return st.info;
}

int AudibleCount(std::string_view clip) {
  int n = 0;
  for (const VoiceInfo& v : Voices())
    if (v.clip == clip && v.gain > 0) ++n;
  return n;
}

bool DeviceOpen() { return State().deviceOpen; }

void SetListener(std::function<std::optional<Listener>()> provider) {
  State().listenerProvider = std::move(provider);
  RefreshListener();
}

void SetDistanceModel(DistanceModel model) { State().distance = model; }

std::pair<float, float> Spatialize(const Listener& listener, Vec3 position) {
  const DistanceModel& m = State().distance;
  Vec3 to = position - listener.position;
  float d = glm::length(to);
  float ref = std::max(0.01f, m.reference);
  float att = ref / std::max(ref, d);
  float fadeFrom = m.maximum * 0.75f;
  if (d >= m.maximum)
    att = 0;
  else if (d > fadeFrom)
    att *= (m.maximum - d) / (m.maximum - fadeFrom);
  float pan = 0;
  float rightLen = glm::length(listener.right);
  if (d > 1e-4f && rightLen > 1e-6f) {
    pan = std::clamp(glm::dot(to / d, listener.right / rightLen), -1.0f, 1.0f);
    pan *= m.maxPan * std::min(1.0f, d / ref);
  }
  return {att, pan};
}

void SetVoiceLimit(int voices) { State().voiceLimit = std::max(1, voices); }
int VoiceLimit() { return State().voiceLimit; }
void SetKindLimit(std::string_view kind, int voices) {
  auto& limits = State().kindLimits;
  if (voices <= 0)
    limits.erase(std::string(kind));
  else
    limits[std::string(kind)] = voices;
}

}  // namespace Audio

// --- System ----------------------------------------------------------------------------------------------------

AudioSystem::AudioSystem(Engine& engine, AudioSystemConfig config)
    : engine_(engine), wantDevice_(config.openDevice), silentDevice_(config.silentDevice) {
  AudioState& st = State();
  for (Voice& v : st.voices) StopDevice(v);
  st.voices.clear();
  st.clips.clear();
  st.clipFiles.clear();
  st.missing.clear();
  for (auto& m : st.mixers) m->ResetLevels();
  st.listenerProvider = nullptr;
  st.listener.reset();
  st.distance = Audio::DistanceModel{};
  st.voiceLimit = kDefaultVoiceLimit;
  st.kindLimits.clear();
  if (!config.openLater) OpenDevice();
  RegisterAudioContent();
  hook_ = engine_.AddHook(Stage::EndFrame, [this](float realDt) {
    if (library_.valid() && library_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      library_.get();
      OpenDevice();
    }
    AdvanceVoices(realDt);
  });
}

void AudioSystem::OpenDeviceSoon() {
  AudioState& st = State();
  if (!wantDevice_ || st.deviceOpen || library_.valid()) return;
  library_ = std::async(std::launch::async, [] { return Mix().ok(); });
}

void AudioSystem::OpenDevice() {
  AudioState& st = State();
  if (!wantDevice_ || st.deviceOpen) return;
  wantDevice_ = false;  // one try: a device that cannot open is not asked again every frame
  if (library_.valid()) library_.get();
  const char* env = std::getenv("SDL_AUDIODRIVER");
  if (silentDevice_ && !(env && *env)) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  if (!Mix().ok()) {
    LogWarning("audio: " + Mix().error + "; sounds are only modelled");
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    LogWarning(std::string("audio: no sound device (") + SDL_GetError() + "); sounds are only modelled");
    return;
  }
  if (Mix().OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    LogWarning(std::string("audio: the mixer could not be opened (") + SDL_GetError() + "); sounds are only modelled");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix().AllocateChannels(kChannels);
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (Mix().QuerySpec(&frequency, &format, &channels) && format == AUDIO_S16SYS && channels == 2) {
    gLimiter = OutputLimiter{};
    Mix().SetPostMix(LimitOutput, &gLimiter);
  }
  st.deviceOpen = true;
  // Clips read before the device opened have no samples for it: each starts its decode now, and the voices
  // already playing join the device from their clip's start once it is ready, as a voice started during a
  // decode does.
  for (auto& [name, clip] : st.clips) {
    if (!clip || clip->decoding() || clip->chunk()) continue;
    auto file = st.clipFiles.find(name);
    if (file != st.clipFiles.end())
      clip = std::make_shared<AudioClip>(name, clip->length(), StartDecode(name, file->second));
  }
  for (Voice& v : st.voices)
    if (v.owner && v.channel < 0 && v.clip) {
      StartDevice(v);
      SyncDevice(v);
    }
}

AudioSystem::~AudioSystem() {
  engine_.RemoveHook(hook_);
  if (library_.valid()) library_.wait();
  AudioState& st = State();
  for (Voice& v : st.voices) StopDevice(v);
  st.voices.clear();
  st.clips.clear();                 // chunks go before the device closes (sources may keep clips without chunks alive)
  for (const auto& d : st.decodes)  // no decode may run past the device's end
    if (auto device = d.lock()) device->Get(true);
  st.decodes.clear();
  if (st.deviceOpen) {
    Mix().HaltChannel(-1);
    Mix().SetPostMix(nullptr, nullptr);
    Mix().CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    st.deviceOpen = false;
  }
}

void RegisterAudioContent() {
  Content::RegisterComponent("AudioSource", [](GameObject& go, const nlohmann::json& f, ContentContext& ctx) {
    auto* s = go.AddComponent<AudioSource>();
    s->SetEnabled(false);  // fields first, so that playOnAwake sees the clip
    if (f.contains("clip") && f["clip"].is_string()) s->clip = Audio::GetClip(f["clip"].get<std::string>());
    s->loop = f.value("loop", false);
    s->playOnAwake = f.value("playOnAwake", true);
    s->volume = f.value("volume", 1.0f);
    s->pitch = f.value("pitch", 1.0f);
    s->mute = f.value("mute", false);
    if (f.contains("output") && f["output"].is_string()) {
      std::string path = f["output"].get<std::string>();
      s->outputAudioMixerGroup = Audio::FindGroup(path);
      if (!s->outputAudioMixerGroup) ctx.Warn("no audio mixer group \"" + path + "\" for the source on " + go.name);
    }
    s->SetEnabled(f.value("enabled", true));
  });
}

}  // namespace k9
