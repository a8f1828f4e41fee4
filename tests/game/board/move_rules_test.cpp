// A whole move on a plain board state, no world: explosions and what special
// candies take along, layers, blocks, chocolate, collectables, the combos and
// the cascade until still. Boards are text grids; the steps are called one by
// one where a test looks at the board before the refill.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "game/board/board_links.h"
#include "game/board/move_rules.h"
#include "game/core/game_configuration.h"

namespace {

using namespace Tessel::Game::Common;
using Rules::Cell;
using Rules::Piece;
using Tessel::Game::UI::ComplimentType;

// One token a cell, rows by newline:
//   r g b o p y      plain candy          r- r| r+   striped (row, column), wrapped
//   *                colour bomb          M C U      marshmallow, chocolate, unbreakable
//   K W              cherry, watermelon   .          empty cell       #  hole
//   suffix :h :i :s :S  honey, ice, syrup, double syrup ("r:i", ".:S")
constexpr const char* kColors = "bgopry";  // CandyColor order

// Rows are split at newlines and cells at whitespace, so column spacing is free and blank lines
// drop out. The first row sets the width, and each later row needs at least as many tokens, since
// the loop below indexes every row up to that width.
Rules::BoardState StateOf(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream cells(line);
    std::vector<std::string> row;
    for (std::string cell; cells >> cell;) row.push_back(cell);
    if (!row.empty()) rows.push_back(row);
  }
  Rules::BoardState state(rows.empty() ? 0 : static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  // With all six colours a refill may bring any of them. A test that must predict the refill
  // narrows this list after the call.
  state.availableColors = {CandyColor::Blue,   CandyColor::Green, CandyColor::Orange,
                           CandyColor::Purple, CandyColor::Red,   CandyColor::Yellow};
  for (int y = 0; y < state.Height(); ++y) {
    for (int x = 0; x < state.Width(); ++x) {
      std::string token = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      const std::size_t colon = token.find(':');
      if (colon != std::string::npos) {
        static const std::map<char, ElementType> kLayers = {
            {'h', ElementType::Honey}, {'i', ElementType::Ice}, {'s', ElementType::Syrup1}, {'S', ElementType::Syrup2}};
        // Layers live in an array of their own, apart from the pieces, so ".:S" puts double syrup
        // under an empty cell. An unknown suffix letter makes at() throw instead of building a
        // wrong board.
        state.elements[static_cast<std::size_t>(state.Index(x, y))] = kLayers.at(token[colon + 1]);
        // The suffix has to go before the piece is read, because the length of the token tells a
        // plain candy from a special one: "r:i" must count as "r".
        token = token.substr(0, colon);
      }
      Cell cell;
      const char c = token[0];
      // The offset in kColors is the enum value, so 'r' at offset 4 becomes the fifth colour.
      // strchr also finds the terminating zero, hence the extra test: a token with nothing before
      // its colon is left empty here.
      if (const char* color = std::strchr(kColors, c); color != nullptr && c != '\0') {
        cell.color = static_cast<CandyColor>(color - kColors);
        // One letter is a plain candy, a '+' wraps it, and any other second character makes it
        // striped. Only '|' sets a direction on the next line; "r-" keeps the cell's default.
        cell.piece = token.size() == 1 ? Piece::Candy : token[1] == '+' ? Piece::Wrapped : Piece::Striped;
        if (token.size() > 1 && token[1] == '|') cell.direction = StripeDirection::Vertical;
      } else if (c == '*') {
        cell.piece = Piece::ColorBomb;
      } else if (c == 'M' || c == 'C' || c == 'U') {
        cell.piece = Piece::Block;
        cell.block = c == 'M'   ? SpecialBlockType::Marshmallow
                     : c == 'C' ? SpecialBlockType::Chocolate
                                : SpecialBlockType::Unbreakable;
      } else if (c == 'K' || c == 'W') {
        cell.piece = Piece::Collectable;
        cell.collectable = c == 'K' ? CollectableType::Cherry : CollectableType::Watermelon;
      } else if (c == '#') {
        // A hole is a mark beside the cells. The cell itself stays Piece::None, just like ".",
        // which is why GridOf has to ask IsHole to tell them apart.
        state.holes[static_cast<std::size_t>(state.Index(x, y))] = 1;
      }
      // Empty cells and holes are not placed. A character that matches no branch also ends up here
      // as an empty cell, without an error.
      if (cell.piece != Piece::None) {
        cell.destructable = Rules::DefaultDestructable(cell.piece, cell.block);
        state.Place(x, y, cell);
      }
    }
  }
  return state;
}

// The board in the same tokens ("." for an empty cell, "#" for a hole).
std::string GridOf(const Rules::BoardState& state) {
  std::string out;
  for (int y = 0; y < state.Height(); ++y) {
    for (int x = 0; x < state.Width(); ++x) {
      const Cell& c = state.At(x, y);
      std::string token;
      // The inverse of the branches in StateOf; a new token has to be added in both places or the
      // comparisons in the tests no longer line up.
      switch (c.piece) {
        case Piece::None: token = state.IsHole(x, y) ? "#" : "."; break;
        case Piece::Candy: token = std::string(1, kColors[static_cast<int>(c.color)]); break;
        case Piece::Striped:
          token = std::string(1, kColors[static_cast<int>(c.color)]) +
                  (c.direction == StripeDirection::Vertical ? "|" : "-");
          break;
        case Piece::Wrapped: token = std::string(1, kColors[static_cast<int>(c.color)]) + "+"; break;
        case Piece::ColorBomb: token = "*"; break;
        case Piece::Block:
          // Any block that is neither marshmallow nor chocolate prints as "U".
          token = c.block == SpecialBlockType::Marshmallow ? "M" : c.block == SpecialBlockType::Chocolate ? "C" : "U";
          break;
        case Piece::Collectable: token = c.collectable == CollectableType::Cherry ? "K" : "W"; break;
      }
      static const char* kSuffix[] = {"", ":h", ":i", ":s", ":S"};
      // The suffix is picked by the numeric value of the layer, so this table must follow the
      // order of ElementType: none, honey, ice, syrup, double syrup.
      token += kSuffix[static_cast<int>(state.ElementAt(state.Index(x, y)))];
      out += (x > 0 ? " " : "") + token;
    }
    out += "\n";
  }
  return out;
}

// Expected grids take the same way through StateOf and GridOf as the real board, so both sides
// share spacing and the final newline. "r r r" and "r r r\n" compare equal.
std::string Trimmed(const std::string& grid) { return GridOf(StateOf(grid)); }

// Every tile and layer scores 10, a cherry pays two spins.
GameConfiguration Config() {
  GameConfiguration config;
  config.defaultTileScore = 10;
  // Without overrides the default of 10 applies to each tile, block and layer, which keeps
  // expected scores a matter of counting.
  config.scoreOverrides.clear();
  config.spinBonusFromCollectable = 2;
  return config;
}

// ResolveCombo takes cell indexes, not coordinates. They run row by row: (1, 1) on a board four
// wide is 5.
int Cell1(const Rules::BoardState& s, int x, int y) { return s.Index(x, y); }

// --- one pass before the refill -------------------------------------------------------

struct PassCase {
  const char* what;
  const char* board;
  // Copied to the state before the pass; it is false in each case of this table.
  bool verticalSwap;
  const char* after;  // after HandleMatches, before any fall
};

// HandleMatches is called alone, so neither gravity nor refill closes the gaps and the grid shows
// exactly what was destroyed. The matches are all three long, so no new special candy is left
// among the gaps.
TEST(MoveRules, APassExplodesItsMatchesAndWhatTheirSpecialCandiesTakeAlong) {
  // The chain case, traced: r- at (0, 1) clears row 1 and hits b+ at (3, 1). Its square covers
  // columns 2 to 4 and rows 0 to 2, and column 4 is off the board, so columns 2 and 3 go in rows 0
  // and 2 as well.
  const PassCase cases[] = {
      {"a plain line of three", "r r r\ng b g", false, ". . .\ng b g"},
      {"a striped candy in the line takes its column", "g b y\nr r| r\ng b y", false, "g . y\n. . .\ng . y"},
      {"a horizontal striped candy takes its row", "g b y p\nr r- r g\ng b y p", false, "g b y p\n. . . .\ng b y p"},
      {"a wrapped candy takes the 3 x 3 around it", "g b y p\nr r+ r g\ng b y p\no y g b", false,
       ". . . p\n. . . g\n. . . p\no y g b"},
      {"a colour bomb in a striped line goes alone", "* g b\nr| y p\nr o g\nr b y", false,
       ". g b\n. y p\n. o g\n. b y"},
      {"a chain: the row takes a wrapped candy, which takes its square", "g b y p\nr- r r b+\ng b o p\no y g b", false,
       "g b . .\n. . . .\ng b . .\no y g b"},
      {"unbreakable blocks stand in a striped line", "U b y\nr| g p\nr b y\nr g p", false,
       "U b y\n. g p\n. b y\n. g p"},
      {"a plain match takes the marshmallow beside it, not the unbreakable", "M U g\nr r r\ng b g", false,
       ". U g\n. . .\ng b g"},
      {"no block is damaged when a special candy went off", "M g b\nr- r r\ng b g", false, "M g b\n. . .\ng b g"},
      {"the layer under each exploded candy loses one layer", "r:h r:S r:i\ng b g", false, ". .:s .\ng b g"},
  };
  for (const PassCase& c : cases) {
    const GameConfiguration config = Config();
    Rules::MoveRules rules(&config);
    engine::Rng draws(1);
    engine::Rng shuffles(2);
    // Fixed seeds make each case repeatable.
    rules.SetGenerators(draws, shuffles);
    Rules::BoardState state = StateOf(c.board);
    state.verticalSwap = c.verticalSwap;
    // The second argument tells whether the match comes from the player's own swap. False treats
    // it as a cascade, with no dragged candy to consider.
    ASSERT_TRUE(rules.HandleMatches(state, false)) << c.what;
    EXPECT_EQ(GridOf(state), Trimmed(c.after)) << c.what;
  }
}

TEST(MoveRules, LayersAndBlocksAreCreditedAndScored) {
  const GameConfiguration config = Config();
  Rules::MoveRules rules(&config);
  // The blocks touch the two ends of the red line, so one plain match damages both, and the double
  // syrup lies under its first candy.
  Rules::BoardState state = StateOf("M r:S r r C\ng b g b g");
  ASSERT_TRUE(rules.HandleMatches(state, false));
  const GameState& counts = state.gameState;
  EXPECT_EQ(counts.collectedCandies.at(CandyColor::Red), 3);
  // A removed layer is credited as the kind it was before the explosion: double syrup counts as
  // Syrup2, although single syrup remains.
  EXPECT_EQ(counts.collectedElements.at(ElementType::Syrup2), 1);
  EXPECT_EQ(counts.collectedElements.at(ElementType::Syrup1), 0) << "one explosion, one layer";
  EXPECT_EQ(counts.collectedSpecialBlocks.at(SpecialBlockType::Marshmallow), 1);
  EXPECT_EQ(counts.collectedSpecialBlocks.at(SpecialBlockType::Chocolate), 1);
  EXPECT_TRUE(counts.destroyedAllChocolates);
  // The same flag that keeps ExpandChocolate from growing new chocolate.
  EXPECT_TRUE(state.explodedChocolate);
  // Three candies, a layer and two blocks at 10 each.
  EXPECT_EQ(counts.score, 60);
}

// Four cells in a row, but the marshmallow splits the reds into one and two. Neither part reaches
// three, so the pass reports false and leaves the board alone.
TEST(MoveRules, ABlockBreaksALine) {
  Rules::MoveRules rules;
  Rules::BoardState state = StateOf("r M r r\ng b g b");
  EXPECT_FALSE(rules.HandleMatches(state, false));
  EXPECT_EQ(GridOf(state), Trimmed("r M r r\ng b g b"));
}

// --- the special candy a pass leaves ---------------------------------------------------

struct CreationCase {
  const char* what;
  const char* board;  // already swapped: the dragged candy stands on (dx, dy)
  int dx, dy;
  // Decides the stripes a line of four leaves: false gives horizontal ones, true vertical ones,
  // whatever way the line itself runs.
  bool verticalSwap;
  const char* after;
};

// The pass is told that the match is the player's, so the new candy goes to the dragged cell: a
// red line of four dragged at (1, 0) leaves r- there and empties the other three. With two lines
// of four only the first leaves a candy; the second is cleared whole.
TEST(MoveRules, ThePlayersMatchLeavesItsSpecialCandyOnTheDraggedCell) {
  const CreationCase cases[] = {
      {"five in a row: a colour bomb", "r r r r r\ng b g b g", 2, 0, false, ". . * . .\ng b g b g"},
      {"four, swapped along the row: horizontal stripes", "r r r r\ng b g b", 1, 0, false, ". r- . .\ng b g b"},
      {"four, swapped along a column: vertical stripes", "r r r r\ng b g b", 3, 0, true, ". . . r|\ng b g b"},
      {"an L of five: a wrapped candy", "r r r\nr g b\nr b g", 0, 0, false, "r+ . .\n. g b\n. b g"},
      {"two lines of four: one special candy, from the first", "r r r r\ng b g b\ny y y y", 0, 0, false,
       "r- . . .\ng b g b\n. . . ."},
  };
  for (const CreationCase& c : cases) {
    Rules::MoveRules rules;
    Rules::BoardState state = StateOf(c.board);
    const Cell& dragged = state.At(c.dx, c.dy);
    // No swap is played here, so the test fills in what identifies the dragged candy. Id and
    // colour have to be read before HandleMatches, which replaces the candy on that cell.
    state.lastSelectedTile = dragged.id;
    state.lastSelectedTileX = c.dx;
    state.lastSelectedTileY = c.dy;
    state.lastSelectedCandyColor = dragged.color;
    state.verticalSwap = c.verticalSwap;
    ASSERT_TRUE(rules.HandleMatches(state, true)) << c.what;
    EXPECT_EQ(GridOf(state), Trimmed(c.after)) << c.what;
  }
}

// Without a dragged candy the cell is drawn at random, so the test fixes no position. It only
// asks, over eight seeds, that exactly one of the four cells holds a striped candy.
TEST(MoveRules, ACascadesLineOfFourPutsItsStripedCandyOnARandomCellOfIt) {
  for (std::uint64_t seed = 1; seed <= 8; ++seed) {
    Rules::MoveRules rules;
    engine::Rng draws(seed);
    engine::Rng shuffles(seed);
    rules.SetGenerators(draws, shuffles);
    Rules::BoardState state = StateOf("g r r r r\ng b g b g");
    ASSERT_TRUE(rules.HandleMatches(state, false));
    int striped = 0;
    // Starts at column 1 because the green at column 0 is not part of the line.
    for (int x = 1; x < 5; ++x) striped += state.At(x, 0).piece == Piece::Striped ? 1 : 0;
    EXPECT_EQ(striped, 1) << "seed " << seed << "\n" << GridOf(state);
  }
}

TEST(MoveRules, ANewTileMakesNoLineWithThePairsBesideIt) {
  const std::vector<CandyColor> three = {CandyColor::Red, CandyColor::Green, CandyColor::Blue};
  const std::vector<CandyColor> two = {CandyColor::Red, CandyColor::Green};
  std::vector<CandyColor> scratch;
  std::vector<CollectableType> none;
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    engine::Rng draws(seed);
    // Of three colours two are excluded, so blue is the only answer whatever the seed. The
    // collectable chance of 100 has no effect while the list of eligible ones is empty.
    EXPECT_EQ(Rules::DrawNewTile(three, CandyColor::Red, CandyColor::Green, true, 100, none, scratch, draws).color,
              CandyColor::Blue);
    // Both colours excluded: any available one will do.
    const CandyColor any =
        Rules::DrawNewTile(two, CandyColor::Red, CandyColor::Green, false, 0, none, scratch, draws).color;
    EXPECT_TRUE(any == CandyColor::Red || any == CandyColor::Green);
  }
  engine::Rng draws(7);
  std::vector<CollectableType> eligible = {CollectableType::Cherry};
  // The false marks the level's first fill: even at a chance of 100 no collectable comes. The
  // cherry must also stay in the list, since the next call still has to draw it.
  EXPECT_FALSE(Rules::DrawNewTile(three, std::nullopt, std::nullopt, false, 100, eligible, scratch, draws).collectable)
      << "the level's own fill brings no collectable";
  const Rules::NewTile cherry =
      Rules::DrawNewTile(three, std::nullopt, std::nullopt, true, 100, eligible, scratch, draws);
  EXPECT_TRUE(cherry.collectable);
  EXPECT_EQ(cherry.collectableType, CollectableType::Cherry);
  EXPECT_TRUE(eligible.empty()) << "each collectable comes once";
}

