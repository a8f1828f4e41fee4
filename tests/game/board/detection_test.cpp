// Match detection: the four detectors, HasMatch and its halves, possible swaps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/board/tile.h"
#include "tests/game/board/board_fixture.h"

namespace board_test {
namespace {

// "r r r" for a match's tiles in adding order, "@x,y" for each cell.
std::string Cells(const GameBoard& board, const Match& match) {
  std::string out;
  for (engine::SceneObject* tile : match.tiles) {
    const int index = board.IndexOfTile(tile);
    if (!out.empty()) out += ' ';
    out += std::to_string(index % board.Width()) + "," + std::to_string(index / board.Width());
  }
  return out;
}

std::vector<std::string> Describe(const GameBoard& board, const std::vector<Match>& matches) {
  std::vector<std::string> out;
  for (const Match& m : matches) out.push_back(EnumName(m.type) + ": " + Cells(board, m));
  return out;
}

class DetectionTest : public ::testing::Test {
 protected:
  std::vector<std::string> Run(const MatchDetector& detector) {
    return Describe(*scene.board, detector.DetectMatches(*scene.board));
  }
  std::vector<std::string> Lines() {
    auto h = Run(*scene.board->horizontalMatchDetector);
    auto v = Run(*scene.board->verticalMatchDetector);
    h.insert(h.end(), v.begin(), v.end());
    return h;
  }
  BoardScene scene;
};

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(DetectionTest, RunOfSevenIsOneHorizontalMatch) {
  scene.Build(R"(
    g r r r r r r r
    b y g b y g b y
  )");
  EXPECT_THAT(Run(*scene.board->horizontalMatchDetector), ElementsAre("Horizontal: 1,0 2,0 3,0 4,0 5,0 6,0 7,0"));
  EXPECT_THAT(Run(*scene.board->verticalMatchDetector), IsEmpty());
}

TEST_F(DetectionTest, LinesAcrossTheBoardInScanOrder) {
  scene.Build(R"(
    r r r g b
    y b g b g
    y g b b b
    y g o p o
  )");
  EXPECT_THAT(Run(*scene.board->horizontalMatchDetector),
              ElementsAre("Horizontal: 0,0 1,0 2,0", "Horizontal: 2,2 3,2 4,2"));
  EXPECT_THAT(Run(*scene.board->verticalMatchDetector), ElementsAre("Vertical: 0,1 0,2 0,3"));
}

// What breaks a line and what belongs to it.
TEST_F(DetectionTest, StripedAndWrappedCandiesMatchWhatBreaksALine) {
  struct Case {
    const char* row;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"r r r- r+ g", {"Horizontal: 0,0 1,0 2,0 3,0"}},  // striped and wrapped red are red
      {"r r * r r", {}},                                 // colour bomb breaks the row
      {"r r M r r", {}},                                 // a block too
      {"r r K r r", {}},                                 // and a collectable
      {"r r . r r", {}},                                 // an empty cell
      {"r r # r r", {}},                                 // a hole
      {"r r b| r r", {}},                                // a striped candy of another colour
      {"g r r r .", {"Horizontal: 1,0 2,0 3,0"}},
  };
  for (const Case& c : cases) {
    BoardScene local;
    local.Build(c.row);
    EXPECT_EQ(Describe(*local.board, local.board->horizontalMatchDetector->DetectMatches(*local.board)), c.expected)
        << c.row;
  }
}

TEST_F(DetectionTest, TShapePatterns) {
  struct Case {
    const char* name;
    const char* grid;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      // D: bar along the top row, stem down, anchor at the bar's middle.
      {"D on the top row",
       R"(
         r r r g
         b r g b
         g r b g
       )",
       {"TShaped: 1,0 0,0 2,0 1,1 1,2"}},
      // A: bar down column x, stem to the right, extended to the right.
      {"A with a long stem",
       R"(
         r g b g
         r r r r
         r b g b
       )",
       {"TShaped: 0,1 1,1 2,1 0,0 0,2 3,1"}},
      // B: bar down column x + 2, stem to the left.
      {"B",
       R"(
         g b r g
         r r r b
         b g r g
       )",
       {"TShaped: 0,1 1,1 2,1 2,0 2,2"}},
      // C: stem upwards; the bar's ends grow left and right.
      {"C with a long bar",
       R"(
         g r b g g
         b r g b b
         r r r r g
       )",
       {"TShaped: 1,2 0,2 2,2 1,1 1,0 3,2"}},
      // The same T as D, but with its bar centred on the second-to-last column:
      // the anchor lies in the last two columns and is never tried.
      {"D too far right",
       R"(
         g r r r
         b g r b
         g b r g
       )",
       {}},
      // A plus crossing in its middles needs no arm of two: not a T.
      {"plus",
       R"(
         g r g
         r r r
         g r g
       )",
       {}},
  };
  for (const Case& c : cases) {
    BoardScene local;
    local.Build(c.grid);
    EXPECT_EQ(Describe(*local.board, local.board->tShapedMatchDetector->DetectMatches(*local.board)), c.expected)
        << c.name;
  }
}

