/*
 * Registers the board's popup templates and builds the button and panel their layouts share. Both
 * builders hang an Animator on the object they create: a button gets one press controller common
 * to all buttons, a panel the default popup controller.
 */
#include "game/board/board_popups.h"

#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/board/buy_boosters_popup.h"
#include "game/board/regen_level_popup.h"
#include "game/board/special_candies_award_popup.h"
#include "game/core/animated_button.h"
#include "game/core/popup.h"

namespace Tessel::Game::Popups {

void RegisterBoardPopupTemplates() {
  // Each template is checked on its own, so a partly registered set is completed and a repeated
  // call changes nothing.
  if (!engine::Templates::Has(RegenLevelPopup::kTemplate)) RegisterRegenLevelPopupTemplate();
  if (!engine::Templates::Has(SpecialCandiesAwardPopup::kTemplate)) RegisterSpecialCandiesAwardPopupTemplate();
  if (!engine::Templates::Has(BuyBoostersPopup::kTemplate)) RegisterBuyBoostersPopupTemplate();
}

namespace BoardUi {

Tessel::Core::AnimatedButton* AddButton(engine::SceneObject* parent, std::string name, std::string sprite,
                                        engine::Vec2 centre, engine::Vec2 size) {
  // Built on the first call and then shared by every button.
  static const engine::AnimatorControllerRef pressed = [] {
    engine::AnimatorBuilder b;
    b.Trigger("Pressed");
    b.State("Idle");
    b.State("Pressed", engine::Clips::ScalePulse(1.1f, 0.2f));
    // AllowSelf lets a second press restart the pulse while the first is still playing.
    b.Transition(engine::AnimatorBuilder::kAnyState, "Pressed").OnTrigger("Pressed").AllowSelf();
    b.Transition("Pressed", "Idle").AfterFinish();
    return b.Build();
  }();
  engine::Image* image = AddImage(parent, std::move(name), std::move(sprite), centre, size);
  image->raycastTarget = true;
  image->Object().AddComponent<engine::Animator>()->controller = pressed;
  return image->Object().AddComponent<Tessel::Core::AnimatedButton>();
}

engine::SceneObject* PopupPanel(engine::SceneObject* parent, std::string name, std::string title, engine::Vec2 size) {
  engine::RectTransform* rt = engine::CreateUiObject(std::move(name), parent);
  rt->sizeDelta = size;
  engine::SceneObject* root = &rt->Object();
  root->AddComponent<engine::Image>()->sprite = "art/ui/panel.svg";
  root->AddComponent<engine::Animator>()->controller = Tessel::Core::DefaultPopupAnimator();
  // With y up, a panel 800 high puts the ribbon's centre at 390; being 185 tall, it rises 82.5
  // above the panel's top edge.
  engine::Image* ribbon = AddImage(root, "Ribbon", "art/ui/ribbon.svg", {0, size.y * 0.5f - 10}, {740, 185});
  AddPlateLabel(&ribbon->Object(), "Title", std::move(title), {0, 18}, {560, 110}, 72, kRedEdge);
  return root;
}

}  // namespace BoardUi
}  // namespace Tessel::Game::Popups
