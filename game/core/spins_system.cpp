#include "game/core/spins_system.h"

#include <algorithm>
#include <climits>

#include "engine/storage/prefs.h"
#include "game/core/pref_keys.h"
#include "game/core/puzzle_match_manager.h"

namespace SlotMachine::Spins {

using Tessel::Game::Common::PrefKeys::kNumSlotMachineSpins;

void SpinsSystem::Start() {
  if (engine::Prefs::HasKey(kNumSlotMachineSpins)) return;
  // A counter that started before this read a missing key as 0: tell it.
  Store(Tessel::Game::Common::PuzzleMatchManager::Config().slotMachineMaxSpins);
}

// A damaged or hand-edited store may hold anything; the balance is never below 0.
int SpinsSystem::CurrentSpins() const { return std::max(0, engine::Prefs::GetInt(kNumSlotMachineSpins)); }

void SpinsSystem::BuySpins(int amount) { Store(static_cast<long long>(CurrentSpins()) + amount); }

void SpinsSystem::SpendSpins(int amount) { Store(static_cast<long long>(CurrentSpins()) - amount); }

void SpinsSystem::Store(long long balance) {
  const int value = static_cast<int>(std::clamp<long long>(balance, 0, INT_MAX));
  engine::Prefs::SetInt(kNumSlotMachineSpins, value);
  engine::Prefs::SaveSoon();
  onSpinsUpdated.Raise(value);
}

}  // namespace SlotMachine::Spins
