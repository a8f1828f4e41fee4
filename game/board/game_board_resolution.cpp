// GameBoard: resolving matches. Merging the detectors' matches, exploding their
// tiles with the patterns they take along, element layers and blocks, the new
// special candy, collectables, spins and chocolate.
#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/random.h"
#include "engine/core/tween.h"
#include "engine/render/sprite_renderer.h"
#include "engine/storage/prefs.h"
#include "game/board/board_feedback.h"
#include "game/board/board_scratch.h"
#include "game/board/game_board.h"
#include "game/board/list_shuffle.h"
#include "game/board/move_rules.h"
#include "game/board/tile.h"
#include "game/board/tile_pool.h"
#include "game/core/game_configuration.h"
#include "game/core/pref_keys.h"
#include "game/core/puzzle_match_manager.h"
#include "game/core/spins_system.h"

namespace Tessel::Game::Common {
namespace {

bool HasStripedOrWrapped(const Match& match) {
  return std::any_of(match.tiles.begin(), match.tiles.end(), [](const engine::SceneObject* t) {
    return t != nullptr && (t->GetComponent<StripedCandy>() != nullptr || t->GetComponent<WrappedCandy>() != nullptr);
  });
}

bool Contains(const Match& match, engine::ObjectHandle tile) {
  return std::any_of(match.tiles.begin(), match.tiles.end(),
                     [tile](const engine::SceneObject* t) { return t != nullptr && t->Handle() == tile; });
}

}  // namespace

// Takes an object out of play: it goes back to the pool it came from, or is merely switched off
// when it has none. Null is accepted, so callers can pass an empty cell or a missing picture as it
// is. The caller still has to clear the cell or layer that refers to the object.
void GameBoard::ReturnToPool(engine::SceneObject* object) {
  if (object == nullptr) return;
  // A movement still running would carry the object (and its cell count) into
  // its next use.
  engine::Tweens::KillTarget(object);
  auto* pooled = object->GetComponent<Core::PooledObject>();
  if (Core::ObjectPool* pool = pooled != nullptr ? pooled->pool.Get() : nullptr) {
    pool->ReturnObject(object);
  } else {
    object->SetActive(false);
  }
}

// Scans the whole grid through its handles, so a chocolate counts only as long as its cell still
// refers to it.
bool GameBoard::HasChocolate() const {
  return std::any_of(tiles.begin(), tiles.end(), [](engine::ObjectHandle h) {
    const engine::SceneObject* t = h.Get();
    return t != nullptr && t->GetComponent<Chocolate>() != nullptr;
  });
}

// --- matches ---------------------------------------------------------------------

bool GameBoard::HandleMatches(bool isPlayerMatch) {
  // Runs one pass: detect, merge, explode, perhaps leave one special candy, then start gravity.
  // False means that nothing matched; tiles, cascade count and gravity are then left as they were.
  ScratchBorrow<MatchScratch> scratch(matchScratch_, matchScratchBusy_);
  scratch->grid.Refresh(*this);
  Rules::MatchSet& found = scratch->found;
  tShapedMatchDetector->DetectMatches(scratch->grid, found.t);
  lShapedMatchDetector->DetectMatches(scratch->grid, found.l);
  horizontalMatchDetector->DetectMatches(scratch->grid, found.h);
  verticalMatchDetector->DetectMatches(scratch->grid, found.v);
  // The tiles on the rules' cells now: the explosions below change the grid.
  for (MatchList* list : {&found.t, &found.l, &found.h, &found.v}) {
    for (Match& match : *list) FillTiles(match);
  }
  Rules::MergeMatches(found);
  // This refers into the borrowed scratch, so the borrow has to last until the loop over the
  // matches is done.
  const std::vector<const Match*>& matches = found.merged;
  if (matches.empty()) return false;

  bool combo = false;
  bool create = true;
  for (const Match* each : matches) {
    const Match& match = *each;
    if (match.tiles.empty()) continue;
    engine::SceneObject* picked =
        match.tiles[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(match.tiles.size())))];
    // Index and colour are read before the explosions, which empty the tile's cell and would leave
    // IndexOfTile nothing to find.
    const int pickedIndex = IndexOfTile(picked);
    const Candy* pickedCandy = picked != nullptr ? picked->GetComponent<Candy>() : nullptr;
    // Blue is only a stand-by for a picked tile that is no candy and so has no colour.
    const CandyColor pickedColor = pickedCandy != nullptr ? pickedCandy->color : CandyColor::Blue;

