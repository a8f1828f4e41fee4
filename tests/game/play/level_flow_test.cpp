// The level flow of the in-level scene: start behind the goals popup, the limit
// display and countdown, the end-of-level decision, win with stars and stored
// progress, the out-of-limit offer with its rising prices, the loss, replay,
// restart, pause and exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/storage/prefs.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "game/board/tile.h"
#include "game/core/background_music.h"
#include "game/core/base_scene.h"
#include "game/core/sound_fx.h"
#include "game/core/sound_manager.h"
#include "engine/audio/audio_source.h"
#include "game/core/coins_system.h"
#include "game/core/lives_system.h"
#include "game/core/pref_keys.h"
#include "game/core/puzzle_match_manager.h"
#include "game/play/end_game_popup.h"
#include "game/play/exit_game_popup.h"
#include "game/play/in_game_settings_popup.h"
#include "game/play/level_goals_popup.h"
#include "game/play/no_moves_or_time_popup.h"
#include "tests/game/play/play_fixture.h"

namespace play_test {
namespace {

using namespace Tessel::Game;
namespace Keys = Common::PrefKeys;
using engine::Prefs::GetInt;
using engine::Prefs::SetInt;

// --- start of a level ---------------------------------------------------------------

TEST_F(PlayTest, ALevelStartsBehindItsGoalsPopupAndPlayBeginsWhenItCloses) {
  // Two goals, so that the popup has to split them: the candy goal becomes an item in the list,
  // while the score goal gets its own object beside it and must not be counted as an item.
  WriteLevel({.id = 3, .goals = "[" + CollectCandyGoal("Red", 12) + "," + ScoreGoal(900) + "]"});
  SetInt(Keys::kNumOutOfMovesAndTime, 4);  // left over from an earlier attempt
  Open(3);

  // The popup does not have to be there on the first frame, so the test polls for up to a second.
  // This is an ASSERT because the checks below go through the popup's pointers.
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Popups::LevelGoalsPopup>() != nullptr; }, 1.0));
  EXPECT_FALSE(scene->gameStarted);
  EXPECT_EQ(GetInt(Keys::kNumOutOfMovesAndTime), 0);
  EXPECT_EQ(scene->LevelId(), 3);
  ASSERT_NE(Tessel::Core::BackgroundMusic::Instance, nullptr);
  ASSERT_NE(Tessel::Core::BackgroundMusic::Instance->currentMusicData, nullptr);
  EXPECT_EQ(Tessel::Core::BackgroundMusic::Instance->currentMusicData->MusicType, Tessel::Core::MusicType::ingame);
  EXPECT_EQ(TextOf(scene->CurrentPopup(), "Ribbon/Title"), "Level 3");
  // One goal item (the red candies) and the score beside it.
  auto* popup = TopPopup<Popups::LevelGoalsPopup>();
  // Checked before Items()[0] is read below. A size of 1 also shows that the score goal was left
  // out of the list.
  ASSERT_EQ(popup->goals.Items().size(), 1u);
  EXPECT_EQ(TextOf(&popup->goals.Items()[0]->Object(), "Amount"), "12");
  EXPECT_TRUE(popup->goals.scoreGoalItem.Get()->ActiveSelf());
  EXPECT_EQ(popup->goals.scoreGoalItemText.Get()->text, "900");

  // Both event names end in the level id. They are searched for in the whole list, so neither
  // their order nor other events between them matter.
  const std::vector<std::string> events = EventNames();
  EXPECT_NE(std::find(events.begin(), events.end(), "level_start_3"), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "coins_at_start_level_3"), events.end());

  // The two runs bracket the closing time. Counted from the moment the popup was found, play must
  // still be waiting at kShowTime - 0.2 and must have begun by kShowTime + 0.1.
  RunFor(Popups::LevelGoalsPopup::kShowTime - 0.2);
  EXPECT_FALSE(scene->gameStarted);
  RunFor(0.3);
  EXPECT_TRUE(scene->gameStarted);
  EXPECT_FALSE(scene->gameFinished);
}

// With a popup open, the pause button closes the top one instead of opening the settings. Closing
// the goals popup early must still lead to the start of play, or the level would hang with nothing
// on screen.
TEST_F(PlayTest, PauseDuringTheGoalsPopupClosesItAndPlayStillStarts) {
  WriteLevel({.id = 1});
  Open(1);
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Popups::LevelGoalsPopup>() != nullptr; }, 1.0));
  scene->OnPauseButtonPressed();
  EXPECT_EQ(scene->CurrentPopup(), nullptr);
  ASSERT_TRUE(hw.RunUntil([this] { return scene->gameStarted; }, 1.0));
}

// No level 42 is written, so loading fails. The three extra seconds at the end give a delayed
// start the chance to show itself.
TEST_F(PlayTest, AMissingLevelFileShowsAnAlertInsteadOfPlaying) {
  Open(42);
  ASSERT_TRUE(hw.RunUntil([this] { return scene->CurrentPopup() != nullptr; }, 1.0));
  EXPECT_EQ(TextOf(scene->CurrentPopup(), "Ribbon/Title"), "Level unavailable");
  EXPECT_EQ(TextOf(scene->CurrentPopup(), "Body"), "Level 42 could not be loaded.");
  RunFor(3.0);
  EXPECT_FALSE(scene->gameStarted);
}

// A level that never started costs nothing, whether the player quits the game or
// leaves through the exit popup.
TEST_F(PlayTest, ALevelThatDidNotLoadCostsNoLife) {
  // Each pass opens the scene afresh, so the second way out does not depend on what the first one
  // left behind.
  for (const bool quit : {true, false}) {
    SCOPED_TRACE(quit ? "quitting" : "leaving");
    Open(42);
    ASSERT_TRUE(hw.RunUntil([this] { return scene->CurrentPopup() != nullptr; }, 1.0));
    if (quit) {
      hw.world().NotifyQuit();
    } else {
      scene->OnExitButtonPressed();
      // The exit question opens although the alert is already up. The 0.4 s after it lets the
      // popup finish coming in before its button is clicked.
      ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Popups::ExitGamePopup>() != nullptr; }, 1.0));
      RunFor(0.4);
      Click(InPopup("ExitButton"));
      // The lives are counted after the scene change is complete, so a charge made at any point on
      // the way out would be seen.
      ASSERT_TRUE(hw.RunUntil([this] { return hw.world().ActiveSceneName() == "LevelScene"; }, 3.0));
    }
    EXPECT_EQ(Common::LivesSystem::CurrentLives(), kMaxLives);
  }
}

// --- the limit ------------------------------------------------------------------------

TEST_F(PlayTest, AMovesLevelShowsItsMovesAsThePlainNumber) {
  WriteLevel({.id = 1, .limit = 23});
  OpenAndStart(1);
  EXPECT_EQ(ui->limitTitleText.Get()->text, "Moves");
  EXPECT_EQ(ui->limitText.Get()->text, "23");
  // A moves level keeps the font size held in movesFontSize; a timed level uses kTimeFontSize
  // instead, as the next test checks.
  EXPECT_FLOAT_EQ(ui->limitText.Get()->fontSize, ui->movesFontSize);
  RunFor(2.0);
  EXPECT_EQ(board->currentLimit, 23) << "no time runs on a moves level";
  EXPECT_EQ(ui->limitText.Get()->text, "23");
}

