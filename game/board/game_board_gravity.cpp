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

  if (currentlyAwarding_) {
    BoardSettled.Raise();
  } else if (!HandleMatches(false)) {
    // The cascade is over.
    StopHintTask();
    ExpandChocolate();
    SetInputLocked(false);
    explodedChocolate = false;
    hintTask_ = StartTask(HighlightRandomMatchAsync());
  }
  if (CheckCollectables()) StartTask(ApplyGravityAsync(0.0));
  BoardSettled.Raise();
  --_applyGravityAsyncCount;
}

void GameBoard::ApplyGravityInternal() {
  const int call = ++gravityCall_;
  engine::Ref<GameBoard> self(this);

  // What the rules decide on: which cells hold a falling tile, a block, nothing.
  Rules::FillGrid& fill = fillGrid_;
  fill.Reset(Width(), Height());
  for (int y = 0; y < Height(); ++y) {
    for (int x = 0; x < Width(); ++x) {
      const engine::SceneObject* tile = GetTile(x, y);
      const Rules::FillGrid::Fill kind = tile == nullptr        ? Rules::FillGrid::Fill::Empty
                                         : IsSpecialBlock(tile) ? Rules::FillGrid::Fill::Block
                                                                : Rules::FillGrid::Fill::Tile;
      fill.Set(x, y, kind, level->IsHole(x, y));
    }
  }

  // Falling: bottom rows first, so tiles settle on those below them.
  Rules::PlanFalls(fill, falls_);
  for (const Rules::Fall& fall : falls_) {
    const int x = fall.from % Width();
    const int y = fall.from / Width();
    const int target = fall.to / Width();
    engine::SceneObject* tile = GetTile(x, y);
    if (tile == nullptr) continue;
    SetTile(tile, x, target);
    SetTile(nullptr, x, y);
    const int fell = target - y;
    const engine::ObjectHandle handle = tile->Handle();
    MoveTile(tile, CellPosition(fall.to), kFallTime)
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

  // Refilling: new tiles start stacked above the column's top cell, in the
  // order they will occupy.
  Rules::PlanRefills(fill, refills_);
  for (std::size_t i = 0; i < refills_.size();) {
    const int x = refills_[i] % Width();
    std::size_t end = i;
    while (end < refills_.size() && refills_[end] % Width() == x) ++end;
    int n = static_cast<int>(end - i);
    const engine::Vec2 top = CellPosition(CellIndex(x, 0));
    for (; i < end; ++i) {
      const int y = refills_[i] / Width();
      engine::SceneObject* created = CreateTile(x, y, true);
      if (created == nullptr) continue;
      created->SetPosition({top.x, top.y + static_cast<float>(n) * tileH});
      SetTile(created, x, y);
      const engine::ObjectHandle handle = created->Handle();
      MoveTile(created, CellPosition(CellIndex(x, y)), kFallTime).SetEase(engine::Ease::InQuad).OnComplete([handle] {
        engine::SceneObject* object = handle.Get();
        if (Tile* t = object != nullptr ? object->GetComponent<Tile>() : nullptr) t->FireTrigger("Falling");
      });
      --n;
    }
  }
}

}  // namespace Tessel::Game::Common
