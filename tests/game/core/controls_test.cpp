// The animated button (acts 0.1 s after a click, once per 0.5 s), the sprite
// swapper and the frame-rate setter.
#include <gtest/gtest.h>

#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/time.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/core/animated_button.h"
#include "game/core/set_fps.h"
#include "game/core/sprite_swapper.h"
#include "scenes_fixture.h"

namespace {

using Tessel::Core::AnimatedButton;

// Drives three small components with simulated pointer input and frames. The fixture builds a
// button in the middle of the screen with a two-state animator and notes the time whenever onClick
// fires; Tap sends a click through the normal pointer route. The button tests then step the clock
// past the 0.1 s delay and the 0.5 s block to see which clicks count. The sprite swapper and the
// frame-rate setter use a headless world of their own.
class AnimatedButtonTest : public scenes_test::ScenesTest {
 protected:
  AnimatedButtonTest() {
    engine::RectTransform* rect = engine::CreateUiObject("PlayButton", CanvasObject());
    rect->sizeDelta = {300.0f, 120.0f};  // centred on the 1080 x 1920 screen
    engine::SceneObject& o = rect->Object();
    o.AddComponent<engine::Image>()->sprite = "art/ui/button_green.svg";
    // Being static, the controller is built once and shared by all tests of this fixture.
    static const engine::AnimatorControllerRef kController = [] {
      engine::AnimatorBuilder b;
      b.Trigger("Pressed");
      b.State("Normal");
      b.State("Pressed", engine::Clips::ScalePulse(0.9f, 0.2f));
      b.Transition(engine::AnimatorBuilder::kAnyState, "Pressed").OnTrigger("Pressed");
      b.Transition("Pressed", "Normal").AfterFinish();
      return b.Build();
    }();
    animator = o.AddComponent<engine::Animator>();
    animator->controller = kController;
    button = o.AddComponent<AnimatedButton>();
    // Holds the moment the action runs, which is later than the click that caused it.
    button->onClick.Subscribe([this] { clickTimes.push_back(engine::Time::Now()); });
    // One frame with everything attached, so the new components are running before a test taps.
    Frame();
  }

  // A tap at the screen centre: down in one frame, up (the click) in the next.
  // Returns the time of the click's frame.
  engine::Micros Tap() {
    const engine::Vec2 centre{540.0f, 960.0f};
    hw.PointerDown(centre);
    Frame();
    hw.PointerUp(centre);
    Frame();
    return engine::Time::Now();
  }

