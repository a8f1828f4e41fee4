/*
 * Runs one level of play: it loads and frames the board, passes each frame's input to the right
 * taker, decides when the level ends and opens the popups around it. Start subscribes to the
 * board, loads the level and opens the goals popup; input then waits for StartGame. Board events
 * lead to CheckEndGame, which ends the game and, after a delay or an award, brings the win or
 * out-of-moves popup. RestartGame and Continue lead back into play. The flags gameStarted,
 * gameFinished and boosterMode steer the input, and an open popup holds both input and countdown.
 */
#include "game/play/game_scene.h"

#include <algorithm>
#include <exception>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/render/world_text.h"
#include "engine/ui/canvas.h"
#include "engine/storage/prefs.h"
#include "game/core/object_pool.h"
#include "game/core/background_music.h"
#include "game/core/coins_system.h"
#include "game/core/lives_system.h"
#include "game/core/puzzle_match_manager.h"
#include "game/core/alert_popup.h"
#include "game/play/compliment_text.h"
#include "game/play/end_game_popup.h"
#include "game/play/in_game_settings_popup.h"
#include "game/play/exit_game_popup.h"
#include "game/play/level_goals_popup.h"
#include "game/play/level_progress.h"
#include "game/play/no_moves_or_time_popup.h"
#include "game/services/firebase_analytics_handler.h"
#include "game/services/safe_area.h"

