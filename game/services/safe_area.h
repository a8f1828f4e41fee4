// SafeArea: fits its panel to the screen's safe area (the part not covered by
// notches and system bars) and tells other components where that area is.
//
// When created and every frame it reads the screen's safe area; when that changed
// (rotation, resizing) it stores it in CurrentSafeArea and sets the panel's offsets
// from the four margins between the area and the screen edges: the lower-left offset
// to (left margin, bottom margin), the upper-right offset to (-right margin, -top
// margin), in canvas units, so each edge moves in by its own margin. The panel is expected to stretch over its parent
// (anchors (0, 0)-(1, 1)). With equal opposite margins this is the plain inset.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"

namespace Game {

class SafeArea : public engine::Component {
 public:
  // The panel's rectangle, looked up on first use.
  engine::Ref<engine::RectTransform> localCachedRectTransform;

  // Screen pixels with y up: x, y of the lower-left corner, width, height. All zeros
  // until the first refresh. Readers take y as the bottom margin and
  // screen height - height - y as the top margin.
  [[nodiscard]] engine::Rect CurrentSafeArea() const { return currentSafeArea_; }

  // Reads the screen's safe area now and applies it if it changed.
  void Refresh();

 protected:
  void Awake() override { Refresh(); }
  void Update() override { Refresh(); }

 private:
  engine::Rect currentSafeArea_{};
  float appliedScale_ = 0.0f;  // the canvas scale the offsets were set for
};

}  // namespace Game
