// Frame tasks: C++20 coroutines resumed by the frame loop.
//
//   Task<> Blink(SceneObject* o) {
//     co_await WaitSeconds(0.5);
//     o->SetActive(false);
//   }
//   StartTask(Blink(obj));            // from a component: owned by it
//
// A started task runs at once until its first wait. It belongs to the component
// that started it: it stops when that component's object is deactivated or
// destroyed, and its frame is freed then. `co_await Child()` runs a child task to
// its end inside the same task and yields its result.
//
// Coroutine frames come from per-thread free lists by size (scheduler.cpp), so
// once the game has run a while, starting a task allocates nothing.
//
// Coroutine lambdas must not capture: captures live in the closure, which dies
// before the coroutine does. Pass values as parameters.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "engine/core/time.h"

namespace engine {

class Component;

enum class TaskWait : std::uint8_t { None, NextFrame, Seconds, Until, EndOfFrame };

// The scheduler's record of one started task; shared by all coroutines it awaits.
struct TaskState {
  std::coroutine_handle<> root;
  std::coroutine_handle<> leaf;  // the innermost coroutine, resumed next
  Component* owner = nullptr;
  const std::function<bool()>* until = nullptr;
  Micros deadline = 0;
  std::int64_t fromFrame = 0;
  std::uint32_t generation = 1;
  std::uint32_t slot = 0;
  TaskWait wait = TaskWait::None;
  bool running = false;
  bool done = false;
  bool cancelled = false;
  bool inUse = false;
};

struct TaskHandle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  [[nodiscard]] bool IsNull() const { return generation == 0; }
  bool operator==(const TaskHandle&) const = default;
};

namespace detail {

struct TaskPromiseBase {
  TaskState* state = nullptr;
  std::coroutine_handle<> continuation;
  std::exception_ptr error;

  std::suspend_always initial_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { error = std::current_exception(); }

  static void* operator new(std::size_t size);
  static void operator delete(void* frame, std::size_t size) noexcept;
};

// The frame pool behind TaskPromiseBase's operator new (for tests).
struct FramePoolStats {
  std::size_t cached = 0;    // blocks on this thread's free lists
  std::size_t fromHeap = 0;  // blocks this thread took from the heap, ever
};
[[nodiscard]] FramePoolStats FramePoolStatsOfThisThread();
// Gives this thread's cached blocks back to the heap.
void TrimFramePool();

void FinishRoot(TaskPromiseBase& promise) noexcept;
[[nodiscard]] Micros FrameNow();
[[nodiscard]] std::int64_t FrameIndex();

struct FinalAwaiter {
  bool await_ready() noexcept { return false; }
  template <typename P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
    auto& p = h.promise();
    if (p.continuation) return p.continuation;
    FinishRoot(p);
    return std::noop_coroutine();
  }
  void await_resume() noexcept {}
};

template <typename P>
TaskState& StateOf(std::coroutine_handle<P> h) {
  return *h.promise().state;
}

}  // namespace detail

template <typename T = void>
class [[nodiscard]] Task;

namespace detail {

template <typename T>
struct TaskPromise : TaskPromiseBase {
  std::optional<T> value;
  Task<T> get_return_object() noexcept;
  FinalAwaiter final_suspend() noexcept { return {}; }
  template <typename U>
  void return_value(U&& v) {
    value.emplace(std::forward<U>(v));
  }
};

template <>
struct TaskPromise<void> : TaskPromiseBase {
  Task<void> get_return_object() noexcept;
  FinalAwaiter final_suspend() noexcept { return {}; }
  void return_void() noexcept {}
};

}  // namespace detail

template <typename T>
class [[nodiscard]] Task {
 public:
  using promise_type = detail::TaskPromise<T>;
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : h_(h) {}
  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { Reset(); }

  [[nodiscard]] bool Valid() const { return bool(h_); }
  // Hands the coroutine to the scheduler.
  Handle Release() { return std::exchange(h_, {}); }

  struct Awaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    template <typename P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
      child.promise().state = parent.promise().state;
      child.promise().continuation = parent;
      return child;
    }
    T await_resume() {
      if (child.promise().error) std::rethrow_exception(child.promise().error);
      if constexpr (!std::is_void_v<T>) return std::move(*child.promise().value);
    }
  };
  Awaiter operator co_await() && noexcept { return Awaiter{h_}; }
  Awaiter operator co_await() & noexcept { return Awaiter{h_}; }

 private:
  void Reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

namespace detail {
template <typename T>
Task<T> TaskPromise<T>::get_return_object() noexcept {
  return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}
inline Task<void> TaskPromise<void>::get_return_object() noexcept {
  return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this));
}
}  // namespace detail

// --- awaitables ---------------------------------------------------------------

// Resumes on the first frame at least `seconds` after the frame it was awaited in
// (and never in that same frame).
struct WaitSeconds {
  explicit WaitSeconds(double seconds) : micros(SecondsToMicros(seconds)) {}
  Micros micros;
  bool await_ready() const noexcept { return false; }
  template <typename P>
  void await_suspend(std::coroutine_handle<P> h) const noexcept {
    TaskState& s = detail::StateOf(h);
    s.leaf = h;
    s.wait = TaskWait::Seconds;
    s.deadline = detail::FrameNow() + micros;
    s.fromFrame = detail::FrameIndex();
  }
  void await_resume() const noexcept {}
};

// Resumes in the next frame's task pass.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  template <typename P>
  void await_suspend(std::coroutine_handle<P> h) const noexcept {
    TaskState& s = detail::StateOf(h);
    s.leaf = h;
    s.wait = TaskWait::NextFrame;
    s.fromFrame = detail::FrameIndex();
  }
  void await_resume() const noexcept {}
};

// Resumes after this frame is drawn, before destroyed objects go.
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  template <typename P>
  void await_suspend(std::coroutine_handle<P> h) const noexcept {
    TaskState& s = detail::StateOf(h);
    s.leaf = h;
    s.wait = TaskWait::EndOfFrame;
    s.fromFrame = detail::FrameIndex();
  }
  void await_resume() const noexcept {}
};

// Checks the condition once per frame from the next frame on; resumes when true.
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> condition) : pred(std::move(condition)) {}
  std::function<bool()> pred;
  bool await_ready() const noexcept { return false; }
  template <typename P>
  void await_suspend(std::coroutine_handle<P> h) const noexcept {
    TaskState& s = detail::StateOf(h);
    s.leaf = h;
    s.wait = TaskWait::Until;
    s.until = &pred;
    s.fromFrame = detail::FrameIndex();
  }
  void await_resume() const noexcept {}
};

}  // namespace engine
