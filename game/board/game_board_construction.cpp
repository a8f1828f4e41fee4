// GameBoard: building a level on the board, and starting play.
#include <algorithm>
#include <map>

#include "engine/core/tween.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/render/sprite_mask.h"
#include "engine/render/sprite_renderer.h"
#include "engine/storage/prefs.h"
#include "game/board/file_utils.h"
#include "game/board/game_board.h"
#include "game/board/tile.h"
#include "game/board/tile_pool.h"
#include "game/core/game_configuration.h"
#include "game/core/game_config_manager.h"
#include "game/core/pref_keys.h"
#include "game/core/puzzle_match_manager.h"
#include "game/core/sound_manager.h"

namespace Tessel::Game::Common {
namespace {

void PoolsBelow(engine::Component* owner, std::vector<Core::ObjectPool*>& out) {
  if (owner != nullptr) owner->Object().GetComponentsInChildren(out, true);
}

void SetSortingOrder(engine::SceneObject* object, int order) {
  if (auto* sprite = object->GetComponent<engine::SpriteRenderer>()) sprite->sortingOrder = order;
}

}  // namespace

void GameBoard::InitializeObjectPools() {
  std::vector<Core::ObjectPool*> pools;
  PoolsBelow(tilePool.Get(), pools);
  PoolsBelow(fxPool.Get(), pools);
  for (Core::ObjectPool* pool : pools) pool->Initialize();
}

void GameBoard::ReservePools() {
  TilePool* pools = tilePool.Get();
  if (pools == nullptr || !level) return;
  // Every tile the board holds sits in a cell, and an exploded tile goes back
  // before its cell is filled again, so no tile pool serves more than the cells.
  int cells = 0;
  int darkCells = 0;
  std::vector<bool> colors(kEnumCount<CandyColor>, false);
  std::map<ElementType, int> elements;
  std::map<SpecialBlockType, int> blocks;
  std::map<CollectableType, int> collectables;
  for (CandyColor c : level->availableColors) {
    if (static_cast<int>(c) >= 0 && static_cast<int>(c) < kEnumCount<CandyColor>)
      colors[static_cast<std::size_t>(c)] = true;
  }
  for (int y = 0; y < level->height; ++y) {
    for (int x = 0; x < level->width; ++x) {
      if (level->IsHole(x, y)) continue;
      ++cells;
      if ((x + y) % 2 == 0) ++darkCells;
      const LevelTile* entry = level->TileAt(x, y);
      if (entry == nullptr) continue;
      ++elements[entry->elementType];
      if (const auto* candy = dynamic_cast<const CandyTile*>(entry); candy && candy->type != CandyType::RandomCandy) {
        colors[static_cast<std::size_t>(candy->type) % colors.size()] = true;
      } else if (const auto* special = dynamic_cast<const SpecialCandyTile*>(entry)) {
        if (static_cast<int>(special->type) < 18) colors[static_cast<std::size_t>(special->type) % 6] = true;
      } else if (const auto* block = dynamic_cast<const SpecialBlockTile*>(entry)) {
        ++blocks[block->type];
      } else if (const auto* collectable = dynamic_cast<const CollectableTile*>(entry)) {
        ++collectables[collectable->type];
      }
    }
  }
  for (CollectableType type : eligibleCollectables) ++collectables[type];

  const auto reserve = [this](Core::ObjectPool* pool, int count) {
    if (pool != nullptr) pool->Reserve(this, count);
  };
  // Candies spawn in the level's colours, and while a cascade runs any cell may
  // hold any of them. Specials keep their colour; the most of one kind are made
  // at once by a colour bomb's combo from every candy of a colour on a still
  // board, where no three of a colour stand in a line: at most two in every
  // three cells of each row (or column).
  const int w = level->width;
  const int h = level->height;
  const int oneColor = std::min({cells, h * ((2 * w + 2) / 3), w * ((2 * h + 2) / 3)});
  for (int c = 0; c < kEnumCount<CandyColor>; ++c) {
    const bool used = colors[static_cast<std::size_t>(c)];
    const auto color = static_cast<CandyColor>(c);
    reserve(pools->GetCandyPool(color), used ? cells : 0);
    reserve(pools->GetStripedCandyPool(StripeDirection::Horizontal, color), used ? oneColor : 0);
    reserve(pools->GetStripedCandyPool(StripeDirection::Vertical, color), used ? oneColor : 0);
    reserve(pools->GetWrappedCandyPool(color), used ? oneColor : 0);
  }
  reserve(pools->colorBombCandyPool.Get(), cells);
  // Layers and blocks only ever go, except syrup, whose double layer leaves a
  // single one, and chocolate, which spreads.
  reserve(pools->honeyPool.Get(), elements[ElementType::Honey]);
  reserve(pools->icePool.Get(), elements[ElementType::Ice]);
  reserve(pools->syrup1Pool.Get(), elements[ElementType::Syrup1] + elements[ElementType::Syrup2]);
  reserve(pools->syrup2Pool.Get(), elements[ElementType::Syrup2]);
  reserve(pools->marshmallowPool.Get(), blocks[SpecialBlockType::Marshmallow]);
  reserve(pools->unbreakablePool.Get(), blocks[SpecialBlockType::Unbreakable]);
  reserve(pools->chocolatePool.Get(), blocks[SpecialBlockType::Chocolate] > 0 ? cells : 0);
  // Collectables: those laid out plus those the goals still let spawn.
  for (auto [type, count] : collectables) reserve(pools->GetCollectablePool(type), std::min(count, cells));
  reserve(pools->darkBgTilePool.Get(), darkCells);
  reserve(pools->lightBgTilePool.Get(), cells - darkCells);
  // The scratch of detection, explosions and falls, sized for this board.
  const auto allCells = static_cast<std::size_t>(level->width * level->height);
  matchScratch_.found.Reserve(allCells, static_cast<std::size_t>(level->width + level->height));
  explodedScratch_.reserve(allCells);
  takenStack_.reserve(4 * allCells);
  falls_.reserve(allCells);
  refills_.reserve(allCells);

  // A wave of explosions plays a sound for every tile and every layer it takes,
  // and they end before the next wave has fallen in.
  if (Core::SoundManager* sounds = Core::SoundManager::instance) reserve(sounds->soundPool.Get(), 2 * cells);

  // Effects live shorter than a fall (kFallTime), so one wave's are gone when
  // the next wave explodes: a wave shows at most one per cell of each kind.
  // Striped beams are the exception, one per tile a stripe sweeps: room for two
  // sweeps of the whole board each way (a combo of a colour bomb and a striped
  // candy on a board with many candies of its colour can ask for more; the
  // pool then grows).
  FxPool* effects = fxPool.Get();
  if (effects == nullptr) return;
  for (int c = 0; c < kEnumCount<CandyColor>; ++c) {
    reserve(effects->GetCandyExplosionPool(static_cast<CandyColor>(c)),
            colors[static_cast<std::size_t>(c)] ? cells : 0);
  }
  reserve(effects->horizontalStripedCandyExplosion.Get(), 2 * cells);
  reserve(effects->verticalStripedCandyExplosion.Get(), 2 * cells);
  reserve(effects->wrappedCandyExplosion.Get(), cells);
  reserve(effects->colorBombExplosion.Get(), cells);
  reserve(effects->spawnParticles.Get(), cells);
  reserve(effects->honeyExplosion.Get(), elements[ElementType::Honey]);
  reserve(effects->iceExplosion.Get(), elements[ElementType::Ice]);
  reserve(effects->syrupExplosion.Get(), elements[ElementType::Syrup1] + elements[ElementType::Syrup2]);
  reserve(effects->marshmallowExplosion.Get(), blocks[SpecialBlockType::Marshmallow]);
  reserve(effects->chocolateExplosion.Get(), blocks[SpecialBlockType::Chocolate] > 0 ? cells : 0);
  int collectableCount = 0;
  for (auto [type, count] : collectables) collectableCount += count;
  reserve(effects->collectableExplosion.Get(), std::min(collectableCount, cells));
}

void GameBoard::LoadLevel() {
  gameConfig = ::Game::GameConfigManager::Instance().Configuration();
  ResetLevelData();
}

int GameBoard::SelectedLevelNumber() {
  const PuzzleMatchManager* root = PuzzleMatchManager::instance;
  return root != nullptr ? root->lastSelectedLevel : 0;
}

void GameBoard::ResetLevelData() {
  // Read first: a level that cannot be read leaves the board as it was.
  ResetLevelData(std::make_shared<Level>(Core::FileUtils::LoadJsonFile<Level>(LevelPath(SelectedLevelNumber()))));
}

void GameBoard::ResetLevelData(std::shared_ptr<Level> loaded) {
  if (!loaded) return;
  // Files are checked when read; a level made in code gets the same refusal.
  if (auto problem = FindShapeProblem(*loaded)) {
    engine::LogError("GameBoard: cannot build level " + std::to_string(loaded->id) + ": " + problem->path + " " +
                     problem->problem);
    return;
  }
  level = std::move(loaded);
  unpaidCherries_ = AdjustSpinBoosterAmount(*level);
  if (BoosterBarLink* bar = boosterBar.Get()) bar->SetData(level->availableBoosters);

  StopHintTask();
  ClearSuggestedMatch();
  StopPreviousAttempt();

  const auto cells = static_cast<std::size_t>(level->width * level->height);
  for (auto* list : {&tiles, &honeys, &ices, &syrups1, &syrups2}) list->assign(cells, engine::ObjectHandle{});

  eligibleCollectables.clear();
  for (const auto& goal : level->goals) {
    if (const auto* collect = dynamic_cast<const CollectCollectableGoal*>(goal.get())) {
      eligibleCollectables.insert(eligibleCollectables.end(), static_cast<std::size_t>(std::max(collect->amount, 0)),
                                  collect->collectableType);
    }
  }

  currentlyAwarding_ = false;
  consecutiveCascades = 0;
  currentLimit = level->limit;
  explodedChocolate = false;
  gameState.Reset();

  if (GameUiLink* ui = gameUi.Get()) {
    ui->SetLimitType(level->limitType);
    ui->SetLimit(level->limit);  // plain seconds until the countdown starts
    ui->SetGoals(level->goals, true);
    ui->InitializeProgressBar(level->score1, level->score2, level->score3);
  }
  UpdateScore(0);

  ReturnPooledObjects();
  ReservePools();
  tilePositions.clear();
  possibleSwaps.clear();

  CreateLevelTiles();
  LayOutCells();
  ClipTilesToBoard();
  LayElements();
  SizeCamera();

  DetectPossibleSwaps(possibleSwaps);
  _slotMachineSpinAdded = false;
  if (SlotMachineLink* slot = slotMachineManager.Get()) {
    slot->Reset();
    slot->Init(level->goals, level->availableBoosters, this);
  }
}

int GameBoard::AdjustSpinBoosterAmount(Level& level) {
  const int earned = engine::Prefs::GetInt(PrefKeys::LevelSpinBooster(level.id));
  if (earned <= 0) return 0;
  auto isCherry = [](const std::shared_ptr<LevelTile>& entry) {
    const auto* collectable = dynamic_cast<const CollectableTile*>(entry.get());
    return collectable != nullptr && collectable->type == CollectableType::Cherry;
  };
  const int cherries = static_cast<int>(std::count_if(level.tiles.begin(), level.tiles.end(), isCherry));
  int needed = 0;
  for (const auto& goal : level.goals) {
    const auto* collect = dynamic_cast<const CollectCollectableGoal*>(goal.get());
    if (collect != nullptr && collect->collectableType == CollectableType::Cherry)
      needed += std::max(collect->amount, 0);
  }
  // Spins are paid once per level, but a goal's cherries must stay on the board.
  const int replace = std::min(earned, std::max(0, cherries - needed));
  int replaced = 0;
  for (std::size_t i = level.tiles.size(); i > 0 && replaced < replace; --i) {
    auto& entry = level.tiles[i - 1];
    if (!isCherry(entry)) continue;
    auto candy = std::make_shared<CandyTile>();
    candy->type = CandyType::RandomCandy;
    entry = std::move(candy);
    ++replaced;
  }
  return std::min(earned, cherries) - replaced;
}

void GameBoard::StopPreviousAttempt() {
  // A restart mid-cascade: the old attempt's passes, award, regeneration,
  // delayed explosions and countdown would go on into the new board.
  StopAllTasks();
  countdownTask_ = {};
  heldSecondLeft_ = -1;
  // The stopped passes never count themselves off or unlock the input.
  _applyGravityAsyncCount = 0;
  currentlySwapping = false;
  drag = false;
  selectedTile = {};
  SetInputLocked(false);
}

void GameBoard::ReturnPooledObjects() {
  std::vector<Core::ObjectPool*> pools;
  PoolsBelow(tilePool.Get(), pools);
  PoolsBelow(fxPool.Get(), pools);
  for (Core::ObjectPool* pool : pools) {
    // A fall or swap still running would carry its tile, taken again for the
    // new board, off its cell (and its callback would change the tile's row).
    for (engine::SceneObject* child : pool->Object().Children()) {
      if (child->ActiveSelf()) engine::Tweens::KillTarget(child);
    }
    pool->Reset();
  }
}

void GameBoard::CreateLevelTiles() {
  for (int y = 0; y < level->height; ++y) {
    for (int x = 0; x < level->width; ++x) {
      const auto index = static_cast<std::size_t>(CellIndex(x, y));
      engine::SceneObject* object = CreateTileFromLevel(level->tiles[index].get(), x, y);
      if (object == nullptr) continue;
      Tile* tile = object->GetComponent<Tile>();
      // The last tile made decides the cell size.
      const engine::Vec2 size = tile != nullptr ? tile->WorldSize() : engine::Vec2{1.0f, 1.0f};
      tileW = size.x;
      tileH = size.y;
      object->SetPosition({tileW * static_cast<float>(x), -tileH * static_cast<float>(y)});
      if (const auto* collectable = dynamic_cast<const Collectable*>(tile)) {
        auto it = std::find(eligibleCollectables.begin(), eligibleCollectables.end(), collectable->type);
        if (it != eligibleCollectables.end()) eligibleCollectables.erase(it);
      }
      tiles[index] = object->Handle();
    }
  }
  // A level without a single tile still needs a cell size.
  if (tileW <= 0.0f || tileH <= 0.0f) tileW = tileH = 1.0f;
}

void GameBoard::LayOutCells() {
  const float totalWidth = tileW * static_cast<float>(level->width - 1);
  const engine::SceneObject* center = boardCenter.Get();
  const float centerY = center != nullptr ? center->Position().y : 0.0f;
  TilePool* pools = tilePool.Get();
  tilePositions.reserve(tiles.size());
  for (int y = 0; y < level->height; ++y) {
    for (int x = 0; x < level->width; ++x) {
      const engine::Vec2 position{
          tileW * static_cast<float>(x) - totalWidth / 2.0f,
          -tileH * static_cast<float>(y) + tileH * static_cast<float>(level->height - 1) / 2.0f + centerY};
      if (engine::SceneObject* tile = GetTile(x, y)) tile->SetPosition(position);
      tilePositions.push_back(Object().InverseTransformPoint(position));
      if (level->IsHole(x, y) || pools == nullptr) continue;
      // A chessboard with the top-left cell dark.
      Core::ObjectPool* bgPool = (x + y) % 2 == 0 ? pools->darkBgTilePool.Get() : pools->lightBgTilePool.Get();
      if (engine::SceneObject* background = bgPool != nullptr ? bgPool->GetObject() : nullptr) {
        background->SetPosition(position);
      }
    }
  }
}

void GameBoard::ClipTilesToBoard() {
  TilePool* pools = tilePool.Get();
  if (pools == nullptr || tilePositions.empty() || level == nullptr) return;
  engine::SceneObject& root = pools->Object();
  // Candies falling in from above are hidden until they cross the top edge, so
  // they never draw over the display above the board. The other edges keep a
  // tile's room for the pulses and swaps of the outer cells.
  const engine::Vec2 first = CellPosition(0);
  const engine::Vec2 last = CellPosition(static_cast<int>(tilePositions.size()) - 1);
  const float top = first.y + tileH * 0.55f;
  const float bottom = last.y - tileH * 1.5f;
  const float left = first.x - tileW * 1.5f;
  const float right = last.x + tileW * 1.5f;
  auto* mask = root.GetComponent<engine::SpriteMask>();
  if (mask == nullptr) mask = root.AddComponent<engine::SpriteMask>();
  const engine::Vec2 scale = root.LossyScale();
  if (!(scale.x > 0.0f) || !(scale.y > 0.0f)) return;
  const engine::Vec2 centre = root.InverseTransformPoint({(left + right) * 0.5f, (top + bottom) * 0.5f});
  mask->offset = centre;
  mask->size = {(right - left) / scale.x, (top - bottom) / scale.y};
  std::vector<engine::SpriteRenderer*> sprites;
  root.GetComponentsInChildren<engine::SpriteRenderer>(sprites, true);
  for (engine::SpriteRenderer* sprite : sprites)
    sprite->maskInteraction = engine::SpriteMaskInteraction::VisibleInsideMask;
}

void GameBoard::LayElements() {
  TilePool* pools = tilePool.Get();
  if (pools == nullptr) return;
  for (int y = 0; y < level->height; ++y) {
    for (int x = 0; x < level->width; ++x) {
      const auto index = static_cast<std::size_t>(CellIndex(x, y));
      Core::ObjectPool* pool = nullptr;
      std::vector<engine::ObjectHandle>* list = nullptr;
      int order = -1;  // under the tile, except ice
      switch (ElementAt(x, y)) {
        case ElementType::Honey:
          pool = pools->honeyPool.Get();
          list = &honeys;
          break;
        case ElementType::Ice:
          pool = pools->icePool.Get();
          list = &ices;
          order = 1;
          break;
        case ElementType::Syrup1:
          pool = pools->syrup1Pool.Get();
          list = &syrups1;
          break;
        case ElementType::Syrup2:
          pool = pools->syrup2Pool.Get();
          list = &syrups2;
          break;
        case ElementType::None: break;
      }
      if (pool == nullptr) continue;
      engine::SceneObject* element = pool->GetObject();
      if (element == nullptr) continue;
      SetSortingOrder(element, order);
      element->SetPosition(CellPosition(static_cast<int>(index)));
      (*list)[index] = element->Handle();
    }
  }
}

void GameBoard::SizeCamera() const {
  engine::Camera* camera = engine::Camera::Main();
  if (camera == nullptr || !gameConfig) return;
  const float totalWidth = tileW * static_cast<float>(level->width - 1);
  const float aspect =
      static_cast<float>(engine::Screen::Height()) / static_cast<float>(std::max(engine::Screen::Width(), 1));
  const float size = totalWidth * gameConfig->GetZoomLevel() * aspect * 0.5f;
  // A one-column board or a zero zoom would collapse the view.
  if (size > 0.0f) camera->orthographicSize = size;
}

void GameBoard::StopHintTask() {
  if (!hintTask_.IsNull()) StopTask(hintTask_);
  hintTask_ = {};
}

}  // namespace Tessel::Game::Common
