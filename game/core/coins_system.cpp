#include "game/core/coins_system.h"

#include <algorithm>
#include <climits>

#include "engine/storage/prefs.h"
#include "game/core/pref_keys.h"

namespace Tessel::Game::Common {

int CoinsSystem::CurrentCoins() { return engine::Prefs::GetInt(PrefKeys::kNumCoins); }

void CoinsSystem::BuyCoins(int amount) { Store(static_cast<long long>(CurrentCoins()) + amount); }

void CoinsSystem::SpendCoins(int amount) { Store(static_cast<long long>(CurrentCoins()) - amount); }

void CoinsSystem::Store(long long balance) {
  // Wide arithmetic and a clamp: a huge purchase must not wrap into a debt.
  const int value = static_cast<int>(std::clamp<long long>(balance, 0, INT_MAX));
  engine::Prefs::SetInt(PrefKeys::kNumCoins, value);
  // Coins may have been paid for: durable with this frame's writes, without the
  // frame waiting on the disk (a purchase's answer waits on Save() itself).
  engine::Prefs::SaveSoon();
  onCoinsUpdated.Raise(value);
}

}  // namespace Tessel::Game::Common
