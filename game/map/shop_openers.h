// How every place that sells for coins opens the coin shop or the lives popup,
// darkened, on the scene that shows it:
//
//   booster shop, short of coins      OpenCoinShop(scene, [type](BaseScene& s) { reopen the booster shop });
//   extra moves or time, short        OpenCoinShop(scene, [](BaseScene& s) { reopen the offer with SetGameScene });
//   prize wheel, short                OpenCoinShop(scene);
//   coins bar                         OpenCoinShop(scene);      (it reports OpenShop first)
//   spin counter / spin without spins OpenSpinsShop(scene);
//   lives bar, level without lives,   OpenLivesPopup(scene);
//   replay without lives
//
// `onShopClosed` runs when the shop closes (from its onClose), with the scene
// that opened it; not at all if that scene has gone by then. The lives popup
// uses it to come back after the player bought coins.
//
// Only game/core types appear here, so the header is light for its callers.
#pragma once

#include <functional>

namespace Tessel::Core {
class BaseScene;
}

namespace Tessel::Game::Popups {

void OpenCoinShop(Tessel::Core::BaseScene& scene, std::function<void(Tessel::Core::BaseScene&)> onShopClosed = {});
// The coin shop switched to its spins page once it is open.
void OpenSpinsShop(Tessel::Core::BaseScene& scene);
void OpenLivesPopup(Tessel::Core::BaseScene& scene);

}  // namespace Tessel::Game::Popups