    // Once set, combo holds for the rest of the pass: later matches also spare the blocks beside
    // them and yield no special candy, and gravity waits half a second.
    if (HasStripedOrWrapped(match)) combo = true;
    for (engine::SceneObject* tile : match.tiles) ExplodeTile(tile, combo);

    if (create && !combo && match.tiles.size() >= 4) {
      // The first match of four or more decides, whether or not a candy comes of it.
      create = false;
      CreateSpecialCandy(match, isPlayerMatch, picked, pickedIndex, pickedColor);
    }
  }

  if (isPlayerMatch) {
    // A player's match starts the count of cascades afresh; the passes that follow it raise the
    // count.
    consecutiveCascades = 0;
  } else {
    UI::ComplimentType praise{};
    // The count is passed before it goes up, so the first cascade after a player's match asks with
    // 0 and the second with 1.
    if (Rules::ComplimentForCascade(consecutiveCascades++, praise)) ComplimentEarned.Raise(praise);
  }
  StartTask(ApplyGravityAsync(combo ? 0.5 : 0.0));
  return true;
}

// Gathers what the rules need to choose a cell and colour, then puts the new candy there. It runs
// after the match has exploded, so the picked tile's old index and colour come in as arguments.
void GameBoard::CreateSpecialCandy(const Match& match, bool isPlayerMatch, engine::SceneObject* picked, int pickedIndex,
                                   CandyColor pickedColor) {
  Rules::SpecialCandyPlace place;
  place.isPlayerMatch = isPlayerMatch;
  // In a cascade both flags stay false, so tiles remembered from an earlier swap do not count as
  // part of the match.
  place.holdsDragged = isPlayerMatch && Contains(match, lastSelectedTile);
  place.holdsOther = isPlayerMatch && Contains(match, lastOtherSelectedTile);
  place.draggedX = lastSelectedTileX;
  place.draggedY = lastSelectedTileY;
  place.draggedColor = lastSelectedCandyColor;
  place.otherX = lastOtherSelectedTileX;
  place.otherY = lastOtherSelectedTileY;
  place.otherColor = lastOtherSelectedCandyColor;
  // An index of -1 tells the rules that no tile was picked.
  place.pickedIndex = picked != nullptr ? pickedIndex : -1;
  place.pickedColor = pickedColor;
  int x = 0;
  int y = 0;
  CandyColor color = CandyColor::Blue;
  // The call fills x, y and color. When it finds no place, the match leaves no special candy
  // behind.
  if (!Rules::PlaceSpecialCandy(place, Width(), x, y, color)) return;
  if (!IsInside(x, y)) return;
  // The cell's tile exploded with the match; anything else there goes back first.
  ReturnToPool(GetTile(x, y));

  switch (Rules::SpecialCandyFor(match, swapDirection == SwapDirection::Vertical)) {
    case Rules::SpecialCandyKind::ColorBomb: CreateColorBomb(x, y); break;
    case Rules::SpecialCandyKind::Wrapped: CreateWrappedTile(x, y, color); break;
    case Rules::SpecialCandyKind::StripedVertical: CreateVerticalStripedTile(x, y, color); break;
    case Rules::SpecialCandyKind::StripedHorizontal: CreateHorizontalStripedTile(x, y, color); break;
    case Rules::SpecialCandyKind::None: break;
  }
}

// --- explosions ------------------------------------------------------------------

void GameBoard::ExplodeTile(engine::SceneObject* tile, bool didAnySpecialCandyExplode) {
  // Explodes a tile with all that its pattern takes along. The set is collected in full before the
  // first cell is emptied, so the patterns read the board as it stood before this explosion.
  ScratchBorrow<std::vector<engine::SceneObject*>> borrowed(explodedScratch_, explodedScratchBusy_);
  std::vector<engine::SceneObject*>& exploded = *borrowed;
  exploded.clear();
  ExplodeTileRecursive(tile, exploded);
  int sum = 0;
  for (engine::SceneObject* object : exploded) {
    const int index = IndexOfTile(object);
    // A listed tile that has already left the grid has no index and is not scored or credited a
    // second time.
    if (index >= 0) {
      // The Tile needs no null check, because ExplodeTileRecursive lists only objects that have
      // one.
      Tile* t = object->GetComponent<Tile>();
      t->ShowExplosionFx(fxPool.Get());
      t->UpdateGameState(gameState);
      if (gameConfig) sum += gameConfig->GetTileScore(*t);
      // Both calls find their cells through the tile's x and y, so they come before the object
      // returns to its pool, where it can be taken again for another cell.
      DestroyElements(*t);
      DestroySpecialBlocks(*t, didAnySpecialCandyExplode);
      ReturnToPool(object);
      tiles[static_cast<std::size_t>(index)] = {};
    }
    PlayBoardSound("CandyMatch");
  }
  // The tiles' scores go in as one sum; element layers and blocks have added theirs on the way.
  UpdateScore(sum);
  if (GameUiLink* ui = gameUi.Get()) ui->UpdateGoals(gameState);
}

