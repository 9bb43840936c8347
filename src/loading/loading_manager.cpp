#include "loading/loading_manager.h"

#include <algorithm>
#include <cmath>

#include "platform/trace/trace.h"
#include "platform/ui/events.h"
#include "platform/ui/widgets.h"
#include "promo/cross_promotion.h"

namespace k9 {
namespace {

// Shows the continue button and makes it clickable (once the scene is prepared).
void ShowButton(Button* button) {
  if (!button) return;
  button->gameObject()->SetActive(true);
  button->interactable = true;
}

// Hides every dot of a loading-dots row.
void HideDots(const std::vector<Ref<GameObject>>& dots) {
  for (GameObject* dot : dots)
    if (dot) dot->SetActive(false);
}

// The dots appear one by one, 0.5 s of game time apart (a dot destroyed meanwhile is skipped).
Routine ShowDots(std::vector<Ref<GameObject>> dots) {
  for (GameObject* dot : dots) {
    co_await WaitSeconds{0.5f};
    if (dot) dot->SetActive(true);
  }
}

// Starts the background load of `name`, held back at 0.9 until allowed.
std::shared_ptr<AsyncOperation> StartHeldLoad(const std::string& name) {
  auto op = SceneManager::LoadSceneAsync(name);
  op->allowActivation = false;
  Trace::Emit("loading", TraceFields{{"scene", name}});
  return op;
}

}  // namespace

float LoadFraction(float progress) { return std::clamp(progress / 0.9f, 0.0f, 1.0f); }

// --- LoadingManager -------------------------------------------------------------------------------------------

void LoadingManager::Awake() {
  instance_.Claim(this, SingletonRule::TakeLast);
  UI::RegisterHandler(this, "SwitchScene", [this](int) { SwitchScene(); });
}

void LoadingManager::OnDestroy() { UI::UnregisterHandlers(this); }

void LoadingManager::LoadLevel(const std::string& LoadSceneName) {
  // The loading screen's promotion shows another game while the next scene is prepared.
  if (CrossPromotion::instance) CrossPromotion::instance->ShowLoadingCrossPromotion();
  StartRoutine("LoadAsynchronously", LoadAsynchronously(LoadSceneName));
  if (LoadingWindow) LoadingWindow->SetActive(true);
}

Routine LoadingManager::LoadAsynchronously(std::string name) {
  operation = StartHeldLoad(name);
  // Keep our own hold on the handle: a later LoadLevel replaces `operation`, this loop follows its own load.
  std::shared_ptr<AsyncOperation> op = operation;
  while (!op->isDone) {
    if (loadingBar) loadingBar->fillAmount = LoadFraction(op->progress);
    if (op->progress >= 0.9f) ShowButton(LoadButton);
    co_await NextFrame{};
  }
}

void LoadingManager::SwitchScene() {
  if (operation) operation->allowActivation = true;
}

// --- LoadingManager1 ------------------------------------------------------------------------------------------

void LoadingManager1::Awake() {
  instance_.Claim(this, SingletonRule::TakeLast);
  UI::RegisterHandler(this, "SwitchScene", [this](int) { SwitchScene(); });
  // A button may start the load itself, its binding naming the scene ("arg": "MainMenu").
  UI::RegisterTextHandler(this, "LoadLevel", [this](const std::string& name) { LoadLevel(name); });
}

void LoadingManager1::Start() {
  InvokeRepeating("StartLoading", 0.02f, 2.0f, [this] { StartLoading(); });
}

void LoadingManager1::OnDestroy() { UI::UnregisterHandlers(this); }

void LoadingManager1::LoadLevel(const std::string& name) {
  StartRoutine("LoadAsynchronously", LoadAsynchronously(name));
}

Routine LoadingManager1::LoadAsynchronously(std::string name) {
  operation = StartHeldLoad(name);
  std::shared_ptr<AsyncOperation> op = operation;
  while (!op->isDone) {
    float v = LoadFraction(op->progress);
    if (loadingBar) loadingBar->SetValue(v);
    // Round half to even (the default rounding mode), so that 12.5 % shows as 12 and 13.5 % as 14.
    if (loadingText) loadingText->text = std::to_string(static_cast<int>(std::nearbyint(v * 100.0f))) + " %";
    if (op->progress >= 0.9f) {
      ShowButton(LoadButton);
      if (loadObject) loadObject->SetActive(false);
    }
    co_await NextFrame{};
  }
}

void LoadingManager1::SwitchScene() {
  if (operation) operation->allowActivation = true;
}

void LoadingManager1::StartLoading() {
  HideDots(loadingImages);
  StartRoutine("Loading", Loading());
}

Routine LoadingManager1::Loading() { return ShowDots(loadingImages); }

// --- LoadingSimple --------------------------------------------------------------------------------------------

void LoadingSimple::Awake() { instance_.Claim(this, SingletonRule::TakeLast); }

void LoadingSimple::Start() {
  InvokeRepeating("StartLoading", 0.02f, 2.0f, [this] { StartLoading(); });
}

void LoadingSimple::OnDestroy() { UI::UnregisterHandlers(this); }

Routine LoadingSimple::LoadAsynchronously(std::string name) {
  operation = StartHeldLoad(name);
  std::shared_ptr<AsyncOperation> op = operation;
  while (!op->isDone) {
    if (loadingBar) loadingBar->fillAmount = LoadFraction(op->progress);
    if (op->progress >= 0.9f) SwitchScene();
    co_await NextFrame{};
  }
}

void LoadingSimple::LoadLevel(const std::string& name) { StartRoutine("LoadAsynchronously", LoadAsynchronously(name)); }

void LoadingSimple::SwitchScene() {
  if (operation) operation->allowActivation = true;
}

void LoadingSimple::StartLoading() {
  HideDots(loadingImages);
  StartRoutine("Loading", Loading());
}

Routine LoadingSimple::Loading() { return ShowDots(loadingImages); }

}  // namespace k9
