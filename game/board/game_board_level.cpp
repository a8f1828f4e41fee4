// GameBoard: the level operations the game scene drives a level with — start of
// play, the countdown of a timed level, ending and continuing, the limit text.
#include <algorithm>
#include <cstdio>

#include "game/board/game_board.h"

#include "engine/core/world.h"
#include "game/core/puzzle_match_manager.h"

namespace Tessel::Game::Common {
namespace {

bool IsTimed(const GameBoard& board) { return board.level && board.level->limitType == LimitType::Time; }

}  // namespace

void GameBoard::StartGame() {
  if (IsTimed(*this)) ContinueRunningCountdown();
  StopHintTask();
  if (IsActiveAndEnabled()) hintTask_ = StartTask(HighlightRandomMatchAsync());
  GameStarted.Raise();
}

// A limit of 3 shows 2, 1 and 0, each for one second, so TimeUp comes three seconds after the
// start and not at the moment the 0 appears.
engine::Task<> GameBoard::StartCountdown() {
  // The first step runs at once, so the display drops by a second as soon as
  // the countdown starts.
  while (currentLimit > 0) {
    --currentLimit;
    // HoldCountdown measures from this stamp how much of the current second is already used up.
    countdownStepAt_ = Object().GetWorld().NowMicros();
    UpdateLimitText();
    co_await engine::WaitSeconds(1.0);
  }
  TimeUp.Raise();
}

engine::Task<> GameBoard::CountdownAfter(engine::Micros rest) {
  co_await engine::WaitSeconds(double(rest) / 1e6);
  co_await StartCountdown();
}

// Keeps the unused part of the running second for ResumeHeldCountdown: held 0.3 s after a step,
// 700000 microseconds are left. Without a running countdown it changes nothing, so a part held
// earlier stays.
void GameBoard::HoldCountdown() {
  if (!IsCountdownRunning()) return;
  const engine::Micros since = Object().GetWorld().NowMicros() - countdownStepAt_;
  heldSecondLeft_ = std::clamp<engine::Micros>(engine::SecondsToMicros(1.0) - since, 0, engine::SecondsToMicros(1.0));
  StopCountdown();
}

void GameBoard::ResumeHeldCountdown() {
  const engine::Micros rest = heldSecondLeft_;
  // Back to -1, which stands for nothing held, so a kept part is used only once.
  heldSecondLeft_ = -1;
  if (rest < 0 || !IsTimed(*this)) {
    ContinueRunningCountdown();
    return;
  }
  StopCountdown();
  // The rest is waited out before the next step. StartCountdown alone would take a second off the
  // display at once.
  if (IsActiveAndEnabled()) countdownTask_ = StartTask(CountdownAfter(rest));
}

void GameBoard::StopCountdown() {
  if (!countdownTask_.IsNull()) StopTask(countdownTask_);
  countdownTask_ = {};
}

bool GameBoard::IsCountdownRunning() const { return !countdownTask_.IsNull() && IsTaskRunning(countdownTask_); }

void GameBoard::ContinueRunningCountdown() {
  if (!IsTimed(*this)) return;
  // Stopping the old task first keeps two countdowns from lowering the limit side by side.
  StopCountdown();
  if (IsActiveAndEnabled()) countdownTask_ = StartTask(StartCountdown());
}

void GameBoard::EndGame() { StopCountdown(); }

void GameBoard::Continue() {
  const GameConfiguration& config = PuzzleMatchManager::Config();
  // The extra amount replaces what is left of the limit, it is not added to it.
  currentLimit = IsTimed(*this) ? config.numExtraTime : config.numExtraMoves;
  UpdateLimitText();
  ContinueRunningCountdown();
}

void GameBoard::UpdateLimitText() {
  GameUiLink* ui = gameUi.Get();
  if (ui == nullptr) return;
  if (IsTimed(*this)) {
    ui->SetLimit(FormatTime(currentLimit));
  } else {
    ui->SetLimit(currentLimit);
  }
}

std::string GameBoard::FormatTime(int seconds) {
  // Negative values show as 00:00, and 75 seconds as 01:15.
  if (seconds < 0) seconds = 0;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", (seconds / 60) % 60, seconds % 60);
  return text;
}

}  // namespace Tessel::Game::Common
