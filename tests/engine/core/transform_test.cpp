/*
 * Checks placement through parents, world placement when an object changes parent, and the order
 * of siblings. Each test builds a small tree in its own headless world, and positions are compared
 * with a tolerance because rotation brings in rounding.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/testing/headless_world.h"

namespace {

using engine::Vec2;

void ExpectNear(Vec2 a, Vec2 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
}

class TransformTest : public ::testing::Test {
 protected:
  engine::testing::HeadlessWorld hw;
  engine::SceneObject* Make(const char* name, engine::SceneObject* parent = nullptr) {
    return hw.world().CreateObject(name, parent);
  }
};

TEST_F(TransformTest, WorldPositionThroughScaledRotatedParent) {
  auto* parent = Make("parent");
  parent->SetLocalPosition({10, 0});
  parent->SetLocalRotation(90);
  parent->SetLocalScale(2);
  auto* child = Make("child", parent);
  child->SetLocalPosition({1, 0});
  // (1, 0) doubled is (2, 0), turned by 90 degrees it is (0, 2), and the parent's offset makes it
  // (10, 2).
  ExpectNear(child->Position(), {10, 2});
  EXPECT_NEAR(child->Rotation(), 90, 1e-4f);
  // The way back: minus the offset (0, 4), turned back (4, 0), halved (2, 0).
  child->SetPosition({10, 4});
  ExpectNear(child->LocalPosition(), {2, 0});
  ExpectNear(parent->InverseTransformPoint(parent->TransformPoint({3, -1})), {3, -1});
}

TEST_F(TransformTest, ReparentKeepsWorldPlacement) {
  auto* a = Make("a");
  a->SetLocalPosition({5, 5});
  a->SetLocalScale(2);
  auto* b = Make("b");
  b->SetLocalPosition({1, 1});
  b->SetParent(a);
  ExpectNear(b->Position(), {1, 1});
  ExpectNear(b->LossyScale(), {1, 1});
  // With false the local values stay as they are and the world placement may jump.
  b->SetParent(nullptr, false);
  ExpectNear(b->Position(), b->LocalPosition());
}

TEST_F(TransformTest, SiblingOrderAndCycles) {
  auto* root = Make("root");
  auto* a = Make("a", root);
  auto* b = Make("b", root);
  auto* c = Make("c", root);
  c->SetAsFirstSibling();
  EXPECT_EQ(root->Children(), (std::vector<engine::SceneObject*>{c, a, b}));
  a->SetAsLastSibling();
  EXPECT_EQ(a->SiblingIndex(), 2);
  // An index past the end is clamped to the last place.
  b->SetSiblingIndex(99);
  EXPECT_EQ(b->SiblingIndex(), 2);
  root->SetParent(a);  // would be a cycle: refused
  EXPECT_EQ(root->Parent(), nullptr);
  EXPECT_TRUE(a->IsChildOf(root));
}

}  // namespace