// --- gravity, collectables, chocolate ---------------------------------------------------

TEST(MoveRules, TheFallSettlesTilesThroughHolesAndStopsAtBlocks) {
  Rules::MoveRules rules;
  Rules::BoardState state = StateOf("y C g\n. . .\nb # .\n. U .");
  // With red as the only colour, refilled cells are known in advance and stand apart from the
  // tiles that fell.
  state.availableColors = {CandyColor::Red};
  rules.ApplyGravityInternal(state);
  // Column 0: the yellow falls through to the bottom, the refill fills above it;
  // column 1: nothing below the chocolate moves; column 2: the green falls.
  EXPECT_EQ(GridOf(state), Trimmed("r C r\nr . r\ny # r\nb U g"));
}

TEST(MoveRules, CollectablesAtTheBottomAreCollectedAndCherriesPaySpins) {
  const GameConfiguration config = Config();
  Rules::MoveRules rules(&config);
  Rules::BoardState state = StateOf("K W g\nU r b");
  // Any level but the first, where won spins would leave slotMachineSpinAdded unset.
  state.levelId = 5;
  EXPECT_TRUE(rules.CheckCollectables(state));
  // The watermelon stays because a candy lies beneath it.
  EXPECT_EQ(GridOf(state), Trimmed(". W g\nU r b")) << "the cherry stands on an unbreakable block";
  EXPECT_EQ(state.gameState.collectedCollectables.at(CollectableType::Cherry), 1);
  EXPECT_EQ(rules.Report().spinsWon, 2);
  EXPECT_THAT(rules.Report().compliments, ::testing::ElementsAre(ComplimentType::ExtraSpin));
  EXPECT_TRUE(state.slotMachineSpinAdded);

  // A second rules object keeps the cherry's spins out of the watermelon's report.
  Rules::MoveRules melonRules(&config);
  Rules::BoardState melon = StateOf("W\nU");
  EXPECT_TRUE(melonRules.CheckCollectables(melon));
  EXPECT_EQ(melonRules.Report().spinsWon, 0) << "a watermelon pays no spins";
  EXPECT_FALSE(melon.slotMachineSpinAdded);

  // On the first level won spins do not open the slot machine by themselves.
  Rules::BoardState first = StateOf("K");
  first.levelId = 1;
  EXPECT_TRUE(rules.CheckCollectables(first));
  EXPECT_FALSE(first.slotMachineSpinAdded);
}

