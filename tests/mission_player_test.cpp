// The dog controller through the real "GamePlay" scene on the simulated clock: the distance read-out and the
// Attack button, arrests, the action guards, the bag pick-up and the trigger contacts. Buttons are pressed
// through the pointer path (UI::Press), axes held through the input module, as a player would.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/sound_manager.h"
#include "mission/arrow_follow_target.h"
#include "mission/floor_kind.h"
#include "mission/level_manager.h"
#include "mission/levels_data.h"
#include "mission/patrol.h"
#include "mission/player.h"
#include "mission_ui/play_ui.h"
#include "platform/core/time.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/physics.h"
#include "platform/prefs/prefs.h"
#include "platform/trace/trace.h"
#include "platform/ui/minimap.h"
#include "platform/ui/widgets.h"
#include "support/mission_world.h"

namespace k9 {
namespace {

// Counts trace events of one kind whose field `key` equals `value`.
class EventCounter {
 public:
  EventCounter(std::string ev, std::string key, std::string value) {
    id_ = Trace::AddListener([this, ev, key, value](const nlohmann::ordered_json& e) {
      if (e.value("ev", "") == ev && e.contains(key) && e[key].is_string() && e[key].get<std::string>() == value)
        ++count;
    });
  }
  ~EventCounter() { Trace::RemoveListener(id_); }
  int count = 0;

 private:
  int id_;
};

struct PlayerFixture {
  test::MissionWorld world;
  Player* dog = nullptr;
  GameObject* suspect = nullptr;

