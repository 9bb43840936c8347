/*
 * Turns changes to an object's own active state into activation hooks across its subtree, and
 * hands new components to the engine. SetActive recomputes the cached hierarchy flags from the
 * parent's state, gathers the objects whose flag flipped, then has the engine run their hooks.
 */
#include "platform/core/game_object.h"

#include "platform/core/engine.h"

namespace k9 {

GameObject::GameObject(std::string_view n, Scene* scene) : name(n), scene_(scene) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string_view name, Transform* parent) {
  return Engine::Current().CreateObject(name, parent);
}

GameObject* GameObject::Find(std::string_view name) { return Engine::Current().FindObjectByName(name, false); }

GameObject* GameObject::FindIncludingInactive(std::string_view name) {
  return Engine::Current().FindObjectByName(name, true);
}

void GameObject::SetActive(bool value) {
  if (destroyed_ || activeSelf_ == value) return;
  activeSelf_ = value;
  Transform* p = transform_.parent();
  // A root has no parent flag to inherit, so whether its scene is loaded takes that place.
  RefreshHierarchyActive(p ? p->gameObject()->activeInHierarchy() : Engine::Current().IsLoaded(scene_));
}

namespace {
// Sets the flags of the whole subtree first, so that hooks see a consistent hierarchy, then runs the hooks
// parent first.
void CollectChanges(GameObject* go, bool parentActive, std::vector<GameObject*>& changed);
}  // namespace

void GameObject::RefreshHierarchyActive(bool parentActive) {
  std::vector<GameObject*> changed;
  CollectChanges(this, parentActive, changed);
  // A hook run earlier in this loop may destroy a later object; that one is no longer activated,
  // but a deactivation still reaches it.
  for (GameObject* go : changed)
    if (!go->destroyed_ || !go->activeInHierarchy_) Engine::Current().RunActivation(go, go->activeInHierarchy_);
}

namespace {
void CollectChanges(GameObject* go, bool parentActive, std::vector<GameObject*>& changed) {
  bool now = !go->destroyed() && go->activeSelf() && parentActive;
  // An unchanged flag ends the descent, since nothing below can change through it.
  if (now == go->activeInHierarchy()) return;
  go->SetHierarchyFlag(now);
  changed.push_back(go);
  for (Transform* child : go->transform().children()) CollectChanges(child->gameObject(), now, changed);
}
}  // namespace

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->gameObject_ = this;
  components_.push_back(std::move(component));
  Engine::Current().OnComponentAttached(c);
}

}  // namespace k9
