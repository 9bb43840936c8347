/*
 * Carries out the slot template's requests on a component's whole game object, and finds nothing
 * while no engine exists.
 */
#include "platform/core/singleton.h"

#include "platform/core/engine.h"

namespace k9::singleton_detail {

void DestroyObjectOf(Component* c) { Destroy(c->gameObject()); }

void KeepAcrossScenes(Component* c) { DontDestroyOnLoad(c->gameObject()); }

Component* FindFirst(bool (*match)(const Component*)) {
  return Engine::HasCurrent() ? Engine::Current().FindComponent(match) : nullptr;
}

}  // namespace k9::singleton_detail
