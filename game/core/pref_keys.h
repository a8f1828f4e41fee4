// Every key the game keeps in the preference store, in one place. Integers are
// stored as integers, texts as strings; an absent key reads as 0 or "".
// Keys with a number are built from their literal parts and the number in decimal.
#pragma once

#include <string>
#include <string_view>

#include "game/common/enums.h"

namespace Tessel::Game::Common::PrefKeys {

// JSON text of a GameConfiguration; when present it replaces the shipped one.
inline constexpr std::string_view kGameConfiguration = "game_configuration";

// Balances and their timer.
inline constexpr std::string_view kNumLives = "num_lives";
inline constexpr std::string_view kNextLifeTime = "next_life_time";  // 64-bit date-time text
inline constexpr std::string_view kNumCoins = "num_coins";
inline constexpr std::string_view kNumSlotMachineSpins = "num_slotmachine_spins";

// Switches, 1 on and 0 off.
inline constexpr std::string_view kSoundEnabled = "sound_enabled";
inline constexpr std::string_view kMusicEnabled = "music_enabled";

// Progress.
inline constexpr std::string_view kNextLevel = "next_level";
inline constexpr std::string_view kNumOutOfMovesAndTime = "num_out_of_moves_and_time";
inline constexpr std::string_view kAvatarSelected = "avatar_selected";  // 0 girl, 1 boy
inline constexpr std::string_view kTutorialPlayed = "tutorial_played";

// Daily bonus and prize wheel; the dates are day texts (stored_dates.h).
inline constexpr std::string_view kDateLastPlayed = "date_last_played";
inline constexpr std::string_view kDailyBonusDay = "daily_bonus_day";
inline constexpr std::string_view kDateLastSpin = "date_last_spin";
inline constexpr std::string_view kNumSpins = "num_spins";

// The welcome pack's store product identifier doubles as its key: 1 once bought.
inline constexpr std::string_view kWelcomePackStoreId = "com.tessel.quillmoor.welcomepack1";

// Signed-in account, written through the token store's wrapper only.
inline constexpr std::string_view kUserName = "USER_NAME";
inline constexpr std::string_view kUserImage = "USER_IMAGE";
inline constexpr std::string_view kAccessToken = "ACCESS_TOKEN_KEY";
inline constexpr std::string_view kIdentityToken = "IDENTITY_TOKEN_KEY";
inline constexpr std::string_view kRefreshToken = "REFRESHTOKEN_TOKEN_KEY";
inline constexpr std::string_view kAccessTokenExpirationTime = "ACCESS_TOKEN_EXPIRATION_TIME_KEY";
inline constexpr std::string_view kAuthenticationTime = "AUTHENTICATION_TIME_KEY";
inline constexpr std::string_view kUserIsLoggedIn = "USER_IS_LOGGED_IN_FLAG";

// "num_boosters_" + booster number (0 to 3): boosters owned.
[[nodiscard]] inline std::string NumBoosters(int booster) { return "num_boosters_" + std::to_string(booster); }
[[nodiscard]] inline std::string NumBoosters(BoosterType booster) { return NumBoosters(static_cast<int>(booster)); }
// "level_stars_" + level: best stars (1 to 3).
[[nodiscard]] inline std::string LevelStars(int level) { return "level_stars_" + std::to_string(level); }
// "level_score_" + level: best score of a win.
[[nodiscard]] inline std::string LevelScore(int level) { return "level_score_" + std::to_string(level); }
// "lvl_" + level + "_spin_booster": spins paid for cherries on that level so far.
[[nodiscard]] inline std::string LevelSpinBooster(int level) {
  return "lvl_" + std::to_string(level) + "_spin_booster";
}
// "iap_credited_" + store transaction: written with the credit of a bought pack,
// so a purchase the store delivers again after a crash is not credited twice.
[[nodiscard]] inline std::string CreditedPurchase(std::string_view transaction) {
  return "iap_credited_" + std::string(transaction);
}

}  // namespace Tessel::Game::Common::PrefKeys
