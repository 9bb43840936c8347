// Mission set-up through the real "GamePlay" scene: the opening's four moments, the hold at time scale 0, the
// airplane set of dogs and cameras, the arrow over the followed object, and the hit suspect starting at 6 s.
#include <gtest/gtest.h>

#include "mission/arrow_follow_target.h"
#include "mission/level_manager.h"
#include "mission/levels_data.h"
#include "mission/patrol.h"
#include "mission/player.h"
#include "mission_ui/play_ui.h"
#include "platform/core/time.h"
#include "platform/nav/nav_agent.h"
#include "platform/ui/minimap.h"
#include "support/mission_world.h"

namespace k9 {
namespace {

struct OpeningState {
  bool blackIn, blackOut, startCamera, arrow, dummy, dog, camera;
};

OpeningState Observe(LevelManager& m) {
  LevelsData* d = LevelsData::Instance();
  auto cam = m.DogsCameras[static_cast<size_t>(m.CurrentDog)];
  return {m.BlackIn->activeSelf(), m.BlackOut->activeSelf(),       d->StartCamera->activeSelf(),
          m.Arrow->activeSelf(),   m.DummyDogObject->activeSelf(), m.DogObject->activeSelf(),
          cam->activeSelf()};
}

TEST(MissionSetupTest, TheOpeningsFourMomentsInGameTime) {
  test::MissionWorld world;
  world.Start(2, 1);
  LevelManager* m = LevelManager::Instance();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Level, 2);
  EXPECT_EQ(m->CurrentDog, 0);
  EXPECT_TRUE(m->Levels[1]->activeSelf());
  for (size_t i = 0; i < m->Levels.size(); ++i)
    if (i != 1) {
      EXPECT_FALSE(m->Levels[i]->activeSelf()) << i;
    }
  // The dummy and the playable dog stand at the start point's pose.
  Vec3 start = LevelsData::Instance()->DogStartPoint->transform().position();
  EXPECT_LT(Distance(m->DummyDogObject->transform().position(), start), 1e-4f);
  EXPECT_LT(Distance(m->DogObject->transform().position(), start), 1e-4f);
  EXPECT_EQ(Minimap::Instance()->player(), &m->DogObject->transform());

  struct Moment {
    double at;
    OpeningState want;
  };
  const Moment moments[] = {
      {2.9, {false, false, true, false, true, false, false}},  // the opening shot
      {3.1, {true, false, true, false, true, false, false}},   // fade in
      {4.9, {true, false, true, false, true, false, false}},
      {5.1, {false, true, false, true, false, true, true}},   // swapped under the black overlay
      {6.1, {false, false, false, true, false, true, true}},  // play
  };
  for (const auto& mo : moments) {
    world.engine().RunFor(mo.at - Time::time);
    OpeningState s = Observe(*m);
    SCOPED_TRACE(mo.at);
    EXPECT_EQ(s.blackIn, mo.want.blackIn);
    EXPECT_EQ(s.blackOut, mo.want.blackOut);
    EXPECT_EQ(s.startCamera, mo.want.startCamera);
    EXPECT_EQ(s.arrow, mo.want.arrow);
    EXPECT_EQ(s.dummy, mo.want.dummy);
    EXPECT_EQ(s.dog, mo.want.dog);
    EXPECT_EQ(s.camera, mo.want.camera);
  }
  EXPECT_EQ(Player::Instance()->gameObject(), m->DogObject);
  EXPECT_EQ(ArrowFollowTarget::Instance()->PositionToFollow, m->Dogs[0]);
  EXPECT_TRUE(LevelsData::Instance()->ArrowTarget->GetComponent<MinimapMarker>()->on());
}

TEST(MissionSetupTest, TheOpeningHoldsStillAtTimeScaleZero) {
  test::MissionWorld world;
  world.Start(2, 1);
  LevelManager* m = LevelManager::Instance();
  world.engine().RunFor(3.5);
  ASSERT_TRUE(m->BlackIn->activeSelf());
  Time::timeScale = 0;
  world.engine().RunFor(10);
  EXPECT_TRUE(m->BlackIn->activeSelf());
  EXPECT_FALSE(m->DogObject->activeSelf());
  Time::timeScale = 1;
  world.engine().RunFor(1.7);  // 5.2 s of game time
  EXPECT_FALSE(m->BlackIn->activeSelf());
  EXPECT_TRUE(m->DogObject->activeSelf());
}

TEST(MissionSetupTest, DogThreeInMissionFiveUsesTheAirplaneSet) {
  test::MissionWorld world;
  world.Start(5, 3);
  LevelManager* m = LevelManager::Instance();
  ASSERT_TRUE(LevelsData::Instance()->IsAirplaneLevel);
  EXPECT_TRUE(m->Levels[4]->activeSelf());
  EXPECT_EQ(m->DogObject, m->DogsForAirplaneLevels[2]);
  EXPECT_EQ(m->DummyDogObject, m->DummyDogs[2]);
  world.engine().RunFor(5.1);
  EXPECT_TRUE(m->DogsCamerasForAirplaneLevels[2]->activeSelf());
  EXPECT_FALSE(m->DogsCameras[2]->activeSelf());
  EXPECT_FALSE(m->Dogs[2]->activeSelf());
  world.engine().RunFor(1.0);
  ArrowFollowTarget* arrow = ArrowFollowTarget::Instance();
  EXPECT_EQ(arrow->PositionToFollow, m->DogsCamerasForAirplaneLevels[2]);
  // The arrow hovers 1.3 units over what it follows, frame after frame.
  for (int i = 0; i < 30; ++i) {
    world.engine().RunFrames(1);
    Vec3 over = arrow->PositionToFollow->transform().position() + Vec3{0, 1.3f, 0};
    ASSERT_LT(Distance(arrow->transform()->position(), over), 1e-4f);
  }
  // The cabin's hijacker walks from the start and is not made to run.
  auto* agent = LevelsData::Instance()->CriminalTarget->GetComponent<NavAgent>();
  EXPECT_TRUE(agent->isActiveAndEnabled());
  EXPECT_FLOAT_EQ(agent->speed, 1.2f);
}

// A hit mission's suspect runs at 6 s; before that his walker and agent are off.
TEST(MissionSetupTest, AHitSuspectStartsRunningAtSixSeconds) {
  test::MissionWorld world;
  world.Start(4, 1);
  GameObject* suspect = LevelsData::Instance()->CriminalTarget;
  auto* walker = suspect->GetComponent<Patrol>();
  auto* agent = suspect->GetComponent<NavAgent>();
  world.engine().RunFor(5.9);
  EXPECT_FALSE(walker->enabled());
  EXPECT_FALSE(agent->enabled());
  Vec3 before = suspect->transform().position();
  world.engine().RunFor(1.0);
  EXPECT_TRUE(walker->enabled());
  EXPECT_TRUE(agent->enabled());
  EXPECT_TRUE(suspect->GetComponent<Animator>()->GetBool("Run"));
  world.engine().RunFor(1.0);
  EXPECT_GT(Distance(suspect->transform().position(), before), 1.0f);
}

}  // namespace
}  // namespace k9
