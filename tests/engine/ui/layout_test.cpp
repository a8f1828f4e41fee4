// Rect transform layout and canvas scaling: fields in, screen rectangles out.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/tween.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_tweens.h"
#include "ui_fixture.h"

namespace engine::uitest {
namespace {

// One row of the table: the five fields put on a rect transform and the rectangle they must give.
struct LayoutCase {
  const char* name;
  // Anchors are fractions of the parent, with (0, 0) at its lower left. The pivot is a fraction of
  // the box itself. Position and size are in canvas units.
  Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Rect screen;  // expected, pixels y down
};

// The canvas is 1080 x 1920 at scale 1; y up in the fields, y down on screen.
const LayoutCase kLayoutCases[] = {
    {"centre default", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100}, {490, 910, 100, 100}},
    {"stretch", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {0, 0, 1080, 1920}},
    {"stretch with margins", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -40}, {20, 20, 1040, 1880}},
    {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {10, -20}, {200, 50}, {10, 20, 200, 50}},
    {"bottom-right corner", {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 40}, {970, 1870, 100, 40}},
    {"top bar", {0, 1}, {1, 1}, {.5f, 1}, {0, -100}, {0, 200}, {0, 100, 1080, 200}},
    {"pivot at lower left", {.5f, .5f}, {.5f, .5f}, {0, 0}, {0, 0}, {100, 100}, {540, 860, 100, 100}},
    {"partial anchors", {.25f, .25f}, {.75f, .75f}, {.5f, .5f}, {10, 10}, {0, 0}, {280, 470, 540, 960}},
    {"anchor span plus size", {0, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {20, 60}, {-10, 930, 560, 60}},
};

class LayoutTest : public UiTest {};

// The size is the anchor span plus `sizeDelta`, and the pivot is placed from the anchors by
// `anchoredPosition`. For "partial anchors" half of 1080 x 1920 gives 540 x 960. The centre moves
// 10 right and 10 up to (550, 950) on the screen, so the corner is (280, 470).
TEST_F(LayoutTest, AnchorsPivotAndSizeGiveTheScreenRect) {
  for (const LayoutCase& c : kLayoutCases) {
    SCOPED_TRACE(c.name);
    RectTransform* rt = CreateUiObject(c.name, Root());
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    rt->anchoredPosition = c.anchoredPosition;
    rt->sizeDelta = c.sizeDelta;
    // No frame has run since the fields were set, so this rectangle is worked out on demand.
    ExpectRectNear(rt->ScreenRect(), c.screen);
    Frame();  // the frame's layout pass agrees with the on-demand answer
    ExpectRectNear(rt->ScreenRect(), c.screen);
    const Rect w = rt->WorldRect();
    // The world rectangle is y up and starts at its bottom edge. For "top bar" that is 1920 - 100
    // - 200 = 1620.
    EXPECT_NEAR(w.y, 1920 - c.screen.y - c.screen.height, 0.01f);
  }
}

// Margins add up through the parents: 20 from the panel and 10 from the child put the child at 30
// on each side. The corner box is pinned to the child's right edge at 1050, not to the screen's.
TEST_F(LayoutTest, ChildrenLayOutInsideTheirParent) {
  RectTransform* panel = CreateUiObject("Panel", Root());
  panel->Stretch();
  panel->sizeDelta = {-40, -40};  // 20 px margins
  RectTransform* child = CreateUiObject("Child", &panel->Object());
  child->Stretch();
  child->sizeDelta = {-20, -20};
  ExpectRectNear(child->ScreenRect(), {30, 30, 1020, 1860});
  RectTransform* corner = CreateUiObject("Corner", &child->Object());
  corner->anchorMin = corner->anchorMax = {1, 1};
  corner->pivot = {1, 1};
  corner->sizeDelta = {50, 50};
  ExpectRectNear(corner->ScreenRect(), {1050 - 50, 30, 50, 50});
}

// The offsets are y up: the minimum moves the lower left corner and the maximum the upper right.
// So 40 is left free at the top and 20 at the bottom, and the height is 1920 - 60 = 1860.
TEST_F(LayoutTest, OffsetsMoveTheCornersAgainstTheAnchors) {
  RectTransform* rt = CreateUiObject("Panel", Root());
  rt->Stretch();
  rt->SetOffsetMin({10, 20});
  rt->SetOffsetMax({-30, -40});
  ExpectRectNear(rt->ScreenRect(), {10, 40, 1040, 1860});
  EXPECT_EQ(rt->OffsetMin(), (Vec2{10, 20}));
  EXPECT_EQ(rt->OffsetMax(), (Vec2{-30, -40}));
  // The anchors still span the parent here, so the size asked for has to be reached by a negative
  // `sizeDelta`, which is 200 - 1080 = -880 across.
  rt->SetSize({200, 100});
  EXPECT_NEAR(rt->Size().x, 200, 0.01f);
  EXPECT_NEAR(rt->Size().y, 100, 0.01f);
}

// The box is centred on (540, 960) and grows evenly about its pivot, so doubling 100 moves the
// corner from 490 to 440 and from 910 to 860.
TEST_F(LayoutTest, ScaleAndCanvasScaleApplyAroundThePivot) {
  RectTransform* rt = CreateUiObject("Box", Root());
  rt->sizeDelta = {100, 100};
  rt->Object().SetLocalScale(2.0f);
  ExpectRectNear(rt->ScreenRect(), {440, 860, 200, 200});
  // Half the reference size: everything halves.
  Screen::SetSize(540, 960);
  RectTransform* corner = Box(Root(), "Corner", {10, 20, 200, 50});
  ExpectRectNear(corner->ScreenRect(), {5, 10, 100, 25});
  // The box made before the screen changed follows it: centre (270, 480), and 100 units times 2
  // times 0.5 is 100 pixels.
  ExpectRectNear(rt->ScreenRect(), {220, 430, 100, 100});
}

// Local points are measured from the pivot with y up, in the box's own units.
TEST_F(LayoutTest, ScreenPointsMapToLocalPoints) {
  RectTransform* rt = Box(Root(), "Box", {100, 200, 300, 100});
  // Moving the pivot to the middle would shift the box, so the position is set to its centre, (100
  // + 150, 200 + 50), with y negated. The box stays where it was.
  rt->pivot = {0.5f, 0.5f};
  rt->anchoredPosition = {250, -250};
  Vec2 local;
  ASSERT_TRUE(rt->ScreenToLocal({250, 250}, local));
  EXPECT_NEAR(local.x, 0, 0.01f);
  EXPECT_NEAR(local.y, 0, 0.01f);
  ASSERT_TRUE(rt->ScreenToLocal({400, 200}, local));  // upper-right corner
  EXPECT_NEAR(local.x, 150, 0.01f);
  EXPECT_NEAR(local.y, 50, 0.01f);
  EXPECT_TRUE(rt->ContainsScreenPoint({110, 210}));
  EXPECT_FALSE(rt->ContainsScreenPoint({90, 210}));
  // The way back has to return the screen point that gave (150, 50) above.
  const Vec2 back = rt->LocalToScreen({150, 50});
  EXPECT_NEAR(back.x, 400, 0.01f);
  EXPECT_NEAR(back.y, 200, 0.01f);
  rt->Object().SetLocalScale(0.0f);  // collapsed: hits nothing
  EXPECT_FALSE(rt->ContainsScreenPoint({250, 250}));
}

TEST_F(LayoutTest, ObjectPositionsAreScreenPixelsWithYUp) {
  RectTransform* rt = Box(Root(), "Box", {100, 200, 300, 100});
  // The layout pass has to place the object before its position is read.
  Frame();
  // Pivot at the top-left corner of the box.
  EXPECT_NEAR(rt->Object().Position().x, 100, 0.01f);
  EXPECT_NEAR(rt->Object().Position().y, 1920 - 200, 0.01f);
}

// A generic tween moves the object and knows nothing of anchors, so the layout has to take the
// move over as the anchored position instead of undoing it.
TEST_F(LayoutTest, MovingTheObjectBecomesTheAnchoredPosition) {
  RectTransform* rt = CreateUiObject("Box", Root());
  Frame();
  Tweens::LocalMove(&rt->Object(), {100, 50}, 0.5f);
  // Lasts longer than the 0.5 second tween, so the end values are exact. The centre is then (640,
  // 910) on the screen, which gives the corner (590, 860).
  hw.RunFor(0.6);
  EXPECT_NEAR(rt->anchoredPosition.x, 100, 0.01f);
  EXPECT_NEAR(rt->anchoredPosition.y, 50, 0.01f);
  ExpectRectNear(rt->ScreenRect(), {590, 860, 100, 100});

  // Re-parenting with the world position kept keeps the box where it is on screen.
  RectTransform* other = Box(Root(), "Other", {0, 0, 500, 500});
  // Places the new parent first, since keeping the box's world position depends on where that
  // parent is.
  Frame();
  rt->Object().SetParent(&other->Object(), true);
  Frame();
  ExpectRectNear(rt->ScreenRect(), {590, 860, 100, 100});
  // Without it, the anchored position is kept, now inside the new parent.
  RectTransform* third = CreateUiObject("Third", Root());
  third->sizeDelta = {10, 10};
  Frame();
  // The anchors stay in the middle, now of a 500 x 500 parent, so the centre is 250 and the 10
  // wide box starts at 245.
  third->Object().SetParent(&other->Object(), false);
  Frame();
  EXPECT_EQ(third->anchoredPosition, (Vec2{0, 0}));
  ExpectRectNear(third->ScreenRect(), {245, 245, 10, 10});
}

// Two tweens run on one object without disturbing each other. Midway the test asks just for a
// value strictly between the ends, so it does not depend on the easing. At the end the centre is
// 300 higher, at y 660, and the size is 200, so the top is 560.
TEST_F(LayoutTest, TweensMoveAndScaleRectangles) {
  RectTransform* rt = CreateUiObject("Box", Root());
  UiTweens::AnchoredMove(rt, {0, 300}, 0.5f);
  Tweens::Scale(&rt->Object(), 2.0f, 0.5f);
  hw.RunFor(0.25);
  EXPECT_GT(rt->anchoredPosition.y, 0.0f);
  EXPECT_LT(rt->anchoredPosition.y, 300.0f);
  hw.RunFor(0.3);
  ExpectRectNear(rt->ScreenRect(), {440, 560, 200, 200});
}

TEST_F(LayoutTest, AnchorsFollowTheSafeArea) {
  struct Case {
    // Screen size in pixels, and below it the safe rectangle in the same pixels with y down.
    int w, h;
    Rect safe;
  };
  const Case cases[] = {
      {1080, 1920, {0, 80, 1080, 1760}},  // notch and home bar
      {540, 960, {20, 40, 500, 900}},     // all four sides, canvas scale 0.5
      {1080, 2400, {0, 0, 1080, 2400}},   // whole screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    Screen::SetSize(c.w, c.h);
    Screen::SetSafeArea(c.safe);
    RectTransform* rt = CreateUiObject("Safe", Root());
    // The rectangle becomes anchor fractions. With 80 free at both ends of 1920 the anchors run
    // from about 0.042 to 0.958 in height, and the offsets checked below stay zero.
    rt->SetAnchorsToScreenRect(Screen::SafeArea());
    // The looser tolerance leaves room for float rounding on the way from pixels to fractions and
    // back.
    ExpectRectNear(rt->ScreenRect(), c.safe, 0.05f);
    EXPECT_EQ(rt->OffsetMin(), (Vec2{0, 0}));
    EXPECT_EQ(rt->OffsetMax(), (Vec2{0, 0}));
  }
  // The whole screen gives the plain stretch.
  Screen::ClearSafeArea();
  RectTransform* whole = CreateUiObject("Whole", Root());
  whole->SetAnchorsToScreenRect(Screen::SafeArea());
  EXPECT_NEAR(whole->anchorMin.x, 0, 1e-5f);
  EXPECT_NEAR(whole->anchorMin.y, 0, 1e-5f);
  EXPECT_NEAR(whole->anchorMax.x, 1, 1e-5f);
  EXPECT_NEAR(whole->anchorMax.y, 1, 1e-5f);
}

// A screen size, the blend between fitting the width (0) and the height (1), and the scale that
// must come out.
struct ScaleCase {
  int w, h;
  float match, expected;
};

// The reference is 1080 x 1920, so at that size the blend makes no difference. The others are half
// size, taller, wider and turned on its side.
const ScaleCase kScaleCases[] = {
    {1080, 1920, 0.0f, 1.0f},      {1080, 1920, 1.0f, 1.0f},      {540, 960, 0.0f, 0.5f},
    {540, 960, 0.5f, 0.5f},        {540, 960, 1.0f, 0.5f},        {1080, 2400, 0.0f, 1.0f},
    {1080, 2400, 0.5f, 1.118034f}, {1080, 2400, 1.0f, 1.25f},     {1536, 2048, 0.0f, 1.422222f},
    {1536, 2048, 0.5f, 1.231681f}, {1536, 2048, 1.0f, 1.066667f}, {1920, 1080, 0.0f, 1.777778f},
    {1920, 1080, 0.5f, 1.0f},      {1920, 1080, 1.0f, 0.5625f},
};

TEST_F(LayoutTest, CanvasScaleFactorBlendsWidthAndHeightInLogSpace) {
  for (const ScaleCase& c : kScaleCases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " match " + std::to_string(c.match));
    Screen::SetSize(c.w, c.h);
    canvas->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->ScaleFactor(), c.expected, 1e-4f);
    // The canvas rectangle is the screen in canvas units.
    EXPECT_NEAR(canvas->Size().x, float(c.w) / c.expected, 0.01f);
    RectTransform* full = CreateUiObject("Full", Root());
    full->Stretch();
    // Whatever the scale, a stretched box has to come back to the full screen in pixels.
    ExpectRectNear(full->ScreenRect(), {0, 0, float(c.w), float(c.h)}, 0.05f);
  }
  // A size of zero has no logarithm to blend, so the scale is a plain 1.
  EXPECT_EQ(Canvas::ComputeScaleFactor({0, 0}, {1080, 1920}, 0), 1.0f);  // no screen yet
}

