// The slot machine as the level sees it: building the reels for a level, the
// non-winning arrangement, sliding the panel, spending spins, the spin's result
// (draws and the tutorial's overrides), its timing, and paying wins.
#include <gtest/gtest.h>

#include "game/map/buy_coins_popup.h"

#include <cstdlib>

#include "engine/storage/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/pref_keys.h"
#include "game/core/puzzle_match_manager.h"
#include "game/services/safe_area.h"
#include "game/slotmachine/reel_window.h"
#include "slot_fixture.h"

namespace slot_test {
namespace {

namespace Configuration = SlotMachine::Configuration;

// Six rows of six cells, all "?", which the reel tests show to stand for a random candy. Goals and
// boosters are passed to Build separately, so a test picks its wins without touching the grid.
constexpr const char* kGrid = "? ? ? ? ? ? / ? ? ? ? ? ? / ? ? ? ? ? ? / ? ? ? ? ? ? / ? ? ? ? ? ? / ? ? ? ? ? ?";

// Joins the letters with no separator, so the order of the tiles counts as well as their kinds:
// four blue candies read "bbbb".
std::string Names(const std::vector<LevelTileRef>& tiles) {
  std::string out;
  for (const auto& t : tiles) out += NameOf(t.get());
  return out;
}

// Fills in only the tiles and the coins, and the other settings keep their defaults. The default
// of 40 coins equals what Build's level pays, as the first test checks.
Configuration::PossibleTilesResult Settings(std::vector<SlotTileConfiguration> tiles, int coins = 40) {
  Configuration::PossibleTilesResult s;
  s.possibleTiles = std::move(tiles);
  s.coinsToWin = coins;
  return s;
}

// Both helpers read the stored preferences and not a field of the machine, so they show what was
// really saved. The tests start from 10 spins and 100 coins: one spin leaves 9, and one win of 40
// coins makes 140.
int Spins() { return engine::Prefs::GetInt(PrefKeys::kNumSlotMachineSpins); }
int Coins() { return engine::Prefs::GetInt(PrefKeys::kNumCoins); }

// Gives the machine fixed timing, so tests can run the clock to a known moment, and a way to force
// a result. Anything that depends on a draw either forces the winner, sets the chances to zero or
// repeats the draw many times.
class ManagerTest : public SlotTest {
 protected:
  // A range with equal ends makes each reel turn for exactly 1 s. With four reels started 0.3 s
  // apart, the outcome comes 4 x 0.3 + 1 = 2.2 s after the press, which is what the waiting times
  // below build on.
  ManagerTest() {
    slot->spinTimeRange = {1.0f, 1.0f};
    slot->spinSlotDelay = 0.3f;
    slot->winSlotDelay = 0.5f;
    for (const auto& reel : slot->slots) reel->spinPlaceholderTilesCount = 12;
  }
  // As the tutorial does: the winner is the possible tiles' own entry when there is one.
  void Force(std::string_view winner, std::optional<bool> swipe = false, std::optional<int> reel = std::nullopt,
             std::optional<bool> top = std::nullopt) {
    // Stays the winner when no possible tile has that letter. Otherwise the loop replaces it with
    // the first matching entry and stops there.
    LevelTileRef tile = TileOf(winner);
    for (const auto& entry : slot->PossibleTiles()) {
      if (NameOf(entry.Tile.get()) == winner) {
        tile = entry.Tile;
        break;
      }
    }
    // All four overrides are written on each call, so nothing of an earlier Force survives:
    // leaving out the reel or the side clears it. They stay set from one spin to the next until
    // Force is called again.
    slot->SetWinningTileOverride(tile);
    slot->SetIsSwipeResultOverride(swipe);
    slot->SetSwipeResultSlotIndexOverride(reel);
    slot->SetSwipeResultTopOverride(top);
  }
};

// --- building the reels -------------------------------------------------------------

TEST_F(ManagerTest, InitBuildsTheLevelsPossibleTilesAndANonWinningStart) {
  // The goals are red candies and ice, the boosters lollipop and bomb. That gives "ri", then "LB",
  // then the colours not yet listed, "bgopy": red is a goal already and does not come a second
  // time.
  Build(kGrid, {CollectCandies(CandyColor::Red, 10), CollectElements(ElementType::Ice, 5)},
        {{BoosterType::Lollipop, true}, {BoosterType::Bomb, true}});
  std::vector<LevelTileRef> kinds;
  for (const auto& e : slot->PossibleTiles()) kinds.push_back(e.Tile);
  EXPECT_EQ(Names(kinds), "riLBbgopy");
  EXPECT_EQ(slot->coinsToWin, 40);
  // No spin has ended yet. The flag turns true after a spin without a win and stays false when a
  // win is being paid.
  EXPECT_FALSE(slot->IsResultReady());
  for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(Reel(i).Initialized());
  EXPECT_FALSE(SlotMachineManager::AreSlotResultsEqual(MiddleRow()));
}

TEST_F(ManagerTest, LevelOneTakesItsOwnFile) {
  // Has to be set before Build, which applies the settings of the level.
  PuzzleMatchManager::instance->lastSelectedLevel = 1;
  Build(kGrid, {CollectFruit(CollectableType::Cherry, 2)}, {{BoosterType::Lollipop, true}, {BoosterType::Bomb, true}});
  EXPECT_EQ(slot->coinsToWin, 50);
  std::vector<LevelTileRef> kinds;
  for (const auto& e : slot->PossibleTiles()) kinds.push_back(e.Tile);
  // The cherry goal comes first, then the two boosters, then five colours. Purple is absent here,
  // unlike in the list of the test above, which together with the 50 coins shows that other
  // settings were read.
  EXPECT_EQ(Names(kinds), "KLBbgory");
  EXPECT_EQ(slot->slots.size(), 4u) << "the tutorial needs four reels";
}

TEST_F(ManagerTest, TheStartNeverShowsALineOrASwipe) {
  Build(kGrid, {}, {{BoosterType::Lollipop, true}});
  // The arrangement is drawn at random, so one good draw proves little; 200 rounds make a rare
  // line or swipe likely to show up.
  for (int round = 0; round < 200; ++round) {
    const SlotMachine::SlotResult result = slot->GenerateNonMatchingResult();
    ASSERT_EQ(result.size(), 4u);
    std::vector<LevelTileRef> middles;
    for (const auto& reel : result) {
      ASSERT_EQ(reel.size(), 3u);
      // Each reel's result has three rows, and element 1 is the one on the winning line.
      middles.push_back(reel[1]);
    }
    EXPECT_FALSE(SlotMachineManager::AreSlotResultsEqual(middles)) << round;
    // The first part of the pair tells whether one swipe would complete the line. A start that
    // offers one would hand the player a win before any spin.
    EXPECT_FALSE(SlotMachineManager::SwipePossible(result).first) << round;
  }
}

TEST_F(ManagerTest, TilesThatCannotAvoidALineStillGiveAStartAndALogLine) {
  Build(kGrid);
  struct Case {
    const char* name;
    std::vector<SlotTileConfiguration> tiles;
  };
  // In none of these cases can three different tiles fill a reel: three entries of one kind, two
  // entries for three rows, and one entry alone. With a single kind a line cannot be avoided at
  // all, so the search for a start has to give up instead of looping for ever.
  const Case cases[] = {
      {"one kind", {{TileOf("r"), 0.2f}, {TileOf("r"), 0.2f}, {TileOf("r"), 0.2f}}},
      {"fewer entries than rows", {{TileOf("r"), 0.2f}, {TileOf("b"), 0.2f}}},
      {"a single entry", {{TileOf("g"), 0.5f}}},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that a warning from the case before cannot satisfy the check
    // below.
    log.lines.clear();
    slot->ApplyLevelSettings(Settings(c.tiles), {}, {}, board);
    // The reels must be full even when the start is not a good one: three tiles each, whatever the
    // number of entries.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(Reel(i).SlotTileDatas().size(), 3u) << c.name;
    EXPECT_GE(log.Count(engine::LogLevel::Warning, "SlotMachineManager"), 1) << c.name;
  }
}

TEST_F(ManagerTest, NoPossibleTilesMeansNoSpinAndNothingSpent) {
  Build(kGrid);
  // Replaces the settings that Build applied with an empty tile list. This is reported as an
  // error, whereas a poor but usable list only gives a warning.
  slot->ApplyLevelSettings(Settings({}), {}, {}, board);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "no possible reel tiles"), 1);
  ShowSlot();
  slot->Spin();
  // Longer than the 2.2 s a full spin takes, so an outcome would have arrived by now if the reels
  // had started.
  hw.RunFor(3.0);
  EXPECT_EQ(Spins(), 10);
  // Neither way a spin can end was reported, with a win or without.
  EXPECT_EQ(spinsWithoutReward + rewardsStarted, 0);
}

