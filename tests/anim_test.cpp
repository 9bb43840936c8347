// Animation: flags drive each character kind's state machine; the pose the renderer draws follows with a
// cross-fade; animators advance after LateUpdate. The rigs that pose the models from it keep paws and feet on
// the floor through every gait, fold the swinging legs, hold a carried bag in the mouth, and the pick-up's
// beacon beats.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "art/dogs.h"
#include "art/people.h"
#include "art/visual_bridge.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/trace/trace.h"

namespace k9 {
namespace {

// Runs a bare engine with an animation system and checks two layers: the state an animator picks
// from its flags and speed, and the posture the rigs make of it. A test sets flags or a speed,
// runs frames and then reads the result, since an animator moves on during a frame. Frames step
// 1/60 s and the first has a delta of 0, which the frame counts allow for. The gait tests measure
// mesh vertices in the world over many frames and compare extremes, so they depend on no
// particular phase of a stride.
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
  // Only the changes: a flag keeps its value in later steps until one of them names it again.
  std::vector<std::pair<const char*, bool>> flags;
  float speed;
  AnimState expect;
};

// Each step gets exactly one frame, so a state has to take over in that frame, however long its
// cross-fade still runs.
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

// Flags add up over the script. Bark goes on in the third step and is cleared only in the eighth,
// so Attack and then PickBag hide it, and it comes back by itself when PickBag is cleared.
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

// For a suspect Busted beats Run and holds after Run is cleared; an officer's Aim beats Run even
// at 5 m/s. Each script drives an animator of its own.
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
  // Uses up the frame without a delta, so that the six frames after the flag count as 6/60 = 0.1 s
  // of the 0.2 s fade, a blend of 0.5.
  engine.RunFrames(1);  // delta 0
  dog->SetBool("Bark", true);
  engine.RunFrames(6);  // 0.1 s: half way through the fade
  const Pose& p = dog->pose();
  EXPECT_EQ(p.state, AnimState::Bark);
  EXPECT_EQ(p.previous, AnimState::Idle);
  EXPECT_NEAR(p.blend, 0.5f, 0.02f);
  EXPECT_NEAR(p.barkAmount, 0.5f, 0.02f);
  EXPECT_NEAR(p.stateTime, 0.1f, 1e-4f);
  // 18 frames since the bark began make 0.3 s: the 0.2 s fade is over and stays at 1, and 0.3 /
  // 0.6 puts the cycle at its half.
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
  // Removed before the ASSERT, which returns on failure: the listener refers to the local logs and
  // must not outlive it.
  Trace::RemoveListener(id);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find("\"Bark\""), std::string::npos);
  EXPECT_TRUE(officer->GetBool("Busted")) << "kept and read back, though it changes nothing";
  officer->SetEnabled(false);
  // Set while disabled, the flag is stored but moves nothing in five frames; the first frame after
  // enabling acts on it.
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
  // 31 frames because the first has no delta: 30/60 s is half of a 1 Hz cycle, where the scale
  // peaks at 1 + 0.2.
  engine.RunFrames(31);  // half a second: the top of the swing
  EXPECT_NEAR(button->transform().localScale().x, 1.2f, 0.01f);
  // No frame runs between this and the check, so the disabling itself has to restore the scale.
  pulse->SetEnabled(false);
  EXPECT_FLOAT_EQ(button->transform().localScale().x, 1.0f);
}

// The lowest world height of the mesh shown by `part` (not its children).
float LowestPoint(const Transform& part) {
  const auto* r = part.gameObject()->GetComponent<MeshRenderer>();
  if (!r || !r->mesh) return 1e9f;
  const Mat4 m = part.localToWorldMatrix();
  float lowest = 1e9f;
  // Each vertex is taken to world space, since the bounding box of a tilted mesh could reach lower
  // than the mesh itself; the w of 1 lets the translation count.
  for (const Vertex& v : r->mesh->data().vertices) lowest = std::min(lowest, (m * Vec4(v.position, 1)).y);
  return lowest;
}