  engine::Animator* animator = nullptr;
  AnimatedButton* button = nullptr;
  std::vector<engine::Micros> clickTimes;
};

TEST_F(AnimatedButtonTest, ActsATenthOfASecondAfterTheClickAndPlaysPressed) {
  const engine::Micros clicked = Tap();
  EXPECT_TRUE(animator->IsInState("Pressed"));
  EXPECT_TRUE(button->blockInput);
  // A frame is 1/60 s, so the delay is six frames: nothing may happen after five, and the sixth
  // must fire.
  hw.RunFrames(5);
  EXPECT_TRUE(clickTimes.empty());
  hw.RunFrames(1);
  ASSERT_EQ(clickTimes.size(), 1u);
  EXPECT_EQ(clickTimes[0] - clicked, engine::SecondsToMicros(0.1));
  // A full second outlasts both the delay and the block, so a repeated action would show up here.
  hw.RunFor(1.0);
  EXPECT_EQ(clickTimes.size(), 1u);
}

TEST_F(AnimatedButtonTest, ClicksWithinHalfASecondOfOneAreIgnored) {
  const engine::Micros first = Tap();
  hw.RunFor(0.3);
  Tap();  // about 0.33 s after the first
  // Had the second tap counted, its action would have come at about 0.43 s; by now some 0.63 s
  // have passed, so it would be in the list.
  hw.RunFor(0.3);
  ASSERT_EQ(clickTimes.size(), 1u);
  // Ties the single entry to the first click; 0.12 s leaves about one frame over the delay.
  EXPECT_LT(clickTimes[0] - first, engine::SecondsToMicros(0.12));
  EXPECT_FALSE(button->blockInput) << "free again 0.5 s after the first click";
  Tap();
  hw.RunFor(0.2);
  EXPECT_EQ(clickTimes.size(), 2u);
}

TEST_F(AnimatedButtonTest, ClicksThatDoNothing) {
  struct Case {
    const char* name;
    bool interactable;
    bool active;
    engine::PointerButton pointerButton;
  };
  const Case cases[] = {
      {"not interactable", false, true, engine::PointerButton::Left},
      {"right button", true, true, engine::PointerButton::Right},
      {"middle button", true, true, engine::PointerButton::Middle},
      {"inactive button", true, false, engine::PointerButton::Left},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    button->interactable = c.interactable;
    button->Object().SetActive(c.active);
    engine::PointerEventData e;
    e.button = c.pointerButton;
    // Called directly and not through Tap, so the button's own checks must refuse the click;
    // pointer routing plays no part.
    button->OnPointerClick(e);
    // Longer than the 0.1 s delay, so an action that was merely late would be caught as well.
    hw.RunFor(0.6);
    EXPECT_TRUE(clickTimes.empty());
    EXPECT_FALSE(button->blockInput) << "a refused click leaves the button free";
    // Puts the button back in working order, so that each row differs from a normal click in one
    // thing only.
    button->interactable = true;
    button->Object().SetActive(true);
  }
}

TEST_F(AnimatedButtonTest, NonInteractableCanvasGroupKeepsClicksAway) {
  // The button itself stays interactable; the group on the same object has to be enough to stop a
  // real tap.
  button->Object().AddComponent<engine::CanvasGroup>()->interactable = false;
  Tap();
  hw.RunFor(0.2);
  EXPECT_TRUE(clickTimes.empty());
}

TEST_F(AnimatedButtonTest, DeactivatedDuringTheDelayItDropsThatClickButNotTheNext) {
  Tap();
  button->Object().SetActive(false);
  hw.RunFor(0.2);
  button->Object().SetActive(true);
  // Time passes again with the button active, to show that the pending action is gone and does not
  // resume.
  hw.RunFor(0.2);
  EXPECT_TRUE(clickTimes.empty());
  // This click comes about 0.43 s after the first, still inside the 0.5 s block, so it can only
  // count if deactivating the button ended that block.
  Tap();
  hw.RunFor(0.2);
  EXPECT_EQ(clickTimes.size(), 1u) << "the stopped block does not leave the button dead";
}

TEST(SpriteSwapperTest, SwapsAndSetsBetweenItsTwoSprites) {
  engine::testing::HeadlessWorld hw;
  engine::SceneObject* o = hw.world().CreateObject("SoundButton");
  auto* image = o->AddComponent<engine::Image>();
  auto* swapper = o->AddComponent<Tessel::Core::SpriteSwapper>();
  swapper->enabledSprite = "art/ui/sound_on.svg";
  swapper->disabledSprite = "art/ui/sound_off.svg";
  // Nothing in the test assigns this reference: the swapper found the Image on its own object.
  ASSERT_EQ(swapper->image.Get(), image);
  struct Case {
    const char* shown;
    const char* afterSwap;
  };
  const Case cases[] = {
      {"art/ui/sound_on.svg", "art/ui/sound_off.svg"},
      {"art/ui/sound_off.svg", "art/ui/sound_on.svg"},
      {"", "art/ui/sound_on.svg"},  // anything else counts as not enabled
  };
  for (const Case& c : cases) {
    image->sprite = c.shown;
    swapper->SwapSprite();
    EXPECT_EQ(image->sprite, c.afterSwap) << "from \"" << c.shown << "\"";
  }
  // SetEnabled chooses a sprite outright and does not toggle: the loop ends with the on sprite
  // showing, and each call sets the one asked for.
  swapper->SetEnabled(false);
  EXPECT_EQ(image->sprite, "art/ui/sound_off.svg");
  swapper->SetEnabled(true);
  EXPECT_EQ(image->sprite, "art/ui/sound_on.svg");
}

TEST(SetFpsTest, SetsTheTargetFrameRateWhenFirstActive) {
  engine::testing::HeadlessWorld hw;
  // The target frame rate is global, so it is saved here and put back at the end for the tests
  // that follow.
  const int before = engine::Screen::TargetFrameRate();
  engine::SceneObject* o = hw.world().CreateObject("Fps");
  // Switched off before the component is added, so the setter cannot act before the test lets it.
  o->SetActive(false);
  auto* setter = o->AddComponent<Tessel::Core::SetFps>();
  setter->fps = 30;
  // A value other than the setter's 30, so that a change can be seen.
  engine::Screen::SetTargetFrameRate(0);
  hw.RunFrames(2);
  EXPECT_EQ(engine::Screen::TargetFrameRate(), 0) << "not while inactive";
  o->SetActive(true);
  hw.RunFrames(1);
  EXPECT_EQ(engine::Screen::TargetFrameRate(), 30);
  engine::Screen::SetTargetFrameRate(before);
}

}  // namespace