TEST(MoveRules, ChocolateEatsOneNeighbourUnlessOneWasDestroyed) {
  Rules::MoveRules rules;
  Rules::BoardState state = StateOf("M C r\nU g b");
  // The chocolate at (1, 0) could also eat the green below it. Right is tried before down, and one
  // bite ends the step, so the green survives.
  rules.ExpandChocolate(state);
  EXPECT_EQ(GridOf(state), Trimmed("M C C\nU g b")) << "left is a block, right is the first candy";

  Rules::BoardState held = StateOf("M C r\nU g b");
  held.explodedChocolate = true;
  rules.ExpandChocolate(held);
  EXPECT_EQ(GridOf(held), Trimmed("M C r\nU g b"));

  Rules::BoardState walled = StateOf("M C U");
  rules.ExpandChocolate(walled);
  EXPECT_EQ(GridOf(walled), Trimmed("M C U")) << "nothing to eat";
}

// --- combos ------------------------------------------------------------------------------

struct ComboCase {
  const char* what;
  const char* board;  // after the swap: tileA on (ax, ay), tileB (the dragged one) on (bx, by)
  // The pattern is centred on the second cell: r- on (0, 1) with r| on (1, 1) clears row 1 and
  // column 1, not column 0.
  int ax, ay, bx, by;
  Rules::ComboKind kind;
  const char* after;  // before the fall
};

