// The mission airport is closed: wherever a walkable floor ends, another floor at the same height carries on or
// something solid stands on the edge, so that neither the dog nor anyone else can walk off the world. Checked on
// the real "GamePlay" scene, from its colliders, and by running the dog at the edges that open on to the land
// round the terminal (the street, the staff corridor, the service yard, the apron's corners).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "mission/player.h"
#include "mission/visual.h"
#include "platform/character/character.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera_rigs.h"
#include "support/mission_world.h"

namespace k9 {
namespace {

struct Box {
  std::string name;
  const Transform* t;
  Vec3 center, half;  // in the object's axes
  bool Contains(Vec3 world, float margin = 0) const {
    const Vec3 p = t->InverseTransformPoint(world) - center;
    return std::abs(p.x) <= half.x + margin && std::abs(p.y) <= half.y + margin && std::abs(p.z) <= half.z + margin;
  }
};

struct Layout {
  std::vector<Box> floors, solids;

  // The airport's and the cabin's solid boxes (a floor is one whose look is a "...Floor"), as the scene has them.
  static Layout Of(const Scene& scene) {
    Layout l;
    std::function<void(GameObject*)> visit = [&](GameObject* go) {
      auto* box = go->GetComponent<BoxCollider>();
      auto* visual = go->GetComponent<Visual>();
      if (box && !box->isTrigger()) {
        // Collider sizes are in the object's axes before its scale; Contains works in those axes.
        Box b{go->name, &go->transform(), box->center(), box->size() * 0.5f};
        const bool floor = visual && visual->kind.size() >= 5 && visual->kind.ends_with("Floor");
        (floor ? l.floors : l.solids).push_back(b);
      }
      for (Transform* child : go->transform().children()) visit(child->gameObject());
    };
    for (GameObject* root : scene.GetRootGameObjects())
      if (root->name == "Airport" || root->name == "Cabin") visit(root);
    return l;
  }
  static float Top(const Box& f) { return f.t->TransformPoint(f.center + Vec3(0, f.half.y, 0)).y; }
  // A floor under (x, z) whose top is at `top`.
  bool FloorAt(float x, float z, float top, const Box* except = nullptr) const {
    for (const Box& f : floors)
      if (&f != except && std::abs(Top(f) - top) < 0.05f && f.Contains({x, top - 0.01f, z}, 0.001f)) return true;
    return false;
  }
  bool SolidAt(Vec3 p) const {
    for (const Box& s : solids)
      if (s.Contains(p)) return true;
    return false;
  }
};

TEST(PlayAreaTest, EveryEdgeOfTheWalkableFloorsIsClosed) {
  test::MissionWorld world;
  world.Start(1, 1);
  const Layout layout = Layout::Of(*SceneManager::GetActiveScene());
  ASSERT_GE(layout.floors.size(), 8u);
  // Each floor's four edges, sampled every 0.25 m just outside, at the height of a dog's body: there must be
  // more floor at the same height or something solid. Open stretches are reported by floor and ends.
  std::vector<std::string> open;
  for (const Box& f : layout.floors) {
    const float top = Layout::Top(f);
    const Vec3 lo = f.t->TransformPoint(f.center - f.half), hi = f.t->TransformPoint(f.center + f.half);
    const float x0 = std::min(lo.x, hi.x), x1 = std::max(lo.x, hi.x), z0 = std::min(lo.z, hi.z),
                z1 = std::max(lo.z, hi.z);
    struct Edge {
      Vec2 a, b, out;
    };
    const Edge edges[] = {{{x0, z0}, {x1, z0}, {0, -1}},
                          {{x0, z1}, {x1, z1}, {0, 1}},
                          {{x0, z0}, {x0, z1}, {-1, 0}},
                          {{x1, z0}, {x1, z1}, {1, 0}}};
    for (const Edge& e : edges) {
      const float len = glm::length(e.b - e.a);
      bool inOpen = false;
      Vec2 openFrom{};
      for (float s = 0.25f; s <= len - 0.25f + 1e-3f; s += 0.25f) {
        const Vec2 q = e.a + (e.b - e.a) * (s / len) + e.out * 0.1f;
        const bool closed = layout.FloorAt(q.x, q.y, top, &f) || layout.SolidAt({q.x, top + 0.4f, q.y});
        if (!closed && !inOpen) openFrom = q;
        if (closed && inOpen)
          open.push_back(f.name + " from (" + std::to_string(openFrom.x) + ", " + std::to_string(openFrom.y) +
                         ") to (" + std::to_string(q.x) + ", " + std::to_string(q.y) + ")");
        inOpen = !closed;
      }
      if (inOpen)
        open.push_back(f.name + " from (" + std::to_string(openFrom.x) + ", " + std::to_string(openFrom.y) +
                       ") to its end");
    }
  }
  EXPECT_TRUE(open.empty()) << "open edges: " << ::testing::PrintToString(open);
}

// Each mission's opening shot flies to where the follow camera takes over: it never passes through a wall,
// fence or other solid on the way, and it ends with nothing solid between it and the dog, so the last second
// before the hand-over shows the dog and not the back of a wall.
TEST(PlayAreaTest, EveryOpeningShotFliesClearOfWallsAndEndsInSightOfTheDog) {
  test::MissionWorld world;
  world.Start(1, 1);
  const Layout layout = Layout::Of(*SceneManager::GetActiveScene());
  for (int m = 1; m <= 15; ++m) {
    char root[16];
    std::snprintf(root, sizeof root, "Mission%02d", m);
    SCOPED_TRACE(root);
    GameObject* mission = world.Find(root);
    ASSERT_NE(mission, nullptr);
    Transform* shot = mission->transform().Find("StartCamera");
    Transform* start = mission->transform().Find("DogStart");
    ASSERT_TRUE(shot && start);
    auto* path = shot->gameObject()->GetComponent<PathCamera>();
    ASSERT_NE(path, nullptr);
    for (int i = 0; i <= 100; ++i) {
      const Vec3 at = path->Evaluate(static_cast<float>(i) / 100.0f);
      EXPECT_FALSE(layout.SolidAt(at)) << "the camera is inside a solid at t = " << i / 100.0f << ", (" << at.x << ", "
                                       << at.y << ", " << at.z << ")";
    }
    const Vec3 end = path->Evaluate(1.0f), head = start->position() + Vec3(0, 0.7f, 0);
    for (int i = 1; i < 40; ++i) {
      const Vec3 q = head + (end - head) * (static_cast<float>(i) / 40.0f);
      EXPECT_FALSE(layout.SolidAt(q)) << "something solid between the dog and the shot's end at (" << q.x << ", " << q.y
                                      << ", " << q.z << ")";
    }
  }
}

TEST(PlayAreaTest, TheDogRunningAtTheEdgesStaysOnTheFloor) {
  test::MissionWorld world;
  world.Start(4, 1);  // a street chase; the dog is free from 6 s
  world.engine().RunFor(6.2);
  const Layout layout = Layout::Of(*SceneManager::GetActiveScene());
  Player* dog = Player::Instance();
  ASSERT_NE(dog, nullptr);
  auto* controller = dog->GetComponent<ThirdPersonController>();
  ASSERT_NE(controller, nullptr);
  controller->SetCamera(nullptr);  // the stick's axes are the world's: (x, z)
  struct Case {
    const char* edge;
    Vec2 from, toward;
  };
  const Case cases[] = {
      {"street, car park side", {0, -57}, {0, -1}},
      {"street, east end", {55, -50}, {1, 0}},
      {"street, west end", {-55, -56}, {-1, -0.3f}},
      {"staff corridor's end", {-64, 30}, {-1, 0.2f}},
      {"service yard", {104, 44}, {1, 0.4f}},
      {"apron's south-west corner", {-66, 54}, {-0.2f, -1}},
      {"behind the runway fence's gap", {30, 113}, {0.3f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    Transform& t = *dog->transform();
    t.SetPosition({c.from.x, 0.02f, c.from.y});
    if (auto* body = dog->GetComponent<RigidBody>()) body->SetVelocity({0, 0, 0});
    const Vec2 d = glm::normalize(c.toward);
    controller->axisSource = [d] { return d; };
    world.engine().RunFor(2.5);  // at 7 m/s the edge is reached in under a second, then it is pushed against
    const Vec3 p = t.position();
    EXPECT_GT(p.y, -0.2f) << "fell at (" << p.x << ", " << p.z << ")";
    EXPECT_TRUE(layout.FloorAt(p.x, p.z, 0.0f)) << "off the floor at (" << p.x << ", " << p.z << ")";
    // It did run: pressed against the edge, well away from where it started.
    EXPECT_GT(glm::length(Vec2(p.x, p.z) - c.from), 1.5f);
  }
  controller->axisSource = nullptr;
}

}  // namespace
}  // namespace k9
