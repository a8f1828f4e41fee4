// The board as plain data: what lies on each cell (a candy, a special candy, a
// block, a collectable), the element layer under it, the holes, the level's
// counters and the state a move carries from pass to pass. The move rules
// (move_rules.h) resolve a whole move on it without a world; GameBoard can take
// a snapshot of itself into one (GameBoard::Snapshot).
//
// Cells: column x from the left, row y from the top, index x + y * width, as on
// the board.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "game/common/enums.h"
#include "game/common/game_state.h"

namespace Tessel::Game::Common::Rules {

enum class Piece : std::int8_t { None, Candy, Striped, Wrapped, ColorBomb, Block, Collectable };

// What lies on one cell. `id` tells tiles apart (the board's object handle in a
// snapshot, a fresh number for a tile the rules make); 0 for an empty cell.
struct Cell {
  Piece piece = Piece::None;
  CandyColor color = CandyColor::Blue;                      // candies, striped and wrapped
  StripeDirection direction = StripeDirection::Horizontal;  // striped
  SpecialBlockType block = SpecialBlockType::Marshmallow;   // blocks
  CollectableType collectable = CollectableType::Cherry;    // collectables
  bool destructable = true;
  std::uint64_t id = 0;

  [[nodiscard]] bool Empty() const { return piece == Piece::None; }
  // Takes part in matching: plain, striped and wrapped candies.
  [[nodiscard]] bool IsCandy() const {
    return piece == Piece::Candy || piece == Piece::Striped || piece == Piece::Wrapped;
  }
  [[nodiscard]] bool IsSpecialCandy() const {
    return piece == Piece::Striped || piece == Piece::Wrapped || piece == Piece::ColorBomb;
  }
  [[nodiscard]] bool IsBlock(SpecialBlockType type) const { return piece == Piece::Block && block == type; }
  bool operator==(const Cell&) const = default;
};

// The flag the board's tile templates carry: unbreakable blocks and
// collectables stand explosions, everything else goes.
[[nodiscard]] inline bool DefaultDestructable(Piece piece, SpecialBlockType block) {
  if (piece == Piece::Collectable) return false;
  return !(piece == Piece::Block && block == SpecialBlockType::Unbreakable);
}

// The tile kinds the configuration scores and pays spins by (found by argument-
// dependent lookup from GameConfiguration::GetTileScore and GetTileSpins).
[[nodiscard]] std::optional<TileScoreType> TileScoreKindOf(const Cell& cell);
[[nodiscard]] std::optional<CollectableType> CollectableKindOf(const Cell& cell);

// What At reads outside the board: an empty cell.
inline constexpr Cell kOutsideCell{};

class BoardState {
 public:
  BoardState() = default;
  BoardState(int width, int height) { Reset(width, height); }
  // Every cell empty, no layer, no hole; counters and move state kept.
  void Reset(int width, int height);

  [[nodiscard]] int Width() const { return width_; }
  [[nodiscard]] int Height() const { return height_; }
  [[nodiscard]] int Size() const { return width_ * height_; }
  [[nodiscard]] bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  [[nodiscard]] int Index(int x, int y) const { return x + y * width_; }
  // An empty cell outside.
  [[nodiscard]] const Cell& At(int x, int y) const {
    return Inside(x, y) ? cells[static_cast<std::size_t>(Index(x, y))] : kOutsideCell;
  }
  [[nodiscard]] const Cell& At(int index) const {
    return index >= 0 && index < Size() ? cells[static_cast<std::size_t>(index)] : kOutsideCell;
  }
  [[nodiscard]] Cell& Mutable(int index) { return cells[static_cast<std::size_t>(index)]; }
  [[nodiscard]] ElementType ElementAt(int index) const { return elements[static_cast<std::size_t>(index)]; }
  [[nodiscard]] bool IsHole(int x, int y) const {
    return !Inside(x, y) || holes[static_cast<std::size_t>(Index(x, y))] != 0;
  }
  // Puts a tile on the cell with a fresh id (ignored outside); returns the id.
  std::uint64_t Place(int x, int y, Cell cell);
  [[nodiscard]] bool HasChocolate() const;

  std::vector<Cell> cells;
  std::vector<ElementType> elements;
  std::vector<std::uint8_t> holes;

  // The level's counters: score and what was collected.
  GameState gameState;

  // What refills draw from.
  std::vector<CandyColor> availableColors;
  int collectableChance = 0;
  std::vector<CollectableType> eligibleCollectables;  // what refills may still produce
  int levelId = 0;
  // Cherries whose spins an earlier play paid: they pay none again.
  int unpaidCherries = 0;

  // The player's last swap: the dragged tile and the other one, their cells
  // after the swap and their colours; whether it went along a column.
  std::uint64_t lastSelectedTile = 0;
  int lastSelectedTileX = 0;
  int lastSelectedTileY = 0;
  CandyColor lastSelectedCandyColor = CandyColor::Blue;
  std::uint64_t lastOtherSelectedTile = 0;
  int lastOtherSelectedTileX = 0;
  int lastOtherSelectedTileY = 0;
  CandyColor lastOtherSelectedCandyColor = CandyColor::Blue;
  bool verticalSwap = false;

  // Per move: passes after the player's match; a chocolate went this move.
  int consecutiveCascades = 0;
  bool explodedChocolate = false;
  // Spins were won: the slot machine opens once the board is idle.
  bool slotMachineSpinAdded = false;

  // Ids the rules hand out; far above any object handle.
  std::uint64_t nextId = std::uint64_t{1} << 62;

 private:
  int width_ = 0;
  int height_ = 0;
};

}  // namespace Tessel::Game::Common::Rules
