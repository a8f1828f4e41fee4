// The scene's popup stack: asynchronous opening, the panels and their fades,
// closing the current popup or a given one, refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/core/base_scene.h"
#include "game/core/popup.h"
#include "scenes_fixture.h"

namespace {

using scenes_test::Journal;
using scenes_test::kAnimatedPopup;
using scenes_test::kNotAPopup;
using scenes_test::kTestPopup;
using scenes_test::TestPopup;
using Tessel::Core::BaseScene;

constexpr float kDark = BaseScene::kDarkAlpha;

// The scene keeps currentPopups and currentPanels side by side; while popups are opened and closed
// through the scene, the entry at an index in one belongs to the same index in the other.
class PopupStackTest : public scenes_test::ScenesTest {
 protected:
  // Opens a TestPopup named `name` and runs the frame it appears in.
  TestPopup* Open(const std::string& name, bool darken = true) {
    TestPopup* opened = nullptr;
    // The callback writes to a local variable by reference, so it has to run within the Frame()
    // below, before Open returns. If the opening is refused it does not run and the result stays
    // null.
    scene->OpenPopup<TestPopup>(
        kTestPopup,
        [&opened, name](TestPopup* p) {
          p->Object().SetName(name);
          opened = p;
        },
        darken);
    Frame();
    return opened;
  }
  [[nodiscard]] engine::SceneObject* Panel(std::size_t i) const { return scene->currentPanels.at(i).Get(); }
  [[nodiscard]] float PanelAlpha(std::size_t i) const { return Panel(i)->GetComponent<engine::Image>()->color.a; }
  // Names of the canvas's children, in drawing order.
  [[nodiscard]] std::vector<std::string> CanvasChildren() const {
    std::vector<std::string> names;
    for (engine::SceneObject* c : CanvasObject()->Children()) names.push_back(c->Name());
    return names;
  }
};

TEST_F(PopupStackTest, PopupAppearsOnALaterFrameAboveItsPanelAndGetsItsDataBeforeItsFirstFrame) {
  std::string dataSeenAtStart;
  scene->OpenPopup<TestPopup>(kTestPopup, [](TestPopup* p) {
    Journal().push_back("onOpened");
    p->data = "level 7";
    // The text is read when onOpen fires, not when the handler is added. Here that is the frame
    // after the opening, just before Start, as the journal shows.
    p->onOpen.Subscribe([p] { Journal().push_back("onOpen:" + p->data); });
  });
  EXPECT_TRUE(scene->currentPopups.empty()) << "OpenPopup returns before the template has loaded";
  EXPECT_TRUE(CanvasChildren().empty());
  EXPECT_EQ(scene->OpeningCount(), 1);

  Frame();
  ASSERT_EQ(scene->currentPopups.size(), 1u);
  ASSERT_EQ(scene->currentPanels.size(), 1u);
  // Children are drawn in this order, so the panel must come before its popup or it would cover
  // it.
  EXPECT_EQ(CanvasChildren(), (std::vector<std::string>{"Panel", "TestPopup"}));
  auto* popup = scene->CurrentPopup()->GetComponent<TestPopup>();
  EXPECT_EQ(popup->parentScene.Get(), scene);
  EXPECT_EQ(popup->starts, 0) << "its first frame is the next one";
  EXPECT_EQ(Journal(), (std::vector<std::string>{"TestPopup:Awake", "onOpened"}));

  Frame();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"TestPopup:Awake", "onOpened", "onOpen:level 7", "TestPopup:Start"}));

  // The panel covers the whole canvas, black.
  auto* rect = Panel(0)->GetComponent<engine::RectTransform>();
  EXPECT_EQ(rect->anchorMin, engine::Vec2(0.0f, 0.0f));
  EXPECT_EQ(rect->anchorMax, engine::Vec2(1.0f, 1.0f));
  EXPECT_EQ(rect->pivot, engine::Vec2(0.5f, 0.5f));
  EXPECT_EQ(rect->Size(), canvas->Size());
  const engine::Color c = Panel(0)->GetComponent<engine::Image>()->color;
  EXPECT_EQ(engine::Color(c.r, c.g, c.b), engine::Color::Black());
}

