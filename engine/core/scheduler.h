// Runs started frame tasks; owned by the World.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/task.h"

namespace engine {

class TaskScheduler {
 public:
  TaskScheduler() = default;
  TaskScheduler(const TaskScheduler&) = delete;
  TaskScheduler& operator=(const TaskScheduler&) = delete;
  ~TaskScheduler();

  // Starts the task at once; it runs until its first wait.
  TaskHandle Start(Task<> task, Component* owner);
  // Stops and frees the task; a task that stops itself ends at its next wait.
  void Stop(TaskHandle handle);
  void StopOwnedBy(const Component* owner);
  void StopAll();
  // Stops every task and hands out slots again from the first, as a new
  // scheduler would (the order tasks resume in goes by slot); handles of the
  // tasks before stay stale.
  void Restart();
  [[nodiscard]] bool IsRunning(TaskHandle handle) const;
  [[nodiscard]] std::size_t Count() const { return live_; }

  // Time from `now` until a waiting task is due (INT64_MAX: none waits; 0: one
  // waits for the next frame or polls a condition every frame).
  [[nodiscard]] Micros TimeToNextWake(Micros now) const;
  // Tasks started or resumed so far.
  [[nodiscard]] std::uint64_t EventCount() const { return events_; }

  // Resumes the tasks whose wait is over. `endOfFrame` selects the end-of-frame pass.
  void Resume(Micros now, std::int64_t frame, bool endOfFrame);

 private:
  void Free(TaskState& s);
  std::vector<std::unique_ptr<TaskState>> states_;
  std::vector<std::uint32_t> freeSlots_;
  std::size_t live_ = 0;
  std::uint64_t events_ = 0;
};

}  // namespace engine
