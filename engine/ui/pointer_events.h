// Pointer events the UI system sends to components. A component takes an event by
// also deriving from its handler interface; the event goes to the first active
// handler found walking up from the graphic hit (so a press on a button's label
// reaches the button).
//
// Order within a gesture: PointerDown → (InitializePotentialDrag) → BeginDrag →
// Drag... → EndDrag, and PointerUp → PointerClick on release. A click is a release
// over the handler that got the press, with no drag in between: once a drag starts
// on another handler (a scroll view under a button), the press is cancelled with a
// PointerUp and no click follows.
#pragma once

#include "engine/core/math.h"

namespace engine {

class SceneObject;

enum class PointerButton { Left, Right, Middle };

struct PointerEventData {
  Vec2 position;             // screen pixels, y down
  Vec2 pressPosition;        // where the gesture began
  Vec2 delta;                // since the previous event of this gesture
  float scrollDelta = 0.0f;  // wheel notches; positive away from the user
  PointerButton button = PointerButton::Left;
  bool dragging = false;
  SceneObject* hitObject = nullptr;  // object of the graphic under the pointer; valid during the call
};

class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& e) = 0;
};

class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& e) = 0;
};

class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& e) = 0;
};

// Enter and exit follow the pointer over every handler above the graphic hit.
class PointerEnterExitHandler {
 public:
  virtual ~PointerEnterExitHandler() = default;
  virtual void OnPointerEnter(const PointerEventData& e) = 0;
  virtual void OnPointerExit(const PointerEventData& e) = 0;
};

class DragHandler {
 public:
  virtual ~DragHandler() = default;
  // At the press, before any drag (a scroll view stops its inertia here).
  virtual void OnInitializePotentialDrag(const PointerEventData&) {}
  virtual void OnBeginDrag(const PointerEventData& e) = 0;
  virtual void OnDrag(const PointerEventData& e) = 0;
  virtual void OnEndDrag(const PointerEventData& e) = 0;
  // False: the drag starts at the press (sliders), not after the drag threshold.
  [[nodiscard]] virtual bool UsesDragThreshold() const { return true; }
};

class ScrollHandler {
 public:
  virtual ~ScrollHandler() = default;
  virtual void OnScroll(const PointerEventData& e) = 0;
};

}  // namespace engine
