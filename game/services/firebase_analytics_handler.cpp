/*
 * Turns game happenings into named analytics events with one integer each. The public operations
 * build the names and pass them to Count for an occurrence or to Log for a coin amount, and Count
 * itself goes through Log, the single place that calls the engine. Most operations tied to a level
 * send a name ending in the level number as well as a plain total, so both can be read without
 * adding levels up.
 */
#include "game/services/firebase_analytics_handler.h"

#include <charconv>
#include <string>

#include "engine/platform/analytics_service.h"

namespace Quillmoor {
namespace {

constexpr std::string_view kAmount = "amount";
constexpr std::string_view kCoins = "coins";

// Exceptions from the engine call stop here, so callers have no failure to handle and get no sign
// of a lost event.
void Log(const std::string& name, std::string_view parameter, std::int32_t value) {
  try {
    engine::LogAnalyticsEvent(name, parameter, value);
  } catch (...) {
    // Reporting must never break the game.
  }
}

void Count(const std::string& name) { Log(name, kAmount, 1); }

// Changes ASCII letters only and leaves other bytes alone, whatever the locale: "Coins1" becomes
// "coins1".
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// The enumeration is only declared here, without its enumerators, so the cases use the numbers.
// They must stay in step with the board's definition, as the names become part of event names.
std::string BoosterTypeName(Tessel::Game::Common::BoosterType type) {
  switch (static_cast<std::int32_t>(type)) {
    case 0: return "lollipop";
    case 1: return "bomb";
    case 2: return "switch";
    case 3: return "colorbomb";
  }
  // A value without a name is still reported, by its number: 7 gives "buy_booster_7".
  return std::to_string(static_cast<std::int32_t>(type));
}

}  // namespace

void FirebaseAnalyticsHandler::StartLevel(int levelnumber, int coinsCount) {
  std::string level = std::to_string(levelnumber);
  Count("level_start_" + level);
  Count("level_start");  // the service's predefined level-start event
  Log("coins_at_start_level_" + level, kCoins, coinsCount);
}

void FirebaseAnalyticsHandler::RestartLevel(int levelnumber) {
  Count("level_restart_" + std::to_string(levelnumber));
  Count("level_restart");
}

void FirebaseAnalyticsHandler::BuyBooster(Tessel::Game::Common::BoosterType boosterType) {
  Count("buy_booster_" + BoosterTypeName(boosterType));
}

void FirebaseAnalyticsHandler::OpenShop() { Count("shop_opened"); }

void FirebaseAnalyticsHandler::SlotEnterCount(int levelnumber) {
  Count("slot_entered_" + std::to_string(levelnumber));
  Count("slot_entered");
}

void FirebaseAnalyticsHandler::SlotSpinCount(int levelnumber) {
  Count("slot_spins_" + std::to_string(levelnumber));
  Count("slot_spins");
}

// Both events carry the profit itself, so a total over levels is the sum of the parameter, not the
// number of events.
void FirebaseAnalyticsHandler::SlotProfitSum(int levelnumber, int profit) {
  Log("slot_win_" + std::to_string(levelnumber), kCoins, profit);
  Log("slot_win", kCoins, profit);
}

void FirebaseAnalyticsHandler::SlotBoosterWinCount(int levelnumber, std::string_view boosterType) {
  // Sent during play, with names past the short-string size: built in one
  // buffer that keeps its room for the next win.
  thread_local std::string name;
  // Sixteen characters hold any 32-bit level, which needs at most 11 with its sign, so the
  // conversion cannot run out of room.
  char level[16];
  const auto [end, ec] = std::to_chars(level, level + sizeof level, levelnumber);
  (void)ec;
  // to_chars writes no terminating zero, so the digits are appended as the range from level to
  // end. For "num_boosters_1" at level 12 the events are "booster_win_num_boosters_1_level_12",
  // "booster_win_num_boosters_1" and "booster_win".
  name.assign("booster_win_").append(boosterType).append("_level_").append(level, end);
  Count(name);
  name.assign("booster_win_").append(boosterType);
  Count(name);
  Count("booster_win");
}

void FirebaseAnalyticsHandler::WheelCount() { Count("spin_wheel_entered"); }

void FirebaseAnalyticsHandler::WheelWin(std::string_view selectedPrice) { Count("wheel_win_" + Lower(selectedPrice)); }

void FirebaseAnalyticsHandler::WelcomeOfferClose(std::string_view welcomePackName) {
  // A product identifier holds dots and may run past 40 characters; the service cleans the name.
  Count("welcome_offer_close_" + std::string(welcomePackName));
}

}  // namespace Quillmoor
