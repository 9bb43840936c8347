// The way-point walker and the officer follower on small fixtures: a floor with a navigation mesh, a walker with
// its agent, tagged trigger volumes, an officer and his target point.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "audio/sound_manager.h"
#include "mission/levels_data.h"
#include "mission/patrol.h"
#include "mission/player.h"
#include "mission/policeman_movement.h"
#include "mission/traveller.h"
#include "mission/visual.h"
#include "mission_ui/play_ui.h"
#include "platform/core/content.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_mesh.h"
#include "platform/physics/physics.h"
#include "platform/trace/trace.h"
#include "support/mission_world.h"

namespace k9 {
namespace {

struct WalkerFixture {
  test::MissionWorld world;  // the boot scene: the game manager
  std::vector<GameObject*> points;
  GameObject* figure = nullptr;
  Patrol* walker = nullptr;
  NavAgent* agent = nullptr;
  std::vector<nlohmann::ordered_json> events;
  int listener = 0;

  explicit WalkerFixture(const char* tag, std::vector<Vec3> route) {
    NavBuildInput input;
    // The mesh belongs to this scene: the boot scene's loader prepares the main menu, whose own mesh must not
    // take over this scene's agents.
    input.scene = SceneManager::GetActiveScene();
    input.AddWalkableBox({0, -0.25f, 0}, {60, 0.5f, 60});
    EXPECT_TRUE(NavMesh::Build(input));
    GameObject* floor = GameObject::Create("Floor");
    floor->transform().SetPosition({0, -0.25f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({60, 0.5f, 60});
    for (size_t i = 0; i < route.size(); ++i) {
      points.push_back(GameObject::Create("P" + std::to_string(i)));
      points.back()->transform().SetPosition(route[i]);
    }
    GameObject::Create("UI")->AddComponent<PlayUI>();
    GameObject* sound = GameObject::Create("Sound");
    auto* manager = sound->AddComponent<SoundManager>();
    manager->SoundEffects = sound->AddComponent<AudioSource>();
    manager->MetalBeep = Audio::GetClip("metal_beep");
    figure = GameObject::Create("Figure");
    figure->tag = tag;
    figure->transform().SetPosition(route.empty() ? Vec3{0, 0, 0} : route[0] - Vec3{2, 0, 0});
    auto* capsule = figure->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.35f), capsule->SetHeight(1.8f), capsule->SetCenter({0, 0.9f, 0});
    agent = figure->AddComponent<NavAgent>();
    agent->speed = 1.5f;
    agent->acceleration = 20;
    figure->AddComponent<Animator>()->kind = AnimKind::Suspect;
    walker = figure->AddComponent<Patrol>();
    for (auto* p : points) walker->points.push_back(&p->transform());
    listener = Trace::AddListener([this](const nlohmann::ordered_json& e) { events.push_back(e); });
  }
  ~WalkerFixture() { Trace::RemoveListener(listener); }
  int Count(const std::string& ev, const std::string& key, const std::string& value) const {
    int n = 0;
    for (auto& e : events) n += e.value("ev", "") == ev && e.contains(key) && e[key] == value;
    return n;
  }
  GameObject* Volume(const char* name, const char* tag, Vec3 at) {
    GameObject* v = GameObject::Create(name);
    v->tag = tag;
    v->transform().SetPosition(at);
    auto* box = v->AddComponent<BoxCollider>();
    box->SetSize({1, 2, 4});
    box->SetTrigger(true);
    return v;
  }
};

TEST(MissionPeopleTest, WayPointsCycleInArrayOrder) {
  WalkerFixture f("SuspeciousMan", {{-6, 0, 0}, {6, 0, 0}, {0, 0, 8}});
  std::vector<int> visited;
  Vec3 last{1e9f, 0, 0};
  for (int frame = 0; frame < 60 * 40 && visited.size() < 5; ++frame) {
    f.world.engine().RunFrames(1);
    Vec3 d = f.agent->destination();
    if (Distance(d, last) > 0.01f) {
      last = d;
      for (size_t i = 0; i < f.points.size(); ++i)
        if (Distance(d, f.points[i]->transform().position()) < 0.3f) visited.push_back(static_cast<int>(i));
    }
  }
  EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 0, 1}));
  EXPECT_FALSE(f.agent->autoBraking);
}

