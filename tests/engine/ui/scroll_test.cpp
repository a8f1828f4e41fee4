// The scroll view: drag, inertia, the ends, the wheel, and taps on its buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/time.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "ui_fixture.h"

namespace engine::uitest {
namespace {

class ScrollTest : public UiTest {
 protected:
  // A 1000 px tall viewport (screen y 460..1460) over 3000 px of content whose
  // top starts at the viewport's top; a button sits in the content's first row.
  ScrollTest() {
    RectTransform* view = Box(Root(), "View", {0, 460, 1080, 1000});
    view->Object().AddComponent<Image>();
    view->Object().AddComponent<RectMask>();
    scroll = view->Object().AddComponent<ScrollRect>();
    content = CreateUiObject("Content", &view->Object());
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    content->pivot = {0.5f, 1};
    content->sizeDelta = {0, 3000};
    scroll->content = content;
    button = MakeButton(&content->Object(), "Row", {100, 50, 880, 200}, clicks);
    Frame();
  }
  float Y() const { return content->anchoredPosition.y; }
  // Drags by dy pixels on screen (negative: up) from the middle of the view, one
  // step per frame, and releases at the end.
  void Fling(float dy, int steps) {
    const Vec2 start{540, 1000};
    Down(start);
    DragPath(start, start + Vec2{0, dy}, steps);
    Up(start + Vec2{0, dy});
  }

  ScrollRect* scroll = nullptr;
  RectTransform* content = nullptr;
  Button* button = nullptr;
  int clicks = 0;
};

TEST_F(ScrollTest, DraggingMovesTheContentWithThePointerAndDoesNotClick) {
  const Vec2 onButton{540, 650};
  Down(onButton);
  DragPath(onButton, onButton + Vec2{0, -150}, 5);  // 30 px a frame, upwards
  // The drag starts once past the threshold, at the first step, so 120 px follow.
  EXPECT_NEAR(Y(), 120.0f, 0.01f);
  EXPECT_TRUE(scroll->IsDragging());
  // The pointer is still over the button, but the scroll view took the press.
  EXPECT_TRUE(button->GetComponent<RectTransform>()->ContainsScreenPoint(onButton + Vec2{0, -150}));
  EXPECT_FALSE(button->IsPressed());
  Up(onButton + Vec2{0, -150});
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(scroll->IsDragging());

  // A tap still clicks the button, wherever the content now is.
  scroll->StopMovement();
  const Rect r = button->GetComponent<RectTransform>()->ScreenRect();
  EXPECT_NEAR(r.y, 510 - Y(), 0.01f);
  Tap(r.Center());
  EXPECT_EQ(clicks, 1);

  // A move below the threshold is still a tap.
  Down(r.Center());
  Move(r.Center() + Vec2{0, 6});
  Up(r.Center() + Vec2{0, 6});
  EXPECT_EQ(clicks, 2);
}

TEST_F(ScrollTest, AfterReleaseItGlidesAndSlowsDown) {
  Fling(-300, 10);
  const float atRelease = Y();
  std::vector<float> steps;
  float last = atRelease;
  for (int i = 0; i < 30; ++i) {
    Frame();
    steps.push_back(Y() - last);
    last = Y();
  }
  EXPECT_GT(Y(), atRelease + 50.0f) << "inertia carries it on";
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_GT(steps[i], 0.0f) << i;
    if (i > 0) {
      EXPECT_LT(steps[i], steps[i - 1]) << i;
    }
  }
  hw.RunFor(5.0);
  const float settled = Y();
  Frame();
  EXPECT_EQ(Y(), settled) << "and stops";
  EXPECT_EQ(scroll->Velocity(), (Vec2{0, 0}));

