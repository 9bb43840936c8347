// The game as the application runs it, in-process and headless on the simulated clock: the engine services,
// every scene of the game, the preference store in a temporary data folder, the trace collected in memory.
// Boot() goes through the boot scene (the game manager starts and restores saved progress) into the real
// "MainMenu" scene; RunScript runs script text through the same runner and host as --script.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/scenes.h"
#include "app/script_host.h"
#include "game/game_manager.h"
#include "menu/main_view.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/paths.h"
#include "platform/core/settings.h"
#include "platform/device/device.h"
#include "platform/input/input.h"
#include "platform/net/remote_settings.h"
#include "platform/net/storage.h"
#include "platform/prefs/prefs.h"
#include "platform/script/script.h"
#include "platform/trace/trace.h"
#include "platform/ui/ui.h"

namespace k9::test {

class MenuWorld {
 public:
  explicit MenuWorld(const std::filesystem::path& dataDir) {
    Paths::SetDataDir(dataDir);
    Storage::SetRoot(dataDir);
    Settings::Current().LoadFromJson(nlohmann::json::object());
    RemoteSettings::Reset();
    Prefs::Install(PrefStore::Open(dataDir / "prefs.db"));
    Device::SetHeadless(true);
    Device::ResetQuality();
    Device::SetNetworkReachable(false);
    Input::SetControlScheme(ControlScheme::Joystick);
    engine = std::make_unique<Engine>();
    input = std::make_unique<InputSystem>(*engine);
    ui = std::make_unique<UISystem>(*engine);
    anim = std::make_unique<AnimSystem>(*engine);
    audio = std::make_unique<AudioSystem>(*engine, AudioSystemConfig{.openDevice = false});
    RegisterGame(*engine);
    listener_ = Trace::AddListener([this](const nlohmann::ordered_json& e) { trace.push_back(e); });
  }
  ~MenuWorld() {
    Trace::RemoveListener(listener_);
    audio.reset();
    anim.reset();
    ui.reset();
    input.reset();
    engine.reset();
    Prefs::Uninstall();
    Device::ClearNetworkOverride();
    Device::ResetQuality();
  }
  MenuWorld(const MenuWorld&) = delete;
  MenuWorld& operator=(const MenuWorld&) = delete;

  // Boot scene for a few frames (the game manager restores progress), then the main menu, started, with its
  // first slide (0.4 s) finished.
  void Boot() {
    SceneManager::LoadScene(kBootScene);
    engine->RunFrames(3);
    OpenMenu();
    engine->RunFor(0.5);
  }
  // Loads "MainMenu" (as home and next do) and runs two frames, so its controller has started.
  void OpenMenu() {
    SceneManager::LoadScene("MainMenu");
    engine->RunFrames(2);
    ASSERT_NE(MainView::Instance(), nullptr);
  }

  GameManager& gm() { return *GameManager::Instance(); }
  MainView& view() { return *MainView::Instance(); }

  // Runs script text (the --script format) to its end, frame by frame as the application does; the exit code.
  // `screenshot` stands in for the renderer's capture at each `screenshot FILE` (none: the command fails).
  using Screenshot = std::function<std::optional<std::string>(const std::filesystem::path& file)>;
  int RunScript(const std::string& text, Screenshot screenshot = nullptr) {
    std::string error;
    auto script = Script::Parse(text, "inline.k9", &error);
    EXPECT_TRUE(script) << error;
    if (!script) return 2;
    GameScriptHost host;
    if (screenshot) host.screenshot = std::move(screenshot);
    ScriptRunner runner(std::move(*script), host);
    for (int guard = 0; guard < 60 * 600 && !engine->quitRequested(); ++guard) {
      runner.Advance();
      if (runner.finished() || runner.quitRequested()) break;
      engine->Frame();
    }
    return runner.exitCode();
  }
  int RunScriptFile(const std::filesystem::path& file, Screenshot screenshot = nullptr) {
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_FALSE(text.empty()) << "cannot read " << file;
    return RunScript(text, std::move(screenshot));
  }

  // Events of kind `ev` (with field `key` equal to `value` when given), in order.
  std::vector<nlohmann::ordered_json> Events(const std::string& ev, const std::string& key = "",
                                             const nlohmann::json& value = nullptr) const {
    std::vector<nlohmann::ordered_json> out;
    for (const auto& e : trace)
      if (e.value("ev", "") == ev && (key.empty() || (e.contains(key) && e[key] == value))) out.push_back(e);
    return out;
  }
  size_t Count(const std::string& ev, const std::string& key = "", const nlohmann::json& value = nullptr) const {
    return Events(ev, key, value).size();
  }
  // Button clicks heard since the trace was last cleared.
  size_t Clicks() const { return Count("sound", "clip", "button_click"); }

  std::unique_ptr<Engine> engine;
  std::unique_ptr<InputSystem> input;
  std::unique_ptr<UISystem> ui;
  std::unique_ptr<AnimSystem> anim;
  std::unique_ptr<AudioSystem> audio;
  std::vector<nlohmann::ordered_json> trace;

 private:
  int listener_ = 0;
};

// A scripted scenario shipped in tests/scenarios.
inline std::filesystem::path ScenarioFile(const std::string& name) {
  return std::filesystem::path(K9_SCENARIO_DIR) / name;
}

}  // namespace k9::test
