// Private to platform/ui: the process-wide state of the UI system.
#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/ui.h"

namespace k9::UI::detail {

struct HandlerEntry {
  Ref<Component> owner;
  std::string name;
  std::function<void(int)> fn;                     // set for a whole-number handler
  std::function<void(const std::string&)> textFn;  // set for a text handler
};

struct Pointer {
  int id = 0;
  bool down = false;
  Vec2 position{0, 0};
  Vec2 press{0, 0};
  bool overUI = false;  // went down on a UI element
  PointerHandler* handler = nullptr;
  Ref<Component> handlerOwner;  // the component behind `handler`; empty once it is gone
};

struct ScriptedDrag {
  bool running = false;
  Vec2 from{0, 0}, to{0, 0};
  float seconds = 0, elapsed = 0;
};

struct UIState {
  Vec2 screen{1280, 720};
  float interfaceScale = 1;  // the player's UI scale (SetInterfaceScale)
  std::vector<HandlerEntry> handlers;
  std::array<Pointer, 12> pointers{};
  ScriptedDrag drag;
  std::vector<Canvas*> canvases;  // enabled canvases, in enabling order
  std::vector<DrawItem> drawList;
  unsigned clicks = 0;    // buttons clicked so far (lets Press tell that its click landed)
  Vec2 freeTravel{0, 0};  // moves of pointers that went down on no element, since TakeFreePointerTravel
  // Keyboard and gamepad focus (focus.h).
  Ref<Component> focused;          // the focused button or slider; empty when none
  bool focusProvisional = false;   // picked while no primary button was reachable: a primary takes it over
  bool focusRing = false;          // the ring is shown
  long long focusPressFrame = -1;  // the frame a key or pad button last pressed the focused button
};

UIState& State();
void Reset();
// Calls `f` with every Button and Slider on an element that is drawn (active, non-zero scale), in drawing order.
void ForEachWidget(const std::function<void(Component*)>& f);
// Every Button and Slider that exists, in no order: what can take the focus is among them (a widget that can
// is drawn, so ForEachWidget visits it too).
std::vector<Component*>& LiveWidgets();
// The pointer id of presses made by the focus (not a pointer the player moves; the ring stays).
inline constexpr int kFocusPointer = -2;

}  // namespace k9::UI::detail

namespace k9::UI {
// Moves the scripted drag on by `realDt` seconds (UISystem, Stage::Input).
void AdvanceScriptedDrag(float realDt);
}  // namespace k9::UI
