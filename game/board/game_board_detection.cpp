// GameBoard: whether a cell lies in a line, and which swaps would make one.
#include "game/board/color_grid.h"
#include "game/board/game_board.h"
#include "game/board/tile.h"

namespace Tessel::Game::Common {
namespace {

// 1 for the cell plus the run of its colour on both sides along (dx, dy).
int RunLength(const GameBoard& board, int x, int y, int dx, int dy) {
  const Candy* candy = board.CandyAt(x, y);
  if (candy == nullptr) return 0;
  int count = 1;
  for (int cx = x - dx, cy = y - dy; board.HasCandyColor(cx, cy, candy->color); cx -= dx, cy -= dy) ++count;
  for (int cx = x + dx, cy = y + dy; board.HasCandyColor(cx, cy, candy->color); cx += dx, cy += dy) ++count;
  return count;
}

}  // namespace

bool GameBoard::HasMatch(int x, int y) const { return HasHorizontalMatch(x, y) || HasVerticalMatch(x, y); }

bool GameBoard::HasHorizontalMatch(int x, int y) const { return RunLength(*this, x, y, 1, 0) >= 3; }

bool GameBoard::HasVerticalMatch(int x, int y) const { return RunLength(*this, x, y, 0, 1) >= 3; }

std::vector<GameBoard::Swap> GameBoard::DetectPossibleSwaps() {
  std::vector<Swap> swaps;
  DetectPossibleSwaps(swaps);
  return swaps;
}

void GameBoard::DetectPossibleSwaps(std::vector<Swap>& swaps) {
  // Whether an exchange makes a match depends on the colours only, so the rules
  // run on a snapshot of them; the grid itself is never touched.
  swaps.clear();
  swapGrid_.Refresh(*this);
  Rules::FindPossibleSwaps(swapGrid_, cellSwaps_);
  for (const Rules::CellSwap& swap : cellSwaps_) {
    swaps.emplace_back(tiles[static_cast<std::size_t>(swap.a)], tiles[static_cast<std::size_t>(swap.b)]);
  }
}

void GameBoard::FillTiles(Match& match) const {
  match.tiles.clear();
  for (const int cell : match.cells) {
    const bool inside = cell >= 0 && static_cast<std::size_t>(cell) < tiles.size();
    match.AddTile(inside ? tiles[static_cast<std::size_t>(cell)].Get() : nullptr);
  }
}

void ColorGrid::Refresh(const GameBoard& board) {
  width_ = board.Width();
  height_ = board.Height();
  cells_.assign(static_cast<std::size_t>(width_ * height_), kNoTile);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const engine::SceneObject* tile = board.GetTile(x, y);
      if (tile == nullptr) continue;
      const Candy* candy = tile->GetComponent<Candy>();
      cells_[static_cast<std::size_t>(x + y * width_)] =
          candy != nullptr ? static_cast<std::int8_t>(candy->color) : kNoCandy;
    }
  }
}

}  // namespace Tessel::Game::Common
