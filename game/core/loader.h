// Loader: placed in every scene; makes the root object when none exists yet,
// so the game can start in any scene and ends up with exactly one root.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "game/core/puzzle_match_manager.h"

namespace Tessel::Game::Common {

class Loader : public engine::Component {
 public:
  // Template of the root object (configured).
  std::string gameManager{PuzzleMatchManager::kRootTemplate};

 protected:
  void Awake() override;
};

}  // namespace Tessel::Game::Common
