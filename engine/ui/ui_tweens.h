// Tweens of UI values. Fades of images, texts and canvas groups use Tweens::Fade
// (they are AlphaTargets); scales use Tweens::Scale on the object.
#pragma once

#include "engine/core/tween.h"

namespace engine {

class Image;
class RectTransform;

class UiTweens {
 public:
  // anchoredPosition to `to`; ends silently when the rectangle goes.
  static TweenHandle AnchoredMove(RectTransform* target, Vec2 to, float duration);
  // An image's fillAmount to `to`, for progress bars.
  static TweenHandle Fill(Image* target, float to, float duration);
};

}  // namespace engine
