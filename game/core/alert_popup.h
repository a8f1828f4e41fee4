// AlertPopup, "Popups/AlertPopup": a title and a message; both of its buttons
// close it. In game/core because every room shows it: the level flow, and the
// store listener's purchase results over the shop.
//
//   scene.OpenPopup<AlertPopup>(std::string(AlertPopup::kTemplate),
//                               [](AlertPopup* a) { a->SetTitle("Purchase"); a->SetText("..."); }, false);
#pragma once

#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/ui/text.h"
#include "game/core/popup.h"

namespace Tessel::Game::Popups {

class AlertPopup : public Tessel::Core::Popup {
 public:
  static constexpr std::string_view kTemplate = "Popups/AlertPopup";

  // Configured.
  engine::Ref<engine::Text> titleText;
  engine::Ref<engine::Text> bodyText;

  void SetTitle(const std::string& title);
  void SetText(const std::string& text);
  void OnButtonPressed();
};

void RegisterAlertPopupTemplate();

}  // namespace Tessel::Game::Popups