TEST(MissionPeopleTest, AWalkerWithoutPointsStandsButStillRuns) {
  WalkerFixture f("SuspeciousMan", {});
  f.world.engine().RunFor(1);
  EXPECT_FALSE(f.agent->hasPath());
  f.agent->SetEnabled(false);
  f.walker->Run();
  EXPECT_TRUE(f.agent->enabled());
  EXPECT_FLOAT_EQ(f.agent->speed, 3.0f);
  EXPECT_TRUE(f.figure->GetComponent<Animator>()->GetBool("Run"));
}

struct DetectorCase {
  const char* name;  // the test's name
  const char* tag;
  bool reacts;
};
void PrintTo(const DetectorCase& c, std::ostream* os) { *os << "tag " << c.tag << (c.reacts ? ", reacts" : ""); }

class DetectorAndHidingPoint : public testing::TestWithParam<DetectorCase> {};

TEST_P(DetectorAndHidingPoint, BeepRunFailVanishOnlyForTheSuspect) {
  const DetectorCase c = GetParam();
  WalkerFixture f(c.tag, {{-10, 0, 0}, {12, 0, 0}});
  f.Volume("Detector", "MetalDetector", {-2, 1, 0});
  f.Volume("Exit", "HiddenPoint", {8, 1, 0});
  double beepAt = -1, shoutAt = -1;
  for (int frame = 0; frame < 60 * 20; ++frame) {
    f.world.engine().RunFrames(1);
    if (beepAt < 0 && f.Count("sound", "clip", "metal_beep") > 0) beepAt = Time::time;
    if (shoutAt < 0 && f.Count("sound", "clip", "suspect_shout") > 0) shoutAt = Time::time;
    if (!f.figure->activeSelf()) break;
  }
  SCOPED_TRACE(c.tag);
  EXPECT_EQ(f.Count("sound", "clip", "metal_beep"), c.reacts ? 1 : 0);
  EXPECT_EQ(f.Count("sound", "clip", "detector_alarm"), c.reacts ? 1 : 0);
  // He walked up to the gate quietly and shouts as the alarm sets him running, once.
  EXPECT_EQ(f.Count("sound", "clip", "suspect_shout"), c.reacts ? 1 : 0);
  if (c.reacts) {
    EXPECT_GE(shoutAt, beepAt);
    EXPECT_LT(shoutAt - beepAt, 0.5);
  }
  EXPECT_EQ(f.Count("log", "text", "Metal"), c.reacts ? 1 : 0);
  EXPECT_EQ(f.Count("mission", "outcome", "failed"), c.reacts ? 1 : 0);
  EXPECT_EQ(f.world.gm().IsGameEnded, c.reacts);
  EXPECT_EQ(f.figure->activeSelf(), !c.reacts);
  EXPECT_EQ(f.figure->GetComponent<Animator>()->GetBool("Run"), c.reacts);
  EXPECT_FLOAT_EQ(f.agent->speed, c.reacts ? 3.0f : 1.5f);
}

