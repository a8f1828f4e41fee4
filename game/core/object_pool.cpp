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
    Push(instance);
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
  if (auto* pooled = instance->GetComponent<PooledObject>()) pooled->onStack = false;
  instance->SetActive(true);
  return instance;
}

void ObjectPool::ReturnObject(engine::SceneObject* object) {
  if (object == nullptr) return;
  Push(object);
}

void ObjectPool::Push(engine::SceneObject* object) {
  object->SetActive(false);
  auto* pooled = object->GetComponent<PooledObject>();
  if (pooled != nullptr && pooled->pool.Get() == this) {
    if (pooled->onStack) return;
    pooled->onStack = true;
  } else if (std::find(instances.begin(), instances.end(), object->Handle()) != instances.end()) {
    return;  // not one of ours, but pushed before
  }
  instances.push_back(object->Handle());
}

void ObjectPool::Reset() {
  // Returning deactivates, which changes nothing in the child list itself, but
  // a component's OnDisable might: walk a copy.
  const std::vector<engine::SceneObject*> children = Object().Children();
  for (engine::SceneObject* child : children) {
    if (child->ActiveSelf()) ReturnObject(child);
  }
}

void ObjectPool::Reserve(const void* holder, int count) {
  count = std::max(count, 0);
  auto it =
      std::find_if(reservations_.begin(), reservations_.end(), [holder](const auto& r) { return r.first == holder; });
  if (it != reservations_.end()) {
    it->second = count;
  } else {
    reservations_.emplace_back(holder, count);
  }
  const int wanted = std::max(ReservedCount(), initialSize);
  if (created_ >= wanted) return;
  // Room for every instance on the stack at once: returning one never grows it.
  instances.reserve(static_cast<std::size_t>(wanted));
  while (created_ < wanted) {
    engine::SceneObject* instance = CreateInstance();
    if (instance == nullptr) return;
    Push(instance);
  }
}

int ObjectPool::ReservedCount() const {
  int sum = 0;
  for (const auto& r : reservations_) sum += r.second;
  return sum;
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
