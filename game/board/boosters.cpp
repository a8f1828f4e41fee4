#include "game/board/boosters.h"

#include <vector>

#include "game/board/game_board.h"
#include "game/board/tile.h"

namespace Tessel::Game::Common {

void LollipopBooster::Resolve(GameBoard& board, engine::SceneObject* tile) { board.ExplodeTile(tile, false); }

void ColorBombBooster::Resolve(GameBoard& board, engine::SceneObject* tile) {
  const Tile* t = tile != nullptr ? tile->GetComponent<Tile>() : nullptr;
  if (t == nullptr) return;
  const int x = t->x;
  const int y = t->y;
  board.ExplodeTile(tile, false);
  // The explosion may have left something on the cell (a block's layer); the
  // colour bomb replaces it either way.
  if (engine::SceneObject* left = board.GetTile(x, y)) GameBoard::ReturnToPool(left);
  board.CreateColorBomb(x, y);
}

void BombBooster::Resolve(GameBoard& board, engine::SceneObject* tile) {
  const Tile* t = tile != nullptr ? tile->GetComponent<Tile>() : nullptr;
  if (t == nullptr) return;
  // Listed before anything goes off: one explosion may take later entries along,
  // which the board then skips.
  std::vector<engine::ObjectHandle> square;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      engine::SceneObject* entry = board.GetTile(t->x + dx, t->y + dy);
      if (entry != nullptr) square.push_back(entry->Handle());
    }
  }
  for (engine::ObjectHandle handle : square) {
    engine::SceneObject* entry = handle.Get();
    const Tile* e = entry != nullptr ? entry->GetComponent<Tile>() : nullptr;
    if (e != nullptr && e->destructable) board.ExplodeTileViaBooster(entry);
  }
}

std::unique_ptr<Booster> MakeBooster(BoosterType type) {
  switch (type) {
    case BoosterType::ColorBomb: return std::make_unique<ColorBombBooster>();
    case BoosterType::Bomb: return std::make_unique<BombBooster>();
    case BoosterType::Lollipop: return std::make_unique<LollipopBooster>();
    case BoosterType::Switch: break;
  }
  return nullptr;
}

}  // namespace Tessel::Game::Common