// A character object as the missions make one: "Dog1" (its Animator) / "Look" / "Model" (the rig).
struct Character {
  GameObject* object;
  Animator* animator;
  Transform* look;
};
// Every kind gets the name Dog1, a person included. The test then builds the model under Look, so
// the animator's object is above the rig.
Character MakeCharacter(AnimKind kind) {
  GameObject* o = GameObject::Create("Dog1");
  auto* a = o->AddComponent<Animator>();
  a->kind = kind;
  return {o, a, &GameObject::Create("Look", &o->transform())->transform()};
}

// Each dog goes through the gaits in rising speed without being rebuilt. After half a second to
// settle, 90 frames are sampled. The lowest paw of each frame is the key number: its minimum shows
// sinking, its maximum shows the dog in the air, and each paw's own maximum shows whether that leg
// swings.
TEST_F(AnimTest, TheDogsPawsStayOnTheFloorAndLiftByPairsInATrotAndInTurnAtAGallop) {
  for (int dogId = 1; dogId <= 4; ++dogId) {
    SCOPED_TRACE("dog " + std::to_string(dogId));
    Character c = MakeCharacter(AnimKind::Dog);
    GameObject* dog = art::BuildDog(dogId, c.look, "Model");
    auto* rig = dog->GetComponent<art::DogRig>();
    Transform* paws[4];
    const char* names[4] = {"PawFL", "PawFR", "PawBL", "PawBR"};
    for (int i = 0; i < 4; ++i) ASSERT_NE(paws[i] = dog->transform().FindDeep(names[i]), nullptr);
    struct Gait {
      float speed, highest;  // m/s, and how far the lowest paw may leave the floor (a gallop's bound)
      bool diagonal;         // trot: each paw lifts with its diagonal partner, not with its neighbour
    } gaits[] = {{0, 0.015f, false}, {2.5f, 0.015f, true}, {7.5f, 0.07f, false}};
    for (const Gait& g : gaits) {
      SCOPED_TRACE("at " + std::to_string(g.speed) + " m/s");
      c.animator->SetSpeed(g.speed);
      engine.RunFrames(30);  // settle into the gait
      float lift[4] = {}, lowestEver = 1e9f, highestLowest = -1e9f;
      int pairedFrames = 0, liftedFrames = 0;
      for (int f = 0; f < 90; ++f) {
        engine.RunFrames(1);
        float h[4], lowest = 1e9f;
        for (int i = 0; i < 4; ++i) {
          h[i] = LowestPoint(*paws[i]);
          lift[i] = std::max(lift[i], h[i]);
          lowest = std::min(lowest, h[i]);
        }
        lowestEver = std::min(lowestEver, lowest);
        highestLowest = std::max(highestLowest, lowest);
        // Judged only while the front left paw is clearly up. Heights of 0.06 for FL, 0.03 for BR
        // and 0.01 for FR count as a pair; the partner's lower limit of 0.02 lets it lag a little.
        if (h[0] > 0.04f) {
          ++liftedFrames;
          if (h[3] > 0.02f && h[1] < 0.02f) ++pairedFrames;  // FL up with BR, FR down
        }
      }
      EXPECT_GT(lowestEver, -0.015f) << "no paw sinks into the floor";
      EXPECT_LT(highestLowest, g.highest) << "the dog does not float";
      for (int i = 0; i < 4; ++i) {
        if (g.speed > 0) {
          EXPECT_GT(lift[i], 0.05f) << names[i] << " clears the floor in its swing";
        } else {
          EXPECT_LT(lift[i], 0.03f) << names[i] << " stays down standing";
        }
      }
      if (g.diagonal) {
        // Integer division rounds down: 41 lifted frames need more than 30 paired ones. The strict
        // comparison also fails a dog that never lifts the paw, as 0 is not above 0.
        EXPECT_GT(pairedFrames, liftedFrames * 3 / 4);
      }
      if (g.speed > 7) {
        EXPECT_GT(rig->gallop(), 0.9f);
      }
    }
    Destroy(c.object);
    engine.RunFrames(1);
  }
}