// Only the tag as the game spells it ("SuspeciousMan") reacts; the dictionary spelling is another tag.
INSTANTIATE_TEST_SUITE_P(Tags, DetectorAndHidingPoint,
                         testing::Values(DetectorCase{"SuspectTag", "SuspeciousMan", true},
                                         DetectorCase{"Untagged", "Untagged", false},
                                         DetectorCase{"DictionarySpellingIsAnotherTag", "SuspiciousMan", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct OfficerFixture {
  test::MissionWorld world;
  GameObject* officer;
  GameObject* point;
  GameObject* criminal;
  PolicemanMovement* follower;
  Animator* anim;

  explicit OfficerFixture(Vec3 pointAt) {
    GameObject* mission = GameObject::Create("Mission");
    auto* data = mission->AddComponent<LevelsData>();
    criminal = GameObject::Create("Criminal");
    criminal->transform().SetPosition({-5, 0, 3});
    data->CriminalTarget = criminal;
    point = GameObject::Create("Point");
    point->transform().SetPosition(pointAt);
    officer = GameObject::Create("Officer");
    anim = officer->AddComponent<Animator>();
    anim->kind = AnimKind::Officer;
    follower = officer->AddComponent<PolicemanMovement>();
    follower->PoliceAnimator = anim;
    follower->Target = point;
  }
};

TEST(MissionPeopleTest, AnOfficerPointNineAwayHasArrivedAndAimsOnlyAfterTheArrest) {
  OfficerFixture f({0.9f, 0, 0});
  f.world.engine().RunFrames(3);
  EXPECT_EQ(f.follower->DistanceFromTarget, 0);
  EXPECT_FALSE(f.anim->GetBool("Run"));
  EXPECT_FALSE(f.anim->GetBool("Aim")) << "standing idle before the arrest";
  EXPECT_EQ(f.officer->transform().position(), Vec3(0, 0, 0)) << "he does not creep the last 0.9";
  f.world.gm().IsBusted = true;
  f.world.engine().RunFrames(1);
  EXPECT_TRUE(f.anim->GetBool("Aim"));
  Vec3 toCriminal = glm::normalize(f.criminal->transform().position());
  EXPECT_GT(glm::dot(f.officer->transform().forward(), toCriminal), 0.999f);
}

TEST(MissionPeopleTest, AnOfficerRunsStraightAtSpeedAndNeverPastHisPoint) {
  OfficerFixture f({10, 0, 0});
  f.world.engine().RunFrames(1);
  float x0 = f.officer->transform().position().x;
  f.world.engine().RunFrames(60);  // one second at 6 units a second
  EXPECT_TRUE(f.anim->GetBool("Run"));
  EXPECT_NEAR(f.officer->transform().position().x - x0, 6.0f, 1e-3f);
  EXPECT_EQ(f.officer->transform().position().y, 0.0f);
  f.world.engine().RunFor(2);
  // He stops as soon as he is less than one whole unit away, never past the point.
  float x = f.officer->transform().position().x;
  EXPECT_GT(x, 9.0f);
  EXPECT_LE(x, 10.0f);
  EXPECT_EQ(f.follower->DistanceFromTarget, 0);
  EXPECT_FALSE(f.anim->GetBool("Run"));
}

// A traveller walks his round at his speed, stands his pause at each point, faces where he goes and feeds the
// walking animation; he is no Patrol and takes no notice of detector or hiding-point volumes.
TEST(MissionPeopleTest, ATravellerWalksHisRoundPausesAtEachPointAndIgnoresTheSuspectsVolumes) {
  WalkerFixture f("SuspeciousMan", {{10, 0, 0}});  // the suspect's walker, created first: Patrol::Instance
  f.Volume("Detector", "MetalDetector", {4, 1, 0});
  f.Volume("Exit", "HiddenPoint", {8, 1, 0});
  GameObject* man = GameObject::Create("Traveller");
  man->transform().SetPosition({0, 0, 0});
  auto* capsule = man->AddComponent<CapsuleCollider>();
  capsule->SetRadius(0.3f), capsule->SetHeight(1.8f), capsule->SetCenter({0, 0.9f, 0});
  auto* body = man->AddComponent<RigidBody>();
  body->isKinematic = true;
  auto* anim = man->AddComponent<Animator>();
  anim->kind = AnimKind::Suspect;
  auto* t = man->AddComponent<Traveller>();
  t->points = {{0, 0, 0}, {10, 0, 0}, {10, 0, 6}};
  t->speed = 1.25f;
  t->pause = 2.0f;
  f.world.engine().RunFrames(2);
  ASSERT_FALSE(t->corners().empty()) << "his legs are planned at start";
  EXPECT_EQ(Patrol::Instance(), f.walker) << "a traveller is not a walker";
  struct Step {
    double seconds;  // game time after the start
    float x, z;      // where he is, metres (0.1 m)
    bool walking;
  };
  const Step steps[] = {
      {4.0, 5.0f, 0.0f, true},    // 1.25 m/s along the first leg
      {8.0, 10.0f, 0.0f, false},  // arrived at 8 s: stands
      {9.9, 10.0f, 0.0f, false},  // still standing out his 2 s pause
      {12.0, 10.0f, 2.5f, true},  // on along the second leg
      // the third leg (from 16.8 s), 4 m of its 11.66 m back toward the first point
      {20.0, 10.0f - 10.0f * 4.0f / std::sqrt(136.0f), 6.0f - 6.0f * 4.0f / std::sqrt(136.0f), true},
  };
  const double start = Time::time;
  for (const Step& s : steps) {
    f.world.engine().RunFor(start + s.seconds - Time::time);
    SCOPED_TRACE(s.seconds);
    Vec3 p = man->transform().position();
    EXPECT_NEAR(p.x, s.x, 0.15f);
    EXPECT_NEAR(p.z, s.z, 0.15f);
    EXPECT_EQ(t->walking(), s.walking);
    EXPECT_FLOAT_EQ(anim->speedInput(), s.walking ? 1.25f : 0.0f);
    if (s.walking) {
      EXPECT_EQ(anim->state(), AnimState::Walk);
    }
  }
  Vec3 facing = man->transform().forward();
  EXPECT_LT(facing.x, -0.5f) << "he faces the way he walks";
  EXPECT_TRUE(man->activeSelf()) << "the hiding point is not his";
  EXPECT_EQ(f.Count("log", "text", "Metal"), 0) << "the detector is not his";
}

// A traveller on a fixture floor: capsule, kinematic body, animator and his round.
Traveller* AddTraveller(const char* name, std::vector<Vec3> round, float speed, Traveller* leader = nullptr) {
  GameObject* man = GameObject::Create(name);
  man->transform().SetPosition(round.front());
  auto* capsule = man->AddComponent<CapsuleCollider>();
  capsule->SetRadius(0.3f), capsule->SetHeight(1.8f), capsule->SetCenter({0, 0.9f, 0});
  man->AddComponent<RigidBody>()->isKinematic = true;
  man->AddComponent<Animator>()->kind = AnimKind::Suspect;
  auto* t = man->AddComponent<Traveller>();
  t->points = std::move(round);
  t->speed = speed;
  t->pause = 2.0f;
  t->leader = leader;
  return t;
}

// Travellers walking together: each member keeps to the leader's fraction of the same leg on his own line, so a
// member on the outside of a turn (a longer leg) walks a little faster and they all arrive, pause and set off
// together; the dog right in front of a member (not of the leader) stops the whole group, which walks on
// together once it has gone; a member whose round does not match his leader's walks alone, with a warning.
TEST(MissionPeopleTest, TravellersWalkingTogetherKeepTheirPlacesAndTheLeadersPace) {
  WalkerFixture f("SuspeciousMan", {{20, 0, 20}});
  // The leader's round is a triangle; the member walks 1 m outside it, behind him a member 1 m back.
  Traveller* lead = AddTraveller("Leader", {{0, 0, 0}, {10, 0, 0}, {10, 0, 8}}, 1.0f);
  Traveller* side = AddTraveller("Beside", {{0, 0, -1}, {11, 0, -1}, {11, 0, 8}}, 1.0f, lead);
  Traveller* odd = AddTraveller("Odd", {{0, 0, 3}, {8, 0, 3}}, 1.3f, lead);
  std::vector<std::string> logs;
  int id = Trace::AddListener([&](const nlohmann::ordered_json& e) {
    if (e.value("ev", "") == "log") logs.push_back(e.value("text", ""));
  });
  f.world.engine().RunFrames(2);
  Trace::RemoveListener(id);
  ASSERT_FALSE(side->corners().empty());
  EXPECT_EQ(side->leader, lead);
  EXPECT_EQ(lead->followers().size(), 1u) << "the member whose round does not match is no follower";
  EXPECT_EQ(odd->leader, nullptr);
  bool warned = false;
  for (const auto& l : logs) warned |= l.find("Traveller Odd") != std::string::npos;
  EXPECT_TRUE(warned) << "the mismatch is logged with his name";
  struct Step {
    double seconds;
    float leadX, sideX;  // along the first leg (10 m for the leader, 11 m for the member)
    bool walking;
  };
  const Step steps[] = {
      {5.0, 5.0f, 5.5f, true},      // half way along, each on his own line
      {9.9, 9.9f, 10.89f, true},    // nearly there, the member still level with him
      {11.0, 10.0f, 11.0f, false},  // both arrived at 10 s and stand out the pause together
  };
  const double start = Time::time;
  for (const Step& s : steps) {
    f.world.engine().RunFor(start + s.seconds - Time::time);
    SCOPED_TRACE(s.seconds);
    EXPECT_NEAR(lead->transform()->position().x, s.leadX, 0.15f);
    EXPECT_NEAR(side->transform()->position().x, s.sideX, 0.17f);
    EXPECT_NEAR(side->transform()->position().z, -1.0f, 0.05f);
    EXPECT_EQ(lead->walking(), s.walking);
    EXPECT_EQ(side->walking(), s.walking);
  }
  EXPECT_GT(odd->transform()->position().x, 3.0f) << "the odd one walks his own round alone";
  // On the second leg (from 12 s), the dog steps right in front of the member: both stand.
  f.world.engine().RunFor(start + 14.0 - Time::time);
  const Vec3 member = side->transform()->position();
  EXPECT_NEAR(member.z, -1.0f + 9.0f * 2.0f / 8.0f, 0.2f) << "a quarter along his 9 m second leg";
  GameObject* dog = GameObject::Create("Dog");
  dog->AddComponent<Player>();
  dog->transform().SetPosition(member + Vec3{0, 0, 0.9f});
  f.world.engine().RunFor(2.0);
  EXPECT_FALSE(lead->walking());
  EXPECT_FALSE(side->walking());
  EXPECT_LT(Distance(side->transform()->position(), member), 0.15f) << "the member stood";
  const float leadZ = lead->transform()->position().z;
  dog->SetActive(false);
  f.world.engine().RunFor(2.0);
  EXPECT_TRUE(lead->walking());
  EXPECT_GT(lead->transform()->position().z, leadZ + 1.5f) << "the leader walks on once the dog has gone";
  EXPECT_NEAR((side->transform()->position().z + 1.0f) / 9.0f, lead->transform()->position().z / 8.0f, 0.02f)
      << "still level: the same share of the leg";
}

// A traveller read from content: points as [x, y, z], speed and pause; bad values are logged with the object's
// name and fall back to the defaults (a malformed point is left out).
TEST(MissionPeopleTest, ATravellerEntryReadsItsRoundAndFallsBackOnBadValues) {
  test::MissionWorld world;  // the content types are registered
  struct Case {
    nlohmann::json entry;
    size_t points;
    float speed, pause;
    const char* warning;  // a piece of the expected log line, or nullptr for none
  };
  using nlohmann::json;
  const Case cases[] = {
      {{{"type", "Traveller"}, {"points", {{1, 0, 2}, {5, 0, 2}}}, {"speed", 1.4}, {"pause", 3}},
       2,
       1.4f,
       3.0f,
       nullptr},
      {{{"type", "Traveller"}, {"points", {{1, 0, 2}, {5, 2}}}, {"speed", 0}, {"pause", -1}},
       1,
       1.2f,
       2.0f,
       "Traveller.speed of Man"},
      {{{"type", "Traveller"}, {"points", {{1, 0, 2}, "here"}}}, 1, 1.2f, 2.0f, "Traveller.points of Man"},
      {{{"type", "Traveller"}, {"pause", -1}}, 0, 1.2f, 2.0f, "Traveller.pause of Man"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry.dump());
    std::vector<std::string> logs;
    int id = Trace::AddListener([&](const nlohmann::ordered_json& e) {
      if (e.value("ev", "") == "log") logs.push_back(e.value("text", ""));
    });
    ContentContext ctx("missions/x.json");
    auto roots = Content::BuildObjects(json::array({{{"name", "Man"}, {"components", {c.entry}}}}), nullptr, ctx);
    ctx.Finish(roots);
    Trace::RemoveListener(id);
    ASSERT_EQ(roots.size(), 1u);
    auto* t = roots[0]->GetComponent<Traveller>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->points.size(), c.points);
    EXPECT_FLOAT_EQ(t->speed, c.speed);
    EXPECT_FLOAT_EQ(t->pause, c.pause);
    std::string all;
    for (auto& l : logs) all += l + "\n";
    if (c.warning) {
      EXPECT_NE(all.find(std::string("missions/x.json: ") + c.warning), std::string::npos) << all;
    } else {
      EXPECT_EQ(all.find("Traveller"), std::string::npos) << all;
    }
    Destroy(roots[0]);
  }
}

// A group member read from content: his "leader" names the traveller he walks with, and his look's "variant"
// picks one of the people's looks; a leader that is no traveller, or a variant that is no whole number from 0
// to 999, is logged with the object's name and left out (he walks alone, his look comes from his name).
TEST(MissionPeopleTest, AGroupMembersEntryReadsHisLeaderAndHisLookAndFallsBackOnBadOnes) {
  test::MissionWorld world;
  using nlohmann::json;
  struct Case {
    json leader, variant;  // the entries' values (null: left out)
    bool led;              // he walks with the leader
    int look;              // the variant read
    const char* warning;   // a piece of the expected log line, or nullptr for none
  };
  const Case cases[] = {
      {"Lead", 13, true, 13, nullptr},
      {nullptr, nullptr, false, -1, nullptr},
      {"Post", 0, false, 0, "Traveller.leader of Man: Post is no traveller"},
      {"Lead", -3, true, -1, "Visual.variant of Man: -3"},
      {"Lead", "blue", true, -1, "Visual.variant of Man: \"blue\""},
      {"Lead", 1000, true, -1, "Visual.variant of Man: 1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leader.dump() + " " + c.variant.dump());
    json visual = {{"type", "Visual"}, {"kind", "Traveller"}};
    if (!c.variant.is_null()) visual["variant"] = c.variant;
    json walk = {{"type", "Traveller"}, {"points", {{1, 0, 2}, {5, 0, 2}}}};
    if (!c.leader.is_null()) walk["leader"] = c.leader;
    const json objects =
        json::array({{{"name", "Lead"}, {"components", {{{"type", "Traveller"}, {"points", {{1, 0, 3}, {5, 0, 3}}}}}}},
                     {{"name", "Post"}, {"components", json::array()}},
                     {{"name", "Man"}, {"components", {visual, walk}}}});
    std::vector<std::string> logs;
    int id = Trace::AddListener([&](const nlohmann::ordered_json& e) {
      if (e.value("ev", "") == "log") logs.push_back(e.value("text", ""));
    });
    ContentContext ctx("missions/x.json");
    auto roots = Content::BuildObjects(objects, nullptr, ctx);
    ctx.Finish(roots);
    Trace::RemoveListener(id);
    ASSERT_EQ(roots.size(), 3u);
    auto* man = roots[2]->GetComponent<Traveller>();
    ASSERT_NE(man, nullptr);
    EXPECT_EQ(man->leader.get() != nullptr, c.led);
    if (c.led) {
      EXPECT_EQ(man->leader, roots[0]->GetComponent<Traveller>());
    }
    EXPECT_EQ(roots[2]->GetComponent<Visual>()->variant, c.look);
    std::string all;
    for (auto& l : logs) all += l + "\n";
    if (c.warning) {
      EXPECT_NE(all.find(std::string("missions/x.json: ") + c.warning), std::string::npos) << all;
    } else {
      EXPECT_EQ(all.find("missions/x.json"), std::string::npos) << all;
    }
    for (GameObject* r : roots) Destroy(r);
  }
}

}  // namespace
}  // namespace k9
