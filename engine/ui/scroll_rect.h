// ScrollRect: a scroll view. The content rectangle moves inside the viewport by
// dragging (after the drag threshold, so its buttons still click on a tap), keeps
// moving after release (inertia, slowed by decelerationRate per second), and the
// mouse wheel scrolls it. At the ends Elastic lets it stretch and springs back
// (elasticity: seconds), Clamped stops it, Unrestricted lets it go.
//
// content must be a direct child of the viewport (default: this object, which
// should carry a RectMask). Positions are the content's anchoredPosition.
#pragma once

#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/component.h"
#include "engine/ui/pointer_events.h"

namespace engine {

class RectTransform;

class ScrollRect : public Component, public DragHandler, public ScrollHandler {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // empty: this object
  bool horizontal = false;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept after one second
  float scrollSensitivity = 60.0f;  // canvas units per wheel notch
  Event<Vec2> onValueChanged;       // normalized position

  [[nodiscard]] Vec2 Velocity() const { return velocity_; }
  void SetVelocity(Vec2 v) { velocity_ = v; }
  void StopMovement() { velocity_ = {}; }
  [[nodiscard]] bool IsDragging() const { return dragging_; }

  // 0 = left / bottom end in view, 1 = right / top end.
  [[nodiscard]] Vec2 NormalizedPosition() const;
  void SetNormalizedPosition(Vec2 n);
  [[nodiscard]] float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
  void SetVerticalNormalizedPosition(float y);
  [[nodiscard]] float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
  void SetHorizontalNormalizedPosition(float x);

  void OnInitializePotentialDrag(const PointerEventData& e) override;
  void OnBeginDrag(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnEndDrag(const PointerEventData& e) override;
  void OnScroll(const PointerEventData& e) override;

 protected:
  void LateUpdate() override;
  void OnDisable() override;

 private:
  struct Bounds {
    Vec2 min, max;
  };
  [[nodiscard]] RectTransform* View() const;
  [[nodiscard]] Bounds ViewBounds() const;
  [[nodiscard]] Bounds ContentBounds() const;
  // How far the content must move (with this extra delta) to cover the view.
  [[nodiscard]] Vec2 CalculateOffset(Vec2 delta) const;
  void SetContentPosition(Vec2 p);
  [[nodiscard]] bool CanInteract() const;

  Vec2 velocity_{};
  Vec2 pointerStart_{};
  Vec2 contentStart_{};
  Vec2 prevPosition_{};
  bool dragging_ = false;
  bool scrolling_ = false;
  bool hasPrev_ = false;
};

}  // namespace engine
