// How the store listener shows a purchase result: "Popups/AlertPopup", not
// darkened, with a title and a text.
//
// The alert popup belongs to the level flow, which the map does not include, so
// the game installs the opener once at start-up:
//
//   SetAlertOpener([](BaseScene& s, const std::string& title, const std::string& text) {
//     s.OpenPopup<AlertPopup>(std::string(kAlertPopup),
//                             [title, text](AlertPopup* a) { a->SetTitle(title); a->SetText(text); }, false);
//   });
//
// Until then the default opens the template as a plain Popup and writes the two
// texts into its Text objects named "Title" and "Text" (searched below the popup).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Tessel::Core {
class BaseScene;
}

namespace Tessel::Game::Common {

inline constexpr std::string_view kAlertPopup = "Popups/AlertPopup";

using AlertOpener =
    std::function<void(Tessel::Core::BaseScene& scene, const std::string& title, const std::string& text)>;

// An empty opener puts the default back.
void SetAlertOpener(AlertOpener opener);
void OpenAlert(Tessel::Core::BaseScene& scene, const std::string& title, const std::string& text);

}  // namespace Tessel::Game::Common