  // Without inertia it stops at the release.
  scroll->inertia = false;
  Fling(-300, 10);
  const float released = Y();
  hw.RunFrames(10);
  EXPECT_EQ(Y(), released);
}

TEST_F(ScrollTest, ATouchStopsTheGlide) {
  Fling(-300, 10);
  Frame();
  ASSERT_GT(scroll->Velocity().y, 0.0f);
  Down({540, 1000});
  const float held = Y();
  hw.RunFrames(5);
  EXPECT_EQ(Y(), held);
  Up({540, 1000});
}

TEST_F(ScrollTest, ElasticEndsStretchAndSpringBack) {
  // Pull the top end down by 300 px: it follows less than the pointer.
  const Vec2 start{540, 700};
  Down(start);
  DragPath(start, start + Vec2{0, 300}, 10);
  EXPECT_LT(Y(), -20.0f);
  EXPECT_GT(Y(), -270.0f);
  Up(start + Vec2{0, 300});
  hw.RunFor(1.0);
  EXPECT_NEAR(Y(), 0.0f, 0.5f);

  // Past the bottom end (content top 2000 px above the view's top).
  scroll->SetVerticalNormalizedPosition(0.0f);
  EXPECT_NEAR(Y(), 2000.0f, 0.01f);
  EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0.0f, 1e-4f);
  Fling(-400, 8);
  EXPECT_GT(Y(), 2000.0f);
  hw.RunFor(1.5);
  EXPECT_NEAR(Y(), 2000.0f, 0.5f);
}

TEST_F(ScrollTest, ClampedEndsDoNotMovePast) {
  scroll->movementType = ScrollRect::MovementType::Clamped;
  const Vec2 start{540, 700};
  Down(start);
  DragPath(start, start + Vec2{0, 300}, 10);
  EXPECT_EQ(Y(), 0.0f);
  Up(start + Vec2{0, 300});
  // A long fast drag towards the far end stops there and stays.
  Down({540, 1400});
  for (int i = 1; i <= 10; ++i) {
    Move({540, 1400.0f - 300.0f * float(i)});
    EXPECT_LE(Y(), 2000.0f);
  }
  Up({540, -1600});
  EXPECT_NEAR(Y(), 2000.0f, 0.01f);
  hw.RunFor(1.0);
  EXPECT_NEAR(Y(), 2000.0f, 0.01f);
}

TEST_F(ScrollTest, TheWheelScrollsAndStopsAtTheEnds) {
  Move({540, 1000});
  hw.world().Input().FeedWheel(-1.0f);  // towards the user: further down the list
  Frame();
  EXPECT_NEAR(Y(), scroll->scrollSensitivity, 0.01f);
  hw.world().Input().FeedWheel(3.0f);
  Frame();
  EXPECT_EQ(Y(), 0.0f);
  Move({540, 1700});  // outside the view: the wheel is not ours
  hw.world().Input().FeedWheel(-1.0f);
  Frame();
  EXPECT_EQ(Y(), 0.0f);
}

TEST_F(ScrollTest, NormalizedPositionRunsFromBottomToTop) {
  EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1.0f, 1e-4f);
  scroll->SetVerticalNormalizedPosition(0.5f);
  EXPECT_NEAR(Y(), 1000.0f, 0.01f);
  std::vector<Vec2> reported;
  scroll->onValueChanged.Subscribe([&reported](Vec2 n) { reported.push_back(n); });
  Frame();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_NEAR(reported[0].y, 0.5f, 1e-4f);
  scroll->vertical = false;  // switched off: drags do nothing
  Fling(-300, 10);
  EXPECT_NEAR(Y(), 1000.0f, 0.01f);
}

TEST_F(ScrollTest, ASliderInsideGetsItsDragAtOnce) {
  RectTransform* rt = Box(&content->Object(), "Slider", {140, 400, 800, 60});
  rt->Object().AddComponent<Image>();
  Slider* slider = rt->Object().AddComponent<Slider>();
  Frame();
  Down({140, 890});  // its screen rectangle is (140, 860, 800, 60)
  DragPath({140, 890}, {540, 860}, 5);
  Up({540, 860});
  EXPECT_NEAR(slider->Value(), 0.5f, 1e-4f);
  EXPECT_EQ(Y(), 0.0f);
}

}  // namespace
}  // namespace engine::uitest
