// QuitGamePopup, "Popups/QuitGamePopup": the home screen asks before the game
// quits on the back key. "Quit" ends the game; "Stay" and the corner close it.
#pragma once

#include <string_view>

#include "game/core/popup.h"

namespace Tessel::Game::Popups {

class QuitGamePopup : public Tessel::Core::Popup {
 public:
  static constexpr std::string_view kTemplate = "Popups/QuitGamePopup";

  void OnQuitButtonPressed();
  void OnCloseButtonPressed() { Close(); }
};

void RegisterQuitGamePopupTemplate();

}  // namespace Tessel::Game::Popups
