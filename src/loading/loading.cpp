/*
 * Takes the player from the boot scene to "MainMenu" and teaches the content loader the loading
 * components. Each opener's Start launches a routine that waits, then asks for the scene. Loading
 * goes through the LoadingManager, which holds the prepared scene until SwitchScene is called,
 * while Splash switches directly. The registrations fill the reference fields that each screen's
 * LoadParts later hands to the progress loop.
 */
#include "loading/loading.h"

#include "loading/loading_manager.h"
#include "loading/scene_refs.h"
#include "platform/core/content.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/log/log.h"
#include "platform/ui/widgets.h"

namespace k9 {

void Loading::Start() { StartRoutine("OpenMainMenu", OpenMainMenu()); }

Routine Loading::OpenMainMenu() {
  co_await WaitSeconds{3.0f};
  // Looked up after the wait, not in Start, so the manager alive at that moment is used. LoadLevel
  // runs its routine on the manager, and this one then ends.
  if (LoadingManager* manager = LoadingManager::instance()) {
    manager->LoadLevel("MainMenu");
  } else {
    LogError("Loading: the boot scene has no LoadingManager; \"MainMenu\" is loaded directly");
    SceneManager::LoadScene("MainMenu");
  }
}

void Splash::Start() { StartRoutine("OpenMainMenu", OpenMainMenu()); }

Routine Splash::OpenMainMenu() {
  co_await WaitSeconds{2.0f};
  SceneManager::LoadScene("MainMenu");
}

namespace {
using Json = nlohmann::json;
using SceneRefs::Bind;
using SceneRefs::BindList;
}  // namespace

void SceneRefs::WarnWrongKind(const std::string& file, const std::string& key, const std::string& path) {
  LogWarning(file + ": \"" + key + "\" (" + path + ") carries no component of the kind needed; left empty");
}

void RegisterLoadingContent() {
  Content::RegisterComponent("Loading",
                             [](GameObject& go, const Json&, ContentContext&) { go.AddComponent<Loading>(); });
  Content::RegisterComponent("Splash", [](GameObject& go, const Json&, ContentContext&) { go.AddComponent<Splash>(); });
  Content::RegisterComponent("LoadingManager", [](GameObject& go, const Json& f, ContentContext& ctx) {
    auto* m = go.AddComponent<LoadingManager>();
    Bind(f, "loadingBar", ctx, m, &m->loadingBar);
    Bind(f, "LoadButton", ctx, m, &m->LoadButton);
    Bind(f, "LoadingWindow", ctx, m, &m->LoadingWindow);
  });
  // Here "loadingBar" is a Slider, while the other two screens bind an Image under the same key,
  // so their scene data is not interchangeable.
  Content::RegisterComponent("LoadingManager1", [](GameObject& go, const Json& f, ContentContext& ctx) {
    auto* m = go.AddComponent<LoadingManager1>();
    BindList(f, "loadingImages", ctx, m, &m->loadingImages);
    Bind(f, "loadingBar", ctx, m, &m->loadingBar);
    Bind(f, "loadingText", ctx, m, &m->loadingText);
    Bind(f, "LoadButton", ctx, m, &m->LoadButton);
    Bind(f, "loadObject", ctx, m, &m->loadObject);
  });
  // No continue button is bound, because this screen's LoadParts sets takesOver.
  Content::RegisterComponent("LoadingSimple", [](GameObject& go, const Json& f, ContentContext& ctx) {
    auto* m = go.AddComponent<LoadingSimple>();
    BindList(f, "loadingImages", ctx, m, &m->loadingImages);
    Bind(f, "loadingBar", ctx, m, &m->loadingBar);
  });
}

}  // namespace k9
