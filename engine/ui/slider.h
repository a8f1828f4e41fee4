// Slider: a value between minValue and maxValue set by pressing or dragging along
// the slide area (left = min). fillRect is stretched from the left to the value;
// handleRect sits at the value. Pressing the handle drags it without a jump.
//
// The slide area is the handle's parent (else the fill's parent, else the slider).
#pragma once

#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace engine {

class RectTransform;

class Slider : public Selectable, public DragHandler {
 public:
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  Event<float> onValueChanged;

  [[nodiscard]] float Value() const { return value_; }
  // Clamped (and rounded for wholeNumbers); raises onValueChanged on a change.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  [[nodiscard]] float NormalizedValue() const;
  void SetNormalizedValue(float n);

  void OnPointerDown(const PointerEventData& e) override;
  void OnBeginDrag(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnEndDrag(const PointerEventData&) override {}
  [[nodiscard]] bool UsesDragThreshold() const override { return false; }

 protected:
  void OnEnable() override;

 private:
  void Set(float v, bool notify);
  [[nodiscard]] float Clean(float v) const;
  void UpdateVisuals();
  void UpdateDrag(Vec2 screen);
  [[nodiscard]] RectTransform* SlideArea() const;

  float value_ = 0.0f;
  float grabOffset_ = 0.0f;  // handle centre minus the pressed point, area units
};

}  // namespace engine
