// The content check of the fifteen missions: every mission file validates (references resolve, flags match the
// kind, the objects carry what their role needs), and in the built scene every point lies on the navigation mesh
// and every route can be walked. A mission file that does not validate stops the build with file, mission and
// field named.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "mission/gameplay_scene.h"
#include "mission/level_manager.h"
#include "mission/levels_data.h"
#include "mission/patrol.h"
#include "mission/traveller.h"
#include "platform/core/content.h"
#include "platform/nav/nav_mesh.h"
#include "platform/trace/trace.h"
#include "support/mission_world.h"

namespace k9 {
namespace {

using json = nlohmann::json;

json Load(const std::string& file) {
  auto j = Content::LoadJson(file);
  EXPECT_TRUE(j.has_value()) << file;
  return j ? *j : json();
}

TEST(ContentCheckTest, EveryMissionFileValidatesAndTheKindsAreTheOnesPlanned) {
  test::MissionWorld world;  // the content types are registered
  json shared = Load("scenes/gameplay.json");
  const char* kinds[] = {"running", "planting", "bag",      "killer",   "airplane", "running", "planting", "bag",
                         "killer",  "bag",      "planting", "airplane", "bag",      "killer",  "killer"};
  for (int i = 1; i <= kMissionCount; ++i) {
    json m = Load(MissionFile(i));
    EXPECT_EQ(m.value("kind", ""), kinds[i - 1]) << "mission " << i;
    auto errors = ValidateMission(MissionFile(i), i, m, shared);
    for (const auto& e : errors) ADD_FAILURE() << e;
  }
}

// The checker itself: each broken field is reported with the file, the mission and the field.
TEST(ContentCheckTest, TheCheckerNamesTheFileTheMissionAndTheField) {
  test::MissionWorld world;
  json shared = Load("scenes/gameplay.json");
  struct Case {
    int mission;
    std::function<void(json&)> breakIt;
    const char* field;
  };
  auto data = [](json& m) -> json& { return m["objects"][0]["components"][0]; };
  const Case cases[] = {
      {3, [&](json& m) { data(m)["ArrowTarget"] = "Mission03/Nowhere"; }, "LevelsData.ArrowTarget: no object"},
      {2, [&](json& m) { data(m)["IsBagPickLevel"] = true; }, "LevelsData.IsBagPickLevel: must be false"},
      {4, [&](json& m) { data(m)["IsPoliceManMoving"] = false; }, "LevelsData.IsPoliceManMoving: must be true"},
      {5, [&](json& m) { data(m)["IsAirplaneLevel"] = "yes"; }, "LevelsData.IsAirplaneLevel: must be true or false"},
      {6, [&](json& m) { m["objects"][0]["children"][2]["tag"] = "Untagged"; }, "LevelsData.CriminalTarget"},
      {8, [&](json& m) { m["objects"][0]["active"] = true; }, "Mission08.active"},
      {9, [&](json& m) { m["kind"] = "heist"; }, "kind: must be"},
      // Fields of the wrong type are reported like any other fault, never thrown.
      {10, [&](json& m) { m["mission"] = "10"; }, "mission: must be 10"},
      {11, [&](json& m) { m["kind"] = 11; }, "kind: must be"},
      {12, [&](json& m) { m["objects"][0]["active"] = "no"; }, "Mission12.active: mission roots start inactive"},
  };
  for (const auto& c : cases) {
    json m = Load(MissionFile(c.mission));
    c.breakIt(m);
    auto errors = ValidateMission("missions/x.json", c.mission, m, shared);
    std::string all;
    for (auto& e : errors) all += e + "\n";
    SCOPED_TRACE(c.field);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(all.find("missions/x.json: mission " + std::to_string(c.mission) + ": "), std::string::npos) << all;
    EXPECT_NE(all.find(c.field), std::string::npos) << all;
  }
}

bool OnMesh(Vec3 p) {
  auto q = NavMesh::SamplePosition(p, 1.5f);
  return q && Distance(Vec3{q->x, 0, q->z}, Vec3{p.x, 0, p.z}) < 0.75f;
}

bool Reachable(Vec3 a, Vec3 b) {
  auto path = NavMesh::CalculatePath(a, b);
  return path && path->complete && !path->corners.empty() && Distance(path->corners.back(), b) < 1.0f;
}

// Each mission on its own mesh (the airport plus that mission's props), as it is played.
TEST(ContentCheckTest, EveryPointIsOnTheMeshAndEveryRouteCanBeWalked) {
  test::MissionWorld world;
  int allMembers = 0;  // travellers walking with a leader, over every mission
  for (int i = 0; i < kMissionCount; ++i) {
    SCOPED_TRACE("mission " + std::to_string(i + 1));
    world.Start(i + 1, 1);
    world.engine().RunFrames(2);  // the mission's people have started (travellers plan their legs then)
    ASSERT_TRUE(NavMesh::HasMesh());
    LevelManager* manager = LevelManager::Instance();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->Levels.size(), 15u);
    GameObject* root = manager->Levels[static_cast<size_t>(i)];
    ASSERT_NE(root, nullptr);
    auto* data = root->GetComponent<LevelsData>();
    ASSERT_NE(data, nullptr);
    Vec3 start = data->DogStartPoint->transform().position();
    EXPECT_TRUE(OnMesh(start));
    if (data->IsSuspiciousManGetLevel) {
      auto* walker = data->CriminalTarget->GetComponent<Patrol>();
      Vec3 from = data->CriminalTarget->transform().position();
      EXPECT_TRUE(OnMesh(from));
      EXPECT_TRUE(Reachable(start, from)) << "the dog can reach the suspect";
      ASSERT_FALSE(walker->points.empty());
      for (size_t p = 0; p < walker->points.size(); ++p) {
        Vec3 to = walker->points[p]->position();
        EXPECT_TRUE(OnMesh(to)) << "point " << p;
        EXPECT_TRUE(Reachable(from, to)) << "leg to point " << p;
        from = to;
      }
      EXPECT_TRUE(Reachable(from, walker->points[0]->position())) << "the loop closes";
      if (Transform* exit = root->transform().Find("HiddenPoint")) {
        Vec3 e = exit->position() - Vec3{0, exit->position().y, 0};
        EXPECT_TRUE(OnMesh(e)) << "the hiding point";
        bool onRoute = false;
        for (Transform* p : walker->points) onRoute |= Distance(p->position(), e) < 2.5f;
        EXPECT_TRUE(onRoute) << "the hiding point lies on the suspect's route";
      }
    } else {
      Vec3 bag = data->ArrowTarget->transform().position();
      Vec3 officer = data->PoliceMan->transform().position();
      EXPECT_TRUE(OnMesh(bag) || Reachable(start, bag)) << "the bag";
      EXPECT_TRUE(Reachable(start, bag));
      EXPECT_TRUE(OnMesh(officer));
      EXPECT_TRUE(Reachable(bag, officer));
    }
    // Walking travellers: each stands at his first point, every point is on the mesh and every leg of his
    // round (the last back to the first) was planned; none is a suspect, none a Patrol.
    int travellers = 0, members = 0;
    std::function<void(GameObject*)> visit = [&](GameObject* go) {
      if (auto* t = go->GetComponent<Traveller>()) {
        SCOPED_TRACE(go->name);
        ++travellers;
        EXPECT_FALSE(go->CompareTag("SuspeciousMan"));
        EXPECT_EQ(go->GetComponent<Patrol>(), nullptr);
        ASSERT_GE(t->points.size(), 2u);
        EXPECT_LT(Distance(go->transform().position(), t->points[0]), 0.5f);
        for (size_t p = 0; p < t->points.size(); ++p) {
          EXPECT_TRUE(OnMesh(t->points[p])) << "point " << p;
          EXPECT_TRUE(Reachable(t->points[p], t->points[(p + 1) % t->points.size()])) << "leg from point " << p;
        }
        EXPECT_FALSE(t->corners().empty()) << "his legs were planned at start";
        // One walking in a group: his round is his leader's, point for point, a step or so aside, and the
        // leader (who walks alone) has taken him on.
        if (const Traveller* lead = t->leader.get()) {
          ++members;
          EXPECT_EQ(lead->leader, nullptr) << "his leader leads";
          ASSERT_EQ(lead->points.size(), t->points.size());
          for (size_t p = 0; p < t->points.size(); ++p)
            EXPECT_LT(Distance(t->points[p], lead->points[p]), 2.0f) << "point " << p << " beside his leader's";
          bool taken = false;
          for (const Ref<Traveller>& m : lead->followers()) taken |= m.get() == t;
          EXPECT_TRUE(taken);
        }
      }
      for (Transform* child : go->transform().children()) visit(child->gameObject());
    };
    visit(root);
    EXPECT_GE(travellers, 3) << "travellers walk in every mission's area";
    allMembers += members;
  }
  EXPECT_GE(allMembers, 10) << "groups walk together in most missions";
}

// A broken mission file stops the whole build before anything runs, and the log names file, mission and field.
TEST(ContentCheckTest, AMissionFileThatDoesNotValidateStopsTheBuild) {
  test::TempDir dir;
  std::filesystem::copy(Content::Dir(), dir.path(), std::filesystem::copy_options::recursive);
  json m = Load(MissionFile(7));
  m["objects"][0]["components"][0]["CriminalTarget"] = "Mission07/Ghost";
  std::ofstream(dir.path() / MissionFile(7)) << m.dump(1);
  std::filesystem::path saved = Content::Dir();
  Content::SetDir(dir.path());
  std::vector<std::string> errors;
  int id = Trace::AddListener([&](const nlohmann::ordered_json& e) {
    if (e.value("ev", "") == "log") errors.push_back(e.value("text", ""));
  });
  {
    test::MissionWorld world;
    world.Start(7, 1);
    EXPECT_EQ(LevelManager::Instance(), nullptr) << "nothing was built";
    EXPECT_EQ(GameObject::FindIncludingInactive("Airport"), nullptr);
  }
  Trace::RemoveListener(id);
  Content::SetDir(saved);
  std::string all;
  for (auto& e : errors) all += e + "\n";
  EXPECT_NE(all.find((dir.path() / MissionFile(7)).string() +
                     ": mission 7: LevelsData.CriminalTarget: no object at \"Mission07/Ghost\""),
            std::string::npos)
      << all;
}

}  // namespace
}  // namespace k9
