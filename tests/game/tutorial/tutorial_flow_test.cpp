// The whole tutorial played through the level scene with the scripted pointer:
// what each step shows, what it leaves for the next, that the flag is stored
// when the closing message appears, and that the machine then plays normally.
#include <gtest/gtest.h>

#include "engine/render/sprite_renderer.h"
#include "engine/storage/prefs.h"
#include "engine/ui/button.h"
#include "game/play/buy_booster_button.h"
#include "game/board/tile.h"
#include "game/core/pref_keys.h"
#include "game/slotmachine/slot_machine_slot.h"
#include "game/tutorial/tutorial_level_check.h"
#include "tests/game/tutorial/tutorial_fixture.h"

namespace tutorial_test {
namespace {

using Tessel::Game::Common::PrefKeys::kTutorialPlayed;

// What each step leaves for the next (message box, grey-out, bottom-bar
// dimming, spin, shop and booster buttons, the booster lifted).
struct HandOver {
  // Must equal the name of the step's scene object, since the test checks the order of the steps
  // by it; it also labels failures.
  const char* step;
  bool messageUp;
  bool greyOut;  // shown (or fading in)
  bool bottomDim;
  bool spin;
  bool shop;
  bool booster;
  bool boosterLifted;
};

// Row i describes the overlay as step i ends, so the rows must keep the order of the manager's
// steps. Row 3, for example, expects the spin button off and the booster lifted, because the drag
// lesson that follows starts that way. Row 5 expects the booster home, which the delayed second
// reading in RecordHandOvers() allows for.
constexpr HandOver kHandOvers[] = {
    {"SwipeTutorialStep", true, true, false, true, true, true, false},
    {"SwipeSpinTutorialStep", true, true, false, true, true, true, false},
    {"OpenSlotMachineTutorialStep", false, true, false, true, true, true, false},
    {"SpinSlotMachineTutorialStep", true, true, true, false, true, false, true},
    {"SwipeSlotMachineItemsTutorialStep", true, true, true, false, false, false, true},
    {"SpinSlotMachineForBoosterTutorialStep", true, true, false, true, false, false, false},
    {"CloseSlotMachineTutorialStep", false, false, false, true, true, true, false},
    {"FinishedTutorialStep", true, false, false, true, true, true, false},
};

// Checks each step while it is on screen, then compares the recorded hand-overs with the table,
// then looks for anything the tutorial left behind, and last spins the machine without it.
TEST_F(TutorialTest, AFirstPlayOfLevelOneTeachesSwapsAndTheSlotMachineStepByStep) {
  StartLevelOne();
  TutorialManager* m = Manager();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->steps.size(), 8u);
  // Subscribing before the first swap makes entry i of handOvers belong to step i.
  RecordHandOvers();
  SlotMachine::SlotMachineManager* machine = Machine();
  const int movesAtStart = board->currentLimit;

