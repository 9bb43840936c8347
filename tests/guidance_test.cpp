// Guidance by the dog's nose, through the real "GamePlay" scene on the simulated clock: the scent trail's paw
// prints follow the walkable route round walls to the target and stay with the running dog; a sniff fades after
// showSeconds, the assist setting keeps it; the trail and the minimap re-aim at the officer after the bag
// pick-up. Headless, without a renderer: the prints are computed all the same (a bot reads them).
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "game/pref_keys.h"
#include "mission/levels_data.h"
#include "mission/player.h"
#include "mission/scent_trail.h"
#include "mission/visual.h"
#include "mission_ui/play_ui.h"
#include "platform/core/time.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_mesh.h"
#include "platform/physics/physics.h"
#include "platform/prefs/prefs.h"
#include "platform/trace/trace.h"
#include "platform/ui/minimap.h"
#include "support/mission_world.h"

namespace k9 {
namespace {

constexpr double kPlayStarted = 6.2;  // game seconds: the swap to the playable dog is over
constexpr float kEye = 0.8f;          // metres above the floor for sight lines

float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The wall (a collider drawn as a Wall or GlassWall) on the straight line from a to b at eye height, if any.
const GameObject* WallBetween(Vec3 a, Vec3 b) {
  a.y += kEye;
  b.y += kEye;
  const Vec3 d = b - a;
  const float len = glm::length(d);
  RaycastHit hit;
  if (len < 1e-3f || !Physics::Raycast(a, d / len, len, &hit) || !hit.collider) return nullptr;
  const GameObject* go = hit.collider->gameObject();
  const Visual* v = go->GetComponent<Visual>();
  return v && (v->kind == "Wall" || v->kind == "GlassWall") ? go : nullptr;
}

// Counts `sniff` trace events.
class SniffCounter {
 public:
  SniffCounter() {
    id_ = Trace::AddListener([this](const nlohmann::ordered_json& e) {
      if (e.value("ev", "") == "sniff") {
        ++count;
        target = e.value("target", "");
      }
    });
  }
  ~SniffCounter() { Trace::RemoveListener(id_); }
  int count = 0;
  std::string target;

 private:
  int id_;
};

struct Guided {
  test::MissionWorld world;
  Player* dog = nullptr;
  ScentTrail* trail = nullptr;