// Walks depth first: it lists the tile, then follows the destructable tiles that its component
// takes along, so a tile with a pattern of its own sets that off in turn.
void GameBoard::ExplodeTileRecursive(engine::SceneObject* tile, std::vector<engine::SceneObject*>& exploded) {
  Tile* component = tile != nullptr ? tile->GetComponent<Tile>() : nullptr;
  if (component == nullptr) return;
  // This level's part of the stack; deeper levels append after it and cut
  // their part off again before returning.
  const std::size_t first = takenStack_.size();
  component->ExplodeInto(takenStack_);
  const std::size_t last = takenStack_.size();
  // The tile is listed before the others are followed. Two tiles that take each other along would
  // otherwise recurse without end.
  exploded.push_back(tile);
  // Indices are used because deeper levels append to the same vector and may move its storage,
  // which would leave iterators dangling. The fixed end keeps their entries out of this loop.
  for (std::size_t i = first; i < last; ++i) {
    engine::SceneObject* other = takenStack_[i];
    if (other == nullptr) continue;
    const Tile* t = other->GetComponent<Tile>();
    if (t == nullptr || !t->destructable) continue;
    if (std::find(exploded.begin(), exploded.end(), other) != exploded.end()) continue;
    // The recursion lists it, so each tile is listed once.
    ExplodeTileRecursive(other, exploded);
  }
  takenStack_.resize(first);
}

// Removes a single tile without setting off its pattern and without touching the blocks beside it.
// Collectables, tiles that are not destructable and tiles outside the grid stay as they are.
void GameBoard::ExplodeTileNonRecursive(engine::SceneObject* tile) {
  if (tile == nullptr) return;
  Tile* t = tile->GetComponent<Tile>();
  if (t == nullptr || dynamic_cast<Collectable*>(t) != nullptr || !t->destructable) return;
  const int index = IndexOfTile(tile);
  if (index < 0) return;
  t->ShowExplosionFx(fxPool.Get());
  t->UpdateGameState(gameState);
  UpdateScore(gameConfig ? gameConfig->GetTileScore(*t) : 0);
  DestroyElements(*t);
  ReturnToPool(tile);
  tiles[static_cast<std::size_t>(index)] = {};
  // The scan comes after the cell is emptied, so removing the last chocolate is noticed in the
  // same call.
  if (!HasChocolate()) gameState.destroyedAllChocolates = true;
  if (GameUiLink* ui = gameUi.Get()) ui->UpdateGoals(gameState);
  PlayBoardSound("CandyMatch");
}

// --- element layers and blocks ---------------------------------------------------

void GameBoard::CreditElement(ElementType element, int index) {
  // Books one removed layer: it counts towards the goals, adds its score and shows its effect at
  // the cell. The picture and the level entry are the caller's business.
  gameState.AddElement(element);
  UpdateScore(gameConfig ? gameConfig->GetElementScore(element) : 0);
  if (FxPool* effects = fxPool.Get()) {
    ShowFx(effects->GetElementExplosion(element), CellPosition(index));
  }
}

