/*
 * Makes the shop and lives popups ready to open: it registers their templates and points the core
 * shop hooks at the openers, so code outside the map can reach them without including map headers.
 */
#include "game/map/map_templates.h"

#include "game/core/alert_popup.h"
#include "game/core/shop_hooks.h"
#include "game/map/shop_openers.h"

#include "game/map/buy_coins_popup.h"
#include "game/map/buy_lives_popup.h"
#include "game/map/iap_row.h"

namespace Tessel::Game::Popups {

void RegisterMapTemplates() {
  UI::RegisterIapRowTemplates();
  RegisterBuyCoinsPopupTemplate();
  RegisterBuyLivesPopupTemplate();
  // The store listener's purchase results.
  RegisterAlertPopupTemplate();
  // Places outside the map open the shop through game/core's hooks.
  auto& hooks = Tessel::Core::ShopHooks::Get();
  // The callback is passed on to run when the shop closes; an empty one is accepted.
  hooks.openCoinShop = [](Tessel::Core::BaseScene& scene, Tessel::Core::ShopHooks::OnShopClosed onClosed) {
    Popups::OpenCoinShop(scene, std::move(onClosed));
  };
  hooks.openSpinsShop = [](Tessel::Core::BaseScene& scene) { Popups::OpenSpinsShop(scene); };
  hooks.openLivesPopup = [](Tessel::Core::BaseScene& scene) { Popups::OpenLivesPopup(scene); };
}

}  // namespace Tessel::Game::Popups
