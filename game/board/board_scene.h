// "BoardScene": a bare in-level board for one level, played with the mouse: a
// camera, the board with its pools, the sound player, and a driver that hands
// the pointer to the board every frame. No goals popup, no slot machine, no
// level flow; for trying the board's rules on screen and for screenshots.
#pragma once

#include <string_view>

#include "engine/core/component.h"

namespace Tessel::Game::Common {

class GameBoard;

inline constexpr std::string_view kBoardScene = "BoardScene";

// Registers the scene; it plays `level` ("Levels/<level>"). Call again to
// change the level before loading the scene.
void RegisterBoardScene(int level = 1);

// Starts play once the board is active, then hands it the pointer each frame.
class BoardSceneDriver : public engine::Component {
 public:
  engine::Ref<GameBoard> board;

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace Tessel::Game::Common
