// The component lifecycle and the frame order, as written in platform/core/component.h and engine.h.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace k9 {
namespace {

// Hook calls are turned into strings and whole sequences are compared, so a missing, extra or
// misplaced call fails a test. The components write through this pointer because they hold no link
// to the fixture; LifecycleTest aims it at its own log in SetUp and clears it in TearDown. A test
// drives objects and frames, takes the log and compares. The transform and hook tests further down
// do not use it: they make their own Engine and check numbers or a local log.
std::vector<std::string>* gLog = nullptr;

// Overrides all eight hooks and logs each as id, a dot and the hook's name, so several recorders
// can share one log and still be told apart.
class Recorder : public Component {
 public:
  std::string id;
  explicit Recorder(std::string name) : id(std::move(name)) {}
  void Say(const char* what) {
    // With no fixture running the pointer is null and the call goes unrecorded, so a hook that
    // runs after TearDown does not touch the log.
    if (gLog) gLog->push_back(id + "." + what);
  }
  void Awake() override { Say("Awake"); }
  void OnEnable() override { Say("OnEnable"); }
  void Start() override { Say("Start"); }
  void FixedUpdate() override { Say("FixedUpdate"); }
  void Update() override { Say("Update"); }
  void LateUpdate() override { Say("LateUpdate"); }
  void OnDisable() override { Say("OnDisable"); }
  void OnDestroy() override { Say("OnDestroy"); }
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { gLog = &log; }
  void TearDown() override { gLog = nullptr; }
  // Hands over the entries and leaves the log empty, so each expectation sees just the calls made
  // since the previous take. A bare TakeLog() throws away setup noise.
  std::vector<std::string> TakeLog() { return std::exchange(log, {}); }
  // Declared before the engine, so it is destroyed after it.
  std::vector<std::string> log;
  Engine engine;
};

TEST_F(LifecycleTest, AddingToAnActiveObjectRunsAwakeAndOnEnableAtOnceThenStartBeforeTheFirstUpdate) {
  GameObject* go = GameObject::Create("a");
  go->AddComponent<Recorder>("a");
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  engine.Frame();  // the first frame has no elapsed time: no fixed step
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate"}));
  engine.Frame();  // 1/60 s: not yet a whole fixed step of 0.02 s
  engine.Frame();  // 2/60 s: one fixed step, before Update
  EXPECT_EQ(TakeLog(),
            (std::vector<std::string>{"a.Update", "a.LateUpdate", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, AComponentThatStartsDisabledIsAwakenedButNotStartedUntilEnabled) {
  GameObject* go = GameObject::Create("a");
  // Deactivated before the component is added, so that Awake is held back, and the component can
  // be disabled before it has run anything.
  go->SetActive(false);
  auto* r = go->AddComponent<Recorder>("a");
  r->SetEnabled(false);
  EXPECT_TRUE(TakeLog().empty()) << "nothing runs on an inactive object";
  // Activation awakens even a disabled component but withholds OnEnable, which follows only when
  // the component itself is enabled.
  go->SetActive(true);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"a.Awake"}));
  engine.RunFrames(3);
  EXPECT_TRUE(TakeLog().empty()) << "a disabled component neither starts nor updates";
  r->SetEnabled(true);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"a.OnEnable"}));
  // This is the fourth frame, at 3/60 = 0.05 s, so a second fixed step (0.04 s) falls due in it.
  // The component has not started when that step runs, hence no FixedUpdate in the expected log.
  engine.Frame();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate"}));
  // Both hooks run at once, between frames. The next frame reaches 4/60 s and passes the third
  // fixed step at 0.06 s, so FixedUpdate now appears, and Start does not come again.
  r->SetEnabled(false);
  r->SetEnabled(true);
  engine.Frame();
  EXPECT_EQ(TakeLog(),
            (std::vector<std::string>{"a.OnDisable", "a.OnEnable", "a.FixedUpdate", "a.Update", "a.LateUpdate"}))
      << "Start runs once only";
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesChildrenAndDestroyingFreesAtTheEndOfTheFrame) {
  GameObject* parent = GameObject::Create("p");
  GameObject* child = GameObject::Create("c", &parent->transform());
  parent->AddComponent<Recorder>("p");
  child->AddComponent<Recorder>("c");
  // Lets both components start, so that Start does not turn up in the later expectations.
  engine.Frame();
  TakeLog();
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  // The child's own flag stays on; only its state in the hierarchy follows the parent. That is why
  // reactivating the parent brings the child back without touching it.
  EXPECT_TRUE(child->activeSelf());
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"p.OnDisable", "c.OnDisable"}));
  parent->SetActive(true);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"p.OnEnable", "c.OnEnable"})) << "Awake runs once only";

  Ref<GameObject> ref(child);
  // Destruction has two halves: OnDisable, the emptied handles and the detachment from the parent
  // happen here, while OnDestroy and the release of the memory wait for the end of the frame. The
  // raw pointer must not be used after that frame.
  Destroy(child);
  EXPECT_FALSE(ref) << "a handle is empty as soon as its object is destroyed";
  EXPECT_EQ(parent->transform().childCount(), 0);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"c.OnDisable"}));
  engine.Frame();
  // The parent still updates in this frame and adds its own entries, so the checks look at the
  // last entry and at the absence of c.Update rather than at the whole log.
  auto frame = TakeLog();
  EXPECT_EQ(frame.back(), "c.OnDestroy") << "OnDestroy when the memory goes, at the end of the frame";
  EXPECT_EQ(std::count(frame.begin(), frame.end(), "c.Update"), 0);
}

