/*
 * Keeps one shared set of hooks, created by the first Get call.
 */
#include "game/core/shop_hooks.h"

namespace Tessel::Core {

ShopHooks& ShopHooks::Get() {
  static ShopHooks hooks;
  return hooks;
}

}  // namespace Tessel::Core
