// Builds the first-play tutorial into the in-level scene: the overlay (a canvas
// over the level's canvases with the grey-out, the message box and the finger),
// the TutorialManager and its eight steps, configured for level 1.
//
//   Tutorial::BuildTutorial({.canvas = popups, .board = board, .machine = machine,
//                            .topBar = topBar, .boosterButton = lollipopButton,
//                            .bottomBarHeight = 210});
//
// Call it inside the scene's build, after the slot machine is built.
#pragma once

#include <functional>

namespace engine {
class Canvas;
class RectTransform;
class SceneObject;
}  // namespace engine

namespace Tessel::Game::Common {
class GameBoard;
}  // namespace Tessel::Game::Common

namespace SlotMachine {
class SlotMachineManager;
}  // namespace SlotMachine

namespace Tutorial {

class TutorialManager;

struct TutorialSceneParts {
  engine::Canvas* canvas = nullptr;  // the canvas the slot machine is on; the overlay sorts with it
  Tessel::Game::Common::GameBoard* board = nullptr;
  SlotMachine::SlotMachineManager* machine = nullptr;
  engine::RectTransform* topBar = nullptr;       // the message box rests under it
  engine::SceneObject* boosterButton = nullptr;  // the lollipop's button on the bottom bar
  float bottomBarHeight = 210.0f;                // canvas units above the safe area's bottom
  std::function<bool()> levelOver;               // the level has ended; the tutorial then stops
};

// Null (with a log line) when a part is missing: the level then plays without it.
TutorialManager* BuildTutorial(const TutorialSceneParts& parts);

}  // namespace Tutorial
