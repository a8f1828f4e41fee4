// World: owns every scene object, runs the frame, and holds the frame's services
// (clock, tasks, tweens, pointer, systems). One world is current at a time; the
// static helpers (Time, ObjectHandle::Get, Templates) resolve through it.
//
// Frame order (Step):
//   time advances → systems' EarlyUpdate (input, UI routing, network polls)
//   → Start of new components → Update → task pass → tweens → LateUpdate
//   → systems' LateFrame (layout) and Render → end-of-frame tasks
//   → systems' EndFrame (store flush) → deferred destroys → pending scene load.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/scheduler.h"
#include "engine/core/time.h"

namespace engine {

class TweenManager;
class Pointer;

// A service stepped by the frame loop (renderer, UI events, audio, network...).
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  virtual void EarlyUpdate(World&) {}
  virtual void LateFrame(World&) {}
  virtual void Render(World&) {}
  virtual void EndFrame(World&) {}
};

class World {
 public:
  explicit World(std::unique_ptr<FrameClock> clock = nullptr);
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World();

  [[nodiscard]] static World& Current();
  [[nodiscard]] static World* CurrentOrNull();
  void MakeCurrent();

  // --- objects -------------------------------------------------------------------
  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
  void Destroy(SceneObject* object);
  void Destroy(Component* component);
  [[nodiscard]] SceneObject* Resolve(ObjectHandle handle) const;
  [[nodiscard]] const std::vector<SceneObject*>& Roots() const { return roots_; }
  // First active object with this name, searching roots first, then depth first.
  [[nodiscard]] SceneObject* Find(std::string_view name) const;
  [[nodiscard]] SceneObject* FindWithTag(std::string_view tag) const;
  template <typename T>
  [[nodiscard]] T* FindObjectOfType(bool includeInactive = false) const;
  [[nodiscard]] std::size_t ObjectCount() const { return objectCount_; }

  // While a build scope is open, new components wait for Awake/OnEnable until the
  // outermost scope closes, so builders can set fields first.
  class BuildScope {
   public:
    explicit BuildScope(World& w) : w_(w) { ++w_.buildDepth_; }
    ~BuildScope() { w_.EndBuild(); }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

   private:
    World& w_;
  };

  // --- frame ---------------------------------------------------------------------
  void Step();
  [[nodiscard]] Micros NowMicros() const { return now_; }
  [[nodiscard]] Micros DeltaMicros() const { return delta_; }
  [[nodiscard]] std::int64_t FrameCount() const { return frame_; }
  [[nodiscard]] FrameClock& Clock() { return *clock_; }
  [[nodiscard]] TaskScheduler& Tasks() { return tasks_; }
  [[nodiscard]] TweenManager& Tweens() { return *tweens_; }
  [[nodiscard]] Pointer& Input() { return *pointer_; }
  // Frame time until a task or a tween next has something to do (INT64_MAX:
  // nothing waits; 0: something looks every frame). A driver that takes no
  // input meanwhile (the simulator) may skip the frames in between.
  [[nodiscard]] Micros TimeToNextEvent();
  // Counts what changes the course of a frame: objects made, destroyed,
  // switched on or off, components added, tasks started or resumed, tweens made,
  // completed or killed. Unchanged over a frame: that frame was quiet, and a
  // component's Update that reacts to a change has had its frame.
  [[nodiscard]] std::uint64_t ActivityCount() const;
  // Counts changes to the tree: objects made, destroyed, re-parented or
  // re-ordered, components added, enabled or disabled. Layout reads it to tell
  // whether what it laid out last is still the tree.
  [[nodiscard]] std::uint64_t TreeChanges() const { return changes_; }
  // Those of the changes above made at or right under an object the interface
  // lays out (SceneObject::InUi): what the UI layout has to be redone for. Board
  // tiles going in and out of their pools leave it alone.
  [[nodiscard]] std::uint64_t UiTreeChanges() const { return uiChanges_; }

  // Systems are stepped in the order added; the world does not own them.
  void AddSystem(WorldSystem* system);
  void RemoveSystem(WorldSystem* system);

  // --- scenes --------------------------------------------------------------------
  // Replaces the current scene at the end of this frame; kept objects survive.
  void LoadScene(std::string name);
  [[nodiscard]] const std::string& ActiveSceneName() const { return sceneName_; }
  Event<const std::string&> sceneLoaded;

  // --- runs --------------------------------------------------------------------------
  // For a driver that plays many runs in one world (the simulator): what a run
  // builds once and lends to the next runs is parked, everything else goes.
  //
  // Ends the run: destroys every object but the parked trees (kept ones too),
  // drops every task and tween and the pointer's state, and starts `clock` at
  // frame 0, so the next run finds the world as a new one would be, apart from
  // the parked trees. Not while stepping.
  void Restart(std::unique_ptr<FrameClock> clock);
  // Takes `tree` out of the scene (a root, inactive, kept across loads and
  // restarts) to be lent again under `key` (a template path, say). A tree
  // already parked under the key is destroyed.
  void Park(std::string key, SceneObject* tree);
  // The tree parked under `key`, put under `parent` and switched on, or nullptr.
  [[nodiscard]] SceneObject* Unpark(std::string_view key, SceneObject* parent);
  // Gives the components of `object` (and, with `withChildren`, of everything
  // below it) the place of components made now: at the ends of the frame lists,
  // drawn after everything made before, and not yet started, the objects no
  // longer marked as laid out by the interface. Identity (Serial, references)
  // stays. A reused tree renewed where a new one would be built
  // runs in the order that new one would.
  void Renew(SceneObject* object, bool withChildren);