// ResolveCombo runs without the swap and without the fall, so each grid shows the bare pattern,
// cut off at the board's edge. Caught special candies vanish quietly: in the last case b| at (2,
// 2) goes, yet the orange below it stays.
TEST(MoveRules, CombosClearTheirPatterns) {
  using K = Rules::ComboKind;
  const ComboCase cases[] = {
      {"two colour bombs: every candy and bomb, blocks and collectables stay", "* * r\nM g| K\nb+ U y", 0, 0, 1, 0,
       K::TwoColorBombs, ". . .\nM . K\n. U ."},
      {"a colour bomb and a candy: every candy of its colour", "* r g\nr g r-\ng r+ b", 0, 0, 1, 0,
       K::ColorBombWithCandy, ". . g\n. g .\ng . b"},
      {"two horizontal stripes: three rows", "g b y p\nr- r- g b\ny g b p\no o o o", 0, 1, 1, 1, K::TwoStriped,
       ". . . .\n. . . .\n. . . .\no o o o"},
      {"two horizontal stripes on the top row: the two rows that exist", "r- r- g\ny g b\no p o", 0, 0, 1, 0,
       K::TwoStriped, ". . .\n. . .\no p o"},
      {"a row and a column through the centre", "g b y\nr- r| p\ny g b\no p o", 0, 1, 1, 1, K::TwoStriped,
       "g . y\n. . .\ny . b\no . o"},
      {"wrapped with striped: bands three wide", "g b y p o\nr+ r| p g b\ny g b p o\no p o g b\ny b p g o", 0, 1, 1, 1,
       K::WrappedWithStriped, ". . . . .\n. . . . .\n. . . . .\n. . . g b\n. . . g o"},
      {"two wrapped: the 5 x 5 square", "g b y\nr+ r+ p\ny g b", 0, 1, 1, 1, K::TwoWrapped, ". . .\n. . .\n. . ."},
      {"combos take no pattern of what they catch", "g b y p\nr- r- g b\ny g b| p\no o o o", 0, 1, 1, 1, K::TwoStriped,
       ". . . .\n. . . .\n. . . .\no o o o"},
  };
  for (const ComboCase& c : cases) {
    Rules::MoveRules rules;
    Rules::BoardState state = StateOf(c.board);
    const int a = Cell1(state, c.ax, c.ay);
    const int b = Cell1(state, c.bx, c.by);
    // The kind has to be read first, because resolving the combo removes both pieces.
    EXPECT_EQ(Rules::ComboFor(state.At(a).piece, state.At(b).piece), c.kind) << c.what;
    rules.ResolveCombo(state, c.kind, a, b);
    EXPECT_EQ(GridOf(state), Trimmed(c.after)) << c.what;
  }
}

