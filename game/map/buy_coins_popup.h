// BuyCoinsPopup: the coin shop, "Popups/BuyCoinsPopup". Two pages behind two
// tabs: the coin packs and the spin packs of the configuration, one IapRow
// each, made anew every time the shop opens (the combined packs are sold by the
// welcome offer, never here). Each page shows its balance (coins or spins) and
// bursts coins or spins when a balance changes while it is open.
//
// It opens on the coins page; the spin counter opens it on the spins page
// (OpenSpinsShop, shop_openers.h). The purchase itself is the store listener's
// (iap_manager.h): the row only starts it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"
#include "game/core/coins_system.h"
#include "game/core/popup.h"
#include "game/core/spins_system.h"
#include "game/map/iap_row.h"
#include "game/map/ui_burst.h"

namespace Tessel::Game::Popups {

class BuyCoinsPopup : public Tessel::Core::Popup {
 public:
  static constexpr std::string_view kTemplate = "Popups/BuyCoinsPopup";

  // Configured.
  engine::ObjectHandle iapItemsParent;  // the coins page
  std::string iapRowTemplate{UI::kCoinRowTemplate};
  engine::ObjectHandle iapItemsSpinsParent;  // the spins page
  std::string iapRowSpinsTemplate{UI::kSpinRowTemplate};
  engine::Ref<engine::Text> numCoinsText;
  // The spins page shows the spin balance in place of the coins.
  engine::Ref<engine::Text> numSpinsText;
  engine::ObjectHandle coinsBalance;
  engine::ObjectHandle spinsBalance;
  engine::Ref<UI::UiBurst> coinsParticles;
  engine::Ref<UI::UiBurst> spinsParticles;
  engine::ObjectHandle coinsActive;  // the highlighted tabs
  engine::ObjectHandle spinsActive;
  engine::ObjectHandle loadingPopup;  // a waiting indicator the code leaves alone

  // The tabs; each plays "Button".
  void ShowCoinsShop();
  void ShowSpinsShop();
  void OnCloseButtonPressed();
  // Credits `amount` coins at once, without a purchase (for a configured button).
  void OnBuyButtonPressed(int amount);
  // Kept for the store listener's calls; there is nothing to show meanwhile.
  void OpenLoadingPopup() {}
  void CloseLoadingPopup() {}

  void OnCoinsChanged(int coins);
  void OnSpinsChanged(int spins);

  [[nodiscard]] bool IsShowingSpins() const;
  // The rows made when it opened, coin packs first.
  [[nodiscard]] std::vector<UI::IapRow*> Rows() const;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void MakeRows(const std::vector<Common::IapItem>& items, const std::string& rowTemplate, engine::ObjectHandle parent,
                Common::IapType type);
  void PlaySoundNamed(std::string_view name);

  engine::Ref<Common::CoinsSystem> coinsSystem_;
  engine::Ref<SlotMachine::Spins::SpinsSystem> spinsSystem_;
  engine::EventToken coinsToken_ = 0;
  engine::EventToken spinsToken_ = 0;
};

// Registers kTemplate.
void RegisterBuyCoinsPopupTemplate();

}  // namespace Tessel::Game::Popups
