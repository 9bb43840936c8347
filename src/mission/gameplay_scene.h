// The "GamePlay" scene: content/scenes/gameplay.json (the airport, the cabin, the dogs, cameras, arrow, fades,
// the interface and the set-up controller) plus the fifteen mission files content/missions/missionNN.json, each
// one inactive root object "MissionNN" with its LevelsData. Every mission file is checked before anything is
// built; one that does not validate stops the build (the scene stays empty) with the file, the mission and the
// field named in the error log. The navigation mesh is built from the airport's floors and obstacles in a
// preparation step (SceneBuilder::AddStep).
#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace k9 {

class SceneBuilder;
class Scene;

inline constexpr const char* kGamePlayScene = "GamePlay";
inline constexpr int kMissionCount = 15;

// The kinds of mission, as a mission file's "kind" names them.
enum class MissionKind { Running, Planting, Bag, Killer, Airplane };
std::optional<MissionKind> MissionKindFromName(const std::string& name);

// "missions/mission01.json" ... for mission 1 ... 15 (relative to the content folder).
std::string MissionFile(int mission);

// Checks one mission file's JSON against the shared scene's JSON: the root, the flags of its kind, every object
// reference and what the referenced objects must carry. Returns the errors, each naming the file, the mission
// and the field ("<file>: mission 3: LevelsData.ArrowTarget: ..."); empty when the file is valid.
std::vector<std::string> ValidateMission(const std::string& file, int mission, const nlohmann::json& missionJson,
                                         const nlohmann::json& sharedJson);

// The scene builder registered as "GamePlay".
void BuildGamePlayScene(SceneBuilder& builder);

// Builds the navigation mesh of `scene` from the floors ("...Floor" visuals with solid boxes) and the solid boxes
// (without a RigidBody) under the objects named "Airport" and "Cabin" and under the "Props" of the selected
// mission (GameManager.SelectedLevel; every mission's when none is selected). Returns false when no mesh could
// be built.
bool BuildAirportNavMesh(const Scene& scene);

}  // namespace k9