TEST_F(LifecycleTest, ObjectsAreFoundByNameTypeAndChildPath) {
  GameObject* root = GameObject::Create("Mission3");
  GameObject* dog = GameObject::Create("Dog", &root->transform());
  GameObject* nose = GameObject::Create("Nose", &dog->transform());
  nose->AddComponent<Recorder>("nose");
  EXPECT_EQ(root->transform().Find("Dog/Nose"), &nose->transform());
  EXPECT_EQ(root->transform().Find("Nose"), nullptr) << "Find looks at direct children";
  EXPECT_EQ(root->transform().FindDeep("Nose"), &nose->transform());
  EXPECT_EQ(FindObjectOfType<Recorder>(), nose->GetComponent<Recorder>());
  // Only the middle object is switched off. Nose keeps its own flag but is inactive through its
  // parent, which is enough for the default searches to pass it over.
  dog->SetActive(false);
  EXPECT_EQ(FindObjectOfType<Recorder>(), nullptr) << "inactive objects are skipped";
  EXPECT_EQ(FindObjectOfType<Recorder>(true), nose->GetComponent<Recorder>());
  EXPECT_EQ(GameObject::Find("Nose"), nullptr);
  EXPECT_EQ(GameObject::FindIncludingInactive("Nose"), nose);
}

// GetWorldPose must give exactly the numbers of the single accessors (physics compares poses bit for bit), at
// depths the one-pass walk holds and beyond; the local matrix must be translate * rotate * scale.
// Classes that declare only some of the per-frame hooks, one through its base, one privately: the engine walks
// only the components whose class declares a stage's hook, and must still call them all in creation order.
class OnlyUpdate : public Component {
 public:
  explicit OnlyUpdate(std::string name) : id(std::move(name)) {}
  std::string id;
  void Update() override {
    if (gLog) gLog->push_back(id + ".Update");
  }
};
// Update is inherited and LateUpdate is its own, so an instance has to be called in both stages
// although its class body declares only one of them.
class LateToo : public OnlyUpdate {
 public:
  using OnlyUpdate::OnlyUpdate;
  void LateUpdate() override {
    if (gLog) gLog->push_back(id + ".LateUpdate");
  }
};
// The override is private, which does not stop a virtual call from reaching it. The engine has to
// notice the hook despite that access.
class Hidden : public Component {
 public:
  explicit Hidden(std::string name) : id(std::move(name)) {}
  std::string id;

 private:
  void FixedUpdate() override {
    if (gLog) gLog->push_back(id + ".FixedUpdate");
  }
};
// Declares no hook. One is placed between a and b to show that a component without hooks does not
// disturb the order of its neighbours.
class Quiet : public Component {};

