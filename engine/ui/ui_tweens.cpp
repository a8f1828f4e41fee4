/*
 * Builds tweens from a getter and setter pair over one UI field, each closure looking its
 * component up again through a Ref; a null target yields an empty handle.
 */
#include "engine/ui/ui_tweens.h"

#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace engine {

TweenHandle UiTweens::AnchoredMove(RectTransform* target, Vec2 to, float duration) {
  if (!target) return {};
  Ref<RectTransform> ref(target);
  return Tweens::Vector(
      target->ObjectRef(), [ref] { return ref ? ref.Get()->anchoredPosition : Vec2{}; },
      [ref](Vec2 v) {
        if (RectTransform* rt = ref.Get()) rt->anchoredPosition = v;
      },
      to, duration);
}

TweenHandle UiTweens::Fill(Image* target, float to, float duration) {
  if (!target) return {};
  Ref<Image> ref(target);
  return Tweens::Float(
      target->ObjectRef(), [ref] { return ref ? ref.Get()->fillAmount : 0.0f; },
      [ref](float v) {
        if (Image* i = ref.Get()) i->fillAmount = v;
      },
      to, duration);
}

}  // namespace engine
