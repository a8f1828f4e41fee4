// How the store listener shows a purchase result: the game's AlertPopup
// ("Popups/AlertPopup", game/core/alert_popup.h), not darkened, with a title
// and a text.
#pragma once

#include <string>
#include <string_view>

namespace Tessel::Core {
class BaseScene;
}

namespace Tessel::Game::Common {

inline constexpr std::string_view kAlertPopup = "Popups/AlertPopup";

void OpenAlert(Tessel::Core::BaseScene& scene, const std::string& title, const std::string& text);

}  // namespace Tessel::Game::Common
