// A headless world with one 1080 x 1920 canvas at scale 1, so canvas units are
// screen pixels, and helpers that place boxes by their screen rectangle.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/object.h"
#include "engine/render/screen.h"
#include "engine/testing/headless_world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace engine::uitest {

class UiTest : public ::testing::Test {
 protected:
  UiTest() {
    Screen::SetSize(1080, 1920);
    Screen::ClearSafeArea();
    canvas = CreateCanvas("Canvas");
  }
  ~UiTest() override {
    Screen::SetSize(1080, 1920);
    Screen::ClearSafeArea();
  }

  // A box whose screen rectangle (pixels, y down) is r.
  static RectTransform* Box(SceneObject* parent, const std::string& name, Rect r) {
    RectTransform* rt = CreateUiObject(name, parent);
    rt->anchorMin = rt->anchorMax = {0.0f, 1.0f};
    rt->pivot = {0.0f, 1.0f};
    rt->anchoredPosition = {r.x, -r.y};
    rt->sizeDelta = {r.width, r.height};
    return rt;
  }
  static Image* Panel(SceneObject* parent, const std::string& name, Rect r) {
    return Box(parent, name, r)->Object().AddComponent<Image>();
  }
  // A button with an image; counts its clicks in `clicks`.
  static Button* MakeButton(SceneObject* parent, const std::string& name, Rect r, int& clicks) {
    SceneObject& o = Box(parent, name, r)->Object();
    o.AddComponent<Image>();
    Button* b = o.AddComponent<Button>();
    b->onClick.Subscribe([&clicks] { ++clicks; });
    return b;
  }

  SceneObject* Root() { return &canvas->Object(); }
  void Frame() { hw.RunFrames(1); }
  void Down(Vec2 p) {
    hw.PointerDown(p);
    Frame();
  }
  void Move(Vec2 p) {
    hw.PointerMove(p);
    Frame();
  }
  void Up(Vec2 p) {
    hw.PointerUp(p);
    Frame();
  }
  void Tap(Vec2 p) {
    Down(p);
    Up(p);
  }
  // Moves in `steps` frames from a to b (pointer held).
  void DragPath(Vec2 a, Vec2 b, int steps) {
    for (int i = 1; i <= steps; ++i) Move(Vec2::Lerp(a, b, float(i) / float(steps)));
  }
  [[nodiscard]] bool OverUi() { return hw.world().Input().OverUi(); }

  testing::HeadlessWorld hw;
  Canvas* canvas = nullptr;
};

inline void ExpectRectNear(const Rect& a, const Rect& b, float tol = 0.01f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.width, b.width, tol);
  EXPECT_NEAR(a.height, b.height, tol);
}

}  // namespace engine::uitest
