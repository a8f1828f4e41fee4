/*
 * Each tile takes its burst from the effect pool it is given and hands it to PlaceEffect; without
 * a pool nothing is shown and the result is null.
 */
#include "game/slotmachine/slot_tiles.h"

#include "game/board/tile_pool.h"

namespace SlotMachine::Tiles {

using namespace Tessel::Game::Common;

engine::SceneObject* BoosterTile::ShowExplosionFx(FxPool* pool) {
  if (pool == nullptr) return nullptr;
  return PlaceEffect(pool->GetSpecialBlockExplosion(SpecialBlockType::Marshmallow));
}

engine::SceneObject* ElementTile::ShowExplosionFx(FxPool* pool) {
  if (pool == nullptr) return nullptr;
  return PlaceEffect(pool->GetElementExplosion(elementType));
}

}  // namespace SlotMachine::Tiles