TEST_F(PopupStackTest, DarkeningRisesOverTwoTenthsToTheLastValueBelowTheEnd) {
  struct Case {
    bool darken;
    std::vector<float> alphas;  // after the opening frame and each later one
  };
  // At 60 frames per second t grows by 1/12 a frame; t = 1 ends the fade unwritten.
  std::vector<float> rising;
  // The fade takes 0.2 s, so a frame of 1/60 s moves t by 1/12. These are the twelve values for t
  // = 0 to 11/12; the next step reaches 1 and ends without writing, so the two entries added below
  // repeat 11/12 of the dark alpha. That makes 14, the length of the undarkened case.
  for (int k = 0; k <= 11; ++k) rising.push_back(kDark * float(k) / 12.0f);
  rising.push_back(kDark * 11.0f / 12.0f);
  rising.push_back(kDark * 11.0f / 12.0f);
  const std::vector<Case> cases = {{true, rising}, {false, std::vector<float>(14, 0.0f)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.darken ? "darkened" : "not darkened");
    // The popup of the first case is still open during the second, so the new panel's index is the
    // number of panels before opening.
    const std::size_t i = scene->currentPanels.size();
    Open(c.darken ? "dark" : "clear", c.darken);
    for (std::size_t f = 0; f < c.alphas.size(); ++f) {
      SCOPED_TRACE("frame " + std::to_string(f));
      // The alpha comes from adding up frame times in floating point, hence a tolerance rather
      // than equality.
      EXPECT_NEAR(PanelAlpha(i), c.alphas[f], 1e-5f);
      Frame();
    }
  }
}

TEST_F(PopupStackTest, ClosingTheCurrentPopupFadesOnlyItsOwnPanel) {
  TestPopup* a = Open("A");
  TestPopup* b = Open("B");
  // Twenty frames are more than the twelve a fade needs, so both panels have reached their final
  // alpha before it is recorded.
  Frame(20);
  ASSERT_EQ(scene->currentPopups.size(), 2u);
  EXPECT_EQ(CanvasChildren(), (std::vector<std::string>{"Panel", "A", "Panel", "B"}));
  const float settled = PanelAlpha(0);
  // Closing takes the panel out of currentPanels at once while the object stays on to fade, so the
  // handle must be taken beforehand to follow it.
  const engine::ObjectHandle panelB = scene->currentPanels[1];
  int closes = 0;
  b->onClose.Subscribe([&closes] { ++closes; });

  scene->CloseCurrentPopup();
  // onClose fires inside the call, without waiting for a frame, and the stack has already shrunk
  // too.
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(scene->CurrentPopup(), &a->Object());
  EXPECT_EQ(scene->currentPanels.size(), 1u);
  Frame();
  EXPECT_EQ(CanvasChildren(), (std::vector<std::string>{"Panel", "A", "Panel"})) << "B has no animator: gone at once";
  const float fading = panelB.Get()->GetComponent<engine::Image>()->color.a;
  EXPECT_LT(fading, settled);
  EXPECT_GT(fading, 0.0f);
  hw.RunFor(0.2);
  EXPECT_FALSE(panelB.Alive()) << "the fade's end removes the panel";
  EXPECT_EQ(CanvasChildren(), (std::vector<std::string>{"Panel", "A"}));
  EXPECT_FLOAT_EQ(PanelAlpha(0), settled) << "A's panel is untouched";

  // A popup closing itself does the same.
  a->Close();
  hw.RunFor(0.25);
  EXPECT_TRUE(scene->currentPopups.empty());
  EXPECT_TRUE(scene->currentPanels.empty());
  EXPECT_TRUE(CanvasChildren().empty());
}

// A popup opened without darkening still gets a panel, with alpha 0. It keeps the two lists in
// step and catches touches.
TEST_F(PopupStackTest, TransparentPanelIsStackedAndGoesWithItsPopup) {
  TestPopup* p = Open("clear", false);
  ASSERT_EQ(scene->currentPanels.size(), 1u);
  const engine::ObjectHandle panel = scene->currentPanels[0];
  EXPECT_TRUE(panel.Get()->GetComponent<engine::Image>()->raycastTarget) << "it still keeps touches off the scene";
  p->Close();
  Frame();
  EXPECT_FALSE(panel.Alive()) << "nothing to fade: removed in the same frame as the popup";
  EXPECT_TRUE(CanvasChildren().empty());
}

