// The bare board scene drawn offscreen mid-cascade: tiles on their cells, a
// row cleared and the tiles above it falling, refills dropping in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/render/render_system.h"
#include "engine/render/screen.h"
#include "engine/render/sdl_painter.h"
#include "engine/testing/headless_world.h"
#include "game/board/board_scene.h"
#include "game/board/game_board.h"

namespace board_test {
namespace {

using namespace Tessel::Game::Common;

TEST(BoardScreenshotTest, MidCascadeShowsTilesFallingIntoAClearedRow) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  engine::testing::HeadlessWorld hw(60, 7);
  engine::Screen::SetSize(540, 960);
  engine::OffscreenPainter painter(540, 960);
  auto render = std::make_unique<engine::RenderSystem>(&painter);
  hw.world().AddSystem(render.get());
  RegisterBoardScene(1);
  hw.world().LoadScene(std::string(kBoardScene));
  hw.RunFrames(2);
  GameBoard* board = hw.world().FindObjectOfType<GameBoard>();
  ASSERT_NE(board, nullptr);
  ASSERT_TRUE(board->level);
  const char* out = std::getenv("BOARD_SCREENSHOT_DIR");
  const std::string dir = out != nullptr ? out : "/tmp";
  EXPECT_TRUE(painter.SavePng(dir + "/board_still.png"));

  // Clear the middle row and let the tiles above fall.
  const int row = board->Height() / 2;
  for (int x = 0; x < board->Width(); ++x) board->ExplodeTileNonRecursive(board->GetTile(x, row));
  board->ApplyGravity();
  hw.RunFor(0.3);
  EXPECT_TRUE(painter.SavePng(dir + "/board_cascade.png"));
  hw.RunUntil([board] { return !board->InputLocked() && board->_applyGravityAsyncCount == 0; }, 30.0);
  for (int x = 0; x < board->Width(); ++x) {
    for (int y = 0; y < board->Height(); ++y) {
      if (!board->level->IsHole(x, y)) {
        EXPECT_NE(board->GetTile(x, y), nullptr) << x << "," << y;
      }
    }
  }
  hw.world().RemoveSystem(render.get());
}

}  // namespace
}  // namespace board_test
