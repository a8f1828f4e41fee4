#include "engine/core/scheduler.h"

#include <string>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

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

bool TaskScheduler::IsRunning(TaskHandle handle) const {
  if (handle.index >= states_.size()) return false;
  const TaskState& s = *states_[handle.index];
  return s.inUse && s.generation == handle.generation && !s.done && !s.cancelled;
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
    s.wait = TaskWait::None;
    s.until = nullptr;
    s.running = true;
    s.leaf.resume();
    s.running = false;
    if (s.done || s.cancelled) Free(s);
  }
}

}  // namespace engine
