// GameScene: the controller of the in-level scene. It starts the level behind
// the goals popup, gives each frame's pointer to the board, the booster mode or
// the slot machine, and after every settled move decides whether the level is
// won, lost or still running; then it runs the end of the level (the win popup
// with stars and stored progress, or the offer of extra moves or time and the
// lose popup), restarts, pauses and exits.
//
// Index
//   1. Configured   board, display, effect pools, slot machine, booster overlay
//   2. State        gameStarted, gameFinished, booster mode
//   3. Level flow   StartGame, CheckEndGame, EndGame, Continue, RestartGame
//   4. End popups   OpenWinPopup, OpenNoMovesOrTimePopup, OpenLosePopup
//   5. Buttons      pause, exit
//   6. Booster mode EnableBoosterMode, DisableBoosterMode and the overlay fades
//
// Calls go down, events come up: the scene calls the board's level operations
// (StartGame, EndGame, Continue, the inputs) and hears the board's events
// (BoardSettled and TimeUp: CheckEndGame; ComplimentEarned; AwardFinished: the
// win popup). The slot machine's paid goals reach it through
// SlotMachineSceneLinks, which credits the board and then calls CheckEndGame.
// Booster mode is entered by the booster buttons and left by the board's
// booster input through GameSceneLinks (on the same object, so the board finds
// the popup stack there too).
//
// Lifetime: one per in-level scene, on the object named "GameScene" (the lives
// system looks for it when the game quits mid-level). Its tasks end with it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"
#include "engine/core/tween.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "game/board/board_links.h"
#include "game/board/game_board.h"
#include "game/board/gameplay_constants.h"
#include "game/board/tile_pool.h"
#include "game/common/enums.h"
#include "game/core/base_scene.h"
#include "game/core/pref_keys.h"
#include "game/play/game_ui.h"
#include "game/play/slot_machine_play_link.h"

namespace Tessel::Game::Scenes {

class GameScene : public Tessel::Core::BaseScene {
 public:
  // The stored count of out-of-limit offers in this attempt.
  static constexpr std::string_view kNumOutOfMovesAndTime = Common::PrefKeys::kNumOutOfMovesAndTime;
  // Seconds before the win or out-of-limit popup.
  static constexpr double kEndGamePopupDelay = Common::GameplayConstants::EndGamePopupDelay;
  // Seconds of the booster overlay's fades.
  static constexpr float kBoosterFadeInTime = 0.4f;
  static constexpr float kBoosterFadeOutTime = 0.2f;
  // The level a scene opened without a level map selection plays.
  static inline int defaultLevel = 1;

  // ------------------------------------------------------------------------
  // 1. Configured
  // ------------------------------------------------------------------------
  engine::Ref<Common::GameBoard> gameBoard;
  engine::Ref<UI::GameUi> gameUi;
  engine::Ref<Common::FxPool> fxPool;
  Common::Link<SlotMachinePlayLink> slotMachineManager;
  engine::Ref<engine::CanvasGroup> ingameBoosterPanel;  // the darkening overlay
  engine::Ref<engine::Text> ingameBoosterText;          // the prompt (with its own canvas group)
  // Where compliments show (world units); the board's centre when empty.
  engine::ObjectHandle complimentAnchor;
  // The part of the screen the board is framed in (between the top display
  // and the booster bar), and the world behind it, sized to the view.
  engine::Ref<engine::RectTransform> playArea;
  engine::Ref<engine::SpriteRenderer> background;

  // ------------------------------------------------------------------------
  // 2. State
  // ------------------------------------------------------------------------
  std::shared_ptr<Common::Level> level;  // taken from the board after it loads
  bool gameStarted = false;              // the goals popup has gone and play runs
  bool gameFinished = false;             // the limit ran out or the level is won
  bool boosterMode = false;
  engine::Ref<engine::Component> currentBoosterButton;
  Common::BoosterType currentBoosterType = Common::BoosterType::Lollipop;
  engine::TweenHandle ingameBoosterBgTweenId;

  // ------------------------------------------------------------------------
  // 3. Level flow
  // ------------------------------------------------------------------------
  // The goals popup has gone: play starts.
  void StartGame();
  // Tests for the end of the level; true when it has ended (won, or finished
  // already). Called after every settled move, when the time is up and after
  // the slot machine paid.
  bool CheckEndGame();
  // Hides the slot machine, ignores input, stops the countdown.
  void EndGame();
  // After extra moves or time were bought.
  void Continue();
  void RestartGame();