namespace Tessel::Game::Scenes {

using Common::GameBoard;
using Common::LimitType;
using Common::PuzzleMatchManager;
namespace PrefKeys = Common::PrefKeys;

// --- scene start and play ----------------------------------------------------------

void GameScene::Start() {
  if (auto* music = Tessel::Core::BackgroundMusic::Instance) music->Play(Tessel::Core::MusicType::ingame);
  ScaleCanvases();
  // A scene opened without the level map's selection plays the default level.
  if (PuzzleMatchManager* root = PuzzleMatchManager::instance; root != nullptr && root->lastSelectedLevel < 1) {
    root->lastSelectedLevel = defaultLevel;
  }
  GameBoard* board = gameBoard.Get();
  if (board == nullptr) {
    engine::LogError("GameScene: no board");
    return;
  }
  ListenToBoard(*board);
  board->InitializeObjectPools();
  // Without a level, Start ends here: gameStarted is not set and level is not assigned, so Update
  // and LateUpdate have nothing to do.
  if (!LoadLevel()) return;
  engine::Prefs::SetInt(kNumOutOfMovesAndTime, 0);
  level = board->level;
  FrameBoard();
  OpenLevelGoalsPopup();
  Quillmoor::FirebaseAnalyticsHandler::StartLevel(level->id, Common::CoinsSystem::CurrentCoins());
}

void GameScene::ListenToBoard(GameBoard& board) {
  // Drops earlier subscriptions first, so listening twice does not run the handlers twice. The
  // order of the tokens below is the order in which StopListeningToBoard unsubscribes them.
  StopListeningToBoard();
  listenedBoard_ = &board;
  // Both end tests run at once, in the order the board raises them.
  boardTokens_ = {board.BoardSettled.Subscribe([this] { CheckEndGame(); }),
                  board.TimeUp.Subscribe([this] { CheckEndGame(); }),
                  board.ComplimentEarned.Subscribe([this](UI::ComplimentType type) { ShowComplimentText(type); }),
                  board.AwardFinished.Subscribe([this] { StartTask(OpenEndPopupWhenUncovered(true)); })};
}

void GameScene::StopListeningToBoard() {
  if (GameBoard* board = listenedBoard_.Get()) {
    board->BoardSettled.Unsubscribe(boardTokens_[0]);
    board->TimeUp.Unsubscribe(boardTokens_[1]);
    board->ComplimentEarned.Unsubscribe(boardTokens_[2]);
    board->AwardFinished.Unsubscribe(boardTokens_[3]);
  }
  listenedBoard_ = {};
  boardTokens_.clear();
}

void GameScene::OnDestroy() { StopListeningToBoard(); }

bool GameScene::LoadLevel() {
  // The board must exist here, which Start has checked. Success is judged by the board's level
  // pointer and not by the exception: a throw that still leaves a level set counts as loaded.
  GameBoard* board = gameBoard.Get();
  const int number = GameBoard::SelectedLevelNumber();
  try {
    board->LoadLevel();
  } catch (const std::exception& e) {
    engine::LogError(std::string("GameScene: level ") + std::to_string(number) + " cannot be played: " + e.what());
  }
  if (board->level) return true;
  // Nothing to play: say so; the pause button still leads out of the level, and
  // a level that never started costs no life.
  if (Object().GetComponent<Common::LevelNotLoaded>() == nullptr) Object().AddComponent<Common::LevelNotLoaded>();
  OpenPopup<Popups::AlertPopup>(std::string(Popups::AlertPopup::kTemplate), [number](Popups::AlertPopup* p) {
    p->SetTitle("Level unavailable");
    p->SetText("Level " + std::to_string(number) + " could not be loaded.");
  });
  return false;
}

void GameScene::OpenLevelGoalsPopup() {
  // The callback holds a Ref, as the other popup callbacks here do, so if it runs after the scene
  // is gone it finds null and leaves the popup as built.
  engine::Ref<GameScene> self = this;
  OpenPopup<Popups::LevelGoalsPopup>(std::string(Popups::LevelGoalsPopup::kTemplate),
                                     [self](Popups::LevelGoalsPopup* p) {
                                       GameScene* scene = self.Get();
                                       if (scene == nullptr || !scene->level) return;
                                       p->SetLevel(scene->level->id);
                                       p->SetGoals(scene->level->goals);
                                     });
}

void GameScene::StartGame() {
  gameStarted = true;
  if (GameBoard* board = gameBoard.Get()) board->StartGame();
}

bool GameScene::AnyPopupOpen() const {
  // A popup still being opened counts as well, so no input slips through to the board before it
  // appears. Entries in currentPopups may be dead, hence the Alive test instead of a test for an
  // empty list.
  if (OpeningCount() > 0) return true;
  return std::any_of(currentPopups.begin(), currentPopups.end(), [](engine::ObjectHandle h) { return h.Alive(); });
}

void GameScene::Update() {
  if (!gameStarted || gameFinished) return;
  GameBoard* board = gameBoard.Get();
  if (board == nullptr) return;
  const bool covered = AnyPopupOpen();
  // Called in covered and uncovered frames alike, because the uncovered call is what resumes the
  // clock.
  HoldCountdownWhileCovered(covered);
  if (covered) return;
  if (boosterMode) {
    engine::Component* button = currentBoosterButton.Get();
    if (currentBoosterType == Common::BoosterType::Switch) {
      board->HandleSwitchBoosterInput(button);
    } else {
      board->HandleBoosterInput(button);
    }
    return;
  }
  if (SlotMachinePlayLink* slot = slotMachineManager.Get(); slot != nullptr && slot->IsShown()) {
    // While shown, the slot machine keeps input from the board even when its result is not ready.
    if (slot->IsResultReady()) slot->HandleInput();
    return;
  }
  board->HandleInput();
}

// Runs every frame of play; countdownHeld_ turns that into one hold and one resume per covered
// stretch, and only a clock held here is resumed here.
void GameScene::HoldCountdownWhileCovered(bool covered) {
  GameBoard* board = gameBoard.Get();
  if (board == nullptr) return;
  if (covered) {
    // Only a running clock: one the slot machine or the menu holds stays theirs.
    if (!countdownHeld_ && board->IsCountdownRunning()) {
      board->HoldCountdown();
      countdownHeld_ = true;
    }
  } else if (countdownHeld_) {
    countdownHeld_ = false;
    board->ResumeHeldCountdown();
  }
}

// --- the end of a level ----------------------------------------------------------------

bool GameScene::CheckEndGame() {
  // Returns true for a win or a game already finished and false otherwise, also when the limit has
  // run out with a goal still open. The early return keeps later board events from opening a
  // second end popup during the delay.
  if (gameFinished) return true;
  GameBoard* board = gameBoard.Get();
  if (board == nullptr || !level) return false;
  // The goals come first: the move that uses the last move may still win.
  bool complete = true;
  for (const auto& goal : level->goals) {
    if (goal && !goal->IsComplete(board->gameState)) {
      complete = false;
      break;
    }
  }
  // With a goal still open, a used-up limit ends the game towards the out-of-moves popup, and a
  // limit above zero lets play go on. With the goals complete, both cases go on to the win below.
  if (board->currentLimit <= 0) {
    EndGame();
    if (!complete) {
      StartTask(OpenPopupAfterDelay(false));
      return false;
    }
  } else if (!complete) {
    return false;
  }

  EndGame();
  // Zero counts as level 1. Winning level 7 with 7 stored saves 8 and reports an unlock; winning
  // level 3 again leaves the stored 7 alone and reports none.
  int nextLevel = engine::Prefs::GetInt(PrefKeys::kNextLevel);
  if (nextLevel == 0) nextLevel = 1;
  const bool unlocked = level->id == nextLevel;
  if (unlocked) engine::Prefs::SetInt(PrefKeys::kNextLevel, level->id + 1);
  if (PuzzleMatchManager* root = PuzzleMatchManager::instance) root->unlockedNextLevel = unlocked;

  const bool award = level->limitType == LimitType::Moves && level->awardSpecialCandies && board->currentLimit > 0;
  // When AwardSpecialCandies returns true, the win popup is left to the AwardFinished event.
  // Starting the delayed opening as well would bring the popup twice.
  if (!award || !board->AwardSpecialCandies()) StartTask(OpenPopupAfterDelay(true));
  return true;
}

engine::Task<> GameScene::OpenPopupAfterDelay(bool win) {
  co_await engine::WaitSeconds(kEndGamePopupDelay);
  co_await OpenEndPopupWhenUncovered(win);
}

engine::Task<> GameScene::OpenEndPopupWhenUncovered(bool win) {
  // The pause menu or a shop the player opened while the last move settled
  // (or the award ran) stays on top: the end popup comes once it has closed.
  if (AnyPopupOpen()) {
    const GameScene* self = this;
    co_await engine::WaitUntil([self] { return !self->AnyPopupOpen(); });
  }
  if (win) {
    OpenWinPopup();
  } else {
    OpenNoMovesOrTimePopup();
  }
}

void GameScene::EndGame() {
  // gameFinished stops Update, compliments and further end tests. The hold flag is cleared without
  // a resume, so no later frame restarts the clock of the ended game.
  if (SlotMachinePlayLink* slot = slotMachineManager.Get()) slot->Show(false);
  gameFinished = true;
  countdownHeld_ = false;
  if (GameBoard* board = gameBoard.Get()) board->EndGame();
}

void GameScene::Continue() {
  // EndGame leaves gameStarted set, so clearing gameFinished is enough for Update to take input
  // again and for the end test to run anew.
  gameFinished = false;
  if (GameBoard* board = gameBoard.Get()) board->Continue();
}

void GameScene::RestartGame() {
  engine::Prefs::SetInt(kNumOutOfMovesAndTime, 0);
  // With gameStarted off, the board gets no input until StartGame is called again. Booster mode is
  // left before the board is ended and its data reset.
  gameStarted = false;
  gameFinished = false;
  countdownHeld_ = false;
  if (boosterMode) DisableBoosterMode();
  GameBoard* board = gameBoard.Get();
  if (board == nullptr) return;
  board->EndGame();
  try {
    board->ResetLevelData();
  } catch (const std::exception& e) {
    // The board keeps the level it had; play it again as it is.
    engine::LogError(std::string("GameScene: level cannot be read again: ") + e.what());
  }
  // The board may hold a different level object after the reset, so the scene's pointer is taken
  // again before the goals popup reads it.
  level = board->level;
  if (!level) return;
  FrameBoard();
  OpenLevelGoalsPopup();
  Quillmoor::FirebaseAnalyticsHandler::RestartLevel(level->id);
}

namespace {

// The number a score-only result aims at: its score goal, else the first star.
int TargetScore(const Common::Level& level) {
  // The first score goal in the list decides: with a goal of 5000 and a score1 of 3000 the target
  // is 5000, without such a goal it is 3000.
  for (const auto& goal : level.goals) {
    if (const auto* score = dynamic_cast<const Common::ReachScoreGoal*>(goal.get())) return score->score;
  }
  return level.score1;
}

}  // namespace

void GameScene::OpenWinPopup() {
  engine::Ref<GameScene> self = this;
  OpenPopup<Popups::WinPopup>(std::string(Popups::WinPopup::kTemplate), [self](Popups::WinPopup* p) {
    GameScene* scene = self.Get();
    GameBoard* board = scene != nullptr ? scene->gameBoard.Get() : nullptr;
    if (board == nullptr || !scene->level) return;
    const Common::Level& l = *scene->level;
    const int score = board->gameState.score;
    // The win is recorded here, as the popup is filled in, and the result is the number of stars
    // to show.
    p->SetStars(Common::RecordLevelWin(l.id, score, l.score1, l.score2, l.score3));
    p->SetLevel(l.id);
    p->SetScore(score);
    p->SetTargetScore(TargetScore(l));
    if (UI::GameUi* ui = scene->gameUi.Get()) p->SetGoals(ui->GoalItems());
  });
}

void GameScene::OpenLosePopup() {
  // The life goes before the popup is opened, so that CurrentLives in the callback already gives
  // the lowered number.
  if (PuzzleMatchManager* root = PuzzleMatchManager::instance; root != nullptr && root->livesSystem != nullptr) {
    root->livesSystem->RemoveLife();
  }
  engine::Ref<GameScene> self = this;
  OpenPopup<Popups::LosePopup>(std::string(Popups::LosePopup::kTemplate), [self](Popups::LosePopup* p) {
    p->SetLivesLeft(Common::LivesSystem::CurrentLives());
    GameScene* scene = self.Get();
    GameBoard* board = scene != nullptr ? scene->gameBoard.Get() : nullptr;
    if (board == nullptr || !scene->level) return;
    p->SetLevel(scene->level->id);
    p->SetScore(board->gameState.score);
    p->SetTargetScore(TargetScore(*scene->level));
    if (UI::GameUi* ui = scene->gameUi.Get()) p->SetGoals(ui->GoalItems());
  });
}

void GameScene::OpenNoMovesOrTimePopup() {
  // No life is taken at this point; that happens in OpenLosePopup.
  engine::Ref<GameScene> self = this;
  OpenPopup<Popups::NoMovesOrTimePopup>(std::string(Popups::NoMovesOrTimePopup::kTemplate),
                                        [self](Popups::NoMovesOrTimePopup* p) { p->SetGameScene(self.Get()); });
}

// --- buttons and effects -----------------------------------------------------------------

void GameScene::OnPauseButtonPressed() {
  if (AnyPopupOpen()) {
    CloseCurrentPopup();
    return;
  }
  OpenPopup<Popups::InGameSettingsPopup>(std::string(Popups::InGameSettingsPopup::kTemplate));
}

void GameScene::OnBackPressed() {
  // The order matters: a popup on its way in swallows the key, then backKeyHeld may claim it, then
  // the current popup's close button is pressed, and only in running play does the key pause. The
  // result of the close press is ignored, so the key does not open the pause menu behind a popup.
  if (OpeningCount() > 0) return;
  if (backKeyHeld && backKeyHeld()) return;
  if (CurrentPopup() != nullptr) {
    (void)PressCloseOfCurrentPopup();
    return;
  }
  if (!gameStarted || gameFinished) return;
  OnPauseButtonPressed();
}

void GameScene::OnExitButtonPressed() {
  OpenPopup<Popups::ExitGamePopup>(std::string(Popups::ExitGamePopup::kTemplate));
}

void GameScene::ShowComplimentText(UI::ComplimentType type) {
  if (gameFinished) return;
  Common::FxPool* pools = fxPool.Get();
  Tessel::Core::ObjectPool* pool = pools != nullptr ? pools->complimentTextPool.Get() : nullptr;
  engine::SceneObject* object = pool != nullptr ? pool->GetObject() : nullptr;
  if (object == nullptr) return;
  auto* compliment = object->GetComponent<UI::ComplimentText>();
  // Only an object's first use comes in here; later uses find the component, with the sizes
  // already raised and the label linked.
  if (compliment == nullptr) {
    compliment = object->AddComponent<UI::ComplimentText>();
    if (auto* label = object->GetComponent<engine::WorldText>()) {
      // Big enough to read across a busy board.
      label->fontSize = std::max(label->fontSize, 1.1f);
      label->outlineWidth = std::max(label->outlineWidth, 0.09f);
      compliment->complimentLabel = label;
    }
  }
  // Over the middle of the board, a little above it, where the eye already is.
  engine::Vec2 at{};
  const GameBoard* board = gameBoard.Get();
  if (const engine::SceneObject* anchor = complimentAnchor.Get()) {
    at = anchor->Position();
  } else if (const engine::SceneObject* centre = board != nullptr ? board->boardCenter.Get() : nullptr) {
    at = centre->Position();
  }
  // One and a half tiles up: with tiles 1.2 high the text sits 1.8 above the anchor.
  if (board != nullptr) at.y += board->tileH * 1.5f;
  object->SetPosition(at);
  compliment->SetComplimentType(type);
}

float GameScene::CanvasMatch() {
  const engine::Rect safe = engine::Screen::SafeArea();
  const bool sized = safe.width > 0.0f && safe.height > 0.0f;
  // Wider than a portrait tablet: the display is built for a portrait screen, so
  // it keeps to the height, as a phone of that height would show it.
  if (sized && safe.width > safe.height * kWidestPortrait) return 1.0f;
  return PuzzleMatchManager::Config().GetCanvasScalingMatch();
}

void GameScene::ScaleCanvases() {
  const float match = CanvasMatch();
  if (engine::Canvas* popups = canvas.Get()) popups->matchWidthOrHeight = match;
  if (UI::GameUi* ui = gameUi.Get()) {
    if (auto* rect = ui->GetComponent<engine::RectTransform>()) {
      if (engine::Canvas* hud = rect->RootCanvas()) hud->matchWidthOrHeight = match;
    }
    // Its insets in the new units before anything is placed by them.
    if (::Game::SafeArea* safe = ui->safeArea.Get()) safe->Refresh();
  }
}

void GameScene::FrameBoard() {
  engine::Camera* camera = engine::Camera::Main();
  const GameBoard* board = gameBoard.Get();
  const engine::RectTransform* area = playArea.Get();
  if (camera == nullptr || board == nullptr || !board->level || !board->gameConfig) return;
  const float screenW = float(std::max(engine::Screen::Width(), 1));
  const float screenH = float(std::max(engine::Screen::Height(), 1));
  framedFor_ = {screenW, screenH};
  // The board's own view: its width, scaled by the zoom level, fills the screen.
  const float totalWidth = board->tileW * float(board->Width() - 1);
  // orthographicSize is half the view's height in world units. Nine columns of width 1 at zoom 1.2
  // on a 1080 by 1920 screen give 8 * 1.2 * 1.778 * 0.5 = 8.53, a view 9.6 wide.
  const float size = totalWidth * board->gameConfig->GetZoomLevel() * (screenH / screenW) * 0.5f;
  if (size > 0.0f) camera->orthographicSize = size;

  const float boardH = board->tileH * float(board->Height());
  const float boardW = board->tileW * float(board->Width());
  float centreY = 0.0f;
  if (const engine::SceneObject* centre = board->boardCenter.Get()) centreY = centre->Position().y;
  float targetY = screenH * 0.5f;
  if (area != nullptr) {
    engine::Rect r = area->ScreenRect();
    // Moves the area's top down past the buttons and keeps its bottom: y 200 and height 1000 with
    // 260 to clear become 260 and 940. A value in the lower half is ignored, as it would leave the
    // board too little room.
    if (keptClearTop_ > r.y && keptClearTop_ < r.y + r.height * 0.5f) {
      r.height -= keptClearTop_ - r.y;
      r.y = keptClearTop_;
    }
    // Too tall for the space the display leaves (a wide window): show more world.
    const float heightMargin = 0.97f;
    // A board of 1000 pixels in an area 800 high may use 776, so the view grows by 1.29. The
    // factor is above 1 here and in the width test, so each step only zooms out and the second
    // cannot undo the first; it reads PixelsPerUnit again because the first may have changed it.
    if (r.height > 1.0f && boardH * camera->PixelsPerUnit() > r.height * heightMargin) {
      camera->orthographicSize *= boardH * camera->PixelsPerUnit() / (r.height * heightMargin);
    }
    // A small board's zoom can leave its edge cells cut; keep a rim of the world.
    const float widthMargin = 0.96f;
    if (r.width > 1.0f && boardW * camera->PixelsPerUnit() > r.width * widthMargin) {
      camera->orthographicSize *= boardW * camera->PixelsPerUnit() / (r.width * widthMargin);
    }
    targetY = r.y + r.height * 0.5f;
  }
  const float ppu = camera->PixelsPerUnit();
  if (ppu <= 0.0f) return;
  engine::SceneObject& cam = camera->Object();
  // Screen y grows downwards and world y upwards. If the area's middle is 60 pixels below the
  // screen's and a unit is 100 pixels, the camera goes 0.6 above the board's centre, which shows
  // the board 60 pixels lower.
  cam.SetPosition({cam.Position().x, centreY - (screenH * 0.5f - targetY) / ppu});
  if (engine::SpriteRenderer* bg = background.Get()) {
    const engine::Rect view = camera->WorldRect();
    bg->Object().SetPosition(view.Center());
    // Cover the view whatever its aspect; the art keeps its own.
    bg->size = {0.0f, std::max(view.height, view.width * 1920.0f / 1080.0f)};
  }
}

void GameScene::LateUpdate() {
  // A resized window frames the board anew.
  const engine::Vec2 screen{float(engine::Screen::Width()), float(engine::Screen::Height())};
  if (level && screen != framedFor_) {
    // Canvases come first, because the play area FrameBoard measures depends on their scale. The
    // cleared strip is forgotten, since it was measured in pixels of the old screen.
    ScaleCanvases();
    keptClearTop_ = 0.0f;
    FrameBoard();
    if (boosterMode) FitBoosterOverlay();
  }
  if (level) KeepButtonsOffTheBoard();
}

void GameScene::KeepButtonsOffTheBoard() {
  const GameBoard* board = gameBoard.Get();
  const engine::Camera* camera = engine::Camera::Main();
  if (board == nullptr || camera == nullptr || board->tilePositions.empty()) return;
  // The buttons are kept once found, hidden or not, and looked up by name again
  // only while one is missing and the interface's tree has changed since: this
  // runs every frame, a search walks every object (thousands of pooled ones), and
  // the slot machine hides the open button for as long as it is shown.
  engine::World& world = Object().GetWorld();
  engine::SceneObject* open = openButton_.Get();
  engine::SceneObject* gear = gear_.Get();
  if ((open == nullptr || gear == nullptr) && buttonsLookedUpAt_ != world.UiTreeChanges()) {
    buttonsLookedUpAt_ = world.UiTreeChanges();
    open = world.Find("OpenButton");
    const engine::SceneObject* menu = world.Find("SettingsButton");
    gear = menu != nullptr ? menu->Find("MenuArea/Gear") : nullptr;
    openButton_ = open != nullptr ? open->Handle() : engine::ObjectHandle{};
    gear_ = gear != nullptr ? gear->Handle() : engine::ObjectHandle{};
  }
  // Only with the board at home: the slot machine moves it down while shown.
  if (open == nullptr || !open->ActiveInHierarchy()) return;
  float bottom = 0.0f;
  auto below = [&bottom](const engine::SceneObject* o) {
    const auto* rect = o != nullptr && o->ActiveInHierarchy() ? o->GetComponent<engine::RectTransform>() : nullptr;
    if (rect == nullptr) return;
    const engine::Rect r = rect->ScreenRect();
    bottom = std::max(bottom, r.y + r.height);
  };
  below(open);
  below(gear);
  const float top = camera->WorldToScreen(board->CellPosition(0)).y - 0.5f * camera->PixelsPerUnit() * board->tileH;
  constexpr float kGap = 4.0f;
  // Ends when the buttons already clear the board, or when this clearance has been applied before;
  // without the second test, a board that still overlaps would be framed again every frame. With
  // buttons reaching down to 250 and the board's top at 240, keptClearTop_ becomes 254. Until a
  // resize sets it back to 0 it only grows.
  if (bottom + kGap <= top + 0.5f || bottom + kGap <= keptClearTop_ + 0.5f) return;
  keptClearTop_ = bottom + kGap;
  FrameBoard();
}

// --- booster mode ------------------------------------------------------------------------

std::string_view GameScene::BoosterPrompt(Common::BoosterType type) {
  switch (type) {
    case Common::BoosterType::Lollipop: return "Select a tile for the lollipop:";
    case Common::BoosterType::Bomb: return "Select a tile for the bomb:";
    case Common::BoosterType::Switch: return "Swap two tiles:";
    case Common::BoosterType::ColorBomb: return "Select a tile for the color bomb:";
  }
  return "";
}

void GameScene::EnableBoosterMode(engine::Component* button, Common::BoosterType type) {
  // Button and type are set together with the flag, since Update reads all three. The overlay is
  // fitted to the board's present place before it fades in.
  boosterMode = true;
  currentBoosterButton = button;
  currentBoosterType = type;
  FitBoosterOverlay();
  FadeInInGameBoosterOverlay();
  if (GameBoard* board = gameBoard.Get()) board->OnBoosterModeEnabled();
  if (engine::Text* prompt = ingameBoosterText.Get()) prompt->text.assign(BoosterPrompt(type));
}

void GameScene::DisableBoosterMode() {
  boosterMode = false;
  FadeOutInGameBoosterOverlay();
  if (GameBoard* board = gameBoard.Get()) board->OnBoosterModeDisabled();
}

void GameScene::SetBoosterOverlayAlpha(float alpha) {
  if (engine::CanvasGroup* panel = ingameBoosterPanel.Get()) panel->alpha = alpha;
  if (engine::Text* prompt = ingameBoosterText.Get()) {
    if (auto* group = prompt->GetComponent<engine::CanvasGroup>()) group->alpha = alpha;
  }
}

void GameScene::FitBoosterOverlay() {
  engine::CanvasGroup* panel = ingameBoosterPanel.Get();
  const GameBoard* board = gameBoard.Get();
  const engine::Camera* camera = engine::Camera::Main();
  if (panel == nullptr || board == nullptr || camera == nullptr || board->tilePositions.empty()) return;
  auto* rect = panel->GetComponent<engine::RectTransform>();
  const engine::Canvas* root = rect != nullptr ? rect->RootCanvas() : nullptr;
  const float scale = root != nullptr ? root->ScaleFactor() : 0.0f;
  if (scale <= 0.0f) return;
  // The board's cells and the overlay's distances to them, in canvas units.
  const engine::Rect area = rect->ScreenRect();
  // Cell positions are centres, so half a tile is taken off at the first cell and added at the
  // last to reach the board's outer corners.
  const engine::Vec2 half = engine::Vec2{board->tileW, board->tileH} * (0.5f * camera->PixelsPerUnit());
  const engine::Vec2 first = camera->WorldToScreen(board->CellPosition(0)) - half;
  const engine::Vec2 last = camera->WorldToScreen(board->CellPosition(int(board->tilePositions.size()) - 1)) + half;
  // With a scale of 2 and an overlay from 0 to 1080 pixels, a board from 60 to 1020 leaves 30
  // units on either side. Clamping to 0 keeps a board that reaches past the overlay from giving a
  // strip a negative size.
  const float left = std::max(0.0f, (first.x - area.x) / scale);
  const float right = std::max(0.0f, (area.x + area.width - last.x) / scale);
  const float top = std::max(0.0f, (first.y - area.y) / scale);
  const float bottom = std::max(0.0f, (area.y + area.height - last.y) / scale);
  auto strip = [&panel](const char* name) {
    engine::SceneObject* o = panel->Object().Find(name);
    return o != nullptr ? o->GetComponent<engine::RectTransform>() : nullptr;
  };
  // Distances from the upper and right edges go in as negative offsets. The side strips are cut
  // short by top and bottom, so they run beside the board's rows and leave the corners to the
  // other two.
  if (engine::RectTransform* r = strip("Top")) r->SetOffsetMin({r->OffsetMin().x, -top});
  if (engine::RectTransform* r = strip("Bottom")) r->SetOffsetMax({r->OffsetMax().x, bottom});
  if (engine::RectTransform* r = strip("Left")) {
    r->SetOffsetMin({r->OffsetMin().x, bottom});
    r->SetOffsetMax({left, -top});
  }
  if (engine::RectTransform* r = strip("Right")) {
    r->SetOffsetMin({-right, bottom});
    r->SetOffsetMax({r->OffsetMax().x, -top});
  }
}

void GameScene::SetBoosterOverlayBlocks(bool blocks) {
  if (engine::CanvasGroup* panel = ingameBoosterPanel.Get()) panel->blocksRaycasts = blocks;
}

void GameScene::FadeInInGameBoosterOverlay() {
  // Stops an earlier fade-in first, so that two do not write the alpha at once. Blocking is turned
  // on when the fade completes, not when it starts.
  ingameBoosterBgTweenId.Kill();
  engine::Ref<GameScene> self = this;
  ingameBoosterBgTweenId = engine::Tweens::Value(0.0f, 1.0f, kBoosterFadeInTime, [self](float a) {
                             if (GameScene* s = self.Get()) s->SetBoosterOverlayAlpha(a);
                           }).OnComplete([self] {
    if (GameScene* s = self.Get()) s->SetBoosterOverlayBlocks(true);
  });
}

void GameScene::FadeOutInGameBoosterOverlay() {
  ingameBoosterBgTweenId.Kill();
  engine::Ref<GameScene> self = this;
  engine::Tweens::Value(1.0f, 0.0f, kBoosterFadeOutTime, [self](float a) {
    if (GameScene* s = self.Get()) s->SetBoosterOverlayAlpha(a);
  }).OnComplete([self] {
    // Blocking is lifted only once the overlay has faded out completely.
    if (GameScene* s = self.Get()) s->SetBoosterOverlayBlocks(false);
  });
}

}  // namespace Tessel::Game::Scenes
