/*
 * Checks which analytics events each game operation logs, with their names, parameters, values and
 * order. A table pairs calls with expected events; one test runs it against a recording sink and
 * another runs it with no sink installed. Wheel prizes have their own name table. The last test
 * goes through the real service and reads its queue file, because names are cleaned there and not
 * in the handler. A scoped object installs the sink, so it has to be alive while the calls are
 * made.
 */
#include "game/services/firebase_analytics_handler.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/platform/analytics_service.h"

using engine::AnalyticsEvent;
using Quillmoor::FirebaseAnalyticsHandler;
using Tessel::Game::Common::BoosterType;

namespace {

// An event that only counts something: its value is 1 each time.
AnalyticsEvent Amount(std::string name) { return {std::move(name), "amount", 1}; }
AnalyticsEvent Coins(std::string name, std::int32_t coins) { return {std::move(name), "coins", coins}; }
// The cases use plain numbers, which ties 0 to lollipop, 1 to bomb, 2 to switch and 3 to
// colorbomb. Reordering the enumerators makes them fail.
BoosterType Booster(int number) { return static_cast<BoosterType>(number); }

struct Case {
  // The call as text, printed when the case fails.
  const char* call;
  std::function<void()> run;
  std::vector<AnalyticsEvent> expected;
};

// Most operations log a name with the level number first and the general name after it, so the
// order within each list matters. The names are the raw ones handed to the sink: dots in an offer
// id are still there.
std::vector<Case> Cases() {
  using H = FirebaseAnalyticsHandler;
  return {
      {"StartLevel(3, 1500)",
       [] { H::StartLevel(3, 1500); },
       {Amount("level_start_3"), Amount("level_start"), Coins("coins_at_start_level_3", 1500)}},
      {"StartLevel(12, 0)",
       [] { H::StartLevel(12, 0); },
       {Amount("level_start_12"), Amount("level_start"), Coins("coins_at_start_level_12", 0)}},
      {"RestartLevel(3)", [] { H::RestartLevel(3); }, {Amount("level_restart_3"), Amount("level_restart")}},
      {"BuyBooster(Lollipop)", [] { H::BuyBooster(Booster(0)); }, {Amount("buy_booster_lollipop")}},
      {"BuyBooster(Bomb)", [] { H::BuyBooster(Booster(1)); }, {Amount("buy_booster_bomb")}},
      {"BuyBooster(Switch)", [] { H::BuyBooster(Booster(2)); }, {Amount("buy_booster_switch")}},
      {"BuyBooster(ColorBomb)", [] { H::BuyBooster(Booster(3)); }, {Amount("buy_booster_colorbomb")}},
      {"OpenShop()", [] { H::OpenShop(); }, {Amount("shop_opened")}},
      {"SlotEnterCount(2), opening then closing",
       [] {
         H::SlotEnterCount(2);
         // The same call twice must log its two events twice, four in all, with no merging of
         // repeats.
         H::SlotEnterCount(2);
       },
       {Amount("slot_entered_2"), Amount("slot_entered"), Amount("slot_entered_2"), Amount("slot_entered")}},
      {"SlotSpinCount(5)", [] { H::SlotSpinCount(5); }, {Amount("slot_spins_5"), Amount("slot_spins")}},
      {"SlotProfitSum(4, 250)", [] { H::SlotProfitSum(4, 250); }, {Coins("slot_win_4", 250), Coins("slot_win", 250)}},
      {"SlotBoosterWinCount(7, num_boosters_0)",
       [] { H::SlotBoosterWinCount(7, "num_boosters_0"); },
       {Amount("booster_win_num_boosters_0_level_7"), Amount("booster_win_num_boosters_0"), Amount("booster_win")}},
      {"SlotBoosterWinCount(12, num_boosters_3)",
       [] { H::SlotBoosterWinCount(12, "num_boosters_3"); },
       {Amount("booster_win_num_boosters_3_level_12"), Amount("booster_win_num_boosters_3"), Amount("booster_win")}},
      {"WheelCount()", [] { H::WheelCount(); }, {Amount("spin_wheel_entered")}},
      {"WelcomeOfferClose(id)",
       [] { H::WelcomeOfferClose("com.example.game.welcomepack1"); },
       {Amount("welcome_offer_close_com.example.game.welcomepack1")}},  // cleaning is the service's job
  };
}

}  // namespace

