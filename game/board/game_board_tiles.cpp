// GameBoard: making tiles for cells, from the level file and at random.
#include <algorithm>

#include "engine/anim/particle_system.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/board/game_board.h"
#include "game/board/move_rules.h"
#include "game/board/tile.h"
#include "game/board/tile_pool.h"

namespace Tessel::Game::Common {
namespace {

// The colour of two tiles in a row when both are candies of one colour.
std::optional<CandyColor> PairColor(const GameBoard& board, int x1, int y1, int x2, int y2) {
  // Both cells have to hold candies, so an empty cell or a block breaks the pair. Two red candies
  // give red, a red and a blue one give nothing.
  const Candy* a = board.CandyAt(x1, y1);
  const Candy* b = board.CandyAt(x2, y2);
  if (a == nullptr || b == nullptr || a->color != b->color) return std::nullopt;
  return a->color;
}

}  // namespace

// Takes an object from the pool and binds it to its cell, but does not enter it in the grid or
// move it; that is up to the caller. A null result means there was no pool, which is logged, or
// that the pool gave nothing.
engine::SceneObject* GameBoard::TakeTile(Core::ObjectPool* pool, int x, int y) {
  if (pool == nullptr) {
    engine::LogError("GameBoard: no pool for the tile of cell " + std::to_string(x) + ", " + std::to_string(y));
    return nullptr;
  }
  engine::SceneObject* object = pool->GetObject();
  if (object == nullptr) return nullptr;
  // A pooled object may still carry the cell of its last use, so board and coordinates are set
  // each time.
  if (Tile* tile = object->GetComponent<Tile>()) {
    tile->board = this;
    tile->x = x;
    tile->y = y;
  }
  return object;
}

// Adds to TakeTile what a tile made during play needs: a position, spawn particles and the entry
// in the grid. The old entry is overwritten without going back to its pool, so the caller has to
// see to the tile that was there.
engine::SceneObject* GameBoard::PlaceNewTile(Core::ObjectPool* pool, int x, int y) {
  engine::SceneObject* object = TakeTile(pool, x, y);
  if (object == nullptr) return nullptr;
  const auto index = static_cast<std::size_t>(CellIndex(x, y));
  // Coordinates are checked as well as the index, since a column past the edge can still give an
  // index within the array. A cell without a stored position gets neither position nor particles.
  if (IsInside(x, y) && index < tilePositions.size()) {
    const engine::Vec2 position = CellPosition(static_cast<int>(index));
    object->SetPosition(position);
    CreateSpawnParticles(position);
  }
  SetTile(object, x, y);
  return object;
}

// Chooses the pool by the kind of level entry. A missing entry, or a kind not listed here, gives
// null and the cell gets no tile. As with TakeTile, the result still has to be placed.
engine::SceneObject* GameBoard::CreateTileFromLevel(const LevelTile* levelTile, int x, int y) {
  TilePool* pools = tilePool.Get();
  if (levelTile == nullptr || pools == nullptr) return nullptr;
  if (const auto* candy = dynamic_cast<const CandyTile*>(levelTile)) {
    // With runtime false the draw is treated as part of setting up the level.
    if (candy->type == CandyType::RandomCandy) return CreateTile(x, y, false);
    // The cast relies on CandyType and CandyColor giving the same number to the same colour;
    // reordering one enum alone would pick wrong pools.
    return TakeTile(pools->GetCandyPool(static_cast<CandyColor>(candy->type)), x, y);
  }
  if (const auto* special = dynamic_cast<const SpecialCandyTile*>(levelTile)) {
    return TakeTile(pools->GetSpecialCandyPool(special->type), x, y);
  }
  if (const auto* block = dynamic_cast<const SpecialBlockTile*>(levelTile)) {
    return TakeTile(pools->GetSpecialBlockPool(block->type), x, y);
  }
  if (const auto* collectable = dynamic_cast<const CollectableTile*>(levelTile)) {
    return TakeTile(pools->GetCollectablePool(collectable->type), x, y);
  }
  return nullptr;
}

// Draws a random tile for a cell. Only the two cells to the left and the two above are looked at,
// so a pair to the right or below does not count. The grid is left as it was.
engine::SceneObject* GameBoard::CreateTile(int x, int y, bool runtime) {
  TilePool* pools = tilePool.Get();
  if (!level || pools == nullptr) return nullptr;

  // The rules draw what comes; only the colours of the pairs beside it are the board's.
  const Rules::NewTile drawn = Rules::DrawNewTile(
      level->availableColors, PairColor(*this, x - 1, y, x - 2, y), PairColor(*this, x, y - 1, x, y - 2), runtime,
      level->collectableChance, eligibleCollectables, candidateColors_, engine::Random::Global());
  if (drawn.collectable) return TakeTile(pools->GetCollectablePool(drawn.collectableType), x, y);
  return TakeTile(pools->GetCandyPool(drawn.color), x, y);
}

// Like the other makers below, it passes a null pool on when there are no pools; TakeTile then
// logs it and the result is null.
engine::SceneObject* GameBoard::CreateHorizontalStripedTile(int x, int y, CandyColor color) {
  TilePool* pools = tilePool.Get();
  return PlaceNewTile(pools ? pools->GetStripedCandyPool(StripeDirection::Horizontal, color) : nullptr, x, y);
}

engine::SceneObject* GameBoard::CreateVerticalStripedTile(int x, int y, CandyColor color) {
  TilePool* pools = tilePool.Get();
  return PlaceNewTile(pools ? pools->GetStripedCandyPool(StripeDirection::Vertical, color) : nullptr, x, y);
}

engine::SceneObject* GameBoard::CreateWrappedTile(int x, int y, CandyColor color) {
  TilePool* pools = tilePool.Get();
  return PlaceNewTile(pools ? pools->GetWrappedCandyPool(color) : nullptr, x, y);
}

// A colour bomb has no colour, so a single pool serves them all.
engine::SceneObject* GameBoard::CreateColorBomb(int x, int y) {
  TilePool* pools = tilePool.Get();
  return PlaceNewTile(pools ? pools->colorBombCandyPool.Get() : nullptr, x, y);
}

engine::SceneObject* GameBoard::CreateChocolate(int x, int y) {
  TilePool* pools = tilePool.Get();
  return PlaceNewTile(pools ? pools->GetSpecialBlockPool(SpecialBlockType::Chocolate) : nullptr, x, y);
}

// Purely for show: a missing pool or object is passed over quietly, and the tile is placed all the
// same.
void GameBoard::CreateSpawnParticles(engine::Vec2 position) {
  FxPool* effects = fxPool.Get();
  Core::ObjectPool* pool = effects != nullptr ? effects->spawnParticles.Get() : nullptr;
  engine::SceneObject* particles = pool != nullptr ? pool->GetObject() : nullptr;
  if (particles == nullptr) return;
  particles->SetPosition(position);
  // The buffer is reused between calls, so it is emptied first to keep systems of earlier objects
  // from being played again.
  particleSystems_.clear();
  particles->GetComponentsInChildren(particleSystems_);
  for (engine::ParticleSystem* system : particleSystems_) system->Play();
}

}  // namespace Tessel::Game::Common
