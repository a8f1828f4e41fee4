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
  [[nodiscard]] bool IsRunning(TaskHandle handle) const;
  [[nodiscard]] std::size_t Count() const { return live_; }

  // Resumes the tasks whose wait is over. `endOfFrame` selects the end-of-frame pass.
  void Resume(Micros now, std::int64_t frame, bool endOfFrame);

 private:
  void Free(TaskState& s);
  std::vector<std::unique_ptr<TaskState>> states_;
  std::vector<std::uint32_t> freeSlots_;
  std::size_t live_ = 0;
};

}  // namespace engine
