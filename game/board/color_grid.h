// A snapshot of the board's candy colours, one byte a cell, so a detector reads
// each tile's components once instead of at every test of a pattern.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace Tessel::Game::Common {

class GameBoard;

class ColorGrid {
 public:
  static constexpr std::int8_t kNoTile = -2;   // empty cell or hole
  static constexpr std::int8_t kNoCandy = -1;  // a tile that never matches

  ColorGrid() = default;
  explicit ColorGrid(const GameBoard& board) { Refresh(board); }
  // Takes a new snapshot, keeping the buffer.
  void Refresh(const GameBoard& board);

  [[nodiscard]] int Width() const { return width_; }
  [[nodiscard]] int Height() const { return height_; }
  [[nodiscard]] std::int8_t At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_ ? cells_[static_cast<std::size_t>(x + y * width_)] : kNoTile;
  }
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
