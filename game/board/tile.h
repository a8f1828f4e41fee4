// The components of everything on the board: candies, special candies, blocks
// and collectables (the slot machine's reward tiles derive from Tile as well).
//
// Index
//   1. Tile         the base: cell, board, destructable, the look reset
//   2. Candies      Candy, StripedCandy, WrappedCandy, ColorBomb
//   3. Blocks       SpecialBlock, Chocolate, Marshmallow, Unbreakable
//   4. Collectable
//   5. Kinds        the lookups the configuration scores tiles by
//
// Being a Candy (striped and wrapped included, the colour bomb not) is what makes
// a tile take part in matching.
//
// Lifetime: tiles are pooled objects; the board sets `board`, `x`, `y` when it
// places one. Activating or deactivating a tile resets its look (full opacity,
// unit scale, no rotation), so a tile out of a pool is never half-faded.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/common/enums.h"

namespace engine {
class SpriteRenderer;
class Animator;
}  // namespace engine

namespace Tessel::Core {
class ObjectPool;
}  // namespace Tessel::Core

namespace Tessel::Game::Common {

class GameBoard;
class GameState;
class FxPool;

// ---------------------------------------------------------------------------
// 1. Tile
// ---------------------------------------------------------------------------

class Tile : public engine::Component {
 public:
  // The board that placed it; set by the board.
  engine::Ref<GameBoard> board;
  // Column and row on the board, kept up to date by the board.
  int x = 0;
  int y = 0;
  // Whether explosions may destroy it. A configured value of each template;
  // code never changes it.
  bool destructable = true;

  // Starts the tile's own destruction effect and returns the tiles its explosion
  // takes with it (entries may be null for empty cells). The board destroys the
  // tile itself in any case.
  virtual std::vector<engine::SceneObject*> Explode() = 0;
  // Explode, appending the taken tiles to `taken` (the board passes a buffer it
  // keeps). The default appends what Explode returns; the board's own kinds
  // override both, each Explode calling its ExplodeInto.
  virtual void ExplodeInto(std::vector<engine::SceneObject*>& taken);
  // Takes an explosion effect from the pool, places it at the tile and returns
  // it; nullptr when the tile has none (or there is no pool).
  virtual engine::SceneObject* ShowExplosionFx(FxPool* pool) = 0;
  // Credits the tile's destruction to the level's counters.
  virtual void UpdateGameState(GameState& state) = 0;

  // Looked up on first use and kept; nullptr when the object has none.
  [[nodiscard]] engine::SpriteRenderer* CachedSpriteRenderer();
  [[nodiscard]] engine::Animator* CachedAnimator();
  // Fires an animator trigger when the object is active and has an animator.
  void FireTrigger(const char* trigger);

  // Width and height of the tile's sprite in world units (its collider's when it
  // draws nothing, 1 x 1 when it has neither).
  [[nodiscard]] engine::Vec2 WorldSize();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  // Full opacity keeping the colour, unit scale, no rotation.
  void ResetLook();
  // Takes an object from `pool` and puts it at this tile's position; nullptr
  // without a pool.
  engine::SceneObject* PlaceEffect(Core::ObjectPool* pool) const;

 private:
  engine::Ref<engine::SpriteRenderer> sprite_;
  engine::Ref<engine::Animator> animator_;
  bool spriteLooked_ = false;
  bool animatorLooked_ = false;
};

// ---------------------------------------------------------------------------
// 2. Candies
// ---------------------------------------------------------------------------

class Candy : public Tile {
 public:
  CandyColor color = CandyColor::Blue;

  // Fires "Kill"; takes only itself.
  std::vector<engine::SceneObject*> Explode() override;
  void ExplodeInto(std::vector<engine::SceneObject*>& taken) override;
  // The candy explosion of its colour.
  engine::SceneObject* ShowExplosionFx(FxPool* pool) override;
  // One candy of its colour.
  void UpdateGameState(GameState& state) override;
};

// Clears its whole row (Horizontal) or column (Vertical).
class StripedCandy : public Candy {
 public:
  // Room for the longest line when made: an explosion in play allocates nothing.
  StripedCandy();

  StripeDirection direction = StripeDirection::Horizontal;
  // The non-empty cells found by the last Explode, read by ShowExplosionFx.
  std::vector<engine::ObjectHandle> cachedTiles;

  std::vector<engine::SceneObject*> Explode() override;
  void ExplodeInto(std::vector<engine::SceneObject*>& taken) override;
  engine::SceneObject* ShowExplosionFx(FxPool* pool) override;
};

// Clears the 3 x 3 square around it.
class WrappedCandy : public Candy {
 public:
  std::vector<engine::SceneObject*> Explode() override;
  void ExplodeInto(std::vector<engine::SceneObject*>& taken) override;
  engine::SceneObject* ShowExplosionFx(FxPool* pool) override;
};

// Caught in an explosion it takes only itself; swapped, its combos decide.
class ColorBomb : public Tile {
 public:
  std::vector<engine::SceneObject*> Explode() override;
  void ExplodeInto(std::vector<engine::SceneObject*>& taken) override;
  engine::SceneObject* ShowExplosionFx(FxPool* pool) override;
  void UpdateGameState(GameState& state) override;
};

// ---------------------------------------------------------------------------
// 3. Blocks
// ---------------------------------------------------------------------------

class SpecialBlock : public Tile {
 public:
  SpecialBlockType type = SpecialBlockType::Marshmallow;

  std::vector<engine::SceneObject*> Explode() override;
  void ExplodeInto(std::vector<engine::SceneObject*>& taken) override;
  // The block explosion of its type; nullptr for a type without one.
  engine::SceneObject* ShowExplosionFx(FxPool* pool) override;
  void UpdateGameState(GameState& state) override;
};

class Marshmallow : public SpecialBlock {
 public:
  Marshmallow() { type = SpecialBlockType::Marshmallow; }
};

class Chocolate : public SpecialBlock {
 public:
  Chocolate() { type = SpecialBlockType::Chocolate; }
};

class Unbreakable : public SpecialBlock {
 public:
  Unbreakable() { type = SpecialBlockType::Unbreakable; }
};

// ---------------------------------------------------------------------------
// 4. Collectable
// ---------------------------------------------------------------------------

// Brought to the bottom of the board to be collected; counted then, not when
// it explodes.
class Collectable : public Tile {
 public:
  CollectableType type = CollectableType::Cherry;

  std::vector<engine::SceneObject*> Explode() override;
  void ExplodeInto(std::vector<engine::SceneObject*>& taken) override;
  engine::SceneObject* ShowExplosionFx(FxPool* pool) override;
  void UpdateGameState(GameState& state) override;
};

// ---------------------------------------------------------------------------
// 5. Kinds
// ---------------------------------------------------------------------------

// Special candy (striped, wrapped, colour bomb) before block before collectable
// before plain candy; nullopt for any other tile.
[[nodiscard]] std::optional<TileScoreType> TileScoreKindOf(const Tile& tile);
// The collectable's type; nullopt for every other tile.
[[nodiscard]] std::optional<CollectableType> CollectableKindOf(const Tile& tile);

}  // namespace Tessel::Game::Common
