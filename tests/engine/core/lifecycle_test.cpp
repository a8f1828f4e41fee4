#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/testing/headless_world.h"

namespace {

using engine::Component;
using engine::SceneObject;

std::vector<std::string>* g_log = nullptr;

void Note(const std::string& s) {
  if (g_log) g_log->push_back(s);
}

class Probe : public Component {
 public:
  std::string id = "p";

 protected:
  void Awake() override { Note(id + ".Awake"); }
  void OnEnable() override { Note(id + ".OnEnable"); }
  void Start() override { Note(id + ".Start"); }
  void Update() override { Note(id + ".Update"); }
  void LateUpdate() override { Note(id + ".LateUpdate"); }
  void OnDisable() override { Note(id + ".OnDisable"); }
  void OnDestroy() override { Note(id + ".OnDestroy"); }
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { g_log = &log; }
  void TearDown() override { g_log = nullptr; }
  std::vector<std::string> TakeLog() { return std::exchange(log, {}); }

  engine::testing::HeadlessWorld hw;
  std::vector<std::string> log;
};

using Steps = std::vector<std::string>;

struct LifecycleCase {
  const char* name;
  // Acts on a fresh object with one probe and returns after the scenario.
  void (*act)(engine::testing::HeadlessWorld&, SceneObject*, Probe*);
  Steps expected;
};

const LifecycleCase kCases[] = {
    {"AddThenOneFrame",
     [](auto& hw, auto*, auto*) { hw.RunFrames(1); },
     {"p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.LateUpdate"}},
    {"StartRunsOnceOverFrames",
     [](auto& hw, auto*, auto*) { hw.RunFrames(2); },
     {"p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.LateUpdate", "p.Update", "p.LateUpdate"}},
    {"DeactivateBeforeFirstFrame",
     [](auto& hw, auto* o, auto*) {
       o->SetActive(false);
       hw.RunFrames(1);
     },
     {"p.Awake", "p.OnEnable", "p.OnDisable"}},
    {"ReactivateDoesNotStartAgain",
     [](auto& hw, auto* o, auto*) {
       hw.RunFrames(1);
       o->SetActive(false);
       o->SetActive(true);
       hw.RunFrames(1);
     },
     {"p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.LateUpdate", "p.OnDisable", "p.OnEnable", "p.Update",
      "p.LateUpdate"}},
    {"DisabledComponentSkipsUpdate",
     [](auto& hw, auto*, auto* p) {
       hw.RunFrames(1);
       p->SetEnabled(false);
       hw.RunFrames(1);
     },
     {"p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.LateUpdate", "p.OnDisable"}},
    {"DestroyIsDeferredToFrameEnd",
     [](auto& hw, auto* o, auto*) {
       hw.RunFrames(1);
       o->Destroy();
       Note("after Destroy");
       hw.RunFrames(1);
     },
     {"p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.LateUpdate", "after Destroy", "p.Update", "p.LateUpdate",
      "p.OnDisable", "p.OnDestroy"}},
    {"DestroyInactiveSkipsOnDisable",
     [](auto& hw, auto* o, auto*) {
       hw.RunFrames(1);
       o->SetActive(false);
       o->Destroy();
       hw.RunFrames(1);
     },
     {"p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.LateUpdate", "p.OnDisable", "p.OnDestroy"}},
};

class LifecycleTable : public LifecycleTest, public ::testing::WithParamInterface<LifecycleCase> {};

TEST_P(LifecycleTable, FollowsOrder) {
  SceneObject* o = hw.world().CreateObject("o");
  auto* p = o->AddComponent<Probe>();
  GetParam().act(hw, o, p);
  EXPECT_EQ(TakeLog(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LifecycleTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, BuildScopeDefersAwakeUntilFieldsAreSet) {
  {
    engine::World::BuildScope scope(hw.world());
    SceneObject* o = hw.world().CreateObject("o");
    auto* p = o->AddComponent<Probe>();
    EXPECT_TRUE(log.empty());
    p->id = "configured";
  }
  EXPECT_EQ(TakeLog(), (Steps{"configured.Awake", "configured.OnEnable"}));
}

TEST_F(LifecycleTest, InactiveObjectAwakesOnFirstActivation) {
  SceneObject* o = hw.world().CreateObject("o");
  o->SetActive(false);
  o->AddComponent<Probe>();
  hw.RunFrames(1);
  EXPECT_TRUE(TakeLog().empty());
  o->SetActive(true);
  hw.RunFrames(1);
  EXPECT_EQ(TakeLog(), (Steps{"p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.LateUpdate"}));
}

// The frame skips switched-off components without reading them (a pool keeps
// thousands): switched back on, or started late, or after a destroy compacts the
// lists, each updates again in its place in creation order.
TEST_F(LifecycleTest, SwitchedOffComponentsKeepTheirPlaceInTheUpdateOrder) {
  std::vector<SceneObject*> objects;
  for (const char* id : {"a", "b", "c", "d"}) {
    objects.push_back(hw.world().CreateObject(id));
    objects.back()->AddComponent<Probe>()->id = id;
  }
  objects[2]->SetActive(false);  // off before its first frame: it has never started
  hw.RunFrames(1);
  objects[1]->SetActive(false);
  hw.RunFrames(1);
  TakeLog();
  objects[1]->SetActive(true);
  objects[2]->SetActive(true);
  objects[0]->Destroy();
  hw.RunFrames(1);
  EXPECT_EQ(TakeLog(),
            (Steps{"b.OnEnable", "c.OnEnable", "c.Start", "a.Update", "b.Update", "c.Update", "d.Update",
                   "a.LateUpdate", "b.LateUpdate", "c.LateUpdate", "d.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
  objects[3]->SetActive(false);
  hw.RunFrames(1);
  EXPECT_EQ(TakeLog(), (Steps{"d.OnDisable", "b.Update", "c.Update", "b.LateUpdate", "c.LateUpdate"}));
}

TEST_F(LifecycleTest, DeactivatingParentDisablesSubtree) {
  SceneObject* parent = hw.world().CreateObject("parent");
  SceneObject* child = hw.world().CreateObject("child", parent);
  SceneObject* grandChild = hw.world().CreateObject("grand", child);
  grandChild->AddComponent<Probe>()->id = "g";
  hw.RunFrames(1);
  TakeLog();
  parent->SetActive(false);
  EXPECT_FALSE(grandChild->ActiveInHierarchy());
  EXPECT_TRUE(grandChild->ActiveSelf());
  hw.RunFrames(1);
  EXPECT_EQ(TakeLog(), (Steps{"g.OnDisable"}));
  // A child that was switched off itself stays off when the parent returns.
  child->SetActive(false);
  parent->SetActive(true);
  EXPECT_FALSE(grandChild->ActiveInHierarchy());
  child->SetActive(true);
  EXPECT_EQ(TakeLog(), (Steps{"g.OnEnable"}));
}

TEST_F(LifecycleTest, DestroyTakesChildrenAndHandlesReadAsGone) {
  SceneObject* parent = hw.world().CreateObject("parent");
  SceneObject* child = hw.world().CreateObject("child", parent);
  auto* probe = child->AddComponent<Probe>();
  const engine::ObjectHandle parentHandle = parent->Handle();
  const engine::ObjectHandle childHandle = child->Handle();
  const engine::Ref<Probe> ref(probe);
  parent->Destroy();
  EXPECT_TRUE(childHandle.Alive()) << "destruction waits for the end of the frame";
  hw.RunFrames(1);
  EXPECT_FALSE(parentHandle.Alive());
  EXPECT_FALSE(childHandle.Alive());
  EXPECT_EQ(ref.Get(), nullptr);
  // A new object reusing the slot does not revive old handles.
  SceneObject* fresh = hw.world().CreateObject("fresh");
  EXPECT_EQ(parentHandle.Get(), nullptr);
  EXPECT_EQ(childHandle.Get(), nullptr);
  EXPECT_TRUE(fresh->Handle().Alive());
}

TEST_F(LifecycleTest, DestroyingAComponentAlone) {
  SceneObject* o = hw.world().CreateObject("o");
  auto* probe = o->AddComponent<Probe>();
  const engine::Ref<Probe> ref(probe);
  hw.RunFrames(1);
  TakeLog();
  hw.world().Destroy(probe);
  hw.RunFrames(1);
  EXPECT_EQ(TakeLog(), (Steps{"p.Update", "p.LateUpdate", "p.OnDisable", "p.OnDestroy"}));
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_EQ(o->GetComponent<Probe>(), nullptr);
  EXPECT_TRUE(o->Handle().Alive());
}

class AddsAndDestroys : public Component {
 protected:
  void Update() override {
    if (done_) return;
    done_ = true;
    auto* probe = Object().AddComponent<Probe>();  // queued to start next frame
    Object().GetWorld().Destroy(probe);            // gone at the end of this one
  }

 private:
  bool done_ = false;
};

TEST_F(LifecycleTest, ComponentEnabledAndDestroyedInOneFrameNeverStarts) {
  hw.world().CreateObject("o")->AddComponent<AddsAndDestroys>();
  hw.RunFrames(3);
  EXPECT_EQ(TakeLog(), (Steps{"p.Awake", "p.OnEnable", "p.OnDisable", "p.OnDestroy"}));
}

class Spawner : public Component {
 protected:
  void Update() override {
    if (spawned_) return;
    spawned_ = true;
    engine::World::BuildScope scope(Object().GetWorld());
    Object().GetWorld().CreateObject("spawned")->AddComponent<Probe>()->id = "s";
  }

 private:
  bool spawned_ = false;
};

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsBeforeItsFirstUpdate) {
  hw.world().CreateObject("spawner")->AddComponent<Spawner>();
  hw.RunFrames(1);
  EXPECT_EQ(TakeLog(), (Steps{"s.Awake", "s.OnEnable"}));
  hw.RunFrames(1);
  EXPECT_EQ(TakeLog(), (Steps{"s.Start", "s.Update", "s.LateUpdate"}));
}

class Builder : public Component {
 public:
  int value = 0;
};

TEST_F(LifecycleTest, SceneLoadReplacesSceneAndKeepsMarkedObjects) {
  engine::Scenes::Register("TestA",
                           [](engine::World& w) { w.CreateObject("a-root")->AddComponent<Builder>()->value = 1; });
  engine::Scenes::Register("TestB",
                           [](engine::World& w) { w.CreateObject("b-root")->AddComponent<Builder>()->value = 2; });
  hw.world().LoadScene("TestA");
  SceneObject* kept = hw.world().CreateObject("kept");
  kept->DontDestroyOnLoad();
  const auto aHandle = hw.world().Find("a-root")->Handle();
  hw.world().LoadScene("TestB");
  EXPECT_EQ(hw.world().ActiveSceneName(), "TestB");
  EXPECT_FALSE(aHandle.Alive());
  ASSERT_NE(hw.world().Find("b-root"), nullptr);
  EXPECT_EQ(hw.world().Find("b-root")->GetComponent<Builder>()->value, 2);
  EXPECT_EQ(hw.world().Find("kept"), kept);
}

TEST_F(LifecycleTest, UnknownSceneAndTemplateAreRefused) {
  hw.world().CreateObject("stays");
  hw.world().LoadScene("NoSuchScene");
  hw.RunFrames(1);
  EXPECT_NE(hw.world().Find("stays"), nullptr);
  EXPECT_EQ(engine::Templates::Instantiate("Popups/NoSuchPopup"), nullptr);
}

TEST_F(LifecycleTest, FindAndComponentQueries) {
  SceneObject* root = hw.world().CreateObject("root");
  SceneObject* panel = hw.world().CreateObject("Panel", root);
  SceneObject* title = hw.world().CreateObject("Title", panel);
  title->SetTag("Tile");
  title->AddComponent<Builder>()->value = 7;
  EXPECT_EQ(root->Find("Panel/Title"), title);
  EXPECT_EQ(root->Find("Panel/Missing"), nullptr);
  EXPECT_EQ(hw.world().Find("Title"), title);
  EXPECT_EQ(hw.world().FindWithTag("Tile"), title);
  EXPECT_EQ(root->GetComponentInChildren<Builder>()->value, 7);
  EXPECT_EQ(title->GetComponentInParent<Builder>()->value, 7);
  EXPECT_EQ(hw.world().FindObjectOfType<Builder>()->value, 7);
  panel->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Builder>(), nullptr);
  EXPECT_NE(root->GetComponentInChildren<Builder>(true), nullptr);
  EXPECT_EQ(hw.world().Find("Title"), nullptr);
}

engine::Task<> WaitLong() { co_await engine::WaitSeconds(100.0); }

// A world played many times (the simulator): a restart leaves only the parked
// trees, and the next run's clock, frames and task slots begin as a new world's.
TEST_F(LifecycleTest, RestartKeepsOnlyParkedTreesAndStartsTheRunAgain) {
  engine::World& w = hw.world();
  SceneObject* scene = w.CreateObject("scene");
  SceneObject* kept = w.CreateObject("kept");
  kept->DontDestroyOnLoad();
  SceneObject* parked = w.CreateObject("parked");
  SceneObject* part = w.CreateObject("part", parked);
  auto* probe = scene->AddComponent<Probe>();
  const engine::TaskHandle oldTask = probe->StartTask(WaitLong());
  hw.RunFor(1.0);
  w.Park("pools", parked);
  EXPECT_FALSE(parked->ActiveSelf());
  EXPECT_EQ(parked->Parent(), nullptr);

  const engine::ObjectHandle sceneHandle = scene->Handle();
  const engine::ObjectHandle keptHandle = kept->Handle();
  hw.Restart(60, 7);
  EXPECT_FALSE(sceneHandle.Alive());
  EXPECT_FALSE(keptHandle.Alive());  // kept across loads, not across runs
  EXPECT_EQ(w.Resolve(parked->Handle()), parked);
  EXPECT_EQ(part->Parent(), parked);
  EXPECT_EQ(w.FrameCount(), -1);
  EXPECT_EQ(w.NowMicros(), 0);
  EXPECT_EQ(w.Tasks().Count(), 0u);

  // The first task of the run takes the first slot; the old handle stays stale.
  auto* host = w.CreateObject("host")->AddComponent<Probe>();
  const engine::TaskHandle newTask = host->StartTask(WaitLong());
  EXPECT_EQ(newTask.index, 0u);
  EXPECT_FALSE(w.Tasks().IsRunning(oldTask));
  EXPECT_TRUE(w.Tasks().IsRunning(newTask));
  hw.RunFrames(1);
  EXPECT_EQ(w.FrameCount(), 0);
  EXPECT_EQ(w.NowMicros(), 0);

  SceneObject* board = w.CreateObject("board");
  EXPECT_EQ(w.Unpark("pools", board), parked);
  EXPECT_TRUE(parked->ActiveSelf());
  EXPECT_EQ(parked->Parent(), board);
  EXPECT_EQ(w.Unpark("pools", board), nullptr);  // lent once
}

// A reused tree renewed where a new one would be built runs in that order:
// after what was made before, before what is made after, started again.
TEST_F(LifecycleTest, RenewedComponentsTakeThePlaceOfNewOnes) {
  engine::World& w = hw.world();
  SceneObject* parked = w.CreateObject("parked");
  parked->AddComponent<Probe>()->id = "reused";
  hw.RunFrames(1);
  w.Park("tree", parked);
  hw.Restart(60, 7);
  TakeLog();

  w.CreateObject("before")->AddComponent<Probe>()->id = "before";
  SceneObject* tree = w.Unpark("tree", nullptr);
  ASSERT_EQ(tree, parked);
  w.Renew(tree, true);
  w.CreateObject("after")->AddComponent<Probe>()->id = "after";
  EXPECT_EQ(TakeLog(), (Steps{"p.Awake", "p.OnEnable", "reused.OnEnable", "p.Awake", "p.OnEnable"}));
  hw.RunFrames(1);
  EXPECT_EQ(TakeLog(), (Steps{"before.Start", "reused.Start", "after.Start", "before.Update", "reused.Update",
                              "after.Update", "before.LateUpdate", "reused.LateUpdate", "after.LateUpdate"}));
}

// --- closing up the component lists over several frames ------------------------------

std::vector<int>* g_order = nullptr;

class Counter : public Component {
 public:
  int id = 0;

 protected:
  void Update() override {
    if (g_order) g_order->push_back(id);
  }
};

// Thousands of holes are closed up a stretch a frame. Meanwhile components come
// and go on both sides of the stretch: every live one still updates once a frame,
// in creation order, and none that left does.
TEST_F(LifecycleTest, ListsClosedUpOverSeveralFramesKeepEveryComponentOnceAndInOrder) {
  std::vector<int> order;
  g_order = &order;
  std::vector<SceneObject*> objects;
  int next = 0;
  auto make = [&] {
    SceneObject* o = hw.world().CreateObject("c");
    o->AddComponent<Counter>()->id = next++;
    objects.push_back(o);
  };
  for (int i = 0; i < 9000; ++i) make();
  hw.RunFrames(1);
  // Two in three go: far more holes than an eighth of the list.
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (i % 3 != 0) {
      objects[i]->Destroy();
      objects[i] = nullptr;
    }
  }
  hw.RunFrames(1);
  for (int frame = 0; frame < 8; ++frame) {
    // One near the front (already closed up), one near the back (not yet), new ones at the end.
    for (std::size_t at : {std::size_t(3 * frame), objects.size() - 1 - 3 * std::size_t(frame)}) {
      if (objects[at] != nullptr) {
        objects[at]->Destroy();
        objects[at] = nullptr;
      }
    }
    make();
    make();
    std::vector<int> expected;
    for (SceneObject* o : objects) {
      if (o != nullptr) expected.push_back(o->GetComponent<Counter>()->id);
    }
    hw.RunFrames(1);  // the destroys happen at its end, and a stretch is closed up
    order.clear();
    hw.RunFrames(1);
    ASSERT_EQ(order, expected) << "frame " << frame;
  }
  g_order = nullptr;
}

}  // namespace
