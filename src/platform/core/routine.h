// Routines: C++20 coroutines run by the engine's frame loop (step 5 of the frame).
//
//   Routine Blink() { co_await WaitSeconds{0.5f}; ...; }      // game time: stands still at time scale 0
//   co_await WaitRealSeconds{1.0f};                           // real time
//   co_await NextFrame{};                                     // the next frame
//   co_await WaitUntil{[&] { return done; }};                 // until a condition holds (checked once a frame)
//   int n = co_await Count();                                 // a child routine (Task<int>), run to its end
//
// A routine is started by Component::StartRoutine, runs at once up to its first wait, and belongs to the
// component that started it: stopping by name, deactivating the object or destroying it ends the routine and
// destroys its frame (its locals, any child routine it awaits). Each wait resumes no earlier than the next frame.
// Task<T> values are move-only; a Task that is never started or awaited is simply destroyed.
#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace k9 {

struct RoutineEntry;

namespace detail {

enum class WaitKind { None, GameSeconds, RealSeconds, NextFrame, Until };

// Records the wait of the routine being resumed now; called from the awaiters below.
void SetCurrentWait(std::coroutine_handle<> leaf, WaitKind kind, double seconds);
// Records a wait that ends in the first frame (step 5) in which `condition` returns true.
void SetCurrentWaitUntil(std::coroutine_handle<> leaf, std::function<bool()> condition);
// The exception of a routine that escaped; logged and the routine ends.
void ReportRoutineException(const std::exception_ptr& error);

struct PromiseBase {
  std::coroutine_handle<> continuation;
  std::exception_ptr error;

  std::suspend_always initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      auto next = h.promise().continuation;
      return next ? next : std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void unhandled_exception() { error = std::current_exception(); }
};

template <class T>
struct Promise;

}  // namespace detail

template <class T = void>
class [[nodiscard]] Task {
 public:
  using promise_type = detail::Promise<T>;
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : handle_(h) {}
  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Task() { Reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }

  // Awaiting a child: the child runs at once, the parent resumes when the child ends and reads its result.
  auto operator co_await() && noexcept;
  auto operator co_await() & noexcept;

  // For the scheduler: hands the coroutine over.
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

using Routine = Task<void>;

namespace detail {

template <class T>
struct Promise : PromiseBase {
  std::optional<T> value;
  Task<T> get_return_object() { return Task<T>(std::coroutine_handle<Promise>::from_promise(*this)); }
  template <class U>
  void return_value(U&& v) {
    value.emplace(std::forward<U>(v));
  }
};

template <>
struct Promise<void> : PromiseBase {
  Task<void> get_return_object() { return Task<void>(std::coroutine_handle<Promise>::from_promise(*this)); }
  void return_void() {}
};

template <class T>
struct ChildAwaiter {
  std::coroutine_handle<Promise<T>> child;
  bool await_ready() const noexcept { return !child || child.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
    child.promise().continuation = parent;
    return child;
  }
  T await_resume() {
    if (!child) {
      if constexpr (std::is_void_v<T>)
        return;
      else
        return T{};
    }
    if (child.promise().error) std::rethrow_exception(child.promise().error);
    if constexpr (!std::is_void_v<T>) return std::move(*child.promise().value);
  }
};

}  // namespace detail

template <class T>
auto Task<T>::operator co_await() && noexcept {
  return detail::ChildAwaiter<T>{handle_};
}
template <class T>
auto Task<T>::operator co_await() & noexcept {
  return detail::ChildAwaiter<T>{handle_};
}

// Waits `seconds` of game time (scaled; stands still while the time scale is 0).
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const {
    detail::SetCurrentWait(h, detail::WaitKind::GameSeconds, seconds);
  }
  void await_resume() const noexcept {}
};

// Waits `seconds` of real time (goes on while the game is paused).
struct WaitRealSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const {
    detail::SetCurrentWait(h, detail::WaitKind::RealSeconds, seconds);
  }
  void await_resume() const noexcept {}
};

// Waits until the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const { detail::SetCurrentWait(h, detail::WaitKind::NextFrame, 0); }
  void await_resume() const noexcept {}
};

// Waits until `condition` returns true; it is checked once a frame at the routines' step, first in the next
// frame. For results that other code hands over (an HTTP transfer's callback sets a flag the condition reads).
// Keep the awaiter in a named local when the condition captures owning values (a shared_ptr): g++ 12 can
// destroy captures of a temporary lambda inside a co_await expression too early.
// (A constructor rather than an aggregate: g++ 12 mishandles braced aggregate temporaries in co_await.)
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) { detail::SetCurrentWaitUntil(h, std::move(condition)); }
  void await_resume() const noexcept {}
};

}  // namespace k9
