#include "game/core/object_pool.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace Tessel::Core {

void ObjectPool::Initialize() {
  instances.reserve(instances.size() + static_cast<std::size_t>(std::max(initialSize, 0)));
  for (int i = 0; i < initialSize; ++i) {
    engine::SceneObject* instance = CreateInstance();
    if (instance == nullptr) return;
    instance->SetActive(false);
    instances.push_back(instance->Handle());
  }
}

engine::SceneObject* ObjectPool::GetObject() {
  engine::SceneObject* instance = nullptr;
  while (instance == nullptr && !instances.empty()) {
    instance = instances.back().Get();  // a destroyed instance is dropped
    instances.pop_back();
  }
  if (instance == nullptr) instance = CreateInstance();
  if (instance == nullptr) return nullptr;
  instance->SetActive(true);
  return instance;
}

void ObjectPool::ReturnObject(engine::SceneObject* object) {
  if (object == nullptr) return;
  object->SetActive(false);
  if (!OnStack(object->Handle())) instances.push_back(object->Handle());
}

void ObjectPool::Reset() {
  // Returning deactivates, which changes nothing in the child list itself, but
  // a component's OnDisable might: walk a copy.
  const std::vector<engine::SceneObject*> children = Object().Children();
  for (engine::SceneObject* child : children) {
    if (child->ActiveSelf()) ReturnObject(child);
  }
}

engine::SceneObject* ObjectPool::CreateInstance() {
  engine::SceneObject* instance = engine::Templates::Instantiate(prefab, &Object());
  if (instance == nullptr) {
    engine::LogError("ObjectPool " + Object().Name() + ": cannot make an instance of \"" + prefab + "\"");
    return nullptr;
  }
  if (instance->Parent() != &Object()) instance->SetParent(&Object(), false);
  instance->AddComponent<PooledObject>()->pool = this;
  ++created_;
  return instance;
}

bool ObjectPool::OnStack(engine::ObjectHandle handle) const {
  return std::find(instances.begin(), instances.end(), handle) != instances.end();
}

void AutoKillPooled::OnEnable() {
  accumulatedTime = 0.0f;
  // Looked up once it is there: a pool's first activation of a new instance
  // comes before the pool adds its PooledObject.
  if (!pooledObject) pooledObject = GetComponent<PooledObject>();
}

void AutoKillPooled::Update() {
  accumulatedTime += engine::Time::DeltaTime();
  if (accumulatedTime < time) return;
  if (!pooledObject) pooledObject = GetComponent<PooledObject>();
  PooledObject* pooled = pooledObject.Get();
  ObjectPool* pool = pooled != nullptr ? pooled->pool.Get() : nullptr;
  if (pool != nullptr) {
    pool->ReturnObject(&Object());
  } else {
    Object().SetActive(false);  // not pooled: just hide it
  }
}

}  // namespace Tessel::Core
