// Audio: clips from the synthesized folder, overlapping one-shots, loops that follow activation, mixer levels
// in decibels and routing into groups, the `sound` and `mixer` trace, and a missing clip.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/trace/trace.h"

namespace k9 {
namespace {

class TraceRecorder {
 public:
  explicit TraceRecorder(std::vector<std::string> kinds) : kinds_(std::move(kinds)) {
    id_ = Trace::AddListener([this](const nlohmann::ordered_json& e) {
      for (auto& k : kinds_)
        if (k == e.value("ev", "")) events.push_back(e);
    });
  }
  ~TraceRecorder() { Trace::RemoveListener(id_); }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (auto e : events) {
      for (auto k : {"t", "rt", "f"}) e.erase(k);
      out.push_back(e.dump());
    }
    return out;
  }
  std::vector<nlohmann::ordered_json> events;

 private:
  std::vector<std::string> kinds_;
  int id_ = 0;
};

class AudioTest : public ::testing::Test {
 protected:
  Engine engine;
  AudioSystem audio{engine, AudioSystemConfig{.openDevice = true, .silentDevice = true}};
  AudioMixer& mixer = Audio::GameMixer();

  AudioSource* Source(const char* name, const char* group, bool active = true) {
    GameObject* go = GameObject::Create(name);
    if (!active) go->SetActive(false);
    auto* s = go->AddComponent<AudioSource>();
    s->playOnAwake = false;
    s->outputAudioMixerGroup = mixer.FindGroup(group);
    return s;
  }
  static float GainOf(const AudioSource* s, bool oneShot) {
    for (const VoiceInfo& v : Audio::Voices())
      if (v.source == s && v.oneShot == oneShot) return v.gain;
    return -1;
  }
};

TEST_F(AudioTest, EverySynthesizedClipLoadsWithItsLength) {
  struct Case {
    const char* name;
    float minSeconds, maxSeconds;
  } cases[] = {
      {"menu_music", 94.5f, 94.6f},     // 52 bars of 4 beats at 132 bpm: 94.55 s
      {"mission_music", 94.9f, 95.1f},  // 38 bars at 96 bpm: 95 s
      {"button_click", 0.01f, 0.05f},  {"dog_bark", 0.2f, 0.5f}, {"metal_beep", 0.25f, 0.5f},
      {"failure", 2.0f, 8.0f},         {"success", 2.0f, 8.0f},
  };
  for (const auto& c : cases) {
    ClipRef clip = Audio::GetClip(c.name);
    ASSERT_TRUE(clip) << c.name << " in " << Audio::ClipDir();
    EXPECT_EQ(clip->name(), c.name);
    EXPECT_GE(clip->length(), c.minSeconds) << c.name;
    EXPECT_LE(clip->length(), c.maxSeconds) << c.name;
    EXPECT_EQ(Audio::GetClip(c.name), clip) << "clips are loaded once";
  }
}

// Reads a 16-bit mono WAV of the clip folder.
std::vector<float> ReadSamples(const std::string& name) {
  std::ifstream in(Audio::ClipDir() / (name + ".wav"), std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<float> out;
  for (size_t i = 44; i + 1 < bytes.size(); i += 2)
    out.push_back(static_cast<int16_t>((static_cast<uint8_t>(bytes[i + 1]) << 8) | static_cast<uint8_t>(bytes[i])) /
                  32768.0f);
  return out;
}
float Rms(const std::vector<float>& s, double from, double to) {
  size_t a = static_cast<size_t>(from * 44100), b = std::min(s.size(), static_cast<size_t>(to * 44100));
  double sum = 0;
  for (size_t i = a; i < b; ++i) sum += s[i] * s[i];
  return b > a ? static_cast<float>(std::sqrt(sum / static_cast<double>(b - a))) : 0;
}

TEST_F(AudioTest, TheBeepIsTwoTonesAndTheBarkIsAShortBurst) {
  auto beep = ReadSamples("metal_beep");
  EXPECT_GT(Rms(beep, 0.02, 0.10), 0.2f);   // first tone
  EXPECT_LT(Rms(beep, 0.13, 0.17), 0.01f);  // the gap
  EXPECT_GT(Rms(beep, 0.20, 0.28), 0.2f);   // second tone
  auto bark = ReadSamples("dog_bark");
  EXPECT_GT(Rms(bark, 0.01, 0.08), 4 * Rms(bark, 0.22, 0.30));  // loud onset, quick decay
}

TEST_F(AudioTest, TwoOneShotsOverlapAndEachEndsAfterItsClip) {
  TraceRecorder rec({"sound"});
  AudioSource* effects = Source("SoundEffects", "GameSound");
  ClipRef bark = Audio::GetClip("dog_bark");
  ASSERT_TRUE(bark);
  engine.RunFrames(1);
  effects->PlayOneShot(bark);
  engine.RunFor(0.1);
  effects->PlayOneShot(bark, 0.5f);
  EXPECT_EQ(Audio::AudibleCount("dog_bark"), 2) << "the second does not cut the first";
  std::vector<float> gains;
  for (const VoiceInfo& v : Audio::Voices()) gains.push_back(v.gain);
  EXPECT_EQ(gains, (std::vector<float>{1.0f, 0.5f}));
  engine.RunFor(bark->length() - 0.05);
  EXPECT_EQ(Audio::AudibleCount("dog_bark"), 1) << "the first has ended";
  engine.RunFor(0.2);
  EXPECT_EQ(Audio::AudibleCount("dog_bark"), 0);
  EXPECT_EQ(rec.Lines(), (std::vector<std::string>{R"({"ev":"sound","clip":"dog_bark","op":"play"})",
                                                   R"({"ev":"sound","clip":"dog_bark","op":"play"})"}));
  // A null clip plays nothing and says nothing.
  effects->PlayOneShot(nullptr);
  EXPECT_TRUE(Audio::Voices().empty());
  EXPECT_EQ(rec.events.size(), 2u);
}

TEST_F(AudioTest, MinusEightyDecibelsSilencesItsGroupWhileTheOtherPlays) {
  TraceRecorder rec({"mixer"});
  AudioSource* music = Source("GamePlayLoop", "Music");
  music->clip = Audio::GetClip("mission_music");
  music->loop = true;
  music->Play();
  AudioSource* effects = Source("SoundEffects", "GameSound");
  effects->PlayOneShot(Audio::GetClip("metal_beep"));

  EXPECT_TRUE(mixer.SetFloat("musicVolume", -80));
  EXPECT_FLOAT_EQ(GainOf(music, false), 0);
  EXPECT_FLOAT_EQ(GainOf(effects, true), 1);
  EXPECT_TRUE(music->isPlaying()) << "silenced, not stopped";
  float read = 1;
  EXPECT_TRUE(mixer.GetFloat("musicVolume", read));
  EXPECT_FLOAT_EQ(read, -80);

  // The level curve: 0 dB full, -6.02 dB half, -20 dB a tenth, -80 and below silent; values are kept as set.
  struct Case {
    float db, gain;
  } cases[] = {{0, 1}, {-6.0206f, 0.5f}, {-20, 0.1f}, {-79.9f, 1.0116e-4f}, {-80, 0}, {-200, 0}};
  for (const auto& c : cases) {
    mixer.SetFloat("gameSound", c.db);
    EXPECT_NEAR(GainOf(effects, true), c.gain, c.gain * 1e-3 + 1e-7) << c.db << " dB";
    mixer.GetFloat("gameSound", read);
    EXPECT_FLOAT_EQ(read, c.db);
  }
  // Master multiplies both groups; its mute silences them and gives back the level it kept; an unknown
  // parameter is refused.
  mixer.SetFloat("gameSound", 0);
  EXPECT_TRUE(mixer.SetFloat("masterVolume", -6.0206f));
  EXPECT_NEAR(GainOf(effects, true), 0.5f, 1e-3);
  mixer.master().SetMuted(true);
  EXPECT_FLOAT_EQ(GainOf(effects, true), 0);
  EXPECT_TRUE(effects->gameObject()->activeSelf());
  mixer.master().SetMuted(false);
  EXPECT_NEAR(GainOf(effects, true), 0.5f, 1e-3);
  EXPECT_FALSE(mixer.SetFloat("noSuchVolume", 0));
  ASSERT_EQ(rec.events.size(), 11u);
  EXPECT_EQ(rec.Lines()[9], R"({"ev":"mixer","group":"Master","muted":true})");
  EXPECT_EQ(rec.Lines()[0], R"({"ev":"mixer","param":"musicVolume","value":-80.0})");
}

TEST_F(AudioTest, ALoopStartsWhenItsObjectBecomesActiveAndStopsWhenItGoes) {
  TraceRecorder rec({"sound"});
  GameObject* go = GameObject::Create("MainBackgroundLoop");
  go->SetActive(false);
  auto* loop = go->AddComponent<AudioSource>();
  loop->clip = Audio::GetClip("menu_music");
  loop->loop = true;
  loop->outputAudioMixerGroup = mixer.FindGroup("Music");
  EXPECT_FALSE(loop->isPlaying());
  go->SetActive(true);
  EXPECT_TRUE(loop->isPlaying());
  engine.RunFor(1.0);
  EXPECT_NEAR(loop->time(), 1.0, 0.05);
  Time::timeScale = 0;  // a paused game does not stop the music
  engine.RunFor(0.5);
  EXPECT_NEAR(loop->time(), 1.5, 0.05);
  Time::timeScale = 1;
  go->SetActive(false);
  EXPECT_FALSE(loop->isPlaying());
  go->SetActive(true);
  EXPECT_NEAR(loop->time(), 0, 1e-6) << "a restarted loop plays from its beginning";
  engine.RunFor(20.0);
  EXPECT_TRUE(loop->isPlaying()) << "loops wrap around";
  EXPECT_EQ(rec.Lines(), (std::vector<std::string>{R"({"ev":"sound","loop":"menu_music","op":"start"})",
                                                   R"({"ev":"sound","loop":"menu_music","op":"stop"})",
                                                   R"({"ev":"sound","loop":"menu_music","op":"start"})"}));
}

TEST_F(AudioTest, AMissingClipIsLoggedByNameOnceAndNothingPlays) {
  std::vector<std::string> logs;
  int id = Trace::AddListener([&](const nlohmann::ordered_json& e) {
    if (e.value("ev", "") == "log") logs.push_back(e.value("text", ""));
  });
  EXPECT_EQ(Audio::GetClip("waves_loop"), nullptr);
  EXPECT_EQ(Audio::GetClip("waves_loop"), nullptr);
  Trace::RemoveListener(id);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find("\"waves_loop\""), std::string::npos);
  EXPECT_NE(logs[0].find(Audio::ClipDir().string()), std::string::npos);
  AudioSource* s = Source("Waves", "Music");
  s->clip = Audio::GetClip("waves_loop");
  s->Play();
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, TheDummyDeviceOpensAndStillFollowsTheModel) {
  // Under SDL_AUDIODRIVER=dummy (or the forced dummy driver) a device opens; the model is what tests read.
  EXPECT_TRUE(Audio::DeviceOpen());
  AudioSource* s = Source("SoundEffects", "GameSound");
  s->PlayOneShot(Audio::GetClip("button_click"));
  EXPECT_EQ(Audio::AudibleCount("button_click"), 1);
  engine.RunFor(0.1);
  EXPECT_EQ(Audio::AudibleCount("button_click"), 0);
}

// Clips decode for the device on a worker thread: a voice started before its samples are ready plays in the
// model at once and joins the device on the first frame after they are.
TEST_F(AudioTest, AVoiceStartedWhileItsClipDecodesJoinsTheDeviceWhenReady) {
  ASSERT_TRUE(Audio::DeviceOpen());
  auto onDevice = [](const char* clip) {
    for (const VoiceInfo& v : Audio::Voices())
      if (v.clip == clip) return v.onDevice;
    return false;
  };
  for (const char* name : {"menu_music", "dog_bark"}) {
    AudioSource* s = Source(name, "Music");
    s->clip = Audio::GetClip(name);
    ASSERT_TRUE(s->clip);
    s->loop = true;
    s->Play();
    EXPECT_EQ(Audio::AudibleCount(name), 1) << name;
    EXPECT_TRUE(s->clip->chunk(true)) << name << " decodes";
    EXPECT_FALSE(s->clip->decoding()) << name;
    engine.RunFrames(1);
    EXPECT_TRUE(onDevice(name)) << name;
  }
}

// A window opens its sound device once its first frame is shown, the mixer library loaded on a worker (soon) or
// at once: the voices started before play in the model from the start and join the device when their clips'
// samples, decoded from the opening on, are ready; a clip read after the opening decodes as usual.
TEST(AudioDeviceLater, VoicesStartedBeforeTheDeviceOpensJoinItOnceTheirSamplesAreReady) {
  auto onDevice = [](const char* clip) {
    for (const VoiceInfo& v : Audio::Voices())
      if (v.clip == clip) return v.onDevice;
    return false;
  };
  for (const bool soon : {false, true}) {
    SCOPED_TRACE(soon ? "opened soon" : "opened at once");
    Engine engine;
    AudioSystem audio{engine, AudioSystemConfig{.openDevice = true, .silentDevice = true, .openLater = true}};
    AudioMixerGroup* music = Audio::GameMixer().FindGroup("Music");
    auto* loop = GameObject::Create("Music")->AddComponent<AudioSource>();
    loop->outputAudioMixerGroup = music;
    loop->clip = Audio::GetClip("menu_music");
    loop->loop = true;
    loop->Play();
    auto* effects = GameObject::Create("Effects")->AddComponent<AudioSource>();
    effects->outputAudioMixerGroup = music;
    ASSERT_TRUE(effects->PlayOneShot(Audio::GetClip("boot_sting"), OneShot{}));
    engine.RunFrames(1);
    EXPECT_FALSE(Audio::DeviceOpen());
    EXPECT_EQ(Audio::AudibleCount("menu_music"), 1);
    EXPECT_FALSE(onDevice("menu_music"));
    EXPECT_FALSE(loop->clip->chunk());  // read with no device: no samples for it
    if (soon) {
      audio.OpenDeviceSoon();
      for (int frame = 0; frame < 2000 && !Audio::DeviceOpen(); ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        engine.RunFrames(1);
      }
    } else {
      audio.OpenDevice();
    }
    ASSERT_TRUE(Audio::DeviceOpen());
    for (const char* name : {"menu_music", "boot_sting"}) EXPECT_TRUE(Audio::GetClip(name)->chunk(true)) << name;
    engine.RunFrames(1);
    EXPECT_TRUE(onDevice("menu_music"));
    // The sting, a one-shot, may have ended in the model while the library loaded on its worker.
    if (!soon) {
      EXPECT_TRUE(onDevice("boot_sting"));
    }
    EXPECT_EQ(Audio::AudibleCount("menu_music"), 1);
    EXPECT_TRUE(Audio::GetClip("button_click")->chunk(true)) << "a clip read after the opening";
  }
}

TEST_F(AudioTest, APitchedLoopPlaysOnTheDeviceAndItsRateFollowsThePitch) {
  ASSERT_TRUE(Audio::DeviceOpen());
  AudioSource* s = Source("Music", "Music");
  s->clip = Audio::GetClip("menu_music");
  s->loop = true;
  s->pitch = 2.0f;  // the device plays a resampled copy
  s->Play();
  engine.RunFor(1.0);
  float fast = s->time();
  s->pitch = 0.5f;  // a loop restarts on the device at the new rate; the model goes on from where it was
  engine.RunFor(1.0);
  float slow = s->time() - fast;
  EXPECT_NEAR(fast, 2.0f, 0.1f);
  EXPECT_NEAR(slow, 0.5f, 0.1f);
  EXPECT_EQ(Audio::AudibleCount("menu_music"), 1);
}

}  // namespace
}  // namespace k9

