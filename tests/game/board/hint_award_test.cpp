// Hints, regeneration and the end-of-level award, on the manual clock: one hint
// per still period and which tiles it shows, the colour-bomb hint, the
// regeneration with its popup, and the award's timing up to the win popup.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/play/regen_level_popup.h"
#include "game/play/special_candies_award_popup.h"
#include "tests/game/board/booster_fixture.h"

namespace board_test {
namespace {

using Tessel::Game::Popups::RegenLevelPopup;
using Tessel::Game::Popups::SpecialCandiesAwardPopup;

class HintTest : public BoosterTest {
 protected:
  // The cells of the shown hint, in its order.
  std::vector<std::pair<int, int>> HintCells() {
    std::vector<std::pair<int, int>> cells;
    for (engine::ObjectHandle h : board().suggestedMatch) {
      // Cells are stored row by row, so the index splits into column and row: on a board 4 wide,
      // index 6 gives (2, 1).
      const int index = board().IndexOfTile(h.Get());
      cells.emplace_back(index % board().Width(), index / board().Width());
    }
    return cells;
  }
  using Cells = std::vector<std::pair<int, int>>;
};

// One swap only: the green at (1, 0) with the red at (0, 0).
constexpr const char* kOneSwap = "r g r r\ny b o p\np o y b";

TEST_F(HintTest, OneHintFiveSecondsAfterPlayStartsAndNoSecondOne) {
  Build(kOneSwap);
  ASSERT_EQ(board().possibleSwaps.size(), 1u);
  board().StartGame();
  scene.headless.RunFor(4.9);
  EXPECT_TRUE(board().suggestedMatch.empty());
  scene.headless.RunFor(0.2);
  // The red on (0, 0) would move to (1, 0) and make g r r r, so its own cell comes first and the
  // two reds it joins follow.
  EXPECT_EQ(HintCells(), (Cells{{0, 0}, {2, 0}, {3, 0}})) << "the candy to move, then the line it joins";
  const auto shown = board().suggestedMatch;
  scene.headless.RunFor(30.0);
  EXPECT_EQ(board().suggestedMatch, shown);
  EXPECT_EQ(OpenPopup<RegenLevelPopup>(), nullptr);
}

TEST_F(HintTest, NextMoveClearsTheHint) {
  Build(kOneSwap);
  board().StartGame();
  scene.headless.RunFor(5.1);
  ASSERT_FALSE(board().suggestedMatch.empty());
  board().PerformMove();
  EXPECT_TRUE(board().suggestedMatch.empty());
}

TEST_F(HintTest, HintFollowsTheEndOfACascade) {
  Build("r g r r\ny b y b\nb y b y");
  // The swap gives g r r r, so a cascade runs. The test does not call StartGame, so the period it
  // measures is the one that follows the move.
  Drag(1, 0, 0, 0);
  ASSERT_TRUE(Settle());
  const double settled = engine::Time::TimeSinceStart();
  // What falls in decides whether a swap is left, so the period may end in a hint or in the
  // regeneration popup; either one marks its end.
  ASSERT_TRUE(scene.headless.RunUntil(
      [this] { return !board().suggestedMatch.empty() || OpenPopup<RegenLevelPopup>(); }, 10.0));
  EXPECT_NEAR(engine::Time::TimeSinceStart() - settled, 5.0, 0.05);
}

// One case of the highlight order. The cells are positions in the grid as built, before the
// exchange, so the first is (fromX, fromY) and not (x, y).
struct Line {
  const char* name;
  const char* grid;  // the moved candy already on (x, y)
  int fromX, fromY;  // where the moved candy is now
  int x, y;
  std::vector<std::pair<int, int>> cells;
};

class TilesToHighlightTest : public HintTest, public ::testing::WithParamInterface<Line> {};

TEST_P(TilesToHighlightTest, ListsTheMovedCandyThenItsLine) {
  const Line& c = GetParam();
  Build(c.grid);
  std::vector<engine::SceneObject*> expected;
  // Tiles are looked up now because the exchange below changes what two of the cells hold; the
  // pointers stay tied to the right candies.
  for (auto [x, y] : c.cells) expected.push_back(board().GetTile(x, y));
  // As the hint tests it: the two exchanged in the grid only.
  engine::SceneObject* moved = board().GetTile(c.fromX, c.fromY);
  engine::SceneObject* other = board().GetTile(c.x, c.y);
  // Both tiles were read before the first write, so neither is lost; one write alone would leave
  // the moved candy in two cells.
  board().SetTile(moved, c.x, c.y);
  board().SetTile(other, c.fromX, c.fromY);
  EXPECT_EQ(board().GetTilesToHighlight(moved, c.x, c.y), expected);
}

// The order runs outwards from the target cell: for (2, 0) come (1, 0), (0, 0), then (3, 0), (4,
// 0). The names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Lines, TilesToHighlightTest,
    ::testing::Values(
        // The red on (2, 1) would move up to (2, 0).
        Line{"LeftNearestFirstThenRight", "r r g r r\ny b r b y", 2, 1, 2, 0, {{2, 1}, {1, 0}, {0, 0}, {3, 0}, {4, 0}}},
        Line{"UpThenDown", "r y\nr b\ng r\nr y\nr b", 1, 2, 0, 2, {{1, 2}, {0, 1}, {0, 0}, {0, 3}, {0, 4}}},
        // The red from (0, 1) completes a row and a column on (1, 1): the row wins.
        Line{"HorizontalWhenBoth", "b y b y\nr g r r\ny r y b\nb r b y", 0, 1, 1, 1, {{0, 1}, {2, 1}, {3, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BombHint {
  const char* name;
  const char* grid;
  std::vector<std::pair<int, int>> cells;  // empty: no hint, a regeneration
};

class ColourBombHintTest : public HintTest, public ::testing::WithParamInterface<BombHint> {};

TEST_P(ColourBombHintTest, WithoutSwapsTheColourBombAndANeighbourAreHinted) {
  const BombHint& c = GetParam();
  Build(c.grid);
  board().HighlightRandomMatch();
  EXPECT_EQ(HintCells(), c.cells);
  scene.headless.RunFrames(3);
  EXPECT_EQ(OpenPopup<RegenLevelPopup>() != nullptr, c.cells.empty());
}

// Together the cases fix the search: left, right, above, below, with the first usable candy taken.
// With colour bombs on (1, 0) and (3, 0) the leftmost is used. A layer on the bomb itself rules
// the bomb out, while ice on a neighbour rules out just that neighbour.
INSTANTIATE_TEST_SUITE_P(Neighbours, ColourBombHintTest,
                         ::testing::Values(BombHint{"LeftFirst", "b * g\np o y", {{1, 0}, {0, 0}}},
                                           BombHint{"RightWithoutLeft", "* g b\np o y", {{0, 0}, {1, 0}}},
                                           BombHint{"AboveWithoutSides", "p g p\nU * U", {{1, 1}, {1, 0}}},
                                           BombHint{"BelowLast", "U * U\no p y", {{1, 0}, {1, 1}}},
                                           BombHint{"LeftmostColumnFirst", "b * g *\np o y b", {{1, 0}, {0, 0}}},
                                           BombHint{"NotOnHoney", "b *:h g\np o y", {}},
                                           BombHint{"NotOnIce", "b *:i g\np o y", {}},
                                           BombHint{"NotOnSyrup", "b *:s g\np o y", {}},
                                           BombHint{"NoCandyNextToIt", "U * U\nM U M", {}},
                                           // The swap input refuses a candy under ice: the next one is taken,
                                           // and with none the board regenerates rather than stay stuck.
                                           BombHint{"NotWithACandyUnderIce", "b:i * g\np o y", {{1, 0}, {2, 0}}},
                                           BombHint{"OnlyCandiesUnderIce", "U b:i U\ng:i * r:i\nU y:i U", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HintTest, SwapsOnIceOrWithBlocksAreNoHint) {
  // The only swap needs the iced red: the colour bomb is hinted instead.
  Build("r:i g r r\no b p y\np o * b");
  // The swap list keeps swaps that involve ice, so a list with entries does not mean there is
  // something to hint; the hint does its own filtering.
  ASSERT_FALSE(board().possibleSwaps.empty());
  for (const auto& swap : board().possibleSwaps) {
    EXPECT_TRUE(swap.tileA.Get() == board().GetTile(0, 0) || swap.tileB.Get() == board().GetTile(0, 0));
  }
  board().HighlightRandomMatch();
  EXPECT_EQ(HintCells(), (Cells{{2, 2}, {1, 2}}));
}

TEST_F(HintTest, SpecificMatchReplacesTheHintAndStopsTheTask) {
  Build(kOneSwap);
  board().StartGame();
  // Called while the period begun by StartGame is still running. Yellow and blue form no line, yet
  // both are shown: the tiles are taken as given, in their order.
  board().HighlightSpecificMatch({board().GetTile(0, 1), board().GetTile(1, 1)});
  EXPECT_EQ(HintCells(), (Cells{{0, 1}, {1, 1}}));
  EXPECT_FALSE(board().HasHintTask());
  scene.headless.RunFor(6.0);
  EXPECT_EQ(HintCells(), (Cells{{0, 1}, {1, 1}})) << "no random hint replaces it";
}

TEST_F(HintTest, NoHintDuringTheAward) {
  Build(kOneSwap);
  ASSERT_TRUE(board().AwardSpecialCandies());
  board().HighlightRandomMatch();
  board().HighlightSpecificMatch({board().GetTile(0, 0)});
  EXPECT_TRUE(board().suggestedMatch.empty());
}

// --- regeneration ------------------------------------------------------------------------

// No swap and no colour bomb; a striped and a wrapped candy, blocks, a cherry
// and layers that must all stay.
constexpr const char* kStuck = "b g:h y r-\no U p b+\nK y:s o M";

TEST_F(HintTest, RegenerationReplacesPlainCandiesWithItsPopupAndTiming) {
  Build(kStuck);
  ASSERT_TRUE(board().possibleSwaps.empty());
  std::vector<engine::SceneObject*> before;
  for (int i = 0; i < 12; ++i) before.push_back(board().GetTile(i % 4, i / 4));
  board().StartGame();
  scene.headless.RunFor(5.1);
  auto* popup = OpenPopup<RegenLevelPopup>();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->text->text, "Regenerating level.");
  scene.headless.RunFor(0.4);
  EXPECT_EQ(popup->text->text, "Regenerating level..");
  scene.headless.RunFor(0.4);
  EXPECT_EQ(popup->text->text, "Regenerating level...");
  EXPECT_EQ(board().GetTile(0, 0), before[0]) << "nothing changes before 2 s";

  scene.headless.RunFor(1.3);  // 2.1 s after the popup
  // Indices of the plain candies. 3 and 7 are special, 5 and 11 are blocks and 8 is the cherry. 1
  // and 9 carry honey and syrup and are replaced all the same.
  const std::vector<int> plain = {0, 1, 2, 4, 6, 9, 10};
  for (int i = 0; i < 12; ++i) {
    const bool replaced = std::find(plain.begin(), plain.end(), i) != plain.end();
    // Objects are compared and not colours, because a new candy can happen to have the old one's
    // colour.
    EXPECT_EQ(board().GetTile(i % 4, i / 4) != before[i], replaced) << "cell " << i;
  }
  // The candies on these two cells were replaced, but the layers belong to the cells and stay.
  EXPECT_EQ(board().ElementAt(1, 0), ElementType::Honey);
  EXPECT_EQ(board().ElementAt(1, 2), ElementType::Syrup1);
  EXPECT_FALSE(HasAnyMatch()) << "new candies complete no line with the left or upper ones";
  ExpectConsistent();
  EXPECT_TRUE(board().HasHintTask());

  scene.headless.RunFor(1.0);  // 3.1 s
  EXPECT_EQ(OpenPopup<RegenLevelPopup>(), nullptr) << "closed after 3 s";
}

TEST_F(HintTest, HintComesFiveSecondsAfterTheRegeneration) {
  Build(kStuck);
  // Starts the regeneration at once, so the change 2 s later falls just before the clock is read
  // at 2.05 s. The 0.1 s tolerance below covers that gap.
  board().HighlightRandomMatch();
  scene.headless.RunFor(2.05);
  const double changed = engine::Time::TimeSinceStart();
  ASSERT_TRUE(scene.headless.RunUntil(
      [this] { return !board().suggestedMatch.empty() || board().possibleSwaps.empty(); }, 10.0));
  // The new candies may leave no swap. The wait then ends at once through its second condition,
  // and there is no hint whose time could be checked.
  if (!board().suggestedMatch.empty()) {
    EXPECT_NEAR(engine::Time::TimeSinceStart() - changed, 5.0, 0.1);
  }
}

// --- the award ---------------------------------------------------------------------------

class AwardTest : public HintTest {
 protected:
  GameBoard& BuildForAward(AwardedSpecialCandyType type, int movesLeft) {
    auto level = LevelFromGrid(
        "b g y o\np o b g\ny b g p\ng y p b",
        {CandyColor::Blue, CandyColor::Green, CandyColor::Yellow, CandyColor::Orange, CandyColor::Purple});
    // Both award settings go into the level before it is built. currentLimit is set afterwards,
    // because building fills it from the level's own limit.
    level->awardSpecialCandies = true;
    level->awardedSpecialCandyType = type;
    scene.Build(level);
    board().currentLimit = movesLeft;
    return board();
  }
  // Empty cells are passed on as null, so a predicate given here has to accept null. A true result
  // adds 1.
  int CountOf(bool (*kind)(const engine::SceneObject*)) {
    int n = 0;
    for (auto h : board().tiles) n += kind(h.Get());
    return n;
  }
  static bool IsStriped(const engine::SceneObject* o) { return o != nullptr && o->GetComponent<StripedCandy>(); }
  static bool IsWrapped(const engine::SceneObject* o) { return o != nullptr && o->GetComponent<WrappedCandy>(); }
};

// Timeline for 3 moves: the candies appear at 2.5, 3.0 and 3.5 s, each taking one move, and the
// readings at 2.4, 2.6, 3.1 and 3.6 s sit 0.1 s beside those points. The explosion steps count
// from 4.0 s.
TEST_F(AwardTest, LeftoverMovesBecomeStripedCandiesHalfASecondApartThenExplodeThenTheWinPopup) {
  BuildForAward(AwardedSpecialCandyType::Striped, 3);
  const double start = engine::Time::TimeSinceStart();
  ASSERT_TRUE(board().AwardSpecialCandies());
  EXPECT_TRUE(board().CurrentlyAwarding());
  scene.headless.RunFor(1.1);
  EXPECT_NE(OpenPopup<SpecialCandiesAwardPopup>(), nullptr);
  scene.headless.RunFor(1.3);  // 2.4 s
  EXPECT_EQ(CountOf(IsStriped), 0);
  EXPECT_EQ(board().currentLimit, 3);
  scene.headless.RunFor(0.2);  // 2.6 s
  EXPECT_EQ(CountOf(IsStriped), 1);
  EXPECT_EQ(board().currentLimit, 2);
  EXPECT_EQ(OpenPopup<SpecialCandiesAwardPopup>(), nullptr) << "closed itself after 1.5 s";
  scene.headless.RunFor(0.5);
  EXPECT_EQ(CountOf(IsStriped), 2);
  EXPECT_EQ(board().currentLimit, 1);
  scene.headless.RunFor(0.5);  // 3.6 s
  EXPECT_EQ(CountOf(IsStriped), 3);
  EXPECT_EQ(board().currentLimit, 0);
  EXPECT_EQ(Calls("SetLimit 2") + Calls("SetLimit 1") + Calls("SetLimit 0"), 3);
  EXPECT_EQ(Played("BoosterAward"), 3);
  EXPECT_EQ(boosterSide->wins, 0);

  ASSERT_TRUE(scene.headless.RunUntil([this] { return boosterSide->wins > 0; }, 20.0));
  // The number of explosion steps depends on what falls in, so the test does not fix it. It asks
  // for at least one step and a whole number of them: a win 7.0 s after the start gives 3.
  const double steps = boosterSide->winAt - start - 4.0;  // 2.5 + 3 x 0.5, then 1 s a step
  EXPECT_GE(steps, 0.99);
  EXPECT_NEAR(steps, std::round(steps), 0.05);
  EXPECT_EQ(CountOf(&GameBoard::IsSpecialCandy), 0) << "every special candy went off";
  EXPECT_TRUE(board().CurrentlyAwarding()) << "until the level is built again";
  scene.headless.RunFor(3.0);
  EXPECT_EQ(boosterSide->wins, 1);
}

TEST_F(AwardTest, WrappedAwardMakesWrappedCandiesOnly) {
  BuildForAward(AwardedSpecialCandyType::Wrapped, 2);
  board().AwardSpecialCandies();
  // With 2 moves the candies come at 2.5 and 3.0 s; at 3.1 s both stand and neither has gone off
  // yet.
  scene.headless.RunFor(3.1);
  EXPECT_EQ(CountOf(IsWrapped), 2);
  EXPECT_EQ(CountOf(IsStriped), 0);
}

TEST_F(AwardTest, BoardWithoutPlainCandiesGoesStraightToTheExplosions) {
  auto level = LevelFromGrid("U b-\nU U");
  level->awardSpecialCandies = true;
  scene.Build(level);
  board().currentLimit = 2;
  // The one candy is already striped, so there is nothing to turn into a special one and no move
  // is spent.
  board().AwardSpecialCandies();
  ASSERT_TRUE(scene.headless.RunUntil([this] { return boosterSide->wins > 0; }, 10.0));
  EXPECT_EQ(board().currentLimit, 2) << "nothing to convert";
}

TEST_F(AwardTest, TouchesDuringTheAwardDoNothing) {
  BuildForAward(AwardedSpecialCandyType::Striped, 1);
  board().AwardSpecialCandies();
  // 0.5 s is before the first candy is converted, so a changed grid could come only from the drag.
  scene.headless.RunFor(0.5);
  const std::string before = Grid();
  Drag(0, 0, 1, 0);
  EXPECT_EQ(Grid(), before);
  EXPECT_EQ(successMoves + errorMoves, 0);
}

TEST_F(AwardTest, GeneratedTilesExplodeTogetherAfterAPauseAndTheBoardRefills) {
  Build("r- g- b- y-\np o b g\ny b g p\ng y p o");
  std::vector<engine::SceneObject*> gen;
  for (int x = 0; x < 4; ++x) gen.push_back(board().GetTile(x, 0));
  board().ExplodeGeneratedTiles(gen);
  // 1.45 s and 1.55 s lie on both sides of a 1.5 s pause. All four striped candies stand at the
  // first reading and are gone at the second, so they go together.
  scene.headless.RunFor(1.45);
  EXPECT_EQ(CountOf(IsStriped), 4);
  scene.headless.RunFor(0.1);
  EXPECT_EQ(CountOf(IsStriped), 0);
  EXPECT_EQ(board().GetTile(0, 0), nullptr);
  scene.headless.RunFor(0.5);
  EXPECT_NE(board().GetTile(0, 0), nullptr) << "refilled 0.5 s later";
}

}  // namespace
}  // namespace board_test
