// What the canvas hands the painter: order, places, alphas and clips.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/tween.h"
#include "engine/render/painter.h"
#include "engine/render/sdl_painter.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/ui_system.h"
#include "ui_fixture.h"

namespace engine::uitest {
namespace {

// Records plain-colour draws (images without art draw as filled rectangles).
struct Recorded {
  // One plain rectangle as the painter received it, with the colour after tints and group alphas
  // have been applied.
  struct Fill {
    Rect rect;
    Color color;
    // Number of clips open when the fill arrived: 0 means unclipped, 1 means inside one mask.
    int clipDepth;
  };
  std::vector<Fill> fills;
  std::vector<Rect> clips;   // pushed and not popped
  std::vector<Rect> pushed;  // every clip pushed, in order
  // Textured draws are counted, while their places and parameters are dropped, so the tests that
  // check rectangles use images without art.
  int textures = 0;
};

// Turns each painter call into an entry in `r` instead of pixels, so a test can compare numbers.
// The entries pile up for the painter's whole life, which is why a new one is made for each
// recorded draw.
class RecordingPainter final : public Painter {
 public:
  void DrawTexture(const TextureRef&, const Rect&, const DrawParams&) override { ++r.textures; }
  // The depth is taken from the clips still open at this moment, so a fill between a push and its
  // pop records 1 and a fill after the pop records 0.
  void FillRect(const Rect& dst, Color color) override { r.fills.push_back({dst, color, int(r.clips.size())}); }
  void PushClip(const Rect& c) override {
    r.clips.push_back(c);
    r.pushed.push_back(c);
  }
  // Needs an open clip: popping an empty vector is undefined, so pushes and pops have to come in
  // pairs.
  void PopClip() override { r.clips.pop_back(); }
  [[nodiscard]] Vec2 OutputSize() const override { return {1080, 1920}; }
  // There is no renderer behind this painter, so no texture can be made through it.
  [[nodiscard]] SDL_Renderer* Sdl() const override { return nullptr; }
  [[nodiscard]] int DrawCalls() const override { return int(r.fills.size()) + r.textures; }

