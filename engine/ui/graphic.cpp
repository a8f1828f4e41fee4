/*
 * Works out the colour a graphic is drawn with, and marks the object's component cache stale when
 * the graphic is enabled or disabled.
 */
#include "engine/ui/graphic.h"

#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void Graphic::OnEnable() { RectTransform::MarkAttachedStale(Object()); }
void Graphic::OnDisable() { RectTransform::MarkAttachedStale(Object()); }

RectTransform* Graphic::GetRectTransform() const { return Object().GetComponent<RectTransform>(); }

// Only alpha is clamped to 0..1.
Color Graphic::FinalColor(float groupAlpha) const {
  return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, Clamp01(color.a * tint_.a * groupAlpha)};
}

}  // namespace engine
