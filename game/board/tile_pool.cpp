/*
 * Finds the object pool that belongs to an enumeration value. FillLookups copies the named pool
 * fields into lists whose positions equal the enumeration values, and the getters that use a list
 * read it through Entry. The lists must be filled before those getters are called, since an empty
 * list gives nullptr for every value. They hold copies, so a field changed later is not seen until
 * FillLookups runs again.
 */
#include "game/board/tile_pool.h"

namespace Tessel::Game::Common {
namespace {

using PoolRef = engine::Ref<Core::ObjectPool>;

// Uses the value itself as the index. A value of 6 in a list of six gives nullptr, as does a
// negative one.
template <class E>
Core::ObjectPool* Entry(const std::vector<PoolRef>& list, E value) {
  const auto i = static_cast<std::size_t>(value);
  return static_cast<int>(value) >= 0 && i < list.size() ? list[i].Get() : nullptr;
}

}  // namespace

// The order inside each list must match the numeric values of its enumeration; swapping two
// entries would silently hand out the wrong tiles. Assignment replaces the old contents, so a
// second call adds no duplicates.
void TilePool::FillLookups() {
  candies = {blueCandyPool, greenCandyPool, orangeCandyPool, purpleCandyPool, redCandyPool, yellowCandyPool};
  horizontalStripedCandies = {blueHorizontalStripedCandyPool,   greenHorizontalStripedCandyPool,
                              orangeHorizontalStripedCandyPool, purpleHorizontalStripedCandyPool,
                              redHorizontalStripedCandyPool,    yellowHorizontalStripedCandyPool};
  verticalStripedCandies = {blueVerticalStripedCandyPool,   greenVerticalStripedCandyPool,
                            orangeVerticalStripedCandyPool, purpleVerticalStripedCandyPool,
                            redVerticalStripedCandyPool,    yellowVerticalStripedCandyPool};
  wrappedCandies = {blueWrappedCandyPool,   greenWrappedCandyPool, orangeWrappedCandyPool,
                    purpleWrappedCandyPool, redWrappedCandyPool,   yellowWrappedCandyPool};
  specialBlocks = {marshmallowPool, chocolatePool, unbreakablePool};
  collectables = {cherryPool, watermelonPool};
  boosters = {BoosterLollipopTilePool, BoosterBombTilePool, BoosterSwitchTilePool, BoosterColorBombTilePool};
}

Core::ObjectPool* TilePool::GetCandyPool(CandyColor color) const { return Entry(candies, color); }

Core::ObjectPool* TilePool::GetStripedCandyPool(StripeDirection direction, CandyColor color) const {
  // Any direction other than Vertical uses the horizontal list.
  return Entry(direction == StripeDirection::Vertical ? verticalStripedCandies : horizontalStripedCandies, color);
}

Core::ObjectPool* TilePool::GetWrappedCandyPool(CandyColor color) const { return Entry(wrappedCandies, color); }

Core::ObjectPool* TilePool::GetSpecialCandyPool(SpecialCandyType type) const {
  const int t = static_cast<int>(type);
  // Checked first because the steps below test only upper bounds: 19 would otherwise fall through
  // to the colour bomb.
  if (t < 0 || t >= kEnumCount<SpecialCandyType>) return nullptr;
  // Each group of six repeats the colour order. For 15, 15 % 6 = 3 is Purple, and 15 lies between
  // 12 and 17, so the purple wrapped pool is chosen; 8 gives Orange, vertically striped.
  const auto color = static_cast<CandyColor>(t % 6);
  if (t < 6) return GetStripedCandyPool(StripeDirection::Horizontal, color);
  if (t < 12) return GetStripedCandyPool(StripeDirection::Vertical, color);
  if (t < 18) return GetWrappedCandyPool(color);
  return colorBombCandyPool.Get();
}

Core::ObjectPool* TilePool::GetSpecialBlockPool(SpecialBlockType block) const { return Entry(specialBlocks, block); }

Core::ObjectPool* TilePool::GetCollectablePool(CollectableType collectable) const {
  return Entry(collectables, collectable);
}

Core::ObjectPool* TilePool::GetBoosterPool(BoosterType boosterType) const { return Entry(boosters, boosterType); }

void FxPool::FillLookups() {
  candyExplosions = {blueCandyExplosion,   greenCandyExplosion, orangeCandyExplosion,
                     purpleCandyExplosion, redCandyExplosion,   yellowCandyExplosion};
  // The empty first entry keeps Honey at index 1. Both syrup values, 3 and 4, share one explosion.
  elementExplosions = {PoolRef{}, honeyExplosion, iceExplosion, syrupExplosion, syrupExplosion};
  // The empty last entry stands at Unbreakable's index, 2.
  specialBlockExplosions = {marshmallowExplosion, chocolateExplosion, PoolRef{}};
}

Core::ObjectPool* FxPool::GetCandyExplosionPool(CandyColor color) const { return Entry(candyExplosions, color); }

Core::ObjectPool* FxPool::GetElementExplosion(ElementType element) const { return Entry(elementExplosions, element); }

Core::ObjectPool* FxPool::GetSpecialBlockExplosion(SpecialBlockType block) const {
  return Entry(specialBlockExplosions, block);
}

Core::ObjectPool* FxPool::GetStripedCandyExplosionPool(StripeDirection direction) const {
  // Here any direction other than Horizontal gives the vertical pool, the reverse of the fallback
  // in GetStripedCandyPool.
  return direction == StripeDirection::Horizontal ? horizontalStripedCandyExplosion.Get()
                                                  : verticalStripedCandyExplosion.Get();
}

}  // namespace Tessel::Game::Common
