// BuyBoostersPopup: the booster shop opened by a booster button whose count is
// 0. It shows the booster, the pack size and price, and the coins owned; buying
// spends coins or, when they are too few, opens the coin shop and comes back
// for the same button after it.
//
// Lifetime: opened through BaseScene::OpenPopup; `buyButton` is a checked
// reference, so a button gone meanwhile makes the purchase a no-op.
#pragma once

#include <string_view>

#include "engine/anim/animator.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/play/buy_booster_button.h"
#include "game/core/popup.h"

namespace Tessel::Game::Popups {

class BuyBoostersPopup : public Tessel::Core::Popup {
 public:
  static constexpr std::string_view kTemplate = "Popups/BuyBoostersPopup";

  // Configured.
  std::string lollipopSprite = "art/boosters/lollipop.svg";
  std::string bombSprite = "art/boosters/bomb.svg";
  std::string switchSprite = "art/boosters/switch.svg";
  std::string colorBombSprite = "art/boosters/color_bomb.svg";
  engine::Ref<engine::Text> boosterNameText;
  engine::Ref<engine::Text> boosterDescriptionText;
  engine::Ref<engine::Image> boosterImage;
  engine::Ref<engine::Text> boosterAmountText;
  engine::Ref<engine::Text> boosterCostText;
  engine::Ref<engine::Text> numCoinsText;
  engine::Ref<engine::Animator> coinParticles;  // trigger "Play"

  // State.
  engine::Ref<Common::BuyBoosterButton> buyButton;

  void SetBooster(Common::BuyBoosterButton* button);
  void OnBuyButtonPressed();
  void OnCloseButtonPressed() { Close(); }

  [[nodiscard]] static std::string_view BoosterName(Common::BoosterType type);
  [[nodiscard]] static std::string_view BoosterDescription(Common::BoosterType type);

 protected:
  void Start() override;
};

void RegisterBuyBoostersPopupTemplate();

}  // namespace Tessel::Game::Popups
