// The in-level scene "GameScene" and the templates of level play.
//
//   Tessel::Game::Scenes::RegisterPlayScenes();    // once at start-up
//   GameScene::defaultLevel = 7;                    // optional: what a scene opened
//   world.LoadScene("GameScene");                   // without a map selection plays
//
// The scene: the root object's loader, the sound and music players, the camera
// and the world behind the board, the board with its pools, the in-level display
// ("GameUICanvas": top bar with the limit, goals and pause button, score row
// with the star progress bar, the booster bar at the bottom, all inside the safe
// area), the popups' canvas ("Canvas") and the scene controller ("GameScene").
#pragma once

#include <string_view>

namespace Tessel::Game::Scenes {

inline constexpr std::string_view kGameScene = "GameScene";

// Registers the scene and every template it uses: the level-play popups and
// goal items (RegisterPlayTemplates), the board's, the root object's and the
// sound players'. Idempotent.
void RegisterPlayScenes();
// Only the popups and goal items of level play ("Popups/LevelGoalsPopup", ...,
// "Popups/StartGamePopup", "UI/GoalUiElement"), for scenes that open them.
void RegisterPlayTemplates();

}  // namespace Tessel::Game::Scenes
