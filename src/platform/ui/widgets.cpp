/*
 * Carries out what labels, buttons, sliders and scrolling lists do when their text is set or a
 * pointer acts on them. Pointer events come in canvas units through the OnPointerDown, OnDrag and
 * OnPointerUp methods and become a click, a slider value or a shift of a list's content. Clicks
 * and changed values go first to the widget's own event, then to its bound handler. Buttons and
 * sliders also keep themselves in a process-wide list from construction to destruction. Slider and
 * list geometry comes from CanvasRect, so without an element on the same object pointer input
 * moves nothing.
 */
#include "platform/ui/widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/trace/trace.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_state.h"

namespace k9 {

// --- Text ----------------------------------------------------------------------------------------------------

TextValue& TextValue::operator=(std::string value) {
  // Assigning the same text again stops here, so code may set a label every frame and `text`
  // events still mark real changes only.
  if (value == value_) return *this;
  value_ = std::move(value);
  Changed();
  return *this;
}

TextValue& TextValue::operator=(std::string_view value) {
  if (value == value_) return *this;
  value_.assign(value);  // into the label's own buffer: no allocation once it is long enough
  Changed();
  return *this;
}

TextValue& TextValue::operator+=(std::string_view more) {
  if (more.empty()) return *this;
  value_ += more;
  Changed();
  return *this;
}

// Asks whether the trace wants `text` before building the fields, so an untraced label pays almost
// nothing per change. A label without an object has no name to report and is skipped.
void TextValue::Changed() {
  if (owner_.traced && owner_.gameObject() && Trace::Wants("text"))
    Trace::Emit("text", TraceFields{{"name", owner_.gameObject()->name}, {"value", value_}});
}

// --- Button --------------------------------------------------------------------------------------------------

bool Button::IsClickable(std::string* why) const {
  // Each reason is a phrase that completes a sentence about the button, and is stored only if the
  // caller passed `why`. The order matters: the element must be known to exist before its
  // rectangle is read.
  auto fail = [&](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  if (!gameObject()->activeInHierarchy()) return fail("is not active");
  const UIElement* e = GetComponent<UIElement>();
  if (!e || !e->canvas()) return fail("is on no canvas");
  // Climbs from the button to the nearest object with a Canvas; the scale of the canvas object
  // itself is not looked at.
  for (const Transform* t = transform(); t && !t->gameObject()->GetComponent<Canvas>(); t = t->parent())
    if (t->localScale().x == 0 || t->localScale().y == 0) return fail("has a scale of 0 (itself or a parent)");
  if (!interactable) return fail("is not interactable");
  if (!enabled()) return fail("has its click handling off");
  Rect r = e->CanvasRect();
  if (r.width <= 0 || r.height <= 0) return fail("has an empty rectangle");
  UIElement* top = UI::Raycast(r.center());
  // Asks the same routing as a real press, at the centre only. A label or icon inside the button
  // may be on top there, since the search climbs to the nearest handler; a separate panel over the
  // centre fails the test and is named in `why`.
  if (UI::HandlerAt(r.center()) != this) {
    if (why) *why = "is covered by " + (top ? top->gameObject()->name : std::string("nothing that takes a press"));
    return false;
  }
  return true;
}

Color Button::CurrentTint() const {
  if (!interactable) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

namespace {
// Fills the gap with the last entry instead of shifting the rest, which is why the list has no
// order: removing B from A, B, C, D leaves A, D, C.
void Forget(Component* widget) {
  auto& live = UI::detail::LiveWidgets();
  auto it = std::find(live.begin(), live.end(), widget);
  if (it == live.end()) return;
  *it = live.back();
  live.pop_back();
}
}  // namespace

// The list holds raw pointers, so each constructor that adds one needs the matching Forget in its
// destructor.
Button::Button() { UI::detail::LiveWidgets().push_back(this); }
Button::~Button() { Forget(this); }
Slider::Slider() { UI::detail::LiveWidgets().push_back(this); }
Slider::~Slider() { Forget(this); }

// The count rises before any listener runs. Listeners of onClick must leave the button alive,
// because `binding` is read after them.
void Button::Click() {
  ++UI::detail::State().clicks;
  onClick.Invoke();
  UI::InvokeHandler(binding);
}

bool Button::OnPointerDown(const PointerEvent&) {
  if (!interactable) return false;
  pressed_ = true;
  return true;
}

void Button::OnPointerUp(const PointerEvent&, bool over) {
  // The press is cleared before Click, so handlers already see the button released. Releasing
  // elsewhere cancels the click, and the switches are tested again because they may have changed
  // while the button was held.
  bool wasPressed = pressed_;
  pressed_ = false;
  if (wasPressed && over && interactable && isActiveAndEnabled()) Click();
}

// --- Slider --------------------------------------------------------------------------------------------------

float Slider::normalizedValue() const {
  // Avoids dividing by zero for an empty range. A reversed range works: from 10 down to 0, the
  // value 7 gives (7 - 10) / -10 = 0.3.
  if (maxValue == minValue) return 0;
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetValueWithoutNotify(float v) {
  // std::clamp needs its bounds in order, and minValue may be the larger one.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  value_ = v;
  Refresh();
}

void Slider::SetValue(float v) {
  float before = value_;
  SetValueWithoutNotify(v);
  // Compares the stored value, after clamping and rounding: on a whole-number slider, going from
  // 3.1 to 3.4 stays at 3 and notifies nobody.
  if (value_ == before) return;
  onValueChanged.Invoke(value_);
  UI::InvokeHandler(binding);
}

// Both visuals are optional. The handle is placed by setting its two x anchors to the same
// fraction the fill shows.
void Slider::Refresh() {
  float n = normalizedValue();
  if (Image* fill = fillImage.get()) fill->fillAmount = n;
  if (UIElement* h = handle.get()) h->anchorMin.x = h->anchorMax.x = n;
}

void Slider::FromPointer(Vec2 pos) {
  const UIElement* e = GetComponent<UIElement>();
  if (!e) return;
  Rect r = e->CanvasRect();
  if (r.width <= 0) return;
  // Maps x across the rectangle and clamps beyond its ends: with a left edge at 100 and a width of
  // 200, x = 150 gives 0.25, which is 2 on a range of 0 to 8.
  float t = std::clamp((pos.x - r.x) / r.width, 0.0f, 1.0f);
  SetValue(minValue + t * (maxValue - minValue));
}

bool Slider::OnPointerDown(const PointerEvent& e) {
  if (!interactable) return false;
  FromPointer(e.position);
  return true;
}

void Slider::OnDrag(const PointerEvent& e) {
  if (interactable) FromPointer(e.position);
}

// --- ScrollRect ----------------------------------------------------------------------------------------------

namespace {
// Shift (canvas units) that keeps `c` covering `v` along one axis; a shorter content sits at the start
// (`alignHigh`: the top for the vertical axis, else the left).
float CoverShift(float cMin, float cLen, float vMin, float vLen, bool alignHigh) {
  // With a viewport from 0 to 100, content from 10 to 70 aligned high shifts by 30 so the tops
  // meet. Longer content moves only to close a gap: 20 to 220 shifts by -20, and -150 to 50 shifts
  // by 50.
  if (cLen <= vLen) return alignHigh ? (vMin + vLen) - (cMin + cLen) : vMin - cMin;
  if (cMin > vMin) return vMin - cMin;
  if (cMin + cLen < vMin + vLen) return (vMin + vLen) - (cMin + cLen);
  return 0;
}
}  // namespace

void ScrollRect::ScrollBy(Vec2 delta) {
  UIElement* c = content.get();
  const UIElement* viewport = GetComponent<UIElement>();
  if (!c || !viewport) return;
  // The delta is in canvas units but localPosition is in the parent's, hence the division: 30
  // canvas units under a parent scale of 1.5 is a move of 20. A zero scale has no such conversion.
  Vec2 parentScale{1, 1};
  if (UIElement* p = c->parentElement()) parentScale = p->WorldScale();
  if (parentScale.x == 0 || parentScale.y == 0) return;
  Vec2 move{horizontal ? delta.x : 0, vertical ? delta.y : 0};
  Vec3 at = c->transform()->localPosition();
  at.x += move.x / parentScale.x;
  at.y += move.y / parentScale.y;
  c->transform()->SetLocalPosition(at);
  // Measured after the first move has been applied, because the correction depends on where the
  // content now lies. An axis that does not scroll gets no correction.
  Rect cr = c->CanvasRect(), vr = viewport->CanvasRect();
  Vec2 fix{horizontal ? CoverShift(cr.x, cr.width, vr.x, vr.width, false) : 0,
           vertical ? CoverShift(cr.y, cr.height, vr.y, vr.height, true) : 0};
  at.x += fix.x / parentScale.x;
  at.y += fix.y / parentScale.y;
  c->transform()->SetLocalPosition(at);
}

// 0 is the left or top end and 1 the right or bottom. With y pointing up, the vertical part
// compares top edges: content from -150 to 150 in a viewport from 0 to 100 gives 50 / 200 = 0.25.
// An axis without overflow reports 0.
Vec2 ScrollRect::NormalizedPosition() const {
  const UIElement* c = content.get();
  const UIElement* viewport = GetComponent<UIElement>();
  if (!c || !viewport) return {0, 0};
  Rect cr = c->CanvasRect(), vr = viewport->CanvasRect();
  float ox = cr.width - vr.width, oy = cr.height - vr.height;
  return Vec2{ox > 0 ? std::clamp((vr.x - cr.x) / ox, 0.0f, 1.0f) : 0.0f,
              oy > 0 ? std::clamp((cr.y + cr.height - vr.y - vr.height) / oy, 0.0f, 1.0f) : 0.0f};
}

// Turns the wanted change into a distance: going from 0 to 0.5 with an overflow of 200 moves the
// content by 100. `p` is not clamped here; ScrollBy's correction stops it at the ends.
void ScrollRect::SetNormalizedPosition(Vec2 p) {
  const UIElement* c = content.get();
  const UIElement* viewport = GetComponent<UIElement>();
  if (!c || !viewport) return;
  Rect cr = c->CanvasRect(), vr = viewport->CanvasRect();
  Vec2 now = NormalizedPosition();
  float ox = std::max(0.0f, cr.width - vr.width), oy = std::max(0.0f, cr.height - vr.height);
  // Scrolling right moves the content left; scrolling down moves it up.
  ScrollBy(Vec2{-(p.x - now.x) * ox, (p.y - now.y) * oy});
}

bool ScrollRect::OnPointerDown(const PointerEvent&) { return true; }

void ScrollRect::OnDrag(const PointerEvent& e) { ScrollBy(e.delta); }

}  // namespace k9
