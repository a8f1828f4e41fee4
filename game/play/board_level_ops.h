// The board operations the game scene drives a level with: starting play, the
// countdown of a timed level, stopping and continuing, the limit display, and
// where each frame's pointer goes. The scene calls them only through here.
//
// Most are the board's own operations. Starting play, the countdown, stopping
// and continuing work on the board's public state here until GameBoard has them
// (its countdown shows plain seconds, not "mm:ss"); each then becomes a plain
// call of the board's operation of the same name.
#pragma once

#include <string>

#include "game/board/game_board.h"

namespace Tessel::Game::Scenes::BoardLevelOps {

// Starts the countdown of a timed level and the hint task; raises GameStarted.
void StartGame(Common::GameBoard& board);
// Stops the running countdown, if any.
void EndGame(Common::GameBoard& board);
// After extra moves or time were bought: the limit becomes the configured extra
// amount (not added to what is left), a timed level counts down again, and the
// limit text shows it.
void Continue(Common::GameBoard& board);
// Restarts the countdown on a timed level (after the slot machine or the
// settings menu closed); does nothing on a moves level.
void ContinueRunningCountdown(Common::GameBoard& board);
// (Re)starts the countdown task: at once one second off and shown, then one a
// second; when none is left, the end-of-level test.
void StartCountdown(Common::GameBoard& board);
// Moves as the plain number, time as "mm:ss".
void UpdateLimitText(Common::GameBoard& board);

// This frame's pointer, when the scene gives it to the board.
void HandleInput(Common::GameBoard& board);
void HandleBoosterInput(Common::GameBoard& board, engine::Component* button);
void HandleSwitchBoosterInput(Common::GameBoard& board, engine::Component* button);
void OnBoosterModeEnabled(Common::GameBoard& board);
void OnBoosterModeDisabled(Common::GameBoard& board);

// Starts turning the leftover moves into special candies, which opens the win
// popup when it ends. False when the board cannot run it; the scene then opens
// the win popup itself.
bool AwardSpecialCandies(Common::GameBoard& board);

// "{0:D2}:{1:D2}" of the minutes part and the seconds of a time span; whole
// hours are not shown. Negative spans show as "00:00".
[[nodiscard]] std::string FormatTime(int seconds);

}  // namespace Tessel::Game::Scenes::BoardLevelOps