// Takes one layer off the element under a tile. The level's entry holds the current state during
// play, so it has to change together with the picture handles: the next hit picks its list from
// the entry.
void GameBoard::DestroyElements(const Tile& tile) {
  LevelTile* entry = level ? level->TileAt(tile.x, tile.y) : nullptr;
  if (entry == nullptr) return;
  const int index = CellIndex(tile.x, tile.y);
  const auto i = static_cast<std::size_t>(index);
  // The rules say which layer goes and what is left: one explosion, one layer.
  const Rules::LayerHit hit = Rules::HitLayer(entry->elementType);
  // A single layer goes: its picture back to its pool, credited, heard.
  const auto takeLayer = [&](std::vector<engine::ObjectHandle>& layers, const char* sound) {
    ReturnToPool(layers[i].Get());
    entry->elementType = hit.left;
    layers[i] = {};
    CreditElement(hit.credited, index);
    PlayBoardSound(sound);
  };
  switch (hit.credited) {
    case ElementType::Honey: takeLayer(honeys, "Honey"); break;
    case ElementType::Syrup1: takeLayer(syrups1, "Syrup"); break;
    // The cell's picture moves from syrups2 to syrups1, where the next hit looks for it once the
    // entry has dropped by a layer.
    case ElementType::Syrup2: {
      engine::SceneObject* old = syrups2[i].Get();
      TilePool* pools = tilePool.Get();
      Core::ObjectPool* single = pools != nullptr ? pools->syrup1Pool.Get() : nullptr;
      engine::SceneObject* replacement = single != nullptr ? single->GetObject() : nullptr;
      if (replacement != nullptr) {
        // The new picture takes the old one's place, or the cell's own position when there was
        // none, and sorts at -1, behind sprites of order 0 and up.
        replacement->SetPosition(old != nullptr ? old->Position() : CellPosition(index));
        if (auto* sprite = replacement->GetComponent<engine::SpriteRenderer>()) sprite->sortingOrder = -1;
      }
      ReturnToPool(old);
      entry->elementType = hit.left;
      syrups2[i] = {};
      // If the pool gave nothing, the handle is null but the layer still counts; a later hit
      // passes that null to ReturnToPool, which ignores it.
      syrups1[i] = replacement != nullptr ? replacement->Handle() : engine::ObjectHandle{};
      CreditElement(ElementType::Syrup2, index);
      PlayBoardSound("Syrup");
      break;
    }
    case ElementType::Ice: takeLayer(ices, "Ice"); break;
    case ElementType::None: break;
  }
}

void GameBoard::DestroySpecialBlocks(const Tile& tile, bool didAnySpecialCandyExplode) {
  // With a special candy in the explosion, blocks beside the tile are spared; only those that the
  // pattern itself reaches are hit.
  if (didAnySpecialCandyExplode) return;
  const int x = tile.x;
  const int y = tile.y;
  DestroySpecialBlocksInternal(GetTile(x - 1, y));
  DestroySpecialBlocksInternal(GetTile(x + 1, y));
  DestroySpecialBlocksInternal(GetTile(x, y + 1));
  DestroySpecialBlocksInternal(GetTile(x, y - 1));
  // The tile itself comes last, since the exploded tile may be a block.
  DestroySpecialBlocksInternal(&const_cast<Tile&>(tile).Object());
  if (!HasChocolate()) gameState.destroyedAllChocolates = true;
}

// Credits and removes one block. Empty neighbours, ordinary tiles and blocks that are not
// destructable end it at once, so callers can pass the four neighbours unchecked.
void GameBoard::DestroySpecialBlocksInternal(engine::SceneObject* tile) {
  SpecialBlock* block = tile != nullptr ? tile->GetComponent<SpecialBlock>() : nullptr;
  if (block == nullptr || !block->destructable) return;
  const int index = IndexOfTile(tile);
  if (index >= 0) {
    gameState.AddSpecialBlock(block->type);
    UpdateScore(gameConfig ? gameConfig->GetTileScore(*block) : 0);
    if (FxPool* effects = fxPool.Get()) ShowFx(effects->GetSpecialBlockExplosion(block->type), tile->Position());
    ReturnToPool(tile);
    tiles[static_cast<std::size_t>(index)] = {};
  }
  if (block->type == SpecialBlockType::Chocolate) {
    // ExpandChocolate reads this flag and does not grow while it is set.
    explodedChocolate = true;
    PlayBoardSound("Chocolate");
  } else if (block->type == SpecialBlockType::Marshmallow) {
    PlayBoardSound("Marshmallow");
  }
}

// --- collectables, spins, chocolate ----------------------------------------------

