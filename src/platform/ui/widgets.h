// The widgets of the canvas: images (panels are images), text labels, buttons, sliders and the scrolling list.
// Each is a component on a UI object (one that also carries a UIElement for its rectangle). The renderer
// draws images and labels from their public fields; the widgets react to the pointer through PointerHandler.
// All state lives in the components; everything runs on the main thread.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/element.h"
#include "platform/ui/events.h"
#include "platform/ui/focus.h"

namespace k9 {

struct RgbaImage;  // platform/media/image.h: decoded pixels shared with their producer

// One pointer (the mouse is 0, touches 1 and up, scripted input -1) in canvas units.
struct PointerEvent {
  int pointerId = 0;
  Vec2 position{0, 0};       // now
  Vec2 pressPosition{0, 0};  // where it went down
  Vec2 delta{0, 0};          // since the previous event of this pointer
};

// Implemented by components that take pointer input. The press goes to the nearest enabled handler at or above
// the topmost element under the pointer; that handler then gets every drag and the release of that pointer.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  // True to take the pointer; false to let the press die here (it does not reach elements underneath).
  virtual bool OnPointerDown(const PointerEvent& e) = 0;
  virtual void OnDrag(const PointerEvent& e) { (void)e; }
  // `over`: the release is over the element that took the press (a click, for a button).
  virtual void OnPointerUp(const PointerEvent& e, bool over) { (void)e, (void)over; }
  // The press was taken over by a scrolling list because the pointer moved (a button does not click then).
  virtual void OnPointerCancel() {}
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

// A sprite or a plain coloured rectangle (a panel); with a fill method, only `fillAmount` of it is drawn.
// A runtime picture (`texture`: a downloaded PNG, a video's frames) takes the place of the sprite while set.
class Image : public Component {
 public:
  std::string sprite;  // the sprite's name (content/ui/sprites); empty: a plain rectangle
  // A picture made at run time, drawn instead of `sprite` while non-null. Shared with its producer (a video
  // player keeps writing frames into it and bumps RgbaImage::version); the renderer uploads it again whenever
  // the pointer or the version differs from what it uploaded last. Never read by the UI module itself.
  std::shared_ptr<const RgbaImage> texture;
  Color color = Color::White();  // multiplies the sprite
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1;  // 0..1 of the rectangle drawn (left to right, bottom to top, clockwise from top)
  bool preserveAspect = false;
  // Component::enabled() false hides the graphic (the element still takes pointer input if raycastTarget).
};

enum class TextAlign {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

class Text;

// A label's text. Reads as a std::string; assigning or appending to it on a traced label writes a `text`
// trace event (name, value) when the value changes.
class TextValue {
 public:
  explicit TextValue(Text& owner) : owner_(owner) {}
  TextValue(const TextValue&) = delete;
  TextValue& operator=(const TextValue& other) { return *this = std::string_view(other.value_); }
  TextValue& operator=(std::string value);
  TextValue& operator=(std::string_view value);
  TextValue& operator=(const char* value) { return *this = std::string_view(value); }
  TextValue& operator+=(std::string_view more);
  TextValue& operator+=(char more) { return *this += std::string_view(&more, 1); }
  operator const std::string&() const { return value_; }
  const std::string& str() const { return value_; }
  const char* c_str() const { return value_.c_str(); }
  bool empty() const { return value_.empty(); }
  size_t size() const { return value_.size(); }
  bool operator==(std::string_view other) const { return value_ == other; }

 private:
  void Changed();  // writes the `text` event when the label is traced and a trace wants it

  Text& owner_;
  std::string value_;
};

class Text : public Component {
 public:
  TextValue text{*this};
  std::string font = "DejaVuSans";  // a font name UI::FindFont resolves
  int fontSize = 28;                // canvas units (pixels at 1280 × 720)
  Color color = Color::Black();
  TextAlign alignment = TextAlign::MiddleCenter;
  bool bold = false;
  // Writes `text` events for this label under its object's name (UI::TraceText does the same).
  bool traced = false;
};

// A clickable element. Clickable only where its object is active, the chain of scales is non-zero, it is
// interactable, its click handling (the component's enabled flag) is on, and it is the topmost element under
// the pointer. A click: press and release over it. Listeners of onClick run first, then the bound handler.
class Button final : public Component, public PointerHandler {
 public:
  Button();
  ~Button() override;
  bool interactable = true;
  HandlerBinding binding;  // the scene's handler binding: name and optional int argument
  Callbacks<> onClick;
  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  // Keyboard and gamepad focus (focus.h).
  bool focusable = true;             // false: never takes the focus (the mission's on-screen controls)
  bool focusFirst = false;           // the screen's primary action: takes the focus when its screen opens
  std::optional<FocusDir> arrowKey;  // that arrow key (d-pad, stick) clicks it while it is reachable

  // Click handling on and off (the component's enabled flag): off, the button ignores the pointer and a press
  // goes to the handler above it; it is still drawn.
  void SetClickHandling(bool on) { SetEnabled(on); }
  bool clickHandling() const { return enabled(); }
  // True while a pointer holds it down (the renderer tints it with pressedColor).
  bool pressed() const { return pressed_; }
  // Whether a press at its centre would click it; when not, `why` says what stands in the way.
  bool IsClickable(std::string* why = nullptr) const;
  // The colour the renderer multiplies the button's image with.
  Color CurrentTint() const;
  // Runs the click (listeners, then the handler) without the pointer.
  void Click();

  bool OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e, bool over) override;
  void OnPointerCancel() override { pressed_ = false; }
  void OnDisable() override { pressed_ = false; }

 private:
  bool pressed_ = false;
};

// A horizontal slider over its element's width: pressing or dragging sets the value from the pointer.
// Changing the value (by the pointer or SetValue) calls onValueChanged listeners, then the bound handler.
class Slider final : public Component, public PointerHandler {
 public:
  Slider();
  ~Slider() override;
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  bool interactable = true;
  HandlerBinding binding;           // the value-changed handler (its argument is the binding's int)
  Callbacks<float> onValueChanged;  // receives the new value
  Ref<Image> fillImage;             // when set: its fillAmount follows normalizedValue()
  Ref<UIElement> handle;            // when set: its anchors' x follow normalizedValue()

  float value() const { return value_; }
  // Clamps to [minValue, maxValue] (rounds with wholeNumbers); notifies when the value changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;

  bool OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void Start() override { Refresh(); }

 private:
  void FromPointer(Vec2 canvasPos);
  void Refresh();
  float value_ = 0;
};

// A scrolling list: its element is the viewport (children are clipped to it), `content` the element moved by
// dragging. A drag that starts on a button inside the list takes the press over once it moves 10 units.
class ScrollRect : public Component, public PointerHandler {
 public:
  Ref<UIElement> content;
  bool horizontal = false;
  bool vertical = true;
  HandlerBinding pointerDownBinding;  // called when a press lands anywhere on the list (hint hands etc.)
  Callbacks<> onPointerDown;

  // 0..1 scroll position on each axis (0: start — left / top; 1: end).
  Vec2 NormalizedPosition() const;
  void SetNormalizedPosition(Vec2 p);
  // Moves the content by `delta` canvas units (clamped so that the content covers the viewport where it can).
  void ScrollBy(Vec2 delta);

  bool OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
};

}  // namespace k9
