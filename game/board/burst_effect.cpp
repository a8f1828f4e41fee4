/*
 * Scales and fades an object from the moment it is enabled. OnEnable rewinds the clock, so a
 * reused object starts again at startScale.
 */
#include "game/board/burst_effect.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/render/sprite_renderer.h"

namespace Tessel::Game::Common {

void BurstEffect::OnEnable() {
  elapsed_ = 0.0f;
  Apply();
}

void BurstEffect::Update() {
  elapsed_ += engine::Time::DeltaTime();
  Apply();
}

void BurstEffect::Apply() {
  // A duration of zero or less shows the end state at once instead of dividing by it.
  const float t = duration > 0.0f ? std::clamp(elapsed_ / duration, 0.0f, 1.0f) : 1.0f;
  // Ease out: fast at first, settling as it fades.
  const float eased = 1.0f - (1.0f - t) * (1.0f - t);
  // With the default values at half time, t is 0.5 and eased 0.75, so the scale is 1.125 and the
  // alpha 0.5.
  Object().SetLocalScale(engine::Lerp(startScale, endScale, eased));
  if (fadeOut) {
    if (auto* sprite = GetComponent<engine::SpriteRenderer>()) sprite->color.a = 1.0f - t;
  }
}

}  // namespace Tessel::Game::Common
