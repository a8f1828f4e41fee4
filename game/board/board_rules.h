// The board's matching rules as plain functions over a plain grid of colours
// (ColorGrid): which matches a grid holds and which of them are resolved, which
// swaps make a line, and which special candy a match leaves behind; and over a
// plain grid of what fills each cell (FillGrid): where tiles fall and which cells
// a refill fills. They need
// no scene object, so tests, tools and a look-ahead can run them without a
// world; GameBoard runs the same functions on a snapshot of its tiles and shows
// what they decide.
//
//   ColorGrid grid(9, 9);                 // or ColorGrid(board)
//   grid.Set(0, 0, CandyColor::Red); ...
//   Rules::MatchSet found;
//   for (const Match* m : Rules::FindMatches(grid, found)) { ... m->cells ... }
#pragma once

#include <cstdint>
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

  // Room for the most a board of `cells` cells, `longest` cells to a match
  // (a line across plus one down), can find.
  void Reserve(std::size_t cells, std::size_t longest) {
    for (MatchList* list : {&t, &l, &h, &v}) list->Reserve(cells / 3 + 1, longest);
    merged.reserve(4 * (cells / 3 + 1));
  }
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

// What gravity sees of the board: which cells hold a tile that falls, which a
// block that neither falls nor lets anything fall past it, which are free, and
// which are holes (never filled; tiles fall past them).
class FillGrid {
 public:
  enum class Fill : std::int8_t { Empty, Tile, Block };

  FillGrid() = default;
  FillGrid(int width, int height) { Reset(width, height); }
  // Every cell empty and no hole, keeping the buffers.
  void Reset(int width, int height);
  // Ignored outside.
  void Set(int x, int y, Fill fill, bool hole = false);
  [[nodiscard]] int Width() const { return width_; }
  [[nodiscard]] int Height() const { return height_; }
  [[nodiscard]] int Index(int x, int y) const { return x + y * width_; }
  // Outside reads as an empty hole.
  [[nodiscard]] Fill At(int x, int y) const {
    return Inside(x, y) ? fill_[static_cast<std::size_t>(Index(x, y))] : Fill::Empty;
  }
  [[nodiscard]] bool IsHole(int x, int y) const {
    return !Inside(x, y) || hole_[static_cast<std::size_t>(Index(x, y))];
  }
  // Empty and not a hole: a tile may come to rest here.
  [[nodiscard]] bool IsFree(int x, int y) const { return At(x, y) == Fill::Empty && !IsHole(x, y); }
  // Moves a tile's fill from one cell to another (the rules' own bookkeeping).
  void Move(int from, int to);

 private:
  [[nodiscard]] bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  int width_ = 0;
  int height_ = 0;
  std::vector<Fill> fill_;
  std::vector<bool> hole_;
};

// One tile's fall, from cell to cell (indices) of one column.
struct Fall {
  int from = 0;
  int to = 0;
  bool operator==(const Fall&) const = default;
};
// Every tile falls to the lowest free cell below it before the next block,
// passing holes and tiles: columns from the left, in each the lowest tile first,
// so tiles settle on those that fell before them. The grid follows the falls.
void PlanFalls(FillGrid& grid, std::vector<Fall>& out);
// The cells a refill puts new tiles on: in each column from the left, the free
// cells above the column's first block (the whole column without one), top first.
void PlanRefills(const FillGrid& grid, std::vector<int>& out);

// The special candy a resolved match leaves behind: none below four cells; a
// colour bomb for a line of five or more, a wrapped candy for a shape of five
// or more, else a striped candy along the player's swap.
enum class SpecialCandyKind { None, StripedHorizontal, StripedVertical, Wrapped, ColorBomb };
[[nodiscard]] SpecialCandyKind SpecialCandyFor(const Match& match, bool verticalSwap);

}  // namespace Tessel::Game::Common::Rules
