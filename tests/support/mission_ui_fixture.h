// A small mission scene for the interface tests: the real boot scene (game manager on a fresh store), then a
// "GamePlay" made of the real interface (content/ui/play_ui.json), one mission root with its LevelsData and a
// criminal with a navigation agent, and an opening clock that calls DisableDescriptionPanel 6 s of game time
// after the scene starts, as the mission set-up does. Driven through UI::Press and read back from the trace,
// the same paths a script uses.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/scenes.h"
#include "game/game_manager.h"
#include "mission/levels_data.h"
#include "mission_ui/play_ui.h"
#include "mission_ui/rate_us.h"
#include "platform/anim/animator.h"
#include "platform/core/content.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/device/device.h"
#include "platform/input/input.h"
#include "platform/nav/nav_agent.h"
#include "platform/prefs/prefs.h"
#include "platform/trace/trace.h"
#include "platform/ui/ui.h"
#include "support/press.h"
#include "support/temp_dir.h"

namespace k9::test {

// Stands in for the set-up's 6-s call of DisableDescriptionPanel (game time, like the set-up's delayed call).
class OpeningClock : public Component {
 public:
  void Start() override {
    Invoke("SetArrowTarget", 6.0f, [] {
      if (PlayUI* ui = PlayUI::Instance()) ui->DisableDescriptionPanel();
    });
  }
};

class MissionUITest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenStore();
    listener = Trace::AddListener([this](const nlohmann::ordered_json& e) { events.push_back(e); });
    RegisterGame(engine);
    engine.RegisterScene("GamePlay", [](SceneBuilder&) {
      Content::BuildFile("ui/play_ui.json");
      GameObject* mission = GameObject::Create("Mission");
      auto* data = mission->AddComponent<LevelsData>();
      GameObject* criminal = GameObject::Create("Criminal", &mission->transform());
      criminal->AddComponent<NavAgent>()->speed = 3.5f;
      data->CriminalTarget = criminal;
      data->IsSuspiciousManGetLevel = true;
      GameObject::Create("Opening")->AddComponent<OpeningClock>();
    });
    SceneManager::LoadScene(kBootScene);
    engine.RunFrames(2);
    ASSERT_NE(GameManager::Instance(), nullptr);
  }
  void TearDown() override {
    Trace::RemoveListener(listener);
    Device::ClearNetworkOverride();
    Prefs::Uninstall();
  }
  void OpenStore() { Prefs::Install(PrefStore::Open(dir / "prefs.db")); }

  GameManager& gm() { return *GameManager::Instance(); }
  PlayUI& ui() { return *PlayUI::Instance(); }

  // Selects mission `id` with dog 1 and loads the fixture's "GamePlay"; returns the real time it starts.
  double StartMission(int id) {
    gm().SelectedLevel = &gm().LevelsDataList[static_cast<size_t>(id - 1)];
    gm().SelectedDog = &gm().DogsDataList[0];
    SceneManager::LoadScene("GamePlay");
    engine.Frame();
    EXPECT_NE(PlayUI::Instance(), nullptr);
    return Time::unscaledTime;
  }

  // Runs until the predicate holds (checked after every frame) or `seconds` of real time pass.
  template <class Pred>
  bool RunUntil(Pred pred, double seconds = 200) {
    double end = Time::unscaledTime + seconds;
    while (Time::unscaledTime < end) {
      engine.Frame();
      if (pred()) return true;
    }
    return false;
  }

  void Press(const std::string& handler, std::optional<int> arg = std::nullopt) {
    test::Press(handler, arg);
    if (!::testing::Test::HasFatalFailure()) engine.Frame();
  }

  // Trace events of kind `ev` whose field `key` equals `value` (any value when key is empty).
  std::vector<nlohmann::ordered_json> Events(const std::string& ev, const std::string& key = "",
                                             const nlohmann::json& value = nullptr) const {
    std::vector<nlohmann::ordered_json> out;
    for (const auto& e : events)
      if (e.value("ev", "") == ev && (key.empty() || (e.contains(key) && e[key] == value))) out.push_back(e);
    return out;
  }
  // The `text` events of label `name`, their values in order.
  std::vector<std::string> Texts(const std::string& name) const {
    std::vector<std::string> out;
    for (const auto& e : Events("text", "name", name)) out.push_back(e["value"].get<std::string>());
    return out;
  }
  static GameObject* Find(const std::string& name) { return GameObject::FindIncludingInactive(name); }
  float CriminalSpeed() const { return GameObject::FindIncludingInactive("Criminal")->GetComponent<NavAgent>()->speed; }

  TempDir dir;
  Engine engine;
  InputSystem input{engine, InputSystemConfig{.useSdl = false}};
  UISystem uiSystem{engine};
  AnimSystem anim{engine};
  std::vector<nlohmann::ordered_json> events;
  int listener = 0;
};

}  // namespace k9::test
