// Match detection: straight lines of three or more candies of one colour, and T
// and L shapes made of two such lines. Detectors are rules over a plain grid of
// colours (ColorGrid): they need no scene object, never change anything and keep
// no state between calls. The board-facing form reads the board's tiles too.
//
// A cell "has the colour" of an anchor when it lies inside the board and holds a
// tile with a Candy component of that colour. Colour bombs, blocks,
// collectables, empty cells and holes break a line.
//
// Lifetime: a Match's cells are indices x + y * width of the grid it was found
// on; `tiles`, filled only by the board, are its tile objects on those cells at
// detection time: use them before the grid changes. A MatchList's matches live
// until its next Clear.
#pragma once

#include <cstddef>
#include <vector>

#include "game/common/enums.h"

namespace engine {
class SceneObject;
}  // namespace engine

namespace Tessel::Game::Common {

class ColorGrid;
class GameBoard;

class Match {
 public:
  MatchType type = MatchType::Horizontal;
  // In the order the detector added them, which is the order they explode in.
  std::vector<int> cells;
  // The board's tiles on `cells`, in the same order (empty on a plain grid).
  std::vector<engine::SceneObject*> tiles;

  void AddCell(int cell) { cells.push_back(cell); }
  // Appends a tile object (the board fills `tiles` in the order of `cells`).
  void AddTile(engine::SceneObject* tile) { tiles.push_back(tile); }
  [[nodiscard]] std::size_t Size() const { return cells.size(); }
};

// Matches kept from one detection to the next: Clear keeps every match and its
// tile buffer, so a list that has seen a busy board allocates nothing more.
class MatchList {
 public:
  void Clear() { size_ = 0; }
  // Room for `matches` matches of up to `cellsEach` cells, made now: detection
  // that stays within it allocates nothing.
  void Reserve(std::size_t matches, std::size_t cellsEach) {
    if (items_.size() < matches) items_.resize(matches);
    for (Match& match : items_) {
      match.cells.reserve(cellsEach);
      match.tiles.reserve(cellsEach);
    }
  }
  // A new empty match at the end.
  Match& Add(MatchType type) {
    if (size_ == items_.size()) items_.emplace_back();
    Match& match = items_[size_++];
    match.type = type;
    match.cells.clear();
    match.tiles.clear();
    return match;
  }
  [[nodiscard]] std::size_t Size() const { return size_; }
  [[nodiscard]] bool Empty() const { return size_ == 0; }
  [[nodiscard]] const Match& operator[](std::size_t i) const { return items_[i]; }
  [[nodiscard]] const Match* begin() const { return items_.data(); }
  [[nodiscard]] const Match* end() const { return items_.data() + size_; }
  [[nodiscard]] Match* begin() { return items_.data(); }
  [[nodiscard]] Match* end() { return items_.data() + size_; }

 private:
  std::vector<Match> items_;
  std::size_t size_ = 0;
};

class MatchDetector {
 public:
  virtual ~MatchDetector() = default;
  // Every match of this detector's kind on the board's current grid, in scan
  // order, with its tiles.
  [[nodiscard]] std::vector<Match> DetectMatches(const GameBoard& board) const;
  // The rule itself: every match on `grid` into `out` (cleared first), cells only.
  virtual void DetectMatches(const ColorGrid& grid, MatchList& out) const = 0;
};

// Each maximal run of three or more in a row is one match, left to right, rows
// from the top.
class HorizontalMatchDetector : public MatchDetector {
 public:
  using MatchDetector::DetectMatches;
  void DetectMatches(const ColorGrid& grid, MatchList& out) const override;
};

// The same per column, columns from the left, top to bottom.
class VerticalMatchDetector : public MatchDetector {
 public:
  using MatchDetector::DetectMatches;
  void DetectMatches(const ColorGrid& grid, MatchList& out) const override;
};

// Four T patterns tested at every anchor; anchors in the last two columns are
// never tried (their lines are still found by the line detectors).
class TshapedMatchDetector : public MatchDetector {
 public:
  using MatchDetector::DetectMatches;
  void DetectMatches(const ColorGrid& grid, MatchList& out) const override;
};

// Four L patterns with the anchor at the corner; same column limit as the Ts.
class LshapedMatchDetector : public MatchDetector {
 public:
  using MatchDetector::DetectMatches;
  void DetectMatches(const ColorGrid& grid, MatchList& out) const override;
};

}  // namespace Tessel::Game::Common