TEST_F(DetectionTest, LShapePatterns) {
  struct Case {
    const char* name;
    const char* grid;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"1: right and down",
       R"(
         r r r g
         r g b b
         r b g g
       )",
       {"LShaped: 0,0 1,0 2,0 0,1 0,2"}},
      {"2: right and up",
       R"(
         r g b g
         r b g b
         r r r g
       )",
       {"LShaped: 0,2 1,2 2,2 0,1 0,0"}},
      {"3: left and down, anchor at the corner",
       R"(
         g r r r
         b g b r
         g b g r
       )",
       {}},  // the corner lies in the last column: never an anchor
      {"3: left and down",
       R"(
         r r r g b
         g b r b g
         b g r g b
       )",
       {"LShaped: 2,0 1,0 0,0 2,1 2,2"}},
      {"4: left and up",
       R"(
         b g r g b
         g b r b g
         r r r g b
       )",
       {"LShaped: 2,2 1,2 0,2 2,1 2,0"}},
      // Both arms four long, corner included: one match of seven tiles.
      {"arms of four",
       R"(
         r r r r g
         r g b g b
         r b g b g
         r g b g b
       )",
       {"LShaped: 0,0 1,0 2,0 0,1 0,2 3,0 0,3"}},
  };
  for (const Case& c : cases) {
    BoardScene local;
    local.Build(c.grid);
    EXPECT_EQ(Describe(*local.board, local.board->lShapedMatchDetector->DetectMatches(*local.board)), c.expected)
        << c.name;
  }
}

TEST_F(DetectionTest, PlusIsTwoLines) {
  scene.Build(R"(
    g r g
    r r r
    g r g
  )");
  EXPECT_THAT(Lines(), ElementsAre("Horizontal: 0,1 1,1 2,1", "Vertical: 1,0 1,1 1,2"));
  EXPECT_THAT(Run(*scene.board->lShapedMatchDetector), IsEmpty());
}

TEST_F(DetectionTest, HasMatchAndItsHalves) {
  GameBoard& board = scene.Build(R"(
    r r r g
    g b y b
    o b * M
    p b . K
  )");
  struct Case {
    int x, y;
    bool horizontal, vertical;
  };
  const Case cases[] = {
      {2, 0, true, false},                                                // two of its colour to the left
      {0, 0, true, false},                                                // two to the right
      {1, 2, false, true},                                                // in the middle of a column of three
      {1, 1, false, true},   {3, 0, false, false}, {2, 2, false, false},  // colour bomb
      {3, 2, false, false},                                               // block
      {2, 3, false, false},                                               // empty cell
      {3, 3, false, false},                                               // collectable
      {-1, 0, false, false},                                              // outside
      {4, 0, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(board.HasHorizontalMatch(c.x, c.y), c.horizontal) << c.x << "," << c.y;
    EXPECT_EQ(board.HasVerticalMatch(c.x, c.y), c.vertical) << c.x << "," << c.y;
    EXPECT_EQ(board.HasMatch(c.x, c.y), c.horizontal || c.vertical) << c.x << "," << c.y;
  }
}

std::vector<std::string> SwapCells(const GameBoard& board, const std::vector<GameBoard::Swap>& swaps) {
  std::vector<std::string> out;
  for (const auto& s : swaps) {
    const int a = board.IndexOfTile(s.tileA.Get());
    const int b = board.IndexOfTile(s.tileB.Get());
    out.push_back(std::to_string(a % board.Width()) + "," + std::to_string(a / board.Width()) + "-" +
                  std::to_string(b % board.Width()) + "," + std::to_string(b / board.Width()));
  }
  return out;
}

TEST_F(DetectionTest, OnlySwapMovesACandyDownUpperTileFirst) {
  GameBoard& board = scene.Build(R"(
    g r b
    r g r
    b y o
  )");
  EXPECT_THAT(SwapCells(board, board.DetectPossibleSwaps()), ElementsAre("1,0-1,1"));
}

TEST_F(DetectionTest, PossibleSwapsLeaveTheGridAsItWas) {
  GameBoard& board = scene.Build(R"(
    r g r r b
    b y g o p
    g r b g y
    y b r b o
  )");
  const std::string before = GridOf(board);
  std::vector<engine::ObjectHandle> grid = board.tiles;
  const auto swaps = board.DetectPossibleSwaps();
  // g to the left makes r r r on the top row; r up makes b b b on the bottom.
  EXPECT_THAT(SwapCells(board, swaps), ElementsAre("0,0-1,0", "2,2-2,3"));
  EXPECT_EQ(GridOf(board), before);
  EXPECT_EQ(board.tiles, grid);
  for (int y = 0; y < board.Height(); ++y) {
    for (int x = 0; x < board.Width(); ++x) {
      const Tile* tile = board.TileAt(x, y);
      ASSERT_NE(tile, nullptr);
      EXPECT_EQ(tile->x, x);
      EXPECT_EQ(tile->y, y);
    }
  }
}

TEST_F(DetectionTest, SwapsWithBlocksAndEmptyCells) {
  GameBoard& board = scene.Build(R"(
    r r M r
    g b . b
  )");
  // Moving the block between the reds makes the line: the list keeps it (input
  // refuses it later). The empty cell is never swapped.
  EXPECT_THAT(SwapCells(board, board.DetectPossibleSwaps()), ElementsAre("2,0-3,0"));
  EXPECT_EQ(board.possibleSwaps.size(), 1u);  // the build stored the same list
}

}  // namespace
}  // namespace board_test