TEST_F(PlayTest, ATimedLevelShowsSecondsUntilPlayThenCountsDownInMinutesAndSeconds) {
  WriteLevel({.id = 2, .limitType = "Time", .limit = 90});
  // Open, not OpenAndStart: the display has to be read while the goals popup still holds the level
  // back. Until play begins the limit is a plain count of seconds, "90" and not "01:30".
  Open(2);
  EXPECT_EQ(ui->limitTitleText.Get()->text, "Time");
  EXPECT_FLOAT_EQ(ui->limitText.Get()->fontSize, UI::GameUi::kTimeFontSize);
  EXPECT_EQ(ui->limitText.Get()->text, "90");
  RunFor(2.0);
  EXPECT_EQ(ui->limitText.Get()->text, "90") << "the goals popup is still up";

  ASSERT_TRUE(hw.RunUntil([this] { return scene->gameStarted; }, 2.0));
  // One second off at once, then one a second.
  EXPECT_EQ(ui->limitText.Get()->text, "01:29");
  // The ticks are counted from the start of play. At 0.98 s the display still reads 01:29, at 1.03
  // s the next second is gone, and at 4.03 s four ticks have passed: 89 - 4 = 85, shown as 01:25.
  RunFor(0.98);
  EXPECT_EQ(ui->limitText.Get()->text, "01:29");
  RunFor(0.05);
  EXPECT_EQ(ui->limitText.Get()->text, "01:28");
  RunFor(3.0);
  EXPECT_EQ(ui->limitText.Get()->text, "01:25");
  EXPECT_EQ(board->currentLimit, 85);
}

// One input of GameBoard::FormatTime and the exact text it must give.
struct TimeCase {
  int seconds;
  const char* text;
};

class TimeFormatTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeFormatTest, MinutesAndSecondsWithoutHours) {
  EXPECT_EQ(Common::GameBoard::FormatTime(GetParam().seconds), GetParam().text);
}

// The text is mm:ss with the hours dropped, not carried into the minutes: 3599 is 59:59, 3600
// wraps to 00:00, and 3661 leaves 61 seconds, so 01:01. A negative time is shown as zero, so a
// countdown that overshoots cannot print a minus sign.
INSTANTIATE_TEST_SUITE_P(Cases, TimeFormatTest,
                         ::testing::Values(TimeCase{0, "00:00"}, TimeCase{9, "00:09"}, TimeCase{59, "00:59"},
                                           TimeCase{60, "01:00"}, TimeCase{125, "02:05"}, TimeCase{3599, "59:59"},
                                           TimeCase{3600, "00:00"}, TimeCase{3661, "01:01"}, TimeCase{-5, "00:00"}));

TEST_F(PlayTest, WhenTheTimeIsUpTheOutOfTimeOfferOpens) {
  // Three seconds and a score goal of 500 that nobody plays for. The first second goes at once, so
  // the clock runs out about two seconds after the start, well inside the 4 s wait below.
  WriteLevel({.id = 2, .limitType = "Time", .limit = 3, .goals = "[" + ScoreGoal(500) + "]"});
  OpenAndStart(2);
  ASSERT_TRUE(hw.RunUntil([this] { return scene->gameFinished; }, 4.0));
  EXPECT_EQ(ui->limitText.Get()->text, "00:00");
  EXPECT_EQ(scene->CurrentPopup(), nullptr) << "the offer waits 0.75 s";
  // 0.8 s is just past the 0.75 s delay, so the offer has to be there by now.
  RunFor(0.8);
  auto* offer = TopPopup<Popups::NoMovesOrTimePopup>();
  ASSERT_NE(offer, nullptr);
  EXPECT_EQ(offer->title1Text.Get()->text, "Out of time!");
  EXPECT_EQ(offer->title2Text.Get()->text, "Add +15 extra seconds to continue.");
  EXPECT_EQ(offer->costText.Get()->text, std::to_string(kExtraTimeCost));
  // One popup class serves both kinds of limit. On a timed level the group for moves is hidden and
  // the one for time is shown; OutOfMovesTest checks the reverse.
  EXPECT_FALSE(offer->movesGroup.Get()->ActiveSelf());
  EXPECT_TRUE(offer->timeGroup.Get()->ActiveSelf());
}

TEST_F(PlayTest, BuyingMoreTimeRestartsTheCountdownFromTheExtraSeconds) {
  // The short limit brings the offer up quickly. The score goal stays unmet, so running out leads
  // to the offer and not to a win.
  WriteLevel({.id = 2, .limitType = "Time", .limit = 2, .goals = "[" + ScoreGoal(500) + "]"});
  OpenAndStart(2);
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Popups::NoMovesOrTimePopup>() != nullptr; }, 5.0));
  RunFor(0.4);
  Click(InPopup("PlayButton"));
  EXPECT_FALSE(scene->gameFinished);
  EXPECT_EQ(Common::CoinsSystem::CurrentCoins(), kInitialCoins - kExtraTimeCost);
  // The 15 bought seconds follow the same rule as a fresh start: one is taken off at once, so the
  // display reads 00:14 right after the click and 00:13 a second later.
  EXPECT_EQ(ui->limitText.Get()->text, "00:14");
  RunFor(1.0);
  EXPECT_EQ(ui->limitText.Get()->text, "00:13");
}

// --- moves from the player's swaps -------------------------------------------------------

// No line anywhere; swapping (2, 0) with (2, 1) lines up three reds in the top
// row, swapping (0, 3) with (1, 3) makes nothing.
const std::vector<std::string> kSwapGrid = {"R R B G Y", "G B R Y G", "Y G B R B", "B Y G B Y", "G B Y G R"};

TEST_F(PlayTest, OnlyPerformedMovesCountAgainstTheLimit) {
  WriteLevel({.id = 5, .limit = 12, .goals = "[" + CollectCandyGoal("Red", 40) + "]", .grid = kSwapGrid});
  OpenAndStart(5);
  // Both counters are captured by reference, so every event raised during a swipe shows up here at
  // once.
  int successes = 0;
  int errors = 0;
  board->SuccessMovePerformed.Subscribe([&successes] { ++successes; });
  board->ErrorMovePerformed.Subscribe([&errors] { ++errors; });
  // Drops the sounds played while the level was starting, so that Played("Error") below counts the
  // swipe alone.
  ClearSounds();

  // A swap that lines up nothing: one error event, one error sound, and both the board's limit and
  // the display stay at 12.
  Swipe(0, 3, 1, 3);
  RunFor(0.6);
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(Played("Error"), 1);
  EXPECT_EQ(board->currentLimit, 12);
  EXPECT_EQ(ui->limitText.Get()->text, "12");

  // The move is charged when the swap is performed, not when the cascade has settled. The limit
  // and its text are therefore checked before any time is run.
  Swipe(2, 0, 2, 1);
  EXPECT_EQ(successes, 1);
  EXPECT_EQ(board->currentLimit, 11);
  EXPECT_EQ(ui->limitText.Get()->text, "11");
  RunFor(0.4);  // the swap's own movement
  // Settled means both conditions at once: input is unlocked and no gravity pass is still counted.
  ASSERT_TRUE(hw.RunUntil([this] { return !board->InputLocked() && board->_applyGravityAsyncCount == 0; }, 10.0));
  // At least three, not exactly three: the candies that fall in may line up again and collect more
  // reds. For the same reason the score is compared with the board's own value and not with a
  // fixed number.
  EXPECT_GE(board->gameState.collectedCandies[Common::CandyColor::Red], 3);
  EXPECT_GT(board->gameState.score, 0);
  EXPECT_EQ(ui->scoreText.Get()->text, std::to_string(board->gameState.score));
  EXPECT_FALSE(scene->gameFinished);
}

// This is the same swipe that costs a move in the test above, so a limit that stays at 12 shows
// that the touch was kept from the board and not that the swap was a bad one.
TEST_F(PlayTest, TheBoardGetsNoTouchWhilePlayHasNotStartedOrAPopupIsOpen) {
  WriteLevel({.id = 5, .limit = 12, .goals = "[" + CollectCandyGoal("Red", 40) + "]", .grid = kSwapGrid});
  Open(5);
  RunFor(0.5);
  Swipe(2, 0, 2, 1);  // under the goals popup
  RunFor(0.5);
  EXPECT_EQ(board->currentLimit, 12);

  ASSERT_TRUE(hw.RunUntil([this] { return scene->gameStarted && !scene->AnyPopupOpen(); }, 4.0));
  scene->OnPauseButtonPressed();
  // Two frames only: the board has to be closed to touches almost as soon as pause is pressed, not
  // just once the popup has come to rest.
  Frame(2);
  Swipe(2, 0, 2, 1);
  RunFor(0.5);
  EXPECT_EQ(board->currentLimit, 12);
}

