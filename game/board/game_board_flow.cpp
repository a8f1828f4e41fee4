// GameBoard: the time limit of a timed level.
#include "game/board/game_board.h"

namespace Tessel::Game::Common {

engine::Task<> GameBoard::StartCountdown() {
  // The first step runs at once, so the display drops by a second as soon as
  // the countdown starts.
  while (currentLimit > 0) {
    --currentLimit;
    if (GameUiLink* ui = gameUi.Get()) ui->SetLimit(currentLimit);
    co_await engine::WaitSeconds(1.0);
  }
  if (GameSceneLink* scene = gameScene.Get()) scene->CheckEndGame();
}

}  // namespace Tessel::Game::Common
