/*
 * Stacks the active children that have a rect downward from the top edge, rewriting their anchors
 * and positions on every call but leaving their sizes alone.
 */
#include "game/map/vertical_stack.h"

#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

namespace Tessel::Game::UI {

void VerticalStack::Arrange() {
  float y = -paddingTop;
  for (engine::SceneObject* child : Object().Children()) {
    if (!child->ActiveSelf() || child->IsDestroying()) continue;
    auto* rt = child->GetComponent<engine::RectTransform>();
    if (rt == nullptr) continue;
    rt->anchorMin = rt->anchorMax = {0.5f, 1.0f};
    const float height = rt->sizeDelta.y;
    // The child's top edge at y, whatever its pivot.
    rt->anchoredPosition = {0.0f, y - height * (1.0f - rt->pivot.y)};
    // Skipped children never reach this line, so they leave no gap.
    y -= height + spacing;
  }
}

}  // namespace Tessel::Game::UI
