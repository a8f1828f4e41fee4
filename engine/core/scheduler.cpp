#include "engine/core/scheduler.h"

#include <algorithm>

#include <new>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TESSEL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TESSEL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define TESSEL_POISON(p, n) ((void)(p), (void)(n))
#define TESSEL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

namespace detail {
namespace {

// Coroutine frames, rounded up to 64 bytes, are kept on one free list per size
// up to 2 KiB; bigger ones come from the heap each time. Per thread, so worlds
// stepped on other threads never share a list; a frame freed on another thread
// than it was made on simply joins that thread's list.
constexpr std::size_t kFrameGrain = 64;
constexpr std::size_t kFrameClasses = 32;
constexpr std::size_t kMaxCachedPerClass = 256;

struct FreeFrame {
  FreeFrame* next;
};

// Trivially destructible, so it is still there while the thread's other
// thread-locals are destroyed (a world torn down then may free frames).
struct FrameLists {
  FreeFrame* heads[kFrameClasses];
  std::size_t counts[kFrameClasses];
  std::size_t fromHeap;
  bool closed;  // the thread is ending: frames go straight back to the heap
};
thread_local FrameLists t_frames{};

void Drain(FrameLists& lists) noexcept {
  for (std::size_t c = 0; c < kFrameClasses; ++c) {
    while (FreeFrame* block = lists.heads[c]) {
      TESSEL_UNPOISON(block, (c + 1) * kFrameGrain);
      lists.heads[c] = block->next;
      ::operator delete(block);
    }
    lists.counts[c] = 0;
  }
}

// Gives the cached frames back when the thread ends, so nothing is left for
// the leak checker.
struct FrameListsCloser {
  bool armed = false;
  ~FrameListsCloser() {
    Drain(t_frames);
    t_frames.closed = true;
  }
};
thread_local FrameListsCloser t_closer;

}  // namespace
}  // namespace detail

void* detail::TaskPromiseBase::operator new(std::size_t size) {
  FrameLists& lists = t_frames;
  const std::size_t c = (size + kFrameGrain - 1) / kFrameGrain - 1;
  if (c < kFrameClasses && !lists.closed) {
    if (FreeFrame* block = lists.heads[c]) {
      TESSEL_UNPOISON(block, (c + 1) * kFrameGrain);
      lists.heads[c] = block->next;
      --lists.counts[c];
      return block;
    }
    ++lists.fromHeap;
    return ::operator new((c + 1) * kFrameGrain);
  }
  ++lists.fromHeap;
  return ::operator new(size);
}

void detail::TaskPromiseBase::operator delete(void* frame, std::size_t size) noexcept {
  if (frame == nullptr) return;
  FrameLists& lists = t_frames;
  const std::size_t c = (size + kFrameGrain - 1) / kFrameGrain - 1;
  if (c >= kFrameClasses || lists.closed || lists.counts[c] >= kMaxCachedPerClass) {
    ::operator delete(frame);
    return;
  }
  t_closer.armed = true;  // registers the closer for this thread
  auto* block = static_cast<FreeFrame*>(frame);
  block->next = lists.heads[c];
  lists.heads[c] = block;
  ++lists.counts[c];
  TESSEL_POISON(block, (c + 1) * kFrameGrain);
}

detail::FramePoolStats detail::FramePoolStatsOfThisThread() {
  FramePoolStats stats;
  for (std::size_t n : t_frames.counts) stats.cached += n;
  stats.fromHeap = t_frames.fromHeap;
  return stats;
}

void detail::TrimFramePool() { Drain(t_frames); }

namespace detail {

void FinishRoot(TaskPromiseBase& promise) noexcept {
  if (promise.error) {
    try {
      std::rethrow_exception(promise.error);
    } catch (const std::exception& e) {
      LogError(std::string("A frame task failed: ") + e.what());
    } catch (...) {
      LogError("A frame task failed with an unknown error.");
    }
    promise.error = nullptr;
  }
  if (promise.state) promise.state->done = true;
}

Micros FrameNow() { return World::Current().NowMicros(); }
std::int64_t FrameIndex() { return World::Current().FrameCount(); }

}  // namespace detail

TaskScheduler::~TaskScheduler() { StopAll(); }