// --- the panel ----------------------------------------------------------------------

TEST_F(ManagerTest, ShowRefusesWhileSlidingWhenThereOrWhileTheBoardIsLocked) {
  Build(kGrid);
  // Five digits, so that the check of the text field also covers the thousands separator.
  engine::Prefs::SetInt(PrefKeys::kNumCoins, 12345);
  engine::SceneObject* open = slot->openButton.Get();
  engine::SceneObject* close = slot->closeButton.Get();
  EXPECT_TRUE(open->ActiveSelf());
  EXPECT_FALSE(close->ActiveSelf());

  // Opening swaps the two buttons at once, before the panel has moved. After closing, the open
  // button is checked only when the slide is over.
  slot->Show(true);
  EXPECT_TRUE(slot->IsShown());
  EXPECT_FALSE(open->ActiveSelf());
  EXPECT_TRUE(close->ActiveSelf());
  EXPECT_EQ(slot->coinsTextField->text, "12,345");
  slot->Show(false);  // sliding
  hw.RunFor(0.2);
  slot->Show(false);  // still sliding
  EXPECT_TRUE(slot->IsShown());
  // With the 0.2 s before, 0.6 s have passed and the slide is over. The refused calls must not
  // have turned the panel round, so it rests at y, the shown position; x is the hidden one.
  hw.RunFor(0.4);
  EXPECT_FLOAT_EQ(slot->background->anchoredPosition.y, slot->backgroundYPositions.y);
  slot->Show(true);  // already shown
  board->SetInputLocked(true);
  slot->Show(false);  // the board is busy
  EXPECT_TRUE(slot->IsShown());
  // Five calls so far and only the first was accepted, so there is one report and one sound.
  EXPECT_EQ(sceneProbe->Count("SlotEnterCount"), 1) << "refusals report nothing";
  EXPECT_EQ(Played("open_slot"), 1);

  board->SetInputLocked(false);
  slot->Show(false);
  EXPECT_FALSE(slot->IsShown());
  hw.RunFor(0.6);
  EXPECT_FLOAT_EQ(slot->background->anchoredPosition.y, slot->backgroundYPositions.x);
  EXPECT_TRUE(open->ActiveSelf());
  // Closing is reported under the same name as opening, hence two.
  EXPECT_EQ(sceneProbe->Count("SlotEnterCount 900"), 2);
}

