/*
 * Builds the popup that asks before leaving and wires its buttons: one asks the world to quit, the
 * other two only close the popup.
 */
#include "game/map/quit_game_popup.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/map/ui_build.h"

namespace Tessel::Game::Popups {

void QuitGamePopup::OnQuitButtonPressed() { Object().GetWorld().RequestQuit(); }

void RegisterQuitGamePopupTemplate() {
  using namespace MapUi;
  engine::Templates::Register(std::string(QuitGamePopup::kTemplate), [](engine::World&, engine::SceneObject* parent) {
    // Panel, ribbon and close button all take this size, so a change here moves them together.
    const engine::Vec2 size{860.0f, 640.0f};
    engine::SceneObject* root = MakePopupPanel(parent, "QuitGamePopup", size);
    auto* popup = root->AddComponent<QuitGamePopup>();
    // The button handlers hold this Ref instead of the raw pointer: a click that arrives after the
    // popup is gone finds null and does nothing.
    engine::Ref<QuitGamePopup> self = popup;
    AddRibbonTitle(root, size, "Leaving?");
    engine::Text* text =
        AddLabel(root, "Text", "Sugarvale will miss you! Quit the game?", {0.0f, 60.0f}, {700.0f, 200.0f}, 50.0f, kInk);
    // Lets the sentence break inside its 700 by 200 box.
    text->wrap = true;
    AddPlateButton(root, "StayButton", "art/ui/button_green.svg", "Stay", {-190.0f, -170.0f}, {320.0f, 140.0f},
                   kGreenEdge)
        ->onClick.Subscribe([self] {
          if (QuitGamePopup* p = self.Get()) p->OnCloseButtonPressed();
        });
    AddPlateButton(root, "QuitButton", "art/ui/button_red.svg", "Quit", {190.0f, -170.0f}, {320.0f, 140.0f}, kRedEdge)
        ->onClick.Subscribe([self] {
          if (QuitGamePopup* p = self.Get()) p->OnQuitButtonPressed();
        });
    AddCloseButton(root, size)->onClick.Subscribe([self] {
      if (QuitGamePopup* p = self.Get()) p->OnCloseButtonPressed();
    });
    return root;
  });
}

}  // namespace Tessel::Game::Popups
