/*
 * Builds a message popup in code and registers the builder under the name that scenes open it by.
 * Registration has to come before the first open, since BaseScene refuses an unknown template. The
 * builder stores both labels in the component, so the setters can fill them from the onOpened
 * callback.
 */
#include "game/core/alert_popup.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/core/animated_button.h"
#include "game/core/ui_build.h"

namespace Tessel::Game::Popups {

void AlertPopup::SetTitle(const std::string& title) {
  // Without a label the title is dropped silently.
  if (engine::Text* t = titleText.Get()) t->text = title;
}

void AlertPopup::SetText(const std::string& text) {
  if (engine::Text* t = bodyText.Get()) t->text = text;
}

void AlertPopup::OnButtonPressed() { Close(); }

namespace {

using engine::Vec2;
using namespace Tessel::Core::UiBuild;

constexpr Vec2 kPanelSize{820.0f, 700.0f};

engine::SceneObject* BuildAlertPopup(engine::SceneObject* parent) {
  engine::SceneObject* root = MakePopupPanel(parent, "AlertPopup", kPanelSize);
  auto* popup = root->AddComponent<AlertPopup>();
  // The handlers hold a Ref instead of the raw pointer, so a click raised after the popup is gone
  // finds null and does nothing.
  engine::Ref<AlertPopup> self = popup;
  popup->titleText = AddRibbonTitle(root, kPanelSize, "");
  engine::Text* body = AddLabel(root, "Body", "", {0.0f, 40.0f}, {700.0f, 300.0f}, 50.0f, kInk, false);
  body->wrap = true;
  popup->bodyText = body;
  Tessel::Core::AnimatedButton* close = AddCloseButton(root, kPanelSize);
  Tessel::Core::AnimatedButton* ok =
      AddPlateButton(root, "OkButton", "art/ui/button_green.svg", "OK", {0.0f, -220.0f}, {360.0f, 150.0f}, kGreenEdge);
  for (Tessel::Core::AnimatedButton* button : {close, ok}) {
    button->onClick.Subscribe([self] {
      if (AlertPopup* p = self.Get()) p->OnButtonPressed();
    });
  }
  return root;
}

}  // namespace

void RegisterAlertPopupTemplate() {
  engine::Templates::Register(std::string(AlertPopup::kTemplate),
                              [](engine::World&, engine::SceneObject* parent) { return BuildAlertPopup(parent); });
}

}  // namespace Tessel::Game::Popups
