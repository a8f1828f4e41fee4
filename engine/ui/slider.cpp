/*
 * Turns presses and drags along a slide area into a value kept within limits. Screen points go
 * through UpdateDrag to a fraction of the area's width, then through SetNormalizedValue to Set,
 * which cleans and stores the value, moves the fill and handle anchors and raises the event.
 * OnPointerDown sets grabOffset_, which later drags depend on.
 */
#include "engine/ui/slider.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

namespace engine {

float Slider::Clean(float v) const {
  const float lo = std::fmin(minValue, maxValue);
  const float hi = std::fmax(minValue, maxValue);
  if (!std::isfinite(v)) v = lo;
  v = std::fmin(std::fmax(v, lo), hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
  const float c = Clean(v);
  const bool changed = c != value_;
  value_ = c;
  // Runs even for an unchanged value, since the limits or the rects may have changed. Coming
  // before the event, it lets listeners find the anchors up to date.
  UpdateVisuals();
  if (changed && notify) onValueChanged.Raise(value_);
}

float Slider::NormalizedValue() const {
  if (maxValue == minValue) return 0.0f;
  return Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float n) { SetValue(Lerp(minValue, maxValue, Clamp01(n))); }

// Fits the starting value to the limits without an event: 0 with limits of 5 to 10 becomes 5.
void Slider::OnEnable() { Set(value_, false); }

void Slider::UpdateVisuals() {
  const float n = NormalizedValue();
  if (RectTransform* f = fillRect.Get()) {
    f->anchorMin.x = 0.0f;
    f->anchorMax.x = n;
  }
  if (RectTransform* h = handleRect.Get()) {
    h->anchorMin.x = n;
    h->anchorMax.x = n;
  }
}

RectTransform* Slider::SlideArea() const {
  if (RectTransform* h = handleRect.Get()) {
    if (SceneObject* p = h->Object().Parent()) {
      if (auto* rt = p->GetComponent<RectTransform>()) return rt;
    }
  }
  if (RectTransform* f = fillRect.Get()) {
    if (SceneObject* p = f->Object().Parent()) {
      if (auto* rt = p->GetComponent<RectTransform>()) return rt;
    }
  }
  return GetComponent<RectTransform>();
}

void Slider::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (!IsInteractable()) return;
  grabOffset_ = 0.0f;
  RectTransform* area = SlideArea();
  RectTransform* handle = handleRect.Get();
  Vec2 local, centre;
  // Grabbing the handle keeps it under the finger instead of jumping its centre there.
  if (area && handle && handle->ContainsScreenPoint(e.position) && area->ScreenToLocal(e.position, local) &&
      area->ScreenToLocal(handle->ScreenRect().Center(), centre)) {
    // With the handle's centre at 120 and the press at 110 the offset is 10, and UpdateDrag adds
    // it to the points that follow.
    grabOffset_ = centre.x - local.x;
    return;
  }
  UpdateDrag(e.position);
}

void Slider::OnBeginDrag(const PointerEventData&) {}

void Slider::OnDrag(const PointerEventData& e) {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  UpdateDrag(e.position);
}

void Slider::UpdateDrag(Vec2 screen) {
  RectTransform* area = SlideArea();
  Vec2 local;
  if (!area || !area->ScreenToLocal(screen, local)) return;
  const Rect r = area->GetRect();
  if (!(r.width > 0.0f)) return;
  // With an area from -100 to 100, a point at 40 and an offset of 10 give 150 / 200 = 0.75.
  SetNormalizedValue((local.x + grabOffset_ - r.x) / r.width);
}

}  // namespace engine