TEST_F(LifecycleTest, PerFrameHooksReachEveryClassThatDeclaresThemInCreationOrder) {
  GameObject* go = GameObject::Create("a");
  auto* a = go->AddComponent<OnlyUpdate>("a");
  go->AddComponent<Quiet>();
  auto* b = go->AddComponent<LateToo>("b");
  // Lives on a second object but is created between b and c. Expecting h.FixedUpdate before
  // c.FixedUpdate shows that the order follows the creation of components across objects, not
  // object by object.
  GameObject::Create("h")->AddComponent<Hidden>("h");
  auto* c = go->AddComponent<Recorder>("c");
  engine.Frame();
  TakeLog();
  engine.Frame();  // 1/60 s: no fixed step yet
  engine.Frame();  // 2/60 s: one fixed step, before Update
  // The first five entries belong to the frame at 1/60 s, the other seven to the frame at 2/60 s,
  // which begins with the fixed step.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"a.Update", "b.Update", "c.Update", "b.LateUpdate", "c.LateUpdate",
                                                 "h.FixedUpdate", "c.FixedUpdate", "a.Update", "b.Update", "c.Update",
                                                 "b.LateUpdate", "c.LateUpdate"}));
  // Disabled and enabled again, or destroyed with a newcomer added: the order stays that of creation.
  a->SetEnabled(false);
  b->SetEnabled(false);
  // a returns before the next frame, while b stays off through it and returns only after d has
  // joined. Merely appending on enable would put b behind d, which the expected log rules out.
  a->SetEnabled(true);
  Destroy(c);
  auto* d = go->AddComponent<LateToo>("d");
  engine.Frame();  // d starts; c's memory goes at the end of this frame
  b->SetEnabled(true);
  TakeLog();
  engine.Frame();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"h.FixedUpdate", "a.Update", "b.Update", "d.Update", "b.LateUpdate",
                                                 "d.LateUpdate"}));
  // The lookup goes through d to the components of their common object, where c was the only
  // Recorder.
  EXPECT_EQ(d->GetComponent<Recorder>(), nullptr);
}

TEST(TransformTest, GetWorldPoseMatchesTheSingleAccessorsExactly) {
  Engine engine;
  for (int depth : {1, 2, 5, 40}) {
    SCOPED_TRACE("depth " + std::to_string(depth));
    Transform* t = nullptr;
    for (int i = 0; i < depth; ++i) {
      GameObject* go = GameObject::Create("n" + std::to_string(i), t);
      // Each new object becomes the parent of the next, so t ends as the deepest one; the first
      // gets a null parent and is a root. At i = 1 the local position is (2.5, -0.25, 1) and the
      // scale (1.1, 0.9, 1.3).
      t = &go->transform();
      float f = static_cast<float>(i);
      t->SetLocalPosition({1.5f + f, -0.25f * f, 2 - f});
      t->SetLocalRotation(EulerDegrees(10 + 7 * f, 33 - 5 * f, 3 * f));
      t->SetLocalScale({1 + 0.1f * f, 0.9f, i % 2 ? 1.3f : 0.7f});  // non-uniform, so the order of products shows
    }
    Vec3 p, s;
    Quat q;
    t->GetWorldPose(p, q, s);
    // Compared with ==, not within a tolerance: both routes must do the same arithmetic in the
    // same order, or the last bits differ.
    EXPECT_EQ(p, t->position());
    EXPECT_EQ(q, t->rotation());
    EXPECT_EQ(s, t->lossyScale());
    Mat4 reference = glm::translate(Mat4(1), t->localPosition()) * glm::mat4_cast(t->localRotation()) *
                     glm::scale(Mat4(1), t->localScale());
    // The parent's matrix comes from the accessor, so this checks a single level: parent times
    // local.
    if (t->parent()) reference = t->parent()->localToWorldMatrix() * reference;
    Mat4 m = t->localToWorldMatrix();
    // The tolerance grows with the element, as the scales multiply down the chain: about 1e-4 near
    // zero, about 0.1 for an element of 1000.
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) EXPECT_NEAR(m[c][r], reference[c][r], 1e-4f * (1 + std::abs(reference[c][r])));
  }
}

