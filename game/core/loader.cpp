/*
 * Awake relies on the root's own Awake to set the static instance.
 */
#include "game/core/loader.h"

#include "engine/core/world.h"

namespace Tessel::Game::Common {

void Loader::Awake() {
  if (PuzzleMatchManager::instance == nullptr) engine::Templates::Instantiate(gameManager);
}

}  // namespace Tessel::Game::Common
