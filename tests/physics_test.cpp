// Physics: ray casts, trigger contacts and their order, disabled and departing colliders, rigid-body constraints.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace k9 {
namespace {

// Writes every trigger call it gets as "<own name>.<Enter|Stay|Exit>:<other name>".
class ContactLog final : public Component {
 public:
  explicit ContactLog(std::vector<std::string>* out) : out_(out) {}
  void OnTriggerEnter(Collider& other) override { Say("Enter", other); }
  void OnTriggerStay(Collider& other) override { Say("Stay", other); }
  void OnTriggerExit(Collider& other) override { Say("Exit", other); }

 private:
  void Say(const char* what, Collider& other) {
    out_->push_back(gameObject()->name + "." + what + ":" + other.gameObject()->tag);
  }
  std::vector<std::string>* out_;
};

class PhysicsTest : public ::testing::Test {
 protected:
  BoxCollider* Box(const char* name, Vec3 position, Vec3 size, bool trigger = false, const char* tag = "Untagged") {
    GameObject* go = GameObject::Create(name);
    go->tag = tag;
    go->transform().SetLocalPosition(position);
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize(size);
    box->SetTrigger(trigger);
    return box;
  }
  // Runs frames until exactly `n` more fixed steps have run.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) {
      int before = fixedSteps;
      while (fixedSteps == before) engine.Frame();
    }
  }
  void SetUp() override {
    engine.AddHook(
        Stage::FixedStep, [this](float) { ++fixedSteps; }, 100);
    engine.Frame();  // the first frame has no elapsed time
  }
  Engine engine;
  int fixedSteps = 0;
  std::vector<std::string> log;
};

TEST_F(PhysicsTest, RaycastsHitTheNearestSolidColliderWithinTheirLength) {
  Box("wall", {0, 1, 10}, {4, 2, 1}, false, "Wall");
  Box("volume", {0, 1, 5}, {4, 2, 2}, true, "Volume");  // a trigger in front of the wall
  Box("far", {0, 1, 30}, {4, 2, 1}, false, "Far");
  struct Case {
    const char* what;
    Vec3 origin, direction;
    float length;
    const char* tag;  // nullptr: no hit
    float distance;
  };
  const Case cases[] = {
      {"hits the wall through the trigger", {0, 1, 0}, {0, 0, 1}, 100, "Wall", 9.5f},
      {"unnormalised direction", {0, 1, 0}, {0, 0, 3}, 100, "Wall", 9.5f},
      {"misses sideways", {0, 1, 0}, {1, 0, 0}, 100, nullptr, 0},
      {"stopped short by its length", {0, 1, 0}, {0, 0, 1}, 9.4f, nullptr, 0},
      {"reaches the face exactly", {0, 1, 0}, {0, 0, 1}, 9.6f, "Wall", 9.5f},
      {"only a trigger within reach", {0, 1, 0}, {0, 0, 1}, 6.0f, nullptr, 0},
      {"from behind the wall, the far one", {0, 1, 11}, {0, 0, 1}, 100, "Far", 18.5f},
      {"starting inside the wall passes it", {0, 1, 10}, {0, 0, 1}, 100, "Far", 19.5f},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    bool got = Physics::Raycast(c.origin, c.direction, c.length, &hit);
    ASSERT_EQ(got, c.tag != nullptr) << c.what;
    if (!got) continue;
    EXPECT_EQ(hit.gameObject()->tag, c.tag) << c.what;
    EXPECT_NEAR(hit.distance, c.distance, 1e-3) << c.what;
    EXPECT_NEAR(hit.point.z, c.origin.z + c.distance, 1e-3) << c.what;
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3) << c.what;
  }
}