TEST_F(ManagerTest, ShowMovesThePlayfieldAndTheButtonsFollowTheBoardsLock) {
  Build(kGrid);
  engine::SceneObject* field = world().CreateObject("Playfield");
  slot->playfield = field->Handle();
  // As with the panel's own positions, x is the place while the machine is hidden and y the place
  // while it is shown.
  slot->playfieldYPositions = {0.0f, -3.0f};
  ShowSlot();
  EXPECT_FLOAT_EQ(field->LocalPosition().y, -3.0f);
  board->SetInputLocked(true);
  // The buttons react as soon as the lock changes, with no frame run in between.
  EXPECT_FALSE(slot->closeButtonButton->interactable);
  EXPECT_FALSE(slot->openButtonButton->interactable);
  board->SetInputLocked(false);
  EXPECT_TRUE(slot->closeButtonButton->interactable);
}

// Out of view and still, the reels rest: they are placed again only when the
// camera, the screen or the layout changed. They follow the machine as it
// slides in, while it is in and as it slides out, and rest again after.
TEST_F(ManagerTest, TheReelsFollowTheirWindowsEveryFrameOnlyWhileTheMachineIsInViewOrSliding) {
  Build(kGrid);
  // Lets the followers place the reels and come to rest before they are counted.
  hw.RunFrames(2);
  ASSERT_FALSE(slot->windowFollowers.empty());
  // Counts the followers that still exist and are at rest. A destroyed one does not count, so a
  // result equal to the size of the list also means that none has gone.
  const auto resting = [this] {
    int n = 0;
    for (const auto& f : slot->windowFollowers) n += f.Get() != nullptr && f->Resting() ? 1 : 0;
    return n;
  };
  const int all = int(slot->windowFollowers.size());
  const engine::SceneObject& reel = Reel(0).Object();
  const float hiddenY = reel.Position().y;
  EXPECT_EQ(resting(), all);

  // A camera that moves while the machine is out: the reels keep to their window.
  engine::SceneObject& cam = camera->Object();
  // The window belongs to the interface and keeps its place on the screen, so when the camera
  // rises by 1 the reel's world position has to rise by 1 too. One frame must be enough for that.
  cam.SetPosition(cam.Position() + engine::Vec2{0.0f, 1.0f});
  hw.RunFrames(1);
  EXPECT_NEAR(reel.Position().y, hiddenY + 1.0f, 1e-3f);
  cam.SetPosition(cam.Position() - engine::Vec2{0.0f, 1.0f});
  hw.RunFrames(1);
  EXPECT_NEAR(reel.Position().y, hiddenY, 1e-3f);

  slot->Show(true);
  // Checked before any frame runs: Show itself has to wake the followers, or the reels would lag
  // behind the panel at the start of the slide.
  EXPECT_EQ(resting(), 0);
  hw.RunFor(slot->showAnimationTime * 0.5);
  const float midwayY = reel.Position().y;
  EXPECT_NE(midwayY, hiddenY) << "follows the sliding panel";
  // The second half of the slide and a little more, so that the reel is read after the panel has
  // stopped.
  hw.RunFor(slot->showAnimationTime * 0.5 + 0.1);
  const float shownY = reel.Position().y;
  EXPECT_NE(shownY, midwayY);

  slot->Show(false);
  hw.RunFor(slot->showAnimationTime + 0.1);
  EXPECT_EQ(resting(), all);
  // If the followers went to rest one step too early, the reels would stay slightly off their
  // window until something else moved them.
  EXPECT_NEAR(reel.Position().y, hiddenY, 1e-3f) << "placed where it rests before resting";
}

