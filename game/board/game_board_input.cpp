// GameBoard: the swap gesture. Press on a tile, drag onto an orthogonal
// neighbour: a combo, a refused swap (there and back) or an accepted one.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "engine/core/tween.h"
#include "engine/core/world.h"
#include "engine/input/pointer.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "game/board/board_feedback.h"
#include "game/board/board_templates.h"
#include "game/board/game_board.h"
#include "game/board/tile.h"

namespace Tessel::Game::Common {
namespace {

// Duration of combo and accepted swaps; the match or combo is resolved when it ends.
constexpr float kSwapTime = 0.25f;
// Duration of one leg: a refused swap goes there and back, 0.4 s in total.
constexpr float kRefusedSwapTime = 0.2f;

// The tile object under the pointer (the topmost collider there), or nullptr.
engine::SceneObject* ObjectUnderPointer(const engine::Pointer& pointer) {
  // A press the UI took belongs to the UI.
  if (pointer.OverUi()) return nullptr;
  const engine::Camera* camera = engine::Camera::Main();
  if (camera == nullptr) return nullptr;
  engine::BoxCollider2D* hit = engine::Physics2D::Raycast(camera->ScreenToWorld(pointer.Position()));
  return hit != nullptr ? &hit->Object() : nullptr;
}

// Draws the dragged tile over its partner during a swap. A relative change lets the completion
// take back exactly what was added, whatever order the sprite had.
void AddSortingOrder(engine::SceneObject* object, int delta) {
  if (auto* sprite = object->GetComponent<engine::SpriteRenderer>()) sprite->sortingOrder += delta;
}

void Unpress(engine::SceneObject* object) {
  if (object == nullptr) return;
  if (Tile* tile = object->GetComponent<Tile>()) tile->FireTrigger("Unpressed");
}

bool IsSpecialBlock(const engine::SceneObject* object) {
  return object != nullptr && object->GetComponent<SpecialBlock>() != nullptr;
}

}  // namespace

// Runs press, release and drag in that order, so a press and a drag can be handled in one call.
// While the board is locked, swapping or awarding, all of them are ignored, and a step that
// returns false ends the call early.
void GameBoard::HandleInput() {
  if (InputLocked() || currentlySwapping || currentlyAwarding_) return;
  const engine::Pointer& pointer = Object().GetWorld().Input();

  if (pointer.WentDown()) {
    drag = true;
    if (!PressTile()) return;
  }
  if (pointer.WentUp()) {
    drag = false;
    Unpress(selectedTile.Get());
  }
  // The swaps clear selectedTile, so holding the pointer down after one does nothing until a tile
  // is pressed again.
  if (drag && selectedTile.Get() != nullptr) {
    if (!DragTile()) return;
  }
  ShowSlotMachineWhenSpinAdded();
}

// False when this frame's handling ends here.
bool GameBoard::PressTile() {
  engine::SceneObject* hit = ObjectUnderPointer(Object().GetWorld().Input());
  // A press beside the tiles is no error: true lets the release and slot machine steps still run.
  if (hit == nullptr || !hit->CompareTag(BoardTemplates::kTileTag)) return true;
  const int index = IndexOfTile(hit);
  // The object carries the tile tag but is not in the grid, so it has no cell to swap from.
  if (index < 0) return false;
  const int x = index % Width();
  const int y = index / Width();
  if (ElementAt(x, y) == ElementType::Ice || IsSpecialBlock(hit)) return false;
  selectedTile = hit->Handle();
  if (Tile* tile = hit->GetComponent<Tile>()) tile->FireTrigger("Pressed");
  return true;
}

// Turns a drag onto another tile into a combo, an accepted swap or a refused one, after ruling out
// blocks, ice and cells that are not adjacent. Only the first two count as a move.
bool GameBoard::DragTile() {
  engine::SceneObject* selected = selectedTile.Get();
  engine::SceneObject* hit = ObjectUnderPointer(Object().GetWorld().Input());
  // The pointer is still over the pressed tile or over nothing, so the gesture stays open.
  if (hit == nullptr || hit == selected) return true;
  if (IsSpecialBlock(hit)) return false;
  Unpress(selected);

  const int hitIndex = IndexOfTile(hit);
  if (hitIndex < 0) return false;
  const int hitX = hitIndex % Width();
  const int hitY = hitIndex / Width();
  if (ElementAt(hitX, hitY) == ElementType::Ice) return false;
  const int selectedIndex = IndexOfTile(selected);
  // A selected tile that has left the board (a booster took it) swaps with nothing.
  if (selectedIndex < 0) return false;
  const int dx = std::abs(hitX - selectedIndex % Width());
  const int dy = std::abs(hitY - selectedIndex / Width());
  // Exactly one distance must be 1. From (2, 3), a drag to (3, 3) gives 1 and 0 and goes on; (3,
  // 4) gives 1 and 1, and (4, 3) gives 2 and 0, so both end here.
  if (dx > 1 || dy > 1 || (dx == 1 && dy == 1)) return false;

  // Combos come first because possibleSwaps lists colour matches only and would refuse a combo
  // that makes none. The lookup below tries the pair both ways round, so it does not matter which
  // tile was dragged.
  if (std::unique_ptr<Combo> combo = comboDetector.GetCombo(hit, selected)) {
    StartComboSwap(std::shared_ptr<Combo>(std::move(combo)), selected, hit);
  } else if (std::find(possibleSwaps.begin(), possibleSwaps.end(), Swap(hit->Handle(), selected->Handle())) ==
                 possibleSwaps.end() &&
             std::find(possibleSwaps.begin(), possibleSwaps.end(), Swap(selected->Handle(), hit->Handle())) ==
                 possibleSwaps.end()) {
    // Returning before PerformMove means that a refused swap costs no move.
    StartRefusedSwap(selected, hit);
    return false;
  } else {
    StartAcceptedSwap(selected, hit);
  }
  // The move is counted as the animation starts, before any match or combo is resolved.
  PerformMove();
  return true;
}

// Swaps the two grid entries and the coordinates stored in the tiles; nothing moves on screen.
// Both tiles must be on the board, as the indices are used unchecked. At width 9, tiles at 20 and
// 21 are at (2, 2) and (3, 2), and each receives the other's coordinates.
void GameBoard::ExchangeTiles(engine::SceneObject* a, engine::SceneObject* b) {
  Tile* tileA = a->GetComponent<Tile>();
  Tile* tileB = b->GetComponent<Tile>();
  const int indexA = IndexOfTile(a);
  // Both indices are read before either write; afterwards b would be in two cells and its lookup
  // could find the wrong one.
  const int indexB = IndexOfTile(b);
  tiles[static_cast<std::size_t>(indexA)] = b->Handle();
  tiles[static_cast<std::size_t>(indexB)] = a->Handle();
  if (tileA != nullptr) {
    tileA->x = indexB % Width();
    tileA->y = indexB / Width();
  }
  if (tileB != nullptr) {
    tileB->x = indexA % Width();
    tileB->y = indexA / Width();
  }
}

// The grid is exchanged at once while the tiles are still moving, so the combo sees the new layout
// when it resolves at the end of the move. The completion shares ownership of the combo, which
// keeps it alive until then.
void GameBoard::StartComboSwap(std::shared_ptr<Combo> combo, engine::SceneObject* selected, engine::SceneObject* hit) {
  AddSortingOrder(selected, 1);
  currentlySwapping = true;
  const engine::ObjectHandle selectedHandle = selected->Handle();
  const engine::ObjectHandle hitHandle = hit->Handle();
  engine::Ref<GameBoard> self(this);
  // The callback runs after this function has returned, so it holds handles and a Ref, which can
  // be checked for a board or tile that has since gone.
  MoveTile(selected, hit->Position(), kSwapTime).OnComplete([self, selectedHandle, combo] {
    GameBoard* board = self.Get();
    if (board == nullptr) return;
    board->currentlySwapping = false;
    if (engine::SceneObject* dragged = selectedHandle.Get()) AddSortingOrder(dragged, -1);
    combo->Resolve(*board, board->tiles, board->fxPool.Get());
  });
  MoveTile(hit, selected->Position(), kSwapTime);

  ExchangeTiles(selected, hit);
  const Tile* dragged = selected->GetComponent<Tile>();
  const Tile* other = hit->GetComponent<Tile>();
  lastSelectedTile = selectedHandle;
  // Read after ExchangeTiles, so these are the cells the tiles moved to, not the ones they came
  // from.
  lastSelectedTileX = dragged != nullptr ? dragged->x : 0;
  lastSelectedTileY = dragged != nullptr ? dragged->y : 0;
  lastOtherSelectedTile = hitHandle;
  lastOtherSelectedTileX = other != nullptr ? other->x : 0;
  lastOtherSelectedTileY = other != nullptr ? other->y : 0;
  selectedTile = {};
}

// Only the picture moves here: the grid and the tiles' coordinates stay as they were, so there is
// nothing to undo.
void GameBoard::StartRefusedSwap(engine::SceneObject* selected, engine::SceneObject* hit) {
  AddSortingOrder(selected, 1);
  Tile* dragged = selected->GetComponent<Tile>();
  Tile* other = hit->GetComponent<Tile>();
  if (dragged != nullptr && other != nullptr && (dragged->x == other->x || dragged->y == other->y)) {
    const engine::Vec2 selectedHome = CellPosition(CellIndex(dragged->x, dragged->y));
    const engine::Vec2 hitHome = CellPosition(CellIndex(other->x, other->y));
    // The way back ends where each started, in its own frame.
    const engine::Vec2 selectedBack = selected->LocalPosition();
    const engine::Vec2 hitBack = hit->LocalPosition();
    // Held through both legs, so no new gesture can begin while the tiles are away from their
    // cells.
    currentlySwapping = true;
    const engine::ObjectHandle selectedHandle = selected->Handle();
    const engine::ObjectHandle hitHandle = hit->Handle();
    engine::Ref<GameBoard> self(this);
    MoveTile(selected, hitHome, kRefusedSwapTime);
    // Both tiles take equally long, so a single completion can start the way back for the pair.
    MoveTile(hit, selectedHome, kRefusedSwapTime).OnComplete([self, selectedHandle, hitHandle, selectedBack, hitBack] {
      engine::SceneObject* back = selectedHandle.Get();
      engine::SceneObject* otherBack = hitHandle.Get();
      if (otherBack != nullptr) engine::Tweens::LocalMove(otherBack, hitBack, kRefusedSwapTime);
      if (back == nullptr) return;
      engine::Tweens::LocalMove(back, selectedBack, kRefusedSwapTime).OnComplete([self, selectedHandle, hitHandle] {
        GameBoard* board = self.Get();
        if (board != nullptr) board->currentlySwapping = false;
        if (engine::SceneObject* s = selectedHandle.Get()) {
          AddSortingOrder(s, -1);
          s->SetLocalRotation(0.0f);
        }
        if (engine::SceneObject* h = hitHandle.Get()) h->SetLocalRotation(0.0f);
      });
    });
  }
  // From here on the code runs immediately, while the tiles are still on their way.
  selectedTile = {};
  PlayBoardSound("Error");
  ErrorMovePerformed.Raise();
  // DragTile returns false after a refused swap, so HandleInput does not reach its own call. A
  // spin held back by currentlySwapping stays pending for a later one.
  ShowSlotMachineWhenSpinAdded();
}

// Updates the grid, the record of the last swap and possibleSwaps at once, but looks for matches
// only when the tiles have arrived.
void GameBoard::StartAcceptedSwap(engine::SceneObject* selected, engine::SceneObject* hit) {
  AddSortingOrder(selected, 1);
  currentlySwapping = true;
  const engine::ObjectHandle selectedHandle = selected->Handle();
  engine::Ref<GameBoard> self(this);
  MoveTile(selected, hit->Position(), kSwapTime).OnComplete([self, selectedHandle] {
    GameBoard* board = self.Get();
    if (board == nullptr) return;
    board->currentlySwapping = false;
    if (engine::SceneObject* dragged = selectedHandle.Get()) AddSortingOrder(dragged, -1);
    board->HandleMatches(true);
  });
  MoveTile(hit, selected->Position(), kSwapTime);

  Tile* dragged = selected->GetComponent<Tile>();
  Tile* other = hit->GetComponent<Tile>();
  // DragTile lets only orthogonal neighbours through, so tiles in different columns share a row.
  // At width 9, indices 20 and 29 are both in column 2, which makes the swap vertical.
  const bool sameColumn = IndexOfTile(selected) % Width() == IndexOfTile(hit) % Width();
  ExchangeTiles(selected, hit);
  swapDirection = sameColumn ? SwapDirection::Vertical : SwapDirection::Horizontal;
  lastSelectedTile = selectedHandle;
  lastSelectedTileX = dragged != nullptr ? dragged->x : 0;
  lastSelectedTileY = dragged != nullptr ? dragged->y : 0;
  // A tile that is no candy has no colour, and the colour recorded by an earlier swap then
  // remains.
  if (const auto* candy = selected->GetComponent<Candy>()) lastSelectedCandyColor = candy->color;
  lastOtherSelectedTile = hit->Handle();
  lastOtherSelectedTileX = other != nullptr ? other->x : 0;
  lastOtherSelectedTileY = other != nullptr ? other->y : 0;
  if (const auto* candy = hit->GetComponent<Candy>()) lastOtherSelectedCandyColor = candy->color;
  selectedTile = {};
  // The exchange changes which swaps make a match, so the list has to be rebuilt from the new
  // layout.
  DetectPossibleSwaps(possibleSwaps);
}

// Shared by combos and accepted swaps. Only a level limited by moves pays here, and the count
// stops at 0; a timed level is counted down by StartCountdown.
void GameBoard::PerformMove() {
  ClearSuggestedMatch();
  if (level && level->limitType == LimitType::Moves) {
    currentLimit = std::max(currentLimit - 1, 0);
    UpdateLimitText();
  }
  SuccessMovePerformed.Raise();
}

void GameBoard::ShowSlotMachineWhenSpinAdded() {
  // A spin can be added in the middle of a cascade, so the flag waits until no swap, award or
  // gravity pass is running.
  if (!_slotMachineSpinAdded || InputLocked() || currentlySwapping || currentlyAwarding_ ||
      _applyGravityAsyncCount != 0) {
    return;
  }
  if (SlotMachineLink* slot = slotMachineManager.Get()) slot->Show(true);
  StopCountdown();
  // Cleared once handled, so that later calls do not open the machine again for the same spin.
  _slotMachineSpinAdded = false;
}

}  // namespace Tessel::Game::Common
