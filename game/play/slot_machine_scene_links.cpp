#include "game/play/slot_machine_scene_links.h"

#include "game/play/board_level_ops.h"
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

void SlotMachineSceneLinks::Update() {
  // The open and close buttons call the machine directly, so the countdown
  // follows what the machine did rather than who asked.
  const bool shown = IsShown();
  if (shown == wasShown_) return;
  wasShown_ = shown;
  GameScene* s = scene.Get();
  Common::GameBoard* board = s != nullptr ? s->gameBoard.Get() : nullptr;
  if (board == nullptr || !s->gameStarted || s->gameFinished) return;
  if (shown) {
    BoardLevelOps::EndGame(*board);
  } else {
    BoardLevelOps::ContinueRunningCountdown(*board);
  }
}

}  // namespace Tessel::Game::Scenes
