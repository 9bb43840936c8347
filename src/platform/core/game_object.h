// GameObject: a named, tagged node of a scene with a Transform and components. Objects are owned by the engine;
// game code holds plain pointers to objects of its own scene (they live as long as the scene) and Ref<T> for
// anything that may be destroyed earlier.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace k9 {

class Scene;

class GameObject final : public Object {
 public:
  // Creates an object in the scene being built, or else in the active scene; under `parent` when given.
  static GameObject* Create(std::string_view name, Transform* parent = nullptr);
  // The first active object named `name` in the loaded scenes; nullptr when none.
  static GameObject* Find(std::string_view name);
  // The first object (active or not) named `name` in the loaded scenes.
  static GameObject* FindIncludingInactive(std::string_view name);

  std::string name;
  std::string tag = "Untagged";

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene* scene() const { return scene_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Activates or deactivates the object; the lifecycle hooks of it and its children run inside this call.
  void SetActive(bool value);
  bool CompareTag(std::string_view t) const { return tag == t; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    static_cast<Component*>(raw)->frameHooks_ = detail::FrameHooksOf<T>();
    Attach(std::move(owned));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = detail::CastComponent<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto* child : transform_.children())
      if (auto* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = detail::CastComponent<T>(c.get())) out.push_back(t);
    for (auto* child : transform_.children()) child->gameObject()->GetComponentsInChildren<T>(out, includeInactive);
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  bool destroyed() const { return destroyed_; }
  // Engine use: the cached "active in hierarchy" flag.
  void SetHierarchyFlag(bool value) { activeInHierarchy_ = value; }

  // Engine use: create through GameObject::Create or the scene builder.
  GameObject(std::string_view name, Scene* scene);
  ~GameObject() override;

 private:
  friend class Engine;
  friend class Transform;
  void Attach(std::unique_ptr<Component> component);
  void RefreshHierarchyActive(bool parentActive);

  Transform transform_{*this};
  std::vector<std::unique_ptr<Component>> components_;
  Scene* scene_ = nullptr;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyed_ = false;
};

template <class T>
T* Component::GetComponent() const {
  return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

}  // namespace k9