TEST_F(ManagerTest, TheLayoutKeepsThePanelBetweenTheBarsOfTheSafeArea) {
  // 1080 x 1920 at scale 1 with a notch of 90 and a home bar of 60 pixels.
  engine::Screen::SetSafeAreaInsets(0.0f, 90.0f, 0.0f, 60.0f);
  slot->Layout();
  engine::RectTransform* own = slot->CachedRectTransform();
  // The room left between the bars: 1920 - 560 - 340 = 1020. The panel's centre is then at -510 -
  // 560 = -1070, and the scale is 1020 / 1345, about 0.76, which is below the cap of 0.9.
  const float free = 1920.0f - (60.0f + 500.0f) - (90.0f + 250.0f);
  EXPECT_FLOAT_EQ(own->anchoredPosition.y, -0.5f * free - (60.0f + 500.0f));
  EXPECT_FLOAT_EQ(own->Size().y, 1920.0f);
  EXPECT_FLOAT_EQ(own->Object().LocalScale().x, std::min(0.9f, free / 1345.0f)) << "scaled from its designed height";
  EXPECT_FLOAT_EQ(slot->backgroundYPositions.y, 1920.0f - slot->background->Size().y);
  // The insets belong to the screen and not to this test's scene, so they are taken back here.
  engine::Screen::ClearSafeArea();
}

TEST_F(ManagerTest, TheLayoutReadsTheScenesSafeAreaWhenItHasOne) {
  // The scene's SafeArea took a notch of 120 and a home bar of 80 pixels; the
  // screen has changed since, and the layout follows the SafeArea as the rest
  // of the level's interface does until it refreshes.
  engine::Screen::SetSafeAreaInsets(0.0f, 120.0f, 0.0f, 80.0f);
  // The order matters: the SafeArea is added while the insets are set and keeps them, and the
  // screen is cleared only afterwards. From then on the two sources disagree, and the result shows
  // which one was read.
  engine::SceneObject* holder = world().CreateObject("SafeArea");
  holder->AddComponent<engine::RectTransform>();
  slot->safeArea = holder->AddComponent<::Game::SafeArea>();
  engine::Screen::ClearSafeArea();
  slot->Layout();
  // With the SafeArea's bars 1920 - 580 - 370 = 970 is free and the panel sits at -485 - 580 =
  // -1065. Read from the cleared screen it would be at -1085.
  const float free = 1920.0f - (80.0f + 500.0f) - (120.0f + 250.0f);
  EXPECT_FLOAT_EQ(slot->CachedRectTransform()->anchoredPosition.y, -0.5f * free - (80.0f + 500.0f));
  EXPECT_FLOAT_EQ(slot->CachedRectTransform()->Object().LocalScale().x, std::min(0.9f, free / 1345.0f));
}