TEST_F(PlayTest, TheSwapThatUsesTheLastMoveAndMeetsTheGoalsWins) {
  // The goal is exactly what the swap yields: it lines up three reds in the top row and uses the
  // single move. The limit is then 0 with the goals met, and the goals must count first.
  WriteLevel({.id = 5, .limit = 1, .goals = "[" + CollectCandyGoal("Red", 3) + "]", .grid = kSwapGrid});
  OpenAndStart(5);
  Swipe(2, 0, 2, 1);
  EXPECT_EQ(ui->limitText.Get()->text, "0");
  // Two waits for two steps. The game is finished once the cascade has settled, which may take
  // several seconds; the popup follows after its own delay.
  ASSERT_TRUE(hw.RunUntil([this] { return scene->gameFinished; }, 10.0));
  ASSERT_TRUE(hw.RunUntil([this] { return scene->CurrentPopup() != nullptr; }, 3.0));
  EXPECT_NE(TopPopup<Popups::WinPopup>(), nullptr);
  EXPECT_TRUE(ui->GoalItems().at(0)->isCompleted);
}

TEST_F(PlayTest, TheLastMoveWithoutTheGoalsLeadsToTheOffer) {
  // The same last move with a goal of 40 reds, far more than the three it lines up, so the level
  // ends out of moves.
  WriteLevel({.id = 5, .limit = 1, .goals = "[" + CollectCandyGoal("Red", 40) + "]", .grid = kSwapGrid});
  OpenAndStart(5);
  Swipe(2, 0, 2, 1);
  ASSERT_TRUE(hw.RunUntil([this] { return scene->CurrentPopup() != nullptr; }, 10.0));
  EXPECT_NE(TopPopup<Popups::NoMovesOrTimePopup>(), nullptr);
}

// --- the end-of-level decision ------------------------------------------------------------

struct EndCase {
  // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
  // or underscores.
  const char* name;
  int movesLeft;
  bool goalsMet;
  // What the first check has to return. This is not the same as finished: running out of moves
  // finishes the game, yet the check answers false, while a win answers true.
  bool returns;
  // The expected gameFinished right after the check, before either popup has had time to open.
  bool finished;
  bool winPopup;
  bool offer;
};

// PlayTest already brings the googletest base class. WithParamInterface adds just the parameter,
// where TestWithParam would bring in a second Test base.
class EndOfLevelTest : public PlayTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndOfLevelTest, GoalsDecideBeforeTheLimit) {
  const EndCase& c = GetParam();
  WriteLevel({.id = 1, .limit = 10, .goals = "[" + CollectCandyGoal("Red", 3) + "]"});
  OpenAndStart(1);
  // Limit and collected candies are written straight into the board, so each row of the table is
  // reached without playing a cascade.
  board->currentLimit = c.movesLeft;
  if (c.goalsMet) board->gameState.collectedCandies[Common::CandyColor::Red] = 3;
  EXPECT_EQ(SettleAndCheck(), c.returns);
  EXPECT_EQ(scene->gameFinished, c.finished);
  // 0.7 s and then 0.1 s, to step over the 0.75 s delay: no popup before it, the right one after
  // it. For the case that goes on playing, both popup checks expect nothing.
  RunFor(0.7);
  EXPECT_EQ(scene->CurrentPopup(), nullptr) << "nothing before 0.75 s";
  RunFor(0.1);
  EXPECT_EQ(TopPopup<Popups::WinPopup>() != nullptr, c.winPopup);
  EXPECT_EQ(TopPopup<Popups::NoMovesOrTimePopup>() != nullptr, c.offer);
  // Once finished, every further test answers at once and opens nothing more.
  if (c.finished) {
    // True in every finished case, including OutOfMoves, whose first check returned false. A
    // second popup would show up as a size of 2.
    EXPECT_TRUE(SettleAndCheck());
    RunFor(1.0);
    EXPECT_EQ(scene->currentPopups.size(), 1u);
  }
}

// The two rows with 0 moves left differ just in the goals: met, they give a win; open, they give
// the offer. With 4 moves left, the goals alone decide between a win and playing on.
INSTANTIATE_TEST_SUITE_P(Cases, EndOfLevelTest,
                         ::testing::Values(EndCase{"MovesLeftGoalsOpen", 4, false, false, false, false, false},
                                           EndCase{"MovesLeftGoalsMet", 4, true, true, true, true, false},
                                           EndCase{"LastMoveMeetsTheGoals", 0, true, true, true, true, false},
                                           EndCase{"OutOfMoves", 0, false, false, true, false, true}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST_F(PlayTest, AWinWithMovesLeftRunsTheAwardBeforeTheWinPopup) {
  WriteLevel({.id = 1, .limit = 10, .goals = "[" + ScoreGoal(10) + "]", .awardSpecialCandies = true});
  OpenAndStart(1);
  // Two moves left over give the award something to use up. The score goal of 10 is met by writing
  // the score directly, so all points above 10 come from the award.
  board->currentLimit = 2;
  board->gameState.score = 10;
  ASSERT_TRUE(SettleAndCheck());
  RunFor(0.8);
  // By 0.8 s a win without an award would already show its popup. Here the award has to be running
  // in its place.
  EXPECT_TRUE(board->CurrentlyAwarding());
  EXPECT_EQ(TopPopup<Popups::WinPopup>(), nullptr) << "not yet: the award runs first";
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Popups::WinPopup>() != nullptr; }, 30.0));
  // The award uses up the leftover moves, so the limit ends at 0. The popup must show the score as
  // it stands after the award and not the 10 points the level was won with.
  EXPECT_EQ(board->currentLimit, 0);
  EXPECT_GT(board->gameState.score, 10) << "the award's explosions score too";
  EXPECT_EQ(TopPopup<Popups::WinPopup>()->scoreText.Get()->text, std::to_string(board->gameState.score));
}

TEST_F(PlayTest, AWinOnTheLastMoveSkipsTheAward) {
  WriteLevel({.id = 1, .limit = 10, .goals = "[" + ScoreGoal(10) + "]", .awardSpecialCandies = true});
  OpenAndStart(1);
  // Awards are switched on for this level too, but no moves are left to turn into candies. The win
  // popup therefore comes after the ordinary delay.
  board->currentLimit = 0;
  board->gameState.score = 10;
  ASSERT_TRUE(SettleAndCheck());
  EXPECT_FALSE(board->CurrentlyAwarding());
  RunFor(0.8);
  EXPECT_NE(TopPopup<Popups::WinPopup>(), nullptr);
}

TEST_F(PlayTest, ALevelWithoutGoalsIsWonAtTheFirstCheck) {
  // An empty goal list counts as met. Other tests here use "[]" as the shortest way to a won
  // level.
  WriteLevel({.id = 1, .goals = "[]"});
  OpenAndStart(1);
  EXPECT_TRUE(SettleAndCheck());
}

TEST_F(PlayTest, EndingTheGameStopsTheCountdown) {
  WriteLevel({.id = 2, .limitType = "Time", .limit = 60, .goals = "[" + ScoreGoal(10) + "]"});
  OpenAndStart(2);
  board->gameState.score = 10;
  EXPECT_TRUE(SettleAndCheck());
  // Read after the check has finished the game. If the countdown still ran, the three seconds
  // below would take about three off this value.
  const int left = board->currentLimit;
  RunFor(3.0);
  EXPECT_EQ(board->currentLimit, left);
}

// --- winning ------------------------------------------------------------------------------

