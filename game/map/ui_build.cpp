/*
 * Makes the map's tappable buttons: an image that takes touches, with a press animation and the
 * button component on the same object.
 */
#include "game/map/ui_build.h"

#include "engine/anim/animator.h"
#include "engine/core/object.h"

namespace Tessel::Game::MapUi {

void AddPressAnimation(engine::SceneObject& object) {
  // Built on the first call and shared by all buttons. AllowSelf lets a new press restart a
  // running pulse.
  static const engine::AnimatorControllerRef controller = [] {
    engine::AnimatorBuilder b;
    b.Trigger("Pressed");
    b.State("Idle");
    b.State("Pressed", engine::Clips::ScalePulse(1.1f, 0.2f));
    b.Transition(engine::AnimatorBuilder::kAnyState, "Pressed").OnTrigger("Pressed").AllowSelf();
    b.Transition("Pressed", "Idle").AfterFinish();
    return b.Build();
  }();
  object.AddComponent<engine::Animator>()->controller = controller;
}

Tessel::Core::AnimatedButton* AddButton(engine::SceneObject* parent, std::string name, std::string sprite,
                                        engine::Vec2 centre, engine::Vec2 size) {
  engine::Image* image = AddImage(parent, std::move(name), std::move(sprite), centre, size);
  // Without this the image would not receive the taps.
  image->raycastTarget = true;
  engine::SceneObject& o = image->Object();
  AddPressAnimation(o);
  return o.AddComponent<Tessel::Core::AnimatedButton>();
}

}  // namespace Tessel::Game::MapUi