TEST(MoveRules, TheComboOfAPair) {
  using K = Rules::ComboKind;
  struct Case {
    Piece a, b;
    K kind;
  };
  // The colour bomb stands first in some pairs and second in others, as the answer must not depend
  // on which of the two was dragged. A bomb with a collectable, or a striped candy with a plain
  // one, is no combo.
  const Case cases[] = {
      {Piece::ColorBomb, Piece::ColorBomb, K::TwoColorBombs},
      {Piece::Wrapped, Piece::ColorBomb, K::ColorBombWithWrapped},
      {Piece::ColorBomb, Piece::Striped, K::ColorBombWithStriped},
      {Piece::Candy, Piece::ColorBomb, K::ColorBombWithCandy},
      {Piece::Wrapped, Piece::Wrapped, K::TwoWrapped},
      {Piece::Striped, Piece::Wrapped, K::WrappedWithStriped},
      {Piece::Striped, Piece::Striped, K::TwoStriped},
      {Piece::Striped, Piece::Candy, K::None},
      {Piece::ColorBomb, Piece::Collectable, K::None},
      {Piece::Candy, Piece::Candy, K::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Rules::ComboFor(c.a, c.b), c.kind) << static_cast<int>(c.a) << " with " << static_cast<int>(c.b);
  }
}

