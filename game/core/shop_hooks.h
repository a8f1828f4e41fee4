// The coin shop and the lives popup belong to the level map's rooms; the places
// that sell for coins elsewhere (boosters, extra moves or time, spins) reach them
// through these hooks, which the map installs when its templates are registered.
// An unset hook does nothing.
#pragma once

#include <functional>

namespace Tessel::Core {

class BaseScene;

struct ShopHooks {
  using OnShopClosed = std::function<void(BaseScene&)>;
  std::function<void(BaseScene&, OnShopClosed)> openCoinShop;
  std::function<void(BaseScene&)> openSpinsShop;
  std::function<void(BaseScene&)> openLivesPopup;

  [[nodiscard]] static ShopHooks& Get();
};

inline void OpenCoinShop(BaseScene& scene, ShopHooks::OnShopClosed onShopClosed = {}) {
  if (auto& f = ShopHooks::Get().openCoinShop) f(scene, std::move(onShopClosed));
}
inline void OpenSpinsShop(BaseScene& scene) {
  if (auto& f = ShopHooks::Get().openSpinsShop) f(scene);
}
inline void OpenLivesPopup(BaseScene& scene) {
  if (auto& f = ShopHooks::Get().openLivesPopup) f(scene);
}

}  // namespace Tessel::Core
