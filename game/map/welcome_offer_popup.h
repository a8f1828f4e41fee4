// WelcomeOfferPopup: the level map's offer of the welcome pack,
// "Popups/WelcomeOfferPopup". What the store listener needs of it lives here:
// when a combined pack is bought while the offer is open, the listener shows the
// purchase alert on the offer's scene, closes the offer and marks the pack
// bought. The offer's look, its buy button and its analytics come with the
// level map's story and offer popups.
#pragma once

#include <string_view>

#include "game/core/popup.h"

namespace Tessel::Game::Popups {

class WelcomeOfferPopup : public Tessel::Core::Popup {
 public:
  static constexpr std::string_view kTemplate = "Popups/WelcomeOfferPopup";

  void OnCloseButtonPressed() { Close(); }
  // Kept for the store listener's calls; there is nothing to show meanwhile.
  void OpenLoadingPopup() {}
  void CloseLoadingPopup() {}
};

}  // namespace Tessel::Game::Popups
