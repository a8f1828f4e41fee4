/*
 * Runs one reel of pooled tiles: fills its rows, scrolls a strip of old, random and result tiles
 * past them, and plays the burst of the winning tile. Tiles enter the reel through PrepareForReel
 * and leave it through ReturnTile. Tweens do the moving, and delayed callbacks write the outcome
 * into the row entries once the movement is over. Those callbacks carry the generation they
 * started under, so raising generation_ turns them into no-ops. Init has to succeed before Spin or
 * PlayWinAnimation does anything; ReserveReelPools sizes the shared pools from the same draw rules
 * that the reels use.
 */
#include "game/slotmachine/slot_machine_slot.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/tween.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/sorting.h"
#include "engine/render/sprite_renderer.h"
#include "game/core/object_pool.h"
#include "game/board/tile.h"
#include "game/board/tile_pool.h"
#include "game/core/sound_manager.h"
#include "game/slotmachine/slot_tiles.h"

namespace SlotMachine::Configuration {

using namespace Tessel::Game::Common;
using engine::SceneObject;
using engine::Vec2;
using LevelTileRef = std::shared_ptr<LevelTile>;

// Awake calls this for each reel, so the check lets the second and later reels leave the first
// registration alone.
void EnsureReelSortingLayer() {
  if (!engine::SortingLayers::Has(kReelSortingLayer)) {
    engine::SortingLayers::Register(std::string(kReelSortingLayer), kReelSortingLayerOrder);
  }
}

namespace {

// Put on booster and element objects when a reel equips them. ReturnTile takes it off elements
// again, while boosters keep it.
constexpr const char* kTileTag = "Tile";
constexpr float kElementColliderSize = 1.3f;
// Element layers taken back in this frame that TakeElementObject sets aside.
constexpr std::size_t kElementsSetAside = 8;

// Silent when no SoundManager exists, so a reel also runs in a scene without one.
void PlayNamedSound(std::string_view name) {
  if (auto* sounds = Tessel::Core::SoundManager::instance) sounds->PlaySound(name);
}

// An element layer taken back by the reel in this very frame still carries
// the reel's components until the frame ends; such an object is skipped so a
// new ElementTile never shares it with the old one.
SceneObject* TakeElementObject(Tessel::Core::ObjectPool* pool) {
  if (pool == nullptr) return nullptr;
  // Objects set aside are held until the search ends. Handing one back at once could make the pool
  // offer the same object again on the next turn.
  std::vector<SceneObject*> aside;
  SceneObject* object = pool->GetObject();
  while (object != nullptr && object->GetComponent<SlotMachine::Tiles::ElementTile>() != nullptr &&
         aside.size() < kElementsSetAside) {
    aside.push_back(object);
    object = pool->GetObject();
  }
  for (SceneObject* o : aside) pool->ReturnObject(o);
  return object;
}

// ElementType::None gives nullptr: CreateTileFromLevel then makes no tile, and ReserveReelPools
// skips the entry.
Tessel::Core::ObjectPool* ElementPool(const TilePool& pools, ElementType element) {
  switch (element) {
    case ElementType::Honey: return pools.honeyPool.Get();
    case ElementType::Ice: return pools.icePool.Get();
    case ElementType::Syrup1: return pools.syrup1Pool.Get();
    case ElementType::Syrup2: return pools.syrup2Pool.Get();
    case ElementType::None: break;
  }
  return nullptr;
}

// The pools CreateTileFromLevel takes the level tile's object from, each with
// its share of the draws (a random candy: the colours CreateRandomTile draws).
void PoolsOf(const TilePool& pools, const LevelTile& levelTile,
             std::vector<std::pair<Tessel::Core::ObjectPool*, double>>& out) {
  // The casts must follow the same cases as CreateTileFromLevel. A kind handled there but not here
  // would be drawn during spins without having been reserved.
  if (const auto* candy = dynamic_cast<const CandyTile*>(&levelTile)) {
    if (candy->type != CandyType::RandomCandy) {
      out.emplace_back(pools.GetCandyPool(static_cast<CandyColor>(candy->type)), 1.0);
      return;
    }
    // Must match the range in CreateRandomTile. With six colours, five are drawn and each of their
    // pools gets a share of 0.2.
    constexpr int kDrawn = kEnumCount<CandyColor> - 1;
    for (int c = 0; c < kDrawn; ++c) out.emplace_back(pools.GetCandyPool(static_cast<CandyColor>(c)), 1.0 / kDrawn);
  } else if (const auto* special = dynamic_cast<const SpecialCandyTile*>(&levelTile)) {
    out.emplace_back(pools.GetSpecialCandyPool(special->type), 1.0);
  } else if (const auto* block = dynamic_cast<const SpecialBlockTile*>(&levelTile)) {
    out.emplace_back(pools.GetSpecialBlockPool(block->type), 1.0);
  } else if (const auto* collectable = dynamic_cast<const CollectableTile*>(&levelTile)) {
    out.emplace_back(pools.GetCollectablePool(collectable->type), 1.0);
  } else if (const auto* booster = dynamic_cast<const SlotMachine::Tiles::BoosterLevelTile*>(&levelTile)) {
    out.emplace_back(pools.GetBoosterPool(booster->BoosterType), 1.0);
  } else if (dynamic_cast<const HoleTile*>(&levelTile) == nullptr) {
    out.emplace_back(ElementPool(pools, levelTile.elementType), 1.0);
  }
}

bool IsElementPool(const TilePool& pools, const Tessel::Core::ObjectPool* pool) {
  return pool == pools.honeyPool.Get() || pool == pools.icePool.Get() || pool == pools.syrup1Pool.Get() ||
         pool == pools.syrup2Pool.Get();
}

// The vector is the caller's scratch buffer: it is cleared here rather than made anew, so its
// storage serves one win after another.
void MoveRenderersToReelLayer(SceneObject& effect, std::vector<engine::SortedRenderer*>& renderers) {
  renderers.clear();
  effect.GetComponentsInChildren<engine::SortedRenderer>(renderers, true);
  // Left there when the effect goes back to its pool: an effect drawn above the
  // board's tiles is what the board wants of it too.
  for (engine::SortedRenderer* r : renderers) r->sortingLayerName = std::string(kReelSortingLayer);
}

}  // namespace

void SlotMachineSlot::Awake() { EnsureReelSortingLayer(); }

// Only orphans the pending callbacks. Tiles still on the reel are not given back here; that takes
// a Reset while the pools are alive.
void SlotMachineSlot::OnDestroy() {
  // The pools may already be going with the scene; only live tiles are touched.
  ++generation_;
}

// ---------------------------------------------------------------------------
// Init and Reset
// ---------------------------------------------------------------------------

void SlotMachineSlot::Init(engine::Ref<TilePool> pool, std::vector<LevelTileRef> possible,
                           const std::vector<LevelTileRef>& initialTiles) {
  // Normally Reset ran just before; this only catches a rebuild without it.
  Reset();
  // Replaced only after Reset, which still needs the old entries to find their tiles. ReturnTile
  // asks each object for its own pool, so a change of tilePool does not send old tiles to the
  // wrong place.
  tilePool = std::move(pool);
  possibleTiles = std::move(possible);
  slotTileDatas_.clear();
  initialized_ = false;
  const int count = static_cast<int>(initialTiles.size());
  if (count == 0) {
    engine::LogError("SlotMachineSlot " + Object().Name() + ": Init without tiles; the reel stays empty");
    return;
  }
  // Three tiles give h = 1 and the indices -1, 0, 1. The rounding down means four tiles also give
  // h = 1, and so three entries.
  const int h = (count - 1) / 2;
  for (int i = -h; i <= h; ++i) {
    auto entry = std::make_shared<SlotTileData>();
    entry->Slot = this;
    entry->Index = i;
    entry->Position = {0.0f, yPositionOffset * static_cast<float>(i)};
    // Adding count keeps the remainder from going negative. With three tiles, Index -1 takes
    // element 2, Index 0 element 0 and Index 1 element 1, so the list starts at the middle row.
    entry->LevelTile = initialTiles[static_cast<std::size_t>((i + count) % count)];
    if (entry->LevelTile) {
      if (Tile* tile = CreateTileFromLevel(*entry->LevelTile)) {
        tile->Object().SetLocalPosition(entry->Position);
        entry->CurrentTile = tile;
      }
    }
    // Added even when no tile could be made, so the number of entries, which Spin compares with
    // its results, does not depend on the pools.
    slotTileDatas_.push_back(std::move(entry));
  }
  initialized_ = true;
}

void SlotMachineSlot::Reset() {
  // Raised before any tile goes back, so a SettleSpin or FinishWin still waiting finds a different
  // number and leaves the entries alone.
  ++generation_;
  win_ = {};
  // A running spin lists the entries' tiles at the front of strip_, and a running win lists the
  // first entry's tile in winTiles_. ReturnAll passes over those, and the loop below returns them,
  // so each goes back once.
  ReturnAll(strip_);
  ReturnAll(winTiles_);
  for (const SlotTileDataRef& entry : slotTileDatas_) {
    if (Tile* tile = entry->CurrentTile.Get()) ReturnTile(tile);
    entry->CurrentTile = nullptr;
  }
}

void SlotMachineSlot::GiveReelForm(SceneObject& object, BoosterType type) {
  // Only reels use the booster pictures: they take this form once and keep it.
  if (object.GetComponent<SlotMachine::Tiles::BoosterTile>() != nullptr) return;
  object.SetTag(kTileTag);
  object.AddComponent<engine::BoxCollider2D>()->size = {1.0f, 1.0f};
  object.AddComponent<engine::Animator>()->controller = candyController;
  object.AddComponent<SlotMachine::Tiles::BoosterTile>()->BoosterType = type;
  // An object that is already active stays as it is; an inactive one, such as an instance waiting
  // in its pool, ends inactive again.
  if (!object.ActiveSelf()) {
    // Switched on once, as a spin will: the animator sets up its state now.
    object.SetActive(true);
    object.SetActive(false);
  }
}

void SlotMachineSlot::ReturnAll(std::vector<engine::Ref<Tile>>& tiles) {
  std::vector<engine::Ref<Tile>> taken;
  // The list is emptied before any tile is returned, so a hook called from ReturnTile does not
  // find it half processed.
  taken.swap(tiles);
  for (const auto& ref : taken) {
    Tile* tile = ref.Get();
    if (tile == nullptr) continue;
    // The entries may hold the same tile (a settled strip's last rows).
    bool held = false;
    for (const SlotTileDataRef& entry : slotTileDatas_) held = held || entry->CurrentTile.Get() == tile;
    if (!held) ReturnTile(tile);
  }
}

// ---------------------------------------------------------------------------
// Tiles
// ---------------------------------------------------------------------------

Tile* SlotMachineSlot::CreateTileFromLevel(const LevelTile& levelTile) {
  TilePool* pools = tilePool.Get();
  if (pools == nullptr) {
    engine::LogError("SlotMachineSlot " + Object().Name() + ": no tile pool");
    return nullptr;
  }
  SceneObject* object = nullptr;
  Tile* tile = nullptr;
  if (const auto* candy = dynamic_cast<const CandyTile*>(&levelTile)) {
    // CreateRandomTile runs PrepareForReel itself. Falling through to the end of this method would
    // call the creation hook twice for one tile.
    if (candy->type == CandyType::RandomCandy) return CreateRandomTile();
    // The cast holds only while CandyType and CandyColor give the same number to the same colour.
    if (auto* pool = pools->GetCandyPool(static_cast<CandyColor>(candy->type))) object = pool->GetObject();
  } else if (const auto* special = dynamic_cast<const SpecialCandyTile*>(&levelTile)) {
    if (auto* pool = pools->GetSpecialCandyPool(special->type)) object = pool->GetObject();
  } else if (const auto* block = dynamic_cast<const SpecialBlockTile*>(&levelTile)) {
    if (auto* pool = pools->GetSpecialBlockPool(block->type)) object = pool->GetObject();
    // Unlike an element, a block keeps its animator when it goes back to the pool, so a reused one
    // must not get a second.
    if (object != nullptr && object->GetComponent<engine::Animator>() == nullptr) {
      object->AddComponent<engine::Animator>()->controller = candyController;
    }
  } else if (const auto* collectable = dynamic_cast<const CollectableTile*>(&levelTile)) {
    if (auto* pool = pools->GetCollectablePool(collectable->type)) object = pool->GetObject();
  } else if (const auto* booster = dynamic_cast<const SlotMachine::Tiles::BoosterLevelTile*>(&levelTile)) {
    if (auto* pool = pools->GetBoosterPool(booster->BoosterType)) object = pool->GetObject();
    if (object != nullptr) GiveReelForm(*object, booster->BoosterType);
  } else if (dynamic_cast<const HoleTile*>(&levelTile) == nullptr) {
    object = TakeElementObject(ElementPool(*pools, levelTile.elementType));
    if (object != nullptr) {
      // Added on each draw because ReturnTile destroys all three components. The new component is
      // also kept as the tile, which spares the lookup below.
      auto* element = object->AddComponent<SlotMachine::Tiles::ElementTile>();
      element->elementType = levelTile.elementType;
      object->AddComponent<engine::Animator>()->controller = candyController;
      object->AddComponent<engine::BoxCollider2D>()->size = {kElementColliderSize, kElementColliderSize};
      object->SetTag(kTileTag);
      tile = element;
    }
  }
  if (object == nullptr) return nullptr;
  if (tile == nullptr) tile = object->GetComponent<Tile>();
  // The object has already left its pool, so it is handed back here, or at least switched off,
  // rather than left visible with nobody holding it.
  if (tile == nullptr) {
    engine::LogError("SlotMachineSlot: pooled object " + object->Name() + " carries no tile");
    if (auto* pooled = object->GetComponent<Tessel::Core::PooledObject>(); pooled && pooled->pool) {
      pooled->pool->ReturnObject(object);
    } else {
      object->SetActive(false);
    }
    return nullptr;
  }
  return PrepareForReel(tile);
}

Tile* SlotMachineSlot::CreateRandomTile() {
  TilePool* pools = tilePool.Get();
  if (pools == nullptr) return nullptr;
  // The upper end is exclusive, as in RandomPossibleTile, so the last colour is not drawn.
  const auto color = static_cast<CandyColor>(engine::Random::Range(0, kEnumCount<CandyColor> - 1));
  Tessel::Core::ObjectPool* pool = pools->GetCandyPool(color);
  SceneObject* object = pool != nullptr ? pool->GetObject() : nullptr;
  Tile* tile = object != nullptr ? object->GetComponent<Tile>() : nullptr;
  return tile != nullptr ? PrepareForReel(tile) : nullptr;
}

Tile* SlotMachineSlot::PrepareForReel(Tile* tile) {
  SceneObject& object = tile->Object();
  if (engine::SpriteRenderer* sprite = tile->CachedSpriteRenderer()) {
    sprite->maskInteraction = engine::SpriteMaskInteraction::VisibleInsideMask;
    sprite->sortingLayerName = std::string(kReelSortingLayer);
  }
  if (engine::Animator* animator = tile->CachedAnimator()) animator->SetEnabled(false);
  object.SetParent(&Object(), false);
  // Scale and rotation are not restored on return: a tile that burst in a win comes back from the
  // pool at scale 1.2, and this undoes it.
  object.SetLocalScale(1.0f);
  object.SetLocalRotation(0.0f);
  // Runs last, so the hook may override anything set above. The position is not final yet: Init,
  // Spin and PlayWinAnimation set it after this returns.
  if (createTileExtraHandling_) createTileExtraHandling_(tile);
  return tile;
}

void SlotMachineSlot::ReturnTile(Tile* tile) {
  if (tile == nullptr) return;
  if (returnTileExtraHandling_) returnTileExtraHandling_(tile);
  SceneObject& object = tile->Object();
  // A tween left running would go on moving the object after the pool had lent it to someone else.
  engine::Tweens::KillTarget(&object);
  auto* element = dynamic_cast<SlotMachine::Tiles::ElementTile*>(tile);
  // An element's animator goes below; enabling it first would queue it for a
  // start it never gets.
  if (engine::Animator* animator = tile->CachedAnimator(); animator != nullptr && element == nullptr) {
    animator->SetEnabled(true);
  }
  if (engine::SpriteRenderer* sprite = tile->CachedSpriteRenderer()) {
    sprite->maskInteraction = engine::SpriteMaskInteraction::None;
    sprite->sortingLayerName = "Default";
  }
  auto* pooled = object.GetComponent<Tessel::Core::PooledObject>();
  // The pool is held by a checked reference and may be gone; the object is then only switched off.
  Tessel::Core::ObjectPool* pool = pooled != nullptr ? pooled->pool.Get() : nullptr;
  if (pool != nullptr) {
    object.SetParent(&pool->Object(), false);
    pool->ReturnObject(&object);
  } else {
    object.SetActive(false);
  }
  // Destroy takes effect at the end of the frame, so until then the object lies in its pool with
  // these components still on it. TakeElementObject looks out for exactly that.
  if (element != nullptr) {
    // Back to the board's form of the layer: no tag, no collider, no animator.
    object.SetTag("Untagged");
    engine::World& world = object.GetWorld();
    if (auto* collider = object.GetComponent<engine::BoxCollider2D>()) world.Destroy(collider);
    if (auto* animator = object.GetComponent<engine::Animator>()) world.Destroy(animator);
    world.Destroy(element);
  }
}

// The place of the top row. New tiles are stacked from one step above it, and the last result tile
// comes to rest on it.
Vec2 SlotMachineSlot::StackBase() const {
  if (topPositionOverride_) return *topPositionOverride_;
  return slotTileDatas_.empty() ? Vec2{} : slotTileDatas_.back()->Position;
}

// Needs a non-empty possibleTiles, which Spin and PlayWinAnimation check first. Both dereference
// the result, so the list may not hold null pointers.
const LevelTileRef& SlotMachineSlot::RandomPossibleTile() const {
  return possibleTiles[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(possibleTiles.size())))];
}