TEST(FirebaseAnalyticsHandler, EachOperationLogsItsEventsInOrder) {
  for (const Case& c : Cases()) {
    // A fresh sink for each case keeps its events apart from the others. It is declared before the
    // scope that installs it, so it outlives that scope.
    engine::RecordingAnalyticsSink sink;
    engine::ScopedAnalyticsSink use(&sink);
    c.run();
    EXPECT_EQ(sink.events, c.expected) << c.call;
  }
}

TEST(FirebaseAnalyticsHandler, WheelWinUsesTheLowerCasePrizeName) {
  // Paired by index with the names below. The loop's 12 must match the length of both arrays, so a
  // new prize needs a change in all three places.
  const char* prizes[] = {"Coins1", "Coins2",   "Coins3", "Coins4", "Coins5",    "Coins6",
                          "Lives",  "Lollipop", "Bomb",   "Switch", "ColorBomb", "Spins"};
  const char* names[] = {"wheel_win_coins1", "wheel_win_coins2", "wheel_win_coins3",    "wheel_win_coins4",
                         "wheel_win_coins5", "wheel_win_coins6", "wheel_win_lives",     "wheel_win_lollipop",
                         "wheel_win_bomb",   "wheel_win_switch", "wheel_win_colorbomb", "wheel_win_spins"};
  engine::RecordingAnalyticsSink sink;
  engine::ScopedAnalyticsSink use(&sink);
  std::vector<AnalyticsEvent> expected;
  for (int i = 0; i < 12; ++i) {
    FirebaseAnalyticsHandler::WheelWin(prizes[i]);
    expected.push_back(Amount(names[i]));
  }
  EXPECT_EQ(sink.events, expected);
}

TEST(FirebaseAnalyticsHandler, WithoutASinkNothingHappens) {
  // The test means something only if no earlier test left a sink installed.
  ASSERT_EQ(engine::AnalyticsSink::Instance(), nullptr);
  for (const Case& c : Cases()) c.run();
  // Called separately because the case table has no wheel win.
  FirebaseAnalyticsHandler::WheelWin("Lives");
}

// Through the real service: the stored names are the cleaned ones.
TEST(FirebaseAnalyticsHandler, ReachesTheQueueWithCleanedNames) {
  // A writable array and not a pointer to a literal, since mkdtemp replaces the X characters in
  // place.
  char tmpl[] = "/tmp/tessel-reporter-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  std::filesystem::path dir = tmpl;
  {
    // The inner block ends the service's life before its file is read. The scope declared after it
    // is destroyed first, so the sink is never left pointing at a dead service.
    engine::AnalyticsService service(dir, {}, nullptr);
    engine::ScopedAnalyticsSink use(&service);
    FirebaseAnalyticsHandler::StartLevel(3, 1500);
    FirebaseAnalyticsHandler::WelcomeOfferClose("com.example.game.starter.welcomepack1");
  }
  std::vector<std::pair<std::string, std::int64_t>> stored;
  std::ifstream in(dir / "analytics_queue.jsonl");
  // The queue holds one JSON object per line, in the order logged.
  for (std::string line; std::getline(in, line);) {
    nlohmann::json e = nlohmann::json::parse(line);
    stored.emplace_back(e.at("name"), e.at("value"));
  }
  // The dots of the offer id become underscores and the name is cut to 40 characters: the 20 of
  // the prefix and the first 20 of the id, which is why it ends in the middle of a word. The extra
  // parentheses keep the commas of the type and the list from splitting the macro's arguments.
  EXPECT_EQ(stored,
            (std::vector<std::pair<std::string, std::int64_t>>{{"level_start_3", 1},
                                                               {"level_start", 1},
                                                               {"coins_at_start_level_3", 1500},
                                                               {"welcome_offer_close_com_example_game_sta", 1}}));
  std::filesystem::remove_all(dir);
}
