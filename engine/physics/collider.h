// 2D box colliders and point queries. A query returns the collider under a world
// point whose object draws on top (SceneObject::drawOrderKey), so touching a stack
// of tiles picks the visible one.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class BoxCollider2D : public Component {
 public:
  Vec2 size{1.0f, 1.0f};
  Vec2 offset{};

  [[nodiscard]] bool ContainsPoint(Vec2 world) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Physics2D;
  std::uint64_t enableOrder_ = 0;
};

class Physics2D {
 public:
  // The topmost enabled collider containing the point, or nullptr.
  [[nodiscard]] static BoxCollider2D* OverlapPoint(Vec2 world);
  // A zero-length ray at a point: the same as OverlapPoint.
  [[nodiscard]] static BoxCollider2D* Raycast(Vec2 origin, Vec2 direction = {}, float distance = 0.0f);
  // Every enabled collider containing the point, topmost first.
  static void OverlapPointAll(Vec2 world, std::vector<BoxCollider2D*>& out);
};

}  // namespace engine