// World values are kept once read; every write above a transform (its own, a parent's, a grandparent's, a
// re-parenting) must drop them. After each change the leaf's world values, read after the
// chain was read in full (so that every level keeps its values), are checked against the products of the local
// values computed afresh.
TEST(TransformTest, KeptWorldValuesFollowEveryWriteAbove) {
  Engine engine;
  std::vector<Transform*> chain;
  for (int i = 0; i < 4; ++i) {
    // The parent is read before the push, so it is the previous level; the test on i keeps back()
    // from being called on the empty vector.
    chain.push_back(&GameObject::Create("n" + std::to_string(i), i ? chain.back() : nullptr)->transform());
    const float f = static_cast<float>(i);
    chain.back()->SetLocalPosition({1 + f, 0.5f * f, -f});
    chain.back()->SetLocalRotation(EulerDegrees(5 * f, 20 + 10 * f, 0));
    chain.back()->SetLocalScale({1 + 0.2f * f, 1, 0.8f});
  }
  Transform* other = &GameObject::Create("other")->transform();
  other->SetLocalPosition({-3, 2, 7});
  other->SetLocalRotation(EulerDegrees(0, -60, 15));
  GameObject* holder = GameObject::Create("holder");
  holder->transform().SetLocalPosition({40, 0, 0});
  Transform* leaf = chain.back();
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  // The cases build on one another: each changes the hierarchy the previous one left, so their
  // order matters. Moving "other" reaches the leaf only because the case before hung chain[2]
  // under it, and holder matters only once chain[1] is its child.
  const Case cases[] = {
      {"nothing", [] {}},
      {"the root moves",
       [&] {
         chain[0]->SetLocalPosition({9, -1, 4});
       }},
      {"the root turns", [&] { chain[0]->SetLocalRotation(EulerDegrees(0, 135, 0)); }},
      {"the root grows",
       [&] {
         chain[0]->SetLocalScale({2, 2, 0.5f});
       }},
      {"a middle level turns by Rotate",
       [&] {
         chain[1]->Rotate({0, 30, 0});
       }},
      {"a middle level is placed in world space",
       [&] {
         chain[2]->SetPosition({0, 5, 0});
       }},
      {"a middle level is turned in world space", [&] { chain[2]->SetRotation(EulerDegrees(0, 10, 0)); }},
      {"the root looks at a point",
       [&] {
         chain[0]->LookAt({100, 0, 100});
       }},
      {"the leaf itself moves",
       [&] {
         leaf->SetLocalPosition({0, 0, 3});
       }},
      {"a middle level hangs under another object", [&] { chain[2]->SetParent(other, false); }},
      {"that object moves",
       [&] {
         other->SetLocalPosition({1, 1, 1});
       }},
      {"the middle level comes back, world pose kept", [&] { chain[2]->SetParent(chain[1]); }},
      {"a middle level becomes a root", [&] { chain[1]->SetParent(nullptr); }},
      {"it hangs under an object, local values kept", [&] { chain[1]->SetParent(&holder->transform(), false); }},
      {"that object turns and grows",
       [&] {
         holder->transform().SetLocalRotation(EulerDegrees(30, 0, 0));
         holder->transform().SetLocalScale({1, 3, 1});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The results are dropped on purpose; the reads themselves are the point. The inverse is read
    // too, because it is checked below and must not survive the change either.
    for (Transform* t : chain) t->position(), t->rotation(), t->lossyScale(), t->InverseTransformPoint({0, 0, 0});
    c.change();
    // Afresh: the products of the local values from the root down.
    Mat4 m(1);
    Quat q(1, 0, 0, 0);
    Vec3 s(1);
    std::vector<const Transform*> up;
    // Follows the parents as they are after the change, so the reference is right for re-parented
    // chains as well; the reversed walk then multiplies from the root down.
    for (const Transform* t = leaf; t; t = t->parent()) up.push_back(t);
    for (auto it = up.rbegin(); it != up.rend(); ++it) {
      const Transform* t = *it;
      m = m * glm::translate(Mat4(1), t->localPosition()) * glm::mat4_cast(t->localRotation()) *
          glm::scale(Mat4(1), t->localScale());
      q = q * t->localRotation();
      // Scales multiply axis by axis, ignoring the rotations between levels. After "the root
      // grows" x is 2 * 1.2 * 1.4 * 1.6 = 5.376 and z is 0.5 * 0.8 * 0.8 * 0.8 = 0.256.
      s = s * t->localScale();
    }
    // glm matrices are stored by column, so m[3] is the translation: the leaf's origin in world
    // space.
    const Vec3 p(m[3]);
    Vec3 wp, ws;
    Quat wq;
    leaf->GetWorldPose(wp, wq, ws);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(leaf->position()[i], p[i], 1e-4f * (1 + std::abs(p[i])));
      EXPECT_NEAR(wp[i], p[i], 1e-4f * (1 + std::abs(p[i])));
      EXPECT_NEAR(leaf->lossyScale()[i], s[i], 1e-5f);
      EXPECT_NEAR(ws[i], s[i], 1e-5f);
    }
    // q and -q are the same rotation, hence the absolute value. The bound allows about half a
    // degree of difference.
    EXPECT_GT(std::abs(glm::dot(leaf->rotation(), q)), 1 - 1e-5f);
    EXPECT_GT(std::abs(glm::dot(wq, q)), 1 - 1e-5f);
    // The leaf's world origin must map back to its local zero.
    const Vec3 back = leaf->InverseTransformPoint(p);
    EXPECT_NEAR(glm::length(back), 0, 1e-3f);
  }
}

TEST(TransformTest, WorldPoseFollowsTheParentAndLookAtFacesThePoint) {
  Engine engine;
  GameObject* parent = GameObject::Create("p");
  parent->transform().SetLocalPosition({10, 0, 0});
  parent->transform().SetLocalRotation(EulerDegrees(0, 90, 0));  // +Z turns to +X
  GameObject* child = GameObject::Create("c", &parent->transform());
  child->transform().SetLocalPosition({0, 0, 2});
  Vec3 p = child->transform().position();
  EXPECT_NEAR(p.x, 12, 1e-5);
  EXPECT_NEAR(p.z, 0, 1e-5);
  // The setter has to solve for the local position: the offset from the parent is (-10, 1, 0), and
  // undoing the quarter turn gives a local (0, 1, -10).
  child->transform().SetPosition({0, 1, 0});
  EXPECT_NEAR(child->transform().position().y, 1, 1e-5);
  EXPECT_NEAR(child->transform().position().x, 0, 1e-5);

  GameObject* looker = GameObject::Create("l");
  // The target is straight behind the default +Z direction, so this takes a full half turn.
  looker->transform().LookAt(Vec3{0, 0, -5});
  Vec3 f = looker->transform().forward();
  EXPECT_NEAR(f.z, -1, 1e-5);
  EXPECT_NEAR(f.x, 0, 1e-5);

  GameObject* other = GameObject::Create("o");
  other->transform().SetLocalPosition({3, 0, 3});
  // Keeping the world position (3, 0, 3) under the moved and turned parent means the local
  // position becomes (-3, 0, -7).
  other->transform().SetParent(&parent->transform(), true);
  EXPECT_NEAR(other->transform().position().x, 3, 1e-4) << "re-parenting keeps the world position";
  EXPECT_NEAR(other->transform().position().z, 3, 1e-4);
}

}  // namespace
}  // namespace k9