TEST(MoveRules, AColourBombWithAStripedCandyStripesItsColourAndSetsThemOffLater) {
  Rules::MoveRules rules;
  Rules::BoardState state = StateOf("* r- g\ng b r\nr g b");
  // Cell 0 is the bomb and cell 1 the striped red.
  rules.ResolveCombo(state, Rules::ComboKind::ColorBombWithStriped, 0, 1);
  // Every red became striped in place; nothing has gone off yet.
  std::vector<std::uint64_t> generated;
  // Ids are kept rather than positions, since the refill may bring new reds to the same cells. The
  // three are the striped candy itself and the plain reds at (2, 1) and (0, 2).
  for (const Cell& c : state.cells) {
    if (c.piece == Piece::Striped && c.color == CandyColor::Red) generated.push_back(c.id);
  }
  EXPECT_EQ(generated.size(), 3u);
  EXPECT_TRUE(state.At(0, 0).Empty()) << "the bomb went";
  // Sets off the waiting stripes and lets the board fall and refill; only then must the remembered
  // ids be gone.
  rules.Settle(state);
  for (const Cell& c : state.cells) {
    EXPECT_THAT(generated, ::testing::Not(::testing::Contains(c.id))) << "they went off\n" << GridOf(state);
  }
}

// --- a whole move -------------------------------------------------------------------------