// ---------------------------------------------------------------------------
// Spin
// ---------------------------------------------------------------------------

void SlotMachineSlot::Spin(float spinTime, const std::vector<LevelTileRef>& resultTiles) {
  const std::size_t n = slotTileDatas_.size();
  // SettleSpin pairs results and entries one to one, hence the equal length. A single null result
  // is accepted and leaves its row blank.
  if (!initialized_ || possibleTiles.empty() || resultTiles.size() != n) {
    engine::LogError("SlotMachineSlot " + Object().Name() + ": cannot spin (reel not set up, or " +
                     std::to_string(resultTiles.size()) + " result tiles for " + std::to_string(n) + " rows)");
    return;
  }
  // strip_ has to be empty here, because the code below appends to it and SettleSpin counts from
  // its end.
  if (IsBusy()) {
    engine::LogWarning("SlotMachineSlot " + Object().Name() + ": spin refused while the reel is moving");
    return;
  }
  // At least 1: with P = 1 there are no placeholders and the results sit directly above the
  // current rows.
  const int P = std::max(spinPlaceholderTilesCount, 1);
  const float d = yPositionOffset;
  const Vec2 base = StackBase();

  // Strip order from the bottom up: n current tiles, P - 1 placeholders, n results. With n = 3 and
  // P = 100 that is 105 slots.
  strip_.reserve(n + static_cast<std::size_t>(P - 1) + n);
  for (const SlotTileDataRef& entry : slotTileDatas_) strip_.push_back(entry->CurrentTile);
  for (int k = 1; k <= P - 1; ++k) {
    Tile* tile = CreateTileFromLevel(*RandomPossibleTile());
    if (tile != nullptr) tile->Object().SetLocalPosition(base + Vec2{0.0f, d * static_cast<float>(k)});
    // Null is stored too, as SettleSpin finds the results by their place in the strip.
    strip_.push_back(tile);
  }
  for (std::size_t k = 0; k < n; ++k) {
    Tile* tile = resultTiles[k] ? CreateTileFromLevel(*resultTiles[k]) : nullptr;
    if (tile != nullptr) tile->Object().SetLocalPosition(base + Vec2{0.0f, d * static_cast<float>(k + P)});
    strip_.push_back(tile);
  }

  // Brings the last result down onto the base. With n = 3, P = 100, d = 1 and the base at y = 1,
  // travel is 102: result 2 goes from 103 to 1 and result 0 from 101 to -1.
  const float travel = d * static_cast<float>(P + static_cast<int>(n) - 1);
  for (const auto& ref : strip_) {
    Tile* tile = ref.Get();
    if (tile == nullptr) continue;
    SceneObject* object = &tile->Object();
    const Vec2 target{object->LocalPosition().x, object->LocalPosition().y - travel};
    // The callback holds a handle instead of the pointer, since the object may be destroyed before
    // the move ends.
    engine::ObjectHandle handle = object->Handle();
    engine::Tweens::LocalMoveY(object, target.y, spinTime)
        .SetEase(engine::Ease::InOutCubic)
        .OnComplete([handle, target] {
          if (SceneObject* o = handle.Get()) o->SetLocalPosition(target);
        });
  }
  PlaySpinSound(spinTime);

  spinResults_.assign(resultTiles.begin(), resultTiles.end());
  engine::Ref<SlotMachineSlot> self(this);
  const unsigned generation = generation_;
  // Lasts as long as the moves started above, so the entries change over when the strip comes to
  // rest.
  engine::Tweens::Delay(spinTime, [self, generation] {
    if (SlotMachineSlot* slot = self.Get()) slot->SettleSpin(generation);
  });
}