// A notch or a home bar that comes or goes (a rotation, a system bar shown)
// changes the safe area but not the window: the panel follows it.
class SafeAreaChangeTest : public ManagerTest, public ::testing::WithParamInterface<bool> {};

// Runs once with a SafeArea in the scene and once with the screen alone, because a change has to
// reach the panel by either way.
TEST_P(SafeAreaChangeTest, ANewSafeAreaOnTheSameWindowLaysThePanelOutAgain) {
  const bool sceneSafeArea = GetParam();
  // Comes before the SafeArea is added, so that both variants start without any bars.
  engine::Screen::ClearSafeArea();
  if (sceneSafeArea) {
    engine::SceneObject* holder = world().CreateObject("SafeArea");
    holder->AddComponent<engine::RectTransform>();
    slot->safeArea = holder->AddComponent<::Game::SafeArea>();
  }
  slot->Layout();
  hw.RunFrames(2);
  engine::RectTransform* own = slot->CachedRectTransform();
  // The same sum as in the layout tests, for any two bars. Without bars it gives -585 - 500 =
  // -1085, and with 90 and 60 it gives -510 - 560 = -1070.
  const auto expectedY = [](float top, float bottom) {
    const float free = 1920.0f - (bottom + 500.0f) - (top + 250.0f);
    return -0.5f * free - (bottom + 500.0f);
  };
  ASSERT_FLOAT_EQ(own->anchoredPosition.y, expectedY(0.0f, 0.0f));

  engine::Screen::SetSafeAreaInsets(0.0f, 90.0f, 0.0f, 60.0f);
  // Layout is not called here: the machine has to notice the change by itself within these frames.
  hw.RunFrames(2);
  EXPECT_FLOAT_EQ(own->anchoredPosition.y, expectedY(90.0f, 60.0f));
  const float free = 1920.0f - (60.0f + 500.0f) - (90.0f + 250.0f);
  EXPECT_FLOAT_EQ(own->Object().LocalScale().x, std::min(0.9f, free / 1345.0f));

  engine::Screen::ClearSafeArea();
  hw.RunFrames(2);
  EXPECT_FLOAT_EQ(own->anchoredPosition.y, expectedY(0.0f, 0.0f)) << "and back when the bars go";
}

// Bool() runs false and then true; the names replace the bare index in the test's name.
INSTANTIATE_TEST_SUITE_P(Readers, SafeAreaChangeTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "TheScenesSafeArea" : "TheScreen");
                         });

// --- spending spins -----------------------------------------------------------------

TEST_F(ManagerTest, ASpinSpendsOneSpin) {
  // The stock goes from 10 to 9, and the press is reported once.
  Build(kGrid);
  ShowSlot();
  ASSERT_TRUE(SpinAndSettle());
  EXPECT_EQ(Spins(), 9);
  EXPECT_EQ(sceneProbe->Count("SlotSpinCount 900"), 1);
}

TEST_F(ManagerTest, WithoutSpinsTheShopOpensOnItsSpinsPageAndNothingIsSpent) {
  Build(kGrid);
  ShowSlot();
  // Emptied after the panel is open, so that only the press on the spin button meets the empty
  // stock.
  engine::Prefs::SetInt(PrefKeys::kNumSlotMachineSpins, 0);
  slot->Spin();
  hw.RunFrames(4);
  EXPECT_EQ(Spins(), 0);
  EXPECT_FALSE(slot->IsSpinning());
  // The press is reported even though no reel turns. A press while a win is paid is not, as the
  // last test of this group shows.
  EXPECT_EQ(sceneProbe->Count("SlotSpinCount"), 1);
  engine::SceneObject* popup = scene->CurrentPopup();
  ASSERT_NE(popup, nullptr);
  ASSERT_NE(popup->GetComponent<Tessel::Game::Popups::BuyCoinsPopup>(), nullptr);
  EXPECT_TRUE(popup->GetComponent<Tessel::Game::Popups::BuyCoinsPopup>()->IsShowingSpins());
}

