// What the slot machine asks of the in-level scene around it. The game scene
// controller implements these next to its other work and the scene builder
// hands it to SlotMachineManager's fields (`gameScene`, `analytics`); every call
// is skipped while a link is empty (a slot machine in a test, or before wiring).
//
// The board's own links (game/board/board_links.h) serve the rest: the goal
// display through GameBoard::gameUi and the booster bar through
// GameBoard::boosterBar.
#pragma once

#include <string_view>

namespace SlotMachine {

// The in-level scene controller (GameScene).
class SlotMachineSceneLink {
 public:
  virtual ~SlotMachineSceneLink() = default;
  // The end-of-level test after a win was paid; true when the level has ended.
  virtual bool CheckEndGame() = 0;
  // Just before the machine slides in: sets its playfield and where that
  // slides to, from where the board stands now. Without it they stay as set.
  virtual void PlaceBoardForPanel() {}
};

// The analytics reporter's slot-machine events (FirebaseAnalyticsHandler).
class SlotMachineAnalyticsLink {
 public:
  virtual ~SlotMachineAnalyticsLink() = default;
  virtual void SlotEnterCount(int levelnumber) = 0;
  virtual void SlotSpinCount(int levelnumber) = 0;
  virtual void SlotProfitSum(int levelnumber, int profit) = 0;
  // `boosterType` is the booster's stock key, "num_boosters_" + its number.
  virtual void SlotBoosterWinCount(int levelnumber, std::string_view boosterType) = 0;
};

}  // namespace SlotMachine
