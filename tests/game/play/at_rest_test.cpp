// A level left alone, drawn offscreen on a portrait phone: until the hint
// shows, the screen changes only when a timed level's clock does, and nothing is
// laid out again; once the hint shows, its tiles pulse on every frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/render/render_system.h"
#include "engine/render/screen.h"
#include "engine/render/sdl_painter.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/board/gameplay_constants.h"
#include "game/play/game_ui.h"
#include "tests/game/play/play_fixture.h"

namespace play_test {
namespace {

class AtRestTest : public PlayTest {
 protected:
  AtRestTest() {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    hw.world().AddSystem(&render);
  }
  ~AtRestTest() override { hw.world().RemoveSystem(&render); }

  struct Watched {
    int played = 0;        // frames drawn
    int clockChanges = 0;  // frames whose limit text differs from the one before
    std::uint64_t layouts = 0;
  };
  Watched Watch(int frames) {
    const engine::UiSystem* system = engine::UiSystem::For(hw.world());
    const std::uint64_t before = system != nullptr ? system->LayoutCount() : 0;
    const engine::Text* limit = ui->limitText.Get();
    std::string shown = limit != nullptr ? limit->text : "";
    Watched w;
    for (int i = 0; i < frames; ++i) {
      Frame();
      if (painter.LastFramePlayed()) ++w.played;
      if (limit != nullptr && limit->text != shown) {
        ++w.clockChanges;
        shown = limit->text;
      }
    }
    w.layouts = (system != nullptr ? system->LayoutCount() : 0) - before;
    return w;
  }

  engine::OffscreenPainter painter{540, 960};
  engine::RenderSystem render{&painter};
};

struct RestCase {
  const char* limitType;
  int limit;
  bool ticks;
};

class LevelAtRestTest : public AtRestTest, public ::testing::WithParamInterface<RestCase> {};

TEST_P(LevelAtRestTest, UntilTheHintOnlyTheClockChangesTheScreenAndThenTheHintPulses) {
  const RestCase& c = GetParam();
  LevelSpec spec;
  spec.id = 2;
  spec.limitType = c.limitType;
  spec.limit = c.limit;
  // No line stands; swapping the first two of the top rows' second column makes one.
  spec.grid = {"R G R B Y", "B R Y O G", "Y B O G R", "O Y G R B", "G O B Y O"};
  WriteLevel(spec);
  OpenAndStart(2);
  ASSERT_NE(scene, nullptr);
  // Play began about a second ago; the hint waits five.
  const Watched still = Watch(3 * 60);
  EXPECT_EQ(still.layouts, 0u) << "nothing in the interface moved";
  if (c.ticks) {
    EXPECT_GE(still.clockChanges, 2);
    EXPECT_LE(still.clockChanges, 4);
    EXPECT_EQ(still.played, still.clockChanges) << "a frame is drawn for each second the clock shows, no more";
  } else {
    EXPECT_EQ(still.clockChanges, 0);
    EXPECT_EQ(still.played, 0) << "a moves level at rest draws nothing new";
  }
  RunFor(Tessel::Game::Common::GameplayConstants::TimeBetweenRandomMatchSuggestions);
  ASSERT_FALSE(board->suggestedMatch.empty()) << "the hint shows";
  const Watched hint = Watch(60);
  EXPECT_GE(hint.played, 50) << "the hinted tiles pulse, frame after frame";
}

INSTANTIATE_TEST_SUITE_P(Limits, LevelAtRestTest,
                         ::testing::Values(RestCase{"Moves", 20, false}, RestCase{"Time", 90, true}),
                         [](const ::testing::TestParamInfo<RestCase>& info) {
                           return std::string(info.param.limitType);
                         });

}  // namespace
}  // namespace play_test
