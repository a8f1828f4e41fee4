// The slot machine's view of the in-level scene and the scene's view of the
// slot machine, on the "GameScene" object next to GameSceneLinks:
//   - GameScene::slotMachineManager reaches the machine through it
//     (shown, result ready, drag input, hide);
//   - the machine's `gameScene` and `analytics` point at it: a paid goal runs
//     the scene's end-of-level test, its events go to FirebaseAnalyticsHandler.
// It also stops a timed level's countdown while the machine is in and starts it
// again when the machine has gone, whichever button or caller moved it, and
// keeps the machine's idea of where the board slides to in step with the
// board's framing on screen.
//
// Every call is skipped while the scene or the machine is gone.
#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/play/slot_machine_play_link.h"
#include "game/slotmachine/slot_machine_links.h"

namespace engine {
class CanvasGroup;
}  // namespace engine

namespace SlotMachine {
class SlotMachineManager;
}  // namespace SlotMachine

namespace Tessel::Game::Scenes {

class GameScene;

class SlotMachineSceneLinks : public engine::Component,
                              public SlotMachinePlayLink,
                              public ::SlotMachine::SlotMachineSceneLink,
                              public ::SlotMachine::SlotMachineAnalyticsLink {
 public:
  engine::Ref<GameScene> scene;
  engine::Ref<::SlotMachine::SlotMachineManager> manager;
  // The part of the level display under the panel (the cabinet is drawn in the
  // world, below every canvas): faded out while the machine is in.
  engine::Ref<engine::CanvasGroup> coveredDisplay;

  // What the scene asks of the machine.
  [[nodiscard]] bool IsShown() const override;
  [[nodiscard]] bool IsResultReady() const override;
  void HandleInput() override;
  void Show(bool show) override;

  // What the machine asks of the scene.
  bool CheckEndGame() override;
  // The board slides down until its top row clears the panel, by at most
  // kMaxSlideRows rows, so a tall board keeps most of itself on screen.
  void PlaceBoardForPanel() override;
  void SlotEnterCount(int levelnumber) override;
  void SlotSpinCount(int levelnumber) override;
  void SlotProfitSum(int levelnumber, int profit) override;
  void SlotBoosterWinCount(int levelnumber, std::string_view boosterType) override;

 protected:
  void Update() override;

 private:
  static constexpr float kMaxSlideRows = 3.0f;

  bool wasShown_ = false;
};

}  // namespace Tessel::Game::Scenes
