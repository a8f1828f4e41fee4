// Pointer routing: which element gets the pointer, what blocks it, and when a
// press becomes a click.
#include <gtest/gtest.h>

#include "engine/input/pointer.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "ui_fixture.h"

namespace engine::uitest {
namespace {

class RoutingTest : public UiTest {};

TEST_F(RoutingTest, TheTopmostElementWins) {
  int a = 0, b = 0;
  MakeButton(Root(), "A", {100, 100, 400, 400}, a);
  MakeButton(Root(), "B", {300, 300, 400, 400}, b);  // later sibling: drawn on top
  Tap({400, 400});                                   // where they overlap
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  Tap({150, 150});  // A alone
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  Tap({900, 1500});  // nothing
  EXPECT_EQ(a + b, 2);
}

TEST_F(RoutingTest, HigherCanvasSortOrderWinsOverHierarchyOrder) {
  int over = 0, under = 0;
  Canvas* top = CreateCanvas("Top", 5);  // created later than the fixture's canvas...
  MakeButton(&top->Object(), "Over", {0, 0, 500, 500}, over);
  MakeButton(Root(), "Under", {0, 0, 500, 500}, under);  // ...and this one even later
  Tap({250, 250});
  EXPECT_EQ(over, 1);
  EXPECT_EQ(under, 0);
  top->sortOrder = -1;
  Tap({250, 250});
  EXPECT_EQ(over, 1);
  EXPECT_EQ(under, 1);
}

TEST_F(RoutingTest, RaycastTargetAndGroupsDecideWhatBlocks) {
  int clicks = 0;
  Button* button = MakeButton(Root(), "Button", {100, 100, 300, 300}, clicks);
  Image* cover = Panel(Root(), "Cover", {0, 0, 1080, 1920});
  SceneObject& coverObject = cover->Object();

  Tap({200, 200});
  EXPECT_EQ(clicks, 0) << "a full-screen panel blocks what lies under it";
  EXPECT_EQ(UiSystem::For(hw.world())->Raycast({200, 200}), cover);

  cover->raycastTarget = false;
  Tap({200, 200});
  EXPECT_EQ(clicks, 1) << "a graphic that is not a raycast target lets the pointer through";

  cover->raycastTarget = true;
  CanvasGroup* group = coverObject.AddComponent<CanvasGroup>();
  group->blocksRaycasts = false;
  Tap({200, 200});
  EXPECT_EQ(clicks, 2) << "a group that does not block lets the pointer through";

  // Not interactable: the panel still catches the pointer but does nothing.
  group->blocksRaycasts = true;
  group->interactable = false;
  Tap({200, 200});
  EXPECT_EQ(clicks, 2);
  Down({200, 200});
  EXPECT_TRUE(OverUi());
  Up({200, 200});

  // A button inside a non-interactable group shows disabled and ignores clicks.
  coverObject.SetActive(false);
  CanvasGroup* own = button->Object().AddComponent<CanvasGroup>();
  own->interactable = false;
  Tap({200, 200});
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(button->IsInteractable());
  EXPECT_EQ(button->targetGraphic.Get()->Tint(), button->disabledColor);
  own->interactable = true;
  Tap({200, 200});
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(button->targetGraphic.Get()->Tint(), button->normalColor);
}

TEST_F(RoutingTest, OverUiIsSetOnlyWhileThePointerIsOnTheUi) {
  Panel(Root(), "Bar", {0, 0, 1080, 200});
  Move({500, 1000});
  EXPECT_FALSE(OverUi());
  Move({500, 100});
  EXPECT_TRUE(OverUi());
  Move({500, 1000});
  EXPECT_FALSE(OverUi());

  // A gesture that began on the UI keeps the pointer until its release.
  Down({500, 100});
  EXPECT_TRUE(OverUi());
  Move({500, 1000});
  EXPECT_TRUE(OverUi());
  Up({500, 1000});
  EXPECT_TRUE(OverUi()) << "the release belongs to the UI too";
  Frame();
  EXPECT_FALSE(OverUi());

  // A press on the board stays the board's.
  Down({500, 1000});
  EXPECT_FALSE(OverUi());
  Up({500, 1000});
  EXPECT_FALSE(OverUi());
}

TEST_F(RoutingTest, AClickIsAReleaseOverThePressedButton) {
  int clicks = 0;
  Button* button = MakeButton(Root(), "Button", {100, 100, 300, 300}, clicks);
  Graphic* look = button->targetGraphic.Get();
  ASSERT_NE(look, nullptr);

  Down({200, 200});
  EXPECT_TRUE(button->IsPressed());
  EXPECT_EQ(look->Tint(), button->pressedColor);
  Move({700, 700});  // dragged away: the pressed look goes
  EXPECT_FALSE(button->IsPressed());
  EXPECT_EQ(look->Tint(), button->normalColor);
  Up({700, 700});
  EXPECT_EQ(clicks, 0) << "released elsewhere";

  Down({200, 200});
  Move({700, 700});
  Move({250, 250});  // and back
  EXPECT_TRUE(button->IsPressed());
  Up({250, 250});
  EXPECT_EQ(clicks, 1) << "released over the pressed button, no drag handler in between";

  Down({700, 700});  // pressed elsewhere, released on the button
  Move({200, 200});
  Up({200, 200});
  EXPECT_EQ(clicks, 1);

  hw.PointerDown({200, 200});  // down and up within one frame
  hw.PointerUp({200, 200});
  Frame();
  EXPECT_EQ(clicks, 2);

  button->interactable = false;
  Tap({200, 200});
  EXPECT_EQ(clicks, 2);
}

// A game component that takes clicks itself, as an animated button does.
class ClickCounter : public Component, public PointerClickHandler {
 public:
  void OnPointerClick(const PointerEventData& e) override {
    if (e.button == PointerButton::Left) ++clicks;
  }
  int clicks = 0;
};

TEST_F(RoutingTest, EventsGoToTheNearestHandlerAboveTheGraphicHit) {
  RectTransform* card = Box(Root(), "Card", {0, 0, 600, 600});
  ClickCounter* counter = card->Object().AddComponent<ClickCounter>();
  Panel(&card->Object(), "Picture", {50, 50, 200, 200});  // no handler of its own
  int buttonClicks = 0;
  MakeButton(&card->Object(), "Inner", {300, 300, 200, 200}, buttonClicks);
  Tap({100, 100});
  EXPECT_EQ(counter->clicks, 1) << "the picture's click goes up to the card";
  Tap({400, 400});
  EXPECT_EQ(buttonClicks, 1) << "the button is nearer than the card";
  EXPECT_EQ(counter->clicks, 1);
  Tap({550, 100});  // on the card but on no graphic: nothing is there
  EXPECT_EQ(counter->clicks, 1);
  EXPECT_FALSE(OverUi());
}

TEST_F(RoutingTest, PressedScaleComesBackOnRelease) {
  int clicks = 0;
  Button* button = MakeButton(Root(), "Button", {100, 100, 300, 300}, clicks);
  button->transition = Selectable::Transition::Scale;
  Down({200, 200});
  EXPECT_NEAR(button->Object().LocalScale().x, button->pressedScale, 1e-6f);
  Up({200, 200});
  EXPECT_EQ(button->Object().LocalScale(), (Vec2{1, 1}));
  EXPECT_EQ(clicks, 1);
}

TEST_F(RoutingTest, AClickMayDestroyOrHideTheUiItRunsIn) {
  int clicks = 0;
  Button* closer = MakeButton(Root(), "Close", {100, 100, 300, 300}, clicks);
  closer->onClick.Subscribe([closer] { closer->Object().Destroy(); });
  Tap({200, 200});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(Root()->Find("Close"), nullptr);

  Button* hider = MakeButton(Root(), "Hide", {100, 100, 300, 300}, clicks);
  SceneObject* canvasObject = Root();
  hider->onClick.Subscribe([canvasObject] { canvasObject->SetActive(false); });
  Tap({200, 200});
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(UiSystem::For(hw.world()), nullptr) << "the last canvas went, and the system with it";
  Tap({200, 200});
  canvasObject->SetActive(true);
  Tap({200, 200});
  EXPECT_EQ(clicks, 3);
}

// The pointer's search passes over graphics far from their screen bounds: a
// turned or scaled button is still hit right up to its edges, and a button
// that moves is hit where it went, moved by its own fields or its parent's.
TEST_F(RoutingTest, TurnedScaledAndMovedButtonsAreHitUpToTheirEdges) {
  int clicks = 0;
  RectTransform* holder = Box(Root(), "Holder", {0, 0, 1080, 1920});
  Button* b = MakeButton(&holder->Object(), "Turned", {300, 300, 400, 200}, clicks);
  RectTransform* rt = b->GetComponent<RectTransform>();
  rt->pivot = {0.5f, 0.5f};
  rt->anchoredPosition = {500, -400};  // the centre stays at (500, 400)
  rt->Object().SetLocalRotation(90.0f);
  rt->Object().SetLocalScale(Vec2{1.5f, 1.0f});
  // Turned a quarter: 300 wide (400 * 1.5 along its own x, now upright) would
  // be 600 tall and 200 wide on screen: x 400..600, y 100..700.
  struct Case {
    const char* where;
    Vec2 point;
    bool hit;
  };
  const Case cases[] = {
      {"the centre", {500, 400}, true},
      {"just inside the top edge", {500, 101}, true},
      {"just inside the right edge", {599, 400}, true},
      {"just past the right edge", {602, 400}, false},
      {"where it lay before it turned", {350, 400}, false},
      {"just past the bottom edge", {500, 702}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    const int before = clicks;
    Tap(c.point);
    EXPECT_EQ(clicks - before, c.hit ? 1 : 0);
  }
  rt->anchoredPosition.x += 300;  // now x 700..900
  Tap({800, 400});
  EXPECT_EQ(clicks, 4);
  holder->anchoredPosition.y -= 1000;  // y 1100..1700
  Tap({800, 400});
  EXPECT_EQ(clicks, 4) << "gone from where it was";
  Tap({800, 1650});
  EXPECT_EQ(clicks, 5);
}

}  // namespace
}  // namespace engine::uitest
