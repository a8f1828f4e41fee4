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
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/task.h"

namespace engine {

class SceneObject;
class World;
class Component;

// Component look-up without dynamic_cast: every component carries a dense id of
// its concrete type (given by AddComponent), and each queried type T keeps, per
// concrete id, the offset from the Component to its T part, found once by a
// dynamic_cast and read back after that.
namespace component_detail {
[[nodiscard]] std::uint32_t NewTypeId();
template <typename T>
[[nodiscard]] std::uint32_t TypeIdOf() {
  static const std::uint32_t id = NewTypeId();
  return id;
}
inline constexpr std::int32_t kUnknown = INT32_MIN;
inline constexpr std::int32_t kNotA = INT32_MIN + 1;
template <typename T>
[[nodiscard]] std::vector<std::int32_t>& Offsets() {
  static std::vector<std::int32_t> offsets;
  return offsets;
}
}  // namespace component_detail

// `c` as a T (any base or interface of its concrete type), or nullptr.
template <typename T>
[[nodiscard]] T* ComponentCast(Component* c);

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  [[nodiscard]] SceneObject& Object() const { return *object_; }
  [[nodiscard]] ObjectHandle ObjectRef() const;
  [[nodiscard]] std::uint64_t Serial() const { return serial_; }
  // When it was made, or renewed by World::Renew: ties in draw order go by it.
  [[nodiscard]] std::uint64_t CreationOrder() const { return order_; }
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
  // The frame loop calls only components that override these: the base versions
  // take the component off the loop's list, so an override never calls them.
  virtual void Update() { updates_ = false; }
  virtual void LateUpdate() { lateUpdates_ = false; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class SceneObject;
  friend class World;
  friend class TaskScheduler;
  template <typename T>
  friend T* ComponentCast(Component* c);

  SceneObject* object_ = nullptr;
  std::uint32_t typeId_ = 0;  // 0: not known, look-ups cast every time
  // Where the world's frame lists hold it (all, Update, LateUpdate), so removal is O(1).
  std::uint32_t listIndex_[3] = {UINT32_MAX, UINT32_MAX, UINT32_MAX};
  std::uint64_t serial_ = 0;
  std::uint64_t order_ = 0;
  std::uint32_t taskCount_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;  // OnEnable ran and OnDisable has not
  bool destroyed_ = false;
  bool pendingAwake_ = false;
  bool updates_ = true;
  bool lateUpdates_ = true;
};

template <typename T>
T* ComponentCast(Component* c) {
  using namespace component_detail;
  if (c == nullptr) return nullptr;
  const std::uint32_t id = c->typeId_;
  if (id == 0) return dynamic_cast<T*>(c);
  std::vector<std::int32_t>& offsets = Offsets<T>();
  if (id < offsets.size()) {
    const std::int32_t offset = offsets[id];
    if (offset == kNotA) return nullptr;
    if (offset != kUnknown) return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + offset);
  } else {
    offsets.resize(id + 1, kUnknown);
  }
  // The offset of a base inside an object depends on its concrete type alone.
  T* t = dynamic_cast<T*>(c);
  offsets[id] =
      t == nullptr ? kNotA : std::int32_t(reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c));
  return t;
}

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
