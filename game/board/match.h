// Match detection: straight lines of three or more candies of one colour, and T
// and L shapes made of two such lines. Detectors only read the board's grid
// through GetTile; they never change a tile and keep no state between calls.
//
// A cell "has the colour" of an anchor when it lies inside the board and holds a
// tile with a Candy component of that colour. Colour bombs, blocks,
// collectables, empty cells and holes break a line.
//
// Lifetime: a Match's tiles are the board's tile objects at detection time; use
// them before the grid changes.
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "game/common/enums.h"

namespace Tessel::Game::Common {

class GameBoard;

class Match {
 public:
  MatchType type = MatchType::Horizontal;
  // In the order the detector added them, which is the order they explode in.
  std::vector<engine::SceneObject*> tiles;

  void AddTile(engine::SceneObject* tile) { tiles.push_back(tile); }
};

class MatchDetector {
 public:
  virtual ~MatchDetector() = default;
  // Every match of this detector's kind on the current grid, in scan order.
  [[nodiscard]] virtual std::vector<Match> DetectMatches(const GameBoard& board) const = 0;
};

// Each maximal run of three or more in a row is one match, left to right, rows
// from the top.
class HorizontalMatchDetector : public MatchDetector {
 public:
  [[nodiscard]] std::vector<Match> DetectMatches(const GameBoard& board) const override;
};

// The same per column, columns from the left, top to bottom.
class VerticalMatchDetector : public MatchDetector {
 public:
  [[nodiscard]] std::vector<Match> DetectMatches(const GameBoard& board) const override;
};

// Four T patterns tested at every anchor; anchors in the last two columns are
// never tried (their lines are still found by the line detectors).
class TshapedMatchDetector : public MatchDetector {
 public:
  [[nodiscard]] std::vector<Match> DetectMatches(const GameBoard& board) const override;
};

// Four L patterns with the anchor at the corner; same column limit as the Ts.
class LshapedMatchDetector : public MatchDetector {
 public:
  [[nodiscard]] std::vector<Match> DetectMatches(const GameBoard& board) const override;
};

}  // namespace Tessel::Game::Common
