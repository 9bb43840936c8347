/*
 * Runs the game's frame loop and owns what it drives: objects and their components, scenes, stage
 * hooks, delayed calls and routines. Engine::Frame advances the clocks, then works through input,
 * fixed steps, Start and Update, delayed calls, routines, tweens, LateUpdate, scene loading,
 * freeing and rendering in that fixed order. Game hooks may create, destroy, enable or schedule
 * things at nearly any point, so the loops walk by index, changes are flagged or staged, and
 * memory is released only in FreeDestroyed, after the update passes. The live_, started_ and
 * updating_ flags of a component decide which callbacks it gets. The Component, SceneManager and
 * Random functions forward to the one current Engine.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <cassert>
#include <deque>
#include <map>

#include "platform/log/log.h"
#include "platform/trace/trace.h"

namespace k9 {

namespace {
// Set by the constructor and cleared at the end of the destructor; Engine::Current and all the
// forwarding functions below depend on it.
Engine* gCurrent = nullptr;
// Waits and delays are given as floats (0.1f is 0.1000000015): a due time within this margin counts as reached,
// so that a chain of waits does not slip a frame.
constexpr double kEpsilon = 1e-5;
}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Internal state: hooks, delayed calls, routines, scene registry and the pending load.

struct InvokeEntry {
  double due = 0;
  // Grows with each scheduling, so calls due at the same time run in the order they were
  // scheduled.
  uint64_t seq = 0;
  double repeat = -1;  // < 0: once
  Component* owner = nullptr;
  std::string name;
  std::function<void()> fn;
  // Cancelling only sets this flag. The entry stays in the heap until it is due and is then
  // dropped without running.
  bool cancelled = false;
};

// The standard heap functions put the greatest element in front, so the comparison is reversed to
// bring the earliest call there. With (due 2.0, seq 5) and (due 2.0, seq 7), the one with seq 5
// comes out first.
struct InvokeLater {
  bool operator()(const InvokeEntry& a, const InvokeEntry& b) const {
    return a.due != b.due ? a.due > b.due : a.seq > b.seq;
  }
};

// One started routine. The entry owns the coroutine frame behind root and must destroy it exactly
// once, which is why Resume and Stop clear the handle afterwards.
struct RoutineEntry {
  Component* owner = nullptr;
  std::string name;
  std::coroutine_handle<detail::Promise<void>> root;
  // The coroutine that is actually suspended and gets resumed. It equals root at the start and is
  // replaced by each wait, so a wait inside a nested coroutine continues there.
  std::coroutine_handle<> leaf;
  detail::WaitKind wait = detail::WaitKind::None;
  std::function<bool()> until;  // the condition of a WaitUntil
  double due = 0;
  // Frame in which the current wait began; the routine pass leaves the entry alone until a later
  // frame.
  long long frame = 0;
  bool running = false;
  bool stopped = false;
  bool finished = false;
};

namespace {
// The routine being resumed right now. The wait functions in detail use it to find the entry they
// must fill in.
RoutineEntry* gRunningRoutine = nullptr;
}

// Hooks of a stage are kept sorted by order, then by seq, so equal orders run in the order they
// were added.
struct Hook {
  int id;
  int order;
  int seq;
  std::function<void(float)> fn;
  bool removed = false;
};

// A requested scene load on its way to activation. At most one exists at a time, and it holds the
// new scene until that scene becomes the active one.
struct PendingLoad {
  std::string name;
  std::shared_ptr<AsyncOperation> op;  // null for a plain load
  std::unique_ptr<Scene> scene;
  std::deque<std::pair<std::string, std::function<void()>>> steps;
  // Counts every step ever added, while steps shrinks as they run; the difference is the number
  // done, used for progress.
  size_t totalSteps = 0;
  bool built = false;
};

class BuilderContext final : public SceneBuilder {
 public:
  explicit BuilderContext(PendingLoad& load) : load_(load) {}
  Scene& scene() override { return *load_.scene; }
  void AddStep(std::string label, std::function<void()> step) override {
    load_.steps.emplace_back(std::move(label), std::move(step));
    ++load_.totalSteps;
  }

 private:
  PendingLoad& load_;
};

struct Engine::Impl {
  std::vector<Hook> hooks[static_cast<int>(Stage::Count)];
  int nextHookId = 1;
  int hookSeq = 0;

  std::vector<InvokeEntry> invokes;        // a min-heap by (due, seq)
  std::vector<InvokeEntry> invokeStaging;  // added while calls run: join the heap after the pass
  bool runningInvokes = false;
  // The call being run has already left the heap, so this pointer is how CancelInvoke and
  // IsInvoking still reach it.
  InvokeEntry* currentInvoke = nullptr;
  uint64_t invokeSeq = 0;

  std::vector<std::unique_ptr<RoutineEntry>> routines;

  std::map<std::string, SceneBuildFn, std::less<>> builders;
  std::unique_ptr<PendingLoad> pending;
  // Non-null only while a scene's build function runs; CreateObject then puts parentless objects
  // into that scene instead of the active one.
  Scene* buildTarget = nullptr;

  void PushInvoke(InvokeEntry e) {
    if (runningInvokes) {
      invokeStaging.push_back(std::move(e));
      return;
    }
    invokes.push_back(std::move(e));
    std::push_heap(invokes.begin(), invokes.end(), InvokeLater{});
  }

  // Hooks added or removed while a stage runs take effect after its pass: the list is never reshaped under the
  // hook that is running.
  int runningStage = -1;
  std::vector<std::pair<int, Hook>> addedWhileRunning;  // (stage, hook)
  bool removedWhileRunning = false;

  // The index loop skips hooks flagged as removed. Passes can nest, so the previous stage is
  // remembered, and only the outermost pass erases and inserts; an inner one would otherwise
  // reshape a list still being walked further out.
  void RunHooks(Stage stage, float dt) {
    auto& list = hooks[static_cast<int>(stage)];
    int outer = runningStage;
    runningStage = static_cast<int>(stage);
    for (size_t i = 0; i < list.size(); ++i)
      if (!list[i].removed) list[i].fn(dt);
    runningStage = outer;
    if (outer >= 0) return;
    if (removedWhileRunning) {
      removedWhileRunning = false;
      for (auto& l : hooks)
        l.erase(std::remove_if(l.begin(), l.end(), [](const Hook& h) { return h.removed; }), l.end());
    }
    for (auto& [st, h] : addedWhileRunning) Insert(st, std::move(h));
    addedWhileRunning.clear();
  }

  // Finds the first hook that must run after h and inserts before it. With orders 0 and 10
  // present, a new hook of order 0 lands between them, because its seq is higher than that of the
  // existing 0.
  void Insert(int stage, Hook h) {
    auto& list = hooks[stage];
    auto pos = std::upper_bound(list.begin(), list.end(), h, [](const Hook& a, const Hook& b) {
      return a.order != b.order ? a.order < b.order : a.seq < b.seq;
    });
    list.insert(pos, std::move(h));
  }

  void Resume(RoutineEntry& e) {
    // Starting a routine resumes it at once, even from inside another routine, so the outer one is
    // saved and restored around the call.
    RoutineEntry* outer = gRunningRoutine;
    gRunningRoutine = &e;
    e.running = true;
    // Cleared before resuming, so that None afterwards means the routine suspended without
    // registering one of the engine's waits.
    e.wait = detail::WaitKind::None;
    e.leaf.resume();
    e.running = false;
    gRunningRoutine = outer;
    // Completion is judged by root, not leaf, since a nested coroutine may end while the whole
    // routine goes on. An exception kept in the promise is logged here and does not reach the
    // frame loop.
    if (e.root.done()) {
      if (e.root.promise().error) detail::ReportRoutineException(e.root.promise().error);
      e.finished = true;
    } else if (e.stopped) {
      e.finished = true;
    } else if (e.wait == detail::WaitKind::None) {
      // Suspended on something that is not a wait of ours: treat it as a one-frame wait.
      e.wait = detail::WaitKind::NextFrame;
      e.frame = Time::frameCount;
    }
    if (e.finished && e.root) {
      e.root.destroy();
      e.root = {};
    }
  }

  // Destroys a suspended routine immediately. A running one, for example a routine that stops
  // itself, is only flagged, because a coroutine frame may be destroyed only while it is
  // suspended; Resume finishes the job.
  void Stop(RoutineEntry& e) {
    if (e.finished) return;
    e.stopped = true;
    if (e.running) return;  // destroyed when it next suspends
    e.finished = true;
    if (e.root) e.root.destroy();
    e.root = {};
  }
};

namespace detail {

void SetCurrentWait(std::coroutine_handle<> leaf, WaitKind kind, double seconds) {
  RoutineEntry* e = gRunningRoutine;
  assert(e && "a routine wait was awaited outside a routine started with StartRoutine");
  if (!e) return;
  e->leaf = leaf;
  e->wait = kind;
  e->frame = Time::frameCount;
  if (kind == WaitKind::GameSeconds) e->due = Time::time + seconds;
  if (kind == WaitKind::RealSeconds) e->due = Time::unscaledTime + seconds;
}

void SetCurrentWaitUntil(std::coroutine_handle<> leaf, std::function<bool()> condition) {
  SetCurrentWait(leaf, WaitKind::Until, 0);
  if (RoutineEntry* e = gRunningRoutine) e->until = std::move(condition);
}

// Rethrowing is the way to get at the exception behind the pointer; both handlers log, so nothing
// escapes to the caller.
void ReportRoutineException(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& ex) {
    LogError(std::string("a routine ended with an error: ") + ex.what());
  } catch (...) {
    LogError("a routine ended with an unknown error");
  }
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------------------------
// Time

TimeScale& TimeScale::operator=(float value) {
  // Assigning the same value leaves no trace event, so code may set the scale every frame without
  // flooding the trace.
  if (value == value_) return *this;
  value_ = value;
  Trace::Emit("timescale", TraceFields{{"value", value}});
  return *this;
}

// The Time values are static and outlive an Engine, so each new Engine starts them from zero here.
void Time::Reset() {
  time = unscaledTime = fixedTime = 0;
  deltaTime = unscaledDeltaTime = 0;
  frameCount = 0;
  maximumDeltaTime = 0.1f;
  timeScale.Reset();
}

// ---------------------------------------------------------------------------------------------------------------
// Engine

Engine::Engine(EngineConfig config)
    : impl_(std::make_unique<Impl>()),
      clock_(config.clock ? std::move(config.clock) : std::make_unique<SimulatedClock>()),
      persistent_(std::make_unique<Scene>("DontDestroyOnLoad")),
      rng_(config.seed) {
  assert(!gCurrent && "only one Engine may exist at a time");
  gCurrent = this;
  Time::Reset();
  // Marked as loaded from the start, so that objects moved into this scene still count for name
  // searches.
  persistent_->loaded_ = true;
  Trace::SetStampSource([] { return Trace::Stamp{Time::time, Time::unscaledTime, Time::frameCount}; });
}

Engine::~Engine() {
  // Tear the world down with its hooks running, so that components release what they hold.
  for (auto& o : objects_)
    if (!o->destroyed_ && !o->transform_.parent()) Destroy(o.get());
  FreeDestroyed();
  // The entries hold bare coroutine handles, so frames of routines that have not finished must be
  // destroyed by hand.
  for (auto& r : impl_->routines)
    if (r->root) r->root.destroy();
  // Cleared only after the teardown above, because OnDisable and OnDestroy hooks may still call
  // Engine::Current.
  gCurrent = nullptr;
  Trace::SetStampSource(nullptr);
}

Engine& Engine::Current() {
  assert(gCurrent && "no Engine exists");
  return *gCurrent;
}

bool Engine::HasCurrent() { return gCurrent != nullptr; }

// Lower orders run first. The returned id is what RemoveHook takes, and it is valid even while the
// hook is still waiting for the running pass to end.
int Engine::AddHook(Stage stage, std::function<void(float)> hook, int order) {
  Hook h{impl_->nextHookId++, order, impl_->hookSeq++, std::move(hook), false};
  int id = h.id;
  if (impl_->runningStage >= 0)
    impl_->addedWhileRunning.emplace_back(static_cast<int>(stage), std::move(h));
  else
    impl_->Insert(static_cast<int>(stage), std::move(h));
  return id;
}

void Engine::RemoveHook(int id) {
  // A hook added and removed within the same pass is not in a stage list yet, so the waiting list
  // is searched as well.
  auto& pending = impl_->addedWhileRunning;
  pending.erase(std::remove_if(pending.begin(), pending.end(), [id](auto& p) { return p.second.id == id; }),
                pending.end());
  for (auto& list : impl_->hooks) {
    for (auto& h : list) {
      if (h.id != id) continue;
      if (impl_->runningStage >= 0) {
        h.removed = true;  // skipped from now on, dropped after the pass (it may be the hook running now)
        impl_->removedWhileRunning = true;
      }
    }
    if (impl_->runningStage < 0)
      list.erase(std::remove_if(list.begin(), list.end(), [id](const Hook& h) { return h.id == id; }), list.end());
  }
}

// Notifies awoken components once; the flag is set first, so a Quit from inside a handler returns
// at once. Registry slots can be null after a component was destroyed, hence the check.
void Engine::Quit() {
  if (quitRequested_) return;
  quitRequested_ = true;
  for (size_t i = 0; i < registry_.size(); ++i)
    if (Component* c = registry_[i]; c && c->awoken_ && !c->destroyed_) c->OnApplicationQuit();
}

// Measures real time, not game time, and runs at least one frame even for 0 seconds. The margin
// keeps rounding in the summed ticks from adding an extra frame. Unlike RunFrames, it ends early
// on Quit.
void Engine::RunFor(double seconds) {
  double end = Time::unscaledTime + seconds - kEpsilon;
  do Frame();
  while (Time::unscaledTime < end && !quitRequested_);
}

void Engine::RunFrames(int count) {
  for (int i = 0; i < count; ++i) Frame();
}

void Engine::Frame() {
  // Clocks.
  double real = clock_->Tick();
  // Only game time is clamped. A tick of 0.5 s with a maximum of 0.1 and a time scale of 2 moves
  // time by 0.2 and unscaledTime by the full 0.5.
  double clamped = std::min(real, static_cast<double>(Time::maximumDeltaTime));
  double game = clamped * static_cast<float>(Time::timeScale);
  ++Time::frameCount;
  Time::unscaledDeltaTime = static_cast<float>(real);
  Time::unscaledTime += real;
  Time::deltaTime = static_cast<float>(game);
  Time::time += game;

  // 1. Input.
  impl_->RunHooks(Stage::Input, Time::unscaledDeltaTime);

  // 2. Fixed steps.
  fixedAccumulator_ += game;
  // Runs as many whole fixed steps as the accumulated game time holds and carries the rest over.
  // If the step were 0.02, a frame of 0.05 would run two and keep 0.01 for the next frame.
  if (static_cast<float>(Time::timeScale) > 0) {
    // deltaTime reads as the fixed step while FixedUpdate runs, then gets the frame's value back
    // for Update and everything after it.
    float frameDelta = Time::deltaTime;
    Time::deltaTime = Time::fixedDeltaTime;
    while (fixedAccumulator_ >= Time::fixedDeltaTime - kEpsilon) {
      fixedAccumulator_ -= Time::fixedDeltaTime;
      Time::fixedTime += Time::fixedDeltaTime;
      for (size_t i = 0; i < fixedUpdaters_.size(); ++i)
        if (Component* c = fixedUpdaters_[i]; c->updating_) c->FixedUpdate();
      impl_->RunHooks(Stage::FixedStep, Time::fixedDeltaTime);
    }
    Time::deltaTime = frameDelta;
  }

  // 3. Start, then Update.
  for (size_t i = 0; i < startQueue_.size(); ++i) {
    Component* c = startQueue_[i];
    // Cleared even when the component is skipped, so that enabling it later can queue it again.
    c->startQueued_ = false;
    if (c->destroyed_ || !c->live_ || c->started_) continue;
    // Set before the call, so Start runs once at most, even if it disables and re-enables its own
    // component. Components enabled by a Start join this queue and start in the same frame.
    c->started_ = true;
    c->Start();
    if (c->live_ && !c->destroyed_) c->updating_ = true;
  }
  startQueue_.clear();
  for (size_t i = 0; i < updaters_.size(); ++i)
    if (Component* c = updaters_[i]; c->updating_) c->Update();
  impl_->RunHooks(Stage::AfterUpdate, Time::deltaTime);

  // 4. Delayed and repeating calls due on the game clock.
  impl_->runningInvokes = true;
  auto& heap = impl_->invokes;
  while (!heap.empty() && heap.front().due <= Time::time + kEpsilon) {
    std::pop_heap(heap.begin(), heap.end(), InvokeLater{});
    // The entry is moved out of the heap before it runs, so its function can safely destroy the
    // owner or cancel itself through currentInvoke.
    InvokeEntry e = std::move(heap.back());
    heap.pop_back();
    if (e.cancelled) continue;
    impl_->currentInvoke = &e;
    e.fn();
    impl_->currentInvoke = nullptr;
    if (e.repeat >= 0 && !e.cancelled) {
      // Repeats count from the planned time, not the actual one: due at 1.0 with a rate of 0.5 and
      // run at 1.01, the next is due at 1.5. A rate of 0 means once per frame. Since the entry is
      // staged, it runs at most once a frame, even after a long one.
      e.due = e.repeat > 0 ? e.due + e.repeat : Time::time;
      e.seq = impl_->invokeSeq++;
      impl_->invokeStaging.push_back(std::move(e));
    }
  }
  // Must be false before the staged calls are pushed; otherwise PushInvoke would append them to
  // the very list being walked.
  impl_->runningInvokes = false;
  for (auto& e : impl_->invokeStaging) impl_->PushInvoke(std::move(e));
  impl_->invokeStaging.clear();

  // 5. Routines whose wait is over.
  auto& routines = impl_->routines;
  // Entries are held by pointer, so the reference stays valid when a resumed routine starts
  // another and the vector grows. Finished entries are erased only after the loop.
  for (size_t i = 0; i < routines.size(); ++i) {
    RoutineEntry& e = *routines[i];
    // A routine that began its wait in this frame is not looked at again until the next one, so
    // even a wait of 0 seconds lasts one frame.
    if (e.finished || e.frame >= Time::frameCount) continue;
    bool ready = false;
    switch (e.wait) {
      case detail::WaitKind::GameSeconds:
        ready = Time::time + kEpsilon >= e.due;
        break;
      case detail::WaitKind::RealSeconds:
        ready = Time::unscaledTime + kEpsilon >= e.due;
        break;
      case detail::WaitKind::Until:
        // The condition is evaluated once per frame, here, after Update and the delayed calls. An
        // empty condition counts as met.
        ready = !e.until || e.until();
        break;
      case detail::WaitKind::NextFrame:
      case detail::WaitKind::None:
        ready = true;
        break;
    }
    if (ready) {
      // Dropped before resuming, because the routine may store a new condition for its next wait
      // during the call.
      e.until = nullptr;
      impl_->Resume(e);
    }
  }
  routines.erase(std::remove_if(routines.begin(), routines.end(), [](auto& r) { return r->finished; }), routines.end());

  // 6. Tweens.
  impl_->RunHooks(Stage::Tweens, Time::deltaTime);

  // 7. LateUpdate.
  for (size_t i = 0; i < lateUpdaters_.size(); ++i)
    if (Component* c = lateUpdaters_[i]; c->updating_) c->LateUpdate();
  impl_->RunHooks(Stage::AfterLateUpdate, Time::deltaTime);

  // 8. Scene loads, then the memory of destroyed objects.
  FinishSceneLoad();
  FreeDestroyed();

  // 9. Render and trace flush.
  impl_->RunHooks(Stage::Render, Time::unscaledDeltaTime);
  impl_->RunHooks(Stage::EndFrame, Time::unscaledDeltaTime);
  Trace::Flush();
}

// ---------------------------------------------------------------------------------------------------------------
// Objects and lifecycle

bool Engine::IsLoaded(const Scene* scene) const { return scene && scene->loaded_; }

GameObject* Engine::CreateObject(std::string_view name, Transform* parent) {
  // A child always joins its parent's scene. A root goes to the scene being built, if any, else to
  // the active one.
  Scene* scene = parent ? parent->gameObject()->scene() : impl_->buildTarget ? impl_->buildTarget : active_;
  if (!scene) {
    // With no scene loaded yet, a loaded placeholder is made, so that objects created before the
    // first load are active.
    activeOwned_ = std::make_unique<Scene>("Untitled");
    activeOwned_->loaded_ = true;
    active_ = activeOwned_.get();
    scene = active_;
  }
  objects_.push_back(std::make_unique<GameObject>(name, scene));
  GameObject* go = objects_.back().get();
  if (parent) {
    go->transform_.parent_ = &parent->gameObject()->transform();
    go->transform_.parent_->children_.push_back(&go->transform_);
    go->activeInHierarchy_ = parent->gameObject()->activeInHierarchy();
  } else {
    // Roots of a scene still being built stay inactive, so their components get no Awake until
    // FinishSceneLoad activates the scene.
    go->activeInHierarchy_ = IsLoaded(scene);
  }
  return go;
}

// Returns the earliest created match. Objects of a scene still being built are not found, even
// with includeInactive.
GameObject* Engine::FindObjectByName(std::string_view name, bool includeInactive) const {
  for (auto& o : objects_)
    if (!o->destroyed_ && o->name == name && IsLoaded(o->scene_) && (includeInactive || o->activeInHierarchy_))
      return o.get();
  return nullptr;
}

// Registers the component for the callbacks named by its frameHooks_, even when it is inactive;
// the frame loop checks updating_ before calling. On an inactive object Awake is left to
// RunActivation.
void Engine::OnComponentAttached(Component* c) {
  c->registryIndex_ = registry_.size();
  registry_.push_back(c);
  if (c->frameHooks_ & detail::kFixedUpdateHook) fixedUpdaters_.push_back(c);
  if (c->frameHooks_ & detail::kUpdateHook) updaters_.push_back(c);
  if (c->frameHooks_ & detail::kLateUpdateHook) lateUpdaters_.push_back(c);
  if (c->gameObject_->activeInHierarchy_) {
    c->awoken_ = true;
    c->Awake();
    // Everything is checked again, since Awake may have disabled or destroyed the component or
    // deactivated its object.
    if (c->enabled_ && !c->destroyed_ && c->gameObject_->activeInHierarchy_) EnableComponent(c);
  }
}

// live_ is true between OnEnable and OnDisable, which keeps the two paired. The first enabling
// queues Start, and updates begin only after it; later ones resume updates at once.
void Engine::EnableComponent(Component* c) {
  if (c->live_ || c->destroyed_) return;
  c->live_ = true;
  c->OnEnable();
  if (!c->live_ || c->destroyed_) return;  // OnEnable turned it off again
  if (c->started_) {
    c->updating_ = true;
  } else if (!c->startQueued_) {
    c->startQueued_ = true;
    startQueue_.push_back(c);
  }
}

// Flags are cleared before OnDisable, so a pass in progress skips the component at once. Its
// routines and delayed calls keep running after this.
void Engine::DisableComponent(Component* c) {
  if (!c->live_) return;
  c->live_ = false;
  c->updating_ = false;
  c->OnDisable();
}

// Brings the components in line with the object's new state; activeInHierarchy_ must already be
// set. Deactivation also stops routines, but delayed calls stay scheduled until they are cancelled
// or the component is destroyed. The index loop allows hooks to add components.
void Engine::RunActivation(GameObject* go, bool nowActive) {
  auto& comps = go->components_;
  for (size_t i = 0; i < comps.size(); ++i) {
    Component* c = comps[i].get();
    if (c->destroyed_) continue;
    if (nowActive) {
      if (!go->activeInHierarchy_) return;  // a hook deactivated it again
      if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
      }
      if (c->enabled_ && go->activeInHierarchy_) EnableComponent(c);
    } else {
      DisableComponent(c);
      StopRoutine(c, {}, true);
    }
  }
}

void Component::SetEnabled(bool value) {
  if (enabled_ == value || destroyed_) return;
  enabled_ = value;
  // On an inactive object only the flag is stored; RunActivation reads it when the object becomes
  // active.
  if (!gameObject_ || !gameObject_->activeInHierarchy()) return;
  Engine& e = Engine::Current();
  if (value) {
    // Another component's Awake can enable this one before RunActivation has reached it, so Awake
    // is made up for here to keep it ahead of OnEnable.
    if (!awoken_) {
      awoken_ = true;
      Awake();
    }
    e.EnableComponent(this);
  } else {
    e.DisableComponent(this);
  }
}

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->activeInHierarchy(); }

Transform* Component::transform() const { return gameObject_ ? &gameObject_->transform() : nullptr; }

// Marks the object and all its descendants as destroyed and runs their OnDisable hooks now;
// OnDestroy and the release of memory wait for FreeDestroyed. Pointers in the update lists
// therefore stay valid for the rest of the pass. A null or already destroyed object is ignored.
void Engine::Destroy(GameObject* go) {
  if (!go || go->destroyed_) return;
  // Children first in the flag pass, so that no hook finds a half-destroyed subtree active.
  std::vector<GameObject*> subtree;
  std::vector<GameObject*> stack{go};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    subtree.push_back(o);
    for (Transform* t : o->transform_.children_) stack.push_back(t->gameObject_);
  }
  for (GameObject* o : subtree) {
    // Remembered before the flag is cleared, because objects that were inactive need no
    // deactivation pass.
    bool wasActive = o->activeInHierarchy_;
    o->destroyed_ = true;
    o->activeInHierarchy_ = false;
    if (wasActive) RunActivation(o, false);
    for (auto& c : o->components_) Destroy(c.get());
    o->MarkDead();
  }
  // Only the top object is unlinked from a surviving parent; links inside the subtree go away with
  // it.
  if (Transform* p = go->transform_.parent_) {
    auto& siblings = p->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &go->transform_), siblings.end());
    go->transform_.parent_ = nullptr;
    go->transform_.Changed();  // its world values no longer hold
  }
  destroyPending_ = true;
}

// After RunActivation has disabled the component, DisableComponent does nothing, so OnDisable is
// not called twice. Destroying is also the point where delayed calls are cancelled.
void Engine::Destroy(Component* c) {
  if (!c || c->destroyed_) return;
  DisableComponent(c);
  StopRoutine(c, {}, true);
  CancelInvoke(c, {}, true);
  c->destroyed_ = true;
  c->MarkDead();
  destroyPending_ = true;
}

void Engine::DestroyComponentNow(Component* c) {
  // OnDestroy is the counterpart of Awake: a component that never woke up does not get it.
  if (c->awoken_) c->OnDestroy();
  // The slot is nulled, not erased, so the stored indices of the other components hold until
  // FreeDestroyed compacts the registry.
  if (c->registryIndex_ < registry_.size() && registry_[c->registryIndex_] == c) registry_[c->registryIndex_] = nullptr;
}

void Engine::FreeDestroyed() {
  // OnDestroy may destroy more; loop until nothing is left pending.
  while (destroyPending_) {
    destroyPending_ = false;
    // Gathered first, because an OnDestroy hook may create objects or components and so reshape
    // the vectors walked here.
    std::vector<Component*> dying;
    for (auto& o : objects_)
      for (auto& c : o->components_)
        if (c->destroyed_ && c->gameObject_) dying.push_back(c.get());
    for (Component* c : dying) {
      DestroyComponentNow(c);
    }
    auto isDestroyed = [](Component* c) { return c->destroyed_; };
    // These lists hold plain pointers and the filter reads destroyed_, so they must be cleaned
    // before the components themselves are freed below.
    startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(), isDestroyed), startQueue_.end());
    for (auto* list : {&fixedUpdaters_, &updaters_, &lateUpdaters_})
      list->erase(std::remove_if(list->begin(), list->end(), isDestroyed), list->end());
    for (auto& o : objects_) {
      auto& cs = o->components_;
      cs.erase(std::remove_if(cs.begin(), cs.end(), [](auto& c) { return c->destroyed_; }), cs.end());
    }
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](auto& o) { return o->destroyed_; }),
                   objects_.end());
    registry_.erase(std::remove(registry_.begin(), registry_.end(), nullptr), registry_.end());
    // Compacting shifts the entries, so each component's stored index is written again.
    for (size_t i = 0; i < registry_.size(); ++i) registry_[i]->registryIndex_ = i;
  }
}

// Moves the whole tree, starting from its root, even when a child is passed: unloading picks the
// roots of the old scene and destroys everything below them.
void Engine::DontDestroyOnLoad(GameObject* go) {
  if (!go || go->destroyed_) return;
  GameObject* root = go;
  while (root->transform_.parent_) root = root->transform_.parent_->gameObject_;
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->scene_ = persistent_.get();
    for (Transform* t : o->transform_.children_) stack.push_back(t->gameObject_);
  }
}

// Returns a separate list, so callers can destroy or activate the roots while walking it.
std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> out;
  Engine& e = Engine::Current();
  for (size_t i = 0; i < e.objectCount(); ++i) {
    GameObject* o = e.objects_[i].get();
    if (o->scene() == this && !o->destroyed() && !o->transform().parent()) out.push_back(o);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------------------------
// Scenes

void Engine::RegisterScene(std::string name, SceneBuildFn build) {
  // Registering a name again replaces its build function.
  impl_->builders[std::move(name)] = std::move(build);
}

bool Engine::SceneExists(std::string_view name) const { return impl_->builders.find(name) != impl_->builders.end(); }

// Only records the request. FinishSceneLoad carries it out near the end of a frame, so the calling
// code and the rest of the updates still run in the old scene.
void Engine::LoadScene(std::string_view name) {
  if (!SceneExists(name)) {
    LogError("LoadScene: no scene named \"" + std::string(name) + "\"");
    return;
  }
  auto load = std::make_unique<PendingLoad>();
  load->name = std::string(name);
  impl_->pending = std::move(load);  // a plain load replaces a background one that has not finished
}

// Returns an operation even for an unknown name, so callers need no null check; that one makes no
// progress. Replacing a pending load likewise ends the progress of its operation.
std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(std::string_view name) {
  auto op = std::make_shared<AsyncOperation>();
  op->sceneName = std::string(name);
  if (!SceneExists(name)) {
    LogError("LoadSceneAsync: no scene named \"" + std::string(name) + "\"");
    return op;
  }
  if (impl_->pending) LogWarning("LoadSceneAsync: \"" + impl_->pending->name + "\" was still loading and is dropped");
  auto load = std::make_unique<PendingLoad>();
  load->name = std::string(name);
  load->op = op;
  impl_->pending = std::move(load);
  return op;
}

// A plain load builds, runs all steps and activates in one call. A background load does one piece
// per frame: the build function first, then one step at a time, then activation.
void Engine::FinishSceneLoad() {
  auto& load = impl_->pending;
  if (!load) return;
  bool background = load->op != nullptr;
  if (!load->built) {
    load->scene = std::make_unique<Scene>(load->name);
    BuilderContext ctx(*load);
    impl_->buildTarget = load->scene.get();
    impl_->builders.find(load->name)->second(ctx);
    impl_->buildTarget = nullptr;
    load->built = true;
    if (background) {
      // The build function counts as one piece beside the steps. With three steps, progress is
      // 0.225 after it, then 0.45, 0.675 and 0.9; the last tenth is left for activation.
      load->op->progress = 0.9f * 1.0f / static_cast<float>(load->totalSteps + 1);
      return;  // one piece of preparation a frame
    }
  }
  while (!load->steps.empty()) {
    auto step = std::move(load->steps.front());
    load->steps.pop_front();
    step.second();
    if (background) {
      size_t done = load->totalSteps - load->steps.size();
      load->op->progress = 0.9f * static_cast<float>(done + 1) / static_cast<float>(load->totalSteps + 1);
      return;
    }
  }
  if (background) {
    load->op->progress = 0.9f;
    // The finished scene is held here, checked again each frame, until the caller allows
    // activation.
    if (!load->op->allowActivation) return;
  }

  // Activation: the old scene goes, the new one wakes up.
  std::unique_ptr<PendingLoad> finished = std::move(load);
  if (active_) {
    // Objects moved to the persistent scene are not among these roots and survive. Freeing at once
    // makes the old scene's OnDestroy hooks run before any Awake of the new one.
    for (auto* root : active_->GetRootGameObjects()) Destroy(root);
    FreeDestroyed();
  }
  // A replaced scene is kept, marked unloaded, so that a Scene* held anywhere never dangles.
  if (activeOwned_) {
    activeOwned_->loaded_ = false;
    retiredScenes_.push_back(std::move(activeOwned_));
  }
  activeOwned_ = std::move(finished->scene);
  active_ = activeOwned_.get();
  active_->loaded_ = true;
  // loaded_ is already set at this point, so objects created by the Awake hooks start active and
  // name searches see the new scene.
  for (GameObject* root : active_->GetRootGameObjects()) root->RefreshHierarchyActive(true);
  if (finished->op) {
    finished->op->progress = 1.0f;
    finished->op->isDone = true;
  }
  Trace::Emit("scene", TraceFields{{"name", active_->name()}});
}

namespace SceneManager {
void Register(std::string name, SceneBuildFn build) {
  Engine::Current().RegisterScene(std::move(name), std::move(build));
}
bool Exists(std::string_view name) { return Engine::Current().SceneExists(name); }
void LoadScene(std::string_view name) { Engine::Current().LoadScene(name); }
std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name) { return Engine::Current().LoadSceneAsync(name); }
Scene* GetActiveScene() { return Engine::Current().activeScene(); }
}  // namespace SceneManager

// ---------------------------------------------------------------------------------------------------------------
// Delayed calls

void Engine::Invoke(Component* owner, std::string_view name, double delay, double repeat, std::function<void()> fn) {
  // A negative delay counts as 0. Such a call runs in the same frame when made before the
  // delayed-call pass, for example in Update, and in the next frame when made during or after it.
  if (!owner || owner->destroyed_ || !fn) return;
  InvokeEntry e;
  e.due = Time::time + std::max(0.0, delay);
  e.seq = impl_->invokeSeq++;
  e.repeat = repeat;
  e.owner = owner;
  e.name = std::string(name);
  e.fn = std::move(fn);
  impl_->PushInvoke(std::move(e));
}

// Covers the heap, the staged calls and the one running now; for a repeating call the last
// prevents its next run. Setting the flag does not touch due or seq, so the heap order stays
// valid.
void Engine::CancelInvoke(Component* owner, std::string_view name, bool all) {
  auto matches = [&](const InvokeEntry& e) { return e.owner == owner && (all || e.name == name); };
  for (auto& e : impl_->invokes)
    if (matches(e)) e.cancelled = true;
  for (auto& e : impl_->invokeStaging)
    if (matches(e)) e.cancelled = true;
  if (impl_->currentInvoke && matches(*impl_->currentInvoke)) impl_->currentInvoke->cancelled = true;
}

// A one-time call no longer counts while its own function runs, but a repeating one does, since it
// will be scheduled again.
bool Engine::IsInvoking(const Component* owner, std::string_view name) const {
  auto matches = [&](const InvokeEntry& e) { return !e.cancelled && e.owner == owner && e.name == name; };
  return std::any_of(impl_->invokes.begin(), impl_->invokes.end(), matches) ||
         std::any_of(impl_->invokeStaging.begin(), impl_->invokeStaging.end(), matches) ||
         (impl_->currentInvoke && impl_->currentInvoke->repeat >= 0 && matches(*impl_->currentInvoke));
}

// Counts the heap only and leaves out cancelled entries that still wait there to be dropped.
size_t Engine::pendingInvokeCount() const {
  return static_cast<size_t>(
      std::count_if(impl_->invokes.begin(), impl_->invokes.end(), [](const InvokeEntry& e) { return !e.cancelled; }));
}

void Component::Invoke(std::string_view name, float delay, std::function<void()> fn) {
  Engine::Current().Invoke(this, name, delay, -1, std::move(fn));
}
void Component::InvokeRepeating(std::string_view name, float delay, float rate, std::function<void()> fn) {
  // A negative repeat would mean a single call, so the rate is raised to at least 0, which repeats
  // every frame.
  Engine::Current().Invoke(this, name, delay, std::max(0.0f, rate), std::move(fn));
}
void Component::CancelInvoke(std::string_view name) { Engine::Current().CancelInvoke(this, name, false); }
void Component::CancelInvoke() { Engine::Current().CancelInvoke(this, {}, true); }
bool Component::IsInvoking(std::string_view name) const { return Engine::Current().IsInvoking(this, name); }

// ---------------------------------------------------------------------------------------------------------------
// Routines

void Engine::StartRoutine(Component* owner, std::string_view name, Routine routine) {
  // Requires an active object but not an enabled component. The routine runs immediately up to its
  // first wait, before this function returns.
  if (!owner || owner->destroyed_ || !owner->gameObject_ || !owner->gameObject_->activeInHierarchy()) {
    LogWarning("StartRoutine \"" + std::string(name) + "\": the component's object is not active");
    return;
  }
  auto handle = routine.Release();
  if (!handle) return;
  auto e = std::make_unique<RoutineEntry>();
  e->owner = owner;
  e->name = std::string(name);
  e->root = handle;
  e->leaf = handle;
  RoutineEntry& ref = *e;
  // Listed before its first run, so that a StopRoutine called from within the routine already
  // finds it.
  impl_->routines.push_back(std::move(e));
  impl_->Resume(ref);
}

// Stops every routine of the owner with this name, or all of them when `all` is set; the name is
// then ignored.
void Engine::StopRoutine(Component* owner, std::string_view name, bool all) {
  for (auto& e : impl_->routines)
    if (e->owner == owner && (all || e->name == name)) impl_->Stop(*e);
}

int Engine::RoutineCount(const Component* owner, std::string_view name) const {
  return static_cast<int>(std::count_if(impl_->routines.begin(), impl_->routines.end(),
                                        [&](auto& e) { return !e->finished && e->owner == owner && e->name == name; }));
}

void Component::StartRoutine(std::string_view name, Routine routine) {
  Engine::Current().StartRoutine(this, name, std::move(routine));
}
void Component::StopRoutine(std::string_view name) { Engine::Current().StopRoutine(this, name, false); }
void Component::StopAllRoutines() { Engine::Current().StopRoutine(this, {}, true); }
int Component::RoutineCount(std::string_view name) const { return Engine::Current().RoutineCount(this, name); }

// ---------------------------------------------------------------------------------------------------------------
// Random

namespace Random {
int Range(int minInclusive, int maxExclusive) {
  // An empty or reversed range gives the lower bound and takes no number from the generator, so
  // later random values are unaffected.
  if (maxExclusive <= minInclusive) return minInclusive;
  auto span = static_cast<uint32_t>(maxExclusive - minInclusive);
  // The remainder maps the draw into the range: for Range(3, 7) the span is 4, and a draw of 10
  // gives 10 % 4 = 2, so the result is 5.
  return minInclusive + static_cast<int>(Engine::Current().rng()() % span);
}
// A draw of 4294967295 gives exactly 1, so the upper end is included, unlike in the integer Range.
float Value() { return static_cast<float>(Engine::Current().rng()() / 4294967295.0); }
// Scales one Value draw: Range(2, 6) with a value of 0.25 gives 3.
float Range(float min, float max) { return min + (max - min) * Value(); }
}  // namespace Random

}  // namespace k9
