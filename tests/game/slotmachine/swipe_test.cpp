// Completing a line by swiping a reel tile: good and bad swipes, swipes onto
// other reels, a kept selection, and the marks on the tiles that would do it.
// Each test starts from the tutorial's forced result: blue on the line on
// reels 0 to 2, and on reel 3 one row below it.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/storage/prefs.h"
#include "engine/ui/button.h"
#include "game/core/pref_keys.h"
#include "slot_fixture.h"

namespace slot_test {
namespace {

// Spins the reels to a forced near-win, then swipes tiles with simulated presses and moves and
// checks the exchange, the bounce or the payout. ForceSwipeWin sets the overrides, spins, clears
// them and stores the three shown tiles of reel 3; Drag turns two tiles into a pointer path. The
// three tile pointers are null until ForceSwipeWin has run, and they describe the spin it made. On
// a reel, Entry index 0 is the line, 1 the row below it and -1 the row above. Exchanges and
// bounces run on the world's clock, so tests move time on before they check where tiles came to
// rest.
class SwipeTest : public SlotTest {
 protected:
  SwipeTest() {
    // Equal ends fix the spin time at 1 s whatever the random draw. These settings come before
    // Build, which rebuilds the slot machine for the level.
    slot->spinTimeRange = {1.0f, 1.0f};
    slot->spinSlotDelay = 0.2f;
    slot->winSlotDelay = 0.4f;
    for (const auto& reel : slot->slots) reel->spinPlaceholderTilesCount = 8;
    Build("? ? ? ? ? ? / ? ? ? ? ? ? / ? ? ? ? ? ? / ? ? ? ? ? ? / ? ? ? ? ? ?", {}, {{BoosterType::Lollipop, true}});
    ShowSlot();
  }
  void ForceSwipeWin() {
    // The override takes a tile from the machine's own list, so the blue one is looked up there by
    // name.
    for (const auto& entry : slot->PossibleTiles()) {
      if (NameOf(entry.Tile.get()) == "b") slot->SetWinningTileOverride(entry.Tile);
    }
    slot->SetIsSwipeResultOverride(true);
    // The tile that misses the line is on reel 3, and with the top override false it lies below
    // the line, at Entry(3, 1).
    slot->SetSwipeResultSlotIndexOverride(3);
    slot->SetSwipeResultTopOverride(false);
    // The row above is drawn freely; a blue one there would complete the line as well.
    engine::Prefs::SetInt(PrefKeys::kNumSlotMachineSpins, 100);
    // Spins again while the row above is blue, since the bounce test needs a neighbour that does
    // not win. The overrides stay set during the loop so that a repeat gives the same near-win,
    // and the 100 stored spins pay for the repeats.
    do {
      ASSERT_TRUE(SpinAndSettle());
    } while (NameOf(Entry(3, -1)->CurrentTile.Get()) == "b");
    // The overrides go once the result is on the reels, so a later spin in the same test draws
    // freely.
    slot->SetWinningTileOverride(nullptr);
    slot->SetIsSwipeResultOverride(std::nullopt);
    offLine = Entry(3, 1)->CurrentTile.Get();  // shown below the line
    middle = Entry(3, 0)->CurrentTile.Get();
    above = Entry(3, -1)->CurrentTile.Get();
    ASSERT_EQ(NameOf(offLine), "b");
    ASSERT_NE(NameOf(middle), "b");
  }
  // Press on a tile, drag onto another in a few frames (held).
  void Drag(const Tile* from, const Tile* to) {
    // Both positions are read before the press, so the path stays fixed even if the tiles start to
    // move during the drag.
    const engine::Vec2 a = ScreenOf(from);
    const engine::Vec2 b = ScreenOf(to);
    Press(a);
    // The moves go to 1/4, 2/4, 3/4 and 4/4 of the way, so the last one ends on the target.
    // Letting go is left to the caller.
    for (int i = 1; i <= 4; ++i) MoveTo(engine::Vec2::Lerp(a, b, static_cast<float>(i) / 4.0f));
  }

