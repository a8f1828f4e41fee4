// The board's matching rules on plain grids of colours, without a world: which
// matches are resolved, which swaps make a line, which special candy a match
// leaves. The scene tests beside this one check that the board shows the same.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "game/board/board_rules.h"

namespace {

using namespace Tessel::Game::Common;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Rows by newline, cells by spaces: a colour's first letter (r g b y o p), "x"
// for a tile that never matches (a block), "." for an empty cell or a hole.
ColorGrid GridOf(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream cells(line);
    rows.emplace_back();
    for (std::string cell; cells >> cell;) rows.back().push_back(cell);
  }
  ColorGrid grid(rows.empty() ? 0 : static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  const std::string letters = "bgopry";  // CandyColor order: Blue Green Orange Purple Red Yellow
  for (int y = 0; y < grid.Height(); ++y) {
    for (int x = 0; x < grid.Width(); ++x) {
      const char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)][0];
      if (c == 'x') grid.Set(x, y, ColorGrid::kNoCandy);
      const std::size_t color = letters.find(c);
      if (color != std::string::npos) grid.Set(x, y, static_cast<std::int8_t>(color));
    }
  }
  return grid;
}

std::vector<std::string> Describe(const ColorGrid& grid, const std::vector<const Match*>& matches) {
  std::vector<std::string> out;
  for (const Match* m : matches) {
    std::string line = EnumName(m->type) + ":";
    for (const int cell : m->cells) {
      line += " " + std::to_string(cell % grid.Width()) + "," + std::to_string(cell / grid.Width());
    }
    out.push_back(line);
  }
  return out;
}

struct MatchCase {
  const char* what;
  const char* grid;
  std::vector<std::string> resolved;
};

TEST(BoardRules, FindMatchesResolvesShapesFirstThenTheLinesApartFromThem) {
  const MatchCase cases[] = {
      {"a line of three", "r r r b\nb g y g", {"Horizontal: 0,0 1,0 2,0"}},
      {"a column of three", "r g\nr b\nr g", {"Vertical: 0,0 0,1 0,2"}},
      {"a row and a column apart", "r r r\ng b y\ng y b\ng b y", {"Horizontal: 0,0 1,0 2,0", "Vertical: 0,1 0,2 0,3"}},
      {"an L takes its row and column", "r r r\nr g b\nr b g", {"LShaped: 0,0 1,0 2,0 0,1 0,2"}},
      {"a block breaks the line", "r r x r r\ng b g b g", {}},
      {"so does a hole", "r r . r\ng b g b", {}},
      {"no line", "r g b\ng b r", {}},
  };
  for (const MatchCase& c : cases) {
    const ColorGrid grid = GridOf(c.grid);
    Rules::MatchSet found;
    EXPECT_EQ(Describe(grid, Rules::FindMatches(grid, found)), c.resolved) << c.what;
  }
}

TEST(BoardRules, AReusedMatchSetForgetsTheLastGrid) {
  Rules::MatchSet found;
  EXPECT_THAT(Rules::FindMatches(GridOf("r r r r"), found), ::testing::SizeIs(1));
  EXPECT_THAT(Rules::FindMatches(GridOf("r g r g"), found), IsEmpty());
  EXPECT_TRUE(found.h.Empty());
}

TEST(BoardRules, PossibleSwapsAreTheExchangesThatMakeALineAndLeaveTheGridAsItWas) {
  ColorGrid grid = GridOf("r g r\nb r b");
  std::vector<Rules::CellSwap> swaps;
  Rules::FindPossibleSwaps(grid, swaps);
  EXPECT_THAT(swaps, ElementsAre(Rules::CellSwap{1, 4}));
  EXPECT_EQ(grid.At(1, 0), static_cast<std::int8_t>(CandyColor::Green)) << "exchanged back";

  // Across an empty cell nothing moves; a block never lines up.
  ColorGrid gaps = GridOf("r . r r\nx r g b");
  Rules::FindPossibleSwaps(gaps, swaps);
  EXPECT_THAT(swaps, IsEmpty());
  EXPECT_FALSE(Rules::SwapMakesLine(gaps, 0, 99)) << "a cell outside is refused";
}

TEST(BoardRules, LinesThroughACell) {
  const ColorGrid grid = GridOf("r r r\ng b r\ng y r");
  EXPECT_TRUE(Rules::HasHorizontalLineAt(grid, 1, 0));
  EXPECT_FALSE(Rules::HasVerticalLineAt(grid, 1, 0));
  EXPECT_TRUE(Rules::HasVerticalLineAt(grid, 2, 2));
  EXPECT_FALSE(Rules::HasLineAt(grid, 0, 1));
  EXPECT_FALSE(Rules::HasLineAt(grid, 5, 5)) << "outside";
}

TEST(BoardRules, TheSpecialCandyAMatchLeaves) {
  struct Case {
    MatchType type;
    int size;
    bool verticalSwap;
    Rules::SpecialCandyKind kind;
  };
  using K = Rules::SpecialCandyKind;
  const Case cases[] = {
      {MatchType::Horizontal, 3, false, K::None},
      {MatchType::Horizontal, 4, false, K::StripedHorizontal},
      {MatchType::Horizontal, 4, true, K::StripedVertical},
      {MatchType::Vertical, 5, false, K::ColorBomb},
      {MatchType::Vertical, 6, true, K::ColorBomb},
      {MatchType::TShaped, 5, false, K::Wrapped},
      {MatchType::LShaped, 6, true, K::Wrapped},
  };
  for (const Case& c : cases) {
    Match match;
    match.type = c.type;
    for (int i = 0; i < c.size; ++i) match.AddCell(i);
    EXPECT_EQ(Rules::SpecialCandyFor(match, c.verticalSwap), c.kind) << EnumName(c.type) << " of " << c.size;
  }
}

}  // namespace
