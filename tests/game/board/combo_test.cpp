// Special candies: each kind's explosion pattern, the combo table, and every
// combo's pattern on small boards and at the edges, started by a real swap.
#include <gtest/gtest.h>

#include <typeinfo>

#include "tests/game/board/play_fixture.h"

namespace board_test {
namespace {

// One explosion: the tile in column x and row y is blown up on the grid. An empty sound means that
// no sound is checked, not that silence is required.
struct Pattern {
  const char* name;
  const char* grid;
  int x, y;
  const char* expected;
  const char* sound;
};

class PatternTest : public PlayTest, public ::testing::WithParamInterface<Pattern> {};

// Blows the tile up directly, without a swap or any frames, so the gaps are compared before
// gravity can fill them.
TEST_P(PatternTest, ExplosionTakesItsPattern) {
  const Pattern& c = GetParam();
  Build(c.grid);
  board().ExplodeTile(board().GetTile(c.x, c.y), false);
  EXPECT_EQ(Grid(), Normalized(c.expected));
  if (c.sound[0] != '\0') {
    EXPECT_GE(Played(c.sound), 1);
  }
}

// Chains follow from the patterns: in "r- g b|" the row reaches the vertical striped candy at (2,
// 0), which then clears column 2 as well. A wrapped candy takes the 3x3 square around itself, nine
// cells at (1, 1) but four in a corner. In the last case the g at the far end still goes, so
// cherry and block neither break nor stop the line.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PatternTest,
    ::testing::Values(
        Pattern{"PlainCandyTakesItself", "b g y\nr g b\ny b g", 0, 1, "b g y\n. g b\ny b g", ""},
        Pattern{"HorizontalStripedTakesItsRow", "b g y\nr- g b\ny b g", 0, 1, "b g y\n. . .\ny b g",
                "LineVerticalHorizontal"},
        Pattern{"VerticalStripedTakesItsColumn", "b g y\nr| g b\ny b g", 0, 1, ". g y\n. g b\n. b g",
                "LineVerticalHorizontal"},
        Pattern{"WrappedInACornerTakesFourCells", "r+ g y\nr g b\ny b g", 0, 0, ". . y\n. . b\ny b g", "CandyWrap"},
        Pattern{"WrappedInTheMiddleTakesNine", "b g y o\nr g+ b o\ny b g o", 1, 1, ". . . o\n. . . o\n. . . o",
                "CandyWrap"},
        // A colour bomb caught in a line clears only its own cell.
        Pattern{"ColourBombCaughtInALine", "b g y\nr- * b\ny b g", 0, 1, "b g y\n. . .\ny b g", "ColorBomb"},
        Pattern{"StripedSetsOffAnotherStriped", "r- g b|\ny b g\ng y b", 0, 0, ". . .\ny b .\ng y .",
                "LineVerticalHorizontal"},
        // Collectables are not destructable: a line passes them.
        Pattern{"LinePassesCollectablesAndUnbreakable", "r- K U g\ny b g y", 0, 0, ". K U .\ny b g y", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The tokens of two neighbouring tiles, placed at (0, 0) and (1, 0), and the short name NameOf
// gives for their combo.
struct Detect {
  const char* a;
  const char* b;
  const char* combo;  // "" for none
};

class DetectorTest : public PlayTest, public ::testing::WithParamInterface<Detect> {};

// Gives a combo's type as text so a failed comparison is readable. No combo gives "", as in the
// table, and a type missing here gives "?", so it cannot pass for none. The first cast that
// succeeds decides, so a class derived from another in the list would have to stand before it.
std::string NameOf(const Combo* combo) {
  if (combo == nullptr) return "";
  if (dynamic_cast<const TwoColorBombCombo*>(combo)) return "TwoColorBomb";
  if (dynamic_cast<const ColorBombWithWrappedCandyCombo*>(combo)) return "ColorBombWithWrapped";
  if (dynamic_cast<const ColorBombWithStripedCandyCombo*>(combo)) return "ColorBombWithStriped";
  if (dynamic_cast<const ColorBombWithCandyCombo*>(combo)) return "ColorBombWithCandy";
  if (dynamic_cast<const TwoWrappedCandyCombo*>(combo)) return "TwoWrapped";
  if (dynamic_cast<const WrappedWithStripedCandyCombo*>(combo)) return "WrappedWithStriped";
  if (dynamic_cast<const TwoStripedCandyCombo*>(combo)) return "TwoStriped";
  return "?";
}

// Builds a board of just two cells. The combo must keep the tiles in the order they were passed,
// even when the colour bomb comes second.
TEST_P(DetectorTest, PairGivesItsCombo) {
  Build(std::string(GetParam().a) + " " + GetParam().b);
  auto combo = board().comboDetector.GetCombo(board().GetTile(0, 0), board().GetTile(1, 0));
  EXPECT_EQ(NameOf(combo.get()), GetParam().combo);
  if (combo) {
    EXPECT_EQ(combo->tileA.Get(), board().GetTile(0, 0));
    EXPECT_EQ(combo->tileB.Get(), board().GetTile(1, 0));
  }
}

// Mixed pairs with a colour bomb appear in both orders. The empty results show the limits: a
// striped or wrapped candy needs a special partner, and a colour bomb makes no combo with a cherry
// or a marshmallow.
INSTANTIATE_TEST_SUITE_P(
    Pairs, DetectorTest,
    ::testing::Values(Detect{"*", "*", "TwoColorBomb"}, Detect{"*", "r+", "ColorBombWithWrapped"},
                      Detect{"r+", "*", "ColorBombWithWrapped"}, Detect{"*", "r-", "ColorBombWithStriped"},
                      Detect{"g|", "*", "ColorBombWithStriped"}, Detect{"*", "r", "ColorBombWithCandy"},
                      Detect{"r+", "g+", "TwoWrapped"}, Detect{"r+", "g|", "WrappedWithStriped"},
                      Detect{"r-", "b+", "WrappedWithStriped"}, Detect{"r-", "g|", "TwoStriped"}, Detect{"r", "g", ""},
                      Detect{"*", "K", ""}, Detect{"r-", "g", ""}, Detect{"r+", "g", ""}, Detect{"*", "M", ""}));

// A drag between two neighbouring cells and its result. A negative score leaves the score
// unchecked.
struct ComboCase {
  const char* name;
  const char* grid;
  int fromX, fromY, toX, toY;
  const char* expected;  // when the swap has ended and the combo resolved
  const char* sound;
  int score;
};

class ComboTest : public PlayTest, public ::testing::WithParamInterface<ComboCase> {};

// The order of checks follows the move: it counts at once, the combo resolves as the swap ends,
// and only then does gravity start. The grid has to be read in between, before tiles fall. After
// settling, no match may be left over.
TEST_P(ComboTest, SwapResolvesTheCombo) {
  const ComboCase& c = GetParam();
  Build(c.grid);
  Drag(c.fromX, c.fromY, c.toX, c.toY);
  EXPECT_EQ(successMoves, 1);
  ASSERT_TRUE(scene.headless.RunUntil([this] { return !board().currentlySwapping; }, 1.0));
  EXPECT_EQ(Grid(), Normalized(c.expected));
  EXPECT_GE(Played(c.sound), 1);
  if (c.score >= 0) {
    EXPECT_EQ(board().gameState.score, c.score);
  }
  EXPECT_TRUE(board().InputLocked());  // gravity has started
  ASSERT_TRUE(Settle());
  ExpectConsistent();
  EXPECT_FALSE(HasAnyMatch());
}

// The second wrapped candy stands in the centre, so the 5x5 blast around the drag's target cell
// just covers the board: 25 cells, 250 points.
constexpr const char* k5x5Wrapped = R"(
  b g y o p
  y o p b g
  p g+ r+ o y
  o b g y p
  g y o p b
)";
// The same layout with a horizontal striped and a wrapped candy in the middle row.
constexpr const char* k5x5Mixed = R"(
  b g y o p
  y o p b g
  p r- g+ o y
  o b g y p
  g y o p b
)";

// Scores are 10 for each cleared cell. The striped and wrapped pair clears rows 1-3 and columns
// 1-3, 15 + 15 - 9 = 21 cells, so only the corners stay and the score is 210. Lines centre on the
// cell dragged to: two vertical striped candies ending at column 1 take columns 0-2.
INSTANTIATE_TEST_SUITE_P(
    Combos, ComboTest,
    ::testing::Values(
        // Every candy and bomb goes; blocks and collectables stay.
        ComboCase{"TwoColourBombs", "* * r\nM K g\nb U y", 0, 0, 1, 0, ". . .\nM K .\n. U .", "ColorBomb", 60},
        ComboCase{"ColourBombWithCandy", "* r g\nr b r\ng r b", 0, 0, 1, 0, ". . g\n. b .\ng . b", "ColorBomb", 50},
        ComboCase{"TwoWrappedOnAFiveByFiveClearEverything", k5x5Wrapped, 1, 2, 2, 2,
                  ". . . . .\n. . . . .\n. . . . .\n. . . . .\n. . . . .", "CandyWrap", 250},
        ComboCase{"WrappedWithStripedClearsBandsBothWays", k5x5Mixed, 1, 2, 2, 2,
                  "b . . . p\n. . . . .\n. . . . .\n. . . . .\ng . . . b", "LineVerticalHorizontal", 210},
        // On the top row only the two rows that exist go.
        ComboCase{"TwoHorizontalStripedOnTheTopRow", "r- g- b y\ny b y g\nb y g b", 0, 0, 1, 0,
                  ". . . .\n. . . .\nb y g b", "LineVerticalHorizontal", 80},
        ComboCase{"TwoVerticalStripedTakeThreeColumns", "r| g| b y\ny b y g\nb y g b", 0, 0, 1, 0,
                  ". . . y\n. . . g\n. . . b", "LineVerticalHorizontal", 90},
        // The crossing cell counts once: five cells.
        ComboCase{"HorizontalAndVerticalStripedCrossOnce", "r- g| b\ng b y\nb y g", 0, 0, 1, 0, ". . .\ng . y\nb . g",
                  "LineVerticalHorizontal", 50}),
    [](const auto& info) { return std::string(info.param.name); });

// A colour bomb at (0, 0) beside a striped or wrapped red candy; the flag tells which kind the
// other reds must become.
struct Generating {
  const char* name;
  const char* grid;
  bool wrapped;
};

class GeneratingComboTest : public PlayTest, public ::testing::WithParamInterface<Generating> {};

// This combo works in two stages: it first changes the candies, then sets them off after a delay,
// and input must stay locked throughout.
TEST_P(GeneratingComboTest, CandiesOfTheColourTurnSpecialAndGoOffLater) {
  Build(GetParam().grid);
  Drag(0, 0, 1, 0);
  ASSERT_TRUE(scene.headless.RunUntil([this] { return !board().currentlySwapping; }, 1.0));
  // The bomb is gone; every red candy is now a red special candy in place.
  EXPECT_EQ(board().GetTile(1, 0), nullptr);
  // (0, 0) is where the swapped partner landed; (0, 1) and (2, 1) were plain red and must have
  // been converted.
  for (auto [x, y] : {std::pair{0, 0}, std::pair{0, 1}, std::pair{2, 1}}) {
    engine::SceneObject* tile = board().GetTile(x, y);
    ASSERT_NE(tile, nullptr);
    const Candy* candy = tile->GetComponent<Candy>();
    ASSERT_NE(candy, nullptr);
    EXPECT_EQ(candy->color, CandyColor::Red);
    EXPECT_EQ(tile->GetComponent<WrappedCandy>() != nullptr, GetParam().wrapped) << x << "," << y;
    EXPECT_EQ(tile->GetComponent<StripedCandy>() != nullptr, !GetParam().wrapped) << x << "," << y;
  }
  // While they wait the board takes no move: one they blew up mid-swap would
  // never finish.
  EXPECT_TRUE(board().InputLocked());
  // Remembers the tile itself, since a colour alone could not prove that the refused drag left it
  // in place.
  engine::SceneObject* bottomLeft = board().GetTile(0, 2);
  Drag(0, 2, 1, 2);
  EXPECT_FALSE(board().currentlySwapping);
  EXPECT_EQ(board().GetTile(0, 2), bottomLeft);
  // This adds 1.35 s, still short of the 1.5 s delay, and the 0.2 s after it goes past. The last
  // 0.3 s ends before the further half second is over, so the cell must still be empty.
  scene.headless.RunFor(1.4 - 3.0 / 60.0);
  EXPECT_NE(board().GetTile(0, 1), nullptr);
  scene.headless.RunFor(0.2);  // 1.5 s: they go off
  EXPECT_EQ(board().GetTile(0, 1), nullptr);
  EXPECT_TRUE(board().InputLocked());
  scene.headless.RunFor(0.3);  // gravity waits 0.5 s more
  EXPECT_EQ(board().GetTile(0, 1), nullptr);
  ASSERT_TRUE(Settle());
  ExpectConsistent();
}

// The grids differ only in the partner of the bomb, so the same three cells hold red in both.
INSTANTIATE_TEST_SUITE_P(Generated, GeneratingComboTest,
                         ::testing::Values(Generating{"Striped", "* r- g\nr b r\ng y b", false},
                                           Generating{"Wrapped", "* r+ g\nr b r\ng y b", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace board_test
