// The home screen: its buttons, the daily bonus over the days (the next day, the
// same day, a skipped day, the end of the cycle, a clock set back, a daylight
// saving change, a stored day that cannot be read), and the way to the map.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/ui/image.h"
#include "game/core/sprite_swapper.h"
#include "game/core/stored_dates.h"
#include "game/map/daily_bonus_popup.h"
#include "game/map/home_scene.h"
#include "game/map/level_scene.h"
#include "game/map/quit_game_popup.h"
#include "game/map/settings_popup.h"
#include "map_fixture.h"

namespace map_test {
namespace {

using namespace std::chrono_literals;
using Tessel::Game::Scenes::HomeScene;
namespace Popups = Tessel::Game::Popups;
namespace StoredDates = Tessel::Game::Common::StoredDates;

// Visits the home screen on chosen dates and checks which daily bonus it offers, then tests its
// sound, music, play and back buttons. The bonus rests on two preferences: the day of the last
// bonus and the position in the seven-day cycle, counted from 0. Home compares the stored day with
// the clock shortly after opening, and when a bonus is due it writes both values before the player
// claims. Tests therefore set the preferences and the clock first, call Visit, and leave home
// before visiting again. Button tests store today's date so that no bonus popup gets in the way.
class HomeTest : public MapTest {
 protected:
  // Opens home and returns the bonus popup if one opens within a second.
  Popups::DailyBonusPopup* Visit() {
    OpenHome();
    // Longer than the half second home waits before its check, so a null result means that no
    // bonus was given.
    RunFor(1.0);
    return Find<Popups::DailyBonusPopup>();
  }
  // Claims the open bonus and goes away from home.
  void Claim() {
    Click(InPopup("ClaimButton"));
    // Time for the popup to close before the scene changes. Leaving home lets the next Visit open
    // it anew and run the check again.
    RunFor(0.8);
    Load("LevelScene");
  }
  [[nodiscard]] static std::vector<bool> Ticks(const Popups::DailyBonusPopup& p) {
    std::vector<bool> out;
    for (const auto& w : p.items) out.push_back(w->tickImage->Object().ActiveSelf());
    return out;
  }
  static void StoreLastBonusDay(int year, int month, int day) {
    engine::Prefs::SetString(PrefKeys::kDateLastPlayed,
                             StoredDates::ToDayText(StoredDates::LocalMidnight(Noon(year, month, day))));
  }
};

TEST_F(HomeTest, TheFirstVisitGivesDayOneAndTheClaimPaysIt) {
  OpenHome();
  RunFor(0.4);
  EXPECT_EQ(Find<Popups::DailyBonusPopup>(), nullptr) << "the check waits half a second";
  auto* bonus = WaitForPopup<Popups::DailyBonusPopup>(1.0);
  ASSERT_NE(bonus, nullptr);
  EXPECT_EQ(Int(PrefKeys::kDailyBonusDay), 1) << "the day moves on before the claim";
  EXPECT_EQ(engine::Prefs::GetString(PrefKeys::kDateLastPlayed), "03/05/2024 00:00:00");
  EXPECT_EQ(Ticks(*bonus), (std::vector<bool>{true, false, false, false, false, false, false}));
  EXPECT_EQ(TextOf(InPopup("Day1/Amount")), "10");
  EXPECT_EQ(TextOf(InPopup("Day7/Amount")), "70");
  const int coins = Coins();
  Click(InPopup("ClaimButton"));
  EXPECT_EQ(Coins(), coins + 10);
  // Called directly, since the popup is already closing. The handler itself has to refuse the
  // second claim.
  bonus->OnButtonPressed();  // a second tap while it closes
  EXPECT_EQ(Coins(), coins + 10) << "one claim";
}

TEST_F(HomeTest, TheBonusFollowsTheCalendar) {
  // Each visit: days after the first visit; the day of the cycle shown (-1: none).
  struct Arrival {
    int day;
    int shown;
  };
  // Day 4 has no visit, so day 5 starts again at 0. Days 5 to 11 are unbroken and reach the last
  // prize, index 6, and day 12 wraps to 0. A second visit on the same day gives nothing.
  const Arrival visits[] = {{0, 0}, {0, -1}, {1, 1}, {2, 2},  {3, 3},  {5, 0},  {6, 1},
                            {7, 2}, {8, 3},  {9, 4}, {10, 5}, {11, 6}, {12, 0}, {12, -1}};
  for (const Arrival& v : visits) {
    SCOPED_TRACE("day " + std::to_string(v.day));
    // Days are added to 5 March, so the last visit falls on the 17th, at 15:00.
    SetNow(Noon(2024, 3, 5 + v.day) + 3h);
    Popups::DailyBonusPopup* bonus = Visit();
    if (v.shown < 0) {
      EXPECT_EQ(bonus, nullptr);
      // Home must be left here too, or the next visit would not start from another scene.
      Load("LevelScene");
      continue;
    }
    ASSERT_NE(bonus, nullptr);
    EXPECT_EQ(bonus->currentAmount,
              Tessel::Game::Common::PuzzleMatchManager::Config().dailyBonus[std::size_t(v.shown)].amount);
    std::vector<bool> ticks(7, false);
    // Today's day is ticked along with the earlier ones: index 3 gives four ticks.
    for (int i = 0; i <= v.shown; ++i) ticks[std::size_t(i)] = true;
    EXPECT_EQ(Ticks(*bonus), ticks);
    Claim();
  }
}

TEST_F(HomeTest, DayThreeTicksFourDaysAndGivesItsPrize) {
  StoreLastBonusDay(2024, 3, 4);
  // Index 3 is the fourth day of the cycle, whose prize is 40 coins. The visit then moves the
  // index on to 4.
  SetInt(PrefKeys::kDailyBonusDay, 3);
  Popups::DailyBonusPopup* bonus = Visit();
  ASSERT_NE(bonus, nullptr);
  EXPECT_EQ(Ticks(*bonus), (std::vector<bool>{true, true, true, true, false, false, false}));
  EXPECT_EQ(Int(PrefKeys::kDailyBonusDay), 4);
  const int coins = Coins();
  Click(InPopup("ClaimButton"));
  EXPECT_EQ(Coins(), coins + 40);
}

TEST_F(HomeTest, PrizesOfOtherKindsGoWhereTheyBelong) {
  StoreLastBonusDay(2024, 3, 4);
  SetInt(PrefKeys::kDailyBonusDay, 2);
  ASSERT_NE(Visit(), nullptr);
  Click(InPopup("ClaimButton"));
  EXPECT_EQ(Int(PrefKeys::NumBoosters(0)), 2) << "two lollipops";
  Load("LevelScene");
  // The first visit stored 5 March as the last bonus day, so the 6th is the next day and the cycle
  // goes on.
  SetNow(Noon(2024, 3, 6));
  const int spins = Int(PrefKeys::kNumSlotMachineSpins);
  // Overrides the 3 left by the first visit, to reach the day whose prize is spins.
  SetInt(PrefKeys::kDailyBonusDay, 4);
  ASSERT_NE(Visit(), nullptr);
  Click(InPopup("ClaimButton"));
  EXPECT_EQ(Int(PrefKeys::kNumSlotMachineSpins), spins + 3);
}

TEST_F(HomeTest, AClockSetBackGivesNothingUntilTheDayComesAgain) {
  StoreLastBonusDay(2024, 3, 9);
  SetInt(PrefKeys::kDailyBonusDay, 4);
  // The clock stands at 5 March, four days before the stored day. A negative difference gives no
  // bonus and leaves the index alone.
  EXPECT_EQ(Visit(), nullptr);
  EXPECT_EQ(Int(PrefKeys::kDailyBonusDay), 4);
  Load("LevelScene");
  // One day after the stored 9 March. The bonus comes only if the earlier visit left that date as
  // it was.
  SetNow(Noon(2024, 3, 10));
  Popups::DailyBonusPopup* bonus = Visit();
  ASSERT_NE(bonus, nullptr);
  EXPECT_EQ(bonus->currentAmount, 3) << "the cycle goes on from where it was: day 4, three spins";
}

TEST_F(HomeTest, AStoredDayThatCannotBeReadCountsAsNoBonusYetAndGivesOnlyOnce) {
  engine::Prefs::SetString(PrefKeys::kDateLastPlayed, "yesterday-ish");
  SetInt(PrefKeys::kDailyBonusDay, 2);
  ASSERT_NE(Visit(), nullptr);
  // The unreadable text is replaced by today's date, which is what stops a second bonus on the
  // same day.
  EXPECT_EQ(engine::Prefs::GetString(PrefKeys::kDateLastPlayed), "03/05/2024 00:00:00");
  Claim();
  EXPECT_EQ(Visit(), nullptr) << "the same day again: nothing";
}

TEST_F(HomeTest, ADaylightSavingNightStillCountsAsOneDay) {
  const char* old = std::getenv("TZ");
  // Copied into a string because setenv may change or free the text that getenv pointed to. An
  // empty optional remembers that the variable was not set at all.
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  ::tzset();
  // Clocks go forward in the night to 2024-03-31: that day has 23 hours.
  StoreLastBonusDay(2024, 3, 30);
  SetInt(PrefKeys::kDailyBonusDay, 1);
  std::tm tm{};
  // Years count from 1900 and months from 0, so this is 31 March 2024 at 00:30. The -1 below lets
  // mktime work out from the zone whether summer time applies.
  tm.tm_year = 124;
  tm.tm_mon = 2;
  tm.tm_mday = 31;
  tm.tm_hour = 0;
  tm.tm_min = 30;
  tm.tm_isdst = -1;
  SetNow(std::chrono::system_clock::from_time_t(std::mktime(&tm)));  // 23.5 h after the stored midnight
  Popups::DailyBonusPopup* bonus = Visit();
  // Not an ASSERT, which would leave the function here and skip putting the time zone back for the
  // tests that follow.
  EXPECT_NE(bonus, nullptr) << "a new calendar day, though fewer than 24 hours passed";
  if (bonus != nullptr) {
    EXPECT_EQ(bonus->currentAmount, 20);
  }
  EXPECT_EQ(engine::Prefs::GetString(PrefKeys::kDateLastPlayed), "03/31/2024 00:00:00");
  // An unset variable has to be removed again, not set to an empty text.
  if (saved) {
    ::setenv("TZ", saved->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

TEST_F(HomeTest, TheSoundAndMusicButtonsSwitchAndShowTheirState) {
  // Today's bonus counts as given, so no popup lies over the buttons when they are clicked.
  StoreLastBonusDay(2024, 3, 5);
  HomeScene* home = OpenHome();
  ASSERT_NE(home, nullptr);
  auto swapper = [](Tessel::Core::AnimatedButton* b) {
    // The swapper sits on the button's first child, so changing the order of the children would
    // break this lookup.
    return b->Object().GetChild(0)->GetComponent<Tessel::Core::SpriteSwapper>();
  };
  auto* sound = swapper(home->soundButton.Get());
  EXPECT_EQ(sound->image->sprite, sound->enabledSprite);
  Click(Named("SoundButton"));
  EXPECT_EQ(Int(PrefKeys::kSoundEnabled), 0);
  EXPECT_EQ(sound->image->sprite, sound->disabledSprite);
  auto* music = swapper(home->musicButton.Get());
  Click(Named("MusicButton"));
  EXPECT_EQ(Int(PrefKeys::kMusicEnabled), 0);
  EXPECT_EQ(music->image->sprite, music->disabledSprite);
  RunFor(0.6);
  Click(Named("MusicButton"));
  EXPECT_EQ(Int(PrefKeys::kMusicEnabled), 1);
  EXPECT_EQ(music->image->sprite, music->enabledSprite);
}

TEST_F(HomeTest, PlayLeadsToTheMapAndBackAsksBeforeQuitting) {
  StoreLastBonusDay(2024, 3, 5);
  HomeScene* home = OpenHome();
  RunFor(1.0);
  // Past the half-second check with nothing open, so the back press below meets the home screen
  // itself.
  EXPECT_EQ(Scene()->CurrentPopup(), nullptr);
  home->OnBackPressed();
  auto* quit = WaitForPopup<Popups::QuitGamePopup>();
  ASSERT_NE(quit, nullptr);
  Click(InPopup("StayButton"));
  RunFor(0.6);
  EXPECT_FALSE(hw.world().QuitRequested());
  // Staying must leave home able to ask again, and it takes the quit button to request the end.
  home->OnBackPressed();
  ASSERT_NE(WaitForPopup<Popups::QuitGamePopup>(), nullptr);
  Click(InPopup("QuitButton"));
  EXPECT_TRUE(hw.world().QuitRequested());
}

TEST_F(HomeTest, ThePlayButtonFadesToTheMap) {
  StoreLastBonusDay(2024, 3, 5);
  OpenHome();
  RunFor(1.0);
  Click(Named("PlayButton"));
  // Polled with a limit because the scene name changes only after the fade has covered the screen.
  ASSERT_TRUE(RunUntil([this] { return hw.world().ActiveSceneName() == "LevelScene"; }, 3.0));
  EXPECT_NE(Find<Tessel::Game::Scenes::LevelScene>(), nullptr);
}

TEST(CalendarDays, CountsLocalDaysNotHours) {
  using Tessel::Game::Scenes::HomeScene;
  const auto day = Noon(2024, 3, 5);
  // From noon, 11 hours reach 23:00 on the same day and 13 hours reach 01:00 on the next. Going
  // back 13 hours gives 23:00 the day before, hence -1.
  EXPECT_EQ(HomeScene::CalendarDaysBetween(day, day + 11h), 0);
  EXPECT_EQ(HomeScene::CalendarDaysBetween(day, day + 13h), 1);
  EXPECT_EQ(HomeScene::CalendarDaysBetween(day, day - 13h), -1);
  EXPECT_EQ(HomeScene::CalendarDaysBetween(Noon(2024, 12, 31), Noon(2025, 1, 2)), 2);
  // 29 February lies between the two dates, so they are two days apart.
  EXPECT_EQ(HomeScene::CalendarDaysBetween(Noon(2024, 2, 28), Noon(2024, 3, 1)), 2) << "a leap year";
}

}  // namespace
}  // namespace map_test
