// Toggles, toggle groups and sliders driven by the pointer.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/canvas_group.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "engine/ui/toggle_group.h"
#include "ui_fixture.h"

namespace engine::uitest {
namespace {

// Fixture for the toggle tests. MakeRow() builds the row, taps at At(i) hit toggle i, and each
// callback appends to events, so a test can check both the final states and the order of the
// reports.
class ToggleTest : public UiTest {
 protected:
  // Three toggles in a row, 200 px apart, each with a check mark.
  void MakeRow(bool allowSwitchOff) {
    group = Root()->GetWorld().CreateObject("Group", Root())->AddComponent<ToggleGroup>();
    group->allowSwitchOff = allowSwitchOff;
    for (int i = 0; i < 3; ++i) {
      // Toggle i spans x from 100 + 200i for 150 px, so toggle 1 covers 300 to 450 and At(1) is
      // its centre, (375, 575).
      SceneObject& o = Box(Root(), "Toggle" + std::to_string(i), {100.0f + 200.0f * float(i), 500, 150, 150})->Object();
      o.AddComponent<Image>();
      Toggle* t = o.AddComponent<Toggle>();
      Image* check = Panel(&o, "Check", {0, 0, 150, 150});
      // The check mark covers the whole toggle, so it must not take the raycast meant for the
      // toggle's own image.
      check->raycastTarget = false;
      t->graphic = check;
      t->SetGroup(group);
      // Copied per iteration because the callback runs long after the loop variable is gone.
      const int index = i;
      t->onValueChanged.Subscribe([this, index](bool on) { events.push_back((on ? 10 : 0) + index); });
      toggles.push_back(t);
    }
  }
  static Vec2 At(int i) { return {175.0f + 200.0f * float(i), 575}; }
  std::vector<bool> States() const {
    std::vector<bool> s;
    for (Toggle* t : toggles) s.push_back(t->IsOn());
    return s;
  }
  std::vector<bool> Checks() const {
    std::vector<bool> s;
    for (Toggle* t : toggles) s.push_back(t->graphic.Get()->Enabled());
    return s;
  }

