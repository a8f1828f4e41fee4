// Selectable: the shared base of buttons, toggles and sliders: the interactable
// switch and the look of the normal, pressed and disabled states.
//
// The pressed look shows while the pointer that pressed the control is down and
// over it. ColorTint tints targetGraphic (colour stays the game's own); Scale
// scales the object while pressed and puts the scale back on release unless
// something else (a tween) changed it meanwhile.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/pointer_events.h"

namespace engine {

class Graphic;

class Selectable : public Component,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterExitHandler {
 public:
  enum class Transition { None, ColorTint, Scale };

  bool interactable = true;
  Transition transition = Transition::ColorTint;
  Ref<Graphic> targetGraphic;  // defaults to the Graphic on the same object
  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float pressedScale = 0.92f;

  // The own switch and every canvas group above.
  [[nodiscard]] bool IsInteractable() const;
  [[nodiscard]] bool IsPressed() const { return pointerDown_ && pointerInside_ && IsInteractable(); }

  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnPointerEnter(const PointerEventData& e) override;
  void OnPointerExit(const PointerEventData& e) override;

 protected:
  void Awake() override;
  void OnDisable() override;
  void LateUpdate() override;
  // Applies the look of the current state at once.
  void RefreshLook();

 private:
  enum class State { Normal, Pressed, Disabled };
  State state_ = State::Normal;
  bool pointerDown_ = false;
  bool pointerInside_ = false;
  bool scaled_ = false;
  Vec2 restScale_{1.0f, 1.0f};
  Vec2 pressedScaleApplied_{1.0f, 1.0f};
};

}  // namespace engine
