#include "mission_ui/play_ui.h"

#include <cstdio>

#include "audio/sound_manager.h"
#include "game/game_manager.h"
#include "mission/levels_data.h"
#include "mission/player.h"
#include "platform/core/content.h"
#include "platform/core/time.h"
#include "platform/log/log.h"
#include "platform/nav/nav_agent.h"
#include "platform/prefs/prefs.h"
#include "platform/trace/trace.h"
#include "platform/ui/events.h"
#include "platform/ui/ui.h"
#include "platform/ui/widgets.h"

namespace k9 {
namespace {

constexpr float kTutorialCriminalSpeed = 3.0f;  // m/s once the tutorial is skipped

void SetActive(GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

// Shows a panel that stands at scale zero until popped in (the full interface tweens it).
void PopIn(GameObject* go) {
  if (go) go->transform().localScale = Vec3{1, 1, 1};
}

void PopOut(GameObject* go) {
  if (go) go->transform().localScale = Vec3{0, 0, 0};
}

NavAgent* CriminalAgent() {
  LevelsData* level = LevelsData::Instance();
  return level && level->CriminalTarget ? level->CriminalTarget->GetComponent<NavAgent>() : nullptr;
}

void TraceOutcome(const char* outcome) {
  GameManager* gm = GameManager::Instance();
  Trace::Emit("mission", TraceFields{{"outcome", outcome}, {"level", gm && gm->SelectedLevel ? gm->SelectedLevel->Id : 0}});
}

}  // namespace

void PlayUI::Awake() {
  Time::timeScale = 1.0f;
  instance_ = this;
  GameManager* gm = GameManager::Instance();
  if (gm && gm->SelectedLevel) MissionTime = gm->SelectedLevel->TimeSeconds;
  if (gm) gm->IsGameEnded = false;
  UI::RegisterHandler(this, "OnSkipClick", [this](int) { OnSkipClick(); });
  UI::RegisterHandler(this, "OnPickBagButtonClick", [this](int) { OnPickBagButtonClick(); });
  UI::RegisterHandler(this, "OnAttackButtonClick", [this](int) { OnAttackButtonClick(); });
  UI::RegisterHandler(this, "OnBarkButtonClick", [this](int) { OnBarkButtonClick(); });
}

void PlayUI::OnDestroy() { UI::UnregisterHandlers(this); }

void PlayUI::DisableDescriptionPanel() {
  PopOut(DescriptionPanel);
  PopIn(DogControls);
  GameManager* gm = GameManager::Instance();
  if (gm && gm->SelectedLevel && gm->SelectedLevel->Id == 1) {
    if (NavAgent* agent = CriminalAgent()) agent->speed = 0;  // the criminal waits for the skip button
    PopIn(TutorialPanel);
    return;
  }
  StartRoutine("TimeLeft", TimeLeft());
}

void PlayUI::OnSkipClick() {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayButtonClickSound();
  SetActive(TutorialPanel, false);
  PopIn(DogControls);
  if (NavAgent* agent = CriminalAgent()) agent->speed = kTutorialCriminalSpeed;
  StopRoutine("Tutorial");
  StartRoutine("TimeLeft", TimeLeft());
}

void PlayUI::OnPickBagButtonClick() {
  if (Player* dog = Player::Instance()) dog->PickBag();
}

void PlayUI::OnAttackButtonClick() {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayBark();
  if (Player* dog = Player::Instance()) dog->Attack();
}

void PlayUI::OnBarkButtonClick() {
  if (Player* dog = Player::Instance()) dog->Bark();
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayBark();
}

Routine PlayUI::TimeLeft() {
  while (MissionTime > 0) {
    co_await WaitRealSeconds{1.0f};
    char label[16];
    std::snprintf(label, sizeof label, "%02d:%02d", MissionTime / 60, MissionTime % 60);
    if (TimeText) TimeText->text = label;
    --MissionTime;
  }
  GameManager* gm = GameManager::Instance();
  if (MissionTime == 0 && gm && !gm->IsGameEnded) MissionFailed();
}

void PlayUI::MissionComplete() {
  GameManager* gm = GameManager::Instance();
  if (!gm || gm->IsGameEnded) return;
  LogInfo("complete");
  PopOut(DogControls);
  if (gm->SelectedLevel) gm->UpdateCurrencyStatus(gm->SelectedLevel->MaxReward);
  gm->IsGameEnded = true;
  TraceOutcome("complete");
  SetActive(MissionCompletePanel, true);
  // Unlocks the next mission at once (the full interface does it with the result panel, 2 s later).
  if (gm->SelectedLevel) {
    auto next = static_cast<size_t>(gm->SelectedLevel->Id);
    if (next < gm->LevelsDataList.size()) {
      Prefs::SetInt(gm->LevelsDataList[next].Name + "_isLocked", 0);
      gm->LevelsDataList[next].IsLocked = false;
    }
    Prefs::Save();
  }
}

void PlayUI::MissionFailed() {
  GameManager* gm = GameManager::Instance();
  if (!gm || gm->IsGameEnded) return;
  PopOut(DogControls);
  PopIn(MissionFailPanel);
  gm->IsGameEnded = true;
  TraceOutcome("failed");
}

void RegisterPlayUIContent() {
  Content::RegisterComponent("PlayUI", [](GameObject& go, const nlohmann::json& f, ContentContext& ctx) {
    auto* ui = go.AddComponent<PlayUI>();
    auto object = [&](const char* key, GameObject* PlayUI::*field) {
      if (f.contains(key)) ctx.Resolve(f.value(key, ""), [ui, field](GameObject* o) { ui->*field = o; });
    };
    object("DescriptionPanel", &PlayUI::DescriptionPanel);
    object("DogControls", &PlayUI::DogControls);
    object("AttackButton", &PlayUI::AttackButton);
    object("PickBagButton", &PlayUI::PickBagButton);
    object("TutorialPanel", &PlayUI::TutorialPanel);
    object("MissionCompletePanel", &PlayUI::MissionCompletePanel);
    object("MissionFailPanel", &PlayUI::MissionFailPanel);
    auto text = [&](const char* key, Text* PlayUI::*field) {
      if (f.contains(key))
        ctx.Resolve(f.value(key, ""), [ui, field](GameObject* o) {
          ui->*field = o ? o->GetComponent<Text>() : nullptr;
          if (ui->*field) UI::TraceText(ui->*field);
        });
    };
    text("DistanceText", &PlayUI::DistanceText);
    text("TimeText", &PlayUI::TimeText);
  });
}

}  // namespace k9
