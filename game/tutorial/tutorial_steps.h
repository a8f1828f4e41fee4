// The eight steps of the first-play tutorial, in the order they run:
//
//   SwipeTutorialStep, SwipeSpinTutorialStep   a swap on the board (blue, green)
//   OpenSlotMachineTutorialStep                tap the tab that opens the machine
//   SpinSlotMachineTutorialStep                spin; the win is forced one tile short
//   SwipeSlotMachineItemsTutorialStep          drag that tile into the line
//   SpinSlotMachineForBoosterTutorialStep      spin; a lollipop win is forced
//   CloseSlotMachineTutorialStep               close the machine
//   FinishedTutorialStep                       the closing message
//
// The hand-overs rely on that order: the spin step lifts the booster button
// outside its own parts and hands it on (disabled) to the swipe step, which
// hands it on to the booster step, which puts everything back. The slot steps
// force results through the machine's overrides and clear them when they end.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/task.h"
#include "game/common/enums.h"
#include "game/tutorial/tutorial_manager.h"
#include "game/tutorial/tutorial_step_base.h"

namespace engine {
class Animator;
class Button;
class ParticleSystem;
class SortedRenderer;
}  // namespace engine

namespace Tutorial::Steps {

// Both board-swipe steps: lift the shown tiles, highlight those of the step's
// colour, point at one of them with the swipe gesture, and end once the board
// has kept its lock state for more than 0.5 s after a legal swap.
class BoardSwipeStep : public TutorialStepBase {
 public:
  engine::Ref<Tessel::Game::Common::GameBoard> gameBoard;
  std::vector<engine::Vec2> shownTiles;
  engine::Ref<engine::Animator> animatedFingerAnimator;
  std::vector<std::shared_ptr<TutorialTileData>> tileDatas;

  static constexpr double kSettleTime = 0.5;

  void ShowTutorialParts() override;
  void HideTutorialParts(std::optional<FrontParts>& frontPartsToReUse) override;
  // The index of the shown tile the finger points at (the candy to drag up).
  [[nodiscard]] int FingerTile() const { return fingerTile_; }

 protected:
  BoardSwipeStep(Tessel::Game::Common::CandyColor color, int fingerTile) : color_(color), fingerTile_(fingerTile) {}
  void OnDestroy() override;

 private:
  void GameBoardOnMovePerformed();
  engine::Task<> WaitForGameBoardToBeFinished();
  Tessel::Game::Common::CandyColor color_;
  int fingerTile_;
  engine::EventToken moveToken_ = 0;
};

class SwipeTutorialStep : public BoardSwipeStep {
 public:
  SwipeTutorialStep() : BoardSwipeStep(Tessel::Game::Common::CandyColor::Blue, 0) {}
};

class SwipeSpinTutorialStep : public BoardSwipeStep {
 public:
  SwipeSpinTutorialStep() : BoardSwipeStep(Tessel::Game::Common::CandyColor::Green, 1) {}
};

class OpenSlotMachineTutorialStep : public TutorialStepBase {
 public:
  engine::Ref<engine::Button> openButton;
  engine::Vec2 fingerOffset{};
  engine::ObjectHandle animatedFingerTransform;

  static constexpr double kPauseWhileOpening = 0.75;
  static constexpr float kFingerTilt = -40.0f;

  void ShowTutorialParts() override;
  void HideTutorialParts(std::optional<FrontParts>& frontPartsToReUse) override;

 protected:
  void OnDestroy() override;

 private:
  void OnOpenSlotMachine();
  engine::Task<> GreyOutAgainAfterPause();
  engine::EventToken clickToken_ = 0;
};

class SpinSlotMachineTutorialStep : public TutorialStepBase {
 public:
  engine::Ref<engine::Button> spinButton;
  engine::Ref<SlotMachine::SlotMachineManager> slotMachineManager;
  std::vector<engine::ObjectHandle> frontTransformsToStay;
  engine::ObjectHandle bottomBarGreyOut;
  engine::ObjectHandle boosterButtonTransform;
  engine::ObjectHandle safeAreaTransform;
  FrontPartDataRef boosterButtonFrontPartData;

