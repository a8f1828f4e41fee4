#include "game/services/safe_area.h"

#include "engine/render/screen.h"
#include "engine/ui/canvas.h"

namespace Game {

void SafeArea::Refresh() {
  const float screenW = float(engine::Screen::Width());
  const float screenH = float(engine::Screen::Height());
  // The screen gives the area with a top-left origin; ours has y up.
  const engine::Rect top = engine::Screen::SafeArea();
  const engine::Rect r{top.x, screenH - top.y - top.height, top.width, top.height};
  engine::RectTransform* panel = localCachedRectTransform.Get();
  if (!panel) {
    panel = GetComponent<engine::RectTransform>();
    localCachedRectTransform = panel;
  }
  // The offsets are canvas units: a canvas that changed its scale (its match set
  // after this was created) needs them again even when the pixels stayed.
  const engine::Canvas* canvas = panel != nullptr ? panel->RootCanvas() : nullptr;
  const float scale = canvas && canvas->ScaleFactor() > 0.0f ? canvas->ScaleFactor() : 1.0f;
  if (r == currentSafeArea_ && scale == appliedScale_) return;
  currentSafeArea_ = r;
  appliedScale_ = scale;
  if (!panel) return;

  const float left = r.x;
  const float bottom = r.y;
  const float right = screenW - r.width - r.x;
  const float topMargin = screenH - r.height - r.y;
  // Each edge moves in by its own margin, so a notch on top insets the top edge.
  // Margins are screen pixels; offsets are canvas units.
  panel->SetOffsetMin(engine::Vec2{left, bottom} / scale);
  panel->SetOffsetMax(engine::Vec2{-right, -topMargin} / scale);
}

}  // namespace Game
