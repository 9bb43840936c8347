#include "mission/gameplay_scene.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

#include "game/game_manager.h"
#include "mission/visual.h"
#include "platform/core/content.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/nav/nav_mesh.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/camera_rigs.h"
#include "platform/render/renderer.h"

namespace k9 {
namespace {

using json = nlohmann::json;

// The member `key` of an object by reference (value() would copy); an empty JSON value when absent.
const json& Member(const json& o, const char* key) {
  static const json kNone;
  if (!o.is_object()) return kNone;
  auto it = o.find(key);
  return it == o.end() ? kNone : *it;
}

// Path → the JSON of every object of a file ("Mission03/Suspect/...").
void IndexObjects(const json& objects, const std::string& prefix, std::map<std::string, const json*>& out) {
  if (!objects.is_array()) return;
  for (const auto& o : objects) {
    if (!o.is_object()) continue;
    std::string path = prefix.empty() ? o.value("name", "Object") : prefix + "/" + o.value("name", "Object");
    out.emplace(path, &o);
    IndexObjects(Member(o, "children"), path, out);
  }
}

const json* FindComponent(const json& object, const std::string& type) {
  const json& list = Member(object, "components");
  if (!list.is_array()) return nullptr;
  for (const auto& c : list)
    if (c.is_object() && c.value("type", "") == type) return &c;
  return nullptr;
}

int CountComponents(const json& objects, const std::string& type) {
  int n = 0;
  if (!objects.is_array()) return 0;
  for (const auto& o : objects) {
    const json& list = Member(o, "components");
    if (list.is_array())
      for (const auto& c : list) n += c.is_object() && c.value("type", "") == type;
    n += CountComponents(Member(o, "children"), type);
  }
  return n;
}

struct Checker {
  std::string file;
  int mission = 0;
  std::map<std::string, const json*> objects;  // this file's and the shared scene's
  std::vector<std::string> errors;

