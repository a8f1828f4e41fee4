// IapRow: one pack of the coin shop: its picture, quantity, store price, the
// discount badge, the most-popular and best-value badges and a buy button.
// The shop makes one per pack from a row template and calls Fill.
//
// Templates: kCoinRowTemplate (coin pictures) and kSpinRowTemplate (spin
// pictures); both lay the row out the same way, 850 x 150 canvas units.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/game_configuration.h"

namespace Tessel::Game::Popups {
class BuyCoinsPopup;
}

namespace Tessel::Game::UI {

inline constexpr std::string_view kCoinRowTemplate = "UI/IapRow";
inline constexpr std::string_view kSpinRowTemplate = "UI/IapRowSpins";

class IapRow : public engine::Component {
 public:
  // Set by the shop when it makes the row.
  engine::Ref<Popups::BuyCoinsPopup> buyCoinsPopup;
  // Configured.
  engine::ObjectHandle mostPopular;
  engine::ObjectHandle bestValue;
  engine::ObjectHandle discount;
  engine::Ref<engine::Text> discountText;
  engine::Ref<engine::Text> numCoinsText;
  engine::Ref<engine::Text> priceText;  // its configured text stays until the store gives a price
  engine::Ref<engine::Image> coinsImage;
  std::vector<std::string> coinIcons;  // by IapIcon value, VerySmall 0 ... VeryLarge 5
  // Set by Fill.
  Common::IapItem cachedItem;
  Common::IapType iapType = Common::IapType::Coin;

  void Fill(const Common::IapItem& item, Common::IapType type);
  // Starts the purchase of the pack when the store is ready; plays "Button"
  // through the shop's PlaySound in every case.
  void OnPurchaseButtonPressed();
};

// Registers kCoinRowTemplate and kSpinRowTemplate.
void RegisterIapRowTemplates();

}  // namespace Tessel::Game::UI
