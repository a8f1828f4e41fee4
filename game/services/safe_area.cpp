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
  if (r == currentSafeArea_) return;
  currentSafeArea_ = r;

  engine::RectTransform* panel = localCachedRectTransform.Get();
  if (!panel) {
    panel = GetComponent<engine::RectTransform>();
    localCachedRectTransform = panel;
  }
  if (!panel) return;

  const float left = r.x;
  const float bottom = r.y;
  const float right = screenW - r.width - r.x;
  const float topMargin = screenH - r.height - r.y;
  // Each edge moves in by its own margin, so a notch on top insets the top edge.
  // Margins are screen pixels; offsets are canvas units.
  const engine::Canvas* canvas = panel->RootCanvas();
  const float scale = canvas && canvas->ScaleFactor() > 0.0f ? canvas->ScaleFactor() : 1.0f;
  panel->SetOffsetMin(engine::Vec2{left, bottom} / scale);
  panel->SetOffsetMax(engine::Vec2{-right, -topMargin} / scale);
}

}  // namespace Game