TEST_F(ManagerTest, ASecondPressWhileSpinningIsIgnored) {
  Build(kGrid);
  ShowSlot();
  slot->Spin();
  // Half a second in, the reels are still turning. The 4 s that follow would also cover a second
  // spin started by the other press, which would end 2.2 s after it and raise the sum to 2.
  hw.RunFor(0.5);
  slot->Spin();
  hw.RunFor(4.0);
  EXPECT_EQ(Spins(), 9);
  EXPECT_EQ(rewardsStarted + spinsWithoutReward, 1);
}

// --- results --------------------------------------------------------------------------

TEST_F(ManagerTest, WithNoChanceEverySpinEndsWithoutAWin) {
  // All three chances are set before Build, so the machine never works with the defaults. With a
  // red goal and a bomb on offer, a win of any kind would have been possible otherwise.
  config->slotMachineOverallChance = 0.0f;
  config->slotMachineGoalChance = 0.0f;
  config->slotMachineBoosterChance = 0.0f;
  Build(kGrid, {CollectCandies(CandyColor::Red, 5)}, {{BoosterType::Bomb, true}});
  ShowSlot();
  // Results are drawn, so several spins are checked. No wait for rewards is needed between them,
  // since the button is ready again as soon as a spin without a win ends.
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(SpinAndSettle());
    EXPECT_FALSE(SlotMachineManager::AreSlotResultsEqual(MiddleRow())) << ShownRows();
    EXPECT_TRUE(slot->IsResultReady());
    EXPECT_TRUE(slot->spinButton->interactable);
  }
  EXPECT_EQ(spinsWithoutReward, 8);
  EXPECT_EQ(rewardsStarted, 0);
}

TEST_F(ManagerTest, AWinningTileOverridePaysAtOnceWithThatTile) {
  Build(kGrid);
  ShowSlot();
  Force("b");
  // Forced once and spun three times: the override is not used up by a win.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(SpinAndSettle());
    EXPECT_EQ(Names(MiddleRow()), "bbbb");
    EXPECT_FALSE(slot->IsResultReady());
    EXPECT_FALSE(slot->spinButton->interactable);
    // The next spin would be refused while the win is being paid.
    ASSERT_TRUE(WaitForRewards());
  }
  EXPECT_EQ(rewardsStarted, 3);
  EXPECT_EQ(spinsWithoutReward, 0);
}

TEST_F(ManagerTest, TheTutorialsSwipeResultPutsTheTileBelowTheLineOnReelThree) {
  Build(kGrid, {}, {{BoosterType::Lollipop, true}});
  ShowSlot();
  // Reel index 3 is the last of the four, and false for the top means the bottom row.
  Force("b", true, 3, false);
  ASSERT_TRUE(SpinAndSettle());
  EXPECT_EQ(spinsWithoutReward, 1);
  EXPECT_TRUE(slot->IsResultReady());
  const std::string rows = ShownRows();  // "top/middle/bottom", four letters each
  // In the string the top row is at 0 to 3, the middle at 5 to 8 and the bottom at 10 to 13, with
  // slashes at 4 and 9. So 5 to 7 are the middles of reels 0 to 2, 8 is the middle of reel 3 and
  // 13 the bottom of reel 3.
  EXPECT_EQ(rows.substr(5, 3), "bbb") << rows;
  EXPECT_NE(rows[8], 'b') << rows;
  EXPECT_EQ(rows[13], 'b') << rows;
  // The winning tile off the line and the middles of the others are marked.
  ASSERT_TRUE(slot->suggestedMatchTileDatas.has_value());
  EXPECT_EQ(slot->suggestedMatchTileDatas->size(), 4u);
  // The tile off the line comes last in the list, after the three on the line.
  EXPECT_EQ(slot->suggestedMatchTileDatas->back().Tile.Get()->Object().Parent(), &Reel(3).Object());
  EXPECT_EQ(NameOf(slot->suggestedMatchTileDatas->back().Tile.Get()), "b");
  for (const auto& marked : *slot->suggestedMatchTileDatas) {
    // Tiles rest on a reel with their animator off, so a running one is what marks them for the
    // player.
    EXPECT_TRUE(marked.Tile->CachedAnimator()->Enabled());
  }

  // The mirror case, first reel and top row: the tile is at 0, the line is complete at 6 to 8, and
  // 5 must hold something else. It also shows that a second Force replaces the first.
  Force("g", true, 0, true);
  ASSERT_TRUE(SpinAndSettle());
  const std::string again = ShownRows();
  EXPECT_EQ(again[0], 'g') << again;
  EXPECT_EQ(again.substr(6, 3), "ggg") << again;
  EXPECT_NE(again[5], 'g') << again;
}

