// The pools of every tile, element and background template the board uses, and
// of the slot machine's booster pictures. Each field is a configured ObjectPool
// (a child of this component's object, set by the template builder); the lookup
// lists are filled from them when the component is created.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "game/core/object_pool.h"
#include "game/common/enums.h"

namespace Tessel::Game::Common {

class TilePool : public engine::Component {
 public:
  using PoolRef = engine::Ref<Core::ObjectPool>;

  // Configured, in CandyColor order within each group.
  PoolRef blueCandyPool, greenCandyPool, orangeCandyPool, purpleCandyPool, redCandyPool, yellowCandyPool;
  PoolRef blueHorizontalStripedCandyPool, greenHorizontalStripedCandyPool, orangeHorizontalStripedCandyPool,
      purpleHorizontalStripedCandyPool, redHorizontalStripedCandyPool, yellowHorizontalStripedCandyPool;
  PoolRef blueVerticalStripedCandyPool, greenVerticalStripedCandyPool, orangeVerticalStripedCandyPool,
      purpleVerticalStripedCandyPool, redVerticalStripedCandyPool, yellowVerticalStripedCandyPool;
  PoolRef blueWrappedCandyPool, greenWrappedCandyPool, orangeWrappedCandyPool, purpleWrappedCandyPool,
      redWrappedCandyPool, yellowWrappedCandyPool;
  PoolRef colorBombCandyPool;
  PoolRef honeyPool, icePool, syrup1Pool, syrup2Pool;
  PoolRef marshmallowPool, chocolatePool, unbreakablePool;
  PoolRef cherryPool, watermelonPool;
  PoolRef lightBgTilePool, darkBgTilePool;
  PoolRef BoosterLollipopTilePool, BoosterBombTilePool, BoosterSwitchTilePool, BoosterColorBombTilePool;

  // Filled when the component is created. The colour-bomb, element and
  // background pools are used by name.
  std::vector<PoolRef> candies;
  std::vector<PoolRef> horizontalStripedCandies;
  std::vector<PoolRef> verticalStripedCandies;
  std::vector<PoolRef> wrappedCandies;
  std::vector<PoolRef> specialBlocks;  // SpecialBlockType order
  std::vector<PoolRef> collectables;   // CollectableType order
  std::vector<PoolRef> boosters;       // BoosterType order

  // Each gives nullptr for a value outside its enumeration.
  [[nodiscard]] Core::ObjectPool* GetCandyPool(CandyColor color) const;
  [[nodiscard]] Core::ObjectPool* GetStripedCandyPool(StripeDirection direction, CandyColor color) const;
  [[nodiscard]] Core::ObjectPool* GetWrappedCandyPool(CandyColor color) const;
  // The striped, wrapped or colour-bomb pool a special candy's type names.
  [[nodiscard]] Core::ObjectPool* GetSpecialCandyPool(SpecialCandyType type) const;
  [[nodiscard]] Core::ObjectPool* GetSpecialBlockPool(SpecialBlockType block) const;
  [[nodiscard]] Core::ObjectPool* GetCollectablePool(CollectableType collectable) const;
  [[nodiscard]] Core::ObjectPool* GetBoosterPool(BoosterType boosterType) const;

  // Fills the lookup lists from the fields (done on Awake; again is harmless).
  void FillLookups();

 protected:
  void Awake() override { FillLookups(); }
};

class FxPool : public engine::Component {
 public:
  using PoolRef = engine::Ref<Core::ObjectPool>;

  // Configured.
  PoolRef spawnParticles;
  PoolRef blueCandyExplosion, greenCandyExplosion, orangeCandyExplosion, purpleCandyExplosion, redCandyExplosion,
      yellowCandyExplosion;
  PoolRef horizontalStripedCandyExplosion, verticalStripedCandyExplosion;
  PoolRef wrappedCandyExplosion, colorBombExplosion;
  PoolRef honeyExplosion, iceExplosion, syrupExplosion;
  PoolRef marshmallowExplosion, chocolateExplosion;
  PoolRef collectableExplosion;
  PoolRef complimentTextPool;

  // Filled when the component is created.
  std::vector<PoolRef> candyExplosions;         // CandyColor order
  std::vector<PoolRef> elementExplosions;       // by ElementType: none, honey, ice, syrup, syrup
  std::vector<PoolRef> specialBlockExplosions;  // by SpecialBlockType: marshmallow, chocolate, none

  [[nodiscard]] Core::ObjectPool* GetCandyExplosionPool(CandyColor color) const;
  // nullptr for None.
  [[nodiscard]] Core::ObjectPool* GetElementExplosion(ElementType element) const;
  // nullptr for Unbreakable: an unbreakable block shows no explosion.
  [[nodiscard]] Core::ObjectPool* GetSpecialBlockExplosion(SpecialBlockType block) const;
  [[nodiscard]] Core::ObjectPool* GetStripedCandyExplosionPool(StripeDirection direction) const;

  void FillLookups();

 protected:
  void Awake() override { FillLookups(); }
};

}  // namespace Tessel::Game::Common
