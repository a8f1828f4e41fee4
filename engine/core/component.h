// Component: behaviour attached to a SceneObject.
//
// Life cycle: created → Awake → OnEnable → Start (once, before its first Update)
// → Update / LateUpdate every frame → OnDisable → OnDestroy.
// Awake and OnEnable run when the object is first active in the hierarchy; inside a
// template or scene builder they wait until the builder has set every field.
// Deactivating an object disables its subtree and stops the tasks its components
// started. A component is owned by its object and dies with it.
#pragma once

#include <cstdint>

#include "engine/core/handle.h"
#include "engine/core/task.h"

namespace engine {

class SceneObject;
class World;

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  [[nodiscard]] SceneObject& Object() const { return *object_; }
  [[nodiscard]] ObjectHandle ObjectRef() const;
  [[nodiscard]] std::uint64_t Serial() const { return serial_; }
  [[nodiscard]] bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  [[nodiscard]] bool IsActiveAndEnabled() const { return live_; }
  [[nodiscard]] bool IsDestroyed() const { return destroyed_; }

  template <typename T>
  [[nodiscard]] T* GetComponent() const;

  // Starts a frame task owned by this component (see task.h). Refused with a log
  // line when the object is inactive.
  TaskHandle StartTask(Task<> task);
  void StopTask(TaskHandle handle);
  void StopAllTasks();
  [[nodiscard]] bool IsTaskRunning(TaskHandle handle) const;

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class SceneObject;
  friend class World;
  friend class TaskScheduler;

  SceneObject* object_ = nullptr;
  std::uint64_t serial_ = 0;
  std::uint32_t taskCount_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;  // OnEnable ran and OnDisable has not
  bool destroyed_ = false;
  bool pendingAwake_ = false;
};

template <typename T>
Ref<T>::Ref(T* component) {
  if (!component) return;
  ptr_ = component;
  serial_ = component->Serial();
  object_ = component->ObjectRef();
}

}  // namespace engine

#include "engine/core/object.h"

namespace engine {
template <typename T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}
}  // namespace engine