TEST_F(ManagerTest, ReelsStopOneAfterAnotherAndTheOutcomeComesAfterTheLast) {
  Build(kGrid);
  ShowSlot();
  slot->spinSlotDelay = 0.5f;
  slot->Spin();
  // Reel i starts at 0.5 i and settles 1 s later; the outcome after 4 x 0.5 + 1.
  const double checks[] = {0.95, 1.05, 1.45, 1.55, 2.95, 3.05};
  // The times in the list count from the press, while RunFor takes a duration, so each step runs
  // only the difference.
  double now = 0.0;
  std::vector<bool> busy;
  std::vector<int> outcome;
  for (double at : checks) {
    hw.RunFor(at - now);
    now = at;
    // Reel 1 turns from 0.5 s to 1.5 s, so it is busy at 1.45 and still at 1.55. The outcome is
    // due at 4 x 0.5 + 1 = 3 s, between the last two checks.
    busy.push_back(Reel(1).IsBusy());
    outcome.push_back(spinsWithoutReward + rewardsStarted);
  }
  EXPECT_EQ(busy, (std::vector<bool>{true, true, true, false, false, false}));
  EXPECT_EQ(outcome, (std::vector<int>{0, 0, 0, 0, 0, 1}));
}

// --- paying wins ----------------------------------------------------------------------

struct RewardCase {
  const char* name;
  std::vector<std::shared_ptr<Goal>> goals;
  const char* winner;
  // Goals of different types are counted in different maps of the game state, so each case brings
  // its own way to read the number.
  std::function<int(const GameState&)> count;
  int expected;
};

class Rewards : public ManagerTest, public ::testing::WithParamInterface<RewardCase> {};

// Each case pays 40 coins on top of 100 and refreshes the goals once, even when the winning tile
// answers no goal. Only the count in the game state differs. The bomb is on offer but not the
// winner, so its stock stays at 0.
TEST_P(Rewards, CoinsAlwaysAndTheGoalsTheTileAnswers) {
  const RewardCase& c = GetParam();
  Build(kGrid, c.goals, {{BoosterType::Bomb, true}});
  ShowSlot();
  Force(c.winner);
  ASSERT_TRUE(SpinAndSettle());
  // The payment goes on after the reels have settled; the flag and the disabled button last until
  // it is over.
  EXPECT_TRUE(slot->isRewarding);
  ASSERT_TRUE(WaitForRewards());
  EXPECT_FALSE(slot->isRewarding);
  EXPECT_TRUE(slot->spinButton->interactable);
  EXPECT_EQ(Coins(), 140);
  EXPECT_EQ(c.count(board->gameState), c.expected);
  EXPECT_EQ(boardProbe->updateGoals, 1);
  EXPECT_EQ(sceneProbe->Count("SlotProfitSum 900 40"), 1);
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::NumBoosters(BoosterType::Bomb)), 0);
}

// A line counts one for each of its four tiles, so candies, elements and blocks give 4. A cherry
// line gives 1. With two goals of the same colour the line is credited once for each goal, 2 x 4 =
// 8.
INSTANTIATE_TEST_SUITE_P(
    Wins, Rewards,
    ::testing::Values(RewardCase{"RedForARedGoal",
                                 {CollectCandies(CandyColor::Red, 20)},
                                 "r",
                                 [](const GameState& s) { return s.collectedCandies.at(CandyColor::Red); },
                                 4},
                      RewardCase{"RedWithoutARedGoal",
                                 {CollectCandies(CandyColor::Blue, 20)},
                                 "r",
                                 [](const GameState& s) {
                                   // The sum of both colours must be 0: red has no goal, and a red
                                   // line must not be credited to blue. The lookup throws for a
                                   // missing key, so both colours need an entry even when nothing
                                   // was collected.
                                   return s.collectedCandies.at(CandyColor::Red) +
                                          s.collectedCandies.at(CandyColor::Blue);
                                 },
                                 0},
                      RewardCase{"CherryCountsOnce",
                                 {CollectFruit(CollectableType::Cherry, 5)},
                                 "K",
                                 [](const GameState& s) { return s.collectedCollectables.at(CollectableType::Cherry); },
                                 1},
                      RewardCase{"HoneyForAHoneyGoal",
                                 {CollectElements(ElementType::Honey, 20)},
                                 "h",
                                 [](const GameState& s) { return s.collectedElements.at(ElementType::Honey); },
                                 4},
                      RewardCase{
                          "MarshmallowForABlockGoal",
                          {CollectBlocks(SpecialBlockType::Marshmallow, 20)},
                          "M",
                          [](const GameState& s) { return s.collectedSpecialBlocks.at(SpecialBlockType::Marshmallow); },
                          4},
                      RewardCase{"TwoGoalsOfOneColourEachCredited",
                                 {CollectCandies(CandyColor::Green, 20), CollectCandies(CandyColor::Green, 30)},
                                 "g",
                                 [](const GameState& s) { return s.collectedCandies.at(CandyColor::Green); },
                                 8}),
    [](const ::testing::TestParamInfo<RewardCase>& info) { return info.param.name; });

