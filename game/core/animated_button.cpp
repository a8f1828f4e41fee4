/*
 * Turns a click into a delayed onClick, using two tasks started together: one raises the event,
 * the other lifts the block on further clicks. Separately, LateUpdate keeps the faded look in step
 * with interactable.
 */
#include "game/core/animated_button.h"

#include "engine/core/object.h"
#include "engine/ui/canvas_group.h"

namespace Tessel::Core {

void AnimatedButton::Start() {
  LookUpAnimator();
  if (!interactable) ShowDisabled(true);
}

void AnimatedButton::LateUpdate() {
  // The two flags are opposites while the look is current, so equal values mean it is stale: with
  // interactable false and shownDisabled_ still false, the button gets faded.
  if (interactable == shownDisabled_) ShowDisabled(!interactable);
}

void AnimatedButton::ShowDisabled(bool disabled) {
  shownDisabled_ = disabled;
  auto* group = GetComponent<engine::CanvasGroup>();
  if (group == nullptr) {
    // Full alpha needs no canvas group, so one is added only at the first disabling.
    if (!disabled) return;
    group = Object().AddComponent<engine::CanvasGroup>();
  }
  group->alpha = disabled ? disabledAlpha : 1.0f;
}

void AnimatedButton::OnDisable() { blockInput = false; }

void AnimatedButton::LookUpAnimator() {
  animator = GetComponent<engine::Animator>();
  lookedUp_ = true;
}

void AnimatedButton::OnPointerClick(const engine::PointerEventData& eventData) {
  if (eventData.button != engine::PointerButton::Left) return;
  Click();
}

void AnimatedButton::Click() {
  if (!interactable || blockInput) return;
  blockInput = true;
  Press();
  if (IsActiveAndEnabled()) {
    StartTask(BlockInputTemporarily());
  } else {
    // An inactive button cannot run the task that would lift the block.
    blockInput = false;
  }
}

void AnimatedButton::Press() {
  if (!IsActiveAndEnabled()) return;
  // A click can come in the frame the button appears, before its Start.
  if (!lookedUp_) LookUpAnimator();
  if (engine::Animator* anim = animator.Get()) anim->SetTrigger("Pressed");
  StartTask(InvokeOnClickAction());
}

engine::Task<> AnimatedButton::BlockInputTemporarily() {
  co_await engine::WaitSeconds(kBlockTime);
  blockInput = false;
}

engine::Task<> AnimatedButton::InvokeOnClickAction() {
  co_await engine::WaitSeconds(kClickDelay);
  m_onClick.Raise();
}

}  // namespace Tessel::Core