TaskHandle TaskScheduler::Start(Task<> task, Component* owner) {
  auto h = task.Release();
  if (!h) return {};
  ++events_;
  std::uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = std::uint32_t(states_.size());
    states_.push_back(std::make_unique<TaskState>());
  }
  TaskState& s = *states_[index];
  const std::uint32_t generation = s.generation;
  s = TaskState{};
  s.generation = generation;
  s.slot = index;
  s.inUse = true;
  s.root = h;
  s.leaf = h;
  s.owner = owner;
  h.promise().state = &s;
  ++live_;
  if (owner) ++owner->taskCount_;
  const TaskHandle handle{index, generation};

  s.running = true;
  h.resume();
  s.running = false;
  if (s.done || s.cancelled) {
    Free(s);
    return {};
  }
  return handle;
}

void TaskScheduler::Free(TaskState& s) {
  if (!s.inUse) return;
  auto root = s.root;
  if (s.owner) --s.owner->taskCount_;
  s.inUse = false;
  s.root = {};
  s.leaf = {};
  s.owner = nullptr;
  s.until = nullptr;
  ++s.generation;
  if (s.generation == 0) s.generation = 1;
  --live_;
  freeSlots_.push_back(s.slot);
  // Last: destroying the frame runs destructors that may stop other tasks.
  if (root) root.destroy();
}

void TaskScheduler::Stop(TaskHandle handle) {
  if (handle.index >= states_.size()) return;
  TaskState& s = *states_[handle.index];
  if (!s.inUse || s.generation != handle.generation) return;
  if (s.running) {
    s.cancelled = true;
    return;
  }
  Free(s);
}

void TaskScheduler::StopOwnedBy(const Component* owner) {
  if (!owner || owner->taskCount_ == 0) return;
  for (auto& p : states_) {
    TaskState& s = *p;
    if (!s.inUse || s.owner != owner) continue;
    if (s.running) {
      s.cancelled = true;
    } else {
      Free(s);
    }
  }
}

void TaskScheduler::StopAll() {
  for (auto& p : states_) {
    if (p->inUse && !p->running) Free(*p);
  }
}

void TaskScheduler::Restart() {
  StopAll();
  freeSlots_.clear();
  for (std::size_t i = states_.size(); i-- > 0;) {
    if (!states_[i]->inUse) freeSlots_.push_back(std::uint32_t(i));
  }
}

bool TaskScheduler::IsRunning(TaskHandle handle) const {
  if (handle.index >= states_.size()) return false;
  const TaskState& s = *states_[handle.index];
  return s.inUse && s.generation == handle.generation && !s.done && !s.cancelled;
}

Micros TaskScheduler::TimeToNextWake(Micros now) const {
  Micros best = INT64_MAX;
  for (const auto& state : states_) {
    const TaskState& s = *state;
    if (!s.inUse || s.done) continue;
    switch (s.wait) {
      case TaskWait::Seconds: best = std::min(best, std::max<Micros>(s.deadline - now, 0)); break;
      case TaskWait::NextFrame:
      case TaskWait::Until: return 0;
      default: break;
    }
  }
  return best;
}

void TaskScheduler::Resume(Micros now, std::int64_t frame, bool endOfFrame) {
  // Tasks started during this pass run their first part at start; they wait
  // for the next pass.
  const std::size_t count = states_.size();
  for (std::size_t i = 0; i < count; ++i) {
    TaskState& s = *states_[i];
    if (!s.inUse || s.running || s.done) continue;
    bool due = false;
    if (endOfFrame) {
      due = s.wait == TaskWait::EndOfFrame;
    } else {
      switch (s.wait) {
        case TaskWait::NextFrame: due = frame > s.fromFrame; break;
        case TaskWait::Seconds: due = frame > s.fromFrame && now >= s.deadline; break;
        case TaskWait::Until: due = frame > s.fromFrame && s.until && (*s.until)(); break;
        default: break;
      }
    }
    if (!due) continue;
    ++events_;
    s.wait = TaskWait::None;
    s.until = nullptr;
    s.running = true;
    s.leaf.resume();
    s.running = false;
    if (s.done || s.cancelled) Free(s);
  }
}

}  // namespace engine