  // --- application ---------------------------------------------------------------
  void NotifyPause(bool paused);
  void NotifyQuit();
  void RequestQuit() { quitRequested_ = true; }
  [[nodiscard]] bool QuitRequested() const { return quitRequested_; }

 private:
  friend class SceneObject;
  friend class Component;

  // Counts a change to the tree at `o` (nullptr: somewhere outside the interface).
  void NoteChange(const SceneObject* o) {
    ++changes_;
    if (o != nullptr && (o->inUi_ || (o->parent_ != nullptr && o->parent_->inUi_))) ++uiChanges_;
  }
  void EndBuild();
  void Awaken(Component* c);
  void RefreshActive(SceneObject* o, bool parentActive);
  void SetLive(Component* c, bool live);
  void RunStarts();
  void ProcessDestroys();
  void DestroyNow(SceneObject* o);
  void CallDestroyCallbacks(SceneObject* o);
  void FreeTree(SceneObject* o);
  void DoLoadScene();
  // Creation-ordered lists of components: every one, those with an Update, those
  // with a LateUpdate. Removal leaves a null, compacted at the end of the frame.
  enum ListId : int { All = 0, Updating = 1, LateUpdating = 2 };
  struct ComponentList {
    std::vector<Component*> items;
    // Beside each item: it is live and started, so the frame calls it. The
    // frame walks these bytes, not the components, past the many that sit
    // switched off (pooled instances waiting for use).
    std::vector<std::uint8_t> runnable;
    std::size_t holes = 0;  // removed entries not yet closed up
    // A close-up in progress, a stretch a frame: entries below `packed` are
    // closed up, those from `packed` to `cursor` are holes, the rest untouched.
    bool closing = false;
    std::size_t packed = 0;
    std::size_t cursor = 0;
  };
  // Writes the component's runnable byte in the lists that hold it.
  void RefreshRunnable(Component* c);
  // The first runnable entry of `list` at or after i, or `end`.
  [[nodiscard]] static std::size_t NextRunnable(const ComponentList& list, std::size_t i, std::size_t end);
  static void AddTo(ComponentList& list, ListId id, Component* c);
  static void RemoveFrom(ComponentList& list, ListId id, Component* c);
  static void Compact(ComponentList& list, ListId id);
  void ForgetComponent(Component* c);
  void CompactComponents();
  void RegisterComponent(Component* c);
  SceneObject* FindIn(SceneObject* o, std::string_view name, bool byTag) const;
  void CollectForRenew(SceneObject* o, bool withChildren, std::vector<Component*>& out);

  struct Slot {
    std::unique_ptr<SceneObject> object;
    std::uint32_t generation = 1;
  };

  std::unique_ptr<FrameClock> clock_;
  TaskScheduler tasks_;
  std::unique_ptr<TweenManager> tweens_;
  std::unique_ptr<Pointer> pointer_;
  std::vector<WorldSystem*> systems_;
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> freeSlots_;
  std::vector<SceneObject*> roots_;
  ComponentList lists_[3];
  std::vector<Component*> pendingAwake_;
  std::vector<SceneObject*> pendingDestroy_;
  std::vector<Component*> pendingComponentDestroy_;
  // Buffers the destroy pass swaps with (a nested pass finds them empty and
  // simply allocates its own).
  std::vector<SceneObject*> objectsBeingDestroyed_;
  std::vector<Component*> componentsBeingDestroyed_;
  std::vector<Component*> startQueue_;
  std::size_t objectCount_ = 0;
  std::uint64_t changes_ = 0;
  std::uint64_t uiChanges_ = 0;
  std::uint64_t nextSerial_ = 1;
  std::string sceneName_;
  std::string pendingScene_;
  struct Parked {
    std::string key;
    ObjectHandle tree;
  };
  std::vector<Parked> parked_;
  Micros now_ = 0;
  Micros delta_ = 0;
  std::int64_t frame_ = -1;
  int buildDepth_ = 0;
  bool quitRequested_ = false;
  bool stepping_ = false;
  World* previous_ = nullptr;
};

template <typename T>
T* World::FindObjectOfType(bool includeInactive) const {
  for (SceneObject* r : roots_) {
    if (auto* t = r->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

// Scenes and templates are built by code registered under a name or resource path.
using SceneBuilder = std::function<void(World&)>;
using TemplateBuilder = std::function<SceneObject*(World&, SceneObject* parent)>;

class Scenes {
 public:
  static void Register(std::string name, SceneBuilder builder);
  [[nodiscard]] static bool Has(std::string_view name);
  [[nodiscard]] static const SceneBuilder* Get(std::string_view name);
};

class Templates {
 public:
  static void Register(std::string path, TemplateBuilder builder);
  [[nodiscard]] static bool Has(std::string_view path);
  // Builds an instance under `parent` (nullptr: a root). Unknown paths log an
  // error and give nullptr.
  static SceneObject* Instantiate(std::string_view path, SceneObject* parent = nullptr);
};

// Awaitable template load that completes on a later frame, as a real asset load
// would: `bool ok = co_await LoadTemplateAsync("Popups/WinPopup");` tells whether
// the template is known; instantiate it afterwards.
Task<bool> LoadTemplateAsync(std::string path);

}  // namespace engine
