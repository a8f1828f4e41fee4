// GameBoard: the gravity pass. Tiles fall onto one another and through holes,
// new ones drop in from above, and while new matches appear the next pass runs.
#include "engine/core/tween.h"
#include "game/board/board_feedback.h"
#include "game/board/game_board.h"
#include "game/board/tile.h"

namespace Tessel::Game::Common {
namespace {

constexpr float kFallTime = 0.5f;
// Falls and drops take 0.5 s, so the board is still when this wait ends.
constexpr double kSettleTime = 1.0;

bool IsSpecialBlock(const engine::SceneObject* object) {
  return object != nullptr && object->GetComponent<SpecialBlock>() != nullptr;
}

}  // namespace

void GameBoard::ApplyGravity() { StartTask(ApplyGravityAsync(0.0)); }

engine::Task<> GameBoard::ApplyGravityAsync(double delay) {
  ++_applyGravityAsyncCount;
  ClearSuggestedMatch();
  StopHintTask();
  SetInputLocked(true);
  co_await engine::WaitSeconds(delay);

  ApplyGravityInternal();
  DetectPossibleSwaps(possibleSwaps);
  co_await engine::WaitSeconds(kSettleTime);

  if (currentlyAwarding) {
    BoardSettled.Raise();
  } else if (!HandleMatches(false)) {
    // The cascade is over.
    StopHintTask();
    ExpandChocolate();
    SetInputLocked(false);
    explodedChocolate = false;
    hintTask = StartTask(HighlightRandomMatchAsync());
  }
  if (CheckCollectables()) StartTask(ApplyGravityAsync(0.0));
  BoardSettled.Raise();
  --_applyGravityAsyncCount;
}

void GameBoard::ApplyGravityInternal() {
  const int call = ++gravityCall_;
  engine::Ref<GameBoard> self(this);

  // Falling: bottom rows first, so tiles settle on those below them.
  for (int x = 0; x < Width(); ++x) {
    for (int y = Height() - 1; y >= 0; --y) {
      engine::SceneObject* tile = GetTile(x, y);
      if (tile == nullptr || IsSpecialBlock(tile)) continue;
      int target = -1;
      for (int row = y + 1; row < Height(); ++row) {
        engine::SceneObject* below = GetTile(x, row);
        if (IsSpecialBlock(below)) break;
        if (below == nullptr && !level->IsHole(x, row)) target = row;
      }
      if (target < 0) continue;
      SetTile(tile, x, target);
      SetTile(nullptr, x, y);
      const int fell = target - y;
      const engine::ObjectHandle handle = tile->Handle();
      MoveTile(tile, CellPosition(CellIndex(x, target)), kFallTime)
          .SetEase(engine::Ease::InQuad)
          .OnComplete([self, handle, fell, call] {
            engine::SceneObject* object = handle.Get();
            Tile* t = object != nullptr ? object->GetComponent<Tile>() : nullptr;
            if (t == nullptr) return;
            t->y += fell;
            t->FireTrigger("Falling");
            GameBoard* board = self.Get();
            if (board != nullptr && board->fallSoundCall_ != call) {
              board->fallSoundCall_ = call;
              PlayBoardSound("CandyFalling");
            }
          });
    }
  }

  // Refilling: new tiles start stacked above the column's top cell, in the
  // order they will occupy.
  for (int x = 0; x < Width(); ++x) {
    int n = 0;
    for (int y = 0; y < Height(); ++y) {
      engine::SceneObject* tile = GetTile(x, y);
      if (IsSpecialBlock(tile)) break;
      if (tile == nullptr && !level->IsHole(x, y)) ++n;
    }
    const engine::Vec2 top = CellPosition(CellIndex(x, 0));
    for (int y = 0; y < Height(); ++y) {
      engine::SceneObject* tile = GetTile(x, y);
      if (IsSpecialBlock(tile)) break;
      if (tile != nullptr || level->IsHole(x, y)) continue;
      engine::SceneObject* created = CreateTile(x, y, true);
      if (created == nullptr) continue;
      created->SetPosition({top.x, top.y + static_cast<float>(n) * tileH});
      SetTile(created, x, y);
      const engine::ObjectHandle handle = created->Handle();
      MoveTile(created, CellPosition(CellIndex(x, y)), kFallTime)
          .SetEase(engine::Ease::InQuad)
          .OnComplete([handle] {
            engine::SceneObject* object = handle.Get();
            if (Tile* t = object != nullptr ? object->GetComponent<Tile>() : nullptr) t->FireTrigger("Falling");
          });
      --n;
    }
  }
}

}  // namespace Tessel::Game::Common
