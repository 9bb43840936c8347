// Animation: flags drive each character kind's state machine; the pose the renderer draws follows with a
// cross-fade; animators advance after LateUpdate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/trace/trace.h"

namespace k9 {
namespace {

class AnimTest : public ::testing::Test {
 protected:
  Engine engine;
  AnimSystem anim{engine};
  Animator* Make(AnimKind kind) {
    auto* a = GameObject::Create(AnimKindName(kind))->AddComponent<Animator>();
    a->kind = kind;
    return a;
  }
};

// One step of a flag script: set these flags (name=value) and this speed, run a frame, expect this state.
struct Step {
  std::vector<std::pair<const char*, bool>> flags;
  float speed;
  AnimState expect;
};

void RunSteps(Engine& engine, Animator* a, const std::vector<Step>& steps) {
  int i = 0;
  for (const Step& s : steps) {
    for (auto& [name, value] : s.flags) a->SetBool(name, value);
    a->SetSpeed(s.speed);
    engine.RunFrames(1);
    EXPECT_EQ(AnimStateName(a->state()), std::string(AnimStateName(s.expect))) << "step " << i;
    ++i;
  }
}

TEST_F(AnimTest, DogFlagsTakeOverInOrderAttackPickBagBarkThenLocomotion) {
  Animator* dog = Make(AnimKind::Dog);
  RunSteps(engine, dog,
           {
               {{}, 0, AnimState::Idle},
               {{}, 4, AnimState::Run},
               {{{"Bark", true}}, 4, AnimState::Bark},
               {{{"Attack", true}}, 4, AnimState::Attack},    // attack beats bark
               {{{"PickBag", true}}, 0, AnimState::Attack},   // and pick-up
               {{{"Attack", false}}, 0, AnimState::PickBag},  // pick-up beats bark
               {{{"PickBag", false}}, 0, AnimState::Bark},
               {{{"Bark", false}}, 0, AnimState::Idle},
               {{}, 0.05f, AnimState::Idle},  // a drift below 0.1 m/s is standing
           });
  EXPECT_TRUE(dog->GetBool("Bark") == false && dog->GetBool("Attack") == false);
}

TEST_F(AnimTest, SuspectOfficerAndCameraRigFollowTheirFlags) {
  RunSteps(engine, Make(AnimKind::Suspect),
           {{{}, 0, AnimState::Idle},
            {{}, 1.2f, AnimState::Walk},
            {{{"Run", true}}, 3, AnimState::Run},
            {{{"Busted", true}}, 3, AnimState::Busted},
            {{{"Run", false}}, 0, AnimState::Busted}});
  RunSteps(engine, Make(AnimKind::Officer),
           {{{}, 0, AnimState::Idle},
            {{{"Run", true}}, 5, AnimState::Run},
            {{{"Aim", true}}, 5, AnimState::Aim},
            {{{"Aim", false}, {"Run", false}}, 0, AnimState::Idle}});
  RunSteps(engine, Make(AnimKind::CameraRig),
           {{{}, 0, AnimState::Main},
            {{{"DogCamera", true}}, 0, AnimState::DogCamera},
            {{{"DogCamera", false}}, 0, AnimState::Main}});
}

TEST_F(AnimTest, ThePoseCrossFadesAndItsAmountsEaseInAndOut) {
  Animator* dog = Make(AnimKind::Dog);
  dog->crossFade = 0.2f;
  engine.RunFrames(1);  // delta 0
  dog->SetBool("Bark", true);
  engine.RunFrames(6);  // 0.1 s: half way through the fade
  const Pose& p = dog->pose();
  EXPECT_EQ(p.state, AnimState::Bark);
  EXPECT_EQ(p.previous, AnimState::Idle);
  EXPECT_NEAR(p.blend, 0.5f, 0.02f);
  EXPECT_NEAR(p.barkAmount, 0.5f, 0.02f);
  EXPECT_NEAR(p.stateTime, 0.1f, 1e-4f);
  engine.RunFrames(12);
  EXPECT_FLOAT_EQ(p.blend, 1);
  EXPECT_FLOAT_EQ(p.barkAmount, 1);
  EXPECT_FLOAT_EQ(p.normalizedTime, 0.5f) << "a bark cycle is 0.6 s; 0.3 s in";
  dog->SetBool("Bark", false);
  engine.RunFrames(3);
  EXPECT_NEAR(p.barkAmount, 0.75f, 0.02f) << "the bark fades out, it does not snap";
  // Running: locomotion reads the speed and the gait phase follows the distance run.
  dog->SetSpeed(4.0f);
  engine.RunFrames(12);  // 0.2 s at 4 m/s = 0.8 m = half a 1.6 m stride
  EXPECT_EQ(p.state, AnimState::Run);
  EXPECT_FLOAT_EQ(p.locomotion, 2);
  EXPECT_NEAR(p.runPhase, 0.5f, 0.01f);
}

TEST_F(AnimTest, ADisabledAnimatorStandsStillAndAFlagOfAnotherKindIsLoggedOnce) {
  Animator* officer = Make(AnimKind::Officer);
  std::vector<std::string> logs;
  int id = Trace::AddListener([&](const nlohmann::ordered_json& e) {
    if (e.value("ev", "") == "log") logs.push_back(e.value("text", ""));
  });
  officer->SetBool("Bark", true);
  officer->SetBool("Bark", false);
  officer->SetBool("Busted", true);
  Trace::RemoveListener(id);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find("\"Bark\""), std::string::npos);
  EXPECT_TRUE(officer->GetBool("Busted")) << "kept and read back, though it changes nothing";
  officer->SetEnabled(false);
  officer->SetBool("Run", true);
  engine.RunFrames(5);
  EXPECT_EQ(officer->state(), AnimState::Idle);
  officer->SetEnabled(true);
  engine.RunFrames(1);
  EXPECT_EQ(officer->state(), AnimState::Run);
}

TEST_F(AnimTest, AScalePulseSwingsAndGivesTheScaleBack) {
  GameObject* button = GameObject::Create("AttackButton");
  auto* pulse = button->AddComponent<ScalePulse>();
  pulse->SetEnabled(false);
  pulse->amount = 0.2f;
  pulse->frequency = 1.0f;
  pulse->SetEnabled(true);
  engine.RunFrames(31);  // half a second: the top of the swing
  EXPECT_NEAR(button->transform().localScale.x, 1.2f, 0.01f);
  pulse->SetEnabled(false);
  EXPECT_FLOAT_EQ(button->transform().localScale.x, 1.0f);
}

}  // namespace
}  // namespace k9
