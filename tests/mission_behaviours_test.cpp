// The small scene behaviours and the sound manager on small fixtures: MoveDog's per-frame step, the blinker's
// moments, the button disabler, and the sound manager's single instance and first-start volumes.
#include <gtest/gtest.h>

#include "audio/sound_manager.h"
#include "mission/imageonoff.h"
#include "mission/intrectable_off.h"
#include "mission/move_dog.h"
#include "platform/core/time.h"
#include "platform/ui/widgets.h"
#include "support/mission_world.h"

namespace k9 {
namespace {

// The step is Speed units per frame with no scaling by frame time, so 100 frames at 0.1 give 10
// units at 24, 60 and 144 frames a second alike.
TEST(MissionBehavioursTest, MoveDogCoversTenUnitsInAHundredFramesAtAnyFrameRate) {
  for (double fps : {60.0, 24.0, 144.0}) {
    EngineConfig config;
    config.clock = std::make_unique<SimulatedClock>(fps);
    Engine engine(std::move(config));
    GameObject* dog = GameObject::Create("Dog");
    GameObject* end = GameObject::Create("End");
    end->transform().SetPosition({0, 0, 50});
    auto* mover = dog->AddComponent<MoveDog>();
    // With the dog as its own start point, each step begins where the last one ended, so the steps
    // add up.
    mover->StartPoint = &dog->transform();
    mover->End = &end->transform();
    mover->Speed = 0.1f;
    mover->Move = true;
    engine.RunFrames(100);
    SCOPED_TRACE(fps);
    EXPECT_NEAR(dog->transform().position().z, 10.0f, 1e-3f);
    // Unclamped, 1100 frames in all would carry the dog to 110; the exact comparison shows the
    // last step lands on End itself.
    engine.RunFrames(1000);
    EXPECT_EQ(dog->transform().position(), Vec3(0, 0, 50)) << "never past End";
    // Another start point: one fixed point, whatever the frames.
    GameObject* other = GameObject::Create("Other");
    // Each frame now places the dog one step from a start that stays still, so five frames leave
    // it at 0.1, not 0.5.
    mover->StartPoint = &other->transform();
    engine.RunFrames(5);
    EXPECT_NEAR(dog->transform().position().z, 0.1f, 1e-5f);
    mover->Move = false;
    dog->transform().SetPosition({1, 0, 0});
    engine.RunFrames(3);
    EXPECT_EQ(dog->transform().position(), Vec3(1, 0, 0));
  }
}

TEST(MissionBehavioursTest, TheBlinkerShowsAtOnceHidesAtPointThreeShowsAtPointSix) {
  test::MissionWorld world;
  GameObject* blink = GameObject::Create("Blink");
  blink->AddComponent<imageonoff>();
  double start = Time::time;
  struct Moment {
    double at;
    bool shown;
  };
  // The moments lie 0.02 s either side of the switches at 0.3 and 0.6, which leaves room for the
  // frame a switch falls in; the last is just past 0.9.
  const Moment moments[] = {{0.02, true}, {0.28, true}, {0.32, false}, {0.58, false}, {0.62, true}, {0.92, false}};
  for (const auto& m : moments) {
    // The wait is measured from the common start, so frame rounding does not build up from one
    // moment to the next.
    world.engine().RunFor(start + m.at - Time::time);
    EXPECT_EQ(blink->activeSelf(), m.shown) << m.at;
  }
  // Paused, it stands still.
  Time::timeScale = 0;
  // Were time running, the 0.3 s rhythm would have it shown again at 1.92, so staying hidden
  // proves the pause.
  world.engine().RunFor(1.0);
  EXPECT_FALSE(blink->activeSelf());
  Time::timeScale = 1;
}

TEST(MissionBehavioursTest, TheButtonDisablerActsOnlyOnOne) {
  test::MissionWorld world;
  struct Case {
    int stored;
    bool interactable;
  };
  // The 2 tells a test for exactly one from a test for any nonzero value.
  for (const Case c : {Case{1, false}, Case{2, true}, Case{0, true}}) {
    Prefs::SetInt("RateUsDone", c.stored);
    GameObject* go = GameObject::Create("Rate");
    auto* button = go->AddComponent<Button>();
    go->AddComponent<IntrectableOff>()->prefname = "RateUsDone";
    world.engine().RunFrames(1);
    EXPECT_EQ(button->interactable, c.interactable) << c.stored;
  }
  GameObject* go = GameObject::Create("Unset");
  auto* button = go->AddComponent<Button>();
  go->AddComponent<IntrectableOff>()->prefname = "NeverStored";
  world.engine().RunFrames(1);
  EXPECT_TRUE(button->interactable);
}

TEST(MissionBehavioursTest, TheSoundManagerKeepsTheFirstAndStartsAtFullLevel) {
  test::MissionWorld world;
  AudioMixer& mixer = Audio::GameMixer();
  // Levels away from zero, so that the zeros read below must have been written by the manager's
  // start.
  mixer.SetFloat("musicVolume", -20);
  mixer.SetFloat("gameSound", -30);
  GameObject* first = GameObject::Create("Sound1");
  auto* keep = first->AddComponent<SoundManager>();
  keep->MusicVolume = mixer.FindGroup("Music");
  keep->GameSound = mixer.FindGroup("GameSound");
  world.engine().RunFrames(1);
  float music = 1, sound = 1;
  ASSERT_TRUE(mixer.GetFloat("musicVolume", music));
  ASSERT_TRUE(mixer.GetFloat("gameSound", sound));
  EXPECT_EQ(music, 0.0f);
  EXPECT_EQ(sound, 0.0f);
  EXPECT_EQ(SoundManager::Instance(), keep);
  // A Ref tests false once its object is destroyed, where a plain pointer would dangle.
  Ref<GameObject> second = GameObject::Create("Sound2");
  second->AddComponent<SoundManager>();
  world.engine().RunFrames(1);
  EXPECT_FALSE(second) << "a later manager destroys its own object";
  EXPECT_EQ(SoundManager::Instance(), keep);
  // Sliders move the mixer only; saving stores only; closing without saving goes back to what is stored.
  keep->ChangeMusicVolume(-12);
  ASSERT_TRUE(mixer.GetFloat("musicVolume", music));
  EXPECT_EQ(music, -12.0f);
  // Getting the fallback 99 back means that nothing is stored for the music.
  EXPECT_EQ(Prefs::GetFloat("_bgMusicVolume", 99), 99.0f);
  keep->SetSoundVolume(-7);
  ASSERT_TRUE(mixer.GetFloat("gameSound", sound));
  EXPECT_EQ(sound, 0.0f);
  // Music, never stored, returns to the full 0; sound takes up the stored -7, which had not
  // reached the mixer until now.
  keep->SetPreviuosValues();
  ASSERT_TRUE(mixer.GetFloat("musicVolume", music));
  ASSERT_TRUE(mixer.GetFloat("gameSound", sound));
  EXPECT_EQ(music, 0.0f);
  EXPECT_EQ(sound, -7.0f);
}

}  // namespace
}  // namespace k9
