// GameBoard: the special candies the colour-bomb combos generate, going off
// together after a pause.
#include "game/board/game_board.h"

namespace Tessel::Game::Common {
namespace {
constexpr double kGeneratedTilesDelay = 1.5;
constexpr double kGravityAfterGeneratedTiles = 0.5;
}  // namespace

void GameBoard::ExplodeGeneratedTiles(std::vector<engine::SceneObject*> genTiles) {
  StartTask(ExplodeGeneratedTilesAsync(std::move(genTiles)));
}

engine::Task<> GameBoard::ExplodeGeneratedTilesAsync(std::vector<engine::SceneObject*> genTiles) {
  // No move while they wait: a swap they blew up mid-way would never finish
  // and hold the board for good. The gravity pass after them unlocks it.
  SetInputLocked(true);
  // Held by handle across the wait: pooled objects live on, but a world torn
  // down meanwhile must not be touched.
  std::vector<engine::ObjectHandle> handles;
  handles.reserve(genTiles.size());
  for (engine::SceneObject* tile : genTiles) {
    if (tile != nullptr) handles.push_back(tile->Handle());
  }
  co_await engine::WaitSeconds(kGeneratedTilesDelay);
  for (engine::ObjectHandle handle : handles) ExplodeTile(handle.Get(), false);
  StartTask(ApplyGravityAsync(kGravityAfterGeneratedTiles));
}

}  // namespace Tessel::Game::Common
