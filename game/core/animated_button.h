// AnimatedButton: a button that plays its "Pressed" animation before it acts.
// A click (primary button) sets the animator trigger "Pressed" and raises
// onClick 0.1 s later; further clicks on it are ignored for 0.5 s.
//
//   button->onClick.Subscribe([scene] { scene->OnPauseButtonPressed(); });
//
// The object needs a raycast-target graphic (an Image) to receive clicks.
//
// A button that is not interactable looks it: the whole button (plate, label,
// icons) fades to disabledAlpha through a canvas group on its object.
#pragma once

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/task.h"
#include "engine/ui/pointer_events.h"

namespace Tessel::Core {

class AnimatedButton : public engine::Component, public engine::PointerClickHandler {
 public:
  using ButtonClickedEvent = engine::Event<>;

  static constexpr double kClickDelay = 0.1;  // from the touch to onClick
  static constexpr double kBlockTime = 0.5;   // clicks ignored after one

  bool interactable = true;
  float disabledAlpha = 0.45f;
  ButtonClickedEvent m_onClick;
  // The click event (the name callers use).
  ButtonClickedEvent& onClick = m_onClick;
  // Looked up on the same object when it first becomes active.
  engine::Ref<engine::Animator> animator;
  // True while clicks are ignored.
  bool blockInput = false;

  // Acts only on the primary button, while interactable and not blocked. (The
  // UI sends no clicks through a non-interactable canvas group.)
  void OnPointerClick(const engine::PointerEventData& eventData) override;
  // As a tap on it: the back key presses a popup's close button this way.
  void Click();

 protected:
  void Start() override;
  // Deactivating stops the tasks; the block must not outlive them.
  void OnDisable() override;
  // Follows `interactable` with the disabled look.
  void LateUpdate() override;

 private:
  void LookUpAnimator();
  void Press();
  engine::Task<> BlockInputTemporarily();
  engine::Task<> InvokeOnClickAction();
  void ShowDisabled(bool disabled);
  bool lookedUp_ = false;
  bool shownDisabled_ = false;
};

// Calls target->method() on each click of `button`, while the target is there.
template <class T>
void Bind(AnimatedButton* button, T* target, void (T::*method)()) {
  engine::Ref<T> self = target;
  button->onClick.Subscribe([self, method] {
    if (T* t = self.Get()) (t->*method)();
  });
}

}  // namespace Tessel::Core
