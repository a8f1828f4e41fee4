// Every step of the tutorial drawn offscreen as the player sees it: the lifted
// parts bright over the grey-out, the finger on its target, the message box on
// screen. TESSEL_TUTORIAL_SHOTS=/folder keeps the pictures (tutorial_1_swipe.png, ...).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/render/camera.h"
#include "engine/render/sdl_painter.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/slotmachine/slot_machine_slot.h"
#include "game/tutorial/tutorial_level_check.h"
#include "tests/game/tutorial/tutorial_fixture.h"

namespace tutorial_test {
namespace {

float Luma(engine::Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

class TutorialScreenshotTest : public TutorialTest {
 protected:
  TutorialScreenshotTest() : painter(540, 960) { ::setenv("SDL_VIDEODRIVER", "dummy", 1); }

  // Draws one frame into the picture.
  void Draw() {
    render.SetPainter(&painter);
    Frame();
    render.SetPainter(nullptr);
  }
  void Save(const std::string& name) {
    const char* folder = std::getenv("TESSEL_TUTORIAL_SHOTS");
    if (folder != nullptr) {
      EXPECT_TRUE(painter.SavePng(std::string(folder) + "/" + name));
    }
  }
  [[nodiscard]] float LumaAt(engine::Vec2 screen) { return Luma(painter.PixelAt(int(screen.x), int(screen.y))); }
  // Brightest pixel in a small square (art has dark outlines).
  [[nodiscard]] float BrightestNear(engine::Vec2 screen, int radius = 6) {
    float best = 0.0f;
    for (int dy = -radius; dy <= radius; dy += 2) {
      for (int dx = -radius; dx <= radius; dx += 2)
        best = std::max(best, LumaAt({screen.x + float(dx), screen.y + float(dy)}));
    }
    return best;
  }

  engine::OffscreenPainter painter;
};

TEST_F(TutorialScreenshotTest, EveryStepAsThePlayerSeesIt) {
  StartLevelOne();
  const char* names[8] = {"tutorial_1_swipe.png", "tutorial_2_swipe_green.png", "tutorial_3_open.png",
                          "tutorial_4_spin.png",  "tutorial_5_swipe_reel.png",  "tutorial_6_booster.png",
                          "tutorial_7_close.png", "tutorial_8_finished.png"};
  PlayTutorial([&](int step) {
    SCOPED_TRACE(names[step]);
    Draw();
    Save(names[step]);
    // The message box is on screen and not dimmed.
    const engine::Rect box = Manager()->messageBox.Get()->ScreenRect();
    EXPECT_GE(box.y, 0.0f);
    EXPECT_GT(BrightestNear({box.x + box.width * 0.5f, box.y + box.height * 0.12f}), 0.85f) << "the message box is dim";
    // The bottom bar between the booster buttons lies under the grey-out while it is up.
    if (step < 6) {
      EXPECT_LT(LumaAt({400.0f, 935.0f}), 0.35f) << "the bottom bar is not dimmed";
    } else if (step == 7) {
      EXPECT_GT(LumaAt({400.0f, 935.0f}), 0.45f) << "the bottom bar is still dimmed";
    }
    switch (step) {
      case 0:
      case 1: {
        const Tutorial::SwipeLesson& lesson = Tutorial::SwipeLessons()[std::size_t(step)];
        const engine::Vec2 lifted = lesson.shownTiles[1];
        const engine::Vec2 litPoint = ScreenOfWorld(board->GetTile(int(lifted.x), int(lifted.y))->Position());
        const engine::Vec2 dimPoint = ScreenOfWorld(board->GetTile(6, step == 0 ? 6 : 0)->Position());
        EXPECT_GT(BrightestNear(litPoint), BrightestNear(dimPoint) + 0.15f) << "the lesson's tiles are not lifted";
        break;
      }
      case 3:
      case 5:
        EXPECT_GT(BrightestNear(ScreenOfUi(&Machine()->spinButton.Get()->Object())), 0.8f) << "the spin button is dim";
        break;
      default: break;
    }
  });
}

}  // namespace
}  // namespace tutorial_test