// The world looks only at colliders whose transforms or fields were written since its last sync; each way a
// collider's pose or shape can change must still reach the next ray cast: through any level above it, after a
// re-parenting (the new parents are then followed too), in a chain deeper than the world remembers, for a
// kinematic body as for a static collider, and through the collider's own setters.
TEST_F(PhysicsTest, RaycastsFollowEveryWayAColliderCanChange) {
  // Ten levels, top to bottom; the wall hangs at the bottom. Every level sits at the origin.
  std::vector<GameObject*> levels;
  for (int i = 0; i < 10; ++i) {
    levels.push_back(GameObject::Create("level" + std::to_string(i), i ? &levels.back()->transform() : nullptr));
  }
  BoxCollider* wall = Box("wall", {0, 1, 10}, {4, 2, 1}, false, "Wall");
  GameObject* mover = GameObject::Create("mover");
  BoxCollider* cart = Box("cart", {0, 1, 10}, {4, 2, 1}, false, "Cart");
  cart->gameObject()->AddComponent<RigidBody>()->isKinematic = true;
  cart->SetEnabled(false);
  GameObject* holder = GameObject::Create("holder");
  struct Case {
    const char* what;
    std::function<void()> change;
    const char* tag;  // what a ray along +z from (0, 1, 0) meets first; nullptr: nothing
    float distance;
  };
  const Case cases[] = {
      {"a wall at the origin's level", [] {}, "Wall", 9.5f},
      {"hung three levels down, unmoved", [&] { wall->transform()->SetParent(&levels[2]->transform()); }, "Wall", 9.5f},
      {"its grandparent moves",
       [&] {
         levels[0]->transform().SetLocalPosition({0, 0, 5});
       },
       "Wall", 14.5f},
      {"its grandparent turns it aside",
       [&] {
         levels[0]->transform().SetLocalPosition({0, 0, 0});
         levels[1]->transform().SetLocalRotation(EulerDegrees(0, 90, 0));
       },
       nullptr, 0},
      {"it turns back",
       [&] {
         levels[1]->transform().SetLocalRotation(Quat{1, 0, 0, 0});
       },
       "Wall", 9.5f},
      {"moved under a holder that had nothing to do with physics",
       [&] { wall->transform()->SetParent(&holder->transform()); }, "Wall", 9.5f},
      {"the holder moves",
       [&] {
         holder->transform().SetLocalPosition({0, 0, 3});
       },
       "Wall", 12.5f},
      {"the holder grows",
       [&] {
         holder->transform().SetLocalScale({1, 1, 2});
       },
       "Wall", 22},
      {"hung at the bottom of the ten levels",
       [&] {
         holder->transform().SetLocalScale({1, 1, 1});
         wall->transform()->SetParent(&levels[9]->transform());
       },
       "Wall", 12.5f},
      {"the top of ten levels moves",
       [&] {
         levels[0]->transform().SetLocalPosition({0, 0, -4});
       },
       "Wall", 8.5f},
      {"and again",
       [&] {
         levels[0]->transform().SetLocalPosition({0, 0, -2});
       },
       "Wall", 10.5f},
      {"its box moves forward on it",
       [&] {
         wall->SetCenter({0, 0, 2});
       },
       "Wall", 12.5f},
      {"its box grows",
       [&] {
         wall->SetSize({4, 2, 3});
       },
       "Wall", 11.5f},
      {"it becomes a trigger", [&] { wall->SetTrigger(true); }, nullptr, 0},
      {"a kinematic cart in front of it", [&] { cart->SetEnabled(true); }, "Cart", 9.5f},
      {"the cart is put on a mover", [&] { cart->transform()->SetParent(&mover->transform()); }, "Cart", 9.5f},
      {"the mover goes back",
       [&] {
         mover->transform().SetLocalPosition({0, 0, 5});
       },
       "Cart", 14.5f},
      {"the mover goes aside",
       [&] {
         mover->transform().SetLocalPosition({10, 0, 5});
       },
       nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    RaycastHit hit;
    const bool got = Physics::Raycast({0, 1, 0}, {0, 0, 1}, 100, &hit);
    ASSERT_EQ(got, c.tag != nullptr);
    if (!got) continue;
    EXPECT_EQ(hit.gameObject()->tag, c.tag);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3);
    Steps(1);  // and the same after a step
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 100, &hit));
    EXPECT_EQ(hit.gameObject()->tag, c.tag);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3);
  }
}