  Recorded r;
};

class DrawTest : public UiTest {
 protected:
  // Draws the interface once into a fresh painter and returns a copy of what it recorded, so two
  // calls can be compared without mixing. A world without a UI system gives an empty record.
  Recorded Draw() {
    RecordingPainter p;
    if (UiSystem* ui = UiSystem::For(hw.world())) ui->Draw(p);
    return p.r;
  }
  // Returns the same image it was given, so it can wrap the call that creates the panel.
  static Image* Colour(Image* image, Color c) {
    image->color = c;
    return image;
  }
};

// Fills arrive in tree order: A, B, C. A has its own 0.8 times the outer 0.5, so 0.4. B has 1
// times 0.5 times 0.5, so 0.25. C sits under both groups, but its own group ignores them, so it
// keeps 0.9.
TEST_F(DrawTest, CanvasGroupAlphaMultipliesDownTheTree) {
  RectTransform* outer = Box(Root(), "Outer", {0, 0, 1080, 1920});
  outer->Object().AddComponent<CanvasGroup>()->alpha = 0.5f;
  Colour(Panel(&outer->Object(), "A", {0, 0, 100, 100}), {1, 0, 0, 0.8f});
  RectTransform* inner = Box(&outer->Object(), "Inner", {0, 0, 1080, 1920});
  inner->Object().AddComponent<CanvasGroup>()->alpha = 0.5f;
  Panel(&inner->Object(), "B", {0, 0, 100, 100});
  RectTransform* alone = Box(&inner->Object(), "Alone", {0, 0, 1080, 1920});
  CanvasGroup* own = alone->Object().AddComponent<CanvasGroup>();
  own->alpha = 0.9f;
  own->ignoreParentGroups = true;
  Panel(&alone->Object(), "C", {0, 0, 100, 100});

  Recorded p = Draw();
  ASSERT_EQ(p.fills.size(), 3u);
  EXPECT_FLOAT_EQ(p.fills[0].color.a, 0.4f);
  // A group scales alpha and leaves the colour channels as they were.
  EXPECT_FLOAT_EQ(p.fills[0].color.r, 1.0f);
  EXPECT_FLOAT_EQ(p.fills[1].color.a, 0.25f);
  EXPECT_FLOAT_EQ(p.fills[2].color.a, 0.9f);
  // The group can be asked for the same product directly, without drawing: 0.5 times 0.5.
  EXPECT_FLOAT_EQ(CanvasGroup::AlphaAt(Root()->Find("Outer/Inner/B")->GetComponent<Image>()->Object()), 0.25f);

  // Fading a group is a tween on it.
  Tweens::Fade(inner->Object().GetComponent<CanvasGroup>(), &inner->Object(), 0.0f, 0.5f);
  // Runs past the 0.5 second tween, so the inner alpha has reached 0 by the next draw.
  hw.RunFor(0.6);
  p = Draw();
  ASSERT_EQ(p.fills.size(), 2u) << "a fully faded graphic is not drawn";
  // B is gone, so C moves up to index 1. It still has 0.9 although the faded group is its
  // ancestor, because the fade stops at the group that ignores its parents.
  EXPECT_FLOAT_EQ(p.fills[0].color.a, 0.4f);
  EXPECT_FLOAT_EQ(p.fills[1].color.a, 0.9f);
}

// The higher canvas is filled first to show that creation order does not decide. Within a canvas a
// parent comes before its child, and siblings follow their order in the tree.
TEST_F(DrawTest, DrawOrderIsCanvasOrderThenHierarchyOrder) {
  Canvas* over = CreateCanvas("Over", 1);
  Colour(Panel(&over->Object(), "Top", {0, 0, 10, 10}), {0, 0, 1, 1});
  Colour(Panel(Root(), "First", {0, 0, 10, 10}), {1, 0, 0, 1});
  RectTransform* second = Box(Root(), "Second", {20, 0, 10, 10});
  Colour(second->Object().AddComponent<Image>(), {0, 1, 0, 1});
  Colour(Panel(&second->Object(), "Child", {0, 0, 5, 5}), {1, 1, 0, 1});
  // An inactive object and a disabled component are two separate ways to be left out. If either
  // were drawn, it would add an entry to the list and fail the comparison.
  Panel(Root(), "Hidden", {0, 0, 10, 10})->Object().SetActive(false);
  Panel(Root(), "Disabled", {0, 0, 10, 10})->SetEnabled(false);

  std::vector<std::string> order;
  Recorded p = Draw();
  for (const auto& f : p.fills) {
    // A fill carries no name, so each graphic has its own colour and the colour is turned back
    // into a name here.
    order.push_back(f.color == Color{1, 0, 0, 1}   ? "First"
                    : f.color == Color{0, 1, 0, 1} ? "Second"
                    : f.color == Color{1, 1, 0, 1} ? "Child"
                    : f.color == Color{0, 0, 1, 1} ? "Top"
                                                   : "?");
  }
  EXPECT_EQ(order, (std::vector<std::string>{"First", "Second", "Child", "Top"}));
  // The child's box is relative to its parent: 0 inside a parent at x 20 lands at 20 on the
  // screen.
  ExpectRectNear(p.fills[2].rect, {20, 0, 5, 5});

  // Sibling order is read anew for the next draw: Second, with its child, now comes before First.
  second->Object().SetAsFirstSibling();
  p = Draw();
  EXPECT_EQ(p.fills[0].color, (Color{0, 1, 0, 1}));
}

// The inner panel is 1000 wide in a 500 wide mask, so it is partly visible and must be drawn with
// one clip open. The outer panel comes after the mask's subtree, when the clip has been popped.
TEST_F(DrawTest, MasksClipTheirChildren) {
  RectTransform* view = Box(Root(), "View", {100, 100, 500, 500});
  view->Object().AddComponent<RectMask>();
  Panel(&view->Object(), "Inside", {0, 0, 1000, 50});
  Panel(Root(), "Outside", {0, 0, 10, 10});
  Recorded p = Draw();
  ASSERT_EQ(p.fills.size(), 2u);
  EXPECT_EQ(p.fills[0].clipDepth, 1);
  EXPECT_EQ(p.fills[1].clipDepth, 0);
  EXPECT_TRUE(p.clips.empty()) << "every push has its pop";

  // A button scrolled out of its mask cannot be clicked there.
  int clicks = 0;
  // The mask covers y 100 to 600 on the screen. The button's 600 is relative to it, so it lies at
  // y 700 to 800, and the tap at (150, 750) hits its rectangle but falls outside the mask.
  MakeButton(&view->Object(), "Hidden", {0, 600, 100, 100}, clicks);
  Tap({150, 750});
  EXPECT_EQ(clicks, 0);
}

// What lies out of view is not drawn (so its art is not rasterised before it
// is needed): off the screen, or outside the mask that clips it. A graphic
// partly in view, or just past the edge (its outline may show), is.
TEST_F(DrawTest, GraphicsOutOfViewAreNotDrawn) {
  // The box is relative to its parent, which is the mask when `inMask` is set and the canvas root
  // otherwise.
  struct Case {
    const char* name;
    Rect box;
    bool inMask;
    bool drawn;
  };
  const Case cases[] = {
      {"on screen", {100, 100, 200, 200}, false, true},
      {"partly off the top", {100, -150, 200, 200}, false, true},
      {"just past the right edge", {1085, 100, 200, 200}, false, true},
      {"far above the screen", {100, -2000, 200, 200}, false, false},
      {"far below the screen", {100, 4000, 200, 200}, false, false},
      {"inside its mask", {10, 10, 100, 100}, true, true},
      {"far outside its mask", {10, 1200, 100, 100}, true, false},
  };
  // The mask sits at the origin, so boxes inside it read as screen places too. The one at y 1200
  // is on the 1920 high screen but well below the mask's edge at 500, so the mask alone must rule
  // it out.
  RectTransform* view = Box(Root(), "View", {0, 0, 500, 500});
  view->Object().AddComponent<RectMask>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image* image = Panel(c.inMask ? &view->Object() : Root(), c.name, c.box);
    Frame();
    EXPECT_EQ(Draw().fills.size(), c.drawn ? 1u : 0u);
    // Each case expects at most one fill, so the image is removed, and a frame run, before the
    // next one is made.
    image->Object().Destroy();
    Frame();
  }
}

// Whether a graphic may show is settled with the layout: a change that brings
// it into view, or takes it out, counts from the frame it is laid out, however
// it came (its own fields, a parent's, the mask around it, the screen).
TEST_F(DrawTest, WhatComesIntoViewIsDrawnAndWhatLeavesIsNot) {
  // The holder has the size of the screen and carries both graphics, so moving it tests a change
  // that comes from an ancestor.
  RectTransform* holder = Box(Root(), "Holder", {0, 0, 1080, 1920});
  RectTransform* view = Box(&holder->Object(), "View", {0, 0, 500, 500});
  view->Object().AddComponent<RectMask>();
  // Clipped starts at y 900, below the 500 high mask, and Free at y 4000, below the screen. Their
  // two colours tell the fills apart later.
  Image* clipped = Colour(Panel(&view->Object(), "Clipped", {10, 900, 100, 100}), {1, 0, 0, 1});
  Image* free = Colour(Panel(&holder->Object(), "Free", {100, 4000, 100, 100}), {0, 0, 1, 1});
  Frame();
  struct Case {
    const char* name;
    std::function<void()> change;
    std::size_t drawn;
  };
  // The steps build on each other, so their order matters. Positions are y up: -200 puts Free 200
  // below the top. Growing the mask to 1200 uncovers Clipped at 900. In the last step the holder
  // is 3000 down, Free is at 3200 and appears on the taller screen, while Clipped stays cut off by
  // the mask, which is back at 500.
  const std::vector<Case> cases = {
      {"both out of view", [] {}, 0},
      {"moved into view by its own fields", [&] { free->GetRectTransform()->anchoredPosition.y = -200; }, 1},
      {"the mask grew over its child", [&] { view->sizeDelta.y = 1200; }, 2},
      {"a parent took both out of view", [&] { holder->anchoredPosition.y = -5000; }, 0},
      {"the parent brought them back", [&] { holder->anchoredPosition.y = 0; }, 2},
      {"the mask shrank away from its child", [&] { view->sizeDelta.y = 500; }, 1},
      {"a parent took them below the screen", [&] { holder->anchoredPosition.y = -3000; }, 0},
      {"the screen grew down to one of them", [] { Screen::SetSize(1080, 8000); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    Frame();
    const Recorded r = Draw();
    EXPECT_EQ(r.fills.size(), c.drawn);
    // The clipped graphic must be drawn under a clip and the free one without, so the depth has to
    // agree with the colour both ways.
    for (const Recorded::Fill& f : r.fills) EXPECT_EQ(f.clipDepth > 0, f.color == clipped->color);
  }
}

// Makes textures on an offscreen target and notes the name of each drawn.
class NamesPainter final : public Painter {
 public:
  // Keeps a reference, so the target has to outlive this painter.
  explicit NamesPainter(OffscreenPainter& target) : target_(target) {}
  void DrawTexture(const TextureRef& t, const Rect&, const DrawParams&) override { names.push_back(t->Name()); }
  // Fills are ignored, so an image that fell back to a plain rectangle leaves no name and fails
  // the count of one.
  void FillRect(const Rect&, Color) override {}
  void PushClip(const Rect&) override {}
  void PopClip() override {}
  [[nodiscard]] Vec2 OutputSize() const override { return target_.OutputSize(); }
  // Hands out the target's real renderer, so textures can be created although nothing is painted
  // on it here.
  [[nodiscard]] SDL_Renderer* Sdl() const override { return target_.Sdl(); }
  [[nodiscard]] int DrawCalls() const override { return int(names.size()); }

  std::vector<std::string> names;

 private:
  OffscreenPainter& target_;
};

// An image keeps its texture while its art path stands, and draws the new art
// as soon as the path changes: to one of the same length, in place, short or long.
TEST_F(DrawTest, AChangedArtPathDrawsTheNewArt) {
  OffscreenPainter target(1080, 1920);
  ASSERT_TRUE(target.Ok());
  NamesPainter painter(target);
  Image* image = Panel(Root(), "Art", {100, 100, 200, 200});
  // Much longer than the short paths, so the string cannot stay in the small inline buffer that
  // common string implementations have. Changes are thus tested with both kinds of storage.
  const std::string longer = "art/ui/a-picture-that-is-not-there-and-has-a-long-name.svg";
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  // The replacement at index 7 swaps "coin" for "lock" after the seven characters of "art/ui/", so
  // the length stays 15 and the string is edited in place. A check of length or address alone
  // would miss it, and likewise the changed last character of the long path.
  const std::vector<Case> cases = {
      {"a short path", [&] { image->sprite = "art/ui/coin.svg"; }},
      {"as it was", [] {}},
      {"changed in place, same length", [&] { image->sprite.replace(7, 4, "lock"); }},
      {"a long path", [&] { image->sprite = longer; }},
      {"a long path changed at its end", [&] { image->sprite.back() = 'x'; }},
      {"the long path again", [&] { image->sprite = longer; }},
      {"a short one again", [&] { image->sprite = "art/ui/heart.svg"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    Frame();
    // The painter is shared by the cases, so the names of the previous draw have to go first.
    painter.names.clear();
    UiSystem::For(hw.world())->Draw(painter);
    ASSERT_EQ(painter.names.size(), 1u);
    EXPECT_EQ(painter.names[0], image->sprite);
  }
}

// The pressed tint multiplies the graphic's own colour while the pointer is down. After the
// release the green is 0.5 again, so the tint leaves nothing behind.
TEST_F(DrawTest, PressedTintAndColourCombine) {
  int clicks = 0;
  Button* b = MakeButton(Root(), "Button", {0, 0, 100, 100}, clicks);
  b->targetGraphic.Get()->color = {1, 0.5f, 1, 1};
  Down({50, 50});
  Recorded p = Draw();
  ASSERT_EQ(p.fills.size(), 1u);
  EXPECT_NEAR(p.fills[0].color.g, 0.5f * b->pressedColor.g, 1e-6f);
  Up({50, 50});
  p = Draw();
  EXPECT_NEAR(p.fills[0].color.g, 0.5f, 1e-6f);
}

// A quarter of 400 is 100 wide. From the left the bar starts at 100. From the right it ends at 500
// and so starts at 400. At zero no fill is sent at all, not even one of no width.
TEST_F(DrawTest, FilledImagesShowTheirFraction) {
  Image* bar = Panel(Root(), "Bar", {100, 100, 400, 40});
  bar->type = Image::Type::Filled;
  bar->fillAmount = 0.25f;
  Recorded p = Draw();
  ASSERT_EQ(p.fills.size(), 1u);
  ExpectRectNear(p.fills[0].rect, {100, 100, 100, 40});
  bar->fillOrigin = Image::FillOrigin::Right;
  p = Draw();
  ExpectRectNear(p.fills[0].rect, {400, 100, 100, 40});
  bar->fillAmount = 0.0f;
  p = Draw();
  EXPECT_TRUE(p.fills.empty());
}

// A change inside the tree lays out that object's subtree alone: what is drawn
// afterwards is what a whole layout draws, and a change where only a whole
// layout can stand (the canvas, the tree) still gets one.
TEST_F(DrawTest, AChangeLaysOutItsSubtreeAloneAndDrawsAsAWholeLayout) {
  RectTransform* panel = Box(Root(), "Panel", {40, 40, 1000, 1800});
  CanvasGroup* group = panel->Object().AddComponent<CanvasGroup>();
  Panel(&panel->Object(), "Back", {0, 0, 1000, 1800});
  RectTransform* row = Box(&panel->Object(), "Row", {0, 100, 1000, 300});
  Image* left = Panel(&row->Object(), "Left", {10, 10, 200, 200});
  Panel(&left->Object(), "Badge", {150, 0, 50, 50});
  RectTransform* window = Box(&row->Object(), "Window", {300, 0, 400, 300});
  window->Object().AddComponent<RectMask>();
  // Starts 100 left of the 400 wide window and ends 100 past its right side, so the mask cuts it
  // on both sides.
  Image* inside = Panel(&window->Object(), "Inside", {-100, 50, 600, 100});
  RectTransform* stretched = CreateUiObject("Stretched", &window->Object());
  stretched->Stretch();
  // With stretched anchors this leaves 10 on each side of the window, so resizing the window has
  // to resize this child as well.
  stretched->sizeDelta = {-20, -20};
  stretched->Object().AddComponent<Image>();
  Panel(&panel->Object(), "Last", {0, 1700, 1000, 100});
  // Settles the layout of the new tree, so the counts below start from rest.
  Frame();
  UiSystem* ui = UiSystem::For(hw.world());
  ASSERT_NE(ui, nullptr);

  struct Case {
    const char* name;
    std::function<void()> change;
    // Whether the change has to lead to a layout of the whole interface rather than of a subtree.
    bool whole;
  };
  // The changes add up from case to case. The first seven stay within subtrees, including two
  // separate ones in a single frame. Switching an object off changes the tree, and the last case
  // scales the canvas's root itself, so those two need a whole layout.
  const std::vector<Case> cases = {
      {"a leaf moved", [&] { left->Object().Find("Badge")->GetComponent<RectTransform>()->anchoredPosition.x += 7; },
       false},
      {"a parent moved, its children with it", [&] { row->anchoredPosition.y -= 25; }, false},
      {"a parent scaled", [&] { row->Object().SetLocalScale(0.8f); }, false},
      {"a mask resized, its clip and stretched child with it", [&] { window->sizeDelta.x -= 120; }, false},
      {"a clipped child moved", [&] { inside->GetRectTransform()->anchoredPosition.x += 300; }, false},
      {"a group faded", [&] { group->alpha = 0.5f; }, false},
      {"two far apart at once",
       [&] {
         left->GetRectTransform()->sizeDelta.y += 30;
         Root()->Find("Panel/Last")->GetComponent<RectTransform>()->anchoredPosition.y += 40;
       },
       false},
      {"an object switched off", [&] { left->Object().SetActive(false); }, true},
      {"the canvas's root moved", [&] { panel->Object().Parent()->SetLocalScale(0.9f); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint64_t layouts = ui->LayoutCount();
    const std::uint64_t whole = ui->WholeLayoutCount();
    c.change();
    Frame();
    EXPECT_EQ(ui->LayoutCount(), layouts + 1) << "one layout for the change";
    // A whole layout also counts in the total above, so the total rises by one in either case and
    // this second count tells which kind it was.
    EXPECT_EQ(ui->WholeLayoutCount() > whole, c.whole);
    // Drawn from what the frame laid out, before the explicit layout below replaces it.
    const Recorded part = Draw();
    ui->Layout();
    const Recorded full = Draw();
    // Stops the case on a difference, since the loop uses the full draw's size to index both
    // lists.
    ASSERT_EQ(part.fills.size(), full.fills.size());
    for (std::size_t i = 0; i < full.fills.size(); ++i) {
      ExpectRectNear(part.fills[i].rect, full.fills[i].rect);
      EXPECT_FLOAT_EQ(part.fills[i].color.a, full.fills[i].color.a) << i;
      EXPECT_EQ(part.fills[i].clipDepth, full.fills[i].clipDepth) << i;
    }
    // The clip rectangles are compared too, because a stale mask could leave each fill and its
    // depth unchanged.
    ASSERT_EQ(part.pushed.size(), full.pushed.size());
    for (std::size_t i = 0; i < full.pushed.size(); ++i) ExpectRectNear(part.pushed[i], full.pushed[i]);
    // Read after the explicit layout, so that one is not taken for a layout made by the idle
    // frames.
    const std::uint64_t settled = ui->LayoutCount();
    hw.RunFrames(2);
    EXPECT_EQ(ui->LayoutCount(), settled) << "at rest again";
  }
}

}  // namespace
}  // namespace engine::uitest
