// The UI system: canvas scale, traversal in drawing order, hit-testing, pointer routing, script actions, the
// trace of named objects and the draw list.
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <utility>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/log/log.h"
#include "platform/trace/trace.h"
#include "platform/ui/focus.h"
#include "platform/ui/minimap.h"
#include "platform/ui/ui_state.h"

namespace k9 {

namespace UI::detail {
UIState& State() {
  static UIState s;
  return s;
}
void Reset() {
  UIState& s = State();
  s.handlers.clear();
  s.pointers = {};
  s.drag = {};
  s.freeTravel = {0, 0};
  s.focused = {};
  s.focusProvisional = false;
  s.focusRing = false;
  s.focusPressFrame = -1;
  s.drawList.clear();
  s.screen = {kReferenceWidth, kReferenceHeight};
  s.interfaceScale = 1;
  // Canvases register themselves while enabled; they are left as they are (their objects may outlive a system).
}
}  // namespace UI::detail

using UI::detail::State;

void Canvas::OnEnable() { State().canvases.push_back(this); }
void Canvas::OnDisable() { std::erase(State().canvases, this); }

namespace {

// Writes `active` events for one object the game names; added by UI::TraceActive.
class ActiveTracer final : public Component {
 public:
  explicit ActiveTracer(bool active) : last_(active) {}
  void OnEnable() override { Report(true); }
  void OnDisable() override {
    if (!gameObject()->destroyed()) Report(false);  // a destroyed scene is not a change the game made
  }