  // ------------------------------------------------------------------------
  // 4. End popups
  // ------------------------------------------------------------------------
  void OpenWinPopup();
  void OpenLosePopup();
  void OpenNoMovesOrTimePopup();

  // ------------------------------------------------------------------------
  // 5. Buttons and effects
  // ------------------------------------------------------------------------
  // Closes the topmost popup, or opens the in-game settings when none is open.
  void OnPauseButtonPressed();
  // The back key: opens the pause popup during play; with a popup open it
  // presses that popup's close button (a second press closes the pause popup),
  // and leaves a popup that waits for a choice alone.
  void OnBackPressed() override;
  // True while something guides the player over the level (the tutorial's
  // overlay): the back key is then ignored, as the covered pause button is.
  std::function<bool()> backKeyHeld;
  void OnExitButtonPressed();
  void ShowComplimentText(UI::ComplimentType type);

  // ------------------------------------------------------------------------
  // 6. Booster mode
  // ------------------------------------------------------------------------
  // `button` is the booster button that started it (handed back to the board's
  // booster input every frame).
  void EnableBoosterMode(engine::Component* button, Common::BoosterType type);
  void DisableBoosterMode();
  void FadeInInGameBoosterOverlay();
  void FadeOutInGameBoosterOverlay();
  // "Select a tile for the lollipop:" and the others.
  [[nodiscard]] static std::string_view BoosterPrompt(Common::BoosterType type);

  // Moves the camera (and, when the board would not fit, widens its view) so
  // the board sits in the middle of the play area.
  void FrameBoard();
  // The width/height match of the level's canvases on the screen as it is: the
  // configuration's, but a safe area wider than kWidestPortrait (landscape,
  // square windows) matches the height.
  [[nodiscard]] static float CanvasMatch();
  // Width over height of the widest screen laid out as a portrait one (a tablet's 3:4).
  static constexpr float kWidestPortrait = 0.75f;

  // True while a popup is open or about to open.
  [[nodiscard]] bool AnyPopupOpen() const;
  [[nodiscard]] int LevelId() const { return level ? level->id : 0; }

 protected:
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  // Hears the board's events for as long as both exist.
  void ListenToBoard(Common::GameBoard& board);
  void StopListeningToBoard();
  bool LoadLevel();
  void OpenLevelGoalsPopup();
  void SetBoosterOverlayAlpha(float alpha);
  void SetBoosterOverlayBlocks(bool blocks);
  // Closes the overlay's four strips in on the board's cells, wherever the
  // window and the layout put them, so only the board stays bright.
  void FitBoosterOverlay();
  // Sets both canvases' match for the screen as it is now.
  void ScaleCanvases();
  engine::Task<> OpenPopupAfterDelay(bool win);
  // The win popup or the out-of-limit offer, at once or, while the player has
  // a popup open, as soon as it has closed.
  engine::Task<> OpenEndPopupWhenUncovered(bool win);
  // A timed level's clock waits while a popup covers the level (the pause
  // menu, the exit question, the booster shop): it stops a running countdown
  // and starts it again once the level shows.
  void HoldCountdownWhileCovered(bool covered);
  bool countdownHeld_ = false;  // this scene stopped the countdown

  engine::Vec2 framedFor_{};  // the screen size the board was framed for
  // Screen pixels at the top of the play area kept clear of the board: the
  // gear and the slot machine's open button sit there.
  float keptClearTop_ = 0.0f;
  // Moves the board below those buttons when they cover its top row.
  void KeepButtonsOffTheBoard();
  engine::ObjectHandle openButton_;
  engine::ObjectHandle gear_;
  std::uint64_t buttonsLookedUpAt_ = UINT64_MAX;
  engine::Ref<Common::GameBoard> listenedBoard_;
  std::vector<engine::EventToken> boardTokens_;
};

// Booster mode for the booster buttons and the board's booster input: forwards
// to the GameScene on the same object.
class GameSceneLinks : public engine::Component, public Common::GameSceneLink {
 public:
  engine::Ref<GameScene> scene;

  void EnableBoosterMode(engine::Component* button, Common::BoosterType type) override {
    if (GameScene* s = scene.Get()) s->EnableBoosterMode(button, type);
  }
  void DisableBoosterMode() override {
    if (GameScene* s = scene.Get()) s->DisableBoosterMode();
  }
};

}  // namespace Tessel::Game::Scenes
