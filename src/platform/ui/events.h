// Button and slider events. A button or slider in the scene is bound by name to a handler of a controller
// (`OnBackClicked` with its int argument 0, say); controllers register their handlers by name when they are
// created, and the binding stays safe after either side is gone (a handler whose owner is destroyed is skipped).
// Code may also add plain callbacks (Callbacks::AddListener), which run before the named handler.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/object.h"

namespace k9 {

class Component;
class GameObject;

// A list of callbacks, called in the order added. Adding or removing during a call takes effect next call.
template <class... Args>
class Callbacks {
 public:
  using Fn = std::function<void(Args...)>;
  // Returns an id for RemoveListener.
  int AddListener(Fn fn) {
    list_.emplace_back(++nextId_, std::move(fn));
    return nextId_;
  }
  void RemoveListener(int id) {
    std::erase_if(list_, [id](const auto& e) { return e.first == id; });
  }
  void RemoveAllListeners() { list_.clear(); }
  size_t count() const { return list_.size(); }
  void Invoke(Args... args) const {
    auto copy = list_;
    for (auto& e : copy) e.second(args...);
  }

 private:
  std::vector<std::pair<int, Fn>> list_;
  int nextId_ = 0;
};

// The scene's binding of a button or slider to a handler: its name, the argument fixed by the binding (a whole
// number, or a text such as a scene name), and optionally the object whose controller owns the handler (when two
// live controllers register the same name).
struct HandlerBinding {
  std::string handler;     // empty: not bound
  std::optional<int> arg;  // the fixed whole-number argument, when the handler takes one
  std::string text;        // the fixed text argument, for handlers registered with a text parameter
  Ref<GameObject> target;  // empty: the most recently registered live handler of that name
  bool bound() const { return !handler.empty(); }
};

namespace UI {
// Registers `fn` as handler `name` owned by `owner` (a controller component); it lives until the owner is
// destroyed or UnregisterHandlers(owner). `fn` receives the binding's argument (0 when it has none).
void RegisterHandler(Component* owner, std::string name, std::function<void(int arg)> fn);
// The same for a handler that takes the binding's text argument ("" when it has none).
void RegisterTextHandler(Component* owner, std::string name, std::function<void(const std::string& text)> fn);
void UnregisterHandlers(const Component* owner);
// Calls the handler the binding names; false (nothing called) when no live handler of that name exists.
bool InvokeHandler(const HandlerBinding& binding);
// Whether a live handler of that name is registered.
bool HasHandler(std::string_view name);
}  // namespace UI

}  // namespace k9