TEST_F(PlayTest, AWinStoresStarsAndBestScoreAndShowsThemInTheWinPopup) {
  // The score of 2400 set below passes the thresholds 1000 and 2000 but not 3000, which makes two
  // stars.
  WriteLevel({.id = 1, .goals = "[" + ScoreGoal(100) + "]", .score1 = 1000, .score2 = 2000, .score3 = 3000});
  OpenAndStart(1);
  board->gameState.score = 2400;
  ASSERT_TRUE(SettleAndCheck());
  // The next level is already stored when the check returns, before the popup opens. A player who
  // quits during the delay therefore keeps the unlocked level.
  EXPECT_EQ(GetInt(Keys::kNextLevel), 2);
  EXPECT_TRUE(Common::PuzzleMatchManager::instance->unlockedNextLevel);
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Popups::WinPopup>() != nullptr; }, 2.0));
  auto* win = TopPopup<Popups::WinPopup>();
  EXPECT_EQ(GetInt(Keys::LevelStars(1)), 2);
  EXPECT_EQ(GetInt(Keys::LevelScore(1)), 2400);
  EXPECT_EQ(win->levelText.Get()->text, "Level 1");
  EXPECT_EQ(win->scoreText.Get()->text, "2400");
  // The images count from 0: index 1 is the second star, lit for two stars, and index 2 is the
  // third, which carries the popup's disabled sprite.
  EXPECT_EQ(win->starImages[1].Get()->sprite, "art/ui/star_on.svg");
  EXPECT_EQ(win->starImages[2].Get()->sprite, win->disabledStarSprite);
  // Only a score goal: no goal items, the "score only" line instead.
  EXPECT_TRUE(win->scoreOnlyReachedText.Get()->ActiveSelf());
  EXPECT_TRUE(win->goalGroup.Items().empty());
}

TEST_F(PlayTest, WinningAnEarlierLevelLeavesTheNextLevelAlone) {
  WriteLevel({.id = 3, .goals = "[]"});
  // The player is already at level 7. Winning level 3 must not pull the stored value back to 4,
  // and the flag for a newly unlocked level has to stay off.
  SetInt(Keys::kNextLevel, 7);
  OpenAndStart(3);
  ASSERT_TRUE(SettleAndCheck());
  EXPECT_EQ(GetInt(Keys::kNextLevel), 7);
  EXPECT_FALSE(Common::PuzzleMatchManager::instance->unlockedNextLevel);
}

TEST_F(PlayTest, TheWinPopupTicksTheGoalsThatWereMet) {
  WriteLevel({.id = 1, .goals = "[" + CollectCandyGoal("Red", 2) + "," + CollectCandyGoal("Blue", 2) + "]"});
  OpenAndStart(1);
  board->gameState.collectedCandies[Common::CandyColor::Red] = 2;
  board->gameState.collectedCandies[Common::CandyColor::Blue] = 5;
  // The collected counts were written straight into the game state, so the goal display is brought
  // up to date by hand before the level is won.
  ui->UpdateGoals(board->gameState);
  ASSERT_TRUE(SettleAndCheck());
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Popups::WinPopup>() != nullptr; }, 2.0));
  const auto items = TopPopup<Popups::WinPopup>()->goalGroup.Items();
  ASSERT_EQ(items.size(), 2u);
  // Red is met exactly with 2 of 2 and Blue is passed with 5 of 2; both have to be ticked. A
  // ticked item hides its cross and its amount as well.
  for (auto* item : items) {
    EXPECT_TRUE(item->tickImage.Get()->Object().ActiveSelf());
    EXPECT_FALSE(item->crossImage.Get()->Object().ActiveSelf());
    EXPECT_FALSE(item->amountText.Get()->Object().ActiveSelf());
  }
  EXPECT_FALSE(TopPopup<Popups::WinPopup>()->scoreOnlyReachedText.Get()->ActiveSelf());
}

struct StarsCase {
  // The number handed to SetStars.
  int stars;
  // How many stars, counted from the left, must still be lit afterwards.
  int lit;
};

class WinStarsTest : public PlayTest, public ::testing::WithParamInterface<StarsCase> {};

TEST_P(WinStarsTest, StarsBeyondTheCountAreDimmedWithoutTheirEffects) {
  WriteLevel({.id = 1, .goals = "[]"});
  OpenAndStart(1);
  // A fresh popup: all three stars lit until told otherwise.
  scene->OpenPopup<Popups::WinPopup>(std::string(Popups::WinPopup::kTemplate));
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Popups::WinPopup>() != nullptr; }, 1.0));
  auto* win = TopPopup<Popups::WinPopup>();
  // Called directly on the popup, so the stars are tested apart from scores and thresholds.
  win->SetStars(GetParam().stars);
  // Star i owns one image and the two particle objects 2i and 2i + 1, so the second star (i = 1)
  // has particles 2 and 3. With a count of 1, the first star keeps all of its parts, and the other
  // two are dimmed with their particles off.
  for (int i = 0; i < 3; ++i) {
    const bool lit = i < GetParam().lit;
    EXPECT_EQ(win->starImages[std::size_t(i)].Get()->sprite == win->disabledStarSprite, !lit) << "star " << i + 1;
    EXPECT_EQ(win->starParticles[std::size_t(2 * i)].Get()->ActiveSelf(), lit);
    EXPECT_EQ(win->starParticles[std::size_t(2 * i + 1)].Get()->ActiveSelf(), lit);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, WinStarsTest,
                         ::testing::Values(StarsCase{0, 0}, StarsCase{1, 1}, StarsCase{2, 2}, StarsCase{3, 3}));

// --- out of moves: the offer, buying, the shop, declining ---------------------------------

class OutOfMovesTest : public PlayTest {
 protected:
  // Every test of this class begins in play on level 4. Its goal of 30 reds stays open, so using
  // up the moves leads to the offer.
  void SetUp() override {
    WriteLevel({.id = 4, .limit = 10, .goals = "[" + CollectCandyGoal("Red", 30) + "]"});
    OpenAndStart(4);
  }
  // Ends the moves without playing them, runs the end-of-level check and returns the offer once it
  // can be clicked. It can be called again after a purchase or a replay. The wait inside is an
  // EXPECT, since fatal assertions need a void function; if the offer does not come, the result is
  // null, so callers that use the pointer test it first.
  Popups::NoMovesOrTimePopup* RunOut() {
    board->currentLimit = 0;
    // Setting currentLimit directly does not go through a move, so the display is set to match.
    ui->SetLimit(0);
    SettleAndCheck();
    EXPECT_TRUE(hw.RunUntil([this] { return TopPopup<Popups::NoMovesOrTimePopup>() != nullptr; }, 2.0));
    RunFor(0.4);  // popped in, ready for a finger
    return TopPopup<Popups::NoMovesOrTimePopup>();
  }
};

TEST_F(OutOfMovesTest, TheOfferSaysWhatItSellsAndForHowMuch) {
  auto* offer = RunOut();
  ASSERT_NE(offer, nullptr);
  // This count drives the price. The first offer sets it to 1 and still asks the base price; a
  // second offer in the same attempt costs one increment more.
  EXPECT_EQ(GetInt(Keys::kNumOutOfMovesAndTime), 1);
  EXPECT_EQ(offer->title1Text.Get()->text, "Out of moves!");
  EXPECT_EQ(offer->title2Text.Get()->text, "Add +5 extra moves to continue.");
  EXPECT_EQ(offer->numExtraMovesText.Get()->text, "+5");
  // Literal figures on purpose: they pin what the player reads. The price of 120 and the balance
  // of 500 are kExtraMovesCost and kInitialCoins in the other tests.
  EXPECT_EQ(offer->costText.Get()->text, "120");
  EXPECT_EQ(offer->numCoinsText.Get()->text, "500");
  EXPECT_TRUE(offer->movesGroup.Get()->ActiveSelf());
  EXPECT_FALSE(offer->timeGroup.Get()->ActiveSelf());
  EXPECT_TRUE(offer->girl.Get()->ActiveSelf());
  EXPECT_FALSE(offer->boy.Get()->ActiveSelf());
}

