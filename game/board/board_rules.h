// The board's matching rules as plain functions over a plain grid of colours
// (ColorGrid): which matches a grid holds and which of them are resolved, which
// swaps make a line, and which special candy a match leaves behind. They need
// no scene object, so tests, tools and a look-ahead can run them without a
// world; GameBoard runs the same functions on a snapshot of its tiles and shows
// what they decide.
//
//   ColorGrid grid(9, 9);                 // or ColorGrid(board)
//   grid.Set(0, 0, CandyColor::Red); ...
//   Rules::MatchSet found;
//   for (const Match* m : Rules::FindMatches(grid, found)) { ... m->cells ... }
#pragma once

#include <vector>

#include "game/board/color_grid.h"
#include "game/board/match.h"
#include "game/common/enums.h"

namespace Tessel::Game::Common::Rules {

// What one detection found: each detector's matches, and the ones resolved.
// Reused from call to call, so a busy board allocates nothing more.
struct MatchSet {
  MatchList t, l, h, v;
  // Into the four lists: T and L shapes take precedence (L only when there is
  // no T), then the lines that share no cell with them; horizontal lines before
  // vertical ones, which count only where they share no cell with a horizontal
  // line when there is no shape.
  std::vector<const Match*> merged;
};

// Runs the four detectors on `grid` and merges their results into `out.merged`;
// returns it. Empty when the grid holds no line of three.
const std::vector<const Match*>& FindMatches(const ColorGrid& grid, MatchSet& out);
// The merge alone, over lists the caller's detectors filled.
void MergeMatches(MatchSet& set);
[[nodiscard]] bool SharesCell(const Match& a, const Match& b);

// The candy on the cell lies in a run of three or more of its colour.
[[nodiscard]] bool HasHorizontalLineAt(const ColorGrid& grid, int x, int y);
[[nodiscard]] bool HasVerticalLineAt(const ColorGrid& grid, int x, int y);
[[nodiscard]] bool HasLineAt(const ColorGrid& grid, int x, int y);

// Two neighbouring cells (indices), the upper or left one first.
struct CellSwap {
  int a = 0;
  int b = 0;
  bool operator==(const CellSwap&) const = default;
};
// Exchanging the two cells' colours makes a line through either of them. The
// grid is exchanged and restored.
[[nodiscard]] bool SwapMakesLine(ColorGrid& grid, int a, int b);
// Every exchange of two orthogonal neighbours holding tiles that makes a line,
// rows from the top, each cell with its right then its lower neighbour.
void FindPossibleSwaps(ColorGrid& grid, std::vector<CellSwap>& out);

// The special candy a resolved match leaves behind: none below four cells; a
// colour bomb for a line of five or more, a wrapped candy for a shape of five
// or more, else a striped candy along the player's swap.
enum class SpecialCandyKind { None, StripedHorizontal, StripedVertical, Wrapped, ColorBomb };
[[nodiscard]] SpecialCandyKind SpecialCandyFor(const Match& match, bool verticalSwap);

}  // namespace Tessel::Game::Common::Rules
