/*
 * Gives the player a won prize. ApplyPrize routes each kind either to a system held by the root
 * object or, for boosters, to a counter kept in Prefs. PrizeSprites lists the pictures in the
 * order of the prize kinds, so one enum value picks both the effect and the icon.
 */
#include "game/map/prize_table.h"

#include "engine/core/log.h"
#include "engine/storage/prefs.h"
#include "game/core/coins_system.h"
#include "game/core/lives_system.h"
#include "game/core/pref_keys.h"
#include "game/core/puzzle_match_manager.h"
#include "game/core/spins_system.h"

namespace Tessel::Game::Common {

void IncreaseBoosters(int booster, int amount) {
  const std::string key = PrefKeys::NumBoosters(booster);
  // Added to the stored count and saved at once, so the booster does not wait for a later save.
  engine::Prefs::SetInt(key, engine::Prefs::GetInt(key) + amount);
  engine::Prefs::Save();
}

void ApplyPrize(DailyBonusType type, int amount) {
  PuzzleMatchManager* root = PuzzleMatchManager::instance;
  // Checked ahead of the switch, so without the root even booster prizes, which need only Prefs,
  // are not given.
  if (root == nullptr) {
    engine::LogError("Prize: no root object; nothing given");
    return;
  }
  switch (type) {
    case DailyBonusType::Coins1:
    case DailyBonusType::Coins2:
    case DailyBonusType::Coins3:
    case DailyBonusType::Coins4:
    case DailyBonusType::Coins5:
    case DailyBonusType::Coins6:
      if (root->coinsSystem != nullptr) root->coinsSystem->BuyCoins(amount);
      break;
    case DailyBonusType::Lives:
      // The amount plays no part for lives.
      if (root->livesSystem != nullptr) root->livesSystem->RefillLives();
      break;
    case DailyBonusType::Lollipop: IncreaseBoosters(0, amount); break;
    case DailyBonusType::Bomb: IncreaseBoosters(1, amount); break;
    case DailyBonusType::Switch: IncreaseBoosters(2, amount); break;
    case DailyBonusType::ColorBomb: IncreaseBoosters(3, amount); break;
    case DailyBonusType::Spins:
      if (root->spinsSystem != nullptr) root->spinsSystem->BuySpins(amount);
      break;
  }
}

const std::array<std::string, 12>& PrizeSprites() {
  // The order must follow the enum: index 6 is the heart for Lives, index 11 the spin for Spins. A
  // new kind needs its picture at its own value.
  static const std::array<std::string, 12> sprites = {
      "art/map/coins_1.svg",     "art/map/coins_2.svg",         "art/map/coins_3.svg",
      "art/map/coins_4.svg",     "art/map/coins_5.svg",         "art/map/coins_6.svg",
      "art/ui/heart.svg",        "art/boosters/lollipop.svg",   "art/boosters/bomb.svg",
      "art/boosters/switch.svg", "art/boosters/color_bomb.svg", "art/ui/spin.svg"};
  return sprites;
}

}  // namespace Tessel::Game::Common
