// SingletonSlot<T>: the one instance of a component class that the rest of the game reaches through a static
// accessor (Player::Instance(), GameManager::Instance(), ...), by one of the lifetime rules the game uses:
//   TakeLast               the last one created holds the slot (each scene's own controller replaces the last one)
//   KeepFirst              the first live one holds it; a later one stays in its scene but is not the instance
//   KeepFirstDestroyLater  the first live one holds it; a later one destroys its own object (a scene loaded again
//                          brings a copy of a manager that already survives from the first load)
// The slot holds a Ref<>, so it reads as empty from the moment its holder is destroyed (no OnDestroy bookkeeping),
// and the next one to claim it fills it again. Main thread only, like every engine object. This header stays
// light (headers of game components include it); the engine calls are in singleton.cpp.
#pragma once

#include "platform/core/object.h"

namespace k9 {

class Component;

enum class SingletonRule { TakeLast, KeepFirst, KeepFirstDestroyLater };

namespace singleton_detail {
void DestroyObjectOf(Component* c);
void KeepAcrossScenes(Component* c);
// The first live, active component of the current engine's loaded scenes that `match` accepts; nullptr when none
// or no engine.
Component* FindFirst(bool (*match)(const Component*));
}  // namespace singleton_detail

template <class T>
class SingletonSlot {
 public:
  // The holder, or nullptr; valid until the holder is destroyed.
  T* get() const { return held_.get(); }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const T* other) const { return get() == other; }

  // `self` asks for the slot (from its Awake or Start); true when it holds the slot afterwards.
  bool Claim(T* self, SingletonRule rule) {
    if (rule == SingletonRule::TakeLast || !held_) held_ = self;
    if (held_ == self) return true;
    if (rule == SingletonRule::KeepFirstDestroyLater) singleton_detail::DestroyObjectOf(self);
    return false;
  }

  // The holder; when empty, the first live T of the loaded scenes takes the slot (for an accessor called before
  // that object's Awake). Nullptr when there is none, or no engine. `keepAcrossScenes`: a found one is kept when
  // its scene is replaced, as the holder would have kept itself in its Awake.
  T* GetOrFind(bool keepAcrossScenes) {
    if (T* t = held_.get()) return t;
    Component* found =
        singleton_detail::FindFirst([](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; });
    if (!found) return nullptr;
    T* t = dynamic_cast<T*>(found);
    held_ = t;
    if (keepAcrossScenes) singleton_detail::KeepAcrossScenes(found);
    return t;
  }

 private:
  Ref<T> held_;
};

}  // namespace k9
