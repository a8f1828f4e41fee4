// SceneObject: a named node with a 2D transform that owns its components.
//
// Lifetime: objects are created and owned by the World. Destroy() is deferred to the
// end of the frame; until then the object and its components stay valid. Hold objects
// that may die through ObjectHandle, components through Ref<T>.
//
// Transform: local position, rotation (degrees, counter-clockwise) and scale relative
// to the parent; world values are derived through the parent chain.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {

class Component;
class World;

class SceneObject {
 public:
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject();

  // --- identity -----------------------------------------------------------------
  [[nodiscard]] const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  [[nodiscard]] const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  [[nodiscard]] bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  [[nodiscard]] ObjectHandle Handle() const { return handle_; }
  [[nodiscard]] World& GetWorld() const { return *world_; }

  // --- activation ---------------------------------------------------------------
  [[nodiscard]] bool ActiveSelf() const { return activeSelf_; }
  [[nodiscard]] bool ActiveInHierarchy() const { return activeInHierarchy_; }
  // Deactivating disables every component below and stops their tasks.
  void SetActive(bool active);
  // True once Destroy was called (the object is still there until the frame ends).
  [[nodiscard]] bool IsDestroying() const { return destroying_; }
  void Destroy();
  // Kept across scene loads (roots only; a child is kept with its root).
  void DontDestroyOnLoad();
  [[nodiscard]] bool KeptAcrossLoads() const { return keep_; }
  // The interface's layout marks every object it lays out: a change to the
  // tree at or right under such an object counts in World::UiTreeChanges.
  void MarkInUi() { inUi_ = true; }
  [[nodiscard]] bool InUi() const { return inUi_; }

  // --- transform ----------------------------------------------------------------
  [[nodiscard]] Vec2 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vec2 p) { localPosition_ = p; }
  [[nodiscard]] float LocalRotation() const { return localRotation_; }
  void SetLocalRotation(float degrees) { localRotation_ = degrees; }
  [[nodiscard]] Vec2 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec2 s) { localScale_ = s; }
  void SetLocalScale(float s) { localScale_ = {s, s}; }

  [[nodiscard]] Vec2 Position() const;
  void SetPosition(Vec2 world);
  [[nodiscard]] float Rotation() const;
  void SetRotation(float worldDegrees);
  [[nodiscard]] Vec2 LossyScale() const;
  [[nodiscard]] Vec2 TransformPoint(Vec2 local) const;
  [[nodiscard]] Vec2 InverseTransformPoint(Vec2 world) const;

  // --- hierarchy ----------------------------------------------------------------
  [[nodiscard]] SceneObject* Parent() const { return parent_; }
  // Re-parents (nullptr makes it a root). With worldPositionStays the object keeps
  // its world position, rotation and scale.
  void SetParent(SceneObject* parent, bool worldPositionStays = true);
  [[nodiscard]] const std::vector<SceneObject*>& Children() const { return children_; }
  [[nodiscard]] std::size_t ChildCount() const { return children_.size(); }
  [[nodiscard]] SceneObject* GetChild(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  [[nodiscard]] int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  // Child by name, or a path of names "Panel/Title"; nullptr when absent.
  [[nodiscard]] SceneObject* Find(std::string_view path) const;
  [[nodiscard]] bool IsChildOf(const SceneObject* ancestor) const;

  // --- components ---------------------------------------------------------------
  template <typename T, typename... Args>
  T* AddComponent(Args&&... args);
  template <typename T>
  [[nodiscard]] T* GetComponent() const;
  template <typename T>
  [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  template <typename T>
  [[nodiscard]] T* GetComponentInParent() const;
  [[nodiscard]] const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
  [[nodiscard]] bool HasComponentSerial(std::uint64_t serial) const;

  // Set by renderers so point queries can pick the topmost collider.
  std::int64_t drawOrderKey = 0;

 private:
  friend class World;
  SceneObject(World& world, std::string name);
  Component* AttachComponent(std::unique_ptr<Component> c);
  void DetachChild(SceneObject* child);

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  ObjectHandle handle_{};
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec2 localPosition_{};
  float localRotation_ = 0.0f;
  Vec2 localScale_{1.0f, 1.0f};
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroying_ = false;
  bool keep_ = false;
  bool inUi_ = false;
};

}  // namespace engine

#include "engine/core/component.h"

namespace engine {

template <typename T, typename... Args>
T* SceneObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "T must derive from Component");
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = c.get();
  static_cast<Component*>(raw)->typeId_ = component_detail::TypeIdOf<T>();
  AttachComponent(std::move(c));
  return raw;
}

template <typename T>
T* SceneObject::GetComponent() const {
  for (const auto& c : components_) {
    if (c->destroyed_) continue;
    if (auto* t = ComponentCast<T>(c.get())) return t;
  }
  return nullptr;
}

template <typename T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (SceneObject* child : children_) {
    if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <typename T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  for (const auto& c : components_) {
    if (c->destroyed_) continue;
    if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
  }
  for (SceneObject* child : children_) child->GetComponentsInChildren<T>(out, includeInactive);
}

template <typename T>
T* SceneObject::GetComponentInParent() const {
  for (const SceneObject* o = this; o; o = o->parent_) {
    if (auto* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

}  // namespace engine
