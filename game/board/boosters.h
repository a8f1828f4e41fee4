// The tap boosters: what each does to the tile the player chose. A booster
// object is made for one use and dropped after it. (The switch has no class;
// the board's switch input handles it.)
#pragma once

#include <memory>

#include "game/common/enums.h"

namespace engine {
class SceneObject;
}  // namespace engine

namespace Tessel::Game::Common {

class GameBoard;

class Booster {
 public:
  virtual ~Booster() = default;
  virtual void Resolve(GameBoard& board, engine::SceneObject* tile) = 0;
};

// The tile's full explosion: a special candy fires its own pattern.
class LollipopBooster : public Booster {
 public:
  void Resolve(GameBoard& board, engine::SceneObject* tile) override;
};

// The 3x3 square around the tile, each destructable tile with its chain.
class BombBooster : public Booster {
 public:
  void Resolve(GameBoard& board, engine::SceneObject* tile) override;
};

// The tile explodes and a colour bomb takes its cell.
class ColorBombBooster : public Booster {
 public:
  void Resolve(GameBoard& board, engine::SceneObject* tile) override;
};

// The booster of a tap kind; nullptr for the switch.
[[nodiscard]] std::unique_ptr<Booster> MakeBooster(BoosterType type);

}  // namespace Tessel::Game::Common