TEST_F(PhysicsTest, RaycastsSeeMovedAndDisabledColliders) {
  BoxCollider* wall = Box("wall", {0, 1, 10}, {4, 2, 1});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 100, &hit));
  wall->transform()->SetLocalPosition({0, 1, 20});  // moved by hand, no step in between
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 100, &hit));
  EXPECT_NEAR(hit.distance, 19.5f, 1e-3);
  wall->SetSize({4, 2, 3});  // reshaped
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 100, &hit));
  EXPECT_NEAR(hit.distance, 18.5f, 1e-3);
  wall->SetEnabled(false);
  EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 100, &hit));
  wall->SetEnabled(true);
  wall->gameObject()->SetActive(false);
  EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 100, &hit));
  EXPECT_EQ(Physics::colliderCount(), 0);
}

// Every query brings the world up to date, but re-reads only what moved: a crate carried by its moved parent is
// synchronised once and hit at its new place, while the posts that stood still are not synchronised again by
// later queries or steps.
TEST_F(PhysicsTest, AQuerySynchronisesOnlyTheCollidersThatMoved) {
  GameObject* shelf = GameObject::Create("shelf");
  shelf->transform().SetLocalPosition({0, 0, 10});
  BoxCollider* crate = Box("crate", {0, 1, 0}, {1, 2, 1}, false, "Crate");
  crate->transform()->SetParent(&shelf->transform(), false);
  for (int i = 0; i < 20; ++i) Box("post", {5.0f + static_cast<float>(i), 1, 0}, {0.5f, 2, 0.5f}, false, "Post");
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 100, &hit));
  EXPECT_EQ(hit.gameObject()->tag, "Crate");
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3);
  const uint64_t settled = Physics::colliderSyncs();
  for (int i = 0; i < 5; ++i) Physics::Raycast({0, 1, 0}, {0, 0, 1}, 100, &hit);
  Steps(2);
  EXPECT_EQ(Physics::colliderSyncs(), settled) << "nothing moved";
  shelf->transform().SetLocalPosition({0, 0, 20});
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 100, &hit));
  EXPECT_EQ(hit.gameObject()->tag, "Crate");
  EXPECT_NEAR(hit.distance, 19.5f, 1e-3);
  EXPECT_EQ(Physics::colliderSyncs(), settled + 1) << "the crate alone";
  Physics::Raycast({0, 1, 0}, {0, 0, 1}, 100, &hit);
  Steps(2);
  EXPECT_EQ(Physics::colliderSyncs(), settled + 1) << "and only once";
}

// A kinematic body that stands still is not posed again by later queries or steps; moved by its Transform or by
// MovePosition it is posed once, met at its new place, and left alone again while it stands there.
TEST_F(PhysicsTest, AKinematicBodyIsPosedAgainOnlyWhenItMoved) {
  BoxCollider* door = Box("door", {0, 1, 10}, {4, 2, 1}, false, "Door");
  auto* body = door->gameObject()->AddComponent<RigidBody>();
  body->isKinematic = true;
  for (int i = 0; i < 10; ++i) Box("post", {5.0f + static_cast<float>(i), 1, 0}, {0.5f, 2, 0.5f}, false, "Post");
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 100, &hit));
  EXPECT_EQ(hit.gameObject()->tag, "Door");
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3);
  Steps(1);
  const uint64_t settled = Physics::colliderSyncs();
  for (int i = 0; i < 5; ++i) Physics::Raycast({0, 1, 0}, {0, 0, 1}, 100, &hit);
  Steps(3);
  EXPECT_EQ(Physics::colliderSyncs(), settled) << "it stood still";
  struct Case {
    const char* how;
    std::function<void()> move;
    float distance;
  };
  const Case cases[] = {
      {"by its Transform",
       [&] {
         door->transform()->SetLocalPosition({0, 1, 20});
       },
       19.5f},
      {"by MovePosition",
       [&] {
         body->MovePosition({0, 1, 30});
       },
       29.5f},
  };
  uint64_t synced = settled;
  for (const Case& c : cases) {
    c.move();
    Steps(1);
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 100, &hit)) << c.how;
    EXPECT_EQ(hit.gameObject()->tag, "Door") << c.how;
    EXPECT_NEAR(hit.distance, c.distance, 1e-3) << c.how;
    EXPECT_GT(Physics::colliderSyncs(), synced) << c.how << ": posed anew";
    synced = Physics::colliderSyncs();
    for (int i = 0; i < 3; ++i) Physics::Raycast({0, 1, 0}, {0, 0, 1}, 100, &hit);
    Steps(2);
    EXPECT_EQ(Physics::colliderSyncs(), synced) << c.how << ": and then left alone";
  }
}