void SlotMachineSlot::SettleSpin(unsigned generation) {
  if (generation != generation_) return;
  // Taking the tiles out of strip_ first means the reel no longer counts as busy for the strip
  // when the return hooks run below.
  std::vector<engine::Ref<Tile>>& strip = settling_;
  strip.clear();
  strip.swap(strip_);
  const std::size_t n = slotTileDatas_.size();
  const std::size_t length = strip.size();
  // Returns all but the last n: with 105 slots and n = 3, slots 0 to 101, which are the 3 old rows
  // and 99 placeholders.
  for (std::size_t i = 0; i + n < length; ++i) {
    if (Tile* tile = strip[i].Get()) ReturnTile(tile);
  }
  for (std::size_t j = 0; j < n && j < spinResults_.size(); ++j) {
    // Tiles and level tiles are both read backwards, so they stay matched: with n = 3, entry 0
    // gets slot 104 and result 2, the top row.
    slotTileDatas_[j]->CurrentTile = strip[length - 1 - j];
    slotTileDatas_[j]->LevelTile = spinResults_[n - 1 - j];
  }
  spinResults_.clear();
  // The next spin builds its strip in this buffer.
  strip.clear();
  // Skipped when strip_ has been filled in the meantime, so that tiles already put there are not
  // swapped away.
  if (strip_.empty()) strip_.swap(strip);
}

