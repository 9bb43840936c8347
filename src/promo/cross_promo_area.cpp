/*
 * Builds the widgets of a promotion area from its JSON layout and points the promotion's fields at
 * them. RegisterPromoContent hooks both steps into scene loading: the content handler builds the
 * area, and linking follows from a Start method. Either the area's Start or the promotion's Start
 * may come first, so both call LinkCrossPromoArea, and the area field it fills makes the second
 * call do nothing. The names searched for while linking have to match the object names in the
 * layout files. Linking ends by pushing the content chosen so far into the new widgets.
 */
#include "promo/cross_promo_area.h"

#include <string>

#include "platform/core/content.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/media/video.h"
#include "platform/ui/widgets.h"
#include "promo/cross_promotion.h"

namespace k9 {
namespace {

// Clears `ok` on failure and never sets it to true, so one flag can collect the result of several
// calls. A missing object and an object without the component are treated alike: logged, and null
// returned.
template <class T>
T* Part(GameObject& area, std::string_view name, bool& ok) {
  Transform* t = area.transform().FindDeep(name);
  T* c = t ? t->gameObject()->GetComponent<T>() : nullptr;
  if (!c) {
    LogError("cross-promotion area \"" + area.name + "\": its layout has no \"" + std::string(name) +
             "\" with the expected component; that part stays empty");
    ok = false;
  }
  return c;
}

// A field the scene linked itself wins over the layout's element, and a null from Part leaves the
// field as it was.
template <class T>
void LinkIfUnset(Ref<T>& field, T* value) {
  if (!field && value) field = value;
}

}  // namespace

std::string_view CrossPromoLayoutFile(CrossPromoAreaKind kind) {
  return kind == CrossPromoAreaKind::Home ? "ui/promo_home.json" : "ui/promo_loading.json";
}

CrossPromoArea* BuildCrossPromoArea(GameObject& area, CrossPromoAreaKind kind) {
  std::string file(CrossPromoLayoutFile(kind));
  std::string error;
  auto json = Content::LoadJson(file, &error);
  if (!json) {
    LogError("cross-promotion area \"" + area.name + "\": " + error + "; the area stays empty");
    return nullptr;
  }
  // An element already on the object is kept, since it holds the rectangle the scene gave this
  // area.
  if (!area.GetComponent<UIElement>()) area.AddComponent<UIElement>();
  ContentContext ctx((Content::Dir() / file).string());
  // A layout without "objects" counts as an empty list: the area is still created, and linking
  // then logs the parts it cannot find.
  auto roots = Content::BuildObjects(json->value("objects", nlohmann::json::array()), &area.transform(), ctx);
  ctx.Finish(roots);
  const char* picture = kind == CrossPromoAreaKind::Home ? "HomeImage" : "LoadingImage";
  // The player has to sit on the same object as the picture, because LinkCrossPromoArea looks for
  // it beside the Image.
  if (Transform* t = area.transform().FindDeep(picture)) t->gameObject()->AddComponent<VideoPlayer>();
  auto* a = area.AddComponent<CrossPromoArea>();
  // The component starts out as Home, so a loading area must get its kind before it is linked, or
  // the wrong fields would be filled.
  a->kind = kind;
  return a;
}

bool LinkCrossPromoArea(CrossPromotion& promo, CrossPromoArea& area) {
  GameObject& go = *area.gameObject();
  bool ok = true;
  if (area.kind == CrossPromoAreaKind::Home) {
    if (promo.HomeArea) return true;  // the scene linked its own
    // Setting the area field claims this kind: a repeated call, or a second home area, returns
    // above without changing a link.
    promo.HomeArea = &go;
    auto* image = Part<Image>(go, "HomeImage", ok);
    LinkIfUnset(promo.HomeImage, image);
    LinkIfUnset(promo.HomeGameNameText, Part<Text>(go, "HomeGameNameText", ok));
    LinkIfUnset(promo.HomeButton, Part<Button>(go, "HomeButton", ok));
    if (image) {
      VideoPlayer* player = image->gameObject()->GetComponent<VideoPlayer>();
      // AttachPlayer is used here instead of LinkIfUnset because a player also needs the listeners
      // that make its video loop.
      if (player && !promo.HomeVideoPlayer) promo.AttachPlayer(promo.HomeVideoPlayer, *player);
    }
  } else {
    if (promo.LoadingArea) return true;
    promo.LoadingArea = &go;
    auto* image = Part<Image>(go, "LoadingImage", ok);
    LinkIfUnset(promo.LoadingImage, image);
    LinkIfUnset(promo.LoadingScreenIcon, Part<Image>(go, "LoadingScreenIcon", ok));
    LinkIfUnset(promo.LoadingGameNameText, Part<Text>(go, "LoadingGameNameText", ok));
    LinkIfUnset(promo.LoadingAccountText, Part<Text>(go, "LoadingAccountText", ok));
    LinkIfUnset(promo.LoadingButton, Part<Button>(go, "LoadingButton", ok));
    if (image) {
      VideoPlayer* player = image->gameObject()->GetComponent<VideoPlayer>();
      if (player && !promo.LoadingVideoPlayer) promo.AttachPlayer(promo.LoadingVideoPlayer, *player);
    }
  }
  // An area linked after a game was chosen shows it at once, and one whose promotion was already
  // hidden is switched off here.
  promo.RefreshAreas();
  return ok;
}

void CrossPromoArea::Start() {
  // With no promotion awake yet nothing is linked here; CrossPromotion::Start looks for the areas
  // itself.
  if (CrossPromotion* promo = CrossPromotion::instance.get()) LinkCrossPromoArea(*promo, *this);
}

void RegisterPromoContent() {
  Content::RegisterComponent("CrossPromoArea", [](GameObject& go, const nlohmann::json& f, ContentContext& ctx) {
    std::string area = f.value("area", std::string("home"));
    if (area != "home" && area != "loading") {
      ctx.Warn("\"area\" should be \"home\" or \"loading\", not \"" + area + "\"; using \"home\"");
      area = "home";
    }
    BuildCrossPromoArea(go, area == "home" ? CrossPromoAreaKind::Home : CrossPromoAreaKind::Loading);
  });
  Content::RegisterComponent("CrossPromotion", [](GameObject& go, const nlohmann::json& f, ContentContext& ctx) {
    auto* promo = go.AddComponent<CrossPromotion>();
    if (f.contains("SelectGameStore")) {
      const auto& v = f["SelectGameStore"];
      // The number later indexes the account table, so a value such as 12 or "3" is refused with a
      // warning and the field keeps its default.
      if (v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() <= 9)
        promo->SelectGameStore = static_cast<GameStoreAccount>(v.get<int>());
      else
        ctx.Warn("\"SelectGameStore\" should be a whole number 0..9; using 0");
    }
    // A missing field counts as true, so a scene has to write false to keep the bundled pictures
    // out.
    if (f.value("bundledAccountMedia", true)) promo->UseBundledAccountMedia();
  });
}

}  // namespace k9