// The layout runs after LateUpdate only when something it reads changed; each
// kind of change is seen (the laid-out position moves with it), and changes
// elsewhere in the world, or none at all, lay nothing out.
TEST_F(LayoutTest, AnInterfaceAtRestIsNotLaidOutAgainAndEveryChangeIsSeen) {
  RectTransform* panel = Box(Root(), "Panel", {100, 100, 400, 400});
  CanvasGroup* group = panel->Object().AddComponent<CanvasGroup>();
  RectTransform* child = Box(&panel->Object(), "Child", {10, 10, 50, 50});
  child->Object().AddComponent<Image>();
  // Lives in the same world but not under a canvas, so switching it must not cause a layout.
  SceneObject* outside = hw.world().CreateObject("Tile");
  Frame();
  UiSystem* ui = UiSystem::For(hw.world());
  ASSERT_NE(ui, nullptr);

  struct Case {
    const char* name;
    std::function<void()> change;
    bool laysOut;
  };
  // The changes pile up on the same few objects, so each case starts from the state the earlier
  // ones left.
  const std::vector<Case> cases = {
      {"nothing", [] {}, false},
      {"an object outside the interface", [&] { outside->SetActive(!outside->ActiveSelf()); }, false},
      {"a field", [&] { panel->anchoredPosition.x += 5.0f; }, true},
      {"a size",
       [&] {
         child->sizeDelta += Vec2{1.0f, 0.0f};
       },
       true},
      {"a pivot",
       [&] {
         child->pivot = {0.5f, 0.5f};
       },
       true},
      {"anchors",
       [&] {
         child->anchorMin = {0.1f, 0.9f};
       },
       true},
      {"a scale", [&] { panel->Object().SetLocalScale(1.5f); }, true},
      {"a rotation", [&] { panel->Object().SetLocalRotation(10.0f); }, true},
      {"the object moved",
       [&] {
         // Moves the object itself instead of a field, and this has to be noticed as well.
         child->Object().SetLocalPosition(child->Object().LocalPosition() + Vec2{3, 0});
       },
       true},
      {"a group's alpha", [&] { group->alpha = 0.5f; }, true},
      {"a group's input switch", [&] { group->blocksRaycasts = false; }, true},
      {"an object switched off", [&] { child->Object().SetActive(false); }, true},
      {"and on", [&] { child->Object().SetActive(true); }, true},
      {"a new object",
       [&] {
         Box(&panel->Object(), "New", {0, 0, 5, 5});
       },
       true},
      {"a canvas's order", [&] { canvas->sortOrder = 3; }, true},
      {"the screen", [] { Screen::SetSize(1000, 1900); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Settles whatever is pending, so a rise in the count belongs to this case's change.
    Frame();
    const std::uint64_t before = ui->LayoutCount();
    c.change();
    Frame();
    // Asks whether a layout ran, not how many did.
    EXPECT_EQ(ui->LayoutCount() > before, c.laysOut);
    // The resting cases have no new position to check.
    if (!c.laysOut) continue;
    // Laid out as the fields say now.
    const Vec2 expected = child->Object().Position();
    // Works the child out afresh from the current fields. If the frame's layout had missed the
    // change, the position would now jump away from the one noted before.
    child->ApplyLayout();
    EXPECT_NEAR(child->Object().Position().x, expected.x, 0.01f);
    EXPECT_NEAR(child->Object().Position().y, expected.y, 0.01f);
    // And at rest again.
    const std::uint64_t settled = ui->LayoutCount();
    // Three idle frames must not add to the count, which shows that a layout does not itself
    // register as a change and start the next.
    hw.RunFrames(3);
    EXPECT_EQ(ui->LayoutCount(), settled);
  }
}

}  // namespace
}  // namespace engine::uitest