  void Fail(const std::string& field, const std::string& why) {
    char head[32];
    std::snprintf(head, sizeof head, "mission %d", mission);
    errors.push_back(file + ": " + head + ": " + field + ": " + why);
  }
  // The object a reference field names; nullptr (and an error) when it names nothing.
  const json* Ref(const json& fields, const std::string& key, const std::string& field, bool required) {
    if (!fields.contains(key)) {
      if (required) Fail(field, "missing");
      return nullptr;
    }
    if (!fields[key].is_string()) {
      Fail(field, "must be an object path");
      return nullptr;
    }
    auto it = objects.find(fields[key].get<std::string>());
    if (it == objects.end()) {
      Fail(field, "no object at \"" + fields[key].get<std::string>() + "\"");
      return nullptr;
    }
    return it->second;
  }
  void Flag(const json& fields, const std::string& key, std::optional<bool> want) {
    const std::string field = "LevelsData." + key;
    if (fields.contains(key) && !fields[key].is_boolean()) {
      Fail(field, "must be true or false");
      return;
    }
    bool value = fields.value(key, false);
    if (want && value != *want) Fail(field, std::string("must be ") + (*want ? "true" : "false") + " for this kind");
  }
  void Needs(const json* object, const std::string& field, const std::string& type) {
    if (object && !FindComponent(*object, type)) Fail(field, object->value("name", "?") + " has no " + type);
  }
  void Tagged(const json* object, const std::string& field, const std::string& tag) {
    if (object && object->value("tag", "Untagged") != tag)
      Fail(field, object->value("name", "?") + " must be tagged \"" + tag + "\"");
  }
  void Trigger(const json* object, const std::string& field) {
    if (!object) return;
    const json* box = FindComponent(*object, "BoxCollider");
    if (!box || Member(*box, "isTrigger") != true)
      Fail(field, object->value("name", "?") + " needs a trigger BoxCollider");
  }
  // Every object path in a component entry's reference fields.
  void References(const json& objects, const std::string& prefix) {
    static const std::set<std::string> kRefs = {"Target", "StartPoint", "End", "Bag", "PoliceAnimator", "camera"};
    if (!objects.is_array()) return;
    for (const auto& o : objects) {
      std::string path = prefix.empty() ? o.value("name", "Object") : prefix + "/" + o.value("name", "Object");
      const json& list = Member(o, "components");
      if (!list.is_array()) continue;
      for (const auto& c : list) {
        if (!c.is_object()) continue;
        std::string type = c.value("type", "");
        if (!Content::HasComponentType(type)) Fail(path + "." + type, "unknown component type");
        for (auto& [key, value] : c.items())
          if (kRefs.count(key) && value.is_string() && !this->objects.count(value.get<std::string>()))
            Fail(path + "." + type + "." + key, "no object at \"" + value.get<std::string>() + "\"");
        if (type == "Patrol")
          for (const auto& p : c.value("points", json::array()))  // a copy, read at once
            if (!p.is_string() || !this->objects.count(p.get<std::string>()))
              Fail(path + ".Patrol.points", "no object at " + p.dump());
      }
      References(Member(o, "children"), path);
    }
  }
};

}  // namespace

std::optional<MissionKind> MissionKindFromName(const std::string& name) {
  if (name == "running") return MissionKind::Running;
  if (name == "planting") return MissionKind::Planting;
  if (name == "bag") return MissionKind::Bag;
  if (name == "killer") return MissionKind::Killer;
  if (name == "airplane") return MissionKind::Airplane;
  return std::nullopt;
}

std::string MissionFile(int mission) {
  char name[40];
  std::snprintf(name, sizeof name, "missions/mission%02d.json", mission);
  return name;
}

std::vector<std::string> ValidateMission(const std::string& file, int mission, const json& m, const json& shared) {
  Checker c{file, mission, {}, {}};
  IndexObjects(Member(shared, "objects"), "", c.objects);
  IndexObjects(Member(m, "objects"), "", c.objects);
  // Read by type, so that a field of the wrong type is reported here rather than thrown by the reader.
  const json& number = Member(m, "mission");
  if (!number.is_number_integer() || number.get<int64_t>() != mission)
    c.Fail("mission", "must be " + std::to_string(mission));
  const json& kindName = Member(m, "kind");
  auto kind = MissionKindFromName(kindName.is_string() ? kindName.get<std::string>() : "");
  if (!kind) c.Fail("kind", "must be running, planting, bag, killer or airplane");
  const json& roots = Member(m, "objects");
  char rootName[16];
  std::snprintf(rootName, sizeof rootName, "Mission%02d", mission);
  if (!roots.is_array() || roots.size() != 1 || !roots[0].is_object() || Member(roots[0], "name") != rootName) {
    c.Fail("objects", std::string("must hold exactly one root object named ") + rootName);
    return c.errors;
  }
  const json& root = roots[0];
  if (Member(root, "active") != false) c.Fail(std::string(rootName) + ".active", "mission roots start inactive");
  const json* data = FindComponent(root, "LevelsData");
  if (!data) {
    c.Fail("LevelsData", std::string(rootName) + " has no LevelsData");
    return c.errors;
  }
  c.References(roots, "");
  if (!kind) return c.errors;
  bool suspect = *kind != MissionKind::Bag;
  c.Flag(*data, "IsSuspiciousManGetLevel", suspect);
  c.Flag(*data, "IsBagPickLevel", *kind == MissionKind::Bag);
  c.Flag(*data, "IsAirplaneLevel", *kind == MissionKind::Airplane);
  c.Flag(*data, "IsHitLevel", *kind == MissionKind::Running || *kind == MissionKind::Killer);
  std::optional<bool> moving;
  if (*kind == MissionKind::Killer) moving = true;
  if (*kind == MissionKind::Bag || *kind == MissionKind::Airplane || *kind == MissionKind::Planting) moving = false;
  c.Flag(*data, "IsPoliceManMoving", moving);

  c.Ref(*data, "StartCamera", "LevelsData.StartCamera", true);
  c.Ref(*data, "DogStartPoint", "LevelsData.DogStartPoint", true);
  const json* arrowTarget = c.Ref(*data, "ArrowTarget", "LevelsData.ArrowTarget", true);
  if (arrowTarget) c.Needs(arrowTarget, "LevelsData.ArrowTarget", "MinimapMarker");
  int walkers = CountComponents(roots, "Patrol");
  if (suspect) {
    const json* criminal = c.Ref(*data, "CriminalTarget", "LevelsData.CriminalTarget", true);
    c.Tagged(criminal, "LevelsData.CriminalTarget", "SuspeciousMan");
    for (const char* type : {"Patrol", "NavAgent", "Animator", "CapsuleCollider"})
      c.Needs(criminal, "LevelsData.CriminalTarget", type);
    if (criminal && arrowTarget != criminal) c.Fail("LevelsData.ArrowTarget", "must be the suspect (CriminalTarget)");
    if (walkers != 1)
      c.Fail("Patrol", "the suspect must be the only Patrol of the mission, found " + std::to_string(walkers));
  } else {
    c.Tagged(arrowTarget, "LevelsData.ArrowTarget", "Bag");
    c.Trigger(arrowTarget, "LevelsData.ArrowTarget");
    const json* officer = c.Ref(*data, "PoliceMan", "LevelsData.PoliceMan", true);
    c.Tagged(officer, "LevelsData.PoliceMan", "PoliceMan");
    c.Trigger(officer, "LevelsData.PoliceMan");
    if (officer && Member(*officer, "active") != false) c.Fail("LevelsData.PoliceMan", "the officer starts inactive");
    if (walkers != 0) c.Fail("Patrol", "a bag mission has no walker");
  }
  int followers = CountComponents(roots, "PolicemanMovement");
  if (Member(*data, "IsPoliceManMoving") == true && followers != 1)
    c.Fail("PolicemanMovement",
           "a mission with a following officer holds exactly one, found " + std::to_string(followers));
  return c.errors;
}

bool BuildAirportNavMesh(const Scene& scene) {
  NavBuildInput input;
  input.name = "GamePlay airport";
  input.scene = &scene;
  // Rebuilt only when the content (or the build's code) changes: each mission's mesh is kept in the cache folder.
  input.cached = true;
  std::function<void(GameObject*)> visit = [&](GameObject* go) {
    auto* box = go->GetComponent<BoxCollider>();
    auto* visual = go->GetComponent<Visual>();
    if (box && !box->isTrigger() && !go->GetComponent<RigidBody>() && visual) {
      const Transform& t = go->transform();
      Vec3 center = t.TransformPoint(box->center());
      Vec3 size = box->size() * t.lossyScale();
      bool floor = visual->kind.size() >= 5 && visual->kind.compare(visual->kind.size() - 5, 5, "Floor") == 0;
      if (floor)
        input.AddWalkableBox(center, size, t.rotation());
      else
        input.AddObstacleBox(center, size, t.rotation());
    }
    for (Transform* child : go->transform().children()) visit(child->gameObject());
  };
  // The airport, the cabin, and the props (barriers, carts, standing travellers) of the mission about to be
  // played, so that routes are planned around them; only that mission's root is ever activated, so another
  // mission's props would be holes in the mesh with nothing there. With no mission selected (tools, tests that
  // look at every mission) every mission's props are baked.
  char selected[16] = "";
  if (GameManager* gm = GameManager::Instance(); gm && gm->SelectedLevel)
    std::snprintf(selected, sizeof selected, "Mission%02d", gm->SelectedLevel->Id);
  for (GameObject* root : scene.GetRootGameObjects()) {
    if (root->name == "Airport" || root->name == "Cabin")
      visit(root);
    else if (root->name.rfind("Mission", 0) == 0 && (!selected[0] || root->name == selected))
      if (Transform* props = root->transform().Find("Props")) visit(props->gameObject());
  }
  return NavMesh::Build(input);
}

namespace {
// The follow cameras' wall check: a sphere of the camera's radius swept from the dog's head toward the camera,
// against the solid colliders (walls, desks, pillars, seats, the airliner; triggers are passed through). People
// and dogs do not push the camera in: the sweep passes them, the dog's own capsule, which it starts beside,
// included. The player's look input turns the same cameras.
void InstallCameraCast() {
  SetCameraCast([](Vec3 from, Vec3 direction, float maxDistance, float radius) -> std::optional<float> {
    static const Physics::ColliderFilter solid = [](const Collider& c) {
      const Visual* visual = c.gameObject()->GetComponent<Visual>();
      return !(visual && (visual->kind == "Criminal" || visual->kind == "Hijacker" || visual->kind == "Traveller" ||
                          visual->kind == "Officer" || visual->kind.rfind("Dog", 0) == 0));
    };
    RaycastHit hit;
    if (!Physics::SphereCast(from, radius, direction, maxDistance, &hit, solid)) return std::nullopt;
    return hit.distance;
  });
  // The camera's casts of one late update see the same world: it is brought up to date once for them.
  SetCameraCastRun([](bool begin) {
    if (begin)
      Physics::BeginQueryRun();
    else
      Physics::EndQueryRun();
  });
  SetCameraLook([] { return Input::LookDelta(); });
}

void BuildGamePlay(SceneBuilder& builder) {
  const std::string sharedFile = "scenes/gameplay.json";
  auto shared = Content::LoadJson(sharedFile);
  if (!shared) return;  // reported by LoadJson, as every content error: the run ends naming file, object and key
  std::vector<json> missions;
  std::vector<std::string> errors;
  bool unreadable = false;
  for (int i = 1; i <= kMissionCount; ++i) {
    std::string file = MissionFile(i);
    auto m = Content::LoadJson(file);
    if (!m) {
      unreadable = true;  // reported by LoadJson
      continue;
    }
    auto found = ValidateMission((Content::Dir() / file).string(), i, *m, *shared);
    errors.insert(errors.end(), found.begin(), found.end());
    missions.push_back(std::move(*m));
  }
  if (!errors.empty() || unreadable) {
    // A mission that does not validate could not be won: a content error, as a file that cannot be read.
    for (const auto& e : errors) Content::ReportError(e);
    LogError("GamePlay: the mission content does not validate; the scene is not built");
    return;
  }
  const std::string uiFile = "ui/play_ui.json";
  auto ui = Content::LoadJson(uiFile);
  if (!ui) return;  // reported by LoadJson
  ContentContext ctx((Content::Dir() / sharedFile).string());
  std::vector<GameObject*> roots;
  // The mission interface first, in the same context: the dogs' Player entries name its buttons by path.
  {
    auto built = Content::BuildObjects(Member(*ui, "objects"), nullptr, ctx);
    roots.insert(roots.end(), built.begin(), built.end());
  }
  // Missions first: the set-up controller (in the shared file) refers to their roots.
  for (const auto& m : missions) {
    auto built = Content::BuildObjects(Member(m, "objects"), nullptr, ctx);
    roots.insert(roots.end(), built.begin(), built.end());
  }
  auto built = Content::BuildObjects(Member(*shared, "objects"), nullptr, ctx);
  roots.insert(roots.end(), built.begin(), built.end());
  ctx.Finish(roots);
  InstallCameraCast();
  Scene* scene = &builder.scene();
  builder.AddStep("navigation mesh", [scene] {
    if (!BuildAirportNavMesh(*scene)) LogError("GamePlay: the airport's navigation mesh could not be built");
  });
  // The interface's glyph sheets now, in the loading screen, rather than in the frame a panel first shows.
  builder.AddStep("interface text", [scene] {
    if (Renderer* renderer = Renderer::Current()) renderer->PrepareText(*scene);
  });
  // And the world's programs, compiled (or read from the cache folder) before the first frame needs them.
  builder.AddStep("shaders", [scene] {
    if (Renderer* renderer = Renderer::Current()) renderer->PrepareShaders(*scene);
  });
}
}  // namespace

void BuildGamePlayScene(SceneBuilder& builder) {
  // Malformed values (a string where a number belongs) throw inside the JSON reader; they must not cross the
  // frame loop, so the build stops with the reason logged.
  try {
    BuildGamePlay(builder);
  } catch (const std::exception& e) {
    Content::ReportError(std::string("GamePlay: the scene content is malformed (") + e.what() + "); the build stops");
  }
}

}  // namespace k9