TEST_F(OutOfMovesTest, BuyingSetsTheMovesToTheExtraAmountAndTheNextOfferCostsMore) {
  RunOut();
  ClearSounds();
  Click(InPopup("PlayButton"));
  EXPECT_EQ(Common::CoinsSystem::CurrentCoins(), kInitialCoins - kExtraMovesCost);
  EXPECT_EQ(Played("CoinsPopButton"), 1);
  EXPECT_FALSE(scene->gameFinished);
  // The five bought moves are the new limit. Play goes on from there, with gameFinished taken
  // back.
  EXPECT_EQ(board->currentLimit, kNumExtraMoves);
  EXPECT_EQ(ui->limitText.Get()->text, "5");
  // The first offer has to be gone before RunOut is called again; otherwise RunOut could find the
  // old popup and return it as the second offer.
  ASSERT_TRUE(hw.RunUntil([this] { return !scene->AnyPopupOpen(); }, 1.0));

  auto* second = RunOut();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->costText.Get()->text, std::to_string(kExtraMovesCost + kExtraMovesCostIncrement));
  // 500 - 120 = 380, the balance after the first purchase.
  EXPECT_EQ(second->numCoinsText.Get()->text, "380");
  Click(InPopup("PlayButton"));
  EXPECT_EQ(Common::CoinsSystem::CurrentCoins(), kInitialCoins - 2 * kExtraMovesCost - kExtraMovesCostIncrement);
}

TEST_F(OutOfMovesTest, TooFewCoinsLeadToTheShopAndBackToADearerOffer) {
  // Set before the offer opens. 50 coins are less than the 120 it asks, so the buy button leads to
  // the shop.
  SetInt(Keys::kNumCoins, 50);
  RunOut();
  ClearSounds();
  Click(InPopup("PlayButton"));
  // The plain button sound, not "CoinsPopButton", which goes with a purchase that was paid for.
  EXPECT_EQ(Played("Button"), 1);
  EXPECT_EQ(Common::CoinsSystem::CurrentCoins(), 50) << "nothing spent";
  ASSERT_TRUE(
      hw.RunUntil([this] { return scene->CurrentPopup() && scene->CurrentPopup()->Name() == "BuyCoinsPopup"; }, 1.0));
  EXPECT_EQ(scene->currentPopups.size(), 1u) << "the offer gave way to the shop";

  // Closing the shop brings the offer back without a further check. This counts as a second offer:
  // the count becomes 2 and the price goes up one increment, although nothing was bought.
  scene->CloseCurrentPopup();
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Popups::NoMovesOrTimePopup>() != nullptr; }, 1.0));
  EXPECT_EQ(GetInt(Keys::kNumOutOfMovesAndTime), 2);
  EXPECT_EQ(TopPopup<Popups::NoMovesOrTimePopup>()->costText.Get()->text,
            std::to_string(kExtraMovesCost + kExtraMovesCostIncrement));
  EXPECT_TRUE(scene->gameFinished);
}

TEST_F(OutOfMovesTest, DecliningLosesTheLevelAndALife) {
  RunOut();
  ClearSounds();
  Click(InPopup("ExitButton"));
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Popups::LosePopup>() != nullptr; }, 1.0));
  // The life is taken on declining, so it is already gone when the lose popup is up. With
  // kMaxLives at 5, the text below reads 4.
  EXPECT_EQ(Common::LivesSystem::CurrentLives(), kMaxLives - 1);
  auto* lose = TopPopup<Popups::LosePopup>();
  EXPECT_EQ(lose->levelText.Get()->text, "Level 4");
  EXPECT_EQ(lose->scoreText.Get()->text, "0");
  ASSERT_EQ(lose->goalGroup.Items().size(), 1u);
  // The mirror of the win popup: the open goal of 30 reds is marked with its cross.
  EXPECT_TRUE(lose->goalGroup.Items()[0]->crossImage.Get()->Object().ActiveSelf());
  RunFor(0.1);
  EXPECT_EQ(Played("Rain"), 1) << "it rains while the lose popup is up";
  EXPECT_EQ(lose->lifeLostText.Get()->text, "You lost a life: 4 lives left");
}

TEST_F(OutOfMovesTest, LosingTheLastLifeSaysSo) {
  // The decline takes this one life, leaving none. The popup then uses a sentence of its own and
  // not one with a count of 0.
  SetInt(Keys::kNumLives, 1);
  RunOut();
  Click(InPopup("ExitButton"));
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Popups::LosePopup>() != nullptr; }, 1.0));
  EXPECT_EQ(TopPopup<Popups::LosePopup>()->lifeLostText.Get()->text, "You lost your last life");
}

TEST_F(OutOfMovesTest, TheLosePopupStopsItsRainWhenItGoes) {
  RunOut();
  // Calls the handler instead of clicking the button, since this test is about the rain and not
  // about the touch.
  TopPopup<Popups::NoMovesOrTimePopup>()->OnExitButtonPressed();
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Popups::LosePopup>() != nullptr; }, 1.0));
  RunFor(0.2);
  auto* manager = Tessel::Core::SoundManager::instance;
  ASSERT_NE(manager, nullptr);
  // Looks through the sound manager's child players and counts those whose source holds the clip
  // "Rain". A player may have no source or no clip, so both are tested before the name is read.
  // The count tells a stopped sound from one still held, which Played, counting sounds started,
  // cannot.
  auto playingRain = [manager] {
    std::vector<Tessel::Core::SoundFx*> players;
    manager->Object().GetComponentsInChildren(players);
    int n = 0;
    for (auto* p : players) {
      auto* source = p->audioSource.Get();
      if (source != nullptr && source->Clip() && source->Clip()->Name() == "Rain") ++n;
    }
    return n;
  };
  EXPECT_EQ(playingRain(), 1);
  TopPopup<Popups::LosePopup>()->Close();
  RunFor(0.6);
  EXPECT_EQ(playingRain(), 0);
}

// The last move settles while the player has a popup up (pressed pause, or
// opened the booster shop, as the cascade fell): the end popup waits for it.
struct CoveredEndCase {
  // Used as the test's name, so it has to be unique and free of spaces.
  const char* name;
  const char* popup;   // the template the player opened
  bool goalsMet;       // a win, else out of moves
  bool award = false;  // won with moves left: the award runs first
};

class CoveredEndTest : public PlayTest, public ::testing::WithParamInterface<CoveredEndCase> {};

TEST_P(CoveredEndTest, TheEndPopupWaitsUntilTheOpenPopupCloses) {
  const CoveredEndCase& c = GetParam();
  WriteLevel({.id = 4, .limit = 10, .goals = "[" + CollectCandyGoal("Red", 30) + "]", .awardSpecialCandies = c.award});
  OpenAndStart(4);
  // The award needs a leftover move to work on, so its case keeps one. The other cases end on the
  // last move with 0.
  board->currentLimit = c.award ? 1 : 0;
  if (c.goalsMet) board->gameState.collectedCandies[Common::CandyColor::Red] = 30;
  if (c.award) {
    // The player presses pause while the leftover move is being turned into a candy.
    SettleAndCheck();
    ASSERT_TRUE(hw.RunUntil([this] { return board->CurrentlyAwarding() && !scene->AnyPopupOpen(); }, 5.0));
  }
  scene->OpenPopup<Tessel::Core::Popup>(c.popup);
  ASSERT_TRUE(hw.RunUntil([this] { return scene->CurrentPopup() != nullptr; }, 1.0));
  // The pointer is kept so that the check below can tell the player's own popup from another one
  // that took its place.
  const engine::SceneObject* covering = scene->CurrentPopup();
  if (!c.award) SettleAndCheck();
  EXPECT_TRUE(scene->gameFinished);

  // Much longer than the 0.75 s delay, so an end popup that did not wait would be up by now. The
  // award case gets 10 s, because the award itself has to run to its end first.
  RunFor(c.award ? 10.0 : 3.0);
  EXPECT_EQ(scene->CurrentPopup(), covering) << "nothing opens over the player's popup";
  // Searches the whole world, not just the top of the popup stack, so an end popup waiting beneath
  // the player's would be found too.
  EXPECT_EQ(hw.world().FindObjectOfType<Popups::NoMovesOrTimePopup>(true), nullptr);
  EXPECT_EQ(hw.world().FindObjectOfType<Popups::WinPopup>(true), nullptr);

  scene->CloseCurrentPopup();
  // OpeningCount has to be zero as well, so that no popup is still on its way in when the kind of
  // popup is checked.
  ASSERT_TRUE(hw.RunUntil([this] { return scene->CurrentPopup() != nullptr && !scene->OpeningCount(); }, 2.0));
  EXPECT_EQ(TopPopup<Popups::WinPopup>() != nullptr, c.goalsMet);
  EXPECT_EQ(TopPopup<Popups::NoMovesOrTimePopup>() != nullptr, !c.goalsMet);
  RunFor(1.0);
  EXPECT_EQ(GetInt(Keys::kNumOutOfMovesAndTime), c.goalsMet ? 0 : 1) << "one offer, set up once";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CoveredEndTest,
    ::testing::Values(CoveredEndCase{"OutOfMovesUnderThePausePopup", "Popups/InGameSettingsPopup", false},
                      CoveredEndCase{"OutOfMovesUnderTheBoosterShop", "Popups/BuyBoostersPopup", false},
                      CoveredEndCase{"WonUnderThePausePopup", "Popups/InGameSettingsPopup", true},
                      CoveredEndCase{"AwardEndsUnderThePausePopup", "Popups/InGameSettingsPopup", true, true}),
    [](const ::testing::TestParamInfo<CoveredEndCase>& info) { return std::string(info.param.name); });

