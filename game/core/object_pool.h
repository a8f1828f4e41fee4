// Object pools. Every tile, effect and sound player is taken from a pool and
// returned to it; nothing on the board is destroyed during play.
//
// Lifetime: instances are children of the pool's own object and die with it.
// Holders keep instances by pointer only while they are sure the pool lives (the
// board and its pools share a scene); the pool itself keeps handles, so an
// instance destroyed behind its back is skipped, never dereferenced.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace Tessel::Core {

class ObjectPool;

// Added to every instance a pool makes, so whoever holds one can return it.
class PooledObject : public engine::Component {
 public:
  engine::Ref<ObjectPool> pool;
  // On its pool's stack now: a second return is told in constant time.
  bool onStack = false;
};

class ObjectPool : public engine::Component {
 public:
  // Configured.
  std::string prefab;   // template path the instances are made from
  int initialSize = 0;  // instances made by Initialize

  // Run-time state: the inactive instances, last returned on top.
  std::vector<engine::ObjectHandle> instances;

  // Makes initialSize instances, each inactive and on the stack. The owner calls
  // it once; nothing is made when the component is created.
  void Initialize();
  // Pops an instance, or makes one when the stack is empty (the pool never runs
  // dry), activates it and returns it. nullptr only when the template is unknown.
  engine::SceneObject* GetObject();
  // Deactivates the object and pushes it, unless the stack already holds it.
  void ReturnObject(engine::SceneObject* object);
  // Returns every active instance below the pool's own object.
  void Reset();

  // `holder` may keep up to `count` instances out at once (a new call from the
  // same holder replaces its figure). The pool makes instances now until it
  // holds enough for every holder together (and at least initialSize), so play
  // that stays within what was reserved never makes one: making an instance
  // allocates. It never shrinks.
  void Reserve(const void* holder, int count);
  // What every holder together reserved.
  [[nodiscard]] int ReservedCount() const;

  // Instances made since the component was created (growth shows up here).
  [[nodiscard]] int CreatedCount() const { return created_; }

 private:
  engine::SceneObject* CreateInstance();
  // Deactivates and pushes an instance that is not on the stack yet.
  void Push(engine::SceneObject* object);

  int created_ = 0;
  std::vector<std::pair<const void*, int>> reservations_;
};

// Returns a short-lived effect to its pool once `time` seconds have passed since
// it became active.
class AutoKillPooled : public engine::Component {
 public:
  float time = 2.0f;
  engine::Ref<PooledObject> pooledObject;
  float accumulatedTime = 0.0f;

 protected:
  void OnEnable() override;
  void Update() override;
};

}  // namespace Tessel::Core