  // The reel (from 0) whose tile stands off the line.
  static constexpr int kSwipeResultSlotIndex = 3;

  void ShowTutorialParts() override;
  void HideTutorialParts(std::optional<FrontParts>& frontPartsToReUse) override;

 protected:
  void OnDestroy() override;

 private:
  void OnSpinSlotMachine();
  void SpinFinished();
  engine::EventToken clickToken_ = 0;
  engine::EventToken spinToken_ = 0;
};

class SwipeSlotMachineItemsTutorialStep : public TutorialStepBase {
 public:
  // A particle renderer's sorting before the win lifted it.
  class ExplosionParticleSystemData {
   public:
    engine::Ref<engine::SortedRenderer> Renderer;
    std::string SortingLayerName;
    int SortingOrder = 0;
  };

  engine::Ref<SlotMachine::SlotMachineManager> slotMachineManager;
  engine::Ref<engine::ParticleSystem> coinsParticleSystem;
  engine::Ref<engine::Animator> animatedFingerAnimator;
  std::vector<engine::ObjectHandle> frontTransformsToStay;
  engine::Ref<engine::Button> spinButton;
  engine::Ref<engine::Button> shopButton;
  engine::ObjectHandle boosterButtonTransform;
  FrontPartDataRef boosterButtonFrontPartData;
  std::vector<ExplosionParticleSystemData> explosionParticleSystemDatas;

  void ShowTutorialParts() override;
  void HideTutorialParts(std::optional<FrontParts>& frontPartsToReUse) override;

 protected:
  void OnDestroy() override;

 private:
  void OnExplosion(engine::SceneObject* effect);
  void RewardsEarningStarted();
  void OnRewardsEarningFinished();
  engine::EventToken startedToken_ = 0;
  engine::EventToken finishedToken_ = 0;
};

class SpinSlotMachineForBoosterTutorialStep : public TutorialStepBase {
 public:
  engine::Ref<engine::Button> spinButton;
  engine::Ref<SlotMachine::SlotMachineManager> slotMachineManager;
  engine::Ref<engine::ParticleSystem> coinsParticleSystem;
  engine::ObjectHandle bottomBarGreyOut;

  static constexpr double kPauseAfterWin = 1.0;

  void ShowTutorialParts() override;
  void HideTutorialParts(std::optional<FrontParts>& frontPartsToReUse) override;

 protected:
  void OnDestroy() override;

 private:
  void OnSpinSlotMachine();
  void RewardsEarningStarted();
  void OnRewardsEarningFinished();
  engine::Task<> EndAfterPause();
  engine::EventToken clickToken_ = 0;
  engine::EventToken startedToken_ = 0;
  engine::EventToken finishedToken_ = 0;
};

class CloseSlotMachineTutorialStep : public TutorialStepBase {
 public:
  engine::Ref<engine::Button> closeButton;
  engine::Vec2 fingerOffset{};
  engine::ObjectHandle animatedFingerTransform;
  engine::Ref<engine::Button> shopButton;
  engine::ObjectHandle boosterButtonTransform;

  void ShowTutorialParts() override;
  void HideTutorialParts(std::optional<FrontParts>& frontPartsToReUse) override;

 protected:
  void OnDestroy() override;

 private:
  void OnCloseSlotMachine();
  engine::EventToken clickToken_ = 0;
};

class FinishedTutorialStep : public TutorialStepBase {
 public:
  engine::Ref<Tessel::Game::Common::GameBoard> gameBoard;
  engine::Ref<engine::Button> openButton;
  engine::TaskHandle waitingTask;

  static constexpr double kDelayBeforeMessage = 1.5;
  static constexpr double kTimeToClose = 5.0;

  void ShowTutorialParts() override;

 protected:
  void OnDestroy() override;

 private:
  engine::Task<> ShowAfterDelay();
  engine::Task<> WaitToClose();
  void ActionDone();
  void Unsubscribe();
  engine::EventToken clickToken_ = 0;
  engine::EventToken successToken_ = 0;
  engine::EventToken errorToken_ = 0;
  bool ended_ = false;
};

}  // namespace Tutorial::Steps