// --- replay and restart ------------------------------------------------------------------

TEST_F(OutOfMovesTest, ReplayRestartsWithTheGoalsPopupAndResetsThePrices) {
  RunOut();
  TopPopup<Popups::NoMovesOrTimePopup>()->OnExitButtonPressed();
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Popups::LosePopup>() != nullptr; }, 1.0));
  RunFor(0.4);
  // Clears the events of the first attempt, so the restart event found below comes from this
  // click.
  analytics.events.clear();
  Click(InPopup("ReplayButton"));
  // The restart resets its state within the click itself. Flags, offer count, limit and display
  // are all checked before any time is run.
  EXPECT_FALSE(scene->gameStarted);
  EXPECT_FALSE(scene->gameFinished);
  EXPECT_EQ(GetInt(Keys::kNumOutOfMovesAndTime), 0);
  EXPECT_EQ(board->currentLimit, 10);
  EXPECT_EQ(ui->limitText.Get()->text, "10");
  EXPECT_EQ(Common::LivesSystem::CurrentLives(), kMaxLives - 1) << "the replay itself costs nothing";
  const std::vector<std::string> events = EventNames();
  EXPECT_NE(std::find(events.begin(), events.end(), "level_restart_4"), events.end());
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Popups::LevelGoalsPopup>() != nullptr; }, 1.0));
  ASSERT_TRUE(hw.RunUntil([this] { return scene->gameStarted; }, 3.0));

  // Runs out once more. The price is back at the base, where a further offer in the old attempt
  // would have cost one increment more.
  auto* offer = RunOut();
  ASSERT_NE(offer, nullptr);
  EXPECT_EQ(offer->costText.Get()->text, std::to_string(kExtraMovesCost)) << "a restart resets the count";
}

TEST_F(OutOfMovesTest, ReplayWithoutLivesOpensTheLivesShopInstead) {
  RunOut();
  TopPopup<Popups::NoMovesOrTimePopup>()->OnExitButtonPressed();
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Popups::LosePopup>() != nullptr; }, 1.0));
  RunFor(0.4);
  // Set after the loss, so the loss goes its normal way and the replay button is the first to meet
  // an empty stock of lives.
  SetInt(Keys::kNumLives, 0);
  Click(InPopup("ReplayButton"));
  ASSERT_TRUE(
      hw.RunUntil([this] { return scene->CurrentPopup() && scene->CurrentPopup()->Name() == "BuyLivesPopup"; }, 1.0));
  EXPECT_TRUE(scene->gameFinished) << "no restart";
  EXPECT_EQ(scene->currentPopups.size(), 2u) << "the lose popup stays under the shop";
}

TEST_F(OutOfMovesTest, LeavingThroughTheLosePopupCostsNoSecondLife) {
  RunOut();
  TopPopup<Popups::NoMovesOrTimePopup>()->OnExitButtonPressed();
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Popups::LosePopup>() != nullptr; }, 1.0));
  RunFor(0.4);
  Click(InPopup("MapButton"));
  // Declining has already taken the life. The count is read after the scene change, so a second
  // charge on leaving would show.
  ASSERT_TRUE(hw.RunUntil([this] { return hw.world().ActiveSceneName() == "LevelScene"; }, 3.0));
  EXPECT_EQ(Common::LivesSystem::CurrentLives(), kMaxLives - 1);
}

// The board's colours as rows of letters ("." for an empty cell), with the
// cells whose tile is not where its cell is, or does not know its cell, in
// lower case.
std::string BoardLetters(const Common::GameBoard& board) {
  std::string out;
  for (int y = 0; y < board.Height(); ++y) {
    if (y > 0) out += '\n';
    for (int x = 0; x < board.Width(); ++x) {
      if (x > 0) out += ' ';
      // An empty cell gives "." and a tile that is not a candy gives "?". Both skip the position
      // test, so they say nothing about whether the tile is in place.
      const engine::SceneObject* object = board.GetTile(x, y);
      const auto* candy = object != nullptr ? object->GetComponent<Common::Candy>() : nullptr;
      if (candy == nullptr) {
        out += object == nullptr ? '.' : '?';
        continue;
      }
      static constexpr char kLetters[] = "BGOPRY";  // CandyColor order
      // The colour's number is the index into kLetters, so 4 gives R. The clamp keeps a number
      // outside 0 to 5 from reading past the letters; it takes the nearest end instead.
      char letter = kLetters[std::clamp(int(candy->color), 0, 5)];
      const engine::Vec2 at = object->Position();
      const engine::Vec2 cell = board.CellPosition(board.CellIndex(x, y));
      // Positions are floats, so a tile counts as placed when it is within a thousandth of a unit
      // of its cell on both axes.
      const bool placed = std::abs(at.x - cell.x) < 1e-3f && std::abs(at.y - cell.y) < 1e-3f;
      // Two separate faults end in lower case: a tile drawn in the wrong place, and a candy whose
      // own x and y do not match its cell. Adding 'a' - 'A' turns R into r.
      if (!placed || candy->x != x || candy->y != y) letter = char(letter + ('a' - 'A'));
      out += letter;
    }
  }
  return out;
}

TEST_F(PlayTest, ARestartMidCascadeStopsTheOldBoardsFallsAndPasses) {
  WriteLevel({.id = 5, .limit = 12, .goals = "[" + CollectCandyGoal("Red", 40) + "]", .grid = kSwapGrid});
  OpenAndStart(5);
  const std::string fresh = BoardLetters(*board);
  // Makes sure that the level was laid out as kSwapGrid says, with every tile in place. Without
  // this, comparing with fresh after the restart could match two boards that are wrong in the same
  // way.
  ASSERT_EQ(fresh, "R R B G Y\nG B R Y G\nY G B R B\nB Y G B Y\nG B Y G R");
  Swipe(2, 0, 2, 1);
  // The swap is over, the reds are gone and the candies above fall in.
  RunFor(0.4);
  // Confirms that the restart really falls into a running cascade. If the fall were already over,
  // the test would pass without testing anything.
  ASSERT_GT(board->_applyGravityAsyncCount, 0);
  ASSERT_TRUE(board->InputLocked());

  scene->RestartGame();
  // Long after the old pass would have settled, while the goals popup is still up.
  RunFor(1.8);
  EXPECT_EQ(BoardLetters(*board), fresh) << "every tile on its cell, as the level lays it out";
  // Passes of the old board must not leave their count or their lock behind, or the new board
  // would refuse input. Score and limit are back at the level's start as well.
  EXPECT_EQ(board->_applyGravityAsyncCount, 0);
  EXPECT_FALSE(board->InputLocked());
  EXPECT_FALSE(board->HasHintTask()) << "hints wait for play to start";
  EXPECT_EQ(board->gameState.score, 0);
  EXPECT_EQ(board->currentLimit, 12);

  ASSERT_TRUE(hw.RunUntil([this] { return scene->gameStarted && !scene->AnyPopupOpen(); }, 3.0));
  RunFor(0.6);
  // The grid is the same again, so the same swap has to work: it takes the limit from 12 to 11.
  Swipe(2, 0, 2, 1);
  RunFor(0.5);
  EXPECT_EQ(board->currentLimit, 11) << "the new board takes moves";
}