TEST_F(PopupStackTest, AnimatedPopupPlaysCloseAndGoesHalfASecondLater) {
  scene->OpenPopup<TestPopup>(kAnimatedPopup);
  // The first frame brings the popup up and the second is its own first frame.
  Frame(2);
  engine::SceneObject* popup = scene->CurrentPopup();
  ASSERT_NE(popup, nullptr);
  // The popup leaves the stack as soon as it is closed, so only this handle can tell when the
  // object itself goes.
  const engine::ObjectHandle handle = popup->Handle();
  auto* animator = popup->GetComponent<engine::Animator>();
  EXPECT_EQ(popup->GetComponent<TestPopup>()->animator.Get(), animator);

  scene->CloseCurrentPopup();
  EXPECT_TRUE(animator->IsInState("Close"));
  EXPECT_TRUE(scene->currentPopups.empty()) << "the entry goes at once";
  // The two runs stop at 0.45 s and 0.55 s, one on each side of the half second the close
  // animation is given.
  hw.RunFor(0.45);
  EXPECT_TRUE(handle.Alive());
  hw.RunFor(0.1);
  EXPECT_FALSE(handle.Alive());
}

TEST_F(PopupStackTest, SecondCloseWhileClosingLeavesThePopupBelowAlone) {
  Open("A");
  scene->OpenPopup<TestPopup>(kAnimatedPopup);
  Frame(2);
  auto* top = scene->CurrentPopup()->GetComponent<TestPopup>();
  top->Close();
  // The first call already took the animated popup off the stack and left A on top. If this one
  // simply closed whatever is on top, A would go as well.
  top->Close();  // a second tap during the close animation
  ASSERT_EQ(scene->currentPopups.size(), 1u);
  EXPECT_EQ(scene->CurrentPopup()->Name(), "A");
  EXPECT_EQ(scene->currentPanels.size(), 1u);
}

TEST_F(PopupStackTest, ClosePopupSkipsThePanelWhenThePopupIsAlreadyGone) {
  Open("A");
  TestPopup* b = Open("B");
  // Destroyed directly, without Close, so the scene's entry stays behind and refers to an object
  // that no longer exists.
  b->Object().Destroy();
  Frame();
  scene->ClosePopup();
  // ClosePopup drops the dead entry but not its panel, so from here on the lists differ in length:
  // one popup, two panels.
  EXPECT_EQ(scene->currentPopups.size(), 1u);
  EXPECT_EQ(scene->currentPanels.size(), 2u) << "the panel stays where it was";
  hw.RunFor(0.5);
  EXPECT_TRUE(scene->currentPanels[1].Alive());
}

// Both ways of closing must accept an empty stack, and CurrentPopup gives null for it, which
// callers have to expect.
TEST_F(PopupStackTest, ClosingWithNothingOpenDoesNothing) {
  scene->CloseCurrentPopup();
  scene->ClosePopup();
  Frame();
  EXPECT_TRUE(scene->currentPopups.empty());
  EXPECT_EQ(scene->CurrentPopup(), nullptr);
}

TEST_F(PopupStackTest, PopupsAskedForTogetherStackInTheOrderAsked) {
  scene->OpenPopup<TestPopup>(kTestPopup, [](TestPopup* p) { p->Object().SetName("first"); });
  scene->OpenPopup<TestPopup>(
      kTestPopup, [](TestPopup* p) { p->Object().SetName("second"); }, false);
  // Both asks are pending together; each one counts until it has opened or been refused.
  EXPECT_EQ(scene->OpeningCount(), 2);
  Frame();
  ASSERT_EQ(scene->currentPopups.size(), 2u);
  EXPECT_EQ(scene->currentPopups[0].Get()->Name(), "first");
  EXPECT_EQ(scene->currentPopups[1].Get()->Name(), "second");
  EXPECT_EQ(CanvasChildren(), (std::vector<std::string>{"Panel", "first", "Panel", "second"}));
  EXPECT_EQ(scene->OpeningCount(), 0);
}

// Frees two task slots so that the next task started gets the higher one: the
// scheduler then resumes a later ask before an earlier one.
engine::Task<> EndNextFrame() { co_await engine::NextFrame(); }

