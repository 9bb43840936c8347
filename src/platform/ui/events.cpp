// The registry of named handlers that scene bindings call.
#include "platform/ui/events.h"

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/ui/ui_state.h"

namespace k9::UI {

namespace {
// A new registration replaces the owner's earlier one of that name (and drops entries whose owner is gone).
void Add(detail::HandlerEntry entry) {
  auto& list = detail::State().handlers;
  std::erase_if(list, [&](const detail::HandlerEntry& h) {
    return !h.owner || (h.owner.get() == entry.owner.get() && h.name == entry.name);
  });
  list.push_back(std::move(entry));
}
}  // namespace

void RegisterHandler(Component* owner, std::string name, std::function<void(int)> fn) {
  Add(detail::HandlerEntry{Ref<Component>(owner), std::move(name), std::move(fn), {}});
}

void RegisterTextHandler(Component* owner, std::string name, std::function<void(const std::string&)> fn) {
  Add(detail::HandlerEntry{Ref<Component>(owner), std::move(name), nullptr, std::move(fn)});
}

void UnregisterHandlers(const Component* owner) {
  std::erase_if(detail::State().handlers,
                [owner](const detail::HandlerEntry& h) { return !h.owner || h.owner.get() == owner; });
}

bool HasHandler(std::string_view name) {
  for (auto& h : detail::State().handlers)
    if (h.owner && h.name == name) return true;
  return false;
}

bool InvokeHandler(const HandlerBinding& binding) {
  if (!binding.bound()) return false;
  GameObject* target = binding.target.get();
  auto& list = detail::State().handlers;
  // The latest live registration wins (the last controller created), unless the binding names its object.
  for (size_t i = list.size(); i-- > 0;) {
    const detail::HandlerEntry& h = list[i];
    Component* owner = h.owner.get();
    if (!owner || h.name != binding.handler) continue;
    if (target && owner->gameObject() != target) continue;
    // Copies: the handler may register or unregister handlers.
    if (h.textFn) {
      auto fn = h.textFn;
      fn(binding.text);
    } else if (h.fn) {
      auto fn = h.fn;
      fn(binding.arg.value_or(0));
    }
    return true;
  }
  return false;
}

}  // namespace k9::UI
