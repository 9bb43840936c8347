// Content types of the mission interface: "PlayUI" and "RateUs", every reference an object path of the file.
#include "loading/scene_refs.h"
#include "mission_ui/action_prompt.h"
#include "mission_ui/play_ui.h"
#include "mission_ui/rate_us.h"
#include "platform/core/content.h"
#include "platform/ui/widgets.h"

namespace k9 {

// Each lambda is a builder stored under its type name. It creates the component on the given
// object and fills it from the JSON fields. Adding a reference field to PlayUI takes a line here
// as well as the declaration, because nothing links the two automatically.
void RegisterPlayUIContent() {
  RegisterActionPromptContent();
  Content::RegisterComponent("PlayUI", [](GameObject& go, const nlohmann::json& f, ContentContext& ctx) {
    auto* ui = go.AddComponent<PlayUI>();
    // Bind gets a raw pointer to a field inside this component, which is valid only while the
    // component lives. The owner handle travels with each of these pointers.
    Ref<Component> owner(ui);
    auto object = [&](const char* key, Ref<GameObject>& field) { SceneRefs::Bind(f, key, ctx, owner, &field); };
    auto text = [&](const char* key, Ref<Text>& field) { SceneRefs::Bind(f, key, ctx, owner, &field); };
    object("DescriptionPanel", ui->DescriptionPanel);
    text("MissionDescriptionText", ui->MissionDescriptionText);
    object("DogControls", ui->DogControls);
    object("AttackButton", ui->AttackButton);
    object("PickBagButton", ui->PickBagButton);
    object("PauseButton", ui->PauseButton);
    text("DistanceText", ui->DistanceText);
    object("CaptionBox", ui->CaptionBox);
    text("CaptionText", ui->CaptionText);
    text("TimeText", ui->TimeText);
    object("TutorialPanel", ui->TutorialPanel);
    object("TutorialJoyStick", ui->TutorialJoyStick);
    object("TutorialAttack", ui->TutorialAttack);
    object("TutorialBark", ui->TutorialBark);
    object("DragObject", ui->DragObject);
    object("TutorialDistance", ui->TutorialDistance);
    object("TutorialTime", ui->TutorialTime);
    object("MapTutorial", ui->MapTutorial);
    object("PauseTutorial", ui->PauseTutorial);
    text("CompleteTotalEarningText", ui->CompleteTotalEarningText);
    text("FailedTotalEarningText", ui->FailedTotalEarningText);
    // A missing key gives the fallback silently, a known name gives its curve, and an unknown name
    // gives the fallback with a warning. The one-argument EaseFromName used here returns a
    // testable result, unlike the two-argument one in ui_tween.h.
    auto ease = [&](const char* key, EaseType fallback) {
      if (!f.contains(key)) return fallback;
      std::string name = f.value(key, std::string());
      if (auto e = EaseFromName(name)) return *e;
      ctx.Warn(std::string("PlayUI.") + key + ": unknown easing \"" + name + "\"; " + std::string(EaseName(fallback)) +
               " is used");
      return fallback;
    };
    ui->EaseIn = ease("EaseIn", EaseType::OutBack);
    ui->EaseOut = ease("EaseOut", EaseType::InBack);
    // The member's own initial value serves as the default, so a scene without the key keeps 0.4.
    ui->EaseTime = f.value("EaseTime", ui->EaseTime);
    // A pop-out lasts EaseTime − 0.1 s, so 0.05 would give a negative duration of −0.05 s. Exactly
    // 0.1 passes and makes the pop-out practically instant.
    if (ui->EaseTime < 0.1f) {
      ctx.Warn("PlayUI.EaseTime must be at least 0.1 s (a pop-out takes 0.1 s less); 0.4 is used");
      ui->EaseTime = 0.4f;
    }
    object("MissionCompletePanel", ui->MissionCompletePanel);
    // JSON keys match by exact case, so the scene must use this spelling with its small "c", and
    // likewise "lowHover" further down.
    object("MissionCompletecanvas", ui->MissionCompletecanvas);
    object("MissionFailPanel", ui->MissionFailPanel);
    // Images and sliders call Bind directly, since the two helpers above accept only GameObject
    // and Text fields.
    SceneRefs::Bind(f, "BustedImage", ctx, owner, &ui->BustedImage);
    SceneRefs::Bind(f, "CriminalEscapeImage", ctx, owner, &ui->CriminalEscapeImage);
    text("EarningText", ui->EarningText);
    text("TotalTimeTakeText", ui->TotalTimeTakeText);
    object("MissionPausePanel", ui->MissionPausePanel);
    object("LoadingPanel", ui->LoadingPanel);
    SceneRefs::Bind(f, "BgMusicVolume", ctx, owner, &ui->BgMusicVolume);
    SceneRefs::Bind(f, "SoundVolume", ctx, owner, &ui->SoundVolume);
    SceneRefs::Bind(f, "MasterVolume", ctx, owner, &ui->MasterVolume);
    text("GraphicsText", ui->GraphicsText);
    text("GraphicsDetailText", ui->GraphicsDetailText);
    text("MuteText", ui->MuteText);
    text("CaptionsText", ui->CaptionsText);
    object("lowHover", ui->lowHover);
    object("mediumHover", ui->mediumHover);
    object("highHover", ui->highHover);
  });
  Content::RegisterComponent("RateUs", [](GameObject& go, const nlohmann::json& f, ContentContext& ctx) {
    auto* r = go.AddComponent<RateUs>();
    Ref<Component> owner(r);
    r->star = f.value("star", r->star);
    r->FilledStar = f.value("FilledStar", r->FilledStar);
    // List order is rating order: SetStarSprites fills the entries whose index is below the
    // rating, so the first star must come first in the scene.
    SceneRefs::BindList(f, "Stars", ctx, owner, &r->Stars);
    SceneRefs::Bind(f, "ThanksButton", ctx, owner, &r->ThanksButton);
    SceneRefs::Bind(f, "SubmitButton", ctx, owner, &r->SubmitButton);
    SceneRefs::Bind(f, "MainPanel", ctx, owner, &r->MainPanel);
  });
}

}  // namespace k9
