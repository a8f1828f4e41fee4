// The board's candy colours as plain data, one byte a cell: what the matching
// rules read. A snapshot of a board (so a detector reads each tile's components
// once instead of at every test of a pattern), or built cell by cell.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "game/common/enums.h"

namespace Tessel::Game::Common {

class GameBoard;

class ColorGrid {
 public:
  static constexpr std::int8_t kNoTile = -2;   // empty cell or hole
  static constexpr std::int8_t kNoCandy = -1;  // a tile that never matches

  ColorGrid() = default;
  explicit ColorGrid(const GameBoard& board) { Refresh(board); }
  // A grid of empty cells, to be filled with Set (rules without a board).
  ColorGrid(int width, int height) { Reset(width, height); }
  // Takes a new snapshot of the board, keeping the buffer.
  void Refresh(const GameBoard& board);
  // Every cell empty, keeping the buffer.
  void Reset(int width, int height) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    cells_.assign(static_cast<std::size_t>(width_ * height_), kNoTile);
  }
  // A candy of a colour (as its number), kNoCandy or kNoTile; ignored outside.
  void Set(int x, int y, std::int8_t value) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) cells_[static_cast<std::size_t>(x + y * width_)] = value;
  }
  void Set(int x, int y, CandyColor color) { Set(x, y, static_cast<std::int8_t>(color)); }

  [[nodiscard]] int Width() const { return width_; }
  [[nodiscard]] int Height() const { return height_; }
  [[nodiscard]] std::int8_t At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_ ? cells_[static_cast<std::size_t>(x + y * width_)] : kNoTile;
  }
  [[nodiscard]] int Index(int x, int y) const { return x + y * width_; }
  [[nodiscard]] int Size() const { return width_ * height_; }
  [[nodiscard]] bool IsCandy(int x, int y) const { return At(x, y) >= 0; }
  [[nodiscard]] bool HasTile(int x, int y) const { return At(x, y) != kNoTile; }
  // Inside, a candy, and of this colour (a colour is never negative).
  [[nodiscard]] bool Same(int x, int y, std::int8_t color) const { return color >= 0 && At(x, y) == color; }
  // The run through (x, y) along (dx, dy), the cell included; 0 without a candy.
  [[nodiscard]] int RunLength(int x, int y, int dx, int dy) const;
  void Exchange(int a, int b) { std::swap(cells_[static_cast<std::size_t>(a)], cells_[static_cast<std::size_t>(b)]); }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::int8_t> cells_;
};

}  // namespace Tessel::Game::Common
