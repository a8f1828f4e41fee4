// Button: raises onClick when clicked (pressed and released over it, no drag in
// between) while interactable.
#pragma once

#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace engine {

class Button : public Selectable, public PointerClickHandler {
 public:
  Event<> onClick;

  void OnPointerClick(const PointerEventData& e) override;
};

}  // namespace engine
