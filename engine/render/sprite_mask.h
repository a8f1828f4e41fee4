// SpriteMask: a world rectangle around its object that clips the sprites below
// it whose maskInteraction is VisibleInsideMask (the slot machine's reels).
// Uses the object's world position and scale; rotation is ignored.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class SortedRenderer;

class SpriteMask : public Component {
 public:
  Vec2 size{1.0f, 1.0f};  // world units before the object's scale
  Vec2 offset{};          // centre relative to the object, before scale

  // Lower-left corner and size in world units.
  [[nodiscard]] Rect WorldRect() const;

  // The nearest enabled mask on the renderer's object or its ancestors.
  [[nodiscard]] static SpriteMask* For(const SortedRenderer& renderer);
};

}  // namespace engine
