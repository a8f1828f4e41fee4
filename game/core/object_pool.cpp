#include "game/core/object_pool.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/sorting.h"
#include "engine/render/sprite_renderer.h"

namespace Tessel::Core {
namespace {

// A handle as one number: equal exactly when the handles are.
std::uint64_t HandleKey(engine::ObjectHandle handle) { return (std::uint64_t(handle.index) << 32) | handle.generation; }

}  // namespace

void ObjectPool::Initialize() {
  instances.reserve(instances.size() + static_cast<std::size_t>(std::max(initialSize, 0)));
  for (int i = 0; i < initialSize; ++i) {
    if (!FillSlot(static_cast<std::size_t>(created_))) return;
  }
}

bool ObjectPool::FillSlot(std::size_t slot) {
  engine::SceneObject* instance = slot < kept_ && slot < made_.size() ? made_[slot].object.Get() : nullptr;
  if (instance != nullptr) {
    // Kept from the last scene: it takes the place a new instance would.
    Object().GetWorld().Renew(instance, true);
    ++created_;
  } else {
    instance = CreateInstance();
    if (instance == nullptr) return false;
    instance->SetActive(false);
    if (slot < kept_) instance->SetSiblingIndex(static_cast<int>(slot));
    if (made_.size() <= slot) made_.resize(slot + 1);
    made_[slot].object = instance->Handle();
    made_[slot].nodes.clear();
    Capture(*instance, made_[slot].nodes);
  }
  Push(instance);
  return true;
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
  if (!reserving_) return;
  const int wanted = std::max(ReservedCount(), initialSize);
  // Room for every instance on the stack at once: returning one never grows it.
  instances.reserve(static_cast<std::size_t>(wanted));
  while (created_ < wanted) {
    if (!FillSlot(static_cast<std::size_t>(created_))) return;
  }
}

int ObjectPool::ReservedCount() const {
  int sum = 0;
  for (const auto& r : reservations_) sum += r.second;
  return sum;
}

void ObjectPool::Reclaim() {
  instances.clear();
  // Grown instances go: a new pool makes them when needed, in play. Looked up
  // by handle in a set: a pool holds thousands, a search each would be quadratic.
  std::unordered_set<std::uint64_t> made;
  made.reserve(made_.size());
  for (const Made& m : made_) made.insert(HandleKey(m.object));
  const std::vector<engine::SceneObject*> children = Object().Children();
  for (engine::SceneObject* child : children) {
    const bool kept = made.count(HandleKey(child->Handle())) != 0;
    if (!kept && child->GetComponent<PooledObject>() != nullptr) child->Destroy();
  }
  created_ = 0;  // as a new pool's; Initialize and Reserve count the instances they hand out again
  int place = 0;
  for (Made& m : made_) {
    engine::SceneObject* instance = m.object.Get();
    if (instance == nullptr || instance->IsDestroying()) {
      m.object = {};
      continue;
    }
    if (instance->Parent() != &Object()) instance->SetParent(&Object(), false);
    instance->SetActive(false);
    auto* pooled = instance->GetComponent<PooledObject>();
    const bool used = pooled == nullptr || pooled->handedOut;
    if (pooled != nullptr) {
      pooled->onStack = false;
      pooled->handedOut = false;
    }
    // One never handed out is as it was made (a reserve holds thousands).
    if (used && !Restore(*instance, m.nodes)) {
      instance->Destroy();
      m.object = {};
      continue;
    }
    // Moving a child is linear in its siblings: only one out of place moves.
    if (Object().GetChild(static_cast<std::size_t>(place)) != instance) instance->SetSiblingIndex(place);
    ++place;
  }
  // A slot whose instance went is made again in its place; the next scene's
  // holders reserve anew.
  kept_ = made_.size();
  reservations_.clear();
}

void ObjectPool::Capture(engine::SceneObject& object, std::vector<NodeState>& out) {
  NodeState& node = out.emplace_back();
  node.position = object.LocalPosition();
  node.rotation = object.LocalRotation();
  node.scale = object.LocalScale();
  node.active = object.ActiveSelf();
  node.tag = object.Tag();
  node.children = object.ChildCount();
  for (const auto& c : object.Components()) {
    node.enabled.push_back(c->Enabled());
    if (auto* sorted = engine::ComponentCast<engine::SortedRenderer>(c.get())) {
      SpriteState& look = node.sprites.emplace_back();
      look.sortingLayerName = sorted->sortingLayerName;
      look.sortingOrder = sorted->sortingOrder;
      look.maskInteraction = static_cast<int>(sorted->maskInteraction);
      if (auto* sprite = engine::ComponentCast<engine::SpriteRenderer>(c.get())) {
        look.sprite = sprite->sprite;
        look.color = sprite->color;
        look.size = sprite->size;
        look.flipX = sprite->flipX;
        look.flipY = sprite->flipY;
      }
    }
  }
  // Copied: capturing a child adds to `out`.
  const std::vector<engine::SceneObject*> children = object.Children();
  for (engine::SceneObject* child : children) Capture(*child, out);
}

bool ObjectPool::Restore(engine::SceneObject& root, const std::vector<NodeState>& nodes) {
  std::size_t next = 0;
  // Pre-order, as captured; false at the first object that is not as it was made.
  const auto restore = [&nodes, &next](auto& self, engine::SceneObject& o) -> bool {
    if (next >= nodes.size()) return false;
    const NodeState& node = nodes[next++];
    if (o.ChildCount() != node.children || o.Components().size() != node.enabled.size()) return false;
    o.SetLocalPosition(node.position);
    o.SetLocalRotation(node.rotation);
    o.SetLocalScale(node.scale);
    if (o.Tag() != node.tag) o.SetTag(node.tag);
    std::size_t look = 0;
    for (std::size_t i = 0; i < node.enabled.size(); ++i) {
      engine::Component* c = o.Components()[i].get();
      if (c->IsDestroyed()) return false;
      c->SetEnabled(node.enabled[i]);
      auto* sorted = engine::ComponentCast<engine::SortedRenderer>(c);
      if (sorted == nullptr) continue;
      if (look >= node.sprites.size()) return false;
      const SpriteState& s = node.sprites[look++];
      sorted->sortingLayerName = s.sortingLayerName;
      sorted->sortingOrder = s.sortingOrder;
      sorted->maskInteraction = static_cast<engine::SpriteMaskInteraction>(s.maskInteraction);
      if (auto* sprite = engine::ComponentCast<engine::SpriteRenderer>(c)) {
        sprite->sprite = s.sprite;
        sprite->color = s.color;
        sprite->size = s.size;
        sprite->flipX = s.flipX;
        sprite->flipY = s.flipY;
      }
    }
    if (look != node.sprites.size()) return false;
    for (engine::SceneObject* child : o.Children()) {
      if (!self(self, *child)) return false;
    }
    o.SetActive(node.active);
    return true;
  };
  return restore(restore, root) && next == nodes.size();
}

engine::SceneObject* ObjectPool::GetObject() {
  engine::SceneObject* instance = nullptr;
  while (instance == nullptr && !instances.empty()) {
    instance = instances.back().Get();  // a destroyed instance is dropped
    instances.pop_back();
  }
  if (instance == nullptr) instance = CreateInstance();
  if (instance == nullptr) return nullptr;
  if (auto* pooled = instance->GetComponent<PooledObject>()) {
    pooled->onStack = false;
    pooled->handedOut = true;
  }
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

void ParkPools(engine::SceneObject* tree, std::string key) {
  if (tree == nullptr) return;
  for (engine::SceneObject* child : tree->Children()) {
    if (auto* pool = child->GetComponent<ObjectPool>()) pool->Reclaim();
  }
  tree->GetWorld().Park(std::move(key), tree);
}

engine::SceneObject* InstantiatePools(std::string_view path, engine::SceneObject* parent) {
  engine::World& world = engine::World::Current();
  engine::SceneObject* tree = world.Unpark(path, parent);
  if (tree == nullptr) return engine::Templates::Instantiate(path, parent);
  // Where the template would build them: the set, then its pools; their
  // instances are renewed when each pool is initialised.
  world.Renew(tree, false);
  for (engine::SceneObject* child : tree->Children()) world.Renew(child, false);
  return tree;
}

}  // namespace Tessel::Core
