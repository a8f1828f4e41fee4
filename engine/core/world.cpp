/*
 * Runs one world: objects live in generation-checked slots, components in three flat lists, and
 * Step drives them once a frame. A step runs queued starts, updates, tasks, tweens, late updates
 * and systems in turn, and only then frees what Destroy queued, loads a pending scene and closes
 * up the lists. Callbacks may create, move or destroy things midway, so loops go by index or over
 * copies, and leaving a list makes a hole instead of shifting entries. Each list carries a
 * runnable byte per entry that must agree with live_ and started_. Code here reaches its world
 * through g_current, so Step, Restart and the destructor set it and put the old value back.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "engine/core/log.h"
#include "engine/core/tween.h"
#include "engine/input/pointer.h"

namespace engine {
namespace {
World* g_current = nullptr;

// Calls `visit` on each of `children` as they are now, walking a copy: the
// callbacks it runs may re-parent them. Small families are copied on the
// stack, since pools switch tiles on and off all the time.
template <typename Visit>
void ForEachOfACopy(const std::vector<SceneObject*>& children, Visit visit) {
  constexpr std::size_t kOnStack = 16;
  const std::size_t n = children.size();
  // 16 children still fit the stack array; a 17th makes the copy go to the heap.
  if (n <= kOnStack) {
    SceneObject* copy[kOnStack];
    std::copy(children.begin(), children.end(), copy);
    for (std::size_t i = 0; i < n; ++i) visit(copy[i]);
    return;
  }
  const std::vector<SceneObject*> copy = children;
  for (SceneObject* child : copy) visit(child);
}
}  // namespace

World::World(std::unique_ptr<FrameClock> clock)
    : clock_(clock ? std::move(clock) : std::make_unique<RealClock>()),
      tweens_(std::make_unique<TweenManager>()),
      pointer_(std::make_unique<Pointer>()) {
  // Kept so the destructor can make the earlier world current again, which relies on worlds ending
  // in the reverse order of their making.
  previous_ = g_current;
  g_current = this;
  slots_.reserve(256);
  for (ComponentList& list : lists_) list.items.reserve(512);
  pendingDestroy_.reserve(64);
  pendingComponentDestroy_.reserve(16);
  startQueue_.reserve(64);
}

World::~World() {
  // Destroy callbacks resolve handles through the current world, so it has to be this one while
  // they run, even if another is current.
  World* const saved = g_current;
  g_current = this;
  // Everything goes, kept objects included; callbacks still see a whole world.
  for (SceneObject* r : std::vector<SceneObject*>(roots_)) {
    if (!r->destroying_) {
      r->destroying_ = true;
      pendingDestroy_.push_back(r);
    }
  }
  ProcessDestroys();
  tasks_.StopAll();
  tweens_->KillAll(false);
  // If another world was current it stays so; if this one was, the world before it takes over.
  g_current = saved == this ? previous_ : saved;
}

// Needs a world to exist. Code that may run without one goes through CurrentOrNull, as
// ObjectHandle::Get does.
World& World::Current() { return *g_current; }
World* World::CurrentOrNull() { return g_current; }
void World::MakeCurrent() { g_current = this; }

// --- objects ---------------------------------------------------------------------

SceneObject* World::CreateObject(std::string name, SceneObject* parent) {
  std::uint32_t index;
  if (!freeSlots_.empty()) {
    // The slot freed last is reused first. Its generation was raised when it was freed, so handles
    // to the former object do not match the new one.
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = std::uint32_t(slots_.size());
    slots_.emplace_back();
  }
  Slot& slot = slots_[index];
  NoteChange(parent);
  slot.object.reset(new SceneObject(*this, std::move(name)));
  SceneObject* o = slot.object.get();
  o->handle_ = {index, slot.generation};
  ++objectCount_;
  // Every object starts as a root, and SetParent then moves it under its parent.
  roots_.push_back(o);
  if (parent) o->SetParent(parent, false);
  return o;
}

// A handle is good only while its generation equals the slot's. With slot 5 at generation 2,
// freeing the object makes it 3, so {5, 2} gives null even after the slot is filled again.
// Generation 0 is the null handle.
SceneObject* World::Resolve(ObjectHandle h) const {
  if (h.generation == 0 || h.index >= slots_.size()) return nullptr;
  const Slot& s = slots_[h.index];
  return s.generation == h.generation ? s.object.get() : nullptr;
}

SceneObject* ObjectHandle::Get() const {
  World* w = World::CurrentOrNull();
  return w ? w->Resolve(*this) : nullptr;
}

// Finds a component by its serial, which Renew leaves alone, so such a reference outlives a
// renewal. A component already marked destroyed gives null although it is still in the object's
// list.
Component* ResolveComponent(ObjectHandle object, std::uint64_t serial) {
  SceneObject* o = object.Get();
  if (!o) return nullptr;
  for (const auto& c : o->Components()) {
    if (c->Serial() == serial) return c->IsDestroyed() ? nullptr : c.get();
  }
  return nullptr;
}

// Only marks and queues: the object still resolves and keeps its components until ProcessDestroys.
// The mark keeps a second call from queuing it twice and hides it from Find.
void World::Destroy(SceneObject* o) {
  if (!o || o->destroying_) return;
  NoteChange(o);
  o->destroying_ = true;
  pendingDestroy_.push_back(o);
}

void World::Destroy(Component* c) {
  if (!c || c->destroyed_) return;
  NoteChange(c->object_);
  pendingComponentDestroy_.push_back(c);
}

SceneObject* World::FindIn(SceneObject* o, std::string_view name, bool byTag) const {
  // An inactive or dying object hides its whole subtree, so the search need not look below it.
  if (!o->activeInHierarchy_ || o->destroying_) return nullptr;
  if ((byTag ? o->tag_ : o->name_) == name) return o;
  for (SceneObject* c : o->children_) {
    if (SceneObject* f = FindIn(c, name, byTag)) return f;
  }
  return nullptr;
}

SceneObject* World::Find(std::string_view name) const {
  // Roots are tried first, so a root wins over a deeper object of the same name under an earlier
  // root. FindWithTag has no such pass and takes the first match in depth-first order.
  for (SceneObject* r : roots_) {
    if (r->activeInHierarchy_ && !r->destroying_ && r->name_ == name) return r;
  }
  for (SceneObject* r : roots_) {
    if (SceneObject* f = FindIn(r, name, false)) return f;
  }
  return nullptr;
}

SceneObject* World::FindWithTag(std::string_view tag) const {
  for (SceneObject* r : roots_) {
    if (SceneObject* f = FindIn(r, tag, true)) return f;
  }
  return nullptr;
}

// --- life cycle --------------------------------------------------------------------

void World::AddTo(ComponentList& list, ListId id, Component* c) {
  // The component remembers its place, so RemoveFrom needs no search. items and runnable must grow
  // together, since one index serves both.
  c->listIndex_[id] = std::uint32_t(list.items.size());
  list.items.push_back(c);
  list.runnable.push_back(c->live_ && c->started_ ? 1 : 0);
}

void World::RemoveFrom(ComponentList& list, ListId id, Component* c) {
  const std::uint32_t i = c->listIndex_[id];
  // After a removal the index is UINT32_MAX, which fails the range test, so removing twice does
  // nothing and counts no second hole.
  if (i >= list.items.size() || list.items[i] != c) return;
  // A hole, not an erase: a pass may be walking this list by index, and shifting the entries would
  // make it skip one.
  list.items[i] = nullptr;
  list.runnable[i] = 0;
  c->listIndex_[id] = UINT32_MAX;
  ++list.holes;
}

void World::Compact(ComponentList& list, ListId id) {
  // The loops step over holes: a long list is closed up only once an eighth of
  // it is holes, not for the few a frame makes (thousands of pooled entries),
  // and then a stretch a frame, so no frame pays for the whole list at once.
  constexpr std::size_t kStretch = 2048;
  if (!list.closing) {
    // With 800 entries, 99 holes give 792 and the list is left alone; the 100th gives 800 and
    // closing begins.
    if (list.holes == 0 || list.holes * 8 < list.items.size()) return;
    list.closing = true;
    list.packed = 0;
    list.cursor = 0;
  }
  // packed and cursor carry over between frames. A list of 5000 takes three: up to 2048, 4096,
  // then 5000. Components added meanwhile go on the end, where the cursor still reaches them.
  const std::size_t end = std::min(list.items.size(), list.cursor + kStretch);
  std::size_t packed = list.packed;
  for (std::size_t i = list.cursor; i < end; ++i) {
    Component* c = list.items[i];
    if (c == nullptr) continue;
    if (i != packed) {
      list.items[packed] = c;
      list.runnable[packed] = list.runnable[i];
      list.items[i] = nullptr;
      list.runnable[i] = 0;
      // Without the new index RemoveFrom would not find the component here, and the list would
      // keep a pointer to it after it is freed.
      c->listIndex_[id] = std::uint32_t(packed);
    }
    ++packed;
  }
  list.packed = packed;
  list.cursor = end;
  if (end < list.items.size()) return;
  // Everything from `packed` on is a hole now.
  list.holes -= list.items.size() - packed;
  // A component removed from the packed front while closing was under way leaves a hole there,
  // which stays counted for a later round.
  list.items.resize(packed);
  list.runnable.resize(packed);
  list.closing = false;
}

// Returns the first index from i with a nonzero byte, or end. From 3 to 20 with only 13 set: bytes
// 3 to 10 are zero, so i becomes 11; the word at 11 is not, and the byte loop stops at 13. That
// loop also covers a tail shorter than eight.
std::size_t World::NextRunnable(const ComponentList& list, std::size_t i, std::size_t end) {
  // Eight bytes at a time over the runs of switched-off ones.
  const std::uint8_t* bytes = list.runnable.data();
  while (i + 8 <= end) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, sizeof word);
    if (word != 0) break;
    i += 8;
  }
  while (i < end && bytes[i] == 0) ++i;
  return i;
}

void World::RefreshRunnable(Component* c) {
  // Has to follow any change of live_ or started_, or the passes would skip the component or look
  // at it for nothing. The All list is left out because its readers test live_ themselves.
  const std::uint8_t runnable = c->live_ && c->started_ ? 1 : 0;
  for (ListId id : {Updating, LateUpdating}) {
    ComponentList& list = lists_[id];
    const std::uint32_t i = c->listIndex_[id];
    if (i < list.items.size() && list.items[i] == c) list.runnable[i] = runnable;
  }
}

void World::ForgetComponent(Component* c) {
  RemoveFrom(lists_[All], All, c);
  RemoveFrom(lists_[Updating], Updating, c);
  RemoveFrom(lists_[LateUpdating], LateUpdating, c);
}

void World::RegisterComponent(Component* c) {
  c->serial_ = nextSerial_++;
  c->order_ = c->serial_;
  NoteChange(c->object_);
  AddTo(lists_[All], All, c);
  AddTo(lists_[Updating], Updating, c);
  AddTo(lists_[LateUpdating], LateUpdating, c);
  // During a build Awake waits for the outermost EndBuild, so it sees the finished tree and not a
  // half-made one.
  if (buildDepth_ > 0) {
    c->pendingAwake_ = true;
    pendingAwake_.push_back(c);
    return;
  }
  // On an inactive object Awake waits until RefreshActive switches the object on.
  if (c->object_->activeInHierarchy_) Awaken(c);
}

void World::Awaken(Component* c) {
  if (c->destroyed_) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    c->Awake();
  }
  // Asked again after Awake, which may itself have disabled the component or switched its object
  // off.
  if (c->enabled_ && c->object_->activeInHierarchy_ && !c->destroyed_) SetLive(c, true);
}

void World::EndBuild() {
  if (--buildDepth_ > 0) return;
  // Awake may build more; those join the queue.
  for (std::size_t i = 0; i < pendingAwake_.size(); ++i) {
    Component* c = pendingAwake_[i];
    // Cleared even when the object is inactive: RefreshActive passes over pending components, so
    // one left marked would not wake on a later activation.
    c->pendingAwake_ = false;
    if (c->object_->activeInHierarchy_) Awaken(c);
  }
  pendingAwake_.clear();
}

void World::SetLive(Component* c, bool live) {
  // Ignoring an unchanged state makes OnEnable and OnDisable strictly alternate.
  if (c->live_ == live) return;
  NoteChange(c->object_);
  c->live_ = live;
  RefreshRunnable(c);
  if (live) {
    // A component switched on, off and on again before its first Start is queued twice; RunStarts
    // skips the second entry because started_ is set by then.
    if (!c->started_) startQueue_.push_back(c);
    c->OnEnable();
  } else {
    c->OnDisable();
  }
}

void World::RefreshActive(SceneObject* o, bool parentActive) {
  const bool active = parentActive && o->activeSelf_;
  // An unchanged object ends the walk. When a parent comes on but a child has activeSelf_ false,
  // the child stays off and nothing below it is visited.
  if (active == o->activeInHierarchy_) return;
  o->activeInHierarchy_ = active;
  if (active) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      // Those still waiting for the end of a build are woken by EndBuild.
      if (c->pendingAwake_ || c->destroyed_) continue;
      Awaken(c);
    }
  } else {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      // Going inactive ends the component's tasks, before OnDisable runs; reactivation does not
      // bring them back.
      tasks_.StopOwnedBy(c);
      SetLive(c, false);
    }
  }
  ForEachOfACopy(o->children_, [this, o, active](SceneObject* child) {
    // An earlier callback may have moved the child elsewhere, and then this object's state no
    // longer governs it.
    if (child->parent_ == o) RefreshActive(child, active);
  });
}

void World::RunStarts() {
  // Start may enable more components; they start in this pass too.
  for (std::size_t i = 0; i < startQueue_.size(); ++i) {
    Component* c = startQueue_[i];
    // One switched off before its turn is dropped from the queue; SetLive queues it again when it
    // comes back on.
    if (c->started_ || c->destroyed_ || !c->live_) continue;
    // Set before Start so a repeated entry is skipped, and so the component gets its first Update
    // in this same frame.
    c->started_ = true;
    RefreshRunnable(c);
    c->Start();
  }
  startQueue_.clear();
}

// --- frame -------------------------------------------------------------------------

void World::AddSystem(WorldSystem* system) {
  if (std::find(systems_.begin(), systems_.end(), system) == systems_.end()) systems_.push_back(system);
}

void World::RemoveSystem(WorldSystem* system) { std::erase(systems_, system); }

void World::Step() {
  World* const saved = g_current;
  g_current = this;
  // While this is set LoadScene only records the name, since loading at once would free objects
  // the passes are still using.
  stepping_ = true;

  // A clock that steps back is held at the last time, so delta_ is never negative.
  const Micros t = std::max(clock_->NextFrameTime(), now_);
  // The first frame has nothing to measure from: readings of 5000000 and then 5016000 give deltas
  // of 0 and 16000.
  delta_ = frame_ < 0 ? 0 : t - now_;
  now_ = t;
  ++frame_;

  pointer_->BeginFrame();
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->EarlyUpdate(*this);

  RunStarts();
  // Indexed loops: components made during the pass join the lists' ends.
  ComponentList& updating = lists_[Updating];
  // Fixed after the starts, so what they created is included, while components made by an Update
  // wait for the next frame.
  const std::size_t count = updating.items.size();
  for (std::size_t i = NextRunnable(updating, 0, count); i < count; i = NextRunnable(updating, i + 1, count)) {
    Component* c = updating.items[i];
    if (c == nullptr || !c->live_ || !c->started_) continue;
    c->Update();
    // The flag is read after the call: a component that has it off by then leaves the list and
    // costs nothing more until Renew puts it back.
    if (!c->updates_) RemoveFrom(updating, Updating, c);
  }
  tasks_.Resume(now_, frame_, false);
  // Before the late updates, so LateUpdate sees this frame's tweened values.
  tweens_->Update(delta_);
  ComponentList& late = lists_[LateUpdating];
  const std::size_t lateCount = late.items.size();
  for (std::size_t i = NextRunnable(late, 0, lateCount); i < lateCount; i = NextRunnable(late, i + 1, lateCount)) {
    Component* c = late.items[i];
    if (c == nullptr || !c->live_ || !c->started_) continue;
    c->LateUpdate();
    if (!c->lateUpdates_) RemoveFrom(late, LateUpdating, c);
  }
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->LateFrame(*this);
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->Render(*this);
  // The second task pass comes after rendering; the first ran between the updates and the tweens.
  tasks_.Resume(now_, frame_, true);
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->EndFrame(*this);

  // Destroys come first so their holes count, and closing up comes last because it moves entries,
  // which must not happen under a running pass.
  ProcessDestroys();
  if (!pendingScene_.empty()) DoLoadScene();
  CompactComponents();

  stepping_ = false;
  g_current = saved;
}

// A sum of counters, to be compared with an earlier reading: a different value means something
// happened in between.
std::uint64_t World::ActivityCount() const { return changes_ + tasks_.EventCount() + tweens_->EventCount(); }

Micros World::TimeToNextEvent() {
  const Micros tasks = tasks_.TimeToNextWake(now_);
  if (tasks == 0) return 0;
  return std::min(tasks, tweens_->TimeToNextEvent());
}

void World::CompactComponents() {
  Compact(lists_[All], All);
  Compact(lists_[Updating], Updating);
  Compact(lists_[LateUpdating], LateUpdating);
}

void World::ProcessDestroys() {
  // Destroy callbacks may destroy more; loop until settled.
  // The lists swap with kept buffers, so a frame that destroys allocates nothing.
  while (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()) {
    std::vector<Component*> comps;
    // comps takes over the kept buffer and swaps it, emptied, for the pending list. Callbacks then
    // queue into that buffer while this loop walks the old entries.
    comps.swap(componentsBeingDestroyed_);
    comps.clear();
    comps.swap(pendingComponentDestroy_);
    for (Component* c : comps) {
      // Read up front because the erase from components_ frees c, and NoteChange still needs the
      // object after that.
      SceneObject* o = c->object_;
      if (c->destroyed_) continue;
      tasks_.StopOwnedBy(c);
      SetLive(c, false);
      // Set before OnDestroy, so handles to the component already give null inside the callback.
      c->destroyed_ = true;
      // A component that never had its Awake gets no OnDestroy either.
      if (c->awoken_) c->OnDestroy();
      ForgetComponent(c);
      // Queued work must not outlive it.
      std::erase(startQueue_, c);
      std::erase(pendingAwake_, c);
      std::erase_if(o->components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
      NoteChange(o);  // gone now: whoever kept a pointer to it looks again
    }
    comps.clear();
    comps.swap(componentsBeingDestroyed_);
    std::vector<SceneObject*> objs;
    objs.swap(objectsBeingDestroyed_);
    objs.clear();
    objs.swap(pendingDestroy_);
    for (SceneObject* o : objs) DestroyNow(o);
    objs.clear();
    objs.swap(objectsBeingDestroyed_);
  }
}

// Runs the callbacks for a whole tree before any of it is freed. All of an object's components are
// disabled before the first OnDestroy, and a parent's callbacks come before its children's.
void World::CallDestroyCallbacks(SceneObject* o) {
  for (std::size_t i = 0; i < o->components_.size(); ++i) {
    Component* c = o->components_[i].get();
    if (c->destroyed_) continue;
    tasks_.StopOwnedBy(c);
    SetLive(c, false);
  }
  for (std::size_t i = 0; i < o->components_.size(); ++i) {
    Component* c = o->components_[i].get();
    if (c->destroyed_) continue;
    c->destroyed_ = true;
    if (c->awoken_) c->OnDestroy();
  }
  ForEachOfACopy(o->children_, [this](SceneObject* child) {
    // Children were not queued themselves; the mark makes a Destroy on one from a callback do
    // nothing.
    child->destroying_ = true;
    CallDestroyCallbacks(child);
  });
}

void World::DestroyNow(SceneObject* o) {
  // An ancestor destroyed earlier in this pass may already have freed it.
  if (Resolve(o->handle_) != o) return;
  CallDestroyCallbacks(o);
  // Looked up after the callbacks, so the object is unlinked from wherever it is now.
  if (o->parent_) {
    o->parent_->DetachChild(o);
    o->parent_ = nullptr;
  } else {
    std::erase(roots_, o);
  }
  FreeTree(o);
}

void World::FreeTree(SceneObject* o) {
  for (SceneObject* child : o->children_) {
    child->parent_ = nullptr;
    FreeTree(child);
  }
  o->children_.clear();
  for (auto& c : o->components_) {
    ForgetComponent(c.get());
    // Drop queued work for it.
    std::erase(startQueue_, c.get());
    std::erase(pendingAwake_, c.get());
    // The callbacks may have queued this component or object again, and the queues hold plain
    // pointers that must not outlast them.
    std::erase(pendingComponentDestroy_, c.get());
  }
  std::erase(pendingDestroy_, o);
  NoteChange(o);  // freed now: whoever kept a pointer to it looks again
  Slot& slot = slots_[o->handle_.index];
  // After 4294967295 the count wraps to 0, which would mean a null handle, so it goes on from 1.
  if (++slot.generation == 0) slot.generation = 1;
  freeSlots_.push_back(o->handle_.index);
  --objectCount_;
  // Destructors of the object and its components run here, when handles to it have already stopped
  // resolving.
  slot.object.reset();
}

// --- scenes ------------------------------------------------------------------------

namespace {
std::map<std::string, SceneBuilder, std::less<>>& SceneRegistry() {
  // Built on first use, so registrations made during static initialisation work in any order. The
  // transparent comparison lets a string_view be looked up without making a string.
  static std::map<std::string, SceneBuilder, std::less<>> r;
  return r;
}
std::map<std::string, TemplateBuilder, std::less<>>& TemplateRegistry() {
  static std::map<std::string, TemplateBuilder, std::less<>> r;
  return r;
}
}  // namespace

// Registering a name again replaces its builder.
void Scenes::Register(std::string name, SceneBuilder builder) { SceneRegistry()[std::move(name)] = std::move(builder); }
bool Scenes::Has(std::string_view name) { return SceneRegistry().find(name) != SceneRegistry().end(); }
const SceneBuilder* Scenes::Get(std::string_view name) {
  auto it = SceneRegistry().find(name);
  return it == SceneRegistry().end() ? nullptr : &it->second;
}

void Templates::Register(std::string path, TemplateBuilder builder) {
  TemplateRegistry()[std::move(path)] = std::move(builder);
}
bool Templates::Has(std::string_view path) { return TemplateRegistry().find(path) != TemplateRegistry().end(); }

SceneObject* Templates::Instantiate(std::string_view path, SceneObject* parent) {
  auto it = TemplateRegistry().find(path);
  if (it == TemplateRegistry().end()) {
    LogError("Unknown template: " + std::string(path));
    return nullptr;
  }
  World& w = World::Current();
  // Holds Awake back until the template is complete. Inside a scene build, or another template's,
  // it waits for that outer one to end.
  World::BuildScope scope(w);
  return it->second(w, parent);
}

// Loads nothing: it waits a frame and reports whether the path is registered. The path is taken by
// value because the coroutine outlives the caller's argument.
Task<bool> LoadTemplateAsync(std::string path) {
  co_await NextFrame();
  co_return Templates::Has(path);
}

void World::LoadScene(std::string name) {
  if (!Scenes::Has(name)) {
    LogError("Unknown scene: " + name);
    return;
  }
  // The last valid request in a frame wins; an unknown name leaves an earlier request standing.
  pendingScene_ = std::move(name);
  if (!stepping_) DoLoadScene();
}

void World::DoLoadScene() {
  std::string name = std::move(pendingScene_);
  // Emptied before anything is built, so a LoadScene made by the new scene's callbacks is kept as
  // a fresh request.
  pendingScene_.clear();
  for (SceneObject* r : std::vector<SceneObject*>(roots_)) {
    // Roots marked keep_ live on with everything below them.
    if (!r->keep_) Destroy(r);
  }
  ProcessDestroys();
  tweens_->RemoveDeadTargets();
  // Set before the build, so an Awake in the new scene already reads the new name.
  sceneName_ = name;
  const SceneBuilder* builder = Scenes::Get(name);
  {
    // The inner block ends the build, and so runs the Awakes, before sceneLoaded is raised.
    BuildScope scope(*this);
    (*builder)(*this);
  }
  sceneLoaded.Raise(sceneName_);
}

// --- runs ----------------------------------------------------------------------------

void World::Restart(std::unique_ptr<FrameClock> clock) {
  World* const saved = g_current;
  g_current = this;
  for (SceneObject* r : std::vector<SceneObject*>(roots_)) {
    const bool isParked =
        std::any_of(parked_.begin(), parked_.end(), [r](const Parked& p) { return p.tree == r->handle_; });
    if (!isParked) Destroy(r);
  }
  ProcessDestroys();
  CompactComponents();
  // Parked components lose nothing by this: SetLive queues an unstarted one again when its tree is
  // switched on.
  startQueue_.clear();
  // A new run's tasks and tweens take slots in the order a new world's would:
  // the order they run and are killed in goes by slot.
  tasks_.Restart();
  tweens_ = std::make_unique<TweenManager>();
  pointer_ = std::make_unique<Pointer>();
  clock_ = clock ? std::move(clock) : std::make_unique<RealClock>();
  now_ = 0;
  delta_ = 0;
  // Makes the next Step count as the first, with a delta of 0 whatever the new clock reads.
  frame_ = -1;
  sceneName_.clear();
  pendingScene_.clear();
  quitRequested_ = false;
  g_current = saved;
}

void World::Park(std::string key, SceneObject* tree) {
  if (tree == nullptr || tree->destroying_) return;
  for (auto it = parked_.begin(); it != parked_.end(); ++it) {
    if (it->key != key) continue;
    // A key holds one tree: another one parked under it is destroyed, while parking the same tree
    // again just renews its entry.
    if (SceneObject* old = Resolve(it->tree); old != nullptr && old != tree) Destroy(old);
    parked_.erase(it);
    break;
  }
  // Switching off first stops the tree's tasks and disables its components while it is still in
  // its old place. As a root with keep_ set it then survives scene loads.
  tree->SetActive(false);
  tree->SetParent(nullptr, false);
  tree->keep_ = true;
  parked_.push_back({std::move(key), tree->handle_});
}

SceneObject* World::Unpark(std::string_view key, SceneObject* parent) {
  for (auto it = parked_.begin(); it != parked_.end(); ++it) {
    if (it->key != key) continue;
    SceneObject* tree = Resolve(it->tree);
    // The entry goes even if its tree has died meanwhile, so the key is free either way.
    parked_.erase(it);
    if (tree == nullptr || tree->destroying_) return nullptr;
    tree->keep_ = false;
    // Parented before it is switched on, so its callbacks see the final place and its active state
    // follows the new parent.
    if (parent != nullptr) tree->SetParent(parent, false);
    tree->SetActive(true);
    return tree;
  }
  return nullptr;
}

void World::CollectForRenew(SceneObject* o, bool withChildren, std::vector<Component*>& out) {
  // Laid out by the interface while it was elsewhere (a reel's tile): not now.
  o->inUi_ = false;
  for (const auto& c : o->components_) {
    if (!c->destroyed_) out.push_back(c.get());
  }
  if (!withChildren) return;
  for (SceneObject* child : o->children_) CollectForRenew(child, true, out);
}

// Makes existing components behave as newly built: they move to the ends of the lists and get
// Start again. Awake and OnEnable are not repeated.
void World::Renew(SceneObject* object, bool withChildren) {
  if (object == nullptr) return;
  std::vector<Component*> renewed;
  CollectForRenew(object, withChildren, renewed);
  // In the order they were made, as a new build would make them.
  std::sort(renewed.begin(), renewed.end(),
            [](const Component* a, const Component* b) { return a->order_ < b->order_; });
  for (Component* c : renewed) {
    ForgetComponent(c);
    AddTo(lists_[All], All, c);
    AddTo(lists_[Updating], Updating, c);
    AddTo(lists_[LateUpdating], LateUpdating, c);
    c->updates_ = true;
    c->lateUpdates_ = true;
    c->started_ = false;
    RefreshRunnable(c);
    // Orders 7, 12 and 9 are sorted to 7, 9, 12 and might become 40, 41, 42, so a later Renew
    // keeps the same sequence.
    c->order_ = nextSerial_++;
    // Those switched off are queued by SetLive once they come on, since started_ is now false.
    if (c->live_) startQueue_.push_back(c);
    NoteChange(c->object_);
  }
}

// --- application -------------------------------------------------------------------

void World::NotifyPause(bool paused) {
  const std::vector<Component*>& all = lists_[All].items;
  // Components made by the callbacks are not told. The list is read by index because such
  // additions may move its storage.
  const std::size_t count = all.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = all[i];
    if (c && c->live_) c->OnApplicationPause(paused);
  }
}

void World::NotifyQuit() {
  const std::vector<Component*>& all = lists_[All].items;
  const std::size_t count = all.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = all[i];
    // Goes to live components whether or not they have had their Start.
    if (c && c->live_) c->OnApplicationQuit();
  }
}

}  // namespace engine
