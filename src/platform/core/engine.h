// The engine: owns every object, runs the frame, keeps the delayed calls and routines, loads scenes.
//
// One frame, in this order (Engine::Frame):
//   1. Input            Stage::Input hooks (events, pointer, keys, back key, virtual axes)
//   2. Fixed steps      game delta added to an accumulator; per 0.02 s of game time: every live component's
//                       FixedUpdate, then Stage::FixedStep hooks (physics step, then trigger notifications).
//                       At time scale 0 no fixed step runs.
//   3. Update           Start of every component enabled since the last frame that has not started, then every
//                       live component's Update, then Stage::AfterUpdate hooks (agents, character motion)
//   4. Delayed calls    due on the game clock, in due order
//   5. Routines         whose wait is over (game time, real time, next frame)
//   6. Tweens           Stage::Tweens hooks (game tweens by the scaled delta, real-time ones by the real delta)
//   7. LateUpdate       every live component's LateUpdate, then Stage::AfterLateUpdate hooks (animation)
//   8. Scene loads      a pending load finishes; the replaced scene's objects are destroyed, survivors move over;
//                       destroyed objects are freed
//   9. Render, trace    Stage::Render hooks, then Stage::EndFrame hooks (trace flush)
//
// One Engine is current at a time (Engine::Current()); tests make their own. Game code uses the free functions
// below (Destroy, FindObjectOfType, ...) and SceneManager. Everything runs on the main thread.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"

namespace k9 {

enum class Stage { Input, FixedStep, AfterUpdate, Tweens, AfterLateUpdate, Render, EndFrame, Count };

struct EngineConfig {
  std::unique_ptr<Clock> clock;  // default: a simulated clock at 60 frames per second
  uint32_t seed = 0;             // the seeded generator behind Random
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The current engine; asserts that one exists.
  static Engine& Current();
  static bool HasCurrent();

  // Runs one frame.
  void Frame();
  // Runs frames until `seconds` of real (clock) time have passed.
  void RunFor(double seconds);
  // Runs `count` frames.
  void RunFrames(int count);

  // Adds a hook run at `stage` every frame (FixedStep: every fixed step, with the step in seconds).
  // Hooks of a stage run in the order of `order`, then of registration. Returns an id for RemoveHook.
  int AddHook(Stage stage, std::function<void(float dt)> hook, int order = 0);
  void RemoveHook(int id);

  // Quitting: the application loop ends after this frame; OnApplicationQuit runs for every live component.
  void Quit();
  bool quitRequested() const { return quitRequested_; }

  // Called by SceneManager, Destroy, ... (game code uses the free functions).
  GameObject* CreateObject(std::string_view name, Transform* parent);
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  void DontDestroyOnLoad(GameObject* object);
  Scene* activeScene() const { return active_; }
  Scene* persistentScene() const { return persistent_.get(); }
  bool IsLoaded(const Scene* scene) const;
  // Every live component of type T in the loaded scenes, in creation order.
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (Component* c : registry_)
      if (c && !c->destroyed_ && IsLoaded(c->gameObject()->scene()) &&
          (includeInactive || c->gameObject()->activeInHierarchy()))
        if (auto* t = detail::CastComponent<T>(c)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Component* c : registry_)
      if (c && !c->destroyed_ && IsLoaded(c->gameObject()->scene()) &&
          (includeInactive || c->gameObject()->activeInHierarchy()))
        if (auto* t = detail::CastComponent<T>(c)) out.push_back(t);
    return out;
  }
  // The first live, active component of the loaded scenes, in creation order, for which `match` is true.
  Component* FindComponent(bool (*match)(const Component*)) const {
    for (Component* c : registry_)
      if (c && !c->destroyed_ && IsLoaded(c->gameObject()->scene()) && c->gameObject()->activeInHierarchy() && match(c))
        return c;
    return nullptr;
  }
  GameObject* FindObjectByName(std::string_view name, bool includeInactive) const;
  size_t objectCount() const { return objects_.size(); }

  // Scenes.
  void RegisterScene(std::string name, SceneBuildFn build);
  bool SceneExists(std::string_view name) const;
  void LoadScene(std::string_view name);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);

  // Delayed calls and routines (used through Component).
  void Invoke(Component* owner, std::string_view name, double delay, double repeat, std::function<void()> fn);
  void CancelInvoke(Component* owner, std::string_view name, bool all);
  bool IsInvoking(const Component* owner, std::string_view name) const;
  size_t pendingInvokeCount() const;
  void StartRoutine(Component* owner, std::string_view name, Routine routine);
  void StopRoutine(Component* owner, std::string_view name, bool all);
  int RoutineCount(const Component* owner, std::string_view name) const;

  // The seeded generator: every random choice of the game comes from here.
  std::mt19937& rng() { return rng_; }

  // Lifecycle plumbing used by GameObject.
  void OnComponentAttached(Component* c);
  void RunActivation(GameObject* object, bool nowActive);

 private:
  struct Impl;
  friend class GameObject;
  friend class Scene;
  friend class Component;
  friend struct Impl;
  void FreeDestroyed();
  void FinishSceneLoad();
  void EnableComponent(Component* c);
  void DisableComponent(Component* c);
  void DestroyComponentNow(Component* c);

  std::unique_ptr<Impl> impl_;
  std::unique_ptr<Clock> clock_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> registry_;  // creation order; nullptr where a component was destroyed
  // The components whose class declares FixedUpdate / Update / LateUpdate, each in creation order (the order of
  // registry_): the stages walk only these. A component leaves them when its memory goes.
  std::vector<Component*> fixedUpdaters_, updaters_, lateUpdaters_;
  std::vector<Component*> startQueue_;
  std::unique_ptr<Scene> persistent_;
  std::unique_ptr<Scene> activeOwned_;
  std::vector<std::unique_ptr<Scene>> retiredScenes_;
  Scene* active_ = nullptr;
  double fixedAccumulator_ = 0;
  bool quitRequested_ = false;
  bool destroyPending_ = false;
  std::mt19937 rng_;
};

// Free functions for game code; they act on the current engine.
inline void Destroy(GameObject* object) { Engine::Current().Destroy(object); }
inline void Destroy(Component* component) { Engine::Current().Destroy(component); }
inline void DontDestroyOnLoad(GameObject* object) { Engine::Current().DontDestroyOnLoad(object); }
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  return Engine::Current().FindObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  return Engine::Current().FindObjectsOfType<T>(includeInactive);
}

// The seeded generator of the current engine.
namespace Random {
// A whole number in [minInclusive, maxExclusive); minInclusive when the range is empty.
int Range(int minInclusive, int maxExclusive);
// A float in [min, max].
float Range(float min, float max);
// A float in [0, 1].
float Value();
}  // namespace Random

}  // namespace k9