// --- pause and exit ------------------------------------------------------------------------

TEST_F(PlayTest, PauseOpensTheSettingsAndPauseAgainClosesTheTopPopup) {
  WriteLevel({.id = 1});
  OpenAndStart(1);
  engine::SceneObject* pauseButton = hw.world().Find("PauseButton");
  Click(pauseButton);
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Popups::InGameSettingsPopup>() != nullptr; }, 1.0));
  RunFor(0.4);
  // The popup's background keeps the finger off the pause button beneath it;
  // the pause key still reaches the scene.
  Click(pauseButton);
  EXPECT_TRUE(TopPopup<Popups::InGameSettingsPopup>() != nullptr);
  // Calls the scene directly, past the touch input. The popup is off the stack as soon as the call
  // returns.
  scene->OnPauseButtonPressed();
  EXPECT_TRUE(TopPopup<Popups::InGameSettingsPopup>() == nullptr);
  EXPECT_FALSE(scene->AnyPopupOpen());
}

// Esc on the desktop: "back", never a quit that would cost the level's life.
TEST_F(PlayTest, TheBackKeyPausesAndASecondPressResumes) {
  WriteLevel({.id = 1});
  Open(1);
  RunFor(0.4);
  // The back key is not simply the pause button: OnPauseButtonPressed closes the goals popup,
  // while the back key leaves it up.
  Tessel::Core::BaseScene::BackPressed(hw.world());
  RunFor(0.3);
  EXPECT_NE(TopPopup<Popups::LevelGoalsPopup>(), nullptr) << "the goals popup has no way out to press";
  ASSERT_TRUE(hw.RunUntil([this] { return scene->gameStarted && !scene->AnyPopupOpen(); }, 5.0));

  Tessel::Core::BaseScene::BackPressed(hw.world());
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Popups::InGameSettingsPopup>() != nullptr; }, 1.0));
  RunFor(0.6);
  Tessel::Core::BaseScene::BackPressed(hw.world());
  ASSERT_TRUE(hw.RunUntil([this] { return !scene->AnyPopupOpen(); }, 1.0));
  // Still in the level, no quit asked for and no life gone: two presses of the back key do no more
  // than open and close the settings.
  EXPECT_EQ(hw.world().ActiveSceneName(), "GameScene");
  EXPECT_FALSE(hw.world().QuitRequested());
  EXPECT_EQ(Common::LivesSystem::CurrentLives(), kMaxLives);

  // Over the exit question it is "no": the level goes on and costs nothing.
  scene->OnExitButtonPressed();
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Popups::ExitGamePopup>() != nullptr; }, 1.0));
  RunFor(0.6);
  Tessel::Core::BaseScene::BackPressed(hw.world());
  ASSERT_TRUE(hw.RunUntil([this] { return !scene->AnyPopupOpen(); }, 1.0));
  EXPECT_EQ(Common::LivesSystem::CurrentLives(), kMaxLives);
  EXPECT_EQ(hw.world().ActiveSceneName(), "GameScene");
}

TEST_F(OutOfMovesTest, TheBackKeyDeclinesTheOfferAndLeavesTheLosePopupsChoiceToThePlayer) {
  RunOut();
  RunFor(0.6);
  // Pressed over the offer, then once more over the lose popup. The first press takes the popup's
  // way out; the second must leave the popup where it is.
  Tessel::Core::BaseScene::BackPressed(hw.world());
  RunFor(0.6);
  // Its close button declines, as a tap on it would: the level is lost.
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Popups::LosePopup>() != nullptr; }, 2.0));
  RunFor(0.6);
  Tessel::Core::BaseScene::BackPressed(hw.world());
  RunFor(0.6);
  EXPECT_NE(TopPopup<Popups::LosePopup>(), nullptr) << "replay or map: the player chooses";
}

TEST_F(PlayTest, ThePausePopupShowsTheLivesLeft) {
  struct Case {
    int lives;
    const char* text;
  };
  WriteLevel({.id = 1});
  OpenAndStart(1);
  // Two values to cover the wording: "lives" for five and "life" for one. The value is stored
  // while no popup is open, so each pass opens a popup that has to show the new count.
  for (const Case& c : {Case{5, "5 lives left"}, Case{1, "1 life left"}}) {
    SetInt(Keys::kNumLives, c.lives);
    scene->OnPauseButtonPressed();
    ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Popups::InGameSettingsPopup>() != nullptr; }, 1.0));
    Frame();
    EXPECT_EQ(TopPopup<Popups::InGameSettingsPopup>()->livesText.Get()->text, c.text);
    scene->OnPauseButtonPressed();
    ASSERT_TRUE(hw.RunUntil([this] { return !scene->AnyPopupOpen(); }, 1.0));
    RunFor(0.4);
  }
}

TEST_F(PlayTest, TheSettingsSwitchSoundAndMusic) {
  WriteLevel({.id = 1});
  OpenAndStart(1);
  scene->OnPauseButtonPressed();
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Popups::InGameSettingsPopup>() != nullptr; }, 1.0));
  RunFor(0.4);
  // Finds the glyph anew on each call and returns its current sprite, so one helper reads the
  // state before and after a click.
  auto glyph = [this](const char* button) {
    return InPopup(std::string(button) + "/Glyph")->GetComponent<engine::Image>()->sprite;
  };
  EXPECT_EQ(glyph("SoundButton"), "art/ui/sound_on.svg");
  EXPECT_EQ(glyph("MusicButton"), "art/ui/music_on.svg");
  Click(InPopup("SoundButton"));
  EXPECT_EQ(GetInt(Keys::kSoundEnabled), 0);
  EXPECT_EQ(glyph("SoundButton"), "art/ui/sound_off.svg");
  Click(InPopup("MusicButton"));
  EXPECT_EQ(GetInt(Keys::kMusicEnabled), 0);
  EXPECT_EQ(glyph("MusicButton"), "art/ui/music_off.svg");
  RunFor(0.5);
  Click(InPopup("SoundButton"));
  EXPECT_EQ(GetInt(Keys::kSoundEnabled), 1);
}

TEST_F(PlayTest, LeavingThroughTheExitPopupCostsALife) {
  WriteLevel({.id = 1});
  OpenAndStart(1);
  scene->OnPauseButtonPressed();
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Popups::InGameSettingsPopup>() != nullptr; }, 1.0));
  RunFor(0.4);
  // Both popups have a button named "ExitButton", and InPopup looks in the current one. This click
  // is on the settings and opens the question; the later one confirms it.
  Click(InPopup("ExitButton"));
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Popups::ExitGamePopup>() != nullptr; }, 1.0));
  EXPECT_EQ(scene->currentPopups.size(), 1u) << "the settings made way";
  RunFor(0.4);
  Click(InPopup("ExitButton"));
  // The life is taken at the click. It is counted again after the scene change, so that leaving
  // does not take a second one.
  EXPECT_EQ(Common::LivesSystem::CurrentLives(), kMaxLives - 1);
  ASSERT_TRUE(hw.RunUntil([this] { return hw.world().ActiveSceneName() == "LevelScene"; }, 3.0));
  EXPECT_EQ(Common::LivesSystem::CurrentLives(), kMaxLives - 1);
}