  Tile* offLine = nullptr;
  Tile* middle = nullptr;
  Tile* above = nullptr;
};

TEST_F(SwipeTest, DraggingTheOffLineTileIntoTheLinePaysTheWin) {
  ForceSwipeWin();
  const engine::Vec2 middleAt = middle->Object().Position();
  const engine::Vec2 offLineAt = offLine->Object().Position();
  Drag(offLine, middle);
  EXPECT_FALSE(slot->IsResultReady());
  // The entries change tiles at once, while the tiles themselves are still travelling; the payout
  // waits for the travel to end.
  EXPECT_EQ(Entry(3, 0)->CurrentTile.Get(), offLine);
  EXPECT_EQ(rewardsStarted, 0) << "the exchange takes 0.25 s";
  hw.RunFor(0.3);
  EXPECT_EQ(rewardsStarted, 1);
  EXPECT_EQ(offLine->Object().Position(), middleAt);
  EXPECT_EQ(middle->Object().Position(), offLineAt);
  EXPECT_EQ(MiddleRow().size(), 4u);
  for (const auto& t : MiddleRow()) EXPECT_EQ(NameOf(t.get()), "b");
  Release(ScreenOf(offLine));
  ASSERT_TRUE(WaitForRewards());
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::kNumCoins), 140);
  EXPECT_FALSE(slot->IsResultReady()) << "no second swipe before the next spin";
}

TEST_F(SwipeTest, ASpinPressedWhileTheSwipedTilesChangePlacesIsIgnored) {
  ForceSwipeWin();
  Drag(offLine, middle);
  // The exchange is already under way, so letting go does not cancel it.
  Release(ScreenOf(middle));
  const int spinsBefore = engine::Prefs::GetInt(PrefKeys::kNumSlotMachineSpins);
  ASSERT_EQ(rewardsStarted, 0) << "still changing places";
  slot->Spin();
  EXPECT_FALSE(slot->IsSpinning());
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::kNumSlotMachineSpins), spinsBefore) << "nothing spent";
  // The button follows the same lock as Spin: off while the tiles change places, on again once the
  // win is paid.
  EXPECT_FALSE(slot->spinButton.Get()->interactable);
  ASSERT_TRUE(WaitForRewards());
  EXPECT_EQ(rewardsStarted, 1) << "one payout";
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::kNumCoins), 140);
  EXPECT_TRUE(slot->spinButton.Get()->interactable);
  ASSERT_TRUE(SpinAndSettle()) << "the next spin runs as usual";
}

TEST_F(SwipeTest, DraggingTheMiddleTileOntoTheOffLineTileDoesTheSame) {
  ForceSwipeWin();
  // The same pair in the other direction: whichever tile is dragged, offLine ends up on the line.
  Drag(middle, offLine);
  hw.RunFor(0.3);
  EXPECT_EQ(rewardsStarted, 1);
  EXPECT_EQ(Entry(3, 0)->CurrentTile.Get(), offLine);
  ASSERT_TRUE(WaitForRewards());
}

TEST_F(SwipeTest, TheWrongNeighbourBouncesBackWithTheErrorSound) {
  ForceSwipeWin();
  const engine::Vec2 offLineAt = offLine->Object().Position();
  const engine::Vec2 middleAt = middle->Object().Position();
  const engine::Vec2 aboveAt = above->Object().Position();
  Drag(middle, above);
  EXPECT_EQ(Played("Error"), 1);
  // During the bounce the result is not ready, so no other swipe can begin, and the selection is
  // dropped.
  EXPECT_FALSE(slot->IsResultReady());
  EXPECT_EQ(slot->selectedTile, nullptr);
  // The bounce goes out and back: after 0.1 s the tile is away from its place, and after 0.1 +
  // 0.35 = 0.45 s both tiles are home.
  hw.RunFor(0.1);
  EXPECT_NE(middle->Object().Position(), middleAt) << "on its way";
  hw.RunFor(0.35);
  EXPECT_EQ(middle->Object().Position(), middleAt);
  EXPECT_EQ(above->Object().Position(), aboveAt);
  EXPECT_EQ(offLine->Object().Position(), offLineAt);
  EXPECT_TRUE(slot->IsResultReady());
  EXPECT_EQ(Entry(3, 0)->CurrentTile.Get(), middle);
  EXPECT_EQ(Entry(3, -1)->CurrentTile.Get(), above);
  EXPECT_EQ(rewardsStarted, 0);

  // The reels can be swiped again.
  Release(ScreenOf(above));
  Drag(offLine, middle);
  hw.RunFor(0.3);
  EXPECT_EQ(rewardsStarted, 1);
  ASSERT_TRUE(WaitForRewards());
}