  // Holds pointers into the steps' own strings, which stay valid as long as the steps live and
  // their messages are not changed.
  const char* messages[8] = {};
  PlayTutorial([&](int step) {
    SCOPED_TRACE(kHandOvers[step].step);
    EXPECT_EQ(m->steps[std::size_t(step)].Get()->Object().Name(), kHandOvers[step].step) << "steps out of order";
    EXPECT_FALSE(Message().empty());
    EXPECT_EQ(Message(), m->steps[std::size_t(step)].Get()->message);
    messages[step] = m->steps[std::size_t(step)].Get()->message.c_str();
    const OverlayState now = Overlay();
    EXPECT_TRUE(now.messageBoxUp) << "the step's message is not up";
    switch (step) {
      case 0:
      case 1: {
        EXPECT_EQ(Spins(), 10) << "topped up to slotMachineMaxSpins";
        EXPECT_TRUE(now.greyOutShown);
        // The shown tiles are lifted over the grey-out; the finger is on the one to drag.
        const Tutorial::SwipeLesson& lesson = Tutorial::SwipeLessons()[std::size_t(step)];
        // Board cells are stored as float vectors, hence the casts to int for the column and row.
        for (const engine::Vec2& c : lesson.shownTiles) {
          auto* sprite = board->GetTile(int(c.x), int(c.y))->GetComponent<engine::SpriteRenderer>();
          EXPECT_EQ(sprite->sortingLayerName, "UI");
          EXPECT_EQ(sprite->sortingOrder, 10);
        }
        // fingerTile is an index into shownTiles, not a board cell.
        const engine::Vec2 c = lesson.shownTiles[std::size_t(lesson.fingerTile)];
        const engine::Vec2 target = ScreenOfWorld(board->GetTile(int(c.x), int(c.y))->Position());
        EXPECT_LT(engine::Vec2::Distance(FingerTip(), target), 2.0f);
        EXPECT_TRUE(static_cast<Tutorial::Steps::BoardSwipeStep*>(m->steps[std::size_t(step)].Get())
                        ->animatedFingerAnimator.Get()
                        ->GetBool("swipeUp"));
        break;
      }
      case 2:
        EXPECT_LT(engine::Vec2::Distance(FingerTip(), ScreenOfUi(&machine->openButtonButton.Get()->Object())), 120.0f);
        EXPECT_EQ(machine->openButton.Get()->Parent()->Name(), "FrontParts") << "the open tab is lifted";
        EXPECT_FALSE(machine->IsShown());
        break;
      case 3:
        EXPECT_TRUE(machine->IsShown());
        EXPECT_TRUE(now.greyOutShown);
        EXPECT_TRUE(now.bottomBarDimmed);
        EXPECT_TRUE(now.boosterLifted);
        EXPECT_FALSE(now.boosterInteractable);
        EXPECT_LT(engine::Vec2::Distance(FingerTip(), ScreenOfUi(&machine->spinButton.Get()->Object())), 2.0f);
        // Together the overrides force a result that one drag completes: the tile on reel 3 stops
        // below the line (top is false), just where DragReelTileIntoLine() picks it up.
        ASSERT_NE(machine->WinningTileOverride(), nullptr);
        EXPECT_EQ(machine->SwipeResultSlotIndexOverride(), 3);
        EXPECT_EQ(machine->IsSwipeResultOverride(), true);
        EXPECT_EQ(machine->SwipeResultTopOverride(), false);
        // Every reel tile is drawn over the grey-out.
        for (const auto& reel : machine->slots) {
          for (const auto& e : reel->SlotTileDatas()) {
            // An entry may hold no tile, and such entries are skipped.
            if (auto* t = e->CurrentTile.Get()) {
              EXPECT_EQ(t->GetComponent<engine::SpriteRenderer>()->sortingLayerName, "UI");
            }
          }
        }
        break;
      case 4: {
        EXPECT_FALSE(now.spinInteractable);
        EXPECT_FALSE(now.shopInteractable);
        // Had the overrides stayed, later spins would be forced as well.
        EXPECT_EQ(machine->WinningTileOverride(), nullptr) << "the spin step clears its overrides";
        EXPECT_FALSE(machine->IsSwipeResultOverride().has_value());
        // The finger is on the last reel's off-line tile.
        const auto& last = machine->slots.back()->SlotTileDatas().back();
        EXPECT_EQ(last->Index, 1) << "the last entry is the one under the line";
        EXPECT_LT(engine::Vec2::Distance(FingerTip(), ScreenOfWorld(last->CurrentTile.Get()->Object().Position())),
                  2.0f);
        EXPECT_TRUE(now.boosterLifted);
        break;
      }
      case 5:
        EXPECT_TRUE(now.spinInteractable);
        EXPECT_TRUE(now.boosterLifted);
        ASSERT_NE(machine->WinningTileOverride(), nullptr);
        // Compares an optional with a bool: an empty one is not equal to false, so this also
        // proves that the override is set. The booster spin is forced to win without a drag.
        EXPECT_EQ(machine->IsSwipeResultOverride(), false);
        break;
      case 6:
        EXPECT_EQ(machine->closeButton.Get()->Parent()->Name(), "FrontParts") << "the close button is lifted";
        EXPECT_EQ(machine->WinningTileOverride(), nullptr);
        EXPECT_FALSE(now.boosterLifted);
        break;
      case 7:
        // The flag is already stored while the tutorial is still running, as the check on
        // Running() below confirms.
        EXPECT_EQ(engine::Prefs::GetInt(kTutorialPlayed), 1) << "stored when the closing message shows";
        EXPECT_FALSE(now.greyOutActive) << "the board is playable again";
        EXPECT_TRUE(Manager()->Running());
        break;
      default: break;
    }
  });
  // Fatal failures in PlayTutorial() or the callback do not end this test by themselves. Going on
  // would compare messages that were never filled in.
  if (HasFatalFailure()) return;
  EXPECT_EQ(board->currentLimit, movesAtStart - 2) << "the two lessons' swaps are the only moves";

