/*
 * Passes calls between the level scene and the slot machine, and keeps the two in step. Each frame
 * it compares the machine's shown state with the one last seen and, on a change, fades the covered
 * display and stops or restarts the countdown. PlaceBoardForPanel works apart from that: it
 * measures the board against the panel on screen and gives the machine the heights to slide the
 * board between.
 */
#include "game/play/slot_machine_scene_links.h"

#include <algorithm>
#include <optional>

#include "engine/core/tween.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas_group.h"
#include "game/board/game_board.h"
#include "game/play/game_scene.h"
#include "game/services/firebase_analytics_handler.h"
#include "game/slotmachine/slot_machine_manager.h"

namespace Tessel::Game::Scenes {

using Quillmoor::FirebaseAnalyticsHandler;

bool SlotMachineSceneLinks::IsShown() const {
  const ::SlotMachine::SlotMachineManager* m = manager.Get();
  return m != nullptr && m->IsShown();
}

bool SlotMachineSceneLinks::IsResultReady() const {
  const ::SlotMachine::SlotMachineManager* m = manager.Get();
  return m != nullptr && m->IsResultReady();
}

void SlotMachineSceneLinks::HandleInput() {
  if (::SlotMachine::SlotMachineManager* m = manager.Get()) m->HandleInput();
}

void SlotMachineSceneLinks::Show(bool show) {
  if (::SlotMachine::SlotMachineManager* m = manager.Get()) m->Show(show);
}

bool SlotMachineSceneLinks::CheckEndGame() {
  GameScene* s = scene.Get();
  return s != nullptr && s->CheckEndGame();
}

void SlotMachineSceneLinks::SlotEnterCount(int levelnumber) { FirebaseAnalyticsHandler::SlotEnterCount(levelnumber); }

void SlotMachineSceneLinks::SlotSpinCount(int levelnumber) { FirebaseAnalyticsHandler::SlotSpinCount(levelnumber); }

void SlotMachineSceneLinks::SlotProfitSum(int levelnumber, int profit) {
  FirebaseAnalyticsHandler::SlotProfitSum(levelnumber, profit);
}

void SlotMachineSceneLinks::SlotBoosterWinCount(int levelnumber, std::string_view boosterType) {
  FirebaseAnalyticsHandler::SlotBoosterWinCount(levelnumber, boosterType);
}

void SlotMachineSceneLinks::PlaceBoardForPanel() {
  ::SlotMachine::SlotMachineManager* m = manager.Get();
  GameScene* s = scene.Get();
  Common::GameBoard* board = s != nullptr ? s->gameBoard.Get() : nullptr;
  const engine::Camera* camera = engine::Camera::Main();
  // Only at rest: the hidden place is where the board stands now.
  if (m == nullptr || board == nullptr || camera == nullptr || m->IsShown() || m->IsSliding()) return;
  // Cell 0 is the reference for the measurement, so there must be at least one tile; pixels per
  // unit is a divisor below, so it must be positive.
  if (board->tilePositions.empty() || camera->PixelsPerUnit() <= 0.0f) return;
  const std::optional<float> panelBottom = m->ShownPanelBottom();
  if (!panelBottom) return;
  const float ppu = camera->PixelsPerUnit();
  // Screen y grows downwards here, so taking half a tile, converted to pixels, from the centre of
  // cell 0 gives the board's top edge.
  const float boardTop = camera->WorldToScreen(board->CellPosition(0)).y - board->tileH * 0.5f * ppu;
  // The overlap in pixels becomes world units: a panel bottom at 700 and a board top at 500 with
  // 100 pixels per unit give 2 units. A board already clear of the panel gives a negative value,
  // which the clamp turns into 0.
  const float slide = std::clamp((*panelBottom - boardTop) / ppu, 0.0f, board->tileH * kMaxSlideRows);
  const float home = board->Object().LocalPosition().y;
  m->playfield = board->Object().Handle();
  m->playfieldYPositions = {home, home - slide};
}

void SlotMachineSceneLinks::Update() {
  // The open and close buttons call the machine directly, so the countdown
  // follows what the machine did rather than who asked.
  const bool shown = IsShown();
  // Acts on the change alone; otherwise the fade and the countdown call would be repeated every
  // frame.
  if (shown == wasShown_) return;
  wasShown_ = shown;
  const ::SlotMachine::SlotMachineManager* m = manager.Get();
  if (engine::CanvasGroup* covered = coveredDisplay.Get(); covered != nullptr && m != nullptr) {
    engine::Tweens::Fade(covered, &covered->Object(), shown ? 0.0f : 1.0f, m->showAnimationTime);
  }
  GameScene* s = scene.Get();
  Common::GameBoard* board = s != nullptr ? s->gameBoard.Get() : nullptr;
  // Outside a running level the fade above still happens but the clock is left alone, so hiding
  // the machine after the level has finished does not restart it.
  if (board == nullptr || !s->gameStarted || s->gameFinished) return;
  if (shown) {
    board->EndGame();
  } else {
    board->ContinueRunningCountdown();
  }
}

}  // namespace Tessel::Game::Scenes
