// DailyBonusPopup, "Popups/DailyBonusPopup": the seven days of the daily bonus
// cycle, today's and the days before ticked; the claim button gives today's
// prize (prize_table.h) and closes the popup. Opened by the home screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/game_configuration.h"
#include "game/core/popup.h"

namespace Tessel::Game::UI {

class DailyBonusWidget : public engine::Component {
 public:
  std::vector<std::string> itemSprites;  // by DailyBonusType value
  engine::Ref<engine::Image> itemImage;
  engine::Ref<engine::Image> bgImage;
  std::string activeBgSprite = "art/map/day_active.svg";
  std::string inactiveBgSprite = "art/map/day_inactive.svg";
  engine::Ref<engine::Image> tickImage;  // may be absent
  engine::Ref<engine::Text> amountText;

  void SetInfo(Common::DailyBonusType type, int amount, bool active);
};

}  // namespace Tessel::Game::UI

namespace Tessel::Game::Popups {

class DailyBonusPopup : public Tessel::Core::Popup {
 public:
  static constexpr std::string_view kTemplate = "Popups/DailyBonusPopup";

  std::vector<engine::Ref<UI::DailyBonusWidget>> items;
  Common::DailyBonusType currentType = Common::DailyBonusType::Coins1;
  int currentAmount = 0;

  void SetInfo(int day);
  void OnButtonPressed();
  void IncreaseBoosters(int type);

 private:
  bool claimed_ = false;
};

void RegisterDailyBonusPopupTemplate();

}  // namespace Tessel::Game::Popups
