/*
 * Works out which board objects a tile takes with it when it explodes, which pooled effects and
 * sounds go with that, and which counter its destruction credits. The work sits in ExplodeInto:
 * Explode on the candies and the colour bomb runs it on a fresh list, while striped and wrapped
 * candies get their cells from the shared rules through AppendPattern. A striped candy's
 * ExplodeInto leaves handles that its ShowExplosionFx reads later, so the explosion must be worked
 * out before its effect is shown. The two lookups at the end sort a tile into a kind by its class.
 */
#include "game/board/tile.h"

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "game/board/board_feedback.h"
#include "game/board/game_board.h"
#include "game/board/move_rules.h"
#include "game/core/object_pool.h"
#include "game/board/tile_pool.h"
#include "game/common/game_state.h"
#include "game/core/game_configuration.h"

namespace Tessel::Game::Common {

// ---------------------------------------------------------------------------
// Tile
// ---------------------------------------------------------------------------

void Tile::ExplodeInto(std::vector<engine::SceneObject*>& taken) {
  // Explode is called virtually. A kind whose Explode goes through ExplodeToList must therefore
  // override ExplodeInto too, or the two would call each other without end.
  const std::vector<engine::SceneObject*> own = Explode();
  taken.insert(taken.end(), own.begin(), own.end());
}

namespace {

// The tiles on the cells of the rules' pattern, in its order (null outside).
void AppendPattern(const GameBoard& board, Rules::Piece piece, StripeDirection direction, int x, int y,
                   std::vector<engine::SceneObject*>& taken) {
  // Kept between calls so its capacity is reused; each thread has its own.
  thread_local std::vector<int> cells;
  cells.clear();
  Rules::ExplosionCells(piece, direction, x, y, board.Width(), board.Height(), cells);
  for (const int cell : cells) {
    // A cell index counts row by row: on a board 9 wide, cell 21 is column 21 % 9 = 3, row 21 / 9
    // = 2. A negative index marks a place outside the board and still adds a null entry, so the
    // pattern's positions are kept.
    taken.push_back(cell >= 0 ? board.GetTile(cell % board.Width(), cell / board.Width()) : nullptr);
  }
}

// Explode for the board's kinds: ExplodeInto into a fresh list.
std::vector<engine::SceneObject*> ExplodeToList(Tile& tile) {
  std::vector<engine::SceneObject*> taken;
  tile.ExplodeInto(taken);
  return taken;
}

}  // namespace

engine::SpriteRenderer* Tile::CachedSpriteRenderer() {
  // The flag is separate from the reference so that an object without a renderer is searched just
  // once. A renderer added after the first call is not picked up.
  if (!spriteLooked_) {
    sprite_ = GetComponent<engine::SpriteRenderer>();
    spriteLooked_ = true;
  }
  return sprite_.Get();
}

engine::Animator* Tile::CachedAnimator() {
  if (!animatorLooked_) {
    animator_ = GetComponent<engine::Animator>();
    animatorLooked_ = true;
  }
  return animator_.Get();
}

void Tile::FireTrigger(const char* trigger) {
  // An inactive object returns before the animator is looked up, so its one lookup is left for a
  // later call.
  if (!Object().ActiveInHierarchy()) return;
  if (engine::Animator* animator = CachedAnimator()) animator->SetTrigger(trigger);
}

engine::Vec2 Tile::WorldSize() {
  if (engine::SpriteRenderer* sprite = CachedSpriteRenderer()) {
    // World bounds already include the object's scale, unlike the collider's size below.
    const engine::Rect bounds = sprite->WorldBounds();
    return {bounds.width, bounds.height};
  }
  if (const auto* collider = GetComponent<engine::BoxCollider2D>()) {
    // The collider's size is in local units: 2 x 1 on an object scaled by 0.5 gives 1 x 0.5.
    const engine::Vec2 scale = Object().LossyScale();
    return {collider->size.x * scale.x, collider->size.y * scale.y};
  }
  return {1.0f, 1.0f};
}

void Tile::OnEnable() { ResetLook(); }
void Tile::OnDisable() { ResetLook(); }

void Tile::ResetLook() {
  // Only alpha is written, so a tint set on the sprite survives the reset.
  if (engine::SpriteRenderer* sprite = CachedSpriteRenderer()) sprite->color.a = 1.0f;
  Object().SetLocalScale(1.0f);
  Object().SetLocalRotation(0.0f);
}

// Only the position is set; the effect keeps whatever rotation and scale it came with. A pool that
// hands out nothing gives nullptr, so callers must check the result.
engine::SceneObject* Tile::PlaceEffect(Core::ObjectPool* pool) const {
  if (pool == nullptr) return nullptr;
  engine::SceneObject* effect = pool->GetObject();
  if (effect != nullptr) effect->SetPosition(Object().Position());
  return effect;
}

// ---------------------------------------------------------------------------
// Candies
// ---------------------------------------------------------------------------

std::vector<engine::SceneObject*> Candy::Explode() { return ExplodeToList(*this); }

void Candy::ExplodeInto(std::vector<engine::SceneObject*>& taken) {
  FireTrigger("Kill");
  taken.push_back(&Object());
}

engine::SceneObject* Candy::ShowExplosionFx(FxPool* pool) {
  return pool != nullptr ? PlaceEffect(pool->GetCandyExplosionPool(color)) : nullptr;
}

// Striped and wrapped candies inherit this, so a red striped candy counts as one red candy.
void Candy::UpdateGameState(GameState& state) { state.AddCandy(color); }

StripedCandy::StripedCandy() { cachedTiles.reserve(kMaxBoardSide); }

std::vector<engine::SceneObject*> StripedCandy::Explode() { return ExplodeToList(*this); }

void StripedCandy::ExplodeInto(std::vector<engine::SceneObject*>& taken) {
  // The list may already hold tiles from other explosions. If it arrives with 4 entries, the scan
  // below starts at index 4, so beams are shown only for this candy's own line.
  const std::size_t first = taken.size();
  if (GameBoard* b = board.Get()) AppendPattern(*b, Rules::Piece::Striped, direction, x, y, taken);
  // Cleared even without a board, so an earlier explosion's tiles are not shown again after the
  // object is reused.
  cachedTiles.clear();
  for (std::size_t i = first; i < taken.size(); ++i) {
    // Handles are stored rather than pointers because a tile may be gone by the time the effect is
    // shown.
    if (engine::SceneObject* t = taken[i]) cachedTiles.push_back(t->Handle());
  }
}

// Puts one beam on each tile remembered by the last ExplodeInto that still exists. Only the candy
// explosion is returned; the caller gets no reference to the beams. Without a pool the sound is
// skipped too.
engine::SceneObject* StripedCandy::ShowExplosionFx(FxPool* pool) {
  if (pool == nullptr) return nullptr;
  engine::SceneObject* effect = PlaceEffect(pool->GetCandyExplosionPool(color));
  if (Core::ObjectPool* beams = pool->GetStripedCandyExplosionPool(direction)) {
    for (engine::ObjectHandle handle : cachedTiles) {
      engine::SceneObject* t = handle.Get();
      if (t == nullptr) continue;
      // The beam goes where the tile is now, not where it was when the explosion was worked out.
      if (engine::SceneObject* beam = beams->GetObject()) beam->SetPosition(t->Position());
    }
  }
  PlayBoardSound("LineVerticalHorizontal");
  return effect;
}

std::vector<engine::SceneObject*> WrappedCandy::Explode() { return ExplodeToList(*this); }

void WrappedCandy::ExplodeInto(std::vector<engine::SceneObject*>& taken) {
  if (const GameBoard* b = board.Get()) {
    AppendPattern(*b, Rules::Piece::Wrapped, StripeDirection::Horizontal, x, y, taken);
  } else {
    // Without a board the list still grows by nine null entries, one for each cell of the 3 x 3
    // square, so readers must skip nulls.
    taken.insert(taken.end(), 9, nullptr);
  }
}

engine::SceneObject* WrappedCandy::ShowExplosionFx(FxPool* pool) {
  if (pool == nullptr) return nullptr;
  engine::SceneObject* effect = PlaceEffect(pool->GetCandyExplosionPool(color));
  // The second effect is placed but not returned; the caller receives only the one for the colour.
  PlaceEffect(pool->wrappedCandyExplosion.Get());
  PlayBoardSound("CandyWrap");
  return effect;
}

std::vector<engine::SceneObject*> ColorBomb::Explode() { return ExplodeToList(*this); }
void ColorBomb::ExplodeInto(std::vector<engine::SceneObject*>& taken) { taken.push_back(&Object()); }

engine::SceneObject* ColorBomb::ShowExplosionFx(FxPool* pool) {
  // Played before the pool is checked, so the sound is heard even without a pool, unlike with the
  // striped and wrapped candies.
  PlayBoardSound("ColorBomb");
  return pool != nullptr ? PlaceEffect(pool->colorBombExplosion.Get()) : nullptr;
}

// A colour bomb has no colour and GameState keeps no counter for it, so nothing is credited.
void ColorBomb::UpdateGameState(GameState& /*state*/) {}

// ---------------------------------------------------------------------------
// Blocks and collectables
// ---------------------------------------------------------------------------

std::vector<engine::SceneObject*> SpecialBlock::Explode() { return {}; }
// Appends nothing, not even the block itself, so a caller cannot rely on finding the exploding
// tile in the list.
void SpecialBlock::ExplodeInto(std::vector<engine::SceneObject*>& /*taken*/) {}

engine::SceneObject* SpecialBlock::ShowExplosionFx(FxPool* pool) {
  return pool != nullptr ? PlaceEffect(pool->GetSpecialBlockExplosion(type)) : nullptr;
}

void SpecialBlock::UpdateGameState(GameState& state) { state.AddSpecialBlock(type); }

std::vector<engine::SceneObject*> Collectable::Explode() { return {}; }
void Collectable::ExplodeInto(std::vector<engine::SceneObject*>& /*taken*/) {}
engine::SceneObject* Collectable::ShowExplosionFx(FxPool* /*pool*/) { return nullptr; }
void Collectable::UpdateGameState(GameState& /*state*/) {}

// ---------------------------------------------------------------------------
// Kinds
// ---------------------------------------------------------------------------

std::optional<TileScoreType> TileScoreKindOf(const Tile& tile) {
  // Striped and wrapped candies also pass the Candy test below, so both flags are true for them
  // and the order of precedence is left to ClassifyTileForScore. A colour bomb is not a Candy and
  // sets only this flag.
  const bool special = dynamic_cast<const StripedCandy*>(&tile) != nullptr ||
                       dynamic_cast<const WrappedCandy*>(&tile) != nullptr ||
                       dynamic_cast<const ColorBomb*>(&tile) != nullptr;
  return ClassifyTileForScore(special, dynamic_cast<const SpecialBlock*>(&tile) != nullptr,
                              dynamic_cast<const Collectable*>(&tile) != nullptr,
                              dynamic_cast<const Candy*>(&tile) != nullptr);
}

std::optional<CollectableType> CollectableKindOf(const Tile& tile) {
  if (const auto* c = dynamic_cast<const Collectable*>(&tile)) return c->type;
  return std::nullopt;
}

}  // namespace Tessel::Game::Common
