// The game's one analytics reporter. Each operation logs its events, in order,
// through the engine's analytics sink; every event carries one integer parameter:
// "amount" (always 1, one occurrence) or "coins". Called on the main thread only;
// nothing here fails visibly (no sink: events are dropped).
#pragma once

#include <cstdint>
#include <string_view>

namespace Tessel::Game::Common {
// Defined with the board's enumerations (Lollipop 0, Bomb 1, Switch 2, ColorBomb 3).
enum class BoosterType : std::int32_t;
}  // namespace Tessel::Game::Common

namespace Quillmoor {

class FirebaseAnalyticsHandler {
 public:
  FirebaseAnalyticsHandler() = delete;

  static void StartLevel(int levelnumber, int coinsCount);
  static void RestartLevel(int levelnumber);
  static void BuyBooster(Tessel::Game::Common::BoosterType boosterType);
  static void OpenShop();
  static void SlotEnterCount(int levelnumber);
  static void SlotSpinCount(int levelnumber);
  static void SlotProfitSum(int levelnumber, int profit);
  // `boosterType` is the booster's preference key, "num_boosters_" + its number.
  static void SlotBoosterWinCount(int levelnumber, std::string_view boosterType);
  static void WheelCount();
  // `selectedPrice` is the prize's DailyBonusType name ("Coins1", "Lives", ...).
  static void WheelWin(std::string_view selectedPrice);
  // `welcomePackName` is the offered pack's store product identifier.
  static void WelcomeOfferClose(std::string_view welcomePackName);
};

}  // namespace Quillmoor
