// SpinsSystem: the slot machine's spin balance, kept under
// "num_slotmachine_spins". A component on the root object
// (PuzzleMatchManager::instance->spinsSystem), beside the coins and lives.
//
// A new player starts with slotMachineMaxSpins. The balance has no upper bound,
// never goes below 0 and is saved at every change; subscribers get the new value.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace SlotMachine::Spins {

class SpinsSystem : public engine::Component {
 public:
  using Callback = std::function<void(int)>;

  [[nodiscard]] int CurrentSpins() const;

  // Also used with 0 (only notifies) and with a negative amount (tutorial).
  void BuySpins(int amount);
  void SpendSpins(int amount);
  engine::EventToken Subscribe(Callback callback) { return onSpinsUpdated.Subscribe(std::move(callback)); }
  void Unsubscribe(engine::EventToken token) { onSpinsUpdated.Unsubscribe(token); }

  engine::Event<int> onSpinsUpdated;

 protected:
  void Start() override;

 private:
  void Store(long long balance);
};

}  // namespace SlotMachine::Spins
