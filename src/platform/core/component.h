// Component: a piece of behaviour attached to a GameObject. Subclasses override the lifecycle hooks they need.
//
// Lifecycle (written once here, tested in tests/lifecycle_test.cpp):
//   created → Awake()     once, when its object is first active in the hierarchy (also if the component is disabled)
//           → OnEnable()  each time it becomes enabled while its object is active in the hierarchy
//           → Start()     once, before its first Update (frame step 3)
//           → FixedUpdate() every fixed step · Update() every frame · LateUpdate() every frame
//           → OnDisable() when disabled, deactivated or destroyed while enabled and active
//           → OnDestroy() when destroyed (the memory goes at the end of the frame)
// Activating an object runs Awake/OnEnable of its components inside the activation call. Deactivating it stops
// its routines; its delayed and repeating calls keep running. Destroying it cancels both.
//
// Delayed calls (Invoke) and routines (StartRoutine) are addressed by name on the component.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace k9 {

class GameObject;
class Transform;
class Collider;
class Engine;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  // The enabled flag of this component alone.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  // Enabled, and its object active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Calls `fn` once after `delay` seconds of game time, under `name`.
  void Invoke(std::string_view name, float delay, std::function<void()> fn);
  // Calls `fn` after `delay`, then every `rate` seconds of game time (rate ≤ 0 means every frame).
  void InvokeRepeating(std::string_view name, float delay, float rate, std::function<void()> fn);
  // Cancels every pending call under `name` on this component.
  void CancelInvoke(std::string_view name);
  // Cancels every pending call of this component.
  void CancelInvoke();
  bool IsInvoking(std::string_view name) const;

  // Starts `routine` under `name`; it runs at once up to its first wait. Starting under a name already running
  // starts another, independent routine. Ignored (and the routine destroyed) when the object is inactive.
  void StartRoutine(std::string_view name, Routine routine);
  // Stops every routine started under `name` on this component.
  void StopRoutine(std::string_view name);
  void StopAllRoutines();
  // Number of running routines under `name`.
  int RoutineCount(std::string_view name) const;

  template <class T>
  T* GetComponent() const;

  // Lifecycle hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationQuit() {}
  // Trigger contacts (fixed step): `other` is the collider of the other object, which carries its tag.
  virtual void OnTriggerEnter(Collider& other) { (void)other; }
  virtual void OnTriggerStay(Collider& other) { (void)other; }
  virtual void OnTriggerExit(Collider& other) { (void)other; }

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* gameObject_ = nullptr;
  uint8_t frameHooks_ = 0xff;  // FrameHook bits: the per-frame hooks its class declares (set by AddComponent)
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;      // OnEnable has run and OnDisable has not
  bool updating_ = false;  // started and live: takes part in updates
  bool destroyed_ = false;
  bool startQueued_ = false;
  size_t registryIndex_ = 0;
};

namespace detail {

// The per-frame hooks a component class declares itself (or a class between it and Component does). The engine
// keeps a component in a stage's list only when its class declares that stage's hook: calling the empty base
// versions changes nothing. A hook that cannot be seen from here (not public, overloaded) counts as declared.
enum FrameHook : uint8_t { kFixedUpdateHook = 1, kUpdateHook = 2, kLateUpdateHook = 4 };

template <class T>
constexpr uint8_t FrameHooksOf() {
  uint8_t mask = 0;
  if constexpr (requires { &T::FixedUpdate; }) {
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) mask |= kFixedUpdateHook;
  } else {
    mask |= kFixedUpdateHook;
  }
  if constexpr (requires { &T::Update; }) {
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) mask |= kUpdateHook;
  } else {
    mask |= kUpdateHook;
  }
  if constexpr (requires { &T::LateUpdate; }) {
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) mask |= kLateUpdateHook;
  } else {
    mask |= kLateUpdateHook;
  }
  return mask;
}

// dynamic_cast<T*>(c) for a component `c` (not null), remembered per dynamic type: the answer depends on that
// type only (a fixed offset to its T part, or none), and the lookups of a frame (GetComponent, FindObjectOfType)
// ask it for many components that are not a T, where dynamic_cast walks the class tree and compares type names.
// Components live on the main thread, as the whole engine; the table is the caller's thread's all the same.
template <class T>
T* CastComponent(Component* c) {
  struct Slot {
    const std::type_info* type = nullptr;
    std::ptrdiff_t offset = 0;  // from the component to its T part; kNotT when it has none
  };
  static constexpr std::ptrdiff_t kNotT = PTRDIFF_MIN;
  static constexpr size_t kSlots = 128;  // more component classes than that are asked about: dynamic_cast
  thread_local Slot slots[kSlots];
  const std::type_info* type = &typeid(*c);
  size_t at = (reinterpret_cast<uintptr_t>(type) >> 4) % kSlots;
  for (size_t probe = 0; probe < kSlots; ++probe, at = (at + 1) % kSlots) {
    Slot& s = slots[at];
    if (s.type == type)
      return s.offset == kNotT ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + s.offset);
    if (!s.type) {
      T* t = dynamic_cast<T*>(c);
      s.type = type;
      s.offset = t ? reinterpret_cast<char*>(const_cast<std::remove_cv_t<T>*>(t)) - reinterpret_cast<char*>(c) : kNotT;
      return t;
    }
  }
  return dynamic_cast<T*>(c);
}
template <class T>
const T* CastComponent(const Component* c) {
  return CastComponent<const T>(const_cast<Component*>(c));
}

}  // namespace detail

}  // namespace k9