// A run of queries is brought up to date once, by its first query: a wall moved inside the run is still met at
// its old place until the run ends (the runs are for callers that move nothing between their queries); a nested
// run ends with the outer one; after it every query sees the moves again, and a step inside a run is up to date.
TEST_F(PhysicsTest, AQueryRunIsBroughtUpToDateByItsFirstQueryOnly) {
  BoxCollider* wall = Box("wall", {0, 1, 10}, {4, 2, 1});
  RaycastHit hit;
  auto distance = [&] { return Physics::Raycast({0, 1, 0}, {0, 0, 1}, 100, &hit) ? hit.distance : -1.0f; };
  Physics::BeginQueryRun();
  wall->transform()->SetLocalPosition({0, 1, 20});  // before the run's first query: seen
  EXPECT_NEAR(distance(), 19.5f, 1e-3);
  wall->transform()->SetLocalPosition({0, 1, 30});
  Physics::BeginQueryRun();
  EXPECT_NEAR(distance(), 19.5f, 1e-3) << "inside the run, the world as its first query found it";
  Physics::EndQueryRun();
  EXPECT_NEAR(distance(), 19.5f, 1e-3) << "the outer run goes on";
  Physics::EndQueryRun();
  EXPECT_NEAR(distance(), 29.5f, 1e-3) << "after the run: up to date again";
  Physics::BeginQueryRun();
  EXPECT_NEAR(distance(), 29.5f, 1e-3);
  wall->transform()->SetLocalPosition({0, 1, 40});
  Steps(1);
  EXPECT_NEAR(distance(), 39.5f, 1e-3) << "a step brings the world up to date";
  Physics::EndQueryRun();
  Physics::EndQueryRun();  // one End too many is ignored
  wall->transform()->SetLocalPosition({0, 1, 15});
  EXPECT_NEAR(distance(), 14.5f, 1e-3);
}

TEST_F(PhysicsTest, TriggerContactsEnterThenStayEachStepThenExitOnBothObjects) {
  BoxCollider* area = Box("area", {0, 0, 0}, {2, 2, 2}, true, "CriminalArea");
  area->gameObject()->AddComponent<ContactLog>(&log);
  BoxCollider* dog = Box("dog", {5, 0, 0}, {0.5f, 0.5f, 0.5f}, false, "Dog");
  dog->gameObject()->AddComponent<ContactLog>(&log);
  Steps(2);
  EXPECT_TRUE(log.empty()) << "apart: nothing";
  dog->transform()->SetLocalPosition({0.5f, 0, 0});
  Steps(1);
  EXPECT_EQ(log, (std::vector<std::string>{"area.Enter:Dog", "dog.Enter:CriminalArea"}));
  log.clear();
  Steps(3);
  EXPECT_EQ(log, (std::vector<std::string>{"area.Stay:Dog", "dog.Stay:CriminalArea", "area.Stay:Dog",
                                           "dog.Stay:CriminalArea", "area.Stay:Dog", "dog.Stay:CriminalArea"}));
  log.clear();
  dog->transform()->SetLocalPosition({5, 0, 0});
  Steps(2);
  EXPECT_EQ(log, (std::vector<std::string>{"area.Exit:Dog", "dog.Exit:CriminalArea"}));
}

