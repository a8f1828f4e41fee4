// Object pools. Every tile, effect and sound player is taken from a pool and
// returned to it; nothing on the board is destroyed during play.
//
// Reuse between plays (the simulator): ParkPools takes a scene's pools out of
// it with every instance reclaimed as it was made, and InstantiatePools lends
// them to the next scene instead of building them again.
//
// Lifetime: instances are children of the pool's own object and die with it.
// Holders keep instances by pointer only while they are sure the pool lives (the
// board and its pools share a scene); the pool itself keeps handles, so an
// instance destroyed behind its back is skipped, never dereferenced.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace Tessel::Core {

class ObjectPool;

// Added to every instance a pool makes, so whoever holds one can return it.
class PooledObject : public engine::Component {
 public:
  engine::Ref<ObjectPool> pool;
  // On its pool's stack now: a second return is told in constant time.
  bool onStack = false;
  // Taken from the pool since it was made or reclaimed.
  bool handedOut = false;
};

class ObjectPool : public engine::Component {
 public:
  // Configured.
  std::string prefab;   // template path the instances are made from
  int initialSize = 0;  // instances made by Initialize

  // Run-time state: the inactive instances, last returned on top.
  std::vector<engine::ObjectHandle> instances;

  // Makes initialSize instances, each inactive and on the stack. The owner calls
  // it once; nothing is made when the component is created. After Reclaim the
  // instances kept are renewed in their places instead of made again.
  void Initialize();
  // Ends the pool's use by one scene: every instance that is still as its
  // template made it, apart from what the pool restores (parent, place among
  // its siblings, transform, tag, active and enabled flags, sprites' look and
  // sorting), is taken back inactive for the next Initialize; the others
  // (grown beyond initialSize, or given other components) are destroyed and
  // made again when needed, as a new pool would.
  void Reclaim();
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
  // allocates. It never shrinks; Reclaim keeps reserved instances as it keeps
  // the first initialSize.
  void Reserve(const void* holder, int count);
  // Off: Reserve records the figures but makes nothing, and pools grow in play.
  // For headless runs of many plays, where allocation-free frames buy nothing.
  static void SetReserving(bool on) { reserving_ = on; }
  // What every holder together reserved.
  [[nodiscard]] int ReservedCount() const;

  // Instances made since the component was created (growth shows up here).
  [[nodiscard]] int CreatedCount() const { return created_; }

 private:
  static inline bool reserving_ = true;
  engine::SceneObject* CreateInstance();
  // The instance of made_[slot]: the one kept there from the last scene,
  // renewed, or a new one recorded there; then on the stack.
  bool FillSlot(std::size_t slot);
  // Deactivates and pushes an instance that is not on the stack yet.
  void Push(engine::SceneObject* object);

  // What an instance was when made, object by object in tree order.
  struct SpriteState {
    std::string sprite;
    std::string sortingLayerName;
    engine::Color color;
    engine::Vec2 size;
    int sortingOrder = 0;
    int maskInteraction = 0;
    bool flipX = false;
    bool flipY = false;
  };
  struct NodeState {
    engine::Vec2 position;
    float rotation = 0.0f;
    engine::Vec2 scale;
    bool active = true;
    std::string tag;
    std::size_t children = 0;
    std::vector<bool> enabled;  // per component, in order
    std::vector<SpriteState> sprites;
  };
  struct Made {
    engine::ObjectHandle object;
    std::vector<NodeState> nodes;
  };
  static void Capture(engine::SceneObject& object, std::vector<NodeState>& out);
  [[nodiscard]] static bool Restore(engine::SceneObject& object, const std::vector<NodeState>& nodes);

  int created_ = 0;
  // The first initialSize instances and the reserved ones, in the order made.
  std::vector<Made> made_;
  // How many of made_ Reclaim kept for the next scene's Initialize and Reserve.
  std::size_t kept_ = 0;
  std::vector<std::pair<const void*, int>> reservations_;
};

// Takes the pool set `tree` (an object whose children carry ObjectPools) out
// of its scene with every pool reclaimed, parked in its world under `key`.
void ParkPools(engine::SceneObject* tree, std::string key);
// The pool set parked under `path`, lent to `parent` where a new one would be
// built, or else a new one instantiated from the template `path`.
engine::SceneObject* InstantiatePools(std::string_view path, engine::SceneObject* parent);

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
