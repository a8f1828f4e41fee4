/*
 * Opens the game's alert popup on a scene and fills in the title and text through the open
 * callback.
 */
#include "game/map/purchase_alert.h"

#include "game/core/alert_popup.h"
#include "game/core/base_scene.h"

namespace Tessel::Game::Common {

// Keeps the header's own copy of the name equal to the popup's; a mismatch stops the build.
static_assert(kAlertPopup == Popups::AlertPopup::kTemplate);

void OpenAlert(Tessel::Core::BaseScene& scene, const std::string& title, const std::string& text) {
  scene.OpenPopup<Popups::AlertPopup>(
      std::string(kAlertPopup),
      [title, text](Popups::AlertPopup* alert) {
        alert->SetTitle(title);
        alert->SetText(text);
      },
      false);
}

}  // namespace Tessel::Game::Common
