/*
 * Keeps a control's look in step with its state. The pointer handlers and OnDisable change two
 * flags and call RefreshLook, which derives the state afresh and applies the tint and, for Scale,
 * the object's scale. LateUpdate calls it too, so a change of interactable or of a canvas group
 * shows without any event.
 */
#include "engine/ui/selectable.h"

#include "engine/core/object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"

namespace engine {

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::InteractableAt(Object()); }

void Selectable::Awake() {
  if (!targetGraphic.Get()) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnPointerDown(const PointerEventData&) {
  pointerDown_ = true;
  pointerInside_ = true;
  RefreshLook();
}

void Selectable::OnPointerUp(const PointerEventData&) {
  pointerDown_ = false;
  RefreshLook();
}

void Selectable::OnPointerEnter(const PointerEventData&) {
  pointerInside_ = true;
  RefreshLook();
}

void Selectable::OnPointerExit(const PointerEventData&) {
  pointerInside_ = false;
  RefreshLook();
}

void Selectable::OnDisable() {
  // Clearing both flags first lets RefreshLook undo a pressed scale, and no press is left over at
  // the next enabling.
  pointerDown_ = false;
  pointerInside_ = false;
  RefreshLook();
}

void Selectable::LateUpdate() { RefreshLook(); }

void Selectable::RefreshLook() {
  State s = State::Normal;
  if (!IsInteractable()) {
    s = State::Disabled;
  } else if (pointerDown_ && pointerInside_ && IsActiveAndEnabled()) {
    s = State::Pressed;
  }
  state_ = s;
  if (transition == Transition::None) return;

  if (!targetGraphic.Get()) targetGraphic = GetComponent<Graphic>();  // added after the control
  if (Graphic* g = targetGraphic.Get()) {
    if (transition == Transition::ColorTint) {
      g->SetTint(s == State::Pressed ? pressedColor : s == State::Disabled ? disabledColor : normalColor);
    } else {
      g->SetTint(s == State::Disabled ? disabledColor : normalColor);
    }
  }
  if (transition != Transition::Scale) return;
  SceneObject& o = Object();
  // scaled_ makes this happen once per press. Without it each frame would shrink the object again:
  // 1, 0.92, 0.846.
  if (s == State::Pressed && !scaled_) {
    restScale_ = o.LocalScale();
    pressedScaleApplied_ = restScale_ * pressedScale;
    o.SetLocalScale(pressedScaleApplied_);
    scaled_ = true;
  } else if (s != State::Pressed && scaled_) {
    // Leave the scale alone if a tween or the game set it while pressed.
    if (o.LocalScale() == pressedScaleApplied_) o.SetLocalScale(restScale_);
    scaled_ = false;
  }
}

}  // namespace engine
