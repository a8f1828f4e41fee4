// Resolving matches: the special candy each shape leaves and where, the merge
// precedence, element layers and blocks, score and goals, collectables and
// spins, chocolate, gravity through holes and under blocks, cascades.
#include <gtest/gtest.h>

#include "tests/game/board/play_fixture.h"

namespace board_test {
namespace {

using Tessel::Game::UI::ComplimentType;

// Adds nothing to PlayTest. It gives the tests without parameters a suite name of their own.
class ResolutionTest : public PlayTest {};

struct Creation {
  const char* name;
  // Rows are separated by line breaks and cells by blanks. A letter is a candy colour; a suffix
  // marks a special candy: + wrapped, | striped vertically, - striped horizontally. * is a colour
  // bomb and . an empty cell.
  const char* grid;
  // Column and row of the cell, both counted from 0, with row 0 at the top.
  int draggedX, draggedY;
  GameBoard::SwapDirection direction;
  const char* expected;  // right after the pass, before anything falls
};

class CreationTest : public PlayTest, public ::testing::WithParamInterface<Creation> {};

// Sets up the state a finished swap leaves on the board, runs one pass as the player's, and
// compares the grid at once. No frame runs in between, so nothing has fallen yet.
TEST_P(CreationTest, PlayersMatchLeavesItsSpecialCandyOnTheDraggedCell) {
  const Creation& c = GetParam();
  Build(c.grid);
  Dragged(c.draggedX, c.draggedY);
  // Cleared so that only the dragged cell can receive the special candy. The case where the other
  // tile decides has its own test.
  board().lastOtherSelectedTile = {};
  board().swapDirection = c.direction;
  EXPECT_TRUE(board().HandleMatches(true));
  // Normalized evens out the spacing, since some of the expected grids are padded with extra
  // blanks.
  EXPECT_EQ(Grid(), Normalized(c.expected));
}

using D = GameBoard::SwapDirection;
// In the T case the row r r r and the column below its middle share cell 1,0, which makes five
// candies and a wrapped one there. Four in a row give a stripe that follows the swap direction. In
// the last case the vertically striped candy at 3,0 also clears 3,1 below it.
INSTANTIATE_TEST_SUITE_P(
    Shapes, CreationTest,
    ::testing::Values(
        Creation{"FiveInARowMakesAColourBomb", "r r r r r\ng y g y g", 2, 0, D::Horizontal, ". . * . .\ng y g y g"},
        Creation{"FiveInAColumnMakesAColourBomb", "r g\nr y\nr g\nr y\nr g", 0, 3, D::Vertical,
                 ".  g\n. y\n. g\n* y\n. g"},
        Creation{"TOfFiveMakesAWrappedCandy", "r r r b\ng r g y\ny r y g", 1, 0, D::Vertical,
                 ". r+ . b\ng . g y\ny . y g"},
        Creation{"LOfFiveMakesAWrappedCandy", "r r r b\nr g y g\nr y g y", 0, 0, D::Horizontal,
                 "r+ . . b\n. g y g\n. y g y"},
        Creation{"FourAfterAVerticalSwapIsVerticalStriped", "r r r r\ng y g y", 1, 0, D::Vertical, ". r| . .\ng y g y"},
        Creation{"FourAfterAHorizontalSwapIsHorizontalStriped", "r r r r\ng y g y", 1, 0, D::Horizontal,
                 ". r- . .\ng y g y"},
        Creation{"ThreeMakesNothing", "r r r\ng y g", 1, 0, D::Horizontal, ". . .\ng y g"},
        Creation{"NothingWhenTheSwapIsNotInTheMatch", "r r r r\ng y g y", 1, 1, D::Horizontal, ". . . .\ng y g y"},
        // The vertical line shares the centre with the horizontal one and is dropped.
        Creation{"PlusCrossExplodesOnlyItsHorizontalLine", "g y r g y\ny r r r g\ng y r g y", 2, 1, D::Horizontal,
                 "g y r g y\ny . . . g\ng y r g y"},
        // A match with a special candy in it creates nothing.
        Creation{"StripedInTheMatchCreatesNothing", "g r r r| r\ng y g y g", 1, 0, D::Horizontal,
                 "g . . . .\ng y g . g"}),
    [](const auto& info) { return std::string(info.param.name); });

// The dragged tile at 2,1 is blue and outside the red row, so the special candy goes to the other
// swapped tile at 3,0.
TEST_F(ResolutionTest, OtherSwappedTileDecidesWhenTheDraggedOneIsNotInTheMatch) {
  Build("r r r r\ng y b y");
  Dragged(2, 1);
  engine::SceneObject* other = board().GetTile(3, 0);
  // The handle, the position and the colour all describe the same tile and have to agree: cell
  // 3,0, red.
  board().lastOtherSelectedTile = other->Handle();
  board().lastOtherSelectedTileX = 3;
  board().lastOtherSelectedTileY = 0;
  board().lastOtherSelectedCandyColor = CandyColor::Red;
  board().HandleMatches(true);
  EXPECT_EQ(Grid(), Normalized(". . . r-\ng y b y"));
}

// Without a player's swap there is no dragged cell to prefer, so the place is random and the test
// counts along the row instead of naming a cell. Both rows of four are cleared, but only the red
// one, found first, leaves a striped candy.
TEST_F(ResolutionTest, CascadeMakesOneStripedCandyOnARandomCellOfTheFirstLine) {
  Build("r r r r\ng y g y\nb b b b");
  board().HandleMatches(false);
  int striped = 0;
  for (int x = 0; x < 4; ++x) {
    // Three of the four cells are empty after the pass, so the tile is checked before its
    // component is asked for.
    if (const auto* s = board().GetTile(x, 0) ? board().GetTile(x, 0)->GetComponent<StripedCandy>() : nullptr) {
      ++striped;
      EXPECT_EQ(s->color, CandyColor::Red);
    }
    EXPECT_EQ(board().GetTile(x, 2), nullptr);
  }
  EXPECT_EQ(striped, 1);
}

// The striped candy at 2,0 fires down its column and takes the green one at 2,1. The marshmallow
// at 3,1 touches the matched cell 3,0 and would go in a plain match, but stays here.
TEST_F(ResolutionTest, SpecialCandyInTheMatchSparesBlocksAndDelaysTheFall) {
  Build("r r r| r\ng y g M");
  Dragged(0, 0);
  board().HandleMatches(true);
  EXPECT_EQ(Grid(), Normalized(". . . .\ng y . M"));
  // Nothing has moved after 0.4 seconds and the refill has started by 0.6, so the delay lies
  // between the two. A change of the delay has to stay in that window.
  scene.headless.RunFor(0.4);
  EXPECT_EQ(Grid(), Normalized(". . . .\ng y . M"));
  scene.headless.RunFor(0.2);
  EXPECT_NE(board().GetTile(0, 0), nullptr);  // the refill has begun
}

// Both blocks lie directly below a matched candy, the marshmallow at 0,1 and the unbreakable one
// at 2,1. Only the first is taken, counted and heard.
TEST_F(ResolutionTest, PlainMatchTakesAdjacentMarshmallowButNotUnbreakable) {
  Build("r r r\nM g U");
  Dragged(0, 0);
  board().HandleMatches(true);
  EXPECT_EQ(Grid(), Normalized(". . .\n. g U"));
  EXPECT_EQ(board().gameState.collectedSpecialBlocks[SpecialBlockType::Marshmallow], 1);
  EXPECT_EQ(Played("Marshmallow"), 1);
  // Three candies and the marshmallow, ten each.
  EXPECT_EQ(board().gameState.score, 40);
}

TEST_F(ResolutionTest, ScoreAndGoalsOfAMatch) {
  Build("r r r\ng y g");
  board().HandleMatches(true);
  // Ten points for each of the three candies. The sound is counted per candy too, hence three
  // plays for a single match.
  EXPECT_EQ(board().gameState.score, 30);
  EXPECT_EQ(board().gameState.collectedCandies[CandyColor::Red], 3);
  EXPECT_EQ(Calls("SetScore 30"), 1);
  EXPECT_GE(Calls("UpdateGoals"), 1);
  EXPECT_EQ(Played("CandyMatch"), 3);
}

struct Layer {
  const char* name;
  // The text of one cell: a red candy, a colon and the letter of the layer that covers it.
  const char* token;
  // The element that is counted as collected, which is the one that was there before the
  // explosion.
  ElementType credited;
  // What the cell holds afterwards. It is None for all but the double syrup, which turns into the
  // single one.
  ElementType left;
  const char* sound;
};

class LayerTest : public PlayTest, public ::testing::WithParamInterface<Layer> {};

TEST_P(LayerTest, OneExplosionTakesOneLayer) {
  const Layer& c = GetParam();
  // Puts the layered candy at cell 0,0 of a row of three, so one pass explodes it exactly once.
  Build(std::string(c.token) + " r r\ng y g");
  board().HandleMatches(true);
  EXPECT_EQ(board().ElementAt(0, 0), c.left);
  EXPECT_EQ(board().gameState.collectedElements[c.credited], 1);
  EXPECT_EQ(Played(c.sound), 1);
  // Three candies make 30 and the removed layer another 10.
  EXPECT_EQ(board().gameState.score, 40);
  // The layer objects are kept apart from the element value, so both must change together. For
  // double syrup the object in syrups2 has to go and one in syrups1 has to appear; in the other
  // cases all four places end up null.
  EXPECT_EQ(board().honeys[0].Get() != nullptr, c.left == ElementType::Honey);
  EXPECT_EQ(board().syrups1[0].Get() != nullptr, c.left == ElementType::Syrup1);
  EXPECT_EQ(board().syrups2[0].Get(), nullptr);
  EXPECT_EQ(board().ices[0].Get(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Layers, LayerTest,
                         ::testing::Values(Layer{"Honey", "r:h", ElementType::Honey, ElementType::None, "Honey"},
                                           Layer{"Ice", "r:i", ElementType::Ice, ElementType::None, "Ice"},
                                           Layer{"Syrup", "r:s", ElementType::Syrup1, ElementType::None, "Syrup"},
                                           Layer{"DoubleSyrup", "r:S", ElementType::Syrup2, ElementType::Syrup1,
                                                 "Syrup"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResolutionTest, DoubleSyrupNeedsTwoExplosions) {
  Build("r:S r r\ng y g");
  // Read before the pass, which takes the candy out of the cell. Later the tile tells
  // DestroyElements where to work.
  Tile* first = board().TileAt(0, 0);
  board().HandleMatches(true);
  ASSERT_EQ(board().ElementAt(0, 0), ElementType::Syrup1);
  board().DestroyElements(*first);
  EXPECT_EQ(board().ElementAt(0, 0), ElementType::None);
  // Each strength is counted once under its own type: the first explosion credits Syrup2, the
  // second Syrup1.
  EXPECT_EQ(board().gameState.collectedElements[ElementType::Syrup2], 1);
  EXPECT_EQ(board().gameState.collectedElements[ElementType::Syrup1], 1);
  EXPECT_EQ(board().syrups1[0].Get(), nullptr);
}

struct Collect {
  const char* name;
  const char* grid;
  int levelId;
  // The spin count stored for the level after collecting. Only a cherry raises it, by 2.
  int spinPref;
  // The expected value of _slotMachineSpinAdded. It is separate from the spins because the first
  // level pays them without setting it.
  bool slotOpens;
};

class CollectTest : public PlayTest, public ::testing::WithParamInterface<Collect> {};

// The collectable sits at 1,1 above an unbreakable block. It can fall no further there, so that
// cell counts as the bottom although it is not in the last row.
TEST_P(CollectTest, BottomCollectableIsCollected) {
  const Collect& c = GetParam();
  auto level = LevelFromGrid(c.grid);
  // The id has to be set before the level is built, as the preference key for the spins is made
  // from it.
  level->id = c.levelId;
  scene.Build(level);
  EXPECT_TRUE(board().CheckCollectables());
  EXPECT_EQ(board().GetTile(1, 1), nullptr);
  EXPECT_EQ(Played("Collectable"), 1);
  EXPECT_EQ(board().gameState.score, 10);
  EXPECT_EQ(engine::Prefs::GetInt(Tessel::Game::Common::PrefKeys::LevelSpinBooster(c.levelId)), c.spinPref);
  EXPECT_EQ(board()._slotMachineSpinAdded, c.slotOpens);
  EXPECT_EQ(side->compliments.size(), c.spinPref > 0 ? 1u : 0u);
  // A second call finds nothing left, so the same collectable can't be paid twice.
  EXPECT_FALSE(board().CheckCollectables());
}

// Level 1 won once (2 cherry spins paid) and played again: both cherries are
// still there, count for the goal, and pay no spins a second time.
TEST_F(PlayTest, ReplayedCherriesCountForTheGoalButPayNoSpinsAgain) {
  auto level = LevelFromGrid("r g b\nK y K");
  level->id = 7;
  auto goal = std::make_shared<Tessel::Game::Common::CollectCollectableGoal>();
  goal->collectableType = Tessel::Game::Common::CollectableType::Cherry;
  goal->amount = 2;
  level->goals.push_back(goal);
  const std::string key = Tessel::Game::Common::PrefKeys::LevelSpinBooster(7);
  // Stored before the level is built, so the board finds two spins already paid from the start. A
  // repeated payment would show up as a value above 2.
  engine::Prefs::SetInt(key, 2);
  scene.Build(level);
  EXPECT_TRUE(board().CheckCollectables());
  EXPECT_EQ(board().gameState.collectedCollectables[Tessel::Game::Common::CollectableType::Cherry], 2);
  EXPECT_TRUE(goal->IsComplete(board().gameState));
  EXPECT_EQ(engine::Prefs::GetInt(key), 2) << "no spins paid, none counted";
  EXPECT_FALSE(board()._slotMachineSpinAdded);
  EXPECT_TRUE(side->compliments.empty());
}

// The first and the last case differ only in the level id, 7 against 1. Both pay two spins, so the
// differing flag comes from the level alone.
INSTANTIATE_TEST_SUITE_P(Collectables, CollectTest,
                         ::testing::Values(Collect{"CherryAboveUnbreakable", "r g b\ng K g\ny U y", 7, 2, true},
                                           Collect{"WatermelonPaysNoSpins", "r g b\ng W g\ny U y", 7, 0, false},
                                           Collect{"FirstLevelDoesNotOpenTheSlotMachine", "r g b\ng K g\ny U y", 1, 2,
                                                   false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The three red candies below the cherry are cleared, so it drops from 1,0 to the last row at 1,3.
// It is collected only there, after the fall, and the board must then settle with no match left.
TEST_F(ResolutionTest, CherryFallingToTheBottomIsCollectedAfterTheFall) {
  Build("g K g y\nb r b g\ny r y b\ng r g y");
  Dragged(1, 1);
  board().HandleMatches(true);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(board().gameState.collectedCollectables[CollectableType::Cherry], 1);
  ExpectConsistent();
  EXPECT_FALSE(HasAnyMatch());
}

TEST_F(ResolutionTest, TilesFallThroughHolesAndNotPastBlocks) {
  Build("g y b\nb # g\nr r r", {CandyColor::Green, CandyColor::Blue, CandyColor::Orange});
  // The pointer is kept to follow this one candy. A colour check could be fooled by a new yellow
  // one.
  engine::SceneObject* yellow = board().GetTile(1, 0);
  board().HandleMatches(true);
  scene.headless.RunFrames(2);  // the pass has moved the tiles in the grid
  EXPECT_EQ(board().GetTile(1, 2), yellow);
  EXPECT_EQ(board().GetTile(1, 1), nullptr);
  ASSERT_TRUE(Settle());
  // A tile stores its own position. It must match the grid once the fall is over, not just the
  // place in the tiles list.
  EXPECT_EQ(yellow->GetComponent<Tile>()->y, 2);
  for (int x = 0; x < 3; ++x) {
    // A cell must be empty exactly when it is the hole at 1,1. Each other cell has to be filled
    // again, those above and below the hole included.
    for (int y = 0; y < 3; ++y) EXPECT_EQ(board().GetTile(x, y) == nullptr, x == 1 && y == 1) << x << "," << y;
  }
  ExpectConsistent();
}

// Same grid as for the hole, with an unbreakable block in its place. The yellow candy can't pass
// it and none slides in from the side, so 1,2 stays empty while the columns beside it fill up.
TEST_F(ResolutionTest, CellsBelowABlockStayEmpty) {
  Build("g y b\nb U g\nr r r", {CandyColor::Green, CandyColor::Blue, CandyColor::Orange});
  board().HandleMatches(true);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(board().GetTile(1, 2), nullptr);
  EXPECT_NE(board().GetTile(0, 2), nullptr);
  EXPECT_NE(board().GetTile(2, 2), nullptr);
  ExpectConsistent();
}

TEST_F(ResolutionTest, PassUnlocksInputAndChecksTheEndWhenStill) {
  Build("r r r g\ng y b y\nb g y b");
  std::vector<bool> locks;
  // Subscribed before the match is handled, or the first change to locked would be missed.
  board().InputLockedChanged.Subscribe([&locks](bool v) { locks.push_back(v); });
  board().HandleMatches(true);
  EXPECT_TRUE(board().InputLocked());
  // One pass of gravity is counted as pending. Settle below lets it and any cascades run out,
  // after which the last reported change must be the unlock.
  EXPECT_EQ(board()._applyGravityAsyncCount, 1);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(locks.front(), true);
  EXPECT_EQ(locks.back(), false);
  EXPECT_GE(side->endChecks, 1);
  EXPECT_FALSE(HasAnyMatch());
  ExpectConsistent();
}

struct Cascade {
  int before;
  bool praised;
  // Read only when praised is true; the empty braces in the other cases are never compared.
  ComplimentType type;
};

class CascadeTest : public PlayTest, public ::testing::WithParamInterface<Cascade> {};

// Sets the counter by hand instead of playing a chain. The pass raises it first and then decides:
// 3 becomes 4, which earns Super, while 2 becomes 3 and earns nothing.
TEST_P(CascadeTest, SecondFourthAndSixthCascadesArePraised) {
  Build("r r r\ng y g");
  board().consecutiveCascades = GetParam().before;
  board().HandleMatches(false);
  EXPECT_EQ(board().consecutiveCascades, GetParam().before + 1);
  // An ASSERT, because the next lines read the first entry of the list.
  ASSERT_EQ(side->compliments.size(), GetParam().praised ? 1u : 0u);
  if (GetParam().praised) {
    EXPECT_EQ(side->compliments[0], GetParam().type);
  }
}

INSTANTIATE_TEST_SUITE_P(Cascades, CascadeTest,
                         ::testing::Values(Cascade{0, false, {}}, Cascade{1, true, ComplimentType::Good},
                                           Cascade{2, false, {}}, Cascade{3, true, ComplimentType::Super},
                                           Cascade{4, false, {}}, Cascade{5, true, ComplimentType::Yummy},
                                           Cascade{6, false, {}}));

// A player's match resets the counter instead of raising it. Starting from 3, a cascade would
// reach 4 and be praised, so the empty list shows that the reset took effect.
TEST_F(ResolutionTest, PlayersOwnMatchIsNeverPraised) {
  Build("r r r\ng y g");
  board().consecutiveCascades = 3;
  board().HandleMatches(true);
  EXPECT_EQ(board().consecutiveCascades, 0);
  EXPECT_TRUE(side->compliments.empty());
}

// The grid has no match, so ApplyGravity alone plays the end of a move. One chocolate becomes two,
// and the single sound shows that it spread once and not on every later step.
TEST_F(ResolutionTest, ChocolateSpreadsOnceAfterAMoveThatDestroyedNone) {
  Build("C g b\ny b g\ng y b");
  board().ApplyGravity();
  ASSERT_TRUE(Settle());
  int chocolates = 0;
  for (auto h : board().tiles) chocolates += h.Get() != nullptr && h.Get()->GetComponent<Chocolate>() != nullptr;
  EXPECT_EQ(chocolates, 2);
  EXPECT_EQ(Played("ChocolateExpand"), 1);
  ExpectConsistent();
}

// The chocolate at 0,1 lies below the matched red candy and is destroyed; the one at 0,2 is not
// adjacent to the match. Losing one sets explodedChocolate, which holds back the spread for this
// move.
TEST_F(ResolutionTest, NoChocolateSpreadsAfterOneWasDestroyed) {
  Build("r r r g\nC g y b\nC y b g\ng b g y");
  board().HandleMatches(true);
  EXPECT_TRUE(board().explodedChocolate);
  ASSERT_TRUE(Settle());
  int chocolates = 0;
  for (auto h : board().tiles) chocolates += h.Get() != nullptr && h.Get()->GetComponent<Chocolate>() != nullptr;
  EXPECT_LE(chocolates, 1);  // a cascade may take the other one too
  EXPECT_EQ(Played("ChocolateExpand"), 0);
  // The flag has to be cleared once the board is still, or chocolate would not spread after the
  // next move either.
  EXPECT_FALSE(board().explodedChocolate);
  EXPECT_EQ(board().gameState.collectedSpecialBlocks[SpecialBlockType::Chocolate], 1);
}

}  // namespace
}  // namespace board_test