// The pitch climbs from x to y in the first half of the spin and falls back in the second, then
// the loop stops. A spin of 2 seconds gives 1 second each way.
void SlotMachineSlot::PlaySpinSound(float spinTime) {
  engine::AudioSource* source = rotateAudioSource.Get();
  if (source == nullptr || !Tessel::Core::SoundManager::IsSoundEnabled()) return;
  source->SetLoop(true);
  source->SetPitch(rotateAudioSourcePitch.x);
  source->Play();
  engine::Ref<engine::AudioSource> ref(source);
  const float low = rotateAudioSourcePitch.x;
  const float high = rotateAudioSourcePitch.y;
  // The tweens may outlive the audio source, so each access checks the reference; 1.0 merely
  // stands in when it is gone.
  auto getter = [ref] { return ref ? ref->Pitch() : 1.0f; };
  auto setter = [ref](float v) {
    if (ref) ref->SetPitch(v);
  };
  const engine::ObjectHandle owner = source->ObjectRef();
  auto sequence = engine::Tweens::Sequence();
  sequence.Append(engine::Tweens::Float(owner, getter, setter, high, spinTime * 0.5f).SetEase(engine::Ease::InCubic));
  sequence.Append(engine::Tweens::Float(owner, getter, setter, low, spinTime * 0.5f).SetEase(engine::Ease::OutCubic));
  sequence.AppendCallback([ref] {
    if (ref) ref->Stop();
  });
}

