// Popup: the base of every popup component.
//
// A popup class derives from Popup and extends the two hooks, calling the base:
//   Awake()  when the component is created (looks up `animator`);
//   Start()  when it first becomes active, the frame after it opened (raises onOpen).
// DestroyPopup is the delayed removal after the "Close" animation and may be
// overridden. Close is not.
//
// Each popup's template is registered under "Popups/" + its class name and is
// opened through BaseScene::OpenPopup<T>, which sets `parentScene`. Templates
// that want the usual look give their object an Animator with
// DefaultPopupAnimator(): a pop on opening, a shrink on "Close".
#pragma once

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/task.h"

namespace Tessel::Core {

class BaseScene;

// States "Open" (the default: pops in) and "Close" (shrinks away within
// Popup::kCloseAnimationTime). Shared by every popup that uses it.
[[nodiscard]] engine::AnimatorControllerRef DefaultPopupAnimator();

class Popup : public engine::Component {
 public:
  // Seconds the "Close" animation gets before the popup object goes.
  static constexpr double kCloseAnimationTime = 0.5;

  // Set by the scene that opened it; empty for a popup not opened through one.
  engine::Ref<BaseScene> parentScene;
  // Configured listeners (a sound, an effect).
  engine::Event<> onOpen;
  engine::Event<> onClose;
  // Looked up on the same object when the component is created; may be absent.
  engine::Ref<engine::Animator> animator;

  // Raises onClose, tells the scene, then plays "Close" and removes the popup
  // after kCloseAnimationTime, or at once without an animator. A second call
  // while closing is ignored, so a double tap cannot pop another popup's entry.
  void Close();
  [[nodiscard]] bool IsClosing() const { return closing_; }

  // Waits kCloseAnimationTime, then destroys the popup object.
  virtual engine::Task<> DestroyPopup();

 protected:
  void Awake() override;
  void Start() override;

 private:
  bool closing_ = false;
};

}  // namespace Tessel::Core