// Static colliders keep their last pose and overlap answers while nothing changes; each kind of change must
// still reach the trigger reports: a parent moved, the partner's own shape resized, the trigger moved.
TEST_F(PhysicsTest, StaticTriggerReportsFollowParentMovesAndShapeChanges) {
  BoxCollider* area = Box("area", {0, 0, 0}, {2, 2, 2}, true, "Zone");
  area->gameObject()->AddComponent<ContactLog>(&log);
  GameObject* holder = GameObject::Create("holder");
  holder->transform().SetLocalPosition({6, 0, 0});
  BoxCollider* crate = Box("crate", {0, 0, 0}, {1, 1, 1}, false, "Crate");
  crate->transform()->SetParent(&holder->transform(), false);
  Steps(2);
  EXPECT_TRUE(log.empty()) << "apart: nothing";
  struct Case {
    const char* what;
    std::function<void()> change;
    const char* expected;  // the area's first report after the change
  };
  crate->SetSize({0.4f, 0.4f, 0.4f});
  BoxCollider* late = nullptr;
  std::vector<Case> cases = {
      {"the crate's parent moves onto the area's corner",
       [&] {
         holder->transform().SetLocalPosition({1.1f, 0, 1.1f});
       },
       "area.Enter:Crate"},
      {"nothing changes", [] {}, "area.Stay:Crate"},
      // Turned, the area's bounding box still holds the crate but its box no longer touches it.
      {"the area turns 45 degrees", [&] { area->transform()->SetLocalRotation(EulerDegrees(0, 45, 0)); },
       "area.Exit:Crate"},
      {"the area turns back",
       [&] {
         area->transform()->SetLocalRotation(Quat{1, 0, 0, 0});
       },
       "area.Enter:Crate"},
      {"the parent shrinks, the crate with it",
       [&] {
         holder->transform().SetLocalScale({0.1f, 0.1f, 0.1f});
       },
       "area.Exit:Crate"},
      {"the crate's own box grows back into the area",
       [&] {
         crate->SetSize({10, 10, 10});
       },
       "area.Enter:Crate"},
      {"the area moves away",
       [&] {
         area->transform()->SetLocalPosition({-20, 0, 0});
       },
       "area.Exit:Crate"},
      // The area has stood still since its last move: a box made, moved or turned off near it is still seen.
      {"a box is made inside the area",
       [&] {
         late = Box("late", {-20, 0, 0}, {1, 1, 1}, false, "Late");
       },
       "area.Enter:Late"},
      {"nothing changes again", [] {}, "area.Stay:Late"},
      {"the box is moved out by hand",
       [&] {
         late->transform()->SetLocalPosition({-25, 0, 0});
       },
       "area.Exit:Late"},
      {"and back in",
       [&] {
         late->transform()->SetLocalPosition({-20.5f, 0, 0});
       },
       "area.Enter:Late"},
      {"the box is turned off", [&] { late->SetEnabled(false); }, "area.Exit:Late"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    c.change();
    Steps(1);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), c.expected);
  }
}