// ---------------------------------------------------------------------------
// Win animation
// ---------------------------------------------------------------------------

void SlotMachineSlot::PlayWinAnimation(float spinTime, FxPool* fxPool) {
  // Expects a reel at rest after a spin, since it takes the entries' tiles as the rows now
  // showing.
  if (!initialized_ || slotTileDatas_.empty() || possibleTiles.empty()) return;
  SlotTileDataRef win;
  for (const SlotTileDataRef& entry : slotTileDatas_) {
    if (entry->Index == 0) {
      win = entry;
      break;
    }
  }
  Tile* winTile = win ? win->CurrentTile.Get() : nullptr;
  if (winTile == nullptr) return;
  // After a spin the front entry, with Index -1, holds the top tile, which is the one that falls
  // into the middle.
  const SlotTileDataRef first = slotTileDatas_.front();
  const float d = yPositionOffset;

  LevelTileRef newLevelTile = RandomPossibleTile();
  Tile* newTile = CreateTileFromLevel(*newLevelTile);
  // One step above the top row, so the new tile falls by the same d as the tile below it. With d =
  // 1 and three rows it drops from 2 to 1 while the top tile drops from 1 to 0.
  const Vec2 top = (topPositionOverride_ ? *topPositionOverride_ : slotTileDatas_.back()->Position) + Vec2{0.0f, d};
  if (newTile != nullptr) newTile->Object().SetLocalPosition(top);
  winTiles_.clear();
  // The order matters: FinishWin reads slot 0 as the dropped tile and slot 1 as the new one. A
  // non-empty list also marks the reel as busy.
  winTiles_.push_back(first->CurrentTile);
  winTiles_.push_back(newTile);
  // The callbacks find the rest here: a capture this big would go to the heap.
  win_ = {engine::Ref<FxPool>(fxPool), engine::Ref<Tile>(winTile), win, first, std::move(newLevelTile), spinTime};

  engine::Ref<SlotMachineSlot> self(this);
  const unsigned generation = generation_;
  // The swelling takes 0.2 seconds, then the burst starts and the tiles fall after another 0.4.
  // With spinTime 0.5 the fall runs from 0.6 to 1.1 seconds after the call.
  engine::Tweens::Scale(&winTile->Object(), 1.2f, 0.2f).OnComplete([self, generation] {
    SlotMachineSlot* slot = self.Get();
    if (slot == nullptr || generation != slot->generation_) return;
    Tile* bursting = slot->win_.bursting.Get();
    if (bursting == nullptr) return;
    const float spinTime = slot->win_.spinTime;
    const float d = slot->yPositionOffset;
    // Enabling the animator enters its default state, which is what "Reset"
    // asks for; a pending "Reset" trigger would cut the "Kill" short.
    if (engine::Animator* animator = bursting->CachedAnimator()) {
      animator->SetEnabled(true);
      animator->SetTrigger("Kill");
    }
    SceneObject* effect = bursting->ShowExplosionFx(slot->win_.fx.Get());
    if (effect != nullptr) MoveRenderersToReelLayer(*effect, slot->renderers_);
    PlayNamedSound("WinStarPop");
    if (slot->explosionExtraHandling_ && effect != nullptr) slot->explosionExtraHandling_(effect);
    for (const auto& ref : slot->winTiles_) {
      Tile* tile = ref.Get();
      if (tile == nullptr) continue;
      SceneObject* object = &tile->Object();
      const Vec2 target{object->LocalPosition().x, object->LocalPosition().y - d};
      const engine::ObjectHandle handle = object->Handle();
      engine::Tweens::LocalMoveY(object, target.y, spinTime)
          .SetDelay(0.4f)
          .SetEase(engine::Ease::InOutCubic)
          .OnComplete([handle, target] {
            if (SceneObject* o = handle.Get()) o->SetLocalPosition(target);
          });
    }
    engine::AudioSource* source = slot->rotateAudioSource.Get();
    if (source != nullptr && Tessel::Core::SoundManager::IsSoundEnabled()) {
      source->SetLoop(false);
      source->SetPitch(1.0f);
      engine::Ref<engine::AudioSource> sourceRef(source);
      // Plays once, 0.1 seconds before the falling tiles come to rest.
      engine::Tweens::Delay(spinTime + 0.3f, [sourceRef] {
        if (sourceRef) sourceRef->Play();
      });
    }
    // The sum of the move's delay and its duration, so the entries are rewritten when the tiles
    // have landed.
    engine::Tweens::Delay(spinTime + 0.4f, [self, generation] {
      if (SlotMachineSlot* s = self.Get()) s->FinishWin(generation);
    });
  });
}

