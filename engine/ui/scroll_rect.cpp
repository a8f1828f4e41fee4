/*
 * Moves a content rectangle inside a viewport by writing its anchoredPosition, and works out where
 * it may go. The pointer handlers place the content at once, while LateUpdate does what needs
 * time: the glide, the spring back, the drag speed estimate and the change event. Both paths use
 * CalculateOffset, which measures how far the content has left an end uncovered, and both write
 * through SetContentPosition. A drag needs OnBeginDrag to succeed first, since OnDrag works from
 * the start points stored there.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_internal.h"

namespace engine {
namespace {

float& Axis(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
float Axis(const Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }

// How far a drag past the end shows: less and less the further it goes.
float RubberDelta(float overStretch, float viewSize) {
  if (!(viewSize > 0.0f)) return 0.0f;
  // The result nears viewSize without passing it: in a view of 400, an overstretch of 100 gives k
  // = 1 - 1 / 1.1375 = 0.121, so about 48 units show.
  const float k = 1.0f - 1.0f / (std::fabs(overStretch) * 0.55f / viewSize + 1.0f);
  return k * viewSize * (overStretch < 0.0f ? -1.0f : 1.0f);
}

// A critically damped spring towards target over about smoothTime seconds.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  // Approximates exp(-x) with a polynomial that keeps the factor between 0 and 1 for any dt >= 0,
  // so a long frame does not make the spring blow up.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  // Never overshoot the target.
  if ((target - current > 0.0f) == (out > target)) {
    out = target;
    velocity = 0.0f;
  }
  return out;
}

}  // namespace

RectTransform* ScrollRect::View() const {
  if (RectTransform* v = viewport.Get()) return v;
  return GetComponent<RectTransform>();
}

// Also guarantees that content and View() are not null, which lets the pointer handlers use both
// without checks.
bool ScrollRect::CanInteract() const {
  return IsActiveAndEnabled() && content.Get() && View() && CanvasGroup::InteractableAt(Object());
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
  const Rect r = View()->GetRect();
  return {{r.x, r.y}, {r.x + r.width, r.y + r.height}};
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
  RectTransform* c = content.Get();
  RectTransform* v = View();
  const Rect r = c->GetRect();
  // The content's corners in the viewport's space.
  ui_detail::Affine toView;
  const ui_detail::Affine cw = ui_detail::WorldMatrix(c->Object());
  if (!ui_detail::WorldMatrix(v->Object()).Invert(toView)) return {};
  const ui_detail::Affine m = toView * cw;
  const Vec2 a = m.Apply({r.x, r.y});
  const Vec2 b = m.Apply({r.x + r.width, r.y + r.height});
  Bounds out{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
  // Content smaller than the view behaves as if it filled it, staying at its pivot side.
  const Bounds view = ViewBounds();
  for (int axis = 0; axis < 2; ++axis) {
    const float excess = (Axis(view.max, axis) - Axis(view.min, axis)) - (Axis(out.max, axis) - Axis(out.min, axis));
    if (excess > 0.0f) {
      const float p = Axis(c->pivot, axis);
      // Content 300 high in a view of 400 has an excess of 100; with pivot y = 1 all of it goes
      // below, so the top edge stays where it is.
      Axis(out.min, axis) -= excess * p;
      Axis(out.max, axis) += excess * (1.0f - p);
    }
  }
  return out;
}

Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
  Vec2 offset{};
  if (movementType == MovementType::Unrestricted || !content.Get()) return offset;
  const Bounds view = ViewBounds();
  const Bounds c = ContentBounds();
  for (int axis = 0; axis < 2; ++axis) {
    if (axis == 0 ? !horizontal : !vertical) continue;
    const float lo = Axis(c.min, axis) + Axis(delta, axis);
    const float hi = Axis(c.max, axis) + Axis(delta, axis);
    // Both ends cannot be uncovered at once, because ContentBounds pads small content to the
    // view's size. With a view of 0 to 400 and content of -100 to 500, a delta of -150 puts hi at
    // 350 and gives an offset of 50.
    if (hi < Axis(view.max, axis)) {
      Axis(offset, axis) = Axis(view.max, axis) - hi;
    } else if (lo > Axis(view.min, axis)) {
      Axis(offset, axis) = Axis(view.min, axis) - lo;
    }
  }
  return offset;
}

void ScrollRect::SetContentPosition(Vec2 p) {
  RectTransform* c = content.Get();
  if (!c) return;
  const Vec2 cur = c->anchoredPosition;
  if (!horizontal) p.x = cur.x;
  if (!vertical) p.y = cur.y;
  if (p != cur) {
    c->anchoredPosition = p;
    c->ApplyLayout();
  }
}

Vec2 ScrollRect::NormalizedPosition() const {
  if (!content.Get() || !View()) return {};
  const Bounds view = ViewBounds();
  const Bounds c = ContentBounds();
  Vec2 n{};
  for (int axis = 0; axis < 2; ++axis) {
    const float range = (Axis(c.max, axis) - Axis(c.min, axis)) - (Axis(view.max, axis) - Axis(view.min, axis));
    if (std::fabs(range) < 1e-4f) {
      Axis(n, axis) = Axis(view.min, axis) > Axis(c.min, axis) ? 1.0f : 0.0f;
    } else {
      // A view of 0 to 400 over content of -150 to 850 gives 150 / 600 = 0.25. The result is not
      // clamped and leaves 0 to 1 while the content is stretched past an end.
      Axis(n, axis) = (Axis(view.min, axis) - Axis(c.min, axis)) / range;
    }
  }
  return n;
}

void ScrollRect::SetNormalizedPosition(Vec2 n) {
  RectTransform* c = content.Get();
  if (!c || !View()) return;
  const Bounds view = ViewBounds();
  const Bounds b = ContentBounds();
  Vec2 p = c->anchoredPosition;
  for (int axis = 0; axis < 2; ++axis) {
    const float range = (Axis(b.max, axis) - Axis(b.min, axis)) - (Axis(view.max, axis) - Axis(view.min, axis));
    // Solves NormalizedPosition for the content's min edge: n = 0.25 with a range of 600 puts it
    // 150 below the view's.
    const float wantMin = Axis(view.min, axis) - Axis(n, axis) * range;
    Axis(p, axis) += wantMin - Axis(b.min, axis);
  }
  SetContentPosition(p);
}

void ScrollRect::SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({HorizontalNormalizedPosition(), y}); }
void ScrollRect::SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, VerticalNormalizedPosition()}); }

void ScrollRect::OnInitializePotentialDrag(const PointerEventData&) {
  // A touch stops the glide, as a finger on a moving list does.
  if (CanInteract()) velocity_ = {};
}

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
  if (!CanInteract()) return;
  if (!View()->ScreenToLocal(e.position, pointerStart_)) return;
  contentStart_ = content.Get()->anchoredPosition;
  // Set last, so a pointer that cannot be mapped into the view starts no drag.
  dragging_ = true;
}

void ScrollRect::OnDrag(const PointerEventData& e) {
  if (!dragging_) return;
  if (!CanInteract()) {
    dragging_ = false;
    return;
  }
  Vec2 local;
  if (!View()->ScreenToLocal(e.position, local)) return;
  RectTransform* c = content.Get();
  // Measured from the start of the drag, not from the last event, so the rubber band's reduction
  // does not build up.
  Vec2 p = contentStart_ + (local - pointerStart_);
  const Vec2 offset = CalculateOffset(p - c->anchoredPosition);
  p += offset;
  if (movementType == MovementType::Elastic) {
    const Bounds view = ViewBounds();
    for (int axis = 0; axis < 2; ++axis) {
      if (Axis(offset, axis) != 0.0f) {
        // p now sits exactly at the end. An offset of -100 in a view of 400 then moves it back out
        // by about 48.
        Axis(p, axis) -= RubberDelta(Axis(offset, axis), Axis(view.max, axis) - Axis(view.min, axis));
      }
    }
  }
  SetContentPosition(p);
}

void ScrollRect::OnEndDrag(const PointerEventData&) { dragging_ = false; }

void ScrollRect::OnScroll(const PointerEventData& e) {
  if (!CanInteract()) return;
  RectTransform* c = content.Get();
  const float d = e.scrollDelta * scrollSensitivity;
  Vec2 p = c->anchoredPosition;
  // Wheel away from the user shows what is above (or to the left).
  if (vertical) {
    // Moving the content down brings its upper part into view. With both axes enabled the wheel
    // moves only the vertical one.
    p.y -= d;
  } else if (horizontal) {
    p.x += d;
  }
  if (movementType != MovementType::Unrestricted) p += CalculateOffset(p - c->anchoredPosition);
  velocity_ = {};
  scrolling_ = true;
  SetContentPosition(p);
}

void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity_ = {};
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content.Get();
  if (!c || !View()) return;
  c->ApplyLayout();  // a tween may have moved the content itself this frame
  const float dt = Time::DeltaTime();
  const Vec2 offset = CalculateOffset({});
  if (!dragging_ && dt > 0.0f && (offset != Vec2{} || velocity_ != Vec2{})) {
    const Vec2 cur = c->anchoredPosition;
    Vec2 p = cur;
    for (int axis = 0; axis < 2; ++axis) {
      if (axis == 0 ? !horizontal : !vertical) {
        Axis(velocity_, axis) = 0.0f;
        continue;
      }
      float& v = Axis(velocity_, axis);
      if (movementType == MovementType::Elastic && Axis(offset, axis) != 0.0f) {
        // Spring back to the end it passed.
        const float smooth = scrolling_ ? elasticity * 3.0f : elasticity;
        Axis(p, axis) = SmoothDamp(Axis(cur, axis), Axis(cur, axis) + Axis(offset, axis), v, smooth, dt);
        if (std::fabs(v) < 1.0f) v = 0.0f;
      } else if (inertia) {
        // Raising to dt makes the slowdown independent of the frame rate: at 0.135, two steps of
        // 0.5 s each keep 0.367, together 0.135.
        v *= std::pow(decelerationRate, dt);
        if (std::fabs(v) < 1.0f) v = 0.0f;
        Axis(p, axis) += v * dt;
      } else {
        v = 0.0f;
      }
    }
    if (movementType == MovementType::Clamped) {
      const Vec2 back = CalculateOffset(p - cur);
      p += back;
      if (back.x != 0.0f) velocity_.x = 0.0f;
      if (back.y != 0.0f) velocity_.y = 0.0f;
    }
    SetContentPosition(p);
  }
  if (dragging_ && inertia && dt > 0.0f && hasPrev_) {
    // Smoothed drag speed, so the release keeps the motion of the last moments.
    const Vec2 now = (c->anchoredPosition - prevPosition_) / dt;
    velocity_ = Vec2::Lerp(velocity_, now, std::min(1.0f, dt * 10.0f));
  }
  if (!hasPrev_ || c->anchoredPosition != prevPosition_) {
    // The first update only records the position. Later moves, from whatever source, raise at most
    // one event per update.
    if (hasPrev_) onValueChanged.Raise(NormalizedPosition());
    prevPosition_ = c->anchoredPosition;
    hasPrev_ = true;
  }
  scrolling_ = false;
}

}  // namespace engine
