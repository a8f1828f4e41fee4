// Handles to scene objects and components that may be destroyed. A handle is an
// index plus a generation; a stale handle resolves to nullptr, never to a dangling
// pointer.
#pragma once

#include <cstdint>

namespace engine {

class SceneObject;
class Component;

struct ObjectHandle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0 is the null handle

  // The object, or nullptr once it has been destroyed.
  [[nodiscard]] SceneObject* Get() const;
  [[nodiscard]] bool Alive() const { return Get() != nullptr; }
  [[nodiscard]] bool IsNull() const { return generation == 0; }
  explicit operator bool() const { return Alive(); }
  bool operator==(const ObjectHandle&) const = default;
};

// Resolves a component through its object's handle and the component's serial
// number, so a component destroyed on its own also reads as gone.
[[nodiscard]] Component* ResolveComponent(ObjectHandle object, std::uint64_t serial);

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(T* component);  // NOLINT: implicit, like assigning a pointer

  [[nodiscard]] T* Get() const { return ptr_ && ResolveComponent(object_, serial_) ? ptr_ : nullptr; }
  [[nodiscard]] bool Alive() const { return Get() != nullptr; }
  explicit operator bool() const { return Alive(); }
  T* operator->() const { return Get(); }
  [[nodiscard]] ObjectHandle Object() const { return object_; }
  bool operator==(const Ref& o) const { return ptr_ == o.ptr_ && serial_ == o.serial_; }

 private:
  ObjectHandle object_{};
  std::uint64_t serial_ = 0;
  T* ptr_ = nullptr;
};

}  // namespace engine