// A pause that let the clock run would lose a timed level behind its own pause screen.
TEST_F(PlayTest, ATimedLevelsClockWaitsWhileThePauseOrExitPopupIsUp) {
  for (const bool exitPopup : {false, true}) {
    SCOPED_TRACE(exitPopup ? "exit popup" : "pause popup");
    // The clock starts at 4 and loses one second at once, so left is 3. After half a second of
    // play, about half of the running second remains.
    WriteLevel({.id = 2, .limitType = "Time", .limit = 4, .goals = "[" + ScoreGoal(500) + "]"});
    OpenAndStart(2);
    RunFor(0.5);
    const int left = board->currentLimit;
    if (exitPopup) {
      scene->OnExitButtonPressed();
    } else {
      scene->OnPauseButtonPressed();
    }
    // Twice the whole limit: a clock that kept running would reach zero and bring the offer up.
    RunFor(8.0);
    EXPECT_EQ(board->currentLimit, left) << "no time passes while the level is covered";
    EXPECT_FALSE(scene->gameFinished);
    ASSERT_NE(scene->CurrentPopup(), nullptr);
    EXPECT_EQ(TopPopup<Popups::NoMovesOrTimePopup>(), nullptr);
    scene->OnPauseButtonPressed();  // closes the popup
    ASSERT_TRUE(hw.RunUntil([this] { return !scene->AnyPopupOpen(); }, 1.0));
    RunFor(0.05);
    EXPECT_EQ(board->currentLimit, left) << "the held second runs on from where it stopped";
    EXPECT_TRUE(board->IsCountdownRunning());
    // Pausing again and again costs no more than the time the level showed.
    for (int i = 0; i < 3; ++i) {
      scene->OnPauseButtonPressed();
      RunFor(0.6);
      scene->OnPauseButtonPressed();
      ASSERT_TRUE(hw.RunUntil([this] { return !scene->AnyPopupOpen(); }, 1.0));
    }
    EXPECT_EQ(board->currentLimit, left);
    // The rest of the held second runs out within a second. Then the clock goes on to zero and the
    // offer opens, so the pauses have not stopped the countdown for good.
    ASSERT_TRUE(hw.RunUntil([this, left] { return board->currentLimit == left - 1; }, 1.0));
    ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Popups::NoMovesOrTimePopup>() != nullptr; }, 6.0));
  }
}

TEST_F(PlayTest, ResumingFromTheExitPopupCostsNothing) {
  WriteLevel({.id = 1});
  OpenAndStart(1);
  scene->OnExitButtonPressed();
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Popups::ExitGamePopup>() != nullptr; }, 1.0));
  RunFor(0.4);
  Click(InPopup("ResumeButton"));
  ASSERT_TRUE(hw.RunUntil([this] { return !scene->AnyPopupOpen(); }, 1.0));
  // Opening the exit question is free; the life is charged when leaving is confirmed, as the test
  // of the exit popup shows.
  EXPECT_EQ(Common::LivesSystem::CurrentLives(), kMaxLives);
  EXPECT_EQ(hw.world().ActiveSceneName(), "GameScene");
}

TEST_F(PlayTest, TheSettingsCarryTheInLevelMenuButtonOverThePopupsAndBack) {
  WriteLevel({.id = 1});
  OpenAndStart(1);
  engine::SceneObject* hud = hw.world().Find("GameUICanvas");
  // The scene's own in-level menu.
  engine::SceneObject* settings = hw.world().Find("SettingsButton");
  ASSERT_NE(settings, nullptr);
  scene->OnPauseButtonPressed();
  ASSERT_TRUE(hw.RunUntil([this] { return TopPopup<Popups::InGameSettingsPopup>() != nullptr; }, 1.0));
  Frame();
  // While the settings are open, the button hangs under the scene's popup canvas as its last
  // child, which places it after the popup. Left in the HUD, it would lie beneath.
  EXPECT_EQ(settings->Parent(), &scene->canvas.Get()->Object());
  EXPECT_EQ(settings->Parent()->Children().back(), settings);
  TopPopup<Popups::InGameSettingsPopup>()->OnExitButtonPressed();
  // Put back as the popup is told to close, with no time run in between, and again as the last
  // child of the HUD.
  EXPECT_EQ(settings->Parent(), hud);
  EXPECT_EQ(hud->Children().back(), settings);
}

// --- booster mode texts --------------------------------------------------------------------

TEST(BoosterPrompt, EachBoosterAsksForItsTile) {
  using Common::BoosterType;
  // Called on the class, without a scene, so a plain TEST is enough. The switch booster has its
  // own wording because it needs two tiles.
  EXPECT_EQ(GameScene::BoosterPrompt(BoosterType::Lollipop), "Select a tile for the lollipop:");
  EXPECT_EQ(GameScene::BoosterPrompt(BoosterType::Bomb), "Select a tile for the bomb:");
  EXPECT_EQ(GameScene::BoosterPrompt(BoosterType::Switch), "Swap two tiles:");
  EXPECT_EQ(GameScene::BoosterPrompt(BoosterType::ColorBomb), "Select a tile for the color bomb:");
}

TEST_F(PlayTest, BoosterModeShowsItsPromptOverTheDarkenedDisplay) {
  WriteLevel({.id = 1});
  OpenAndStart(1);
  // No booster button is passed. This test looks at the mode, the prompt and the panel, and spends
  // no booster.
  scene->EnableBoosterMode(nullptr, Common::BoosterType::Bomb);
  EXPECT_TRUE(scene->boosterMode);
  EXPECT_EQ(scene->ingameBoosterText.Get()->text, "Select a tile for the bomb:");
  // The panel fades, so its alpha is read after the fade: up within 0.45 s, down within 0.25 s. It
  // has to block touches just while it is shown, or it would keep them from the display after the
  // mode ends.
  RunFor(0.45);
  EXPECT_FLOAT_EQ(scene->ingameBoosterPanel.Get()->alpha, 1.0f);
  EXPECT_TRUE(scene->ingameBoosterPanel.Get()->blocksRaycasts);
  scene->DisableBoosterMode();
  RunFor(0.25);
  EXPECT_FALSE(scene->boosterMode);
  EXPECT_FLOAT_EQ(scene->ingameBoosterPanel.Get()->alpha, 0.0f);
  EXPECT_FALSE(scene->ingameBoosterPanel.Get()->blocksRaycasts);
}

TEST_F(PlayTest, ABoosterButtonStartsBoosterModeAndATapOnATileUsesIt) {
  WriteLevel({.id = 5, .limit = 12, .goals = "[" + CollectCandyGoal("Red", 40) + "]", .grid = kSwapGrid});
  // Stored before the level opens, so the booster bar is set up with two lollipops to spend.
  SetInt(Keys::NumBoosters(Common::BoosterType::Lollipop), 2);
  OpenAndStart(5);
  engine::SceneObject* slot = hw.world().Find("BoosterBar")->Find("Slot1");
  ASSERT_NE(slot, nullptr);
  ASSERT_FALSE(slot->Children().empty());
  Click(slot->Children().front());
  ASSERT_TRUE(scene->boosterMode);
  EXPECT_EQ(scene->currentBoosterType, Common::BoosterType::Lollipop);
  EXPECT_EQ(scene->ingameBoosterText.Get()->text, "Select a tile for the lollipop:");
  RunFor(0.5);

  // Tapping a tile goes to the booster, not to the swap input.
  const engine::Vec2 at = engine::Camera::Main()->WorldToScreen(board->CellPosition(board->CellIndex(2, 2)));
  // Press and release get a frame each, so the scene sees them as two separate events. The tap
  // ends the mode and takes one lollipop, 2 to 1.
  hw.PointerDown(at);
  Frame();
  hw.PointerUp(at);
  Frame();
  EXPECT_FALSE(scene->boosterMode);
  EXPECT_EQ(GetInt(Keys::NumBoosters(Common::BoosterType::Lollipop)), 1);
  EXPECT_EQ(board->currentLimit, 12) << "a booster costs no move";
}

}  // namespace
}  // namespace play_test
