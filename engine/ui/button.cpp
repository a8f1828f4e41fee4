/*
 * Raises onClick for left clicks, checking the button's state at click time.
 */
#include "engine/ui/button.h"

namespace engine {

void Button::OnPointerClick(const PointerEventData& e) {
  if (e.button != PointerButton::Left || !IsActiveAndEnabled() || !IsInteractable()) return;
  onClick.Raise();
}

}  // namespace engine