TEST_F(SwipeTest, AnotherReelIsIgnoredAndTheOwnReelIsStillReached) {
  ForceSwipeWin();
  const Tile* otherReel = Entry(2, 0)->CurrentTile.Get();
  Drag(offLine, otherReel);
  // Being ignored differs from a wrong swipe: there is no sound and no bounce, and the result
  // stays ready, so the same drag can go on.
  EXPECT_TRUE(slot->IsResultReady());
  EXPECT_EQ(Played("Error"), 0);
  EXPECT_EQ(Entry(2, 0)->CurrentTile.Get(), otherReel);
  // Still held: on to the own reel's middle tile.
  const engine::Vec2 from = ScreenOf(otherReel);
  const engine::Vec2 to = ScreenOf(middle);
  for (int i = 1; i <= 4; ++i) MoveTo(engine::Vec2::Lerp(from, to, static_cast<float>(i) / 4.0f));
  hw.RunFor(0.3);
  EXPECT_EQ(rewardsStarted, 1);
  ASSERT_TRUE(WaitForRewards());
}

TEST_F(SwipeTest, AKeptSelectionServesALaterDragFromEmptySpace) {
  ForceSwipeWin();
  Press(ScreenOf(offLine));
  Release(ScreenOf(offLine));
  EXPECT_NE(slot->selectedTile, nullptr) << "a release keeps the selection";
  // Far from every reel tile, then onto the middle tile of reel 3.
  const engine::Vec2 empty{20.0f, 1900.0f};
  // This press hits no tile, so the selection from the first press must survive it for the move
  // onto middle to complete the swipe.
  Press(empty);
  MoveTo(ScreenOf(middle));
  hw.RunFor(0.3);
  EXPECT_EQ(rewardsStarted, 1);
  ASSERT_TRUE(WaitForRewards());
}

TEST_F(SwipeTest, PressingAReelTileClearsTheMarksAndTheMarksArePinned) {
  ForceSwipeWin();
  ASSERT_TRUE(slot->suggestedMatchTileDatas.has_value());
  ASSERT_EQ(slot->suggestedMatchTileDatas->size(), 4u);
  Tile* marked = (*slot->suggestedMatchTileDatas)[0].Tile.Get();
  const engine::Vec2 keep = marked->Object().LocalPosition();
  // Pushes the marked tile off its place by hand; one frame later it must be back exactly, with
  // its animator still enabled.
  marked->Object().SetLocalPosition(keep + engine::Vec2{0.3f, 0.2f});
  hw.RunFrames(1);
  EXPECT_EQ(marked->Object().LocalPosition(), keep);
  EXPECT_TRUE(marked->CachedAnimator()->Enabled());

  Press(ScreenOf(above));
  EXPECT_FALSE(slot->suggestedMatchTileDatas.has_value());
  EXPECT_FALSE(marked->CachedAnimator()->Enabled());
}

TEST_F(SwipeTest, AfterASpinWithoutAWinEverySwipeBounces) {
  // With the three chances at 0 the spin cannot win. This test does without ForceSwipeWin, so its
  // swipes have no line to complete.
  config->slotMachineOverallChance = 0.0f;
  config->slotMachineGoalChance = 0.0f;
  config->slotMachineBoosterChance = 0.0f;
  Build("? ? ? ? ? ? / ? ? ? ? ? ? / ? ? ? ? ? ? / ? ? ? ? ? ? / ? ? ? ? ? ?");
  ASSERT_TRUE(SpinAndSettle());
  ASSERT_TRUE(slot->IsResultReady());
  for (std::size_t reel = 0; reel < 4; ++reel) {
    Drag(Entry(reel, 0)->CurrentTile.Get(), Entry(reel, 1)->CurrentTile.Get());
    Release(ScreenOf(Entry(reel, 1)->CurrentTile.Get()));
    // 0.45 s covers a whole bounce, so the next reel's drag finds the result ready again. One
    // bounce per reel gives the 4 error sounds counted below.
    hw.RunFor(0.45);
    EXPECT_TRUE(slot->IsResultReady()) << reel;
  }
  EXPECT_EQ(Played("Error"), 4);
  EXPECT_EQ(rewardsStarted, 0);
}

}  // namespace
}  // namespace slot_test
