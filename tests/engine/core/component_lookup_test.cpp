// Component look-up by type id and the frame loop's lists of components that update.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/testing/headless_world.h"

namespace {

using engine::Component;
using engine::SceneObject;

// An interface that is not a component, in second place so its part sits at an offset.
class Clickable {
 public:
  virtual ~Clickable() = default;
  virtual int Clicks() const = 0;
};

class Shape : public Component {
 public:
  int sides = 0;
};
class Square final : public Shape, public Clickable {
 public:
  Square() { sides = 4; }
  int Clicks() const override { return 7; }
};
class Triangle : public Shape {
 public:
  Triangle() { sides = 3; }
};
class Plain : public Component {};

TEST(ComponentLookupTest, BasesInterfacesAndUnrelatedTypesResolveTheSameEveryTime) {
  engine::testing::HeadlessWorld hw;
  SceneObject* a = hw.world().CreateObject("a");
  SceneObject* b = hw.world().CreateObject("b");
  Plain* plain = a->AddComponent<Plain>();
  Square* square = a->AddComponent<Square>();
  Triangle* triangle = b->AddComponent<Triangle>();
  // Twice: the first look-up learns each concrete type, the second reads what it learnt.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    EXPECT_EQ(a->GetComponent<Plain>(), plain);
    EXPECT_EQ(a->GetComponent<Square>(), square);
    EXPECT_EQ(a->GetComponent<Shape>(), static_cast<Shape*>(square));
    EXPECT_EQ(a->GetComponent<Triangle>(), nullptr);
    EXPECT_EQ(b->GetComponent<Shape>(), static_cast<Shape*>(triangle));
    EXPECT_EQ(b->GetComponent<Square>(), nullptr);
    EXPECT_EQ(b->GetComponent<Plain>(), nullptr);
    Clickable* clickable = engine::ComponentCast<Clickable>(square);
    ASSERT_EQ(clickable, static_cast<Clickable*>(square));
    EXPECT_EQ(clickable->Clicks(), 7);
    EXPECT_EQ(engine::ComponentCast<Clickable>(triangle), nullptr);
    EXPECT_EQ(engine::ComponentCast<Clickable>(plain), nullptr);
    EXPECT_EQ(a->GetComponent<Shape>()->sides, 4);
    std::vector<Shape*> shapes;
    a->GetComponentsInChildren(shapes);
    b->GetComponentsInChildren(shapes);
    EXPECT_EQ(shapes, (std::vector<Shape*>{square, triangle}));
  }
  EXPECT_EQ(engine::ComponentCast<Shape>(nullptr), nullptr);
}

std::vector<std::string>* g_calls = nullptr;

class Ticker : public Component {
 public:
  std::string id;

 protected:
  void Update() override { g_calls->push_back(id + ".Update"); }
};
class LateTicker : public Ticker {
 protected:
  void LateUpdate() override { g_calls->push_back(id + ".LateUpdate"); }
};
// Inherits its Update: still called.
class InheritsTicker final : public LateTicker {};
class Quiet final : public Component {};

template <typename T>
T* AddTicker(engine::testing::HeadlessWorld& hw, const std::string& id) {
  T* c = hw.world().CreateObject(id)->AddComponent<T>();
  c->id = id;
  return c;
}

TEST(ComponentLookupTest, TheFrameCallsOnlyComponentsWithUpdatesInCreationOrder) {
  engine::testing::HeadlessWorld hw;
  std::vector<std::string> calls;
  g_calls = &calls;
  hw.world().CreateObject("q1")->AddComponent<Quiet>();
  AddTicker<Ticker>(hw, "a");
  hw.world().CreateObject("q2")->AddComponent<Quiet>();
  LateTicker* b = AddTicker<LateTicker>(hw, "b");
  AddTicker<InheritsTicker>(hw, "c");
  hw.RunFrames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a.Update", "b.Update", "c.Update", "b.LateUpdate", "c.LateUpdate"}));
  // Quiet ones left the lists; the order holds after compaction, destroys and new arrivals.
  calls.clear();
  b->Object().Destroy();
  hw.RunFrames(1);
  AddTicker<Ticker>(hw, "d");
  hw.world().CreateObject("q3")->AddComponent<Quiet>();
  hw.RunFrames(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a.Update", "b.Update", "c.Update", "b.LateUpdate", "c.LateUpdate",
                                             "a.Update", "c.Update", "d.Update", "c.LateUpdate", "a.Update", "c.Update",
                                             "d.Update", "c.LateUpdate"}));
  g_calls = nullptr;
}

}  // namespace
