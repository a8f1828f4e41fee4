// GameBoard: the board as plain data, for the move rules.
#include "game/board/board_state.h"
#include "game/board/game_board.h"
#include "game/board/tile.h"

namespace Tessel::Game::Common {
namespace {

// Packs a handle into one number, slot index in the upper half and generation in the lower: index
// 3 with generation 1 gives 12884901889. A null handle gives 0, the id of no tile.
std::uint64_t IdOf(engine::ObjectHandle handle) {
  return handle.IsNull() ? 0 : (std::uint64_t{handle.index} << 32) | handle.generation;
}

}  // namespace

// Translates a scene object into the rules' plain cell. A missing object or one without a Tile
// gives the default cell.
Rules::Cell GameBoard::CellOf(const engine::SceneObject* object) {
  Rules::Cell cell;
  const Tile* tile = object != nullptr ? object->GetComponent<Tile>() : nullptr;
  if (tile == nullptr) return cell;
  cell.id = IdOf(object->Handle());
  cell.destructable = tile->destructable;
  // The first cast that fits wins, so the special candies are tried before plain Candy; a striped
  // candy caught by the Candy branch would lose its direction.
  if (const auto* striped = dynamic_cast<const StripedCandy*>(tile)) {
    cell.piece = Rules::Piece::Striped;
    cell.color = striped->color;
    cell.direction = striped->direction;
  } else if (const auto* wrapped = dynamic_cast<const WrappedCandy*>(tile)) {
    cell.piece = Rules::Piece::Wrapped;
    cell.color = wrapped->color;
  } else if (const auto* candy = dynamic_cast<const Candy*>(tile)) {
    cell.piece = Rules::Piece::Candy;
    cell.color = candy->color;
  } else if (dynamic_cast<const ColorBomb*>(tile) != nullptr) {
    cell.piece = Rules::Piece::ColorBomb;
  } else if (const auto* block = dynamic_cast<const SpecialBlock*>(tile)) {
    cell.piece = Rules::Piece::Block;
    cell.block = block->type;
  } else if (const auto* collectable = dynamic_cast<const Collectable*>(tile)) {
    cell.piece = Rules::Piece::Collectable;
    cell.collectable = collectable->type;
  } else {
    cell.id = 0;  // a tile the rules do not know stays out
  }
  return cell;
}

// Copies the board by value, so the rules can work on the result without changing the scene. Reset
// sizes the arrays first, since the loop writes into them by index.
void GameBoard::Snapshot(Rules::BoardState& out) const {
  out.Reset(Width(), Height());
  for (int y = 0; y < Height(); ++y) {
    for (int x = 0; x < Width(); ++x) {
      const auto i = static_cast<std::size_t>(CellIndex(x, y));
      out.cells[i] = CellOf(GetTile(x, y));
      out.elements[i] = ElementAt(x, y);
      out.holes[i] = level->IsHole(x, y) ? 1 : 0;
    }
  }
  out.gameState = gameState;
  // Without a level these values fall back to no colours, no chance and id 0.
  out.availableColors = level ? level->availableColors : std::vector<CandyColor>{};
  out.collectableChance = level ? level->collectableChance : 0;
  out.eligibleCollectables = eligibleCollectables;
  out.levelId = level ? level->id : 0;
  out.unpaidCherries = unpaidCherries_;
  // The swapped tiles are stored as ids built the same way as the cells' ids, so the rules can
  // find them by comparing numbers.
  out.lastSelectedTile = IdOf(lastSelectedTile);
  out.lastSelectedTileX = lastSelectedTileX;
  out.lastSelectedTileY = lastSelectedTileY;
  out.lastSelectedCandyColor = lastSelectedCandyColor;
  out.lastOtherSelectedTile = IdOf(lastOtherSelectedTile);
  out.lastOtherSelectedTileX = lastOtherSelectedTileX;
  out.lastOtherSelectedTileY = lastOtherSelectedTileY;
  out.lastOtherSelectedCandyColor = lastOtherSelectedCandyColor;
  // Only the vertical case is kept; any other swap direction reads as false.
  out.verticalSwap = swapDirection == SwapDirection::Vertical;
  out.consecutiveCascades = consecutiveCascades;
  out.explodedChocolate = explodedChocolate;
  out.slotMachineSpinAdded = _slotMachineSpinAdded;
}

}  // namespace Tessel::Game::Common
