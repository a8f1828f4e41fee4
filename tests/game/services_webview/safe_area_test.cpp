// SafeArea: the panel's offsets from the screen's safe area, and the area it reports.
#include "game/services/safe_area.h"

#include <gtest/gtest.h>

#include <ostream>

#include "engine/render/screen.h"
#include "engine/testing/headless_world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {
// Readable failures.
void PrintTo(const Vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
void PrintTo(const Rect& r, std::ostream* os) {
  *os << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}
}  // namespace engine

namespace {

using engine::Rect;
using engine::Vec2;

struct Insets {
  float left, top, right, bottom;  // screen pixels
};

struct SafeCase {
  const char* name;
  Insets insets;
  Rect expectedArea;  // y up: lower-left corner, size
  Vec2 offsetMin;     // (left margin, bottom margin)
  Vec2 offsetMax;     // (-right margin, -top margin)
};

void PrintTo(const SafeCase& c, std::ostream* os) { *os << c.name; }

class SafeAreaTest : public testing::Test {
 protected:
  SafeAreaTest() { engine::Screen::SetSize(1080, 1920); }
  ~SafeAreaTest() override {
    engine::Screen::ClearSafeArea();
    engine::Screen::SetSize(540, 960);
  }

  // A full-screen panel under a canvas whose reference is the screen (1 unit = 1 px
  // unless a test changes the screen).
  Game::SafeArea* MakePanel() {
    engine::Canvas* canvas = engine::CreateCanvas("Canvas");
    canvas->referenceResolution = {1080, 1920};
    engine::RectTransform* panel = engine::CreateUiObject("SafePanel", &canvas->Object());
    panel->Stretch();
    return panel->Object().AddComponent<Game::SafeArea>();
  }
  static engine::RectTransform& Panel(Game::SafeArea* s) { return *s->GetComponent<engine::RectTransform>(); }

  engine::testing::HeadlessWorld hw;
};

class SafeAreaOffsets : public SafeAreaTest, public testing::WithParamInterface<SafeCase> {};

TEST_P(SafeAreaOffsets, FollowTheMargins) {
  const SafeCase& c = GetParam();
  engine::Screen::SetSafeAreaInsets(c.insets.left, c.insets.top, c.insets.right, c.insets.bottom);
  Game::SafeArea* safe = MakePanel();  // applied when created, before any frame
  EXPECT_EQ(safe->CurrentSafeArea(), c.expectedArea);
  EXPECT_EQ(Panel(safe).OffsetMin(), c.offsetMin);
  EXPECT_EQ(Panel(safe).OffsetMax(), c.offsetMax);
  hw.RunFrames(1);
  EXPECT_EQ(Panel(safe).OffsetMin(), c.offsetMin);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SafeAreaOffsets,
    testing::Values(SafeCase{"WholeScreen", {0, 0, 0, 0}, {0, 0, 1080, 1920}, {0, 0}, {0, 0}},
                    SafeCase{"EqualMargins", {50, 50, 50, 50}, {50, 50, 980, 1820}, {50, 50}, {-50, -50}},
                    // A notch on top and a home bar below: each edge moves in by its own margin.
                    SafeCase{"NotchAndHomeBar", {0, 132, 0, 102}, {0, 102, 1080, 1686}, {0, 102}, {0, -132}},
                    SafeCase{"SideInsets", {88, 0, 44, 0}, {88, 0, 948, 1920}, {88, 0}, {-44, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SafeAreaTest, IsAppliedAgainWhenTheAreaChangesAndOnlyThen) {
  Game::SafeArea* safe = MakePanel();
  EXPECT_EQ(Panel(safe).OffsetMin(), (Vec2{0, 0}));

  // The player's own tweak of the panel survives frames with an unchanged area.
  Panel(safe).SetOffsetMin({7, 7});
  hw.RunFrames(2);
  EXPECT_EQ(Panel(safe).OffsetMin(), (Vec2{7, 7}));

  // Rotation: a landscape screen with the notch on the left.
  engine::Screen::SetSize(1920, 1080);
  engine::Screen::SetSafeAreaInsets(132, 0, 0, 63);
  hw.RunFrames(1);
  EXPECT_EQ(safe->CurrentSafeArea(), (Rect{132, 63, 1788, 1017}));
  const float pxPerUnit = Panel(safe).RootCanvas()->ScaleFactor();  // the canvas rescales too
  EXPECT_EQ(Panel(safe).OffsetMin(), (Vec2{132 / pxPerUnit, 63 / pxPerUnit}));
  EXPECT_EQ(Panel(safe).OffsetMax(), (Vec2{0, 0}));
}

// The level scene sets its canvases' match after the panel was made: the same
// pixels are then other units, and the offsets follow at the next frame.
TEST_F(SafeAreaTest, IsAppliedAgainWhenItsCanvasChangesItsScale) {
  engine::Screen::SetSize(1280, 720);
  engine::Screen::SetSafeAreaInsets(60, 0, 30, 0);
  Game::SafeArea* safe = MakePanel();
  engine::Canvas* canvas = Panel(safe).RootCanvas();
  const float before = canvas->ScaleFactor();
  EXPECT_FLOAT_EQ(Panel(safe).OffsetMin().x, 60 / before);
  canvas->matchWidthOrHeight = 1.0f;  // 720 / 1920 px a unit
  hw.RunFrames(1);
  EXPECT_FLOAT_EQ(Panel(safe).OffsetMin().x, 60 / 0.375f);
  EXPECT_FLOAT_EQ(Panel(safe).OffsetMax().x, -30 / 0.375f);
  EXPECT_EQ(safe->CurrentSafeArea(), (Rect{60, 0, 1190, 720}));
}

TEST_F(SafeAreaTest, MarginsInPixelsBecomeCanvasUnits) {
  engine::Screen::SetSize(2160, 3840);  // twice the canvas reference: 2 px a unit
  engine::Screen::SetSafeAreaInsets(0, 264, 0, 204);
  Game::SafeArea* safe = MakePanel();
  EXPECT_EQ(safe->CurrentSafeArea(), (Rect{0, 204, 2160, 3372}));
  EXPECT_EQ(Panel(safe).OffsetMin(), (Vec2{0, 102}));
  EXPECT_EQ(Panel(safe).OffsetMax(), (Vec2{0, -132}));
}

TEST_F(SafeAreaTest, WithoutAPanelOnlyTheAreaIsKept) {
  engine::SceneObject* o = hw.world().CreateObject("NoPanel");
  Game::SafeArea* safe = o->AddComponent<Game::SafeArea>();
  EXPECT_EQ(safe->CurrentSafeArea(), (Rect{0, 0, 1080, 1920}));
  hw.RunFrames(1);
}

}  // namespace