 private:
  void Report(bool value) {
    if (value == last_) return;
    last_ = value;
    Trace::Emit("active", TraceFields{{"name", gameObject()->name}, {"value", value}});
  }
  bool last_;
};

Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

int SortOrderOf(const Transform& t) {
  const UIElement* e = t.gameObject()->GetComponent<UIElement>();
  return e ? e->sortOrder : 0;
}

// Visits every active node of every canvas in drawing order (back to front): f(transform, clipped, clip).
// A subtree under a zero scale is skipped: nothing of it can be seen or hit. A visit that ignores the clip
// (kClip false: it is then always unclipped) skips finding the scrolling lists, which asks every node for one.
template <bool kClip = true, class F>
void VisitNode(const Transform& t, bool clipped, Rect clip, bool isCanvas, F& f) {
  const GameObject* go = t.gameObject();
  if (!go->activeInHierarchy()) return;
  if (!isCanvas && (t.localScale().x == 0 || t.localScale().y == 0)) return;
  if (!f(t, clipped, clip)) return;
  if constexpr (kClip) {
    if (const ScrollRect* sr = go->GetComponent<ScrollRect>(); sr && sr->isActiveAndEnabled()) {
      if (const UIElement* e = go->GetComponent<UIElement>()) {
        Rect r = e->CanvasRect();
        clip = clipped ? Intersect(clip, r) : r;
        clipped = true;
      }
    }
  }
  const auto& kids = t.children();
  if (kids.empty()) return;
  // Children by sort order, ties in hierarchy order, without a scratch buffer: one pass per distinct order. The
  // orders of the first children are read once and kept on the stack.
  constexpr size_t kKept = 64;
  int kept[kKept];
  const size_t n = kids.size();
  auto orderOf = [&](size_t i) { return i < kKept ? kept[i] : SortOrderOf(*kids[i]); };
  for (size_t i = 0; i < n && i < kKept; ++i) kept[i] = SortOrderOf(*kids[i]);
  int lo = orderOf(0), hi = lo;
  for (size_t i = 0; i < n; ++i) {
    int o = orderOf(i);
    lo = std::min(lo, o);
    hi = std::max(hi, o);
  }
  int order = lo;
  while (true) {
    int next = hi + 1;
    for (size_t i = 0; i < n; ++i) {
      int o = orderOf(i);
      if (o == order)
        VisitNode<kClip>(*kids[i], clipped, clip, false, f);
      else if (o > order && o < next)
        next = o;
    }
    if (order >= hi || next > hi) break;
    order = next;
  }
}

template <bool kClip = true, class F>
void VisitAll(F&& f) {
  auto& canvases = State().canvases;
  // Stable insertion sort by sort order; there are a handful of canvases.
  for (size_t i = 1; i < canvases.size(); ++i)
    for (size_t j = i; j > 0 && canvases[j - 1]->sortOrder > canvases[j]->sortOrder; --j)
      std::swap(canvases[j - 1], canvases[j]);
  for (size_t i = 0; i < canvases.size(); ++i) {
    Canvas* c = canvases[i];
    if (c->transform()->parent() && c->transform()->parent()->gameObject()->GetComponent<UIElement>())
      continue;  // a nested canvas is visited with its parent
    VisitNode<kClip>(*c->transform(), false, Rect{}, true, f);
  }
}

// Whether a press can land on this object: it has a rectangle, is a raycast target, and carries an enabled
// graphic or an enabled pointer handler.
bool IsHitTarget(const GameObject& go, const UIElement& e) {
  if (!e.raycastTarget) return false;
  for (const auto& c : go.components()) {
    if (!c->enabled() || !c->alive()) continue;
    if (dynamic_cast<const Image*>(c.get()) || dynamic_cast<const Text*>(c.get()) ||
        dynamic_cast<const PointerHandler*>(c.get()))
      return true;
  }
  return false;
}

struct FoundHandler {
  PointerHandler* handler = nullptr;
  Component* owner = nullptr;
};

// The nearest enabled pointer handler at or above `go`.
FoundHandler HandlerAbove(const GameObject* go) {
  for (const Transform* t = &go->transform(); t; t = t->parent()) {
    for (const auto& c : t->gameObject()->components()) {
      if (!c->alive() || !c->enabled()) continue;
      if (auto* h = dynamic_cast<PointerHandler*>(c.get())) return {h, c.get()};
    }
    if (t->gameObject()->GetComponent<Canvas>()) break;
  }
  return {};
}

UI::detail::Pointer* Slot(int id, bool create) {
  auto& ps = State().pointers;
  for (auto& p : ps)
    if (p.down && p.id == id) return &p;
  if (!create) return nullptr;
  for (auto& p : ps)
    if (!p.down) {
      p = {};
      p.id = id;
      return &p;
    }
  return nullptr;
}

// Drawing index of an object (-1 when it is not visited: inactive, zero scale, on no canvas).
int DrawIndexOf(const GameObject* target) {
  int index = 0, found = -1;
  VisitAll<false>([&](const Transform& t, bool, const Rect&) {
    if (found >= 0) return false;
    if (t.gameObject() == target) found = index;
    ++index;
    return true;
  });
  return found;
}

constexpr int kScriptPointer = -1;
constexpr float kDragThreshold = 10;  // canvas units a press on a button in a list moves before the list scrolls

}  // namespace

namespace UI::detail {
std::vector<Component*>& LiveWidgets() {
  static auto* live = new std::vector<Component*>();  // never freed: a widget may outlive static destruction
  return *live;
}

void ForEachWidget(const std::function<void(Component*)>& f) {
  // Asked every frame while nothing holds the focus for good (a mission's screen): the two widget classes are
  // final, so their exact types say what a dynamic_cast would, without walking each component's class tree.
  static const std::type_info &button = typeid(Button), &slider = typeid(Slider);
  VisitAll<false>([&](const Transform& t, bool, const Rect&) {
    for (const auto& c : t.gameObject()->components()) {
      const std::type_info& type = typeid(*c);
      if ((type == button || type == slider) && c->alive()) f(c.get());
    }
    return true;
  });
}
}  // namespace UI::detail

namespace UI {

void SetScreenSize(int w, int h) {
  State().screen = Vec2{static_cast<float>(std::max(1, w)), static_cast<float>(std::max(1, h))};
}
Vec2 ScreenSize() { return State().screen; }
float ScaleFactor() {
  Vec2 s = State().screen;
  return std::min(s.x / kReferenceWidth, s.y / kReferenceHeight);
}
Vec2 CanvasSize() { return State().screen / ScaleFactor(); }
void SetInterfaceScale(float scale) {
  State().interfaceScale = std::isfinite(scale) ? std::clamp(scale, kMinInterfaceScale, kMaxInterfaceScale) : 1.0f;
}
float InterfaceScale() { return State().interfaceScale; }
Vec2 ScreenToCanvas(Vec2 px) {
  float k = ScaleFactor();
  return Vec2{px.x / k, (State().screen.y - px.y) / k};
}
Vec2 CanvasToScreen(Vec2 c) {
  float k = ScaleFactor();
  return Vec2{c.x * k, State().screen.y - c.y * k};
}

UIElement* Raycast(Vec2 position) {
  UIElement* top = nullptr;
  VisitAll([&](const Transform& t, bool clipped, const Rect& clip) {
    const GameObject* go = t.gameObject();
    UIElement* e = go->GetComponent<UIElement>();
    if (e && (!clipped || clip.Contains(position)) && IsHitTarget(*go, *e) && e->CanvasRect().Contains(position))
      top = e;
    return true;
  });
  return top;
}

PointerHandler* HandlerAt(Vec2 position) {
  UIElement* hit = Raycast(position);
  return hit ? HandlerAbove(hit->gameObject()).handler : nullptr;
}

void PointerDown(int id, Vec2 pos) {
  if (id >= 0) HideFocusRing();  // the mouse or a finger: the player points, the ring would only be in the way
  if (auto* old = Slot(id, false)) PointerUp(id, old->position);  // a release we never saw
  detail::Pointer* p = Slot(id, true);
  if (!p) return;
  p->down = true;
  p->position = p->press = pos;
  UIElement* hit = Raycast(pos);
  if (!hit) return;
  p->overUI = true;
  // A press anywhere on a scrolling list tells the list (hint hands hide on it), whoever takes the press.
  for (const Transform* t = hit->transform(); t; t = t->parent())
    if (ScrollRect* sr = t->gameObject()->GetComponent<ScrollRect>(); sr && sr->isActiveAndEnabled()) {
      sr->onPointerDown.Invoke();
      InvokeHandler(sr->pointerDownBinding);
    }
  FoundHandler h = HandlerAbove(hit->gameObject());
  if (!h.handler) return;
  PointerEvent e{id, pos, pos, {0, 0}};
  if (h.handler->OnPointerDown(e)) {
    p->handler = h.handler;
    p->handlerOwner = Ref<Component>(h.owner);
  }
}

void PointerMove(int id, Vec2 pos) {
  detail::Pointer* p = Slot(id, false);
  if (!p) return;
  Vec2 delta = pos - p->position;
  p->position = pos;
  if (!p->overUI) State().freeTravel += delta;
  Component* owner = p->handlerOwner.get();
  if (!owner || !owner->isActiveAndEnabled()) return;
  if (dynamic_cast<Button*>(owner) && glm::length(pos - p->press) > kDragThreshold) {
    for (const Transform* t = owner->transform()->parent(); t; t = t->parent())
      if (ScrollRect* sr = t->gameObject()->GetComponent<ScrollRect>(); sr && sr->isActiveAndEnabled()) {
        p->handler->OnPointerCancel();
        p->handler = sr;
        p->handlerOwner = Ref<Component>(sr);
        sr->OnDrag(PointerEvent{id, pos, p->press, pos - p->press});
        return;
      }
  }
  p->handler->OnDrag(PointerEvent{id, pos, p->press, delta});
}

void PointerUp(int id, Vec2 pos) {
  detail::Pointer* p = Slot(id, false);
  if (!p) return;
  PointerHandler* handler = p->handler;
  Component* owner = p->handlerOwner.get();
  PointerEvent e{id, pos, p->press, pos - p->position};
  *p = {};
  if (!owner || !handler) return;
  bool over = HandlerAt(pos) == handler;
  handler->OnPointerUp(e, over);
}

bool IsPointerCaptured(int id) {
  detail::Pointer* p = Slot(id, false);
  return p && p->overUI;
}

Vec2 TakeFreePointerTravel() { return std::exchange(State().freeTravel, Vec2{0, 0}); }

std::optional<std::string> Press(std::string_view handler, std::optional<int> arg) {
  std::string what = "handler \"" + std::string(handler) + "\"" + (arg ? " with argument " + std::to_string(*arg) : "");
  if (!Engine::HasCurrent()) return "no engine runs";
  std::vector<Button*> buttons = Engine::Current().FindObjectsOfType<Button>(true);
  Button* best = nullptr;
  int bestIndex = -1;
  int boundCount = 0;
  std::string firstWhy;
  for (Button* b : buttons) {
    if (!b->alive() || b->binding.handler != handler) continue;
    if (arg && b->binding.arg != arg) continue;
    ++boundCount;
    std::string why;
    if (!b->IsClickable(&why)) {
      if (firstWhy.empty()) firstWhy = b->gameObject()->name + " " + why;
      continue;
    }
    int index = DrawIndexOf(b->gameObject());
    if (index > bestIndex) best = b, bestIndex = index;
  }
  if (boundCount == 0) return "no button is bound to " + what;
  if (!best) return "no button bound to " + what + " can be clicked: " + firstWhy;
  UIElement* e = best->GetComponent<UIElement>();
  Vec2 c = e->CanvasRect().center();
  unsigned before = State().clicks;
  PointerDown(kScriptPointer, c);
  PointerUp(kScriptPointer, c);
  if (State().clicks == before) return "the button " + best->gameObject()->name + " for " + what + " did not click";
  return std::nullopt;
}

std::optional<std::string> Tap(Vec2 position) {
  HideFocusRing();
  PointerDown(kScriptPointer, position);
  PointerUp(kScriptPointer, position);
  return std::nullopt;
}

std::optional<std::string> Drag(Vec2 from, Vec2 to, float seconds) {
  detail::ScriptedDrag& d = State().drag;
  if (d.running) return "a drag is still running";
  HideFocusRing();
  PointerDown(kScriptPointer, from);
  if (seconds <= 0) {
    PointerMove(kScriptPointer, to);
    PointerUp(kScriptPointer, to);
    return std::nullopt;
  }
  d = detail::ScriptedDrag{true, from, to, seconds, 0};
  return std::nullopt;
}

bool DragRunning() { return State().drag.running; }

void AdvanceScriptedDrag(float realDt) {
  detail::ScriptedDrag& d = State().drag;
  if (!d.running) return;
  d.elapsed += realDt;
  if (d.elapsed >= d.seconds) {
    d.running = false;
    PointerMove(kScriptPointer, d.to);
    PointerUp(kScriptPointer, d.to);
    return;
  }
  PointerMove(kScriptPointer, d.from + (d.to - d.from) * (d.elapsed / d.seconds));
}

void TraceActive(GameObject* object) {
  if (!object || object->GetComponent<ActiveTracer>()) return;
  object->AddComponent<ActiveTracer>(object->activeInHierarchy());
}

void TraceText(Text* label) {
  if (label) label->traced = true;
}

Text* FindText(std::string_view name) {
  if (!Engine::HasCurrent()) return nullptr;
  Text* found = nullptr;
  for (Text* t : Engine::Current().FindObjectsOfType<Text>(true))
    if (t->gameObject()->name == name) {
      found = t;
      if (t->gameObject()->activeInHierarchy()) break;  // an active label of that name wins
    }
  return found;
}

const std::vector<DrawItem>& BuildDrawList() {
  auto& list = State().drawList;
  list.clear();
  VisitAll([&](const Transform& t, bool clipped, const Rect& clip) {
    const GameObject* go = t.gameObject();
    const UIElement* e = go->GetComponent<UIElement>();
    if (!e) return true;
    Rect r = e->CanvasRect();
    if (r.width <= 0 || r.height <= 0) return true;
    Vec2 scale = e->WorldScale();
    const Button* button = go->GetComponent<Button>();
    for (const auto& c : go->components()) {
      if (!c->alive() || !c->enabled()) continue;
      DrawItem item;
      item.element = e;
      item.rect = r;
      item.scale = scale;
      item.clipped = clipped;
      item.clip = clip;
      if (auto* img = dynamic_cast<const Image*>(c.get())) {
        item.image = img;
        if (button) item.tint = button->CurrentTint();
      } else if (auto* txt = dynamic_cast<const Text*>(c.get())) {
        item.text = txt;
      } else if (auto* map = dynamic_cast<const Minimap*>(c.get())) {
        item.minimap = map;
      } else {
        continue;
      }
      list.push_back(item);
    }
    return true;
  });
  // The focus ring goes over everything, clipped only by the lists it lies in: moving the focus scrolls its
  // entry into view, but the mouse may scroll it away again.
  if (State().focusRing)
    if (Component* w = FocusedWidget())
      if (const UIElement* e = w->GetComponent<UIElement>()) {
        DrawItem ring;
        ring.element = e;
        ring.rect = e->CanvasRect();
        ring.scale = e->WorldScale();
        ring.focusRing = true;
        for (const Transform* t = w->transform()->parent(); t; t = t->parent())
          if (const ScrollRect* sr = t->gameObject()->GetComponent<ScrollRect>(); sr && sr->isActiveAndEnabled())
            if (const UIElement* view = t->gameObject()->GetComponent<UIElement>()) {
              ring.clip = ring.clipped ? Intersect(ring.clip, view->CanvasRect()) : view->CanvasRect();
              ring.clipped = true;
            }
        list.push_back(ring);
      }
  return list;
}

}  // namespace UI

UISystem::UISystem(Engine& engine) : engine_(engine) {
  UI::detail::Reset();
  RegisterUIContent();
  hook_ = engine_.AddHook(
      Stage::Input,
      [](float realDt) {
        UI::AdvanceScriptedDrag(realDt);
        UI::RefreshFocus();
      },
      10);
}

UISystem::~UISystem() {
  engine_.RemoveHook(hook_);
  UI::detail::Reset();
}

}  // namespace k9
