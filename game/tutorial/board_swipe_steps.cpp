// The board-swipe steps and the closing step: the two that wait on the board.
#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "game/board/game_board.h"
#include "game/board/tile.h"
#include "game/tutorial/tutorial_steps.h"

namespace Tutorial::Steps {

using Tessel::Game::Common::GameBoard;

// --- SwipeTutorialStep, SwipeSpinTutorialStep -------------------------------------------

void BoardSwipeStep::ShowTutorialParts() {
  // Rebuilt on each showing, so HideTutorialParts resets only the tiles of the latest one.
  tileDatas.clear();
  std::vector<engine::SceneObject*> tilesToHighlight;
  GameBoard* board = gameBoard.Get();
  for (std::size_t i = 0; i < shownTiles.size(); ++i) {
    engine::SceneObject* tile =
        board != nullptr ? board->GetTile(static_cast<int>(shownTiles[i].x), static_cast<int>(shownTiles[i].y))
                         : nullptr;
    // An empty cell is skipped, but i still counts it: fingerTile_ is an index into shownTiles,
    // not into tileDatas.
    if (tile == nullptr) continue;
    auto data = std::make_shared<TutorialTileData>(tile);
    if (const auto* candy = tile->GetComponent<Tessel::Game::Common::Candy>();
        candy != nullptr && candy->color == color_) {
      tilesToHighlight.push_back(tile);
    }
    if (static_cast<int>(i) == fingerTile_) animatedFingerPosition = FrontSpaceOfWorld(tile->Position());
    tileDatas.push_back(std::move(data));
  }
  TutorialStepBase::ShowTutorialParts();
  if (engine::Animator* animator = animatedFingerAnimator.Get()) animator->SetBool(SwipeUpAnimatorBool, true);
  if (board == nullptr) return;
  board->HighlightSpecificMatch(tilesToHighlight);
  engine::Ref<BoardSwipeStep> self(this);
  moveToken_ = board->SuccessMovePerformed.Subscribe([self] {
    if (BoardSwipeStep* s = self.Get()) s->GameBoardOnMovePerformed();
  });
}

// Handles one successful move per showing. It stops listening first, so a later move cannot start
// a second wait, then clears the finger and the grey-out so that the board can be seen playing
// out.
void BoardSwipeStep::GameBoardOnMovePerformed() {
  if (GameBoard* board = gameBoard.Get(); board != nullptr && moveToken_ != 0) {
    board->SuccessMovePerformed.Unsubscribe(moveToken_);
  }
  moveToken_ = 0;
  if (TutorialManager* manager = tutorialManager.Get()) {
    manager->ShowAnimatedFinger(false);
    manager->ShowGreyOut(false, nullptr, false);
  }
  StartTask(WaitForGameBoardToBeFinished());
}

engine::Task<> BoardSwipeStep::WaitForGameBoardToBeFinished() {
  // Settled means the lock state held for more than 0.5 s, whichever it is:
  // a long cascade may keep the board locked throughout.
  const engine::Micros wait = engine::SecondsToMicros(kSettleTime);
  engine::Micros sinceChange = 0;
  GameBoard* board = gameBoard.Get();
  if (board == nullptr) co_return;
  bool locked = board->InputLocked();
  while (true) {
    co_await engine::EndOfFrame();
    // Fetched again after every wait, since the board may be destroyed in between; the task then
    // stops without ending the step.
    board = gameBoard.Get();
    if (board == nullptr) co_return;
    // A change of the lock restarts the count. If the board unlocks after 0.3 s and then stays
    // free, the step ends a little over 0.5 s after the unlocking.
    if (board->InputLocked() != locked) {
      locked = board->InputLocked();
      sinceChange = 0;
      continue;
    }
    sinceChange += engine::Time::DeltaMicros();
    if (sinceChange > wait) break;
  }
  if (TutorialManager* manager = tutorialManager.Get()) manager->ShowGreyOut(true, nullptr, true);
  EndStep(std::nullopt);
}

void BoardSwipeStep::HideTutorialParts(std::optional<FrontParts>& frontPartsToReUse) {
  if (engine::Animator* animator = animatedFingerAnimator.Get()) animator->SetBool(SwipeUpAnimatorBool, false);
  TutorialStepBase::HideTutorialParts(frontPartsToReUse);
  for (const auto& data : tileDatas) data->Reset();
}

// Matters when the step goes away before a successful move; after one the token is already 0.
void BoardSwipeStep::OnDestroy() {
  if (GameBoard* board = gameBoard.Get(); board != nullptr && moveToken_ != 0) {
    board->SuccessMovePerformed.Unsubscribe(moveToken_);
  }
  moveToken_ = 0;
}

// --- FinishedTutorialStep ------------------------------------------------------------------

void FinishedTutorialStep::ShowTutorialParts() {
  // Far below the screen: this step shows no finger.
  animatedFingerPosition = {0.0f, -10000.0f};
  // ActionDone sets this flag, so it is cleared to let the step end again on a new showing.
  ended_ = false;
  StartTask(ShowAfterDelay());
}

// Listening starts only after the delay, so a tap or a move made before the message appears does
// not end the step.
engine::Task<> FinishedTutorialStep::ShowAfterDelay() {
  co_await engine::WaitSeconds(kDelayBeforeMessage);
  TutorialManager* manager = tutorialManager.Get();
  if (manager != nullptr) manager->ShowMessageBox(true, nullptr);
  TutorialStepBase::ShowTutorialParts();
  if (manager != nullptr) manager->ShowGreyOut(false, nullptr, true);

  engine::Ref<FinishedTutorialStep> self(this);
  // A tap on the open button, a successful move or a failed move closes the message early;
  // otherwise WaitToClose does it when its time is up.
  auto done = [self] {
    if (FinishedTutorialStep* s = self.Get()) s->ActionDone();
  };
  if (engine::Button* open = openButton.Get()) clickToken_ = open->onClick.Subscribe(done);
  if (GameBoard* board = gameBoard.Get()) {
    successToken_ = board->SuccessMovePerformed.Subscribe(done);
    errorToken_ = board->ErrorMovePerformed.Subscribe(done);
  }
  // Stored now, while the message shows: leaving before it goes changes nothing.
  if (manager != nullptr) manager->TutorialFinshed();
  waitingTask = StartTask(WaitToClose());
}

engine::Task<> FinishedTutorialStep::WaitToClose() {
  co_await engine::WaitSeconds(kTimeToClose);
  // With the handle still set, ActionDone would stop the very task it is running in.
  waitingTask = {};
  ActionDone();
}

void FinishedTutorialStep::ActionDone() {
  // Several of the four triggers may fire for one showing; only the first gets through, so EndStep
  // runs once.
  if (ended_) return;
  ended_ = true;
  if (!waitingTask.IsNull()) {
    // The wait task clears its handle before it calls in here.
    StopTask(waitingTask);
    waitingTask = {};
  }
  Unsubscribe();
  EndStep(std::nullopt);
}

// The button and the board are checked separately, as one may be gone while the other lives. The
// tokens are cleared in any case, so the call from OnDestroy after ActionDone has nothing left to
// do.
void FinishedTutorialStep::Unsubscribe() {
  if (engine::Button* open = openButton.Get(); open != nullptr && clickToken_ != 0)
    open->onClick.Unsubscribe(clickToken_);
  if (GameBoard* board = gameBoard.Get()) {
    if (successToken_ != 0) board->SuccessMovePerformed.Unsubscribe(successToken_);
    if (errorToken_ != 0) board->ErrorMovePerformed.Unsubscribe(errorToken_);
  }
  clickToken_ = successToken_ = errorToken_ = 0;
}

void FinishedTutorialStep::OnDestroy() { Unsubscribe(); }

}  // namespace Tutorial::Steps