// The bag hangs under the character's object, beside Look and not under the mouth, so it reaches
// the mouth only because the rig moves it there.
TEST_F(AnimTest, TheCarriedBagIsHeldByItsHandleInTheMouthOnceShownAndFollowsTheDog) {
  Character c = MakeCharacter(AnimKind::Dog);
  GameObject* bag = GameObject::Create("CarriedBag", &c.object->transform());
  MeshBuilder box;
  box.Box({0, 0.15f, 0}, {0.4f, 0.3f, 0.2f}, {1, 0, 0, 1});  // stands on its origin, its top 0.3 m up
  bag->AddComponent<MeshRenderer>(box.Build("bag"), Material{});
  bag->transform().SetLocalPosition({0, 0.45f, 0.75f});
  bag->SetActive(false);
  GameObject* dog = art::BuildDog(1, c.look, "Model");
  auto* rig = dog->GetComponent<art::DogRig>();
  Transform* mouth = dog->transform().FindDeep("Mouth");
  ASSERT_NE(mouth, nullptr);
  engine.RunFrames(10);
  EXPECT_FLOAT_EQ(rig->carrying(), 0.0f);
  EXPECT_EQ(bag->transform().localPosition(), Vec3(0, 0.45f, 0.75f)) << "a hidden bag is left where it is";
  bag->SetActive(true);
  engine.RunFrames(40);
  EXPECT_NEAR(rig->carrying(), 1.0f, 1e-4f);
  // The handle is taken 0.3 m above the bag's origin along the world's up axis, which is the top
  // of the box, so a bag that tilts opens the gap too.
  auto handleGap = [&] { return glm::length(bag->transform().position() + Vec3(0, 0.3f, 0) - mouth->position()); };
  EXPECT_LT(handleGap(), 0.02f);
  EXPECT_GT(bag->transform().position().y, 0.05f) << "off the floor";
  // Running off with it: it goes along in the mouth.
  c.animator->SetSpeed(6.0f);
  for (int f = 0; f < 30; ++f) {
    // 0.1 m a frame at 60 frames a second is the 6 m/s given to the animator. The object moves
    // before the frame, and the bag must have caught up by its end.
    c.object->transform().SetLocalPosition(c.object->transform().localPosition() + Vec3(0.1f, 0, 0));
    engine.RunFrames(1);
    EXPECT_LT(handleGap(), 0.02f) << "frame " << f;
  }
  EXPECT_GT(bag->transform().position().x, 2.5f);
}

TEST_F(AnimTest, AWalkingPersonKeepsAFootDownBendsTheSwingingKneeAndSwingsTheHips) {
  Character c = MakeCharacter(AnimKind::Suspect);
  GameObject* person = art::BuildPerson(art::PersonKind::Traveller, 5, c.look, "Model");
  // The foot has to be in the shin's own mesh for the floor checks, as LowestPoint leaves out
  // children.
  Transform* shins[2] = {person->transform().FindDeep("ShinL"), person->transform().FindDeep("ShinR")};
  Transform* hips = person->transform().FindDeep("Hips");
  ASSERT_TRUE(shins[0] && shins[1] && hips);
  struct Gait {
    float speed;
    float flight;  // how far both feet may be off the floor at once (a run's stride)
  } gaits[] = {{0, 0.01f}, {1.3f, 0.012f}, {4.0f, 0.07f}};
  for (const Gait& g : gaits) {
    SCOPED_TRACE("at " + std::to_string(g.speed) + " m/s");
    c.animator->SetSpeed(g.speed);
    if (g.speed > 3) c.animator->SetBool("Run", true);
    engine.RunFrames(30);
    float lowestEver = 1e9f, highestLowest = -1e9f, bend = 0, yawMin = 1, yawMax = -1;
    for (int f = 0; f < 90; ++f) {
      engine.RunFrames(1);
      const float lowest = std::min(LowestPoint(*shins[0]), LowestPoint(*shins[1]));
      lowestEver = std::min(lowestEver, lowest);
      highestLowest = std::max(highestLowest, lowest);
      // A quaternion's w is the cosine of half the angle, so this gives the bend whatever its
      // axis: w = 0.955 is about 0.6 radians. The absolute value is needed because q and -q are
      // the same rotation, and the min keeps rounding above 1 from giving a NaN.
      for (Transform* s : shins) bend = std::max(bend, 2 * std::acos(std::min(1.0f, std::abs(s->localRotation().w))));
      const float yaw = glm::eulerAngles(hips->localRotation()).y;
      yawMin = std::min(yawMin, yaw);
      yawMax = std::max(yawMax, yaw);
    }
    EXPECT_GT(lowestEver, -0.015f) << "no foot through the floor";
    EXPECT_LT(highestLowest, g.flight) << "a foot on the floor";
    if (g.speed > 0) {
      EXPECT_GT(bend, 0.6f) << "the swinging knee bends (radians)";
      EXPECT_GT(yawMax - yawMin, 0.15f) << "the hips turn with the stride";
    } else {
      EXPECT_LT(bend, 0.05f) << "standing straight";
    }
  }
}

