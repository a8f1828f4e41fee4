// The two tile components that exist only on the reels.
//
// BoosterTile sits on the pooled booster pictures ("Tiles/Booster<Type>"); the
// reel adds it (with a collider, the tag "Tile" and an animator) the first time
// it takes such a picture, and it stays on it. ElementTile is added to a pooled
// element layer (honey, ice, syrup) while it stands on a reel and is removed
// again when the reel returns it, so the layer goes back to its board form.
// (BoosterLevelTile, the level-tile kind of a booster, lives with the level
// model in game/board/level.h, because level files share its JSON family.)
#pragma once

#include <vector>

#include "game/board/tile.h"
#include "game/common/enums.h"

namespace SlotMachine::Tiles {

class BoosterTile : public Tessel::Game::Common::Tile {
 public:
  Tessel::Game::Common::BoosterType BoosterType = Tessel::Game::Common::BoosterType::Lollipop;

  // Nothing explodes with it.
  std::vector<engine::SceneObject*> Explode() override { return {}; }
  // The marshmallow puff.
  engine::SceneObject* ShowExplosionFx(Tessel::Game::Common::FxPool* pool) override;
  void UpdateGameState(Tessel::Game::Common::GameState&) override {}
};

class ElementTile : public Tessel::Game::Common::Tile {
 public:
  Tessel::Game::Common::ElementType elementType = Tessel::Game::Common::ElementType::None;

  std::vector<engine::SceneObject*> Explode() override { return {}; }
  // The layer's own splash.
  engine::SceneObject* ShowExplosionFx(Tessel::Game::Common::FxPool* pool) override;
  void UpdateGameState(Tessel::Game::Common::GameState&) override {}
};

}  // namespace SlotMachine::Tiles