namespace k9 {
namespace {

TEST(HookTest, HooksAddedOrRemovedDuringAPassTakeEffectAfterIt) {
  Engine engine;
  std::vector<std::string> log;
  // Declared ahead of the first hook, which captures it by reference. Both ids are read only when
  // the pass runs, by which time the two AddHook calls have returned.
  int second = 0;
  int first = engine.AddHook(Stage::Tweens, [&](float) {
    log.push_back("first");
    // Reshaping the list from inside the pass: many adds (a reallocation), and removing itself and the next.
    for (int i = 0; i < 8; ++i) engine.AddHook(Stage::Tweens, [&log](float) { log.push_back("added"); });
    // The hook removes itself while it is still running and goes on to use its captures on the
    // next line, so the engine must keep the callable alive until it returns.
    engine.RemoveHook(first);
    engine.RemoveHook(second);
  });
  second = engine.AddHook(Stage::Tweens, [&](float) { log.push_back("second"); });
  engine.Frame();
  EXPECT_EQ(log, std::vector<std::string>{"first"}) << "a hook removed mid-pass is skipped; added ones wait";
  log.clear();
  engine.Frame();
  // One entry for each of the eight added hooks and none from the two removed ones. Had the first
  // hook survived, it would have logged again and added eight more.
  EXPECT_EQ(log, std::vector<std::string>(8, "added"));
}

}  // namespace
}  // namespace k9
