// BindingsView: the "KEYS & BUTTONS" panel of the stand-alone settings screen. It lists every control — move and
// look (fixed), bark, attack, pick bag, sniff, pause — with its keys and its gamepad button. Clicking a cell waits
// for the next key or pad button and binds it there; a binding another action had is swapped over to it, and the
// panel says so. "RESET TO DEFAULTS" goes back to the settings' "keys" and the default pad buttons. Every change
// is stored at once in the preference "_keyBindings" (Input::BindingsJson()), which the game hands to the input
// module at start (ApplyStoredBindings), so a rebinding holds after a restart.
//
// Scene data: the component sits on an always-active holder whose child "BindingsPanel" (inactive until opened)
// holds the rows "Row<Action>" with "KeyCell/Label" and "PadCell/Label", and "BindingsStatus". The cells' buttons
// call "OnBindKeyClick" / "OnBindPadClick" with the action's index; the screen's "OnKeyBindingsButtonClick" opens
// the panel, "OnBindingsDoneClick" (or the back key, when not waiting for a key) closes it.
#pragma once
#include <optional>
#include <string>

#include "platform/core/component.h"
#include "platform/input/input.h"

namespace k9 {

class GameObject;
class Text;

class BindingsView : public Component {
 public:
  // The panel is open (the settings screen leaves the back key to it then).
  static bool AnyOpen();
  bool open() const;
  // The action whose key (or pad button, `waitingForPad()`) the panel waits for.
  std::optional<Action> waiting() const { return waiting_; }
  bool waitingForPad() const { return waitingForPad_; }

  void Open();
  void Close();
  void OnBindKeyClick(int action);
  void OnBindPadClick(int action);
  void OnResetBindingsClick();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Wait(int action, bool pad);
  void Finish(std::optional<Action> swappedWith, const std::string& what);
  void Show();
  void Store();
  void SetStatus(std::string text);
  GameObject* panel_ = nullptr;
  Text* status_ = nullptr;
  std::optional<Action> waiting_;
  bool waitingForPad_ = false;
  long long waitFrom_ = 0;  // the frame after the click: the click's own key (Return, pad A) is not taken
};

// Registers the content type "BindingsView".
void RegisterBindingsViewContent();

}  // namespace k9