  void Start(int mission) {
    world.Start(mission, 1);
    trail = ScentTrail::Instance();
    world.engine().RunFor(kPlayStarted);
    dog = Player::Instance();
  }
  void Place(Vec3 at) {
    dog->transform()->SetPosition(at);
    if (auto* body = dog->GetComponent<RigidBody>()) body->SetVelocity({0, 0, 0});
    world.engine().RunFrames(2);
  }
  void Hold(GameObject* walker) {
    if (auto* agent = walker ? walker->GetComponent<NavAgent>() : nullptr) agent->speed = 0;
  }
  float MaxAlpha() const {
    float m = 0;
    for (const auto& p : trail->prints()) m = std::max(m, p.alpha);
    return m;
  }
};

TEST(GuidanceTest, TheTrailLeadsRoundAWallOverTheWalkableFloorToTheTarget) {
  Guided g;
  g.Start(2);  // the lounge: a walker among gates behind glass walls
  ASSERT_NE(g.trail, nullptr) << "the mission scene has no ScentTrail";
  ASSERT_NE(g.dog, nullptr);
  GameObject* target = g.dog->Target;
  ASSERT_NE(target, nullptr);
  g.Hold(target);
  g.world.engine().RunFrames(2);
  const Vec3 goal = target->transform().position();

  // A spot on the floor, 8 to 24 m off, from which a wall stands between the dog and the suspect.
  std::optional<Vec3> spot;
  for (float r = 8; r <= 24 && !spot; r += 4)
    for (int k = 0; k < 24 && !spot; ++k) {
      const float a = static_cast<float>(k) * 6.2831853f / 24;
      std::optional<Vec3> p = NavMesh::SamplePosition(goal + Vec3{r * std::cos(a), 0, r * std::sin(a)}, 0.3f);
      if (!p || std::abs(p->y - goal.y) > 0.5f || !WallBetween(*p, goal)) continue;
      std::optional<NavPath> path = NavMesh::CalculatePath(*p, goal);
      if (path && path->complete) spot = p;
    }
  ASSERT_TRUE(spot.has_value()) << "no spot behind a wall from the suspect";
  g.Place(*spot);
  ASSERT_TRUE(WallBetween(g.dog->transform()->position(), goal));

  SniffCounter sniffs;
  g.trail->Sniff();
  ASSERT_TRUE(g.trail->showing());
  EXPECT_EQ(sniffs.count, 1);
  EXPECT_EQ(sniffs.target, target->name);
  const auto& prints = g.trail->prints();
  ASSERT_GE(prints.size(), 8u);

  const Vec3 from = g.dog->transform()->position();
  EXPECT_LT(Flat(prints.front().position, from), 1.5f) << "the trail starts at the dog";
  EXPECT_LT(Flat(prints.back().position, goal), 1.5f) << "the last print reaches the suspect";
  float length = 0;
  for (size_t i = 0; i < prints.size(); ++i) {
    SCOPED_TRACE("print " + std::to_string(i));
    const Vec3 p = prints[i].position;
    std::optional<Vec3> onMesh = NavMesh::SamplePosition(p, 0.5f);
    ASSERT_TRUE(onMesh.has_value());
    EXPECT_LT(Flat(*onMesh, p), 0.02f) << "off the walkable floor";
    EXPECT_LT(std::abs(onMesh->y - p.y), 0.15f);
    EXPECT_NEAR(glm::length(prints[i].forward), 1.0f, 1e-3f);
    EXPECT_NEAR(prints[i].forward.y, 0.0f, 1e-4f);
    EXPECT_GT(prints[i].alpha, 0.0f);
    EXPECT_LE(prints[i].alpha, 1.0f);
    if (i == 0) continue;
    const float step = Flat(prints[i - 1].position, p);
    length += step;
    EXPECT_GT(step, 0.3f);
    EXPECT_LT(step, 1.2f) << "a gap in the trail";
    EXPECT_EQ(WallBetween(prints[i - 1].position, p), nullptr) << "the trail goes through a wall";
  }
  // Left, right, left: along a straight leg each print lies to the other side of the line through its
  // neighbours than the one before it.
  int checked = 0;
  float lastSide = 0;
  for (size_t i = 1; i + 1 < prints.size(); ++i) {
    const Vec3 f = prints[i].forward;
    if (glm::dot(prints[i - 1].forward, f) < 0.999f || glm::dot(prints[i + 1].forward, f) < 0.999f) {
      lastSide = 0;
      continue;
    }
    const Vec3 off = prints[i].position - (prints[i - 1].position + prints[i + 1].position) * 0.5f;
    const float side = f.x * off.z - f.z * off.x;
    if (lastSide != 0) {
      EXPECT_LT(side * lastSide, 0) << "prints " << i - 1 << " and " << i << " on one side";
      ++checked;
    }
    lastSide = side;
  }
  EXPECT_GT(checked, 3);
  EXPECT_GT(length, Flat(from, goal) + 1.0f) << "the trail does not go round the wall";
  // Far ahead dims; the first prints show in full.
  EXPECT_FLOAT_EQ(prints.front().alpha, 1.0f);
  EXPECT_LE(prints.back().alpha, prints.front().alpha);
  // The minimap has the same route.
  ASSERT_NE(Minimap::Instance(), nullptr);
  ASSERT_GE(Minimap::Instance()->route().size(), 2u);
  EXPECT_EQ(Minimap::Instance()->route(), g.trail->route());
}

TEST(GuidanceTest, ASniffFadesAfterShowSecondsFollowsTheDogAndIsRefusedOutsidePlay) {
  Guided g;
  g.world.Start(2, 1);
  ScentTrail* trail = ScentTrail::Instance();
  ASSERT_NE(trail, nullptr);
  SniffCounter sniffs;
  g.world.engine().RunFor(2.0);
  trail->Sniff();  // the opening shot: no dog in play yet
  EXPECT_FALSE(trail->showing());
  EXPECT_EQ(sniffs.count, 0);

  g.world.engine().RunFor(kPlayStarted - 2.0);
  g.trail = trail;
  g.dog = Player::Instance();
  ASSERT_NE(g.dog, nullptr);
  EXPECT_FALSE(trail->showing()) << "the trail shows before any sniff";
  EXPECT_FALSE(trail->route().empty()) << "the map's route is planned all through play";
  ASSERT_FLOAT_EQ(trail->showSeconds, 4.0f);
  const double sniffedAt = Time::time;
  trail->Sniff();
  EXPECT_EQ(sniffs.count, 1);
  struct Case {
    double at;  // game seconds after the sniff
    bool showing;
    float maxAlpha;  // the strongest print's alpha, within 0.05
  };
  for (Case c : {Case{1.0, true, 1.0f}, Case{2.9, true, 1.0f}, Case{3.5, true, 0.5f}, Case{3.9, true, 0.1f},
                 Case{4.05, false, 0.0f}, Case{6.0, false, 0.0f}}) {
    g.world.engine().RunFor(sniffedAt + c.at - Time::time);
    SCOPED_TRACE("at " + std::to_string(c.at) + " s");
    EXPECT_EQ(trail->showing(), c.showing);
    EXPECT_NEAR(g.MaxAlpha(), c.maxAlpha, 0.05f);
    EXPECT_EQ(trail->prints().empty(), !c.showing);
  }

  // While it shows, it is planned again from where the dog now is, toward where the walker now is.
  trail->Sniff();
  EXPECT_EQ(sniffs.count, 2);
  const Vec3 moved = g.dog->transform()->position() + Vec3{3, 0, 0};
  std::optional<Vec3> onFloor = NavMesh::SamplePosition(moved, 1.0f);
  ASSERT_TRUE(onFloor.has_value());
  g.Place(*onFloor);
  g.world.engine().RunFor(1.0);
  ASSERT_TRUE(trail->showing());
  EXPECT_LT(Flat(trail->prints().front().position, g.dog->transform()->position()), 1.5f);
  EXPECT_LT(Flat(trail->prints().back().position, g.dog->Target->transform().position()), 1.5f);

  // The outcome ends it and refuses more sniffs.
  ASSERT_NE(PlayUI::Instance(), nullptr);
  PlayUI::Instance()->MissionComplete();
  g.world.engine().RunFrames(2);
  EXPECT_FALSE(trail->showing());
  trail->Sniff();
  EXPECT_FALSE(trail->showing());
  EXPECT_EQ(sniffs.count, 2);
}

TEST(GuidanceTest, TheAssistSettingKeepsTheTrailWithoutASniff) {
  Guided g;
  Prefs::SetInt(PrefKeys::AlwaysScentTrail, 1);
  SniffCounter sniffs;
  g.Start(1);
  ASSERT_NE(g.trail, nullptr);
  EXPECT_TRUE(g.trail->alwaysOn) << "read from \"_alwaysScentTrail\" at start";
  for (double wait : {0.5, 5.0, 10.0}) {
    g.world.engine().RunFor(wait);
    SCOPED_TRACE("after " + std::to_string(wait) + " s more");
    EXPECT_TRUE(g.trail->showing());
    EXPECT_FLOAT_EQ(g.MaxAlpha(), 1.0f);
  }
  EXPECT_EQ(sniffs.count, 0) << "nobody sniffed";
  // Switched off in play, it fades like a sniff that is over.
  g.trail->alwaysOn = false;
  g.world.engine().RunFrames(1);
  EXPECT_FALSE(g.trail->showing());
}

TEST(GuidanceTest, AfterThePickUpTheTrailAndTheMinimapLeadToTheOfficer) {
  Guided g;
  g.Start(3);
  LevelsData* level = LevelsData::Instance();
  ASSERT_NE(level, nullptr);
  ASSERT_TRUE(level->IsBagPickLevel);
  GameObject* bag = level->ArrowTarget;
  GameObject* officer = level->PoliceMan;
  ASSERT_NE(bag, nullptr);
  ASSERT_NE(officer, nullptr);
  MinimapMarker* bagMarker = bag->GetComponent<MinimapMarker>();
  MinimapMarker* officerMarker = officer->GetComponent<MinimapMarker>();
  ASSERT_NE(bagMarker, nullptr);
  ASSERT_NE(officerMarker, nullptr) << "the officer has no minimap marker";
  EXPECT_TRUE(bagMarker->shown());
  EXPECT_FALSE(officerMarker->shown()) << "the officer is marked before the bag is found";
  EXPECT_EQ(g.dog->Target, bag);
  g.trail->alwaysOn = true;
  g.world.engine().RunFrames(1);
  ASSERT_TRUE(g.trail->showing());
  EXPECT_LT(Flat(g.trail->route().back(), bag->transform().position()), 2.0f);

  g.Place(bag->transform().position());
  g.dog->PickBag();
  g.world.engine().RunFor(2.0);  // 1.5 s in the bag's trigger while picking
  ASSERT_EQ(g.dog->Target, officer) << "the pick-up did not happen";
  EXPECT_FALSE(bagMarker->shown());
  EXPECT_TRUE(officerMarker->shown());
  g.world.engine().RunFor(0.3);  // a plan is due
  ASSERT_TRUE(g.trail->showing());
  EXPECT_LT(Flat(g.trail->route().back(), officer->transform().position()), 2.0f);
  EXPECT_LT(Flat(g.trail->prints().back().position, officer->transform().position()), 2.0f);
  ASSERT_NE(Minimap::Instance(), nullptr);
  EXPECT_EQ(Minimap::Instance()->route(), g.trail->route());
}

}  // namespace
}  // namespace k9
