#include "loading/loading_manager.h"

#include <algorithm>
#include <cmath>

#include "platform/trace/trace.h"
#include "platform/ui/events.h"
#include "platform/ui/ui.h"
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

// Starts the background load of `name`, held back at 0.9 until allowed.
std::shared_ptr<AsyncOperation> StartHeldLoad(const std::string& name) {
  auto op = SceneManager::LoadSceneAsync(name);
  op->allowActivation = false;
  Trace::Emit("loading", TraceFields{{"scene", name}});
  return op;
}

}  // namespace

float LoadFraction(float progress) { return std::clamp(progress / 0.9f, 0.0f, 1.0f); }

// --- LoadingScreen --------------------------------------------------------------------------------------------

void LoadingScreen::Start() {
  if (Dots()) InvokeRepeating("StartLoading", 0.02f, 2.0f, [this] { RestartDots(); });
}

void LoadingScreen::OnDestroy() { UI::UnregisterHandlers(this); }

Routine LoadingScreen::LoadAsynchronously(std::string name) {
  operation = StartHeldLoad(name);
  // Keep our own hold on the handle: a later load replaces `operation`, this loop follows its own load.
  std::shared_ptr<AsyncOperation> op = operation;
  while (!op->isDone) {
    const Parts parts = LoadParts();
    const float shown = LoadFraction(op->progress);
    if (parts.fill) parts.fill->fillAmount = shown;
    if (parts.slider) parts.slider->SetValue(shown);
    // Round half to even (the default rounding mode), so that 12.5 % shows as 12 and 13.5 % as 14.
    if (parts.percent) parts.percent->text = std::to_string(static_cast<int>(std::nearbyint(shown * 100.0f))) + " %";
    if (op->progress >= 0.9f) {
      ShowButton(parts.continueButton);
      if (parts.busy) parts.busy->SetActive(false);
      if (parts.takesOver) SwitchScene();
    }
    co_await NextFrame{};
  }
}

void LoadingScreen::SwitchScene() {
  if (operation) operation->allowActivation = true;
}

void LoadingScreen::RestartDots() {
  if (const std::vector<Ref<GameObject>>* dots = Dots())
    for (GameObject* dot : *dots)
      if (dot) dot->SetActive(false);
  StartRoutine("Loading", ShowDots());
}

// The dots appear one by one, 0.5 s of game time apart.
Routine LoadingScreen::ShowDots() {
  std::vector<Ref<GameObject>> dots;  // held across the waits: a dot destroyed meanwhile reads as empty
  if (const std::vector<Ref<GameObject>>* all = Dots()) dots = *all;
  for (GameObject* dot : dots) {
    co_await WaitSeconds{0.5f};
    if (dot) dot->SetActive(true);
  }
}

// --- LoadingManager -------------------------------------------------------------------------------------------

void LoadingManager::Awake() {
  instance_.Claim(this, SingletonRule::TakeLast);
  // The continue button's showing is what a script waits for (`until active name=LoadButton value=true`).
  if (LoadButton) UI::TraceActive(LoadButton->gameObject());
  UI::RegisterHandler(this, "SwitchScene", [this](int) { SwitchScene(); });
}

void LoadingManager::LoadLevel(const std::string& LoadSceneName) {
  // The loading screen's promotion shows another game while the next scene is prepared.
  if (CrossPromotion::instance) CrossPromotion::instance->ShowLoadingCrossPromotion();
  StartRoutine("LoadAsynchronously", LoadAsynchronously(LoadSceneName));
  if (LoadingWindow) LoadingWindow->SetActive(true);
}

// --- LoadingManager1 ------------------------------------------------------------------------------------------

void LoadingManager1::Awake() {
  instance_.Claim(this, SingletonRule::TakeLast);
  if (LoadButton) UI::TraceActive(LoadButton->gameObject());
  UI::RegisterHandler(this, "SwitchScene", [this](int) { SwitchScene(); });
  // A button may start the load itself, its binding naming the scene ("arg": "MainMenu").
  UI::RegisterTextHandler(this, "LoadLevel", [this](const std::string& name) { LoadLevel(name); });
}

void LoadingManager1::LoadLevel(const std::string& name) {
  StartRoutine("LoadAsynchronously", LoadAsynchronously(name));
}

// --- LoadingSimple --------------------------------------------------------------------------------------------

void LoadingSimple::Awake() { instance_.Claim(this, SingletonRule::TakeLast); }

void LoadingSimple::LoadLevel(const std::string& name) { StartRoutine("LoadAsynchronously", LoadAsynchronously(name)); }

}  // namespace k9
