// GameBoard: the input of booster mode and the boosters' bookkeeping. The tap
// boosters act on the tile pressed; the switch swaps two neighbours without
// needing a match and costs no move.
#include <cstdlib>

#include "engine/core/tween.h"
#include "engine/core/world.h"
#include "engine/input/pointer.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/storage/prefs.h"
#include "game/board/board_feedback.h"
#include "game/board/board_templates.h"
#include "game/board/boosters.h"
#include "game/board/game_board.h"
#include "game/board/tile.h"
#include "game/core/pref_keys.h"
#include "game/core/puzzle_match_manager.h"

namespace Tessel::Game::Common {
namespace {

constexpr float kSwitchTime = 0.25f;

// The tile object under the pointer, or nullptr (also for a press the UI took).
engine::SceneObject* TileUnderPointer(const engine::Pointer& pointer) {
  if (pointer.OverUi()) return nullptr;
  const engine::Camera* camera = engine::Camera::Main();
  if (camera == nullptr) return nullptr;
  engine::BoxCollider2D* hit = engine::Physics2D::Raycast(camera->ScreenToWorld(pointer.Position()));
  if (hit == nullptr || !hit->Object().CompareTag(BoardTemplates::kTileTag)) return nullptr;
  return &hit->Object();
}

void AddSortingOrder(engine::SceneObject* object, int delta) {
  if (auto* sprite = object->GetComponent<engine::SpriteRenderer>()) sprite->sortingOrder += delta;
}

BoosterButtonLink* AsButton(engine::Component* button) { return dynamic_cast<BoosterButtonLink*>(button); }

}  // namespace

void GameBoard::OnBoosterModeEnabled() {
  StopHintTask();
  ClearSuggestedMatch();
}

// The hint comes back with the next gravity pass, unless none will come: a
// board left without a move must still get the hint that regenerates it.
void GameBoard::OnBoosterModeDisabled() { RestartHintWhenNoMove(); }

void GameBoard::HandleBoosterInput(engine::Component* button) {
  const engine::Pointer& pointer = Object().GetWorld().Input();
  if (!pointer.WentDown()) return;
  BoosterButtonLink* booster = AsButton(button);
  engine::SceneObject* hit = TileUnderPointer(pointer);
  if (hit == nullptr || booster == nullptr || IndexOfTile(hit) < 0) {
    if (GameSceneLink* scene = gameScene.Get()) scene->DisableBoosterMode();
    return;
  }
  if (hit->GetComponent<Unbreakable>() != nullptr || hit->GetComponent<Collectable>() != nullptr) return;

  if (std::unique_ptr<Booster> effect = MakeBooster(booster->Type())) {
    effect->Resolve(*this, hit);
    ConsumeBooster(button);
    StartTask(ApplyGravityAsync(0.0));
  }
  if (GameSceneLink* scene = gameScene.Get()) scene->DisableBoosterMode();
  selectedTile = hit->Handle();
}

void GameBoard::HandleSwitchBoosterInput(engine::Component* button) {
  // One switch at a time: the next press waits for the swap to land.
  if (currentlySwapping) return;
  const engine::Pointer& pointer = Object().GetWorld().Input();
  if (pointer.WentDown()) {
    drag = true;
    engine::SceneObject* hit = TileUnderPointer(pointer);
    if (hit == nullptr || IndexOfTile(hit) < 0) {
      drag = false;
      if (GameSceneLink* scene = gameScene.Get()) scene->DisableBoosterMode();
      return;
    }
    selectedTile = hit->Handle();
  }
  if (pointer.WentUp()) drag = false;
  engine::SceneObject* selected = selectedTile.Get();
  if (!drag || selected == nullptr) return;

  engine::SceneObject* target = TileUnderPointer(pointer);
  if (target == nullptr || target == selected) return;
  const int from = IndexOfTile(selected);
  const int to = IndexOfTile(target);
  if (from < 0 || to < 0) return;
  const int dx = std::abs(from % Width() - to % Width());
  const int dy = std::abs(from / Width() - to / Width());
  if (dx + dy != 1) return;

  AddSortingOrder(selected, 1);
  currentlySwapping = true;
  const engine::ObjectHandle selectedHandle = selected->Handle();
  engine::Ref<GameBoard> self(this);
  engine::Ref<engine::Component> used(button);
  MoveTile(selected, target->Position(), kSwitchTime).OnComplete([self, selectedHandle, used] {
    GameBoard* board = self.Get();
    if (board == nullptr) return;
    board->currentlySwapping = false;
    if (engine::SceneObject* s = selectedHandle.Get()) AddSortingOrder(s, -1);
    if (GameSceneLink* scene = board->gameScene.Get()) scene->DisableBoosterMode();
    // A switch that makes no line starts no gravity pass, and with it no hint.
    if (!board->HandleMatches(true)) board->RestartHintWhenNoMove();
    board->ConsumeBooster(used.Get());
  });
  MoveTile(target, selected->Position(), kSwitchTime);

  // The switch is the player's swap too: a line of four it makes is striped
  // along it, not along whatever swap came before.
  swapDirection = dx == 0 ? SwapDirection::Vertical : SwapDirection::Horizontal;
  ExchangeTiles(selected, target);
  const Tile* a = selected->GetComponent<Tile>();
  const Tile* b = target->GetComponent<Tile>();
  lastSelectedTile = selectedHandle;
  lastSelectedTileX = a != nullptr ? a->x : 0;
  lastSelectedTileY = a != nullptr ? a->y : 0;
  if (const auto* candy = selected->GetComponent<Candy>()) lastSelectedCandyColor = candy->color;
  lastOtherSelectedTile = target->Handle();
  lastOtherSelectedTileX = b != nullptr ? b->x : 0;
  lastOtherSelectedTileY = b != nullptr ? b->y : 0;
  if (const auto* candy = target->GetComponent<Candy>()) lastOtherSelectedCandyColor = candy->color;
  selectedTile = {};
  DetectPossibleSwaps(possibleSwaps);
}

void GameBoard::ConsumeBooster(engine::Component* button) {
  BoosterButtonLink* booster = AsButton(button);
  if (booster == nullptr) return;
  const std::string key = PrefKeys::NumBoosters(booster->Type());
  // Never below 0, whatever the store held.
  const int left = std::max(engine::Prefs::GetInt(key) - 1, 0);
  engine::Prefs::SetInt(key, left);
  booster->UpdateAmount(left);
}

void GameBoard::ExplodeTileViaBooster(engine::SceneObject* tile) {
  // A tile an earlier explosion already took is not set off again from its old cell.
  if (tile == nullptr || IndexOfTile(tile) < 0) return;
  std::vector<engine::SceneObject*> exploded;
  ExplodeTileRecursive(tile, exploded);
  int score = 0;
  int spins = 0;
  for (engine::SceneObject* object : exploded) {
    const int index = IndexOfTile(object);
    if (index >= 0) {
      Tile* t = object->GetComponent<Tile>();
      t->ShowExplosionFx(fxPool.Get());
      if (gameConfig) {
        score += gameConfig->GetTileScore(*t);
        spins += PaidSpins(*t);
      }
      DestroyElements(*t);
      DestroySpecialBlocks(*t, false);
      ReturnToPool(object);
      tiles[static_cast<std::size_t>(index)] = {};
    }
    PlayBoardSound("CandyMatch");
  }
  if (spins > 0) {
    if (PuzzleMatchManager* root = PuzzleMatchManager::instance) {
      if (root->spinsSystem != nullptr) root->spinsSystem->BuySpins(spins);
    }
  }
  UpdateScore(score);
  if (GameUiLink* ui = gameUi.Get()) ui->UpdateGoals(gameState);
}

}  // namespace Tessel::Game::Common
