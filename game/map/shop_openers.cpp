/*
 * Opens the two shop popups on a given scene, darkened; the coin shop doubles as the spins shop by
 * switching page once it is open.
 */
#include "game/map/shop_openers.h"

#include <string>
#include <utility>

#include "engine/core/handle.h"
#include "game/core/base_scene.h"
#include "game/map/buy_coins_popup.h"
#include "game/map/buy_lives_popup.h"

namespace Tessel::Game::Popups {

void OpenCoinShop(Tessel::Core::BaseScene& scene, std::function<void(Tessel::Core::BaseScene&)> onShopClosed) {
  // Stays empty without a callback, and nothing is subscribed then.
  std::function<void(BuyCoinsPopup*)> onOpened;
  if (onShopClosed) {
    // Held as a Ref because the scene may be gone when the shop closes; the callback is then
    // skipped.
    engine::Ref<Tessel::Core::BaseScene> sceneRef = &scene;
    onOpened = [sceneRef, onShopClosed = std::move(onShopClosed)](BuyCoinsPopup* shop) {
      shop->onClose.Subscribe([sceneRef, onShopClosed] {
        if (Tessel::Core::BaseScene* s = sceneRef.Get()) onShopClosed(*s);
      });
    };
  }
  scene.OpenPopup<BuyCoinsPopup>(std::string(BuyCoinsPopup::kTemplate), std::move(onOpened), true);
}

void OpenSpinsShop(Tessel::Core::BaseScene& scene) {
  scene.OpenPopup<BuyCoinsPopup>(
      std::string(BuyCoinsPopup::kTemplate), [](BuyCoinsPopup* shop) { shop->ShowSpinsShop(); }, true);
}

void OpenLivesPopup(Tessel::Core::BaseScene& scene) {
  scene.OpenPopup<BuyLivesPopup>(std::string(BuyLivesPopup::kTemplate), {}, true);
}

}  // namespace Tessel::Game::Popups
