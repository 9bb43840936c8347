#include "menu/menu_content.h"

#include <string>
#include <vector>

#include "menu/bindings_view.h"
#include "menu/level_selection.h"
#include "menu/main_view.h"
#include "menu/settings_view.h"
#include "platform/anim/animator.h"
#include "platform/character/character.h"
#include "platform/core/content.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/settings.h"
#include "platform/log/log.h"
#include "platform/nav/nav_mesh.h"
#include "platform/tween/ease.h"
#include "platform/ui/ui.h"
#include "platform/ui/widgets.h"

namespace k9 {
namespace {

using Json = nlohmann::json;

constexpr const char* kSceneFile = "scenes/mainmenu.json";
// The defaults documented in the README (the pause panel reads the same keys).
constexpr const char* kDefaultDeveloperPage = "https://play.google.com/store/apps/developer?id=Airport+K9";
constexpr const char* kDefaultPrivacyPolicy = "https://airportk9.example/privacy";

// What a named field of a menu controller resolves to: the object itself or one of its components. Every
// object and label the controller names by a field is traced under its object's name (design: `active`, `text`).
template <class T>
T* Pick(GameObject* go) {
  if (!go) return nullptr;
  if constexpr (std::is_same_v<T, GameObject>) {
    UI::TraceActive(go);
    return go;
  } else {
    T* c = go->GetComponent<T>();
    if constexpr (std::is_same_v<T, Text>) {
      if (c) UI::TraceText(c);
    }
    if (!c) LogWarning(std::string("menu content: object \"") + go->name + "\" has no component of the field's kind");
    return c;
  }
}

// A field named `key`, a Ref<T> or a T*, bound to the object at the path (or its component T).
template <class F>
void Field(const Json& f, ContentContext& ctx, const char* key, F& out) {
  using T = HeldBy_t<F>;
  auto it = f.find(key);
  if (it == f.end()) return;
  if (!it->is_string()) {
    ctx.Warn(std::string("\"") + key + "\" must be an object path");
    return;
  }
  ctx.Resolve(it->get<std::string>(), [&out](GameObject* go) { out = Pick<T>(go); });
}

template <class F>
void ListField(const Json& f, ContentContext& ctx, const char* key, std::vector<F>& out) {
  using T = HeldBy_t<F>;
  auto it = f.find(key);
  if (it == f.end()) return;
  if (!it->is_array()) {
    ctx.Warn(std::string("\"") + key + "\" must be an array of object paths");
    return;
  }
  out.assign(it->size(), nullptr);
  for (size_t i = 0; i < it->size(); ++i) {
    if (!(*it)[i].is_string()) {
      ctx.Warn(std::string("\"") + key + "\"[" + std::to_string(i) + "] must be an object path");
      continue;
    }
    ctx.Resolve((*it)[i].get<std::string>(), [&out, i](GameObject* go) { out[i] = Pick<T>(go); });
  }
}

// A string field; `fallback` (and a warning naming the key) when it holds something else.
std::string Str(const Json& f, const char* key, std::string fallback, ContentContext& ctx) {
  auto it = f.find(key);
  if (it == f.end()) return fallback;
  if (!it->is_string()) {
    ctx.Warn(std::string("\"") + key + "\" must be a string");
    return fallback;
  }
  return it->get<std::string>();
}

// A number field, as Str.
float Num(const Json& f, const char* key, float fallback, ContentContext& ctx) {
  auto it = f.find(key);
  if (it == f.end()) return fallback;
  if (!it->is_number()) {
    ctx.Warn(std::string("\"") + key + "\" must be a number");
    return fallback;
  }
  return it->get<float>();
}

// A transform field: the object at the path, as a point of the scene.
template <class F>
void PointField(const Json& f, ContentContext& ctx, const char* key, F& out) {
  std::string path = Str(f, key, "", ctx);
  if (path.empty()) return;
  ctx.Resolve(path, [&out](GameObject* o) { out = o ? &o->transform() : static_cast<Transform*>(nullptr); });
}

EaseType Ease(const Json& f, const char* key, EaseType fallback, ContentContext& ctx) {
  if (!f.contains(key)) return fallback;
  std::string name = Str(f, key, "", ctx);
  if (auto e = EaseFromName(name)) return *e;
  ctx.Warn(std::string("unknown easing \"") + name + "\" for \"" + key + "\"");
  return fallback;
}

void BuildMainView(GameObject& go, const Json& f, ContentContext& ctx) {
  auto* v = go.AddComponent<MainView>();
  for (auto [key, field] : {std::pair{"DummyPanel", &v->DummyPanel},
                            {"MainMenuPanel", &v->MainMenuPanel},
                            {"DogPanel", &v->DogPanel},
                            {"LevelsPanel", &v->LevelsPanel},
                            {"SettingsPanel", &v->SettingsPanel},
                            {"PrivacyPanel", &v->PrivacyPanel},
                            {"LoadingPanel", &v->LoadingPanel},
                            {"RateusPanel", &v->RateusPanel},
                            {"WatchAdPopUp", &v->WatchAdPopUp},
                            {"QuitPopUp", &v->QuitPopUp},
                            {"PressAgainMsg", &v->PressAgainMsg},
                            {"NoCashAvailableMsg", &v->NoCashAvailableMsg},
                            {"NewVehicleUnlockedMsg", &v->NewVehicleUnlockedMsg},
                            {"HandPng", &v->HandPng},
                            {"OwnedText", &v->OwnedText},
                            {"PriceObject", &v->PriceObject},
                            {"DogPlayButton", &v->DogPlayButton},
                            {"lowHover", &v->lowHover},
                            {"mediumHover", &v->mediumHover},
                            {"highHover", &v->highHover},
                            {"ControlsPanel", &v->ControlsPanel},
                            {"MissionListPanel", &v->MissionListPanel}})
    Field(f, ctx, key, *field);
  for (auto [key, field] : {std::pair{"CashTextMainMenu", &v->CashTextMainMenu},
                            {"CashTextBoatPanel", &v->CashTextBoatPanel},
                            {"CashTextLevelsPanel", &v->CashTextLevelsPanel},
                            {"VehiclePriceText", &v->VehiclePriceText},
                            {"LevelsDescriptionText", &v->LevelsDescriptionText},
                            {"GraphicsText", &v->GraphicsText},
                            {"GraphicsDetailText", &v->GraphicsDetailText},
                            {"MuteText", &v->MuteText},
                            {"CaptionsText", &v->CaptionsText}})
    Field(f, ctx, key, *field);
  for (auto [key, field] : {std::pair{"SpeedFillBar", &v->SpeedFillBar},
                            {"AttackFillBar", &v->AttackFillBar},
                            {"StaminaFillBar", &v->StaminaFillBar}})
    Field(f, ctx, key, *field);
  Field(f, ctx, "NextDogButtonClick", v->NextDogButtonClick);
  Field(f, ctx, "PreviousDogButtonClick", v->PreviousDogButtonClick);
  Field(f, ctx, "BgMusicVolume", v->BgMusicVolume);
  Field(f, ctx, "SoundVolume", v->SoundVolume);
  Field(f, ctx, "MasterVolume", v->MasterVolume);
  Field(f, ctx, "DogAndCamera", v->DogAndCamera);
  PointField(f, ctx, "Middle", v->Middle);
  PointField(f, ctx, "Left", v->Left);
  PointField(f, ctx, "Right", v->Right);
  ListField(f, ctx, "Dogs", v->Dogs);
  // Each carousel dog walks with the platform's walk-to-target controller; the scene may leave it out.
  const Json& dogPaths = f.contains("Dogs") && f["Dogs"].is_array() ? f["Dogs"] : Json::array();
  for (const auto& path : dogPaths)
    if (path.is_string())
      ctx.Resolve(path.get<std::string>(), [](GameObject* o) {
        if (o && !o->GetComponent<WalkToTarget>()) o->AddComponent<WalkToTarget>();
      });
  ListField(f, ctx, "Levels", v->Levels);
  ListField(f, ctx, "LevelButtonGlow", v->LevelButtonGlow);
  ListField(f, ctx, "LevelText", v->LevelText);
  v->newsprite = Str(f, "newsprite", v->newsprite, ctx);
  v->locksprite = Str(f, "locksprite", v->locksprite, ctx);
  v->EaseIn = Ease(f, "EaseIn", v->EaseIn, ctx);
  v->EaseOut = Ease(f, "EaseOut", v->EaseOut, ctx);
  v->EaseTime = Num(f, "EaseTime", v->EaseTime, ctx);
  v->DeveloperPageUrl = Settings::Current().GetString("developerPageUrl", kDefaultDeveloperPage);
  v->PrivacyPolicyUrl = Settings::Current().GetString("privacyPolicyUrl", kDefaultPrivacyPolicy);
}

void BuildSettingsView(GameObject& go, const Json& f, ContentContext& ctx) {
  auto* v = go.AddComponent<SettingsView>();
  Field(f, ctx, "currency", v->currency);
  Field(f, ctx, "settingsPanel", v->settingsPanel);
  Field(f, ctx, "steeringWheelGlow", v->steeringWheelGlow);
  Field(f, ctx, "arrowButtonsGlow", v->arrowButtonsGlow);
  Field(f, ctx, "joyStickGlow", v->joyStickGlow);
  Field(f, ctx, "bgMusicVolume", v->bgMusicVolume);
  Field(f, ctx, "soundVolume", v->soundVolume);
  Field(f, ctx, "masterVolume", v->masterVolume);
  Field(f, ctx, "muteLabel", v->muteLabel);
  Field(f, ctx, "captionsLabel", v->captionsLabel);
  for (auto [key, field] : {std::pair{"controlsBox", &v->controlsBox}, {"displayBox", &v->displayBox}})
    Field(f, ctx, key, *field);
  for (auto [key, field] : {std::pair{"windowModeLabel", &v->windowModeLabel},
                            {"windowSizeLabel", &v->windowSizeLabel},
                            {"vsyncLabel", &v->vsyncLabel},
                            {"frameCapLabel", &v->frameCapLabel},
                            {"fpsLabel", &v->fpsLabel},
                            {"uiScaleLabel", &v->uiScaleLabel},
                            {"graphicsChoiceLabel", &v->graphicsChoiceLabel}})
    Field(f, ctx, key, *field);
  Field(f, ctx, "lookSpeedLabel", v->lookSpeedLabel);
  Field(f, ctx, "invertLookLabel", v->invertLookLabel);
  Field(f, ctx, "scentTrailLabel", v->scentTrailLabel);
}

void BuildLevelSelection(GameObject& go, const Json& f, ContentContext& ctx) {
  auto* v = go.AddComponent<LevelSelection>();
  Field(f, ctx, "CurrencyText", v->CurrencyText);
  ListField(f, ctx, "Levels", v->Levels);
  ListField(f, ctx, "LevelButtonGlow", v->LevelButtonGlow);
  // Resolutions run in order: this last one runs once every field above is set, still while the scene is built.
  Ref<LevelSelection> ref(v);
  ctx.Resolve(Str(f, "CurrencyText", "", ctx), [ref](GameObject*) {
    if (ref) ref->Prepare();
  });
}

// Includes nest at most this deep (a file that includes itself stops there), and a scene holds at most this many
// in all: depth alone would let a file that includes itself twice be read 2^8 times.
constexpr int kMaxIncludeDepth = 8;
constexpr int kMaxIncludes = 64;

std::string Where(const std::string& path, const std::string& name) { return path.empty() ? name : path + "/" + name; }

// Replaces every {"include": "ui/x.json"} entry of an object list by the objects of that file, recursively
// (children too); `file` is the file the list comes from, `path` the object path of the list's owner. An include
// that cannot be read, or one too many, is a content error (kept by Content::ReportError); false then.
bool ExpandIncludes(Json& list, const std::string& file, const std::string& path, int depth, int objectDepth,
                    int& includes) {
  if (!list.is_array() || objectDepth > Content::kMaxObjectDepth) return true;  // BuildObjects reports the nesting
  bool ok = true;
  Json out = Json::array();
  for (size_t i = 0; i < list.size() && ok; ++i) {
    Json& entry = list[i];
    if (entry.is_object() && entry.contains("include")) {
      std::string name = entry["include"].is_string() ? entry["include"].get<std::string>() : "";
      std::string at = Where(path, "#" + std::to_string(i));
      auto fail = [&](const std::string& why) {
        Content::ReportError(file + ": " + at + ": include: \"" + name + "\" " + why);
        ok = false;
      };
      if (name.empty()) {
        fail("must be a file name");
        continue;
      }
      if (depth >= kMaxIncludeDepth) {
        fail("includes nest deeper than " + std::to_string(kMaxIncludeDepth) + " files");
        continue;
      }
      if (++includes > kMaxIncludes) {
        fail("is one include too many (a scene holds at most " + std::to_string(kMaxIncludes) + ")");
        continue;
      }
      std::string error;
      auto inc = Content::LoadJson(name, &error);
      if (!inc) {
        fail("cannot be included: " + error);
        continue;
      }
      Json& objects = (*inc)["objects"];  // LoadJson checked that it is an array
      ok = ExpandIncludes(objects, (Content::Dir() / name).string(), "", depth + 1, objectDepth, includes) && ok;
      for (auto& o : objects) out.push_back(std::move(o));
      continue;
    }
    if (entry.is_object() && entry.contains("children")) {
      auto n = entry.find("name");
      std::string name = n != entry.end() && n->is_string() ? n->get<std::string>() : "#" + std::to_string(i);
      ok = ExpandIncludes(entry["children"], file, Where(path, name), depth, objectDepth + 1, includes) && ok;
    }
    out.push_back(std::move(entry));
  }
  list = std::move(out);
  return ok;
}

// The carousel floor: a walkable box (centre, size in metres) from the scene file's "navigation" entry.
void BuildNavigation(const Json& scene, const Scene* owner) {
  NavBuildInput in;
  in.name = "MainMenu floor";
  in.scene = owner;
  static const Json kNone;
  const Json& nav = scene.contains("navigation") && scene["navigation"].is_object() ? scene["navigation"] : kNone;
  auto at = [&nav](const char* key) -> const Json& { return nav.is_object() && nav.contains(key) ? nav[key] : kNone; };
  Vec3 center = Content::ReadVec3(at("floorCenter"), Vec3{0, -0.1f, 0});
  Vec3 size = Content::ReadVec3(at("floorSize"), Vec3{20, 0.2f, 8});
  in.AddWalkableBox(center, size);
  NavMesh::Build(in);
}

}  // namespace

void RegisterMenuContent() {
  Content::RegisterComponent("MainView", BuildMainView);
  Content::RegisterComponent("SettingsView", BuildSettingsView);
  RegisterBindingsViewContent();
  Content::RegisterComponent("LevelSelection", BuildLevelSelection);
}

void RegisterMainMenuScene(Engine& engine) {
  RegisterMenuContent();
  engine.RegisterScene(kMainMenuScene, [](SceneBuilder& builder) {
    auto scene = Content::LoadJson(kSceneFile);
    if (!scene) return;  // reported by LoadJson: the run ends with the file, object path and key named
    Json objects = std::move((*scene)["objects"]);
    const std::string file = (Content::Dir() / kSceneFile).string();
    int includes = 0;
    if (!ExpandIncludes(objects, file, "", 0, 1, includes)) return;
    ContentContext ctx(file);
    auto roots = Content::BuildObjects(objects, nullptr, ctx);
    ctx.Finish(roots);
    const Scene* owner = &builder.scene();
    builder.AddStep("MainMenu navigation mesh", [json = *scene, owner] { BuildNavigation(json, owner); });
  });
}

}  // namespace k9