TEST_F(PhysicsTest, ADisabledColliderFiresNothingAndALeavingOneGivesItsPartnerAnExit) {
  BoxCollider* area = Box("area", {0, 0, 0}, {2, 2, 2}, true, "Bag");
  area->gameObject()->AddComponent<ContactLog>(&log);
  BoxCollider* dog = Box("dog", {5, 0, 0}, {0.5f, 0.5f, 0.5f}, false, "Dog");
  dog->gameObject()->AddComponent<ContactLog>(&log);

  area->SetEnabled(false);
  dog->transform()->SetLocalPosition({0, 0, 0});
  Steps(3);
  EXPECT_TRUE(log.empty()) << "a disabled trigger takes part in nothing";
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({-5, 0, 0}, {1, 0, 0}, 4.5f, &hit));

  area->SetEnabled(true);  // back in the world after the dog, so the dog is told first from now on
  Steps(1);
  EXPECT_EQ(log, (std::vector<std::string>{"dog.Enter:Bag", "area.Enter:Dog"}));
  log.clear();
  area->gameObject()->SetActive(false);  // the bag is picked up: its trigger goes at once
  EXPECT_EQ(log, (std::vector<std::string>{"dog.Exit:Bag"})) << "the partner hears of it at once";
  log.clear();
  Steps(3);
  EXPECT_TRUE(log.empty()) << "the deactivated object gets nothing further";
  area->gameObject()->SetActive(true);
  Steps(1);
  EXPECT_EQ(log, (std::vector<std::string>{"dog.Enter:Bag", "area.Enter:Dog"}));
  log.clear();
  Destroy(dog->gameObject());
  EXPECT_EQ(log, (std::vector<std::string>{"area.Exit:Dog"}));
}

// Disables the collider it touches from inside its enter call, the way the dog switches off an area it entered.
class DisableOnEnter final : public Component {
 public:
  int enters = 0;
  void OnTriggerEnter(Collider& other) override {
    ++enters;
    other.SetEnabled(false);
  }
};

TEST_F(PhysicsTest, AColliderDisabledDuringTheReportsGetsNoMoreCallsAndItsPartnerAnExitInTheSameStep) {
  BoxCollider* area = Box("area", {0, 0, 0}, {2, 2, 2}, true, "CriminalArea");
  area->gameObject()->AddComponent<ContactLog>(&log);
  BoxCollider* dog = Box("dog", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, false, "Dog");
  auto* disabler = dog->gameObject()->AddComponent<DisableOnEnter>();
  dog->gameObject()->AddComponent<ContactLog>(&log);
  Steps(1);
  // The area is told first (its collider entered the world first), then the dog, whose first component switches
  // the area off; the dog's later components still hear of the entry, and then of the exit.
  EXPECT_EQ(log, (std::vector<std::string>{"area.Enter:Dog", "dog.Enter:CriminalArea", "dog.Exit:CriminalArea"}));
  log.clear();
  Steps(3);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(disabler->enters, 1) << "the area fires once";
}

TEST_F(PhysicsTest, TriggerReportsFollowAMovingDynamicBody) {
  BoxCollider* gate = Box("gate", {0, 0.5f, 3}, {4, 1, 0.5f}, true, "MetalDetector");
  gate->gameObject()->AddComponent<ContactLog>(&log);
  BoxCollider* ball = Box("ball", {0, 0.5f, 0}, {0.4f, 0.4f, 0.4f}, false, "Ball");
  auto* body = ball->gameObject()->AddComponent<RigidBody>();
  body->useGravity = false;
  body->SetVelocity({0, 0, 5});  // 0.1 m a step: reaches the gate (z = 2.55) in about 24 steps
  Steps(20);
  EXPECT_TRUE(log.empty());
  EXPECT_NEAR(ball->transform()->position().z, 2.0f, 1e-3) << "the body wrote its pose back";
  Steps(6);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "gate.Enter:Ball");
  EXPECT_NEAR(body->velocity().z, 5.0f, 1e-3) << "a trigger does not slow what passes through";
}