TEST_F(ManagerTest, ABoosterWinStocksTheBoosterAndLeavesTheGoals) {
  Build(kGrid, {CollectCandies(CandyColor::Red, 20)}, {{BoosterType::Bomb, true}});
  // Starts at 2, so that 3 at the end shows both that the stock was added to and not overwritten,
  // and that a line gives one booster and not four.
  engine::Prefs::SetInt(PrefKeys::NumBoosters(BoosterType::Bomb), 2);
  ShowSlot();
  // Taken after the panel is open, so that only refreshes caused by the win are counted.
  const int refreshes = boardProbe->boosterBarRefreshes;
  Force("B");
  ASSERT_TRUE(SpinAndSettle());
  ASSERT_TRUE(WaitForRewards());
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::NumBoosters(BoosterType::Bomb)), 3);
  EXPECT_EQ(boardProbe->boosterBarRefreshes, refreshes + 1);
  EXPECT_EQ(boardProbe->updateGoals, 0);
  EXPECT_EQ(board->gameState.collectedCandies.at(CandyColor::Red), 0);
  EXPECT_EQ(sceneProbe->Count("SlotBoosterWinCount 900 num_boosters_1"), 1);
  EXPECT_EQ(Played("Win"), 1);
  // The coins are paid with a booster win too.
  EXPECT_EQ(Coins(), 140);
}

TEST_F(ManagerTest, AGoalWinThatCompletesTheLevelClosesTheSlotMachine) {
  // The winning line collects 4 reds. A goal of 8 is left half done and the machine stays open; a
  // goal of 4 is met, so the level ends and the panel closes. The order matters, since the second
  // round closes it.
  for (const int amount : {8, 4}) {
    Build(kGrid, {CollectCandies(CandyColor::Red, amount)});
    // The panel is still open from the first round if Build has left it so, and Show refuses when
    // it is already shown.
    if (!slot->IsShown()) ShowSlot();
    Force("r");
    ASSERT_TRUE(SpinAndSettle());
    ASSERT_TRUE(WaitForRewards());
    EXPECT_EQ(sceneProbe->ended, amount == 4);
    EXPECT_EQ(slot->IsShown(), amount != 4) << "goal of " << amount;
  }
}

TEST_F(ManagerTest, TheCoinCounterCountsUpAndEndsOnTheBalance) {
  Build(kGrid);
  ShowSlot();
  Force("g");
  ASSERT_TRUE(SpinAndSettle());
  // In the middle of the count, so the text must lie strictly between the old balance of 100 and
  // the new one of 140. By 2.1 s it has to show the exact balance. Below 1,000 there is no
  // separator to stop the conversion to a number.
  hw.RunFor(1.0);
  const int shown = std::atoi(slot->coinsTextField->text.c_str());
  EXPECT_GT(shown, 100);
  EXPECT_LT(shown, 140);
  hw.RunFor(1.1);
  EXPECT_EQ(slot->coinsTextField->text, "140");
}

TEST_F(ManagerTest, NoSpinWhileAWinIsPaid) {
  Build(kGrid);
  ShowSlot();
  Force("g");
  ASSERT_TRUE(SpinAndSettle());
  // SpinAndSettle returns with the payment still running, so this press falls into it.
  slot->Spin();
  EXPECT_EQ(Spins(), 9);
  EXPECT_EQ(sceneProbe->Count("SlotSpinCount"), 1) << "refused before anything else";
  // Lets the payment finish before the scene is taken down.
  ASSERT_TRUE(WaitForRewards());
}

}  // namespace
}  // namespace slot_test
