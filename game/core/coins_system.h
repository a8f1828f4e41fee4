// CoinsSystem: the coin balance, kept in the preference store under "num_coins".
// A component on the root object (PuzzleMatchManager::instance->coinsSystem).
//
// The balance never goes below 0 and is saved at every change; subscribers are
// called synchronously, in subscription order, with the new balance. Spending
// does not refuse: callers compare the balance with the price first.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace Tessel::Game::Common {

class CoinsSystem : public engine::Component {
 public:
  using Callback = std::function<void(int)>;

  [[nodiscard]] static int CurrentCoins();

  void BuyCoins(int amount);
  void SpendCoins(int amount);
  // Adds a callback without calling it; keep the token to unsubscribe.
  engine::EventToken Subscribe(Callback callback) { return onCoinsUpdated.Subscribe(std::move(callback)); }
  void Unsubscribe(engine::EventToken token) { onCoinsUpdated.Unsubscribe(token); }

  engine::Event<int> onCoinsUpdated;

 private:
  void Store(long long balance);
};

}  // namespace Tessel::Game::Common
