// WelcomeOfferPopup, "Popups/WelcomeOfferPopup": the level map's offer of the
// welcome pack (coins and spins at a discount). Initialize finds the pack in the
// configuration's combined packs and shows its amounts, the old price "6,99" and
// the store's price; the buy button asks the store to start the purchase. When
// the store listener credits the pack while the offer is open it shows the
// purchase alert, closes the offer and stores 1 under the pack's identifier.
// Closing with "No, thanks" reports WelcomeOfferClose; the corner button does not.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"
#include "game/core/game_configuration.h"
#include "game/core/popup.h"
#include "game/core/pref_keys.h"

namespace Tessel::Game::Popups {

class WelcomeOfferPopup : public Tessel::Core::Popup {
 public:
  static constexpr std::string_view kTemplate = "Popups/WelcomeOfferPopup";
  static constexpr std::string_view kOldPrice = "6,99";
  // The pack's store product identifier, also the key that is 1 once it is bought.
  static constexpr std::string_view WelcomePackStoreId = Common::PrefKeys::kWelcomePackStoreId;

  engine::Ref<engine::Text> _amountCoins;
  engine::Ref<engine::Text> _amountSpins;
  engine::Ref<engine::Text> _oldPrice;
  engine::Ref<engine::Text> _newPrice;
  Common::IapItem cachedItem;
  Common::IapType iapType = Common::IapType::CoinAndSpin;
  std::string cachedStoreId;
  engine::ObjectHandle loadingPopup;

  void Initialize(const std::string& welcomePackName);
  void Fill(const Common::IapItem& item, Common::IapType type);
  void OnPurchaseButtonPressed();
  void OnCloseWithoutBuyButtonPressed();
  void OnCloseButtonPressed() { Close(); }
  // Kept for the store listener's calls; there is nothing to show meanwhile.
  void OpenLoadingPopup() {}
  void CloseLoadingPopup() {}
  void OnCoinsChanged(int coins);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  engine::EventToken coinsToken_ = 0;
  bool subscribed_ = false;
};

void RegisterWelcomeOfferPopupTemplate();

}  // namespace Tessel::Game::Popups