TEST_F(PhysicsTest, ABodyWithRotationFrozenDoesNotTurnWhenPushedOffCentre) {
  Box("floor", {0, -0.5f, 0}, {20, 1, 20});
  struct Case {
    BodyConstraints constraints;
    bool turns;
  };
  for (Case c : {Case{FreezeRotation, false}, Case{ConstraintsNone, true}}) {
    BoxCollider* crate = Box("crate", {0, 0.5f, 0}, {1, 1, 1});
    auto* body = crate->gameObject()->AddComponent<RigidBody>();
    body->mass = 10;
    body->constraints = c.constraints;
    Steps(5);  // settle on the floor
    // Struck high on one side: a free box both slides and spins.
    body->AddForce({0, 0, 80}, ForceMode::Impulse);
    body->AddTorque({0, 30, 0}, ForceMode::Impulse);
    Steps(10);
    Quat q = crate->transform()->rotation();
    float angle = glm::degrees(glm::angle(q));
    if (c.turns)
      EXPECT_GT(angle, 5.0f);
    else
      EXPECT_LT(angle, 1e-3f);
    EXPECT_GT(crate->transform()->position().z, 0.5f) << "it was pushed along either way";
    Destroy(crate->gameObject());
    engine.Frame();
  }
}

// Level geometry that has stood still through many steps is left alone by the step; moving it by hand, or
// adding geometry during play, must still be seen by bodies, rays and triggers at its new place.
TEST_F(PhysicsTest, StaticGeometryThatHasStoodStillIsSeenWhereverItIsMovedOrAdded) {
  BoxCollider* floor = Box("floor", {0, -0.5f, 0}, {4, 1, 4}, false, "Floor");
  BoxCollider* area = Box("area", {0, 1, 0}, {1, 1, 1}, true, "Area");
  area->gameObject()->AddComponent<ContactLog>(&log);
  Steps(10);
  floor->transform()->SetLocalPosition({20, -0.5f, 0});  // moved by hand after standing still
  GameObject* go = GameObject::Create("ball");
  go->tag = "Ball";
  go->transform().SetLocalPosition({20, 2, 0});
  go->AddComponent<SphereCollider>()->SetRadius(0.5f);
  go->AddComponent<RigidBody>();
  Steps(60);
  EXPECT_NEAR(go->transform().position().y, 0.5f, 0.05f) << "rests on the floor at its new place";
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({20, 5, 1.5f}, {0, -1, 0}, 10, &hit));
  EXPECT_EQ(hit.gameObject()->tag, "Floor");
  EXPECT_NEAR(hit.distance, 5.0f, 1e-3);
  // A trigger that has stood still moves onto the resting ball, and a ledge added during play catches it.
  area->transform()->SetLocalPosition({20, 1.2f, 0});
  Steps(1);
  EXPECT_EQ(log, std::vector<std::string>{"area.Enter:Ball"});
  Box("ledge", {40, -0.5f, 0}, {2, 1, 2}, false, "Ledge");
  go->transform().SetLocalPosition({40, 2, 0});
  Steps(60);
  EXPECT_NEAR(go->transform().position().y, 0.5f, 0.05f) << "rests on the ledge added during play";
  EXPECT_EQ(log.back(), "area.Exit:Ball");
}

TEST_F(PhysicsTest, ADynamicBodyFallsOntoStaticGeometryAndFrozenPositionAxesHold) {
  auto* floor = GameObject::Create("floor")->AddComponent<MeshCollider>();
  const Vec3 verts[] = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
  const uint32_t tris[] = {0, 2, 1, 0, 3, 2};
  floor->SetMesh(verts, tris);
  GameObject* go = GameObject::Create("ball");
  go->transform().SetLocalPosition({0, 3, 0});
  auto* ball = go->AddComponent<SphereCollider>();
  ball->SetRadius(0.5f);
  auto* body = go->AddComponent<RigidBody>();
  body->constraints = FreezePositionX;
  body->SetVelocity({3, 0, 0});
  Steps(100);  // two seconds
  EXPECT_NEAR(go->transform().position().y, 0.5f, 0.05f) << "rests on the triangle mesh";
  EXPECT_NEAR(go->transform().position().x, 0.0f, 1e-4f) << "x is frozen";
}

}  // namespace
}  // namespace k9