// --- The mix: ducking, distance and panning, voice limits -------------------------------------------------------

namespace k9 {
namespace {

class MixTest : public AudioTest {
 protected:
  AudioSource* music = nullptr;
  AudioSource* effects = nullptr;
  ClipRef bark = Audio::GetClip("dog_bark");

  void SetUp() override {
    music = Source("Music", "Music");
    music->clip = Audio::GetClip("mission_music");
    music->loop = true;
    music->Play();
    effects = Source("SoundEffects", "GameSound");
    ASSERT_TRUE(bark && music->isPlaying());
  }
  float MusicDb() { return 20 * std::log10(std::max(1e-6f, GainOf(music, false))); }
  std::vector<VoiceInfo> OneShots() {
    std::vector<VoiceInfo> out;
    for (const VoiceInfo& v : Audio::Voices())
      if (v.oneShot) out.push_back(v);
    return out;
  }
};

TEST_F(MixTest, TheMusicDucksSmoothlyUnderABarkAndComesBack) {
  TraceRecorder rec({"mixer"});
  mixer.FindGroup("Music")->SetDucking(6, 0.08f, 0.6f);
  mixer.SetFloat("musicVolume", -12);  // the player's level: ducking goes on top of it
  rec.events.clear();
  OneShot how;
  how.ducks = true;
  ASSERT_TRUE(effects->PlayOneShot(bark, how));
  // Down to -18 dB within the attack, a little at a time (no step a click would give).
  float last = MusicDb();
  float biggestStep = 0;
  for (int i = 0; i < 10; ++i) {
    engine.RunFrames(1);
    biggestStep = std::max(biggestStep, last - MusicDb());
    last = MusicDb();
  }
  EXPECT_NEAR(MusicDb(), -18, 0.05);
  EXPECT_LT(biggestStep, 3.0f);
  EXPECT_NEAR(GainOf(effects, true), 1, 1e-6) << "the bark itself is not ducked";
  // Held while the bark plays, back to the player's level after it, over the release.
  engine.RunFor(bark->length() - 0.25);
  EXPECT_EQ(Audio::AudibleCount("dog_bark"), 1);
  EXPECT_NEAR(MusicDb(), -18, 0.05);
  engine.RunFor(0.35);
  EXPECT_EQ(Audio::AudibleCount("dog_bark"), 0);
  EXPECT_GT(MusicDb(), -18.0f);
  EXPECT_LT(MusicDb(), -12.0f) << "released gradually";
  engine.RunFor(0.7);
  EXPECT_NEAR(MusicDb(), -12, 1e-3);
  EXPECT_EQ(rec.Lines(), (std::vector<std::string>{R"({"ev":"mixer","group":"Music","ducked":true})",
                                                   R"({"ev":"mixer","group":"Music","ducked":false})"}));
  // A sound that does not duck (a click, a footstep) leaves the music alone.
  effects->PlayOneShot(Audio::GetClip("button_click"));
  engine.RunFrames(3);
  EXPECT_NEAR(MusicDb(), -12, 1e-3);
}

TEST_F(MixTest, DistanceAndPanFollowTheListener) {
  Audio::Listener listener{{0, 0, 0}, {1, 0, 0}};
  Audio::SetListener([&]() -> std::optional<Audio::Listener> { return listener; });
  // Model: full level within 4 m, then 4/d, faded out over the last quarter before 45 m; the pan widens to
  // ±0.8 over the first 4 m.
  struct Case {
    Vec3 at;
    float gain, pan;
  } cases[] = {
      {{0, 0, 0}, 1, 0},      {{2, 0, 0}, 1, 0.4f},    {{8, 0, 0}, 0.5f, 0.8f},      {{-8, 0, 0}, 0.5f, -0.8f},
      {{0, 0, 16}, 0.25f, 0}, {{0, 0, -16}, 0.25f, 0}, {{6, 0, 6}, 0.4714f, 0.566f}, {{0, 0, 40}, 0.0444f, 0},
      {{0, 0, 50}, 0, 0},
  };
  for (const Case& c : cases) {
    OneShot how;
    how.positional = true;
    how.position = c.at;
    ASSERT_TRUE(effects->PlayOneShot(bark, how) || c.gain == 0);
    auto shots = OneShots();
    ASSERT_FALSE(shots.empty());
    EXPECT_NEAR(shots.back().gain, c.gain, 2e-3) << c.at.x << "," << c.at.z;
    EXPECT_NEAR(shots.back().pan, c.pan, 2e-3) << c.at.x << "," << c.at.z;
    effects->gameObject()->SetActive(false);  // stops them all
    effects->gameObject()->SetActive(true);
  }
  // A playing voice follows the listener: walking up to it brings it up, turning round swaps the sides.
  OneShot how;
  how.positional = true;
  how.position = {8, 0, 0};
  ASSERT_TRUE(effects->PlayOneShot(bark, how));
  listener.position = {4, 0, 0};
  engine.RunFrames(1);
  EXPECT_NEAR(OneShots().back().gain, 1, 1e-3);
  listener.right = {-1, 0, 0};
  engine.RunFrames(1);
  EXPECT_NEAR(OneShots().back().pan, -0.8f, 1e-3);
  // Without a listener nothing is placed; a one-shot that is not positional is always centred.
  Audio::SetListener(nullptr);
  engine.RunFrames(1);
  EXPECT_NEAR(OneShots().back().gain, 1, 1e-6);
  EXPECT_NEAR(OneShots().back().pan, 0, 1e-6);
}

TEST_F(MixTest, NoMoreThanTheLimitsPlayAndTheQuietestGoesFirst) {
  TraceRecorder rec({"voice"});
  Audio::SetVoiceLimit(16);
  Audio::SetKindLimit("step", 4);
  ClipRef step = Audio::GetClip("step_tiles_0");
  ASSERT_TRUE(step);
  auto count = [&](std::string_view kind) {
    int n = 0;
    for (const VoiceInfo& v : Audio::Voices()) n += kind.empty() || v.kind == kind;
    return n;
  };
  // A crowd of paws: four at a time, each new one in the place of the oldest of equals.
  for (int i = 0; i < 12; ++i) {
    OneShot how;
    how.kind = "step";
    how.volumeScale = 0.5f;
    EXPECT_TRUE(effects->PlayOneShot(step, how));
    EXPECT_LE(count("step"), 4);
  }
  EXPECT_EQ(count("step"), 4);
  EXPECT_EQ(rec.events.size(), 8u);
  // A louder one takes the quietest one's place; one much quieter than all of them is dropped.
  {
    OneShot soft;
    soft.kind = "step";
    soft.volumeScale = 0.3f;
    effects->gameObject()->SetActive(false);
    effects->gameObject()->SetActive(true);
    for (float level : {0.5f, 0.3f, 0.6f, 0.4f}) {
      soft.volumeScale = level;
      effects->PlayOneShot(step, soft);
    }
    soft.volumeScale = 0.45f;
    EXPECT_TRUE(effects->PlayOneShot(step, soft));
    std::vector<float> gains;
    for (const VoiceInfo& v : OneShots()) gains.push_back(v.gain);
    EXPECT_EQ(gains, (std::vector<float>{0.5f, 0.6f, 0.4f, 0.45f})) << "the 0.3 went";
    soft.volumeScale = 0.1f;
    EXPECT_FALSE(effects->PlayOneShot(step, soft));
    EXPECT_EQ(rec.Lines().back(), R"({"ev":"voice","clip":"step_tiles_0","op":"dropped"})");
  }
  // Everything at once: never more than 16 voices; the music loop keeps its place.
  for (int i = 0; i < 40; ++i) {
    OneShot how;
    how.kind = i % 3 == 0 ? "step" : "";
    effects->PlayOneShot(i % 2 ? bark : step, how);
    EXPECT_LE(count(""), 16);
    EXPECT_LE(count("step"), 4);
  }
  EXPECT_EQ(count(""), 16);
  EXPECT_TRUE(music->isPlaying());
}

}  // namespace
}  // namespace k9