  ToggleGroup* group = nullptr;
  std::vector<Toggle*> toggles;
  std::vector<int> events;  // 10 + i: toggle i on; i: toggle i off
};

TEST_F(ToggleTest, AGroupKeepsOneOn) {
  MakeRow(false);
  // Set silently so that events holds only what the tap below causes.
  toggles[0]->SetIsOnWithoutNotify(true);
  Frame();
  EXPECT_EQ(States(), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(Checks(), (std::vector<bool>{true, false, false}));

  Tap(At(1));
  EXPECT_EQ(States(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(Checks(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(events, (std::vector<int>{0, 11})) << "the old one goes off before the new one reports";
  EXPECT_EQ(group->ActiveToggle(), toggles[1]);

  events.clear();
  Tap(At(1));  // clicking the one that is on keeps it on
  EXPECT_EQ(States(), (std::vector<bool>{false, true, false}));
  EXPECT_TRUE(events.empty());

  toggles[2]->SetIsOn(true);  // from code, too
  EXPECT_EQ(States(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(events, (std::vector<int>{1, 12}));
}

TEST_F(ToggleTest, AllowSwitchOffLetsTheLastOneGoOff) {
  MakeRow(true);
  Tap(At(2));
  EXPECT_EQ(States(), (std::vector<bool>{false, false, true}));
  Tap(At(2));
  EXPECT_EQ(States(), (std::vector<bool>{false, false, false}));
  EXPECT_FALSE(group->AnyTogglesOn());
  EXPECT_EQ(events, (std::vector<int>{12, 2}));
}

TEST_F(ToggleTest, ADisabledToggleLeavesTheGroup) {
  MakeRow(false);
  toggles[0]->SetIsOn(true);
  // Deactivating is enough to leave the group: the count drops to 2 before any frame has run.
  toggles[1]->Object().SetActive(false);
  EXPECT_EQ(group->Toggles().size(), 2u);
  toggles[1]->Object().Destroy();
  Frame();
  Tap(At(2));
  // Checked one by one because States() would also read toggles[1], whose object has been
  // destroyed.
  EXPECT_EQ(toggles[0]->IsOn(), false);
  EXPECT_EQ(toggles[2]->IsOn(), true);
}

TEST_F(ToggleTest, AToggleAloneFlips) {
  // This toggle has neither a group nor a graphic, so both must be optional.
  SceneObject& o = Box(Root(), "Solo", {100, 100, 100, 100})->Object();
  o.AddComponent<Image>();
  Toggle* t = o.AddComponent<Toggle>();
  int changes = 0;
  t->onValueChanged.Subscribe([&changes](bool) { ++changes; });
  Tap({150, 150});
  EXPECT_TRUE(t->IsOn());
  Tap({150, 150});
  EXPECT_FALSE(t->IsOn());
  EXPECT_EQ(changes, 2);
}

class SliderTest : public UiTest {
 protected:
  // An 800 px slider from x = 140 to 940 with a fill and a 60 px handle.
  void SetUp() override {
    RectTransform* rt = Box(Root(), "Slider", {140, 900, 800, 60});
    rt->Object().AddComponent<Image>();
    slider = rt->Object().AddComponent<Slider>();
    RectTransform* fillArea = CreateUiObject("FillArea", &rt->Object());
    fillArea->Stretch();
    RectTransform* fill = CreateUiObject("Fill", &fillArea->Object());
    fill->Stretch();
    // Keeps the fill from catching presses meant for the slider.
    fill->Object().AddComponent<Image>()->raycastTarget = false;
    RectTransform* handleArea = CreateUiObject("HandleArea", &rt->Object());
    handleArea->Stretch();
    RectTransform* handle = CreateUiObject("Handle", &handleArea->Object());
    // Both x anchors coincide, so sizeDelta.x is the full 60 px width, while the y anchors stretch
    // the handle to the height of its area.
    handle->anchorMin = {0, 0};
    handle->anchorMax = {0, 1};
    handle->sizeDelta = {60, 0};
    handle->Object().AddComponent<Image>();
    slider->fillRect = fill;
    slider->handleRect = handle;
    slider->minValue = 0;
    slider->maxValue = 10;
    slider->onValueChanged.Subscribe([this](float v) { values.push_back(v); });
    // Runs a frame so the layout is in place before a test presses anything.
    Frame();
  }
  static Vec2 At(float fraction) { return {140.0f + 800.0f * fraction, 930}; }

  Slider* slider = nullptr;
  std::vector<float> values;
};

TEST_F(SliderTest, PressingAndDraggingSetTheValue) {
  // At value 0 the handle is centred on x = 140 and reaches only to 170, so this press at 340
  // misses it and the value jumps: 200 / 800 of 10 is 2.5.
  Down(At(0.25f));
  EXPECT_FLOAT_EQ(slider->Value(), 2.5f);
  Move(At(0.75f));
  EXPECT_FLOAT_EQ(slider->Value(), 7.5f);
  Move({2000, 930});  // past the end
  EXPECT_FLOAT_EQ(slider->Value(), 10.0f);
  Up({2000, 930});
  EXPECT_EQ(values, (std::vector<float>{2.5f, 7.5f, 10.0f}));
  EXPECT_FLOAT_EQ(slider->fillRect.Get()->anchorMax.x, 1.0f);

  slider->SetValue(4);
  Frame();
  // Value 4 of 10 fills 0.4 of 800 px, which is 320 px; the handle is centred on the fill's right
  // edge at 460.
  ExpectRectNear(slider->fillRect.Get()->ScreenRect(), {140, 900, 320, 60});
  const Rect handle = slider->handleRect.Get()->ScreenRect();
  EXPECT_NEAR(handle.Center().x, 140 + 320, 0.01f);
}

TEST_F(SliderTest, WholeNumbersRoundAndRepeatsDoNotReport) {
  slider->wholeNumbers = true;
  // The raw values 2.7, 2.9 and 3.3 all round to 3, so only the first is reported.
  Down(At(0.27f));
  EXPECT_FLOAT_EQ(slider->Value(), 3.0f);
  Move(At(0.29f));  // still 3
  Move(At(0.33f));
  Up(At(0.33f));
  EXPECT_EQ(values, (std::vector<float>{3.0f}));
  slider->SetValue(-5);
  EXPECT_FLOAT_EQ(slider->Value(), 0.0f);
}

TEST_F(SliderTest, GrabbingTheHandleDoesNotJump) {
  slider->SetValueWithoutNotify(5);
  // The handle has to be laid out at its new place, 510 to 570, before the press at 550 can land
  // on it.
  Frame();
  Down({550, 930});  // 10 px right of the handle's centre at 540
  EXPECT_FLOAT_EQ(slider->Value(), 5.0f);
  // The 10 px grab offset is kept through the drag: the centre goes to 640, and 500 / 800 of 10 is
  // 6.25. Without the offset it would be 6.375.
  Move({650, 930});
  EXPECT_NEAR(slider->Value(), 6.25f, 1e-4f);
  Up({650, 930});
}

TEST_F(SliderTest, ANonInteractableSliderIgnoresThePointer) {
  slider->interactable = false;
  Down(At(0.5f));
  Move(At(0.9f));
  Up(At(0.9f));
  EXPECT_FLOAT_EQ(slider->Value(), 0.0f);
  EXPECT_TRUE(values.empty());
}

}  // namespace
}  // namespace engine::uitest
