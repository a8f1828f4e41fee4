// The swap gesture driven by the scripted pointer: refused swaps go there and
// back, accepted ones record the swap and count a move, combos resolve without a
// line, and pressing where nothing may move selects nothing.
#include <gtest/gtest.h>

#include "tests/game/board/play_fixture.h"

namespace board_test {
namespace {

class InputTest : public PlayTest {};

// Every row and column holds three different colours. Dragging (0, 0) to (1, 0) gives the row g r
// b and the columns g g b and r b r, so no line forms and the swap is refused.
constexpr std::string_view kNoMatch = R"(
  r g b
  g b r
  b r g
)";

TEST_F(InputTest, RefusedSwapGoesThereAndBackAndCostsNoMove) {
  Build(kNoMatch);
  const engine::Vec2 home = board().GetTile(0, 0)->Position();
  engine::SceneObject* red = board().GetTile(0, 0);
  Drag(0, 0, 1, 0);
  // A refused swap also counts as swapping while the candies move, so the flag alone does not tell
  // that a move was accepted; successMoves and errorMoves do.
  EXPECT_TRUE(board().currentlySwapping);
  EXPECT_EQ(Played("Error"), 1);
  EXPECT_EQ(errorMoves, 1);
  EXPECT_EQ(successMoves, 0);
  EXPECT_EQ(board().currentLimit, 20);
  EXPECT_EQ(board().selectedTile.Get(), nullptr);
  // Near the end of the first 0.2 s the red candy is almost on its neighbour's cell.
  scene.headless.RunFrames(10);
  EXPECT_NEAR(red->Position().x, board().tilePositions[1].x, 0.1f);
  ASSERT_TRUE(Settle(2.0));
  EXPECT_EQ(red->Position(), home);
  EXPECT_EQ(Grid(), Normalized(kNoMatch));
  ExpectConsistent();
}

TEST_F(InputTest, AcceptedSwapRecordsTheSwapAndCountsAMove) {
  Build(R"(
    r b r r r
    g y g y g
  )");
  engine::SceneObject* red = board().GetTile(0, 0);
  Drag(0, 0, 1, 0);
  EXPECT_EQ(successMoves, 1);
  EXPECT_EQ(board().currentLimit, 19);
  EXPECT_EQ(Calls("SetLimit 19"), 1);
  EXPECT_EQ(board().swapDirection, GameBoard::SwapDirection::Horizontal);
  EXPECT_EQ(board().lastSelectedTile.Get(), red);
  // The coordinates are those after the exchange: the red now stands on column 1 and the blue on
  // column 0, where the drag began.
  EXPECT_EQ(board().lastSelectedTileX, 1);
  EXPECT_EQ(board().lastSelectedTileY, 0);
  EXPECT_EQ(board().lastSelectedCandyColor, CandyColor::Red);
  EXPECT_EQ(board().lastOtherSelectedTileX, 0);
  EXPECT_EQ(board().lastOtherSelectedCandyColor, CandyColor::Blue);
  // The swap ends, the line of four goes and leaves a striped candy where the
  // dragged candy arrived.
  ASSERT_TRUE(scene.headless.RunUntil([this] { return !board().currentlySwapping; }, 1.0));
  // Read as soon as the swap ends, before anything falls: b r r r r has lost its four reds, and
  // the striped candy stands on (1, 0).
  EXPECT_EQ(Grid(), Normalized("b r- . . .\ng y g y g"));
  EXPECT_TRUE(board().InputLocked() || board()._applyGravityAsyncCount > 0);
  ASSERT_TRUE(Settle());
  ExpectConsistent();
  EXPECT_EQ(Played("Error"), 0);
}

TEST_F(InputTest, DiagonalAndFarDragsDoNothingUntilTheDragReachesANeighbour) {
  Build(R"(
    r b r r
    g y g y
    y g y g
  )");
  driver->board = scene.board;
  // Each position gets a frame of its own, so the board sees it before the next one replaces it.
  // The press on (0, 0) is held throughout.
  scene.headless.PointerDown(ScreenOf(0, 0));
  scene.headless.RunFrames(1);
  scene.headless.PointerMove(ScreenOf(1, 1));  // diagonal
  scene.headless.RunFrames(1);
  scene.headless.PointerMove(ScreenOf(2, 0));  // two cells away
  scene.headless.RunFrames(1);
  EXPECT_FALSE(board().currentlySwapping);
  EXPECT_EQ(successMoves + errorMoves, 0);
  scene.headless.PointerMove(ScreenOf(1, 0));
  scene.headless.RunFrames(1);
  // The swap counts on reaching the neighbour, while the pointer is still down.
  EXPECT_EQ(successMoves, 1);
  scene.headless.PointerUp(ScreenOf(1, 0));
  ASSERT_TRUE(Settle());
  ExpectConsistent();
}

struct Unselectable {
  const char* name;
  const char* grid;
  int fromX, fromY, toX, toY;
};

class UnselectableTest : public PlayTest, public ::testing::WithParamInterface<Unselectable> {};

TEST_P(UnselectableTest, NothingMoves) {
  Build(GetParam().grid);
  const std::string before = Grid();
  Drag(GetParam().fromX, GetParam().fromY, GetParam().toX, GetParam().toY);
  // A refused swap would set the flag, play the sound and count an error, so these checks tell a
  // press that selects nothing from a swap that fails.
  EXPECT_FALSE(board().currentlySwapping);
  EXPECT_EQ(successMoves + errorMoves, 0);
  EXPECT_EQ(Played("Error"), 0);
  scene.headless.RunFor(0.5);
  EXPECT_EQ(Grid(), before);
}

// Some cases would complete a red line if exchanged, as r M r r becoming M r r r; others would
// not, as C b r r. Neither an accepted nor a refused swap may result.
INSTANTIATE_TEST_SUITE_P(Cells, UnselectableTest,
                         ::testing::Values(Unselectable{"PressOnIce", "r:i b r r\ng y g y", 0, 0, 1, 0},
                                           Unselectable{"DragOntoIce", "b r:i r r\ng y g y", 0, 0, 1, 0},
                                           Unselectable{"PressOnChocolate", "C b r r\ng y g y", 0, 0, 1, 0},
                                           Unselectable{"PressOnMarshmallow", "M b r r\ng y g y", 0, 0, 1, 0},
                                           Unselectable{"PressOnUnbreakable", "U b r r\ng y g y", 0, 0, 1, 0},
                                           Unselectable{"DragOntoBlock", "r M r r\ng y g y", 0, 0, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, LockedBoardIgnoresPresses) {
  Build("r b r r\ng y g y");
  board().SetInputLocked(true);
  Drag(0, 0, 1, 0);
  EXPECT_EQ(successMoves + errorMoves, 0);
  EXPECT_EQ(board().selectedTile.Get(), nullptr);
}

TEST_F(InputTest, TimedLevelCountsNoMoves) {
  auto level = LevelFromGrid("r b r r\ng y g y");
  level->limitType = LimitType::Time;
  level->limit = 60;
  scene.Build(level);
  Drag(0, 0, 1, 0);
  EXPECT_EQ(successMoves, 1);
  // currentLimit holds the 60 of a timed level, and the accepted swap leaves it alone.
  EXPECT_EQ(board().currentLimit, 60);
}

TEST_F(InputTest, TwoStripedCandiesResolveAsAComboWithoutALine) {
  Build(R"(
    r- g| b
    g  b  y
    b  y  g
  )");
  // The exchange gives g r b in the row and g g b and r b y in the columns. With no line, the move
  // can be accepted only as a combo.
  Drag(0, 0, 1, 0);
  EXPECT_EQ(successMoves, 1);
  EXPECT_EQ(Played("Error"), 0);
  ASSERT_TRUE(scene.headless.RunUntil([this] { return !board().currentlySwapping; }, 1.0));
  // The dragged horizontal stripe stands at (1, 0): its row and the crossing
  // column go.
  EXPECT_EQ(Grid(), Normalized(". . .\ng . y\nb . g"));
  // The combo's own sound and each striped candy's effect.
  EXPECT_EQ(Played("LineVerticalHorizontal"), 3);
  ASSERT_TRUE(Settle());
  ExpectConsistent();
}

TEST_F(InputTest, SlotMachineOpensOnceTheBoardIsIdle) {
  Build(kNoMatch);
  driver->board = scene.board;
  board()._slotMachineSpinAdded = true;
  board().SetInputLocked(true);
  scene.headless.RunFrames(2);
  // The call waits instead of opening while the board is locked. Once unlocked it opens within a
  // frame and clears the flag, so one added spin opens the machine once.
  board().ShowSlotMachineWhenSpinAdded();
  EXPECT_EQ(Calls("Show true"), 0);
  board().SetInputLocked(false);
  scene.headless.RunFrames(1);
  EXPECT_EQ(Calls("Show true"), 1);
  EXPECT_FALSE(board()._slotMachineSpinAdded);
}

}  // namespace
}  // namespace board_test