void SlotMachineSlot::FinishWin(unsigned generation) {
  if (generation != generation_) return;
  // The win's state is moved out and cleared before ReturnTile runs its hook, which therefore sees
  // a reel with no win in flight.
  WinInFlight done = std::move(win_);
  win_ = {};
  const engine::Ref<Tile> dropped = winTiles_.size() > 0 ? winTiles_[0] : engine::Ref<Tile>();
  const engine::Ref<Tile> added = winTiles_.size() > 1 ? winTiles_[1] : engine::Ref<Tile>();
  winTiles_.clear();  // keeps its buffer for the next win
  if (!done.win || !done.first) return;
  // Must come before the entry is overwritten, since the entry is what still leads to the burst
  // tile.
  if (Tile* burst = done.win->CurrentTile.Get()) ReturnTile(burst);
  // Copied before the first entry gets its new level tile; the middle row takes over both the
  // fallen tile and what it stands for.
  const LevelTileRef firstLevelTile = done.first->LevelTile;
  done.win->CurrentTile = dropped;
  done.win->LevelTile = firstLevelTile;
  done.first->CurrentTile = added;
  done.first->LevelTile = std::move(done.newLevelTile);
}

int BinomialBound(int n, double p, double risk) {
  if (n <= 0 || p <= 0.0) return 0;
  if (p >= 1.0) return n;
  // The probabilities of k = 0 .. n in turn, in logs so a long strip does not underflow.
  const double odds = std::log(p / (1.0 - p));
  // The log of P(X = 0), which is (1 - p) to the power n; log1p keeps it accurate for a small p.
  double logPmf = static_cast<double>(n) * std::log1p(-p);
  double below = 0.0;
  for (int k = 0; k < n; ++k) {
    below += std::exp(logPmf);
    // below is now P(X <= k), so this tests P(X > k). For n = 2, p = 0.5 and risk 0.3, k = 0
    // leaves 0.75 and k = 1 leaves 0.25, so the result is 1.
    if (1.0 - below <= risk) return k;
    // Steps from P(X = k) to P(X = k + 1) by the factor (n - k) / (k + 1) times p / (1 - p), as a
    // sum of logs.
    logPmf += std::log(static_cast<double>(n - k) / static_cast<double>(k + 1)) + odds;
  }
  return n;
}