TEST_F(PopupStackTest, PopupsKeepTheOrderAskedWhenTheLaterTaskResumesFirst) {
  // Nothing else runs tasks in this world yet, so these take the first two slots.
  scene->StartTask(EndNextFrame());
  scene->StartTask(EndNextFrame());
  Frame();
  // This ask now gets the higher slot and the one after it the lower, so "second" is resumed first
  // and has to wait for "first" before it may join the stack.
  scene->OpenPopup<TestPopup>(kTestPopup, [](TestPopup* p) { p->Object().SetName("first"); });
  scene->OpenPopup<TestPopup>(kTestPopup, [](TestPopup* p) { p->Object().SetName("second"); });
  // Two frames, since the later ask may need another one after waiting its turn.
  Frame(2);
  ASSERT_EQ(scene->currentPopups.size(), 2u);
  EXPECT_EQ(scene->currentPopups[0].Get()->Name(), "first");
  EXPECT_EQ(scene->currentPopups[1].Get()->Name(), "second");
  EXPECT_EQ(CanvasChildren(), (std::vector<std::string>{"Panel", "first", "Panel", "second"}));
}

TEST_F(PopupStackTest, OpeningWhileAnotherIsOpeningAndClosing) {
  TestPopup* a = Open("A");
  scene->OpenPopup<TestPopup>(kTestPopup, [](TestPopup* p) { p->Object().SetName("B"); });
  // Close acts on what is on the stack now, and a popup still loading is not part of it. B then
  // arrives on an empty stack with a panel of its own.
  a->Close();  // while B loads: the stack is [A] still, so A's entry goes
  EXPECT_TRUE(scene->currentPopups.empty());
  Frame();
  ASSERT_EQ(scene->currentPopups.size(), 1u);
  EXPECT_EQ(scene->CurrentPopup()->Name(), "B");
  EXPECT_EQ(scene->currentPanels.size(), 1u);
}

TEST_F(PopupStackTest, RefusedOpeningsLeaveNothingBehind) {
  struct Case {
    const char* name;
    const char* path;
    bool asOtherType;
  };
  const Case cases[] = {
      {"unknown template", "Popups/NoSuchPopup", false},
      {"template without a Popup", kNotAPopup, false},
      {"popup of another type", kTestPopup, true},
  };
  // All cases share one scene, so an opening that was refused but never finished would hold up the
  // next case and the final Open.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int called = 0;
    // The popup type is a template argument fixed at compile time, so the mismatched type needs
    // its own call. The template itself is a good one here; only the requested type differs from
    // the component it holds.
    if (c.asOtherType) {
      scene->OpenPopup<scenes_test::OtherPopup>(c.path, [&called](scenes_test::OtherPopup*) { ++called; });
    } else {
      scene->OpenPopup<TestPopup>(c.path, [&called](TestPopup*) { ++called; });
    }
    Frame(2);
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(scene->currentPopups.empty());
    EXPECT_TRUE(scene->currentPanels.empty());
    EXPECT_TRUE(CanvasChildren().empty());
    EXPECT_EQ(scene->OpeningCount(), 0) << "a refused ask does not hold up later ones";
  }
  EXPECT_NE(Open("after"), nullptr);
}

TEST_F(PopupStackTest, SceneWithoutCanvasRefusesToOpen) {
  // Removed before the ask. Without a canvas there is nothing to place the popup on, so the ask
  // ends with no callback and no stack entry.
  scene->canvas = nullptr;
  int called = 0;
  scene->OpenPopup<TestPopup>(kTestPopup, [&called](TestPopup*) { ++called; });
  Frame(2);
  EXPECT_EQ(called, 0);
  EXPECT_TRUE(scene->currentPopups.empty());
}

TEST_F(PopupStackTest, SceneDestroyedWhileAPopupLoadsOpensNothing) {
  int called = 0;
  scene->OpenPopup<TestPopup>(kTestPopup, [&called](TestPopup*) { ++called; });
  // The load is still pending here. From now on the checks use only the callback count and the
  // canvas, since scene points to an object being destroyed.
  scene->Object().Destroy();
  Frame(3);
  EXPECT_EQ(called, 0);
  EXPECT_TRUE(CanvasChildren().empty());
}

TEST_F(PopupStackTest, PanelKeepsTouchesOffTheSceneBelow) {
  // The popup covers only the middle; the panel spans the screen.
  const engine::Vec2 corner{60.0f, 60.0f};
  hw.PointerMove(corner);
  Frame();
  // Shows that the corner is free before the popup opens, so the later result can only come from
  // the panel.
  EXPECT_FALSE(hw.world().Input().OverUi());
  // Opened without darkening, so it is the fully transparent panel that has to catch the pointer.
  Open("A", false);
  hw.PointerMove(corner);
  Frame();
  EXPECT_TRUE(hw.world().Input().OverUi());
}

}  // namespace