bool GameBoard::CheckCollectables() {
  // Each column is searched from the bottom up, past empty cells and unbreakable blocks. The first
  // other tile decides: a collectable is taken, anything else ends the column. So a call takes at
  // most one collectable per column, and one resting on a candy stays.
  std::vector<engine::SceneObject*> taken;
  for (int x = 0; x < Width(); ++x) {
    for (int y = Height() - 1; y >= 0; --y) {
      engine::SceneObject* tile = GetTile(x, y);
      if (tile == nullptr) continue;
      const auto* block = tile->GetComponent<SpecialBlock>();
      if (block != nullptr && block->type == SpecialBlockType::Unbreakable) continue;
      if (tile->GetComponent<Collectable>() != nullptr) {
        // The cell is emptied at once, while the object lives on in the list; the loop below still
        // needs its type and position.
        SetTile(nullptr, x, y);
        taken.push_back(tile);
      }
      break;
    }
  }
  if (taken.empty()) return false;

  int spins = 0;
  for (engine::SceneObject* object : taken) {
    auto* collectable = object->GetComponent<Collectable>();
    gameState.AddCollectable(collectable->type);
    if (gameConfig) {
      spins += PaidSpins(*collectable);
      UpdateScore(gameConfig->GetTileScore(*collectable));
    }
    if (FxPool* effects = fxPool.Get()) ShowFx(effects->collectableExplosion.Get(), object->Position());
    PlayBoardSound("Collectable");
    (void)collectable->Explode();
    ReturnToPool(object);
  }
  // The spins of all the taken collectables are added in one go, so the highlight and the
  // compliment come once.
  AddSpinsWin(spins);
  if (GameUiLink* ui = gameUi.Get()) ui->UpdateGoals(gameState);
  return true;
}

// Gives the spins a collectable earns, less those still owed: with one unpaid cherry, a tile worth
// 3 spins pays 0 and settles the debt, and the next such tile pays its 3. Tiles worth no spins do
// not use up a debt.
int GameBoard::PaidSpins(const Tile& tile) {
  const int spins = gameConfig ? gameConfig->GetTileSpins(tile) : 0;
  if (spins > 0 && unpaidCherries_ > 0) {
    --unpaidCherries_;
    return 0;
  }
  return spins;
}

void GameBoard::AddSpinsWin(int spinsToAdd) {
  // Zero spins must stop here, or the compliment and the effects would play without a win.
  if (spinsToAdd <= 0) return;
  // The first level teaches the slot machine itself; it does not open on its own there.
  _slotMachineSpinAdded = !(level && level->id == 1);
  ComplimentEarned.Raise(UI::ComplimentType::ExtraSpin);
  if (engine::Animator* vfx = vfxSpinHighlight.Get()) vfx->SetTrigger("Play");
  if (engine::Animator* vfx = vfxSpinShine.Get()) vfx->SetTrigger("Play");
  if (PuzzleMatchManager* root = PuzzleMatchManager::instance) {
    if (root->spinsSystem != nullptr) root->spinsSystem->BuySpins(spinsToAdd);
  }
  if (level) {
    const std::string key = PrefKeys::LevelSpinBooster(level->id);
    // The sum is kept per level and grows with each win, so it is read first and not overwritten.
    engine::Prefs::SetInt(key, engine::Prefs::GetInt(key) + spinsToAdd);
  }
}

// Lets chocolate grow by one cell at most per call, and not at all once one has been destroyed
// while explodedChocolate is set.
void GameBoard::ExpandChocolate() {
  if (explodedChocolate) return;
  std::vector<engine::SceneObject*> chocolates;
  for (engine::ObjectHandle handle : tiles) {
    engine::SceneObject* t = handle.Get();
    if (t != nullptr && t->GetComponent<Chocolate>() != nullptr) chocolates.push_back(t);
  }
  if (chocolates.empty()) return;
  // The random order decides which chocolate is tried first; without it the one nearest the start
  // of the grid would be favoured.
  Core::ListShuffle::Shuffle(chocolates);
  static constexpr int kNeighbours[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};  // left, right, below, above
  for (engine::SceneObject* chocolate : chocolates) {
    const int index = IndexOfTile(chocolate);
    // The grid is stored row by row: with a width of 9, index 20 is column 2 of row 2.
    const int x = index % Width();
    const int y = index / Width();
    for (const auto& d : kNeighbours) {
      engine::SceneObject* eaten = GetTile(x + d[0], y + d[1]);
      // Empty cells and special blocks cannot be eaten, chocolate included, so a chocolate walled
      // in by them leaves the turn to the next one.
      if (eaten == nullptr || eaten->GetComponent<SpecialBlock>() != nullptr) continue;
      CreateChocolate(x + d[0], y + d[1]);
      ReturnToPool(eaten);
      PlayBoardSound("ChocolateExpand");
      // The eaten tile may have been part of a possible swap, so the list is built again.
      DetectPossibleSwaps(possibleSwaps);
      return;
    }
  }
}

}  // namespace Tessel::Game::Common
