// CrossPromoArea: the home or the loading promotion area on screen. A scene places one (content type
// "CrossPromoArea", field "area": "home" or "loading", on an object that carries the area's UIElement rectangle);
// it builds its layout from content/ui/promo_home.json or content/ui/promo_loading.json under that object and
// adds a VideoPlayer to the picture. The CrossPromotion of the loaded scenes then links it (its HomeArea,
// HomeImage, HomeGameNameText, HomeButton, HomeVideoPlayer, or the Loading... fields) and fills it.
//
// Layout object names (what the promotion reads): home: "HomeImage", "HomeGameNameText", "HomeButton";
// loading: "LoadingImage", "LoadingScreenIcon", "LoadingGameNameText", "LoadingAccountText", "LoadingButton".
// The area object itself is what CrossPromotion hides when the area cannot be filled.
// Lifetime: with its scene; links are Refs, so either side may go first.
#pragma once
#include <optional>
#include <string_view>

#include "platform/core/component.h"

namespace k9 {

class CrossPromotion;
class GameObject;
class Transform;

enum class CrossPromoAreaKind { Home, Loading };

class CrossPromoArea : public Component {
 public:
  CrossPromoAreaKind kind = CrossPromoAreaKind::Home;
  // Links to CrossPromotion::instance when one is already awake (an area made after the promotion).
  void Start() override;
};

// The layout file of each kind, relative to content/.
std::string_view CrossPromoLayoutFile(CrossPromoAreaKind kind);
// Builds the kind's layout under `area` and adds the area's component and video player; nullptr (logged) when
// the layout file cannot be read.
CrossPromoArea* BuildCrossPromoArea(GameObject& area, CrossPromoAreaKind kind);
// Points the promotion's fields of that kind at the area's elements, unless they are set already; false when
// the area lacks one of the named elements (logged). Fills the area at once when the promotion already has
// something to show.
bool LinkCrossPromoArea(CrossPromotion& promo, CrossPromoArea& area);
// Registers "CrossPromoArea" and "CrossPromotion" (fields "SelectGameStore" 0..9, "bundledAccountMedia" bool).
void RegisterPromoContent();

}  // namespace k9
