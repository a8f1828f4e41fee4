#include "game/map/map_templates.h"

#include "game/map/buy_coins_popup.h"
#include "game/map/buy_lives_popup.h"
#include "game/map/iap_row.h"

namespace Tessel::Game::Popups {

void RegisterMapTemplates() {
  UI::RegisterIapRowTemplates();
  RegisterBuyCoinsPopupTemplate();
  RegisterBuyLivesPopupTemplate();
}

}  // namespace Tessel::Game::Popups
