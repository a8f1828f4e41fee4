// What a prize of the daily bonus or the prize wheel gives:
//   Coins1 ... Coins6   CoinsSystem::BuyCoins(amount) (they differ only in picture)
//   Lives               LivesSystem::RefillLives (lives to the maximum for
//                       livesRefillCost coins, never below 0 coins)
//   Lollipop ... ColorBomb  "num_boosters_{0}" += amount, boosters 0 to 3
//   Spins               SpinsSystem::BuySpins(amount)
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "game/core/game_configuration.h"

namespace Tessel::Game::Common {

void ApplyPrize(DailyBonusType type, int amount);
// "num_boosters_{booster}" += amount.
void IncreaseBoosters(int booster, int amount);

// A picture for every prize kind, indexed by DailyBonusType value.
[[nodiscard]] const std::array<std::string, 12>& PrizeSprites();

}  // namespace Tessel::Game::Common