TEST_F(AnimTest, ABagLeftForTheDogBeatsWithARingAndTheCarriedOneDoesNot) {
  GameObject* lying = GameObject::Create("Bag");
  // Tagged before BuildVisual runs, so the tag is there when the visual is made; the carried bag
  // asks for the same "Bag" visual without one.
  lying->tag = "Bag";
  art::BuildVisual(*lying, "Bag", {0.5f, 0.4f, 0.3f}, {0.82f, 0.27f, 0.17f, 1});
  GameObject* carried = GameObject::Create("CarriedBag");
  art::BuildVisual(*carried, "Bag", {0.45f, 0.3f, 0.25f}, {0.82f, 0.27f, 0.17f, 1});
  EXPECT_EQ(carried->GetComponent<art::PickupBeacon>(), nullptr);
  auto* beacon = lying->GetComponent<art::PickupBeacon>();
  ASSERT_NE(beacon, nullptr);
  GameObject* ring = beacon->ring.get();
  GameObject* model = beacon->model.get();
  ASSERT_TRUE(ring && model);
  // A cabin case, tall enough to read across a hall.
  const auto* mr = model->GetComponent<MeshRenderer>();
  ASSERT_NE(mr, nullptr);
  EXPECT_GT((mr->mesh->boundsMax().y - mr->mesh->boundsMin().y) * model->transform().localScale().y, 0.7f);
  float alphaMin = 2, alphaMax = -1, ringMin = 1e9f, ringMax = 0, modelMax = 0, beatMax = 0;
  // Read before any frame runs, while no beat has changed the scale yet.
  const float modelRest = model->transform().localScale().y;
  for (int f = 0; f < 80; ++f) {  // more than a beat
    engine.RunFrames(1);
    const float alpha = ring->GetComponent<MeshRenderer>()->tint.a;
    alphaMin = std::min(alphaMin, alpha);
    alphaMax = std::max(alphaMax, alpha);
    ringMin = std::min(ringMin, ring->transform().localScale().x);
    ringMax = std::max(ringMax, ring->transform().localScale().x);
    modelMax = std::max(modelMax, model->transform().localScale().y);
    beatMax = std::max(beatMax, beacon->beat());
  }
  EXPECT_GT(beatMax, 0.95f);
  EXPECT_LT(alphaMin, 0.45f);
  EXPECT_GT(alphaMax, 0.9f);
  EXPECT_GT(ringMax, ringMin * 1.2f) << "the ring swells on the beat";
  EXPECT_GT(modelMax, modelRest * 1.05f) << "and the case with it";
  EXPECT_GT(ringMin, 0.6f) << "round the case, not under it";
}

}  // namespace
}  // namespace k9
