// The user interface system: the canvas scale, pointer routing and hit-testing, the `press`/`tap`/`drag` script
// actions, the `active` and `text` trace events, and the draw list the renderer reads.
// State (pointer captures, scripted gestures, traced objects, handlers) is process-wide, like the trace, and is
// reset when a UISystem is made; UISystem hooks itself into the frame (Stage::Input) of one engine.
//
// Hit-testing: the topmost element under a point that is a raycast target, active in the hierarchy, with a
// non-empty rectangle (no zero scale in its chain), inside every scrolling list's viewport above it.
// A press goes to the nearest enabled PointerHandler at or above that element (see widgets.h).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/element.h"
#include "platform/ui/events.h"
#include "platform/ui/widgets.h"

namespace k9 {

class Engine;
class GameObject;
class Minimap;

namespace UI {

inline constexpr float kReferenceWidth = 1280;
inline constexpr float kReferenceHeight = 720;

// The window's drawable size in pixels (the input system sets it in window mode; 1280 × 720 by default).
void SetScreenSize(int widthPixels, int heightPixels);
Vec2 ScreenSize();
// Pixels per canvas unit: min(width / 1280, height / 720).
float ScaleFactor();
// The canvas in canvas units: ScreenSize() / ScaleFactor() (1280 × 720 for a 16:9 window).
Vec2 CanvasSize();
// The player's interface scale, 1..1.5 (clamped; the DISPLAY page's UI SCALE). Every canvas lays its content out
// in CanvasSize() / scale units and draws it that much larger, so menus, the HUD and pop-ups grow together and
// anchors still reach the screen's edges. Back to 1 when a UISystem is made (the application sets the stored one).
void SetInterfaceScale(float scale);
float InterfaceScale();
inline constexpr float kMinInterfaceScale = 1.0f;
inline constexpr float kMaxInterfaceScale = 1.5f;
// Window pixels (origin top-left, y down, as SDL reports them) to canvas units (origin bottom-left, y up).
Vec2 ScreenToCanvas(Vec2 pixels);
Vec2 CanvasToScreen(Vec2 canvas);

// --- Pointer input, in canvas units. The input system forwards the mouse and touches; scripts go through
// Press/Tap/Drag. Ids: the mouse 0, touch fingers 1.., scripted -1.
void PointerDown(int pointerId, Vec2 position);
void PointerMove(int pointerId, Vec2 position);
void PointerUp(int pointerId, Vec2 position);
// Whether that pointer went down on a UI element (and so must not steer the game).
bool IsPointerCaptured(int pointerId);
// Canvas units moved, summed since the last call, by pointers that went down on no element (free drags and
// swipes, scripted ones too; the input system turns them into look). Resets the sum.
Vec2 TakeFreePointerTravel();

// The topmost hit-testable element at `position`; nullptr when the point is over no element.
UIElement* Raycast(Vec2 position);
// The handler a press at `position` would go to (see above), or nullptr.
PointerHandler* HandlerAt(Vec2 position);

// --- Script actions (design.md §4). Each returns an error text when it cannot be carried out.
// Clicks, through the pointer path, the topmost clickable button bound to `handler` (and `arg` when given):
// pointer down and up at its centre, at once.
std::optional<std::string> Press(std::string_view handler, std::optional<int> arg);
// Pointer down and up at a canvas point, at once.
std::optional<std::string> Tap(Vec2 position);
// Pointer down at `from`, then moves over `seconds` of real time (one step a frame), up at `to`.
std::optional<std::string> Drag(Vec2 from, Vec2 to, float seconds);
// Whether a scripted drag is still running.
bool DragRunning();

// --- Trace. Objects the game names by a field are traced under their object's name.
// Writes `active` (name, value) whenever the object's activity in the hierarchy changes from now on.
void TraceActive(GameObject* object);
// Writes `text` (name, value) whenever the label's text changes from now on.
void TraceText(Text* label);
// The label `name` (an object of that name carrying a Text, active or not); nullptr when none.
Text* FindText(std::string_view name);

// --- Drawing. One entry per visible graphic (an enabled Image or Text, or a Minimap, on an active element
// with a non-empty rectangle), back to front. The list is rebuilt by each call and valid until the next;
// pointers are valid for this frame.
struct DrawItem {
  const UIElement* element = nullptr;
  const Image* image = nullptr;      // set for an image (tint it with `tint`)
  const Text* text = nullptr;        // set for a text label
  const Minimap* minimap = nullptr;  // set for the minimap (draw its markers with Minimap::Project)
  Rect rect;                         // canvas units, after scale
  Vec2 scale{1, 1};                  // the element's chain of scales (text size = fontSize × scale.y)
  Color tint = Color::White();       // the button tint for an image that carries a Button, else white
  bool clipped = false;              // true: draw only inside `clip` (a scrolling list's viewport)
  Rect clip;
  bool focusRing = false;  // the keyboard focus ring around `rect` (no image or text; drawn last, see focus.h)
};
const std::vector<DrawItem>& BuildDrawList();

}  // namespace UI

// Hooks the UI into an engine: scripted drags advance at Stage::Input; state is reset at construction and
// destruction; the UI content types are registered. One at a time.
class UISystem {
 public:
  explicit UISystem(Engine& engine);
  ~UISystem();
  UISystem(const UISystem&) = delete;
  UISystem& operator=(const UISystem&) = delete;

 private:
  Engine& engine_;
  int hook_ = 0;
};

// Registers the content types "UIElement", "Canvas", "Image", "Text", "Button", "Slider", "ScrollRect",
// "Minimap" and "MinimapMarker" (fields as in the README) with Content::RegisterComponent.
void RegisterUIContent();

}  // namespace k9
