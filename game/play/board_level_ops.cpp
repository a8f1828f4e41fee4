/*
 * Runs a level's limit on the board's public state. StartGame, Continue and
 * ContinueRunningCountdown all reach a timed level's countdown through StartCountdown, which stops
 * the running one first, so two never count the same limit down. The input and booster functions
 * at the end simply forward to the board.
 */
#include "game/play/board_level_ops.h"

#include <cstdio>

#include "engine/core/task.h"
#include "game/board/board_links.h"
#include "game/core/puzzle_match_manager.h"
#include "game/play/game_ui.h"

namespace Tessel::Game::Scenes::BoardLevelOps {

using Common::GameBoard;
using Common::LimitType;

namespace {

// A board with no level loaded counts as a moves level.
bool IsTimed(const GameBoard& board) { return board.level && board.level->limitType == LimitType::Time; }

// Owned by the board, so it ends with it; `board` outlives every resumption.
engine::Task<> Countdown(GameBoard* board) {
  // With a limit of 3 the display shows 2 at once, 1 after a second and 0 after two; the end test
  // follows after the third.
  while (board->currentLimit > 0) {
    --board->currentLimit;
    UpdateLimitText(*board);
    co_await engine::WaitSeconds(1.0);
  }
  if (Common::GameSceneLink* scene = board->gameScene.Get()) scene->CheckEndGame();
}

void StopCountdown(GameBoard& board) {
  if (!board.countdownTask.IsNull()) board.StopTask(board.countdownTask);
  // The emptied handle makes a repeated stop do nothing.
  board.countdownTask = {};
}

}  // namespace

std::string FormatTime(int seconds) {
  if (seconds < 0) seconds = 0;
  char text[16];
  // 125 gives "02:05"; the minutes wrap at 60, so 3600 gives "00:00".
  std::snprintf(text, sizeof text, "%02d:%02d", (seconds / 60) % 60, seconds % 60);
  return text;
}

void StartCountdown(GameBoard& board) {
  // Stopping comes before the active test, so an inactive board ends up with no countdown at all.
  StopCountdown(board);
  if (!board.IsActiveAndEnabled()) return;
  board.countdownTask = board.StartTask(Countdown(&board));
}

void StartGame(GameBoard& board) {
  if (IsTimed(board)) StartCountdown(board);
  if (!board.hintTask.IsNull()) board.StopTask(board.hintTask);
  // An inactive board gets an empty handle, so the next start does not try to stop a finished
  // task.
  board.hintTask = board.IsActiveAndEnabled() ? board.StartTask(board.HighlightRandomMatchAsync()) : engine::TaskHandle{};
  board.GameStarted.Raise();
}

void EndGame(GameBoard& board) { StopCountdown(board); }

void Continue(GameBoard& board) {
  const Common::GameConfiguration& config = Common::PuzzleMatchManager::Config();
  if (IsTimed(board)) {
    // The limit must be set before the restart: at 0 the countdown would skip its loop and go
    // straight to the end test.
    board.currentLimit = config.numExtraTime;
    UpdateLimitText(board);
    StartCountdown(board);
  } else {
    board.currentLimit = config.numExtraMoves;
    UpdateLimitText(board);
  }
}

void ContinueRunningCountdown(GameBoard& board) {
  if (IsTimed(board)) StartCountdown(board);
}

void UpdateLimitText(GameBoard& board) {
  Common::GameUiLink* link = board.gameUi.Get();
  if (link == nullptr) return;
  if (!IsTimed(board)) {
    link->SetLimit(board.currentLimit);
    return;
  }
  // The text form is the in-level display's own; other displays get the number.
  if (auto* ui = dynamic_cast<UI::GameUi*>(link)) {
    ui->SetLimit(FormatTime(board.currentLimit));
  } else {
    link->SetLimit(board.currentLimit);
  }
}

void HandleInput(GameBoard& board) { board.HandleInput(); }

void HandleBoosterInput(GameBoard& board, engine::Component* button) { board.HandleBoosterInput(button); }

void HandleSwitchBoosterInput(GameBoard& board, engine::Component* button) {
  board.HandleSwitchBoosterInput(button);
}

void OnBoosterModeEnabled(GameBoard& board) { board.OnBoosterModeEnabled(); }

void OnBoosterModeDisabled(GameBoard& board) { board.OnBoosterModeDisabled(); }

bool AwardSpecialCandies(GameBoard& board) { return board.AwardSpecialCandies(); }

}  // namespace Tessel::Game::Scenes::BoardLevelOps
