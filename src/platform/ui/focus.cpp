// Keyboard and gamepad focus: which widgets can take it, moving it by direction and in reading order, and
// pressing through the pointer path.
#include "platform/ui/focus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/trace/trace.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_state.h"

namespace k9 {

using UI::detail::State;

namespace {

const UIElement* ElementOf(const Component* w) { return w ? w->GetComponent<UIElement>() : nullptr; }

// Whether a pointer press at the widget's centre would go to it now: on the canvas, not covered, not clipped away.
bool ReachableNow(Component* w) {
  const UIElement* e = ElementOf(w);
  if (!e) return false;
  const Rect r = e->CanvasRect();
  if (r.width <= 0 || r.height <= 0) return false;
  const Vec2 c = r.center();
  const Vec2 canvas = UI::CanvasSize();
  if (c.x < 0 || c.y < 0 || c.x >= canvas.x || c.y >= canvas.y) return false;
  PointerHandler* h = UI::HandlerAt(c);
  return h && h == detail::CastComponent<PointerHandler>(w);
}

// The innermost scrolling list the widget lies in; nullptr when none.
ScrollRect* ListOf(const Component* w) {
  for (const Transform* t = w->transform()->parent(); t; t = t->parent())
    if (ScrollRect* sr = t->gameObject()->GetComponent<ScrollRect>(); sr && sr->isActiveAndEnabled() && sr->content)
      return sr;
  return nullptr;
}

// Scrolls the widget's list so that the widget lies wholly inside the list's view (as far as the list goes).
void ScrollIntoView(Component* w) {
  ScrollRect* list = ListOf(w);
  const UIElement* e = ElementOf(w);
  const UIElement* view = list ? list->GetComponent<UIElement>() : nullptr;
  if (!e || !view) return;
  const Rect r = e->CanvasRect(), v = view->CanvasRect();
  auto shift = [](float lo, float size, float vlo, float vsize) {
    if (size >= vsize) return (vlo + vsize * 0.5f) - (lo + size * 0.5f);  // bigger than the view: centre it
    if (lo < vlo) return vlo - lo;
    if (lo + size > vlo + vsize) return (vlo + vsize) - (lo + size);
    return 0.0f;
  };
  const Vec2 delta{shift(r.x, r.width, v.x, v.width), shift(r.y, r.height, v.y, v.height)};
  if (delta.x != 0 || delta.y != 0) list->ScrollBy(delta);
}

// Reachable now, or once its list scrolled it into view (a list entry scrolled away can be moved to; the list
// follows the focus). The trial scroll is undone.
bool Reachable(Component* w) {
  if (ReachableNow(w)) return true;
  ScrollRect* list = ListOf(w);
  if (!list) return false;
  Transform* content = list->content->transform();
  const Vec3 kept = content->localPosition();
  ScrollIntoView(w);
  const bool reached = content->localPosition() != kept && ReachableNow(w);
  content->SetLocalPosition(kept);
  return reached;
}

bool Focusable(Component* w) {
  if (!w || !w->alive() || !w->isActiveAndEnabled()) return false;
  if (auto* b = detail::CastComponent<Button>(w)) {
    if (!b->focusable || !b->interactable) return false;
  } else if (auto* s = detail::CastComponent<Slider>(w)) {
    if (!s->interactable) return false;
  } else {
    return false;
  }
  return Reachable(w);
}

Vec2 CentreOf(const Component* w) { return ElementOf(w)->CanvasRect().center(); }

bool IsPrimary(const Component* w) {
  const auto* b = w ? detail::CastComponent<Button>(w) : nullptr;
  return b && b->focusFirst;
}

// Reading order: rows of 24 canvas units from the top, then left to right.
void SortReadingOrder(std::vector<Component*>& ws) {
  auto row = [](const Component* w) { return static_cast<int>(std::floor(-CentreOf(w).y / 24.0f)); };
  std::stable_sort(ws.begin(), ws.end(), [&](const Component* a, const Component* b) {
    int ra = row(a), rb = row(b);
    if (ra != rb) return ra < rb;
    return CentreOf(a).x < CentreOf(b).x;
  });
}

void Focus(Component* w, bool provisional) {
  auto& s = State();
  s.focusProvisional = provisional;
  if (s.focused.get() == w) return;
  s.focused = Ref<Component>(w);
  if (!w) return;
  ScrollIntoView(w);
  Trace::Emit("focus", TraceFields{{"name", w->gameObject()->name}});
}

Vec2 DirVector(FocusDir d) {
  switch (d) {
    case FocusDir::Up:
      return {0, 1};
    case FocusDir::Down:
      return {0, -1};
    case FocusDir::Left:
      return {-1, 0};
    case FocusDir::Right:
      return {1, 0};
  }
  return {0, 0};
}

// Clicks a button through the pointer path, as a finger on its centre would.
std::optional<std::string> Click(Button* b) {
  if (!b || !Focusable(b)) return "no button there can be clicked";
  ScrollIntoView(b);  // the mouse may have scrolled the focused entry away since
  const Vec2 c = CentreOf(b);
  const unsigned before = State().clicks;
  UI::PointerDown(UI::detail::kFocusPointer, c);
  UI::PointerUp(UI::detail::kFocusPointer, c);
  if (State().clicks == before) return "the button " + b->gameObject()->name + " did not click";
  return std::nullopt;
}

}  // namespace

namespace UI {

std::vector<Component*> FocusableWidgets() {
  std::vector<Component*> out;
  detail::ForEachWidget([&](Component* w) {
    if (Focusable(w)) out.push_back(w);
  });
  SortReadingOrder(out);
  return out;
}

Component* FocusedWidget() {
  Component* w = State().focused.get();
  return Focusable(w) ? w : nullptr;
}

void RefreshFocus() {
  auto& s = State();
  Component* current = s.focused.get();
  const bool valid = Focusable(current);
  if (valid && !s.focusProvisional) return;
  if (valid) {
    // A provisional focus that still holds gives way only to a primary widget: asked every frame of a mission,
    // so the widgets are sorted only when one of them is primary and can take the focus.
    bool primaryFocusable = false;
    detail::ForEachWidget([&](Component* w) {
      if (!primaryFocusable && IsPrimary(w) && Focusable(w)) primaryFocusable = true;
    });
    if (!primaryFocusable) return;
  } else if (std::none_of(detail::LiveWidgets().begin(), detail::LiveWidgets().end(), Focusable)) {
    // Nothing can take the focus (a mission's screen, every frame): no need to walk the interface for it.
    Focus(nullptr, true);
    return;
  }
  std::vector<Component*> ws = FocusableWidgets();
  auto primary = std::find_if(ws.begin(), ws.end(), IsPrimary);
  if (primary != ws.end()) {
    Focus(*primary, false);
  } else if (!valid) {
    Focus(ws.empty() ? nullptr : ws.front(), true);
  }
}

bool SetFocus(Component* widget) {
  if (!Focusable(widget)) return false;
  Focus(widget, false);
  return true;
}

bool MoveFocus(FocusDir dir) {
  RefreshFocus();
  Component* from = FocusedWidget();
  if (!from) return false;
  const Vec2 origin = CentreOf(from), d = DirVector(dir);
  Component* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (Component* w : FocusableWidgets()) {
    if (w == from) continue;
    const Vec2 off = CentreOf(w) - origin;
    const float along = off.x * d.x + off.y * d.y;
    if (along < 1) continue;  // not that way
    const float side = std::abs(off.x * d.y - off.y * d.x);
    const float score = along + 2 * side;
    // Near ties (two buttons either side of a slider's centre) go to the first in reading order.
    if (score < bestScore - 0.5f) bestScore = score, best = w;
  }
  if (!best) return false;
  Focus(best, false);
  return true;
}

bool MoveFocusAlongRow(FocusDir dir) {
  if (dir != FocusDir::Left && dir != FocusDir::Right) return false;
  RefreshFocus();
  Component* from = FocusedWidget();
  if (!from) return false;
  const Vec2 origin = CentreOf(from);
  const float sign = dir == FocusDir::Right ? 1.0f : -1.0f;
  Component* best = nullptr;
  float bestAlong = std::numeric_limits<float>::max();
  for (Component* w : FocusableWidgets()) {
    if (w == from) continue;
    if (auto* b = dynamic_cast<Button*>(w); b && b->arrowKey) continue;
    const Vec2 off = CentreOf(w) - origin;
    const float along = off.x * sign;
    if (along < 1 || std::abs(off.y) > 12 || along >= bestAlong) continue;
    bestAlong = along, best = w;
  }
  if (!best) return false;
  Focus(best, false);
  return true;
}

bool StepFocus(bool backwards) {
  RefreshFocus();
  std::vector<Component*> ws = FocusableWidgets();
  if (ws.empty()) return false;
  auto it = std::find(ws.begin(), ws.end(), FocusedWidget());
  size_t i = it == ws.end() ? 0 : static_cast<size_t>(it - ws.begin());
  size_t n = ws.size();
  size_t next = it == ws.end() ? 0 : (backwards ? (i + n - 1) % n : (i + 1) % n);
  Focus(ws[next], false);
  return true;
}

std::optional<std::string> PressFocused() {
  RefreshFocus();
  Component* w = FocusedWidget();
  if (!w) return "nothing has the focus";
  auto* b = dynamic_cast<Button*>(w);
  if (!b) return w->gameObject()->name + " is not a button";
  auto failed = Click(b);
  if (!failed) State().focusPressFrame = Time::frameCount;
  return failed;
}

bool FocusPressedThisFrame() { return State().focusPressFrame == Time::frameCount; }

bool AdjustFocusedSlider(int steps) {
  auto* s = dynamic_cast<Slider*>(FocusedWidget());
  if (!s) return false;
  const float step = s->wholeNumbers ? 1.0f : (s->maxValue - s->minValue) / 10;
  s->SetValue(s->value() + step * static_cast<float>(steps));
  return true;
}

bool PressArrowButton(FocusDir dir) {
  for (Component* w : FocusableWidgets())
    if (auto* b = dynamic_cast<Button*>(w); b && b->arrowKey == dir) return !Click(b);
  return false;
}

bool FocusRingVisible() { return State().focusRing; }
void ShowFocusRing() { State().focusRing = true; }
void HideFocusRing() { State().focusRing = false; }

}  // namespace UI
}  // namespace k9
