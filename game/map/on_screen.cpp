/*
 * Lets ambient motion run only while its object's rectangle overlaps the screen. Both components
 * pass their ScreenRect to SeenOnScreen frame by frame: one sets the speed of the Animator beside
 * it, the other turns its object itself. Off screen, each keeps its pose and later goes on from
 * there.
 */
#include "game/map/on_screen.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace Tessel::Game::UI {

bool SeenOnScreen(const engine::Rect& r) {
  const engine::Vec2 screen = engine::Canvas::ScreenSize();
  // Negated comparisons, so a NaN size also counts as unknown.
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

void TurnOnScreen::Update() {
  const auto* rect = GetComponent<engine::RectTransform>();
  running_ = rect == nullptr || SeenOnScreen(rect->ScreenRect());
  if (!running_ || !(period > 0.0f)) return;
  turned_ = std::fmod(turned_ + double(degreesPerSecond) * engine::Time::DeltaTime(), double(period));
  float angle = float(turned_);
  // Rounding can reach a full period: with step 0.75 and period 30, -29.9 becomes -30, which fmod
  // takes back to 0.
  if (step > 0.0f) angle = std::fmod(std::round(angle / step) * step, period);
  if (angle == 0.0f) angle = 0.0f;  // no negative zero
  // Frames that stay within one step write nothing, so they cause no new layout.
  if (angle != Object().LocalRotation()) Object().SetLocalRotation(angle);
}

}  // namespace Tessel::Game::UI
