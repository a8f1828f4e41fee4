// Boosters: each tap booster's effect on small boards, at the edges and on
// special candies, started by a real tap in booster mode; the mode kept or
// left; the switch; the counts on the buttons; buying packs with coins.
#include <gtest/gtest.h>

#include "game/play/buy_boosters_popup.h"
#include "game/core/coins_system.h"
#include "game/core/game_config_manager.h"
#include "game/core/puzzle_match_manager.h"
#include "game/core/shop_hooks.h"
#include "game/play/regen_level_popup.h"
#include "tests/game/board/booster_fixture.h"

namespace board_test {
namespace {

using Tessel::Game::Popups::BuyBoostersPopup;

// One tap case: press the cell in column x and row y, counted from 0 at the top left, with the
// booster of this type. Both grids use the letters of the board fixture, so for the lollipop at
// (1, 1) the row "r g b" is expected back as "r . b".
struct Effect {
  const char* name;
  BoosterType type;
  const char* grid;
  int x, y;
  const char* expected;  // right after the tap, before anything falls
};

// Takes the board, the bar and the pointer helpers from BoosterTest and adds the case, so each row
// runs on a newly built scene.
class EffectTest : public BoosterTest, public ::testing::WithParamInterface<Effect> {};

// Runs the whole path from button to board: the press starts booster mode, the driver passes the
// next frame's pointer to the board, and the board applies the booster, spends it and leaves the
// mode.
TEST_P(EffectTest, TapUsesTheBoosterOnTheTile) {
  const Effect& c = GetParam();
  Build(c.grid);
  // Two are stored, not one, so the later check for 1 shows that exactly one was spent. The count
  // is written before SetData because the bar fills its buttons from the stored counts.
  SetCount(c.type, 2);
  bar->SetData({{c.type, true}});
  Press(c.type);
  ASSERT_TRUE(boosterSide->boosterMode);
  // Only the press is sent, with a single frame after it. The booster acts on the press, and a
  // longer run would let tiles fall and spoil the comparison with the expected grid.
  scene.headless.PointerDown(ScreenOf(c.x, c.y));
  scene.headless.RunFrames(1);
  EXPECT_EQ(Grid(), Normalized(c.expected));
  EXPECT_FALSE(boosterSide->boosterMode);
  EXPECT_EQ(Count(c.type), 1);
  EXPECT_EQ(successMoves, 0) << "a booster costs no move";
}

// A bomb takes the 3x3 square around its cell, cut at the board's edge: at (0, 0) that leaves
// columns 0-1 and rows 0-1, four cells. At (2, 1) the square covers columns 1-3 and rows 0-2. The
// vertical striped candy inside it then clears column 1 to the bottom, which is why the p in row 3
// goes too. Using the colour bomb booster on a striped candy clears the row first and then puts
// the bomb in the emptied cell.
INSTANTIATE_TEST_SUITE_P(Boosters, EffectTest,
                         ::testing::Values(Effect{"LollipopTakesOneCandy", BoosterType::Lollipop, "b g y\nr g b\ny b g",
                                                  1, 1, "b g y\nr . b\ny b g"},
                                           Effect{"LollipopOnStripedClearsItsLine", BoosterType::Lollipop,
                                                  "b g y\nr- g b\ny b g", 0, 1, "b g y\n. . .\ny b g"},
                                           Effect{"ColorBombBoosterLeavesAColourBomb", BoosterType::ColorBomb,
                                                  "b g y\nr g b\ny b g", 1, 1, "b g y\nr * b\ny b g"},
                                           Effect{"ColorBombBoosterOnStripedFiresTheLineFirst", BoosterType::ColorBomb,
                                                  "b g y\nr- g b\ny b g", 0, 1, "b g y\n* . .\ny b g"},
                                           Effect{"BombInTheCornerTakesTheFourCellsThatExist", BoosterType::Bomb,
                                                  "b g y o\nr g b p\ny b g o", 0, 0, ". . y o\n. . b p\ny b g o"},
                                           Effect{"BombInTheOppositeCorner", BoosterType::Bomb,
                                                  "b g y o\nr g b p\ny b g o", 3, 2, "b g y o\nr g . .\ny b . ."},
                                           Effect{"BombSetsOffTheSpecialCandiesInItsSquare", BoosterType::Bomb,
                                                  "b g y o\nr g| b p\ny b g o\no p b y", 2, 1,
                                                  "b . . .\nr . . .\ny . . .\no . b y"},
                                           Effect{"BombLeavesUnbreakableBlocks", BoosterType::Bomb,
                                                  "U g y\nr g b\ny b g", 1, 1, "U . .\n. . .\n. . ."}),
                         [](const auto& info) { return std::string(info.param.name); });

// A grid whose tile at (0, 0) is one that the lollipop must refuse.
struct Ignored {
  const char* name;
  const char* grid;
};

class IgnoredTapTest : public BoosterTest, public ::testing::WithParamInterface<Ignored> {};

// A refused tile differs from a press off the board: the mode stays on, so the player can pick
// another tile without pressing the button again. The tap includes the release, which must not end
// the mode either.
TEST_P(IgnoredTapTest, TapOnThisTileKeepsTheModeAndTheBooster) {
  Build(GetParam().grid);
  SetCount(BoosterType::Lollipop, 1);
  bar->SetData({{BoosterType::Lollipop, true}});
  Press(BoosterType::Lollipop);
  Tap(0, 0);
  EXPECT_TRUE(boosterSide->boosterMode);
  EXPECT_EQ(Count(BoosterType::Lollipop), 1);
  EXPECT_EQ(Grid(), Normalized(GetParam().grid));
}

// Both refused kinds sit in the top left corner, the cell the test taps. The other eight candies
// are there so that a wrong explosion would show in the grid.
INSTANTIATE_TEST_SUITE_P(Tiles, IgnoredTapTest,
                         ::testing::Values(Ignored{"Unbreakable", "U g y\nr g b\ny b g"},
                                           Ignored{"Cherry", "K g y\nr g b\ny b g"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Pressing off the tiles is how the player cancels. The mode ends on the press, and both the
// stored count and the board stay as they were.
TEST_F(BoosterTest, TapOutsideTheTilesLeavesTheModeWithoutSpending) {
  Build("b g y\nr g b\ny b g");
  SetCount(BoosterType::Bomb, 1);
  bar->SetData({{BoosterType::Bomb, true}});
  Press(BoosterType::Bomb);
  scene.headless.PointerDown({2.0f, 2.0f});  // the screen's corner, far off the board
  scene.headless.RunFrames(1);
  EXPECT_FALSE(boosterSide->boosterMode);
  EXPECT_EQ(Count(BoosterType::Bomb), 1);
  EXPECT_EQ(Grid(), Normalized("b g y\nr g b\ny b g"));
}

// The square at (0, 0) holds two red and two green candies. The red count must stay 0 although two
// reds go, while the score still gets 4 x 10 = 40.
TEST_F(BoosterTest, BombDoesNotCountCandiesTowardsCollectGoalsButScores) {
  Build("r g y\nr g b\ny b g");
  SetCount(BoosterType::Bomb, 1);
  bar->SetData({{BoosterType::Bomb, true}});
  Press(BoosterType::Bomb);
  Tap(0, 0);
  EXPECT_EQ(board().gameState.collectedCandies[CandyColor::Red], 0);
  EXPECT_EQ(board().gameState.score, 40);  // four tiles of 10
}

// The counterpart of the bomb case: the same tap on the same grid with a lollipop removes one red
// candy and does add it to the collected ones.
TEST_F(BoosterTest, LollipopCountsTheCandyItTakes) {
  Build("r g y\nr g b\ny b g");
  SetCount(BoosterType::Lollipop, 1);
  bar->SetData({{BoosterType::Lollipop, true}});
  Press(BoosterType::Lollipop);
  Tap(0, 0);
  EXPECT_EQ(board().gameState.collectedCandies[CandyColor::Red], 1);
}

// The centre tap empties all nine cells of a 3x3 board, so whatever stands there afterwards came
// from the refill. The colours are random, hence the check only for presence.
TEST_F(BoosterTest, BombBoosterRefillsTheBoardAfterwards) {
  Build("b g y\nr g b\ny b g");
  SetCount(BoosterType::Bomb, 1);
  bar->SetData({{BoosterType::Bomb, true}});
  Press(BoosterType::Bomb);
  Tap(1, 1);
  ASSERT_TRUE(Settle());
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_NE(board().GetTile(x, y), nullptr);
  }
  ExpectConsistent();
}

// Swapping b and g in the top row makes no line of three, which as an ordinary move would be no
// match. The switch must keep the swap, and it takes neither a move nor anything from the limit of
// 20.
TEST_F(BoosterTest, SwitchSwapsTilesThatMakeNoMatchAndLeavesThemSwapped) {
  Build("b g y\nr o b\ny b g");
  SetCount(BoosterType::Switch, 1);
  bar->SetData({{BoosterType::Switch, true}});
  Press(BoosterType::Switch);
  SwitchDrag(0, 0, 1, 0);
  // Three frames have run by now and the swap is still under way. The booster's count and the mode
  // are checked only after Settle.
  EXPECT_TRUE(boosterSide->boosterMode) << "the mode lasts until the swap lands";
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Grid(), Normalized("g b y\nr o b\ny b g"));
  EXPECT_FALSE(boosterSide->boosterMode);
  EXPECT_EQ(Count(BoosterType::Switch), 0);
  EXPECT_EQ(successMoves, 0);
  EXPECT_EQ(board().currentLimit, 20);
  ExpectConsistent();
}

// Exchanging the g at (0, 0) with the r below it completes "r r r" in the top row. The count is
// tested with at least 3 because random refills may bring further red matches.
TEST_F(BoosterTest, SwitchThatMakesAMatchResolvesIt) {
  Build("g r r\nr o b\ny b g");
  SetCount(BoosterType::Switch, 1);
  bar->SetData({{BoosterType::Switch, true}});
  Press(BoosterType::Switch);
  SwitchDrag(0, 0, 0, 1);
  ASSERT_TRUE(Settle());
  EXPECT_GE(board().gameState.collectedCandies[CandyColor::Red], 3) << "the red line went off as a player match";
  EXPECT_EQ(Count(BoosterType::Switch), 0);
  EXPECT_EQ(board().currentLimit, 20);
  ExpectConsistent();
}

// Booster mode stops the hint, and the next gravity pass brings it back. A
// switch that makes no line, or a mode left unused, starts no pass: a board
// that then has no move must still regenerate, or the player is left stuck.
struct SwitchHintCase {
  // Also the name of the generated test.
  const char* name;
  const char* grid;  // the switch exchanges (0, 0) and (1, 0)
  bool regenerates;  // no move after the switch
};

class SwitchHintTest : public BoosterTest, public ::testing::WithParamInterface<SwitchHintCase> {};

// The popup must appear exactly when the board has no swap left. In the first case the top row
// becomes "r g r b" and no single swap lines up three. In the second it becomes "y r g b", with
// red at (1, 0) and (1, 1), and moving the r from (2, 2) to (1, 2) completes column 1.
TEST_P(SwitchHintTest, ASwitchThatLeavesNoMoveStillLetsTheBoardRegenerate) {
  const SwitchHintCase& c = GetParam();
  Build(c.grid);
  SetCount(BoosterType::Switch, 1);
  bar->SetData({{BoosterType::Switch, true}});
  Press(BoosterType::Switch);
  SwitchDrag(0, 0, 1, 0);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(board().possibleSwaps.empty(), c.regenerates);
  // The delayed check comes about five seconds after it is started, so 5.2 s from the settled
  // board is just past it.
  scene.headless.RunFor(5.2);
  EXPECT_EQ(OpenPopup<Tessel::Game::Popups::RegenLevelPopup>() != nullptr, c.regenerates);
  EXPECT_TRUE(board().suggestedMatch.empty()) << "no hint: the next one follows the next gravity pass";
}

INSTANTIATE_TEST_SUITE_P(Cases, SwitchHintTest,
                         ::testing::Values(SwitchHintCase{"NoMoveLeft", "g r r b\ny b g y\nb r y g", true},
                                           SwitchHintCase{"AMoveLeft", "r y g b\ng r b y\ng y r g", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Calls the board directly, without button or tap, to isolate stopping and restarting the delayed
// check. Enabling must cancel the task StartGame began, and disabling must start one again, or the
// popup would never come.
TEST_F(BoosterTest, BoosterModeLeftUnusedOnABoardWithoutAMoveStillRegenerates) {
  Build("g r r b\ny b g y\nb r y g");
  board().StartGame();
  board().OnBoosterModeEnabled();
  EXPECT_FALSE(board().HasHintTask());
  scene.headless.RunFor(1.0);
  board().OnBoosterModeDisabled();
  scene.headless.RunFor(5.2);
  EXPECT_NE(OpenPopup<Tessel::Game::Popups::RegenLevelPopup>(), nullptr);
}

// The drag goes diagonally from (0, 0) to (1, 1), which share no side. Nothing is swapped or
// spent, and the mode stays on for another try. The half second gives a wrongly started swap time
// to show in the grid.
TEST_F(BoosterTest, SwitchIgnoresTilesThatAreNotNeighbours) {
  Build("b g y\nr o b\ny b g");
  SetCount(BoosterType::Switch, 1);
  bar->SetData({{BoosterType::Switch, true}});
  Press(BoosterType::Switch);
  SwitchDrag(0, 0, 1, 1);
  scene.headless.RunFor(0.5);
  EXPECT_EQ(Grid(), Normalized("b g y\nr o b\ny b g"));
  EXPECT_TRUE(boosterSide->boosterMode);
  EXPECT_EQ(Count(BoosterType::Switch), 1);
}

// The switch takes its input through a different board method from the tap boosters, so cancelling
// by a press off the tiles is checked for it separately.
TEST_F(BoosterTest, SwitchPressOffTheTilesLeavesTheMode) {
  Build("b g y\nr o b\ny b g");
  SetCount(BoosterType::Switch, 1);
  bar->SetData({{BoosterType::Switch, true}});
  Press(BoosterType::Switch);
  scene.headless.PointerDown({2.0f, 2.0f});
  scene.headless.RunFrames(1);
  EXPECT_FALSE(boosterSide->boosterMode);
  EXPECT_EQ(Count(BoosterType::Switch), 1);
}

// --- buttons and the bar -----------------------------------------------------------------

TEST_F(BoosterTest, BarShowsAllowedBoostersWithTheirCountsAndHidesTheRest) {
  SetCount(BoosterType::Lollipop, 3);
  SetCount(BoosterType::Bomb, 0);
  bar->SetData({{BoosterType::Lollipop, true}, {BoosterType::Bomb, true}, {BoosterType::Switch, false}});
  EXPECT_TRUE(Button(BoosterType::Lollipop)->Object().ActiveSelf());
  EXPECT_EQ(Button(BoosterType::Lollipop)->amountText->text, "3");
  EXPECT_TRUE(Button(BoosterType::Lollipop)->amountGroup.Get()->ActiveSelf());
  EXPECT_FALSE(Button(BoosterType::Lollipop)->moreGroup.Get()->ActiveSelf());
  EXPECT_FALSE(Button(BoosterType::Bomb)->amountGroup.Get()->ActiveSelf());
  EXPECT_TRUE(Button(BoosterType::Bomb)->moreGroup.Get()->ActiveSelf());
  EXPECT_FALSE(Button(BoosterType::Switch)->Object().ActiveSelf());
  EXPECT_FALSE(Button(BoosterType::ColorBomb)->Object().ActiveSelf()) << "absent from the level's map";
}

// The stored count drops to 1 at once while the label still says 2, so code that needs the real
// number must read the stored one. By 0.21 s the label has caught up, and by 0.46 s the button is
// back at its starting scale.
TEST_F(BoosterTest, ConsumingPulsesTheButtonAndShowsTheNewCountAtThePeak) {
  Build("b g y\nr g b\ny b g");
  SetCount(BoosterType::Lollipop, 2);
  bar->SetData({{BoosterType::Lollipop, true}});
  BuyBoosterButton* button = Button(BoosterType::Lollipop);
  // Read before the pulse starts, since the scale changes while it runs.
  const engine::Vec2 rest = button->Object().LocalScale();
  board().ConsumeBooster(button);
  EXPECT_EQ(Count(BoosterType::Lollipop), 1);
  EXPECT_EQ(button->amountText->text, "2") << "the count changes at the pulse's peak";
  scene.headless.RunFor(0.21);
  EXPECT_EQ(button->amountText->text, "1");
  scene.headless.RunFor(0.25);
  EXPECT_EQ(button->Object().LocalScale(), rest);
}

// The first use takes the count from 1 to 0 and switches the button to its offer without a frame
// having to pass. The second finds nothing left and must not store -1.
TEST_F(BoosterTest, LastBoosterUsedTurnsTheButtonIntoAnOffer) {
  Build("b g y\nr g b\ny b g");
  SetCount(BoosterType::Lollipop, 1);
  bar->SetData({{BoosterType::Lollipop, true}});
  board().ConsumeBooster(Button(BoosterType::Lollipop));
  EXPECT_EQ(Count(BoosterType::Lollipop), 0);
  EXPECT_TRUE(Button(BoosterType::Lollipop)->moreGroup.Get()->ActiveSelf());
  board().ConsumeBooster(Button(BoosterType::Lollipop));
  EXPECT_EQ(Count(BoosterType::Lollipop), 0) << "never below 0";
}

// The pointer to the button travels with the mode, because the board later needs it to know which
// booster to consume.
TEST_F(BoosterTest, ButtonStartsBoosterModeWithItsKind) {
  Build("b g y\nr g b\ny b g");
  SetCount(BoosterType::Bomb, 1);
  bar->SetData({{BoosterType::Bomb, true}});
  Press(BoosterType::Bomb);
  EXPECT_TRUE(boosterSide->boosterMode);
  EXPECT_EQ(boosterSide->type, BoosterType::Bomb);
  EXPECT_EQ(boosterSide->button, Button(BoosterType::Bomb));
  EXPECT_EQ(Calls("Show false"), 1) << "the slot machine makes way";
}

// A press has two outcomes, booster mode when there is stock and the shop when there is none. The
// award must block both, so the button is pressed once with 1 in store and once with 0.
TEST_F(BoosterTest, ButtonDoesNothingDuringTheAward) {
  Build("b g y\nr g b\ny b g");
  SetCount(BoosterType::Bomb, 1);
  ASSERT_TRUE(board().AwardSpecialCandies());
  Press(BoosterType::Bomb);
  SetCount(BoosterType::Bomb, 0);
  Press(BoosterType::Bomb);
  // A popup needs a few frames to open, and without them the check below would pass too early.
  scene.headless.RunFrames(3);
  EXPECT_EQ(boosterSide->enabled, 0);
  EXPECT_EQ(popups->CurrentPopup(), nullptr);
}

// Exchanging the first two tiles gives "g r r r", so the board has a move to suggest. Enabling the
// mode must drop both the suggestion already shown and the task behind it.
TEST_F(BoosterTest, BoosterModeStopsTheHint) {
  Build("r g r r\ny b y b\nb y b y");
  board().StartGame();
  scene.headless.RunFor(5.1);
  ASSERT_FALSE(board().suggestedMatch.empty());
  board().OnBoosterModeEnabled();
  EXPECT_TRUE(board().suggestedMatch.empty());
  EXPECT_FALSE(board().HasHintTask());
}

// --- buying ----------------------------------------------------------------------------

class BuyTest : public BoosterTest {
 protected:
  // Templates have to be registered before the root one can be instantiated, and Cost and Pack
  // read the manager's config. The bar is filled again after the count is set to 0, so that the
  // button takes up the empty state.
  BuyTest() {
    ::Game::GameConfigManager::ResetInstance();
    RegisterCoreTemplates();
    engine::Templates::Instantiate(PuzzleMatchManager::kRootTemplate);
    Build("b g y\nr g b\ny b g");
    bar->SetData({{BoosterType::Switch, true}});
    SetCount(BoosterType::Switch, 0);
    bar->SetData({{BoosterType::Switch, true}});
  }
  // The hooks are shared and outlive the test. A handler that captured a test's local variables
  // must not stay there for the next one.
  ~BuyTest() override { Tessel::Core::ShopHooks::Get().openCoinShop = nullptr; }

  // Price and pack size come from the config, so the tests hold when those numbers are changed.
  int Cost() { return PuzzleMatchManager::Config().ingameBoosterCost.at(BoosterType::Switch); }
  int Pack() { return PuzzleMatchManager::Config().ingameBoosterAmount.at(BoosterType::Switch); }
  // With a count of 0 the press leads to the shop, which needs further frames to become the
  // topmost popup. Returns nullptr if another popup, or none, is on top.
  BuyBoostersPopup* OpenShop() {
    Press(BoosterType::Switch);
    scene.headless.RunFrames(2);
    return OpenPopup<BuyBoostersPopup>();
  }
};

// The coins are stored before the shop opens, so its label can show them. An empty button must not
// start booster mode as well.
TEST_F(BuyTest, EmptyButtonOpensTheShopForItsBooster) {
  engine::Prefs::SetInt(PrefKeys::kNumCoins, 777);
  BuyBoostersPopup* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  EXPECT_FALSE(boosterSide->boosterMode);
  EXPECT_EQ(shop->boosterNameText->text, "Switch");
  EXPECT_EQ(shop->boosterDescriptionText->text, "Switch two candies.");
  EXPECT_EQ(shop->boosterImage->sprite, shop->switchSprite);
  EXPECT_EQ(shop->boosterAmountText->text, std::to_string(Pack()));
  EXPECT_EQ(shop->boosterCostText->text, std::to_string(Cost()));
  EXPECT_EQ(shop->numCoinsText->text, "777");
}

// With five coins more than the price, exactly 5 must remain, and the count goes from 0 to one
// pack. The amount group appears at once, but its number changes only with the pulse, hence the
// wait.
TEST_F(BuyTest, EnoughCoinsBuyAPackAndPulseTheButton) {
  engine::Prefs::SetInt(PrefKeys::kNumCoins, Cost() + 5);
  BuyBoostersPopup* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  shop->OnBuyButtonPressed();
  EXPECT_EQ(CoinsSystem::CurrentCoins(), 5);
  EXPECT_EQ(Count(BoosterType::Switch), Pack());
  EXPECT_GE(Played("CoinsPopButton"), 1);
  BuyBoosterButton* button = Button(BoosterType::Switch);
  EXPECT_TRUE(button->amountGroup.Get()->ActiveSelf());
  scene.headless.RunFor(0.25);
  EXPECT_EQ(button->amountText->text, std::to_string(Pack()));
  scene.headless.RunFor(1.0);
  EXPECT_EQ(popups->CurrentPopup(), nullptr) << "the shop closed";
}

// One coin short is the closest failing case. Nothing is bought or charged, the booster shop
// closes, and the coin shop gets a callback that brings it back.
TEST_F(BuyTest, TooFewCoinsOpenTheCoinShopAndTheBoosterShopReturnsAfterIt) {
  engine::Prefs::SetInt(PrefKeys::kNumCoins, Cost() - 1);
  Tessel::Core::ShopHooks::OnShopClosed closed;
  int shopOpened = 0;
  // Stands in for the coin shop: it counts the call and keeps the callback, so the test decides
  // when that shop closes.
  Tessel::Core::ShopHooks::Get().openCoinShop = [&](Tessel::Core::BaseScene&, Tessel::Core::ShopHooks::OnShopClosed c) {
    ++shopOpened;
    closed = std::move(c);
  };
  BuyBoostersPopup* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  shop->OnBuyButtonPressed();
  EXPECT_EQ(shopOpened, 1);
  EXPECT_EQ(CoinsSystem::CurrentCoins(), Cost() - 1);
  EXPECT_EQ(Count(BoosterType::Switch), 0);
  EXPECT_GE(Played("Button"), 1);
  scene.headless.RunFor(1.0);
  ASSERT_EQ(popups->CurrentPopup(), nullptr);

  ASSERT_TRUE(closed);
  // Closes the pretended coin shop. The booster shop must come back tied to the same button, or a
  // purchase would go to the wrong booster.
  closed(*popups);
  scene.headless.RunFrames(2);
  BuyBoostersPopup* again = OpenPopup<BuyBoostersPopup>();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->buyButton.Get(), Button(BoosterType::Switch));
}

struct Texts {
  BoosterType type;
  const char* name;
  const char* description;
};

// The texts come from static functions, so no world or popup is needed.
TEST(BuyBoostersPopupTexts, EachBoosterHasItsNameAndDescription) {
  const Texts table[] = {
      {BoosterType::Lollipop, "Lollipop", "Destroy one candy of your choice on the board."},
      {BoosterType::Bomb, "Bomb", "Destroy all the adjacent candies."},
      {BoosterType::Switch, "Switch", "Switch two candies."},
      {BoosterType::ColorBomb, "Color bomb", "Destroy all the candies of the same random color."},
  };
  for (const Texts& t : table) {
    EXPECT_EQ(BuyBoostersPopup::BoosterName(t.type), t.name);
    EXPECT_EQ(BuyBoostersPopup::BoosterDescription(t.type), t.description);
  }
}

}  // namespace
}  // namespace board_test