  explicit PlayerFixture(int mission) {
    world.Start(mission, 1);
    world.engine().RunFor(6.2);  // play has started: controls in, countdown running
    dog = Player::Instance();
    suspect = LevelsData::Instance()->CriminalTarget;
  }
  // Puts the dog `distance` metres beside a standing suspect (or `at`), facing him; waits for a fixed step.
  void PlaceDog(Vec3 at, Vec3 facing) {
    Transform& t = *dog->transform();
    t.SetPosition(at);
    t.SetRotation(LookRotation(Vec3{facing.x - at.x, 0, facing.z - at.z}));
    if (auto* body = dog->GetComponent<RigidBody>()) body->SetVelocity({0, 0, 0});
    world.engine().RunFrames(2);
  }
  void HoldSuspect() {
    if (suspect) suspect->GetComponent<NavAgent>()->speed = 0;
    world.engine().RunFrames(1);
  }
  bool AttackShown() const { return dog->AttackButton->gameObject()->activeSelf(); }
  std::string ReadOut() const { return dog->DistanceText->text.str(); }
};

TEST(MissionPlayerTest, ReadOutAndAttackButtonAtTwoPointNineAndThree) {
  PlayerFixture f(2);
  f.HoldSuspect();
  struct Case {
    float distance;
    const char* text;
    bool shown;
  };
  const Case cases[] = {{2.9f, "2m", true}, {3.0f, "3m", false}, {1.2f, "1m", true}, {12.5f, "12m", false}};
  for (const auto& c : cases) {
    Vec3 s = f.suspect->transform().position();
    f.PlaceDog(s + Vec3{c.distance, 0, 0}, s);
    // The dog settles onto the floor by a hair; the read-out uses the distance of the step.
    SCOPED_TRACE(c.distance);
    EXPECT_EQ(f.ReadOut(), c.text);
    EXPECT_EQ(f.AttackShown(), c.shown);
    EXPECT_EQ(f.dog->DistanceFromTarget, std::stoi(c.text));
  }
}

// The Attack button shows within reach whichever way the suspect stands; a press then turns the dog to him,
// so an attack with the suspect beside or behind the dog connects as one straight ahead does.
TEST(MissionPlayerTest, AnAttackWithinReachConnectsWhicheverWayTheDogFaces) {
  struct Case {
    const char* name;
    float turn;  // degrees between the dog's facing and the way to the suspect
  };
  for (const Case c : {Case{"ahead", 0}, Case{"beside", 90}, Case{"behind", 180}}) {
    SCOPED_TRACE(c.name);
    PlayerFixture f(2);
    f.HoldSuspect();
    const Vec3 s = f.suspect->transform().position();
    const Vec3 at = s + Vec3{1.6f, 0, 0};
    const float a = glm::radians(c.turn);
    const Vec3 toSuspect{-1, 0, 0};
    const Vec3 facing{toSuspect.x * std::cos(a) - toSuspect.z * std::sin(a), 0,
                      toSuspect.x * std::sin(a) + toSuspect.z * std::cos(a)};
    f.PlaceDog(at, at + facing);
    ASSERT_TRUE(f.AttackShown());
    EventCounter cuffs("sound", "clip", "handcuffs");
    ASSERT_FALSE(UI::Press("OnAttackButtonClick", std::nullopt).has_value());
    f.world.engine().RunFor(0.3);
    EXPECT_TRUE(f.world.gm().IsBusted);
    EXPECT_EQ(cuffs.count, 1) << "handcuffs at the arrest";
  }
}

TEST(MissionPlayerTest, AnArrestConnectsWhileTheAttackLastsAfterAFirstRayMetSomethingElse) {
  PlayerFixture f(2);
  f.HoldSuspect();
  Vec3 s = f.suspect->transform().position();
  Vec3 at = s + Vec3{1.6f, 0, 0};
  f.PlaceDog(at, s);
  // A pane between the dog and the suspect takes the first rays.
  GameObject* pane = GameObject::Create("Pane");
  pane->transform().SetPosition(at + Vec3{-0.75f, 1, 0});
  pane->AddComponent<BoxCollider>()->SetSize({0.05f, 2, 2});
  f.world.engine().RunFrames(1);
  int before = f.world.gm().Currency;
  ASSERT_TRUE(f.AttackShown());
  ASSERT_FALSE(UI::Press("OnAttackButtonClick", std::nullopt).has_value());
  EXPECT_TRUE(f.dog->IsAttacking);
  EXPECT_TRUE(f.dog->DogAnimatior->GetBool("Attack"));
  EXPECT_FALSE(f.dog->AttackButton->clickHandling()) << "locked while the attack runs";
  f.world.engine().RunFor(0.3);
  EXPECT_FALSE(f.world.gm().IsBusted) << "the pane took the ray";
  pane->SetActive(false);
  f.world.engine().RunFor(0.1);
  EXPECT_TRUE(f.world.gm().IsBusted);
  EXPECT_TRUE(f.suspect->GetComponent<Animator>()->GetBool("Busted"));
  EXPECT_FALSE(f.suspect->GetComponent<CapsuleCollider>()->enabled());
  EXPECT_FALSE(f.suspect->GetComponent<Patrol>()->enabled()) << "a ground suspect stops dead";
  EXPECT_EQ(f.suspect->GetComponent<NavAgent>()->speed, 0.0f);
  EXPECT_EQ(f.dog->GetComponent<RigidBody>()->constraints, FreezeRotation);
  f.world.engine().RunFor(0.7);
  EXPECT_FALSE(f.dog->IsAttacking);
  EXPECT_TRUE(f.dog->AttackButton->clickHandling());
  EXPECT_FALSE(f.world.gm().IsGameEnded) << "the completion comes 2 s after the arrest";
  f.world.engine().RunFor(1.3);
  EXPECT_TRUE(f.world.gm().IsGameEnded);
  EXPECT_EQ(f.world.gm().Currency, before + f.world.gm().SelectedLevel->MaxReward);
}

TEST(MissionPlayerTest, AfterAnArrestTheAirplaneSuspectKeepsWalking) {
  PlayerFixture f(5);
  auto* agent = f.suspect->GetComponent<NavAgent>();
  // Stand in the aisle ahead of him, facing him, and attack when he comes within reach.
  Vec3 s = f.suspect->transform().position();
  Vec3 ahead = agent->destination();
  Vec3 dir = glm::normalize(Vec3{ahead.x - s.x, 0, ahead.z - s.z});
  f.PlaceDog(s + dir * 2.2f, s);
  f.dog->Attack();
  f.world.engine().RunFor(0.5);
  ASSERT_TRUE(f.world.gm().IsBusted);
  EXPECT_TRUE(f.suspect->GetComponent<Patrol>()->enabled());
  EXPECT_FLOAT_EQ(agent->speed, 1.2f);
  Vec3 busted = f.suspect->transform().position();
  f.world.engine().RunFor(1.0);
  EXPECT_GT(Distance(f.suspect->transform().position(), busted), 0.5f);
}

TEST(MissionPlayerTest, BarkGuardsAndTheBarkSoundAlwaysPlays) {
  PlayerFixture f(2);
  EventCounter barks("sound", "clip", "dog_bark_0");  // the first dog's own bark
  // Moving diagonally: refused, but the button still barks.
  Input::HoldAxes(0.7f, 0.7f);
  f.world.engine().RunFrames(2);
  ASSERT_FALSE(UI::Press("OnBarkButtonClick", std::nullopt).has_value());
  EXPECT_FALSE(f.dog->IsBarking);
  EXPECT_FALSE(f.dog->DogAnimatior->GetBool("Bark"));
  EXPECT_TRUE(f.dog->BarkButton->clickHandling());
  EXPECT_EQ(barks.count, 1);
  // Straight ahead: accepted; the flag clears at the next physics step, the lock lasts 1.5 s.
  Input::HoldAxes(0, 1);
  f.world.engine().RunFrames(2);
  ASSERT_FALSE(UI::Press("OnBarkButtonClick", std::nullopt).has_value());
  EXPECT_TRUE(f.dog->IsBarking);
  EXPECT_TRUE(f.dog->DogAnimatior->GetBool("Bark"));
  EXPECT_FALSE(f.dog->BarkButton->clickHandling());
  EXPECT_EQ(barks.count, 2);
  f.world.engine().RunFor(0.1);
  EXPECT_FALSE(f.dog->DogAnimatior->GetBool("Bark"));
  EXPECT_TRUE(f.dog->IsBarking);
  // An attack during the bark is refused; the attack button's bark sound still plays.
  f.dog->AttackButton->gameObject()->SetActive(true);
  f.world.engine().RunFrames(1);
  f.dog->AttackButton->Click();
  EXPECT_FALSE(f.dog->IsAttacking);
  EXPECT_FALSE(f.dog->DogAnimatior->GetBool("Attack"));
  EXPECT_EQ(barks.count, 3);
  f.world.engine().RunFor(1.45);
  EXPECT_FALSE(f.dog->IsBarking);
  EXPECT_TRUE(f.dog->BarkButton->clickHandling());
  Input::HoldAxes(0, 0);
}

struct BagFixture : PlayerFixture {
  GameObject* bag;
  GameObject* officer;
  BagFixture() : PlayerFixture(3) {
    bag = LevelsData::Instance()->ArrowTarget;
    officer = LevelsData::Instance()->PoliceMan;
  }
  bool Picked() const { return !bag->activeSelf() && f_bag()->activeSelf() && officer->activeSelf(); }
  GameObject* f_bag() const { return dog->Bag; }
  Vec3 Beside(float metres) const { return bag->transform().position() + Vec3{metres, 0, 0}; }
};

TEST(MissionPlayerTest, APickUpBegunInTheTriggerCompletesAfterTheDogHasLeft) {
  BagFixture f;
  EventCounter pickSound("sound", "clip", "bag_pickup"), whistle("sound", "clip", "officer_whistle");
  f.PlaceDog(f.Beside(0.2f), f.bag->transform().position());
  EXPECT_TRUE(f.dog->PickBagButton->gameObject()->activeSelf());
  ASSERT_FALSE(UI::Press("OnPickBagButtonClick", std::nullopt).has_value());
  EXPECT_TRUE(f.dog->IsPickingBag);
  f.world.engine().RunFor(0.2);
  f.PlaceDog(f.Beside(8), f.bag->transform().position());
  EXPECT_FALSE(f.dog->PickBagButton->gameObject()->activeSelf()) << "hidden on leaving";
  f.world.engine().RunFor(1.0);  // 1.23 s after the first step inside
  EXPECT_FALSE(f.Picked());
  EXPECT_EQ(pickSound.count + whistle.count, 0);
  f.world.engine().RunFor(0.35);
  EXPECT_TRUE(f.Picked());
  EXPECT_EQ(pickSound.count, 1);
  EXPECT_EQ(whistle.count, 1) << "the officer calls the dog as he appears";
  EXPECT_EQ(f.dog->Target, f.officer);
  EXPECT_EQ(ArrowFollowTarget::Instance()->Target, &f.officer->transform());
  EXPECT_FALSE(f.bag->GetComponent<MinimapMarker>()->on());
  // Touching the officer completes the mission.
  f.PlaceDog(f.officer->transform().position() + Vec3{0.3f, 0, 0}, f.officer->transform().position());
  EXPECT_TRUE(f.world.gm().IsGameEnded);
}

// The pick-up remembers the bag it met in the trigger and takes it 1.5 s later. A bag destroyed in between (its
// memory gone at the end of that frame) is seen as gone: no crash, nothing done to it, the rest of the pick-up
// (carried bag, officer) still runs, and every other holder of it (the arrow, the read-out's target) lets go.
TEST(MissionPlayerTest, ABagDestroyedDuringThePickUpIsSeenAsGone) {
  BagFixture f;
  f.PlaceDog(f.Beside(0.2f), f.bag->transform().position());
  ASSERT_FALSE(UI::Press("OnPickBagButtonClick", std::nullopt).has_value());
  f.world.engine().RunFor(0.3);
  ASSERT_EQ(f.dog->DisableObject, f.bag) << "the bag in the trigger is remembered";
  Destroy(f.bag);
  f.world.engine().RunFrames(2);  // freed at the end of the frame
  EXPECT_FALSE(f.dog->DisableObject) << "the remembered bag reads as empty once destroyed";
  EXPECT_FALSE(f.dog->Target);
  EXPECT_FALSE(LevelsData::Instance()->ArrowTarget);
  f.world.engine().RunFor(1.5);  // past the pick-up's delay
  EXPECT_TRUE(f.f_bag()->activeSelf()) << "the dog still carries its own bag";
  EXPECT_TRUE(f.officer->activeSelf());
  EXPECT_EQ(f.dog->Target, f.officer) << "the read-out measures to the officer";
}

// A dog that stands at the bag, or noses about next to it (slipping out of its trigger and back, as a dog run
// at the bag does), sees a steady Pick bag button: it shows once and stays until the dog is clear of the bag.
TEST(MissionPlayerTest, ThePickBagButtonHoldsSteadyWhileTheDogStaysAtTheBag) {
  BagFixture f;
  EventCounter hidden("active", "name", "PickBagButton");
  f.PlaceDog(f.Beside(0.3f), f.bag->transform().position());
  ASSERT_TRUE(f.dog->PickBagButton->gameObject()->activeSelf());
  const int changes = hidden.count;
  f.world.engine().RunFor(1.0);
  for (float metres : {1.7f, 0.4f, 1.9f, 0.2f, 1.6f}) {
    f.PlaceDog(f.Beside(metres), f.bag->transform().position());
    f.world.engine().RunFor(0.2);
  }
  EXPECT_EQ(hidden.count, changes) << "the button went off and on while the dog stayed at the bag";
  EXPECT_TRUE(f.dog->PickBagButton->gameObject()->activeSelf());
  f.PlaceDog(f.Beside(5), f.bag->transform().position());
  EXPECT_FALSE(f.dog->PickBagButton->gameObject()->activeSelf()) << "gone once the dog is clear of the bag";
}

TEST(MissionPlayerTest, APressOutsideAnyTriggerCompletesOnEntry) {
  BagFixture f;
  f.PlaceDog(f.Beside(6), f.bag->transform().position());
  f.dog->PickBag();
  f.world.engine().RunFor(1.0);
  EXPECT_FALSE(f.Picked());
  Transform& t = *f.dog->transform();
  t.SetPosition(f.Beside(0.2f));
  double entered = Time::time;
  while (!f.dog->PickBagButton->gameObject()->activeSelf() && Time::time < entered + 1) f.world.engine().RunFrames(1);
  f.world.engine().RunFor(1.4);
  EXPECT_FALSE(f.Picked());
  f.world.engine().RunFor(0.15);
  EXPECT_TRUE(f.Picked());
}

TEST(MissionPlayerTest, ACriminalAreaFiresOnce) {
  PlayerFixture f(2);
  GameObject* area = f.world.Find("CriminalArea");
  ASSERT_NE(area, nullptr);
  auto* agent = f.suspect->GetComponent<NavAgent>();
  EXPECT_FLOAT_EQ(agent->speed, 1.3f);
  EventCounter shout("sound", "clip", "suspect_shout");
  f.world.engine().RunFor(1.0);
  EXPECT_EQ(shout.count, 0) << "walking, he keeps quiet";
  f.PlaceDog(area->transform().position() - Vec3{0, 1, 0}, f.suspect->transform().position());
  EXPECT_FLOAT_EQ(agent->speed, 3.0f);
  auto music = [] {
    std::vector<std::string> out;
    for (const VoiceInfo& v : Audio::Voices())
      if (v.loop && v.group == "Music") out.push_back(v.clip);
    return out;
  };
  EXPECT_EQ(music(), (std::vector<std::string>{"mission_music"})) << "a bag planter walking: the calm music";
  f.world.engine().RunFor(0.5);
  EXPECT_EQ(shout.count, 1) << "he shouts as he breaks into a run";
  // Now a chase: the tense music comes in over 1.5 s as the calm one goes, the two as loud together as one.
  EXPECT_EQ(music(), (std::vector<std::string>{"mission_music", "mission_tense"}));
  float sum = 0;  // the sources' own levels: the group's (ducked under the shout) taken out
  const float group = Audio::GameMixer().FindGroup("Music")->EffectiveGain();
  for (const VoiceInfo& v : Audio::Voices())
    if (v.loop && v.group == "Music") sum += (v.gain / group) * (v.gain / group);
  EXPECT_NEAR(sum, 1, 0.02);
  f.world.engine().RunFor(1.5);
  EXPECT_EQ(music(), (std::vector<std::string>{"mission_tense"}));
  EXPECT_TRUE(f.suspect->GetComponent<Animator>()->GetBool("Run"));
  EXPECT_FALSE(area->GetComponent<BoxCollider>()->enabled());
  agent->speed = 1.3f;
  f.PlaceDog(area->transform().position() + Vec3{0, -1, 10}, f.suspect->transform().position());
  f.PlaceDog(area->transform().position() - Vec3{0, 1, 0}, f.suspect->transform().position());
  EXPECT_FLOAT_EQ(agent->speed, 1.3f) << "a second entry does nothing";
  EXPECT_EQ(shout.count, 1) << "once a mission";
}

// --- Sound cues ---------------------------------------------------------------------------------------------

TEST(MissionSoundTest, TheFloorUnderThePawsSetsTheirSoundAndTheSpeedTheirRate) {
  PlayerFixture f(2);
  struct Case {
    Vec3 at;
    FloorKind kind;
    AmbienceArea area;
  } cases[] = {
      {{0, 0, -17}, FloorKind::Tiles, AmbienceArea::Hall},      // check-in hall
      {{0, 0, 27}, FloorKind::Carpet, AmbienceArea::Hall},      // departure lounge
      {{80, 0, 27}, FloorKind::Tiles, AmbienceArea::Hall},      // baggage hall
      {{0, 0, 83}, FloorKind::Concrete, AmbienceArea::Apron},   // apron
      {{0, 0, -51}, FloorKind::Concrete, AmbienceArea::Apron},  // street
      {{300, 0, 30}, FloorKind::Carpet, AmbienceArea::Cabin},   // airliner cabin
      {{-75, 0, -17}, FloorKind::Grass, AmbienceArea::Apron},   // the verge beside the terminal
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FloorKindAt(c.at), c.kind) << c.at.x << "," << c.at.z;
    EXPECT_EQ(AmbienceAt(c.at), c.area) << c.at.x << "," << c.at.z;
  }
  std::vector<std::string> steps;
  int id = Trace::AddListener([&](const nlohmann::ordered_json& e) {
    std::string clip = e.value("clip", "");
    if (e.value("ev", "") == "sound" && clip.rfind("step_", 0) == 0) steps.push_back(clip);
  });
  f.world.engine().RunFor(1.0);
  EXPECT_TRUE(steps.empty()) << "a dog standing still makes no steps";
  // Running straight: one paw fall a stride, the stride 0.55 m + 0.08 s × speed, on the floor under the dog.
  Vec3 from = f.dog->transform()->position();
  static constexpr const char* kFloorNames[] = {"tiles", "carpet", "concrete", "grass"};
  const std::string floor = std::string("step_") + kFloorNames[static_cast<int>(FloorKindAt(from))] + "_";
  Input::HoldAxes(0, 1);
  f.world.engine().RunFor(2.0);
  Input::HoldAxes(0, 0);
  Vec3 to = f.dog->transform()->position();
  Trace::RemoveListener(id);
  float metres = glm::length(Vec3{to.x - from.x, 0, to.z - from.z});
  ASSERT_GT(metres, 6.0f) << "the dog ran";
  float speed = metres / 2.0f;
  float expected = metres / (0.55f + 0.08f * speed);
  EXPECT_NEAR(static_cast<float>(steps.size()), expected, 0.2f * expected + 2);
  ASSERT_EQ(FloorKindAt(to), FloorKindAt(from)) << "the run stays on one floor";
  for (const std::string& clip : steps) EXPECT_EQ(clip.rfind(floor, 0), 0u) << clip;
  EXPECT_GE(steps.size(), 3u);
  EXPECT_NE(steps[0], steps[1]) << "the variants take turns";
}

// The music and the bed at the start, and the bark of the dog chosen (each dog its own).
TEST(MissionSoundTest, EachMissionPlaysItsMusicAndItsAreasBed) {
  struct Case {
    int mission, dog;
    const char* music;
    const char* bed;
  } cases[] = {
      {6, 2, "mission_tense", "ambience_hall"},    // chase along the gates
      {12, 3, "mission_tense", "ambience_cabin"},  // airliner
      {13, 4, "mission_music", "ambience_apron"},  // search on the apron
  };
  for (const Case& c : cases) {
    test::MissionWorld world;
    world.Start(c.mission, c.dog);
    world.engine().RunFrames(2);
    std::vector<std::string> loops;
    for (const VoiceInfo& v : Audio::Voices())
      if (v.loop && v.gain > 0) loops.push_back(v.group + ":" + v.clip);
    EXPECT_EQ(loops, (std::vector<std::string>{std::string("Music:") + c.music, std::string("Ambience:") + c.bed}))
        << "mission " << c.mission;
    // The bed is heard under the effects' volume, the music under its own.
    Audio::GameMixer().SetFloat("gameSound", -80);
    for (const VoiceInfo& v : Audio::Voices())
      if (v.loop) {
        EXPECT_EQ(v.gain > 0, v.group == "Music") << v.clip;
      }
    Audio::GameMixer().SetFloat("gameSound", 0);
    if (c.dog % 2 == 1) continue;  // the barks of dogs 2 and 4 are enough to tell them apart from dog 1's
    world.engine().RunFor(6.2);    // the controls are in
    EventCounter bark("sound", "clip", "dog_bark_" + std::to_string(c.dog - 1));
    ASSERT_FALSE(UI::Press("OnBarkButtonClick", std::nullopt).has_value());
    EXPECT_EQ(bark.count, 1) << "dog " << c.dog;
  }
}

TEST(MissionSoundTest, CaptionsShowOnlyWithTheSettingOn) {
  PlayerFixture f(2);
  std::vector<std::string> captions;
  int id = Trace::AddListener([&](const nlohmann::ordered_json& e) {
    if (e.value("ev", "") == "caption") captions.push_back(e.value("text", ""));
  });
  PlayUI* ui = PlayUI::Instance();
  ASSERT_TRUE(ui && ui->CaptionBox && ui->CaptionText);
  ASSERT_FALSE(UI::Press("OnBarkButtonClick", std::nullopt).has_value());
  f.world.engine().RunFor(0.5);
  EXPECT_TRUE(captions.empty()) << "off by default";
  EXPECT_FALSE(ui->CaptionBox->activeSelf());

  SoundManager::SetCaptionsOn(true);
  f.world.engine().RunFor(1.2);  // the bark button's lock
  ASSERT_FALSE(UI::Press("OnBarkButtonClick", std::nullopt).has_value());
  f.world.engine().RunFrames(1);
  EXPECT_EQ(captions, (std::vector<std::string>{"[Dog barks]"}));
  EXPECT_TRUE(ui->CaptionBox->activeSelf());
  EXPECT_EQ(ui->CaptionText->text.str(), "[Dog barks]");
  // The suspect set running: a newer caption replaces it.
  GameObject* area = f.world.Find("CriminalArea");
  f.PlaceDog(area->transform().position() - Vec3{0, 1, 0}, f.suspect->transform().position());
  f.world.engine().RunFor(0.5);
  EXPECT_EQ(captions.back(), "[Suspect shouts and runs]");
  EXPECT_EQ(ui->CaptionText->text.str(), "[Suspect shouts and runs]");
  f.world.engine().RunFor(2.6);
  EXPECT_FALSE(ui->CaptionBox->activeSelf()) << "gone after its 2.5 s";
  // Off again: the cues play, no caption.
  SoundManager::SetCaptionsOn(false);
  size_t shown = captions.size();
  ASSERT_FALSE(UI::Press("OnBarkButtonClick", std::nullopt).has_value());
  f.world.engine().RunFor(0.5);
  EXPECT_EQ(captions.size(), shown);
  EXPECT_FALSE(ui->CaptionBox->activeSelf());
  Trace::RemoveListener(id);
}

}  // namespace
}  // namespace k9