  // The closing message goes on its own after 5 s.
  ASSERT_TRUE(hw.RunUntil([m] { return !m->Running(); }, 7.0));
  // The last step hands over too when its message goes, so eight steps give eight records, and
  // this can only be checked once the tutorial has stopped.
  ASSERT_EQ(handOvers.size(), 8u);
  for (std::size_t i = 0; i < handOvers.size(); ++i) {
    const HandOver& want = kHandOvers[i];
    const OverlayState& got = handOvers[i];
    SCOPED_TRACE(want.step);
    EXPECT_EQ(got.messageBoxUp, want.messageUp) << "message box";
    EXPECT_EQ(got.greyOutShown, want.greyOut) << "grey-out";
    EXPECT_EQ(got.bottomBarDimmed, want.bottomDim) << "bottom-bar dimming";
    EXPECT_EQ(got.spinInteractable, want.spin) << "spin button";
    EXPECT_EQ(got.shopInteractable, want.shop) << "shop button";
    EXPECT_EQ(got.boosterInteractable, want.booster) << "booster button";
    EXPECT_EQ(got.boosterLifted, want.boosterLifted) << "booster lifted";
  }
  for (int i = 0; i < 8; ++i) {
    // Compares the text, not the pointers, for each of the 28 pairs, so that no step repeats
    // another's message.
    for (int j = i + 1; j < 8; ++j) EXPECT_STRNE(messages[i], messages[j]) << "steps " << i << " and " << j;
  }

  // Afterwards: every part home, the reels on their own layer, nothing forced.
  EXPECT_EQ(machine->openButton.Get()->Parent()->Name(), "SlotMachine");
  EXPECT_NE(BoosterButton()->Parent()->Name(), "SafeArea");
  EXPECT_EQ(machine->WinningTileOverride(), nullptr);
  EXPECT_FALSE(machine->IsSwipeResultOverride().has_value());
  // The checks ask for empty optionals, not for false or 0, since a set value of either would
  // still be an override.
  EXPECT_FALSE(machine->SwipeResultSlotIndexOverride().has_value());
  EXPECT_FALSE(machine->SwipeResultTopOverride().has_value());
  EXPECT_TRUE(m->tileDatas.empty());
  for (const auto& reel : machine->slots) {
    EXPECT_FALSE(reel->TopPositionOverride().has_value());
    // A handler left on a reel could go on changing the tiles it creates after the tutorial, which
    // the layer check on the present tiles would not show.
    EXPECT_FALSE(static_cast<bool>(reel->CreateTileExtraHandling()));
    for (const auto& e : reel->SlotTileDatas()) {
      if (auto* t = e->CurrentTile.Get()) {
        EXPECT_EQ(t->GetComponent<engine::SpriteRenderer>()->sortingLayerName,
                  SlotMachine::Configuration::kReelSortingLayer);
      }
    }
  }
  // Walks the board row by row: at a width of 7, i = 9 is column 2, row 1. Cells without a tile or
  // a sprite are passed over.
  for (int i = 0; i < board->Width() * board->Height(); ++i) {
    if (engine::SceneObject* t = board->GetTile(i % board->Width(), i / board->Width())) {
      if (auto* sprite = t->GetComponent<engine::SpriteRenderer>()) {
        EXPECT_NE(sprite->sortingLayerName, "UI") << i;
      }
    }
  }
  // The machine spins by its own draw: three spins do not all pay a lollipop.
  ASSERT_TRUE(hw.RunUntil([machine] { return machine->openButtonButton.Get()->Object().ActiveInHierarchy(); }, 2.0));
  Click(&machine->openButtonButton.Get()->Object());
  // The click has to wait until the panel stops sliding, because the spin button's screen position
  // moves with it.
  ASSERT_TRUE(hw.RunUntil([machine] { return machine->IsShown() && !machine->IsSliding(); }, 3.0));
  const int spins = Spins();
  int lollipopWins = 0;
  for (int i = 0; i < 3; ++i) {
    // The stored count is read before each spin, so a win shows as a rise whatever the player
    // already owns.
    const int before = Tessel::Game::Common::BuyBoosterButton::StoredCount(Tessel::Game::Common::BoosterType::Lollipop);
    Click(&machine->spinButton.Get()->Object());
    ASSERT_TRUE(hw.RunUntil([machine] { return !machine->IsSpinning() && !machine->isRewarding; }, 15.0));
    RunFor(0.5);
    // The comparison adds 1 for a spin that raised the count and 0 otherwise, however many
    // lollipops it paid.
    lollipopWins +=
        Tessel::Game::Common::BuyBoosterButton::StoredCount(Tessel::Game::Common::BoosterType::Lollipop) > before;
    // A reward may begin during the half second above, so the machine must be free again before
    // the next click.
    ASSERT_TRUE(hw.RunUntil([machine] { return !machine->isRewarding; }, 15.0));
  }
  // Each spin costs exactly one, so a click that did not start a spin would show up here.
  EXPECT_EQ(Spins(), spins - 3);
  // A draw still forced to the lollipop would reach 3, while 0 to 2 wins pass.
  EXPECT_LT(lollipopWins, 3);
}

}  // namespace
}  // namespace tutorial_test