TEST(MoveRules, AMoveRunsItsCascadesUntilTheBoardIsStill) {
  const GameConfiguration config = Config();
  // The refill differs with each seed and so does the length of the cascade, so the checks below
  // hold for any outcome instead of comparing one grid.
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    Rules::MoveRules rules(&config);
    engine::Rng draws(seed);
    engine::Rng shuffles(seed);
    rules.SetGenerators(draws, shuffles);
    Rules::BoardState state = StateOf(
        "g b y p o r\n"
        "b y r r g o\n"
        "y p o g r b\n"
        "p o g b y p\n"
        "o g b y p g\n"
        "r b y o g y");
    Rules::MoveReport report;
    // The red at (4, 2) dragged up onto (4, 1) makes a line of three reds.
    EXPECT_FALSE(rules.PlayMove(state, state.Index(0, 0), state.Index(2, 0), report)) << "not neighbours";
    // Swapped against the green above it, the red joins those at (2, 1) and (3, 1). The refused
    // call before it left the board as it was, so this one still starts from the grid above.
    ASSERT_TRUE(rules.PlayMove(state, state.Index(4, 2), state.Index(4, 1), report)) << "seed " << seed;
    EXPECT_GE(report.passes, 1);
    // Three reds at 10 each are the least a move can score here; cascades only add to it.
    EXPECT_GE(state.gameState.score, 30);
    for (const Cell& c : state.cells) EXPECT_FALSE(c.Empty()) << "filled again\n" << GridOf(state);
    Rules::MatchSet found;
    ColorGrid grid(state.Width(), state.Height());
    for (int i = 0; i < state.Size(); ++i) {
      const Cell& c = state.At(i);
      // The final board is rebuilt as bare colours and searched again, independent of what the
      // move reported. Cells without a candy get kNoCandy, so they cannot join a line.
      grid.Set(i % state.Width(), i / state.Width(),
               c.IsCandy() ? static_cast<std::int8_t>(c.color) : ColorGrid::kNoCandy);
    }
    EXPECT_THAT(Rules::FindMatches(grid, found), ::testing::IsEmpty()) << "still\n" << GridOf(state);
  }
}

TEST(MoveRules, RefusedSwapsChangeNothing) {
  Rules::MoveRules rules;
  Rules::MoveReport report;
  const char* board = "r g r M\nb r:i b g\ng b g r";
  Rules::BoardState state = StateOf(board);
  EXPECT_FALSE(rules.PlayMove(state, 1, 0, report)) << "makes no line";
  // Cell 5 is (1, 1) and cell 1 lies right above it. The red would complete r r r in the top row,
  // so the ice alone is the reason for the refusal.
  EXPECT_FALSE(rules.PlayMove(state, 5, 1, report)) << "the candy under ice cannot move";
  EXPECT_FALSE(rules.PlayMove(state, 2, 3, report)) << "nor can a block";
  // One comparison covers all three calls, since each of them has to leave pieces and layers as
  // they were.
  EXPECT_EQ(GridOf(state), Trimmed(board));
}

}  // namespace
