#include "engine/core/object.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {
namespace {

Vec2 Rotate(Vec2 v, float degrees) {
  if (degrees == 0.0f) return v;
  const float r = degrees * kPi / 180.0f;
  const float c = std::cos(r);
  const float s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace

SceneObject::SceneObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  world_->NoteChange(this);
  world_->RefreshActive(this, parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::Destroy() { world_->Destroy(this); }

void SceneObject::DontDestroyOnLoad() {
  if (parent_) SetParent(nullptr, true);
  keep_ = true;
}

Vec2 SceneObject::Position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void SceneObject::SetPosition(Vec2 world) { localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world; }

float SceneObject::Rotation() const { return parent_ ? parent_->Rotation() + localRotation_ : localRotation_; }

void SceneObject::SetRotation(float worldDegrees) {
  localRotation_ = parent_ ? worldDegrees - parent_->Rotation() : worldDegrees;
}

Vec2 SceneObject::LossyScale() const { return parent_ ? Vec2::Scale(parent_->LossyScale(), localScale_) : localScale_; }

Vec2 SceneObject::TransformPoint(Vec2 local) const {
  const Vec2 p = Rotate(Vec2::Scale(local, localScale_), localRotation_) + localPosition_;
  return parent_ ? parent_->TransformPoint(p) : p;
}

Vec2 SceneObject::InverseTransformPoint(Vec2 world) const {
  const Vec2 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  const Vec2 r = Rotate(p - localPosition_, -localRotation_);
  return {localScale_.x != 0.0f ? r.x / localScale_.x : 0.0f, localScale_.y != 0.0f ? r.y / localScale_.y : 0.0f};
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this) return;
  if (parent && parent->IsChildOf(this)) return;  // would make a cycle
  world_->NoteChange(this);
  if (parent != nullptr && parent->inUi_) ++world_->uiChanges_;
  const Vec2 worldPos = Position();
  const float worldRot = Rotation();
  const Vec2 worldScale = LossyScale();

  if (parent_) {
    parent_->DetachChild(this);
  } else {
    std::erase(world_->roots_, this);
  }
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
    keep_ = false;
  } else {
    world_->roots_.push_back(this);
  }
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    const Vec2 ps = parent_ ? parent_->LossyScale() : Vec2{1, 1};
    localScale_ = {ps.x != 0 ? worldScale.x / ps.x : worldScale.x, ps.y != 0 ? worldScale.y / ps.y : worldScale.y};
  }
  world_->RefreshActive(this, parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::DetachChild(SceneObject* child) { std::erase(children_, child); }

int SceneObject::SiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : world_->roots_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? 0 : int(it - list.begin());
}

void SceneObject::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : world_->roots_;
  world_->NoteChange(this);
  std::erase(list, this);
  const int clamped = std::clamp(index, 0, int(list.size()));
  list.insert(list.begin() + clamped, this);
}

SceneObject* SceneObject::Find(std::string_view path) const {
  const SceneObject* cur = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (SceneObject* c : cur->children_) {
      if (c->name_ == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return cur == this ? nullptr : const_cast<SceneObject*>(cur);
}

bool SceneObject::IsChildOf(const SceneObject* ancestor) const {
  for (const SceneObject* o = parent_; o; o = o->parent_) {
    if (o == ancestor) return true;
  }
  return false;
}

bool SceneObject::HasComponentSerial(std::uint64_t serial) const {
  for (const auto& c : components_) {
    if (c->serial_ == serial) return !c->destroyed_;
  }
  return false;
}

Component* SceneObject::AttachComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->object_ = this;
  components_.push_back(std::move(c));
  world_->RegisterComponent(raw);
  return raw;
}

// --- Component ---------------------------------------------------------------------

std::uint32_t component_detail::NewTypeId() {
  static std::uint32_t next = 0;
  return ++next;
}

ObjectHandle Component::ObjectRef() const { return object_->Handle(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  World& w = object_->GetWorld();
  if (enabled) {
    if (object_->ActiveInHierarchy() && !pendingAwake_) w.Awaken(this);
  } else {
    w.SetLive(this, false);
  }
}

TaskHandle Component::StartTask(Task<> task) {
  if (!object_->ActiveInHierarchy() || destroyed_) {
    LogWarning("A task was not started because '" + object_->Name() + "' is inactive.");
    return {};
  }
  return object_->GetWorld().Tasks().Start(std::move(task), this);
}

void Component::StopTask(TaskHandle handle) { object_->GetWorld().Tasks().Stop(handle); }
void Component::StopAllTasks() { object_->GetWorld().Tasks().StopOwnedBy(this); }
bool Component::IsTaskRunning(TaskHandle handle) const { return object_->GetWorld().Tasks().IsRunning(handle); }

}  // namespace engine