void ReserveReelPools(const void* holder, const TilePool& pools, const std::vector<LevelTileRef>& possible,
                      const std::vector<SlotMachineSlot*>& reels, int rows) {
  if (possible.empty() || reels.empty()) return;
  std::vector<std::pair<Tessel::Core::ObjectPool*, double>> shares;
  for (const LevelTileRef& tile : possible) {
    if (tile) PoolsOf(pools, *tile, shares);
  }
  int placeholders = 0;
  // Reels share the pools, so their placeholders count as one series of draws: three reels with P
  // = 100 make 297.
  for (const SlotMachineSlot* reel : reels) placeholders += std::max(reel->spinPlaceholderTilesCount, 1) - 1;
  // Three reels of three rows give 18. This covers a win as well, when a reel holds only its rows
  // and one new tile.
  const int entriesAndResults = 2 * std::max(rows, 0) * static_cast<int>(reels.size());
  // Well above the rounding error of a double near 1, so the comparison in BinomialBound stays
  // meaningful.
  constexpr double kRisk = 1e-11;
  std::vector<Tessel::Core::ObjectPool*> done;
  for (const auto& [pool, unused] : shares) {
    // A pool shows up once for each possible tile that draws from it, but is reserved only once,
    // with its shares added up.
    if (pool == nullptr || std::find(done.begin(), done.end(), pool) != done.end()) continue;
    done.push_back(pool);
    double share = 0.0;
    for (const auto& [other, part] : shares) {
      if (other == pool) share += part;
    }
    // Dividing by the size of the list gives the chance per draw. If a candy is listed twice among
    // four tiles and a random candy adds 0.2, its chance is 2.2 / 4 = 0.55.
    const int drawn = BinomialBound(placeholders, share / static_cast<double>(possible.size()), kRisk);
    // An element layer's pool also lends the ones set aside while they are taken.
    const int aside = IsElementPool(pools, pool) ? static_cast<int>(kElementsSetAside) : 0;
    pool->Reserve(holder, entriesAndResults + drawn + aside);
  }
  // Runs after the reservations so that instances made by them are included. The first reel's
  // candyController goes to every booster equipped here, whichever reel shows it later.
  for (int b = 0; b < kEnumCount<BoosterType>; ++b) {
    const auto type = static_cast<BoosterType>(b);
    Tessel::Core::ObjectPool* pool = pools.GetBoosterPool(type);
    if (pool == nullptr || std::find(done.begin(), done.end(), pool) == done.end()) continue;
    for (engine::ObjectHandle handle : pool->instances) {
      if (SceneObject* object = handle.Get()) reels.front()->GiveReelForm(*object, type);
    }
  }
}

}  // namespace SlotMachine::Configuration
