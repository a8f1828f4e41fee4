// Booster, hint and award tests: the play fixture plus the scene controller's
// side of booster mode and the win popup, a real popup stack on the same object
// (so the board's popups open for real), the real booster bar, and a driver
// that hands each frame's pointer to the booster input while the mode lasts.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "game/play/booster_bar.h"
#include "game/core/base_scene.h"
#include "game/core/popup.h"
#include "tests/game/board/play_fixture.h"

namespace board_test {

// Booster mode, and the board's end tests and award end as the scene hears them.
class BoosterSide : public engine::Component, public GameSceneLink {
 public:
  void Listen(GameBoard& board) {
    board.BoardSettled.Subscribe([this] { ++endChecks; });
    board.TimeUp.Subscribe([this] { ++endChecks; });
    board.AwardFinished.Subscribe([this] { OpenWinPopup(); });
  }
  void EnableBoosterMode(engine::Component* b, BoosterType t) override {
    boosterMode = true;
    button = b;
    type = t;
    ++enabled;
  }
  void DisableBoosterMode() override {
    boosterMode = false;
    ++disabled;
  }
  void OpenWinPopup() {
    ++wins;
    winAt = engine::Time::TimeSinceStart();
  }

  bool boosterMode = false;
  engine::Component* button = nullptr;
  BoosterType type = BoosterType::Lollipop;
  int enabled = 0, disabled = 0, wins = 0, endChecks = 0;
  double winAt = -1.0;
};

class BoosterDriver : public engine::Component {
 public:
  GameBoard* board = nullptr;
  BoosterSide* side = nullptr;

 protected:
  void Update() override {
    if (board == nullptr || side == nullptr || !side->boosterMode) return;
    if (side->type == BoosterType::Switch) {
      board->HandleSwitchBoosterInput(side->button);
    } else {
      board->HandleBoosterInput(side->button);
    }
  }
};

class BoosterTest : public PlayTest {
 protected:
  BoosterTest() {
    engine::World& world = scene.headless.world();
    {
      engine::World::BuildScope build(world);
      engine::SceneObject* controller = world.CreateObject("GameScene");
      boosterSide = controller->AddComponent<BoosterSide>();
      popups = controller->AddComponent<Tessel::Core::BaseScene>();
      popups->canvas = engine::CreateCanvas("Canvas", 10);
      boosterDriver = world.CreateObject("BoosterDriver")->AddComponent<BoosterDriver>();
    }
    scene.board->gameScene = boosterSide;
    boosterSide->Listen(*scene.board);
    boosterDriver->board = scene.board;
    boosterDriver->side = boosterSide;
    {
      engine::World::BuildScope build(world);
      engine::Canvas* hud = engine::CreateCanvas("Hud", 0);
      bar = BuildBoosterBar(&hud->Object(), scene.board);
    }
    scene.headless.RunFrames(1);
  }

  BuyBoosterButton* Button(BoosterType type) { return bar->Button(type); }
  void SetCount(BoosterType type, int n) { engine::Prefs::SetInt(PrefKeys::NumBoosters(type), n); }
  int Count(BoosterType type) { return engine::Prefs::GetInt(PrefKeys::NumBoosters(type)); }
  // Presses the button the way the bar does and lets booster mode begin.
  void Press(BoosterType type) {
    Button(type)->OnButtonPressed();
    scene.headless.RunFrames(1);
  }
  // One press and release on a cell, a frame each.
  void Tap(int x, int y) {
    scene.headless.PointerDown(ScreenOf(x, y));
    scene.headless.RunFrames(1);
    scene.headless.PointerUp(ScreenOf(x, y));
    scene.headless.RunFrames(1);
  }
  // Press, drag onto another cell, release: a frame each, for the switch.
  void SwitchDrag(int fromX, int fromY, int toX, int toY) {
    scene.headless.PointerDown(ScreenOf(fromX, fromY));
    scene.headless.RunFrames(1);
    scene.headless.PointerMove(ScreenOf(toX, toY));
    scene.headless.RunFrames(1);
    scene.headless.PointerUp(ScreenOf(toX, toY));
    scene.headless.RunFrames(1);
  }
  // The topmost popup's component of this type, or nullptr.
  template <class T>
  T* OpenPopup() {
    engine::SceneObject* top = popups->CurrentPopup();
    return top != nullptr ? top->GetComponent<T>() : nullptr;
  }

  BoosterSide* boosterSide = nullptr;
  BoosterDriver* boosterDriver = nullptr;
  Tessel::Core::BaseScene* popups = nullptr;
  BoosterBar* bar = nullptr;
};

}  // namespace board_test
