// The slot machine drawn offscreen over a board (540 x 960): shown with a swipe
// hint, in the middle of a spin, and hidden. The pictures go to /tmp/slot.png,
// /tmp/slot_spin.png and /tmp/slot_hidden.png (or $TESSEL_SLOT_SHOTS/...).
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "engine/render/sdl_painter.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/slotmachine/reel_window.h"
#include "slot_fixture.h"

namespace slot_test {
namespace {

std::string ShotPath(const char* name) {
  const char* dir = std::getenv("TESSEL_SLOT_SHOTS");
  return std::string(dir != nullptr ? dir : "/tmp") + "/" + name;
}

bool Reddish(engine::Color c) { return c.r > 0.55f && c.r > c.g + 0.25f && c.r > c.b + 0.25f; }

class SlotShots : public SlotTest {
 protected:
  SlotShots() : painter(540, 960) {
    render.SetPainter(&painter);
    hw.RunFrames(1);
    Build(
        "? ? ? ? ? ? ? / ? ? ? ? ? ? ? / ? ? ? ? ? ? ? / ? ? ? ? ? ? ? / ? ? ? ? ? ? ? / ? ? ? ? ? ? ? / ? ? ? ? ? ? ?",
        {CollectCandies(CandyColor::Red, 20)}, {{BoosterType::Lollipop, true}, {BoosterType::Bomb, true}});
    slot->playfield = board->Object().Handle();
    slot->playfieldYPositions = {0.0f, -2.0f};
    hw.RunFrames(2);
  }
  ~SlotShots() override { render.SetPainter(nullptr); }

  engine::Rect WindowRect(std::size_t reel) {
    return Reel(reel).GetComponent<SlotMachine::ReelWindow>()->window->ScreenRect();
  }
  engine::Color At(float x, float y) { return painter.PixelAt(static_cast<int>(x), static_cast<int>(y)); }
  int DistinctColours() {
    std::set<unsigned> seen;
    for (int y = 0; y < 960; y += 7) {
      for (int x = 0; x < 540; x += 7) {
        const engine::Color c = painter.PixelAt(x, y);
        seen.insert((unsigned(c.r * 31) << 10) | (unsigned(c.g * 31) << 5) | unsigned(c.b * 31));
      }
    }
    return static_cast<int>(seen.size());
  }

  engine::OffscreenPainter painter;
};

TEST_F(SlotShots, TheMachineOverTheBoard) {
  ASSERT_TRUE(painter.Ok());
  // Hidden: the open button hangs over the board; the reels are off screen.
  hw.RunFrames(1);
  ASSERT_TRUE(painter.SavePng(ShotPath("slot_hidden.png")));
  EXPECT_LT(WindowRect(0).y + WindowRect(0).height, 0.0f) << "the panel waits above the screen";

  ShowSlot();
  for (const auto& entry : slot->PossibleTiles()) {
    if (NameOf(entry.Tile.get()) == "r") slot->SetWinningTileOverride(entry.Tile);
  }
  slot->SetIsSwipeResultOverride(true);
  slot->SetSwipeResultSlotIndexOverride(3);
  slot->SetSwipeResultTopOverride(false);
  slot->Spin();
  hw.RunFor(0.9);
  ASSERT_TRUE(painter.SavePng(ShotPath("slot_spin.png")));
  ASSERT_TRUE(SpinAndSettle());
  hw.RunFor(0.4);  // the hint pulses
  ASSERT_TRUE(painter.SavePng(ShotPath("slot.png")));

  EXPECT_GT(DistinctColours(), 60);
  // Every window lies on screen inside the panel, left to right.
  for (std::size_t i = 0; i < 4; ++i) {
    const engine::Rect w = WindowRect(i);
    EXPECT_GT(w.x, 0.0f);
    EXPECT_LT(w.x + w.width, 540.0f);
    EXPECT_GT(w.y, 0.0f);
    EXPECT_LT(w.y + w.height, 960.0f);
    if (i > 0) {
      EXPECT_GT(w.x, WindowRect(i - 1).x + WindowRect(i - 1).width);
    }
    // The frame's red above the window, a red candy on the line inside it
    // (reel 3's is below the line).
    const float frameUnit = w.height / 390.0f;  // the art's window is 390 units tall
    EXPECT_TRUE(Reddish(At(w.x + w.width * 0.5f, w.y - 15.0f * frameUnit))) << "frame above window " << i;
    const float lineY = i < 3 ? w.y + w.height * 0.5f : w.y + w.height * 5.0f / 6.0f;
    EXPECT_TRUE(Reddish(At(w.x + w.width * 0.5f, lineY))) << "red candy in window " << i;
  }
}

TEST_F(SlotShots, AWinShowersCoinsOverThePanel) {
  ShowSlot();
  for (const auto& entry : slot->PossibleTiles()) {
    if (NameOf(entry.Tile.get()) == "r") slot->SetWinningTileOverride(entry.Tile);
  }
  slot->SetIsSwipeResultOverride(false);
  slot->spinTimeRange = {1.0f, 1.0f};
  ASSERT_TRUE(SpinAndSettle());
  hw.RunFor(0.3);
  ASSERT_TRUE(painter.SavePng(ShotPath("slot_coins.png")));
  // Coins fly over the interface: gold pixels above the coin counter's plate.
  const engine::Rect counter =
      slot->coinsTextField->Object().Parent()->GetComponent<engine::RectTransform>()->ScreenRect();
  int gold = 0;
  for (float y = 0.0f; y < counter.y; y += 2.0f) {
    for (float x = 0.0f; x < 540.0f; x += 2.0f) {
      const engine::Color c = At(x, y);
      gold += c.r > 0.85f && c.g > 0.6f && c.b < 0.35f;
    }
  }
  EXPECT_GT(gold, 40);
  hw.RunFor(1.1);  // the first reels' tiles burst
  ASSERT_TRUE(painter.SavePng(ShotPath("slot_win.png")));
  ASSERT_TRUE(WaitForRewards());
}

}  // namespace
}  // namespace slot_test
