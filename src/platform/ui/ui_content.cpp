// Content types of the UI: scene files build canvases, elements and widgets from JSON (fields in README.md).
#include <string>

#include "platform/core/content.h"
#include "platform/core/game_object.h"
#include "platform/ui/minimap.h"
#include "platform/ui/notice.h"
#include "platform/ui/ui.h"

namespace k9 {
namespace {

using Json = nlohmann::json;

// Returns the fallback without a warning unless the value is an array of exactly two numbers.
// Callers mostly pass the field's present value as the fallback, so an absent or malformed key
// leaves that field as it was.
Vec2 ReadVec2(const Json& f, const char* key, Vec2 fallback) {
  auto it = f.find(key);
  if (it == f.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
    return fallback;
  return Vec2{(*it)[0].get<float>(), (*it)[1].get<float>()};
}

// An absent key yields the fallback silently, while an array of the wrong length, or no array,
// also warns through the context. Three numbers make an opaque colour: [1, 0.5, 0] becomes (1,
// 0.5, 0, 1), whatever alpha the fallback had.
Color ReadColor(const Json& f, const char* key, Color fallback, ContentContext& ctx) {
  auto it = f.find(key);
  if (it == f.end()) return fallback;
  if (!it->is_array() || (it->size() != 3 && it->size() != 4)) {
    ctx.Warn(std::string("\"") + key + "\" must be [r, g, b] or [r, g, b, a] (0..1)");
    return fallback;
  }
  Color c;
  c.r = (*it)[0].get<float>(), c.g = (*it)[1].get<float>(), c.b = (*it)[2].get<float>();
  c.a = it->size() == 4 ? (*it)[3].get<float>() : 1.0f;
  return c;
}

// The object's element (added when missing), with any rectangle fields of this entry applied.
UIElement& Element(GameObject& go, const Json& f) {
  // Entries on one object share a single element: an Image entry followed by a Button entry both
  // end up here, and the second changes only the rectangle fields it names. The reads below
  // therefore use the element's present values as fallbacks, not fixed defaults.
  UIElement* e = go.GetComponent<UIElement>();
  if (!e) e = go.AddComponent<UIElement>();
  e->size = ReadVec2(f, "size", e->size);
  e->anchorMin = ReadVec2(f, "anchorMin", e->anchorMin);
  e->anchorMax = ReadVec2(f, "anchorMax", e->anchorMax);
  // Applied after anchorMin and anchorMax, so it overrides both when an entry gives all three.
  if (f.contains("anchor")) e->anchorMin = e->anchorMax = ReadVec2(f, "anchor", e->anchorMin);
  // Comes after size and the anchors because it replaces all of them. A later entry on the same
  // object that names "size" still changes the size again.
  if (f.value("stretch", false)) e->anchorMin = {0, 0}, e->anchorMax = {1, 1}, e->size = {0, 0};
  e->pivot = ReadVec2(f, "pivot", e->pivot);
  e->raycastTarget = f.value("raycastTarget", e->raycastTarget);
  e->fit = ReadVec2(f, "fit", e->fit);
  // The compact settings are one nested object with its own short keys, and each key left out
  // keeps its present value. A "compact" that is not an object is ignored.
  if (auto c = f.find("compact"); c != f.end() && c->is_object()) {
    e->compactBelow = ReadVec2(*c, "below", e->compactBelow);
    e->compactPosition = ReadVec2(*c, "position", e->compactPosition);
    e->compactAnchor = ReadVec2(*c, "anchor", e->compactAnchor);
    e->compactSize = ReadVec2(*c, "size", e->compactSize);
  }
  e->sortOrder = f.value("sortOrder", e->sortOrder);
  if (f.value("traceActive", false)) UI::TraceActive(&go);
  return *e;
}

// Fills a binding from the entry's handler name, optional argument and optional target object.
// Buttons, sliders and scrolling lists share it, so the three keys work alike for them.
void ReadBinding(HandlerBinding& b, const Json& f, ContentContext& ctx, const char* handlerKey = "handler") {
  b.handler = f.value(handlerKey, b.handler);
  if (f.contains("arg")) {
    // The JSON type picks the slot: 3 goes to `arg` and "shop" to `text`. A number written with a
    // fraction, even 3.0, is not an integer to the JSON library and ends in the warning.
    if (f["arg"].is_number_integer())
      b.arg = f["arg"].get<int>();
    else if (f["arg"].is_string())
      b.text = f["arg"].get<std::string>();
    else
      ctx.Warn("\"arg\" of handler \"" + b.handler + "\" must be a whole number or a text");
  }
  // The target is given as text and arrives through a callback that holds `b` by reference, so the
  // binding must stay in place until the callback has run.
  if (f.contains("target") && f["target"].is_string())
    ctx.Resolve(f["target"].get<std::string>(), [&b](GameObject* go) { b.target = Ref<GameObject>(go); });
}

// Names are matched exactly, including case. Any other name means no fill method, without a
// warning.
FillMethod ReadFill(const std::string& name) {
  if (name == "Horizontal") return FillMethod::Horizontal;
  if (name == "Vertical") return FillMethod::Vertical;
  if (name == "Radial360") return FillMethod::Radial360;
  return FillMethod::None;
}

// The position in the table is cast straight to TextAlign, so the names must stay in the order of
// the enum's values: "MiddleLeft" is entry 3 and becomes value 3. An unknown name gives
// MiddleCenter.
TextAlign ReadAlign(const std::string& name) {
  static const char* names[] = {"UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
                                "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
  for (int i = 0; i < 9; ++i)
    if (name == names[i]) return static_cast<TextAlign>(i);
  return TextAlign::MiddleCenter;
}

}  // namespace

// Except for Canvas and MinimapMarker, each type here runs Element first, so rectangle fields can
// stand in whichever entry of the object is handiest and a widget has its element before it is set
// up.
void RegisterUIContent() {
  Content::RegisterComponent("Canvas", [](GameObject& go, const Json& f, ContentContext&) {
    // An existing canvas is reused, but its sort order is still overwritten, with 0 when the entry
    // has none.
    auto* c = go.GetComponent<Canvas>();
    if (!c) c = go.AddComponent<Canvas>();
    c->sortOrder = f.value("sortOrder", 0);
  });
  Content::RegisterComponent("UIElement", [](GameObject& go, const Json& f, ContentContext&) { Element(go, f); });
  Content::RegisterComponent("Image", [](GameObject& go, const Json& f, ContentContext& ctx) {
    Element(go, f);
    auto* img = go.AddComponent<Image>();
    img->sprite = f.value("sprite", "");
    img->color = ReadColor(f, "color", img->color, ctx);
    img->fillMethod = ReadFill(f.value("fillMethod", "None"));
    img->fillAmount = f.value("fillAmount", 1.0f);
    img->preserveAspect = f.value("preserveAspect", false);
    // Affects the graphic only: the draw list takes enabled images, whereas hit-testing goes by
    // the element and its raycastTarget.
    img->SetEnabled(f.value("enabled", true));
  });
  Content::RegisterComponent("Text", [](GameObject& go, const Json& f, ContentContext& ctx) {
    Element(go, f);
    auto* t = go.AddComponent<Text>();
    t->text = f.value("text", "");
    t->font = f.value("font", t->font);
    t->fontSize = f.value("fontSize", t->fontSize);
    t->color = ReadColor(f, "color", t->color, ctx);
    t->alignment = ReadAlign(f.value("alignment", "MiddleCenter"));
    t->bold = f.value("bold", false);
    // Read after the text is assigned, because an assignment to a traced label writes a `text`
    // event; the starting text should not count as a change on account of this flag.
    t->traced = f.value("traced", false);
  });
  Content::RegisterComponent("Button", [](GameObject& go, const Json& f, ContentContext& ctx) {
    Element(go, f);
    auto* b = go.AddComponent<Button>();
    // When false, the button refuses presses and shows disabledColor. The "clickHandling" switch
    // further down is separate and has no part in choosing the tint.
    b->interactable = f.value("interactable", true);
    ReadBinding(b->binding, f, ctx);
    b->normalColor = ReadColor(f, "normalColor", b->normalColor, ctx);
    b->pressedColor = ReadColor(f, "pressedColor", b->pressedColor, ctx);
    b->disabledColor = ReadColor(f, "disabledColor", b->disabledColor, ctx);
    b->SetClickHandling(f.value("clickHandling", true));
    b->focusable = f.value("focusable", true);
    b->focusFirst = f.value("focusFirst", false);
    // Only these four lower-case words are accepted; anything else warns and leaves arrowKey
    // unchanged.
    if (f.contains("arrowKey")) {
      const std::string dir = f.value("arrowKey", "");
      if (dir == "left")
        b->arrowKey = FocusDir::Left;
      else if (dir == "right")
        b->arrowKey = FocusDir::Right;
      else if (dir == "up")
        b->arrowKey = FocusDir::Up;
      else if (dir == "down")
        b->arrowKey = FocusDir::Down;
      else
        ctx.Warn("\"arrowKey\" must be left, right, up or down, not \"" + dir + "\"");
    }
  });
  Content::RegisterComponent("Slider", [](GameObject& go, const Json& f, ContentContext& ctx) {
    Element(go, f);
    auto* s = go.AddComponent<Slider>();
    // The range and wholeNumbers have to be set before the value, which is clamped and rounded by
    // them: with min 0, max 10 and whole numbers, 7.4 is stored as 7. The value is set without
    // notifying, so loading a scene does not call the slider's handler.
    s->minValue = f.value("min", 0.0f);
    s->maxValue = f.value("max", 1.0f);
    s->wholeNumbers = f.value("wholeNumbers", false);
    s->interactable = f.value("interactable", true);
    s->SetValueWithoutNotify(f.value("value", s->minValue));
    ReadBinding(s->binding, f, ctx);
    // The callbacks below hold a Ref instead of a raw pointer, so they can tell when the slider is
    // gone and then do nothing.
    Ref<Slider> ref(s);
    if (f.contains("fill") && f["fill"].is_string())
      ctx.Resolve(f["fill"].get<std::string>(), [ref](GameObject* o) {
        if (ref && o) ref->fillImage = Ref<Image>(o->GetComponent<Image>());
      });
    if (f.contains("handle") && f["handle"].is_string())
      ctx.Resolve(f["handle"].get<std::string>(), [ref](GameObject* o) {
        if (ref && o) ref->handle = Ref<UIElement>(o->GetComponent<UIElement>());
      });
  });
  Content::RegisterComponent("ScrollRect", [](GameObject& go, const Json& f, ContentContext& ctx) {
    Element(go, f);
    auto* s = go.AddComponent<ScrollRect>();
    // A list scrolls vertically only, unless its entry says otherwise.
    s->horizontal = f.value("horizontal", false);
    s->vertical = f.value("vertical", true);
    ReadBinding(s->pointerDownBinding, f, ctx);
    // As with the slider, the Ref lets the callback skip a list that no longer exists.
    Ref<ScrollRect> ref(s);
    if (f.contains("content") && f["content"].is_string())
      ctx.Resolve(f["content"].get<std::string>(), [ref](GameObject* o) {
        if (ref && o) ref->content = Ref<UIElement>(o->GetComponent<UIElement>());
      });
  });
  Content::RegisterComponent("Notice", [](GameObject& go, const Json& f, ContentContext&) {
    Element(go, f);
    auto* n = go.AddComponent<Notice>();
    n->seconds = f.value("seconds", n->seconds);
  });
  Content::RegisterComponent("Minimap", [](GameObject& go, const Json& f, ContentContext&) {
    Element(go, f);
    auto* m = go.AddComponent<Minimap>();
    m->worldRadius = f.value("worldRadius", m->worldRadius);
    m->rotateWithPlayer = f.value("rotateWithPlayer", m->rotateWithPlayer);
    m->background = f.value("background", m->background);
    m->playerIcon = f.value("playerIcon", m->playerIcon);
  });
  Content::RegisterComponent("MinimapMarker", [](GameObject& go, const Json& f, ContentContext& ctx) {
    // No element is added: a marker can sit on an object that has no rectangle in the interface.
    auto* m = go.AddComponent<MinimapMarker>();
    m->icon = f.value("icon", m->icon);
    m->color = ReadColor(f, "color", m->color, ctx);
    m->SetOn(f.value("on", false));
  });
}

}  // namespace k9
