#include "game/map/on_screen.h"

#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace Tessel::Game::UI {

bool SeenOnScreen(const engine::Rect& r) {
  const engine::Vec2 screen = engine::Canvas::ScreenSize();
  if (!(screen.x > 0.0f) || !(screen.y > 0.0f)) return true;
  return r.x < screen.x && r.y < screen.y && r.x + r.width > 0.0f && r.y + r.height > 0.0f;
}

void OnScreenAnimator::OnEnable() {
  // Shown again (a new current level, a label's glow): decide before the first frame.
  Follow();
}

void OnScreenAnimator::LateUpdate() { Follow(); }

void OnScreenAnimator::Follow() {
  if (!animator_) animator_ = GetComponent<engine::Animator>();
  engine::Animator* animator = animator_.Get();
  const auto* rect = GetComponent<engine::RectTransform>();
  if (animator == nullptr || rect == nullptr) return;
  running_ = SeenOnScreen(rect->ScreenRect());
  animator->speed = running_ ? speed : 0.0f;
}

}  // namespace Tessel::Game::UI
