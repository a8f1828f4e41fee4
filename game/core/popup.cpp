/*
 * Carries a popup from its opening event to its removal. Close notifies listeners and the scene
 * first, then either hands over to the DestroyPopup task or destroys the object directly.
 */
#include "game/core/popup.h"

#include "engine/core/object.h"
#include "game/core/base_scene.h"

namespace Tessel::Core {

engine::AnimatorControllerRef DefaultPopupAnimator() {
  static const engine::AnimatorControllerRef controller = [] {
    engine::AnimatorBuilder b;
    b.State("Open", engine::Clips::Pop(0.3f, 0.1f));
    b.State("Close", engine::Clips::Shrink(0.3f));
    return b.Build();
  }();
  return controller;
}

void Popup::Awake() { animator = GetComponent<engine::Animator>(); }

void Popup::Start() { onOpen.Raise(); }

void Popup::Close() {
  if (closing_) return;
  // Set before listeners run, so a Close call from one of them returns at once.
  closing_ = true;
  onClose.Raise();
  if (BaseScene* scene = parentScene.Get()) scene->ClosePopup();
  engine::Animator* anim = animator.Get();
  // An inactive or disabled popup also goes at once.
  if (anim != nullptr && IsActiveAndEnabled()) {
    anim->Play("Close");
    StartTask(DestroyPopup());
  } else {
    Object().Destroy();
  }
}

engine::Task<> Popup::DestroyPopup() {
  co_await engine::WaitSeconds(kCloseAnimationTime);
  Object().Destroy();
}

}  // namespace Tessel::Core
