// Texts keep inside their rectangles: wrapping at the width, shrinking within
// limits, and leaving alone what fits or what asks not to shrink.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/painter.h"
#include "engine/render/sdl_painter.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "ui_fixture.h"

namespace engine::uitest {
namespace {

// Checks how a Text picks its font size: it shrinks to fit its box, stops at a minimum, and picks
// again when its settings change. Some tests ask the Text directly right after setting fields,
// others run a frame first. The last one draws the UI into a painter that only records rectangles,
// then compares a long-lived text with a new one and with a direct measurement. Labels hang under
// the fixture's canvas, so sizes are in canvas units until multiplied by its scale factor.
class TextFitTest : public UiTest {
 protected:
  Text* Label(Rect r, std::string s, float size, bool wrap) {
    Text* t = Box(Root(), "Label", r)->Object().AddComponent<Text>();
    t->text = std::move(s);
    t->fontSize = size;
    t->wrap = wrap;
    return t;
  }
};

// Makes textures on an offscreen target and notes where each is drawn.
class PlacesPainter final : public Painter {
 public:
  // Keeps a reference, so the target must outlive this painter.
  explicit PlacesPainter(OffscreenPainter& target) : target_(target) {}
  void DrawTexture(const TextureRef&, const Rect& dst, const DrawParams&) override { places.push_back(dst); }
  void FillRect(const Rect&, Color) override {}
  void PushClip(const Rect&) override {}
  void PopClip() override {}
  [[nodiscard]] Vec2 OutputSize() const override { return target_.OutputSize(); }
  // Textures need a real renderer to be created on, so the target's is lent out although nothing
  // is drawn to it from here.
  [[nodiscard]] SDL_Renderer* Sdl() const override { return target_.Sdl(); }
  [[nodiscard]] int DrawCalls() const override { return int(places.size()); }

  std::vector<Rect> places;

 private:
  OffscreenPainter& target_;
};

constexpr const char* kBoosterText = "Destroy one candy of your choice on the board.";

TEST_F(TextFitTest, TextsShrinkOrWrapToStayInsideTheirBox) {
  struct Case {
    const char* what;
    Rect box;
    const char* text;
    float size;
    bool wrap;
    int shrinks;  // 1 shrinks, 0 keeps its size, -1 either (SDL_ttf may break the word)
  };
  const Case cases[] = {
      {"a short word keeps its size", {0, 0, 600, 100}, "Shop", 60, false, 0},
      {"one long line shrinks to the width", {0, 0, 800, 100}, kBoosterText, 50, false, 1},
      {"wrapped lines that fit keep their size", {0, 0, 700, 300}, kBoosterText, 50, true, 0},
      {"wrapped lines taller than the box shrink", {0, 0, 500, 120}, kBoosterText, 50, true, 1},
      {"a single word wider than a wrapped box", {0, 0, 200, 300}, "Marshmallows", 60, true, -1},
      {"an outlined title fits with its outline", {0, 0, 300, 110}, "Level failed", 60, false, 1},
  };
  for (const Case& c : cases) {
    Text* t = Label(c.box, c.text, c.size, c.wrap);
    // The outline is switched on by the case's description: rewording it without "outline" would
    // quietly test a plain title.
    if (std::string(c.what).find("outline") != std::string::npos) t->outlineWidth = 6.0f;
    Frame();
    EXPECT_TRUE(t->FitsItsRect()) << c.what;
    // A shrunk text must keep at least half its size, so 50 may go down to 25 but no further.
    // Cases marked -1 enter neither branch and are held only to the fit and width checks.
    if (c.shrinks == 1) {
      EXPECT_LT(t->FittedFontSize(), c.size) << c.what;
      EXPECT_GE(t->FittedFontSize(), c.size * 0.5f) << c.what;
    } else if (c.shrinks == 0) {
      EXPECT_EQ(t->FittedFontSize(), c.size) << c.what;
    }
    EXPECT_LE(t->PreferredSize().x, c.box.width + 1.0f) << c.what;
  }
}

TEST_F(TextFitTest, ShrinkingStopsAtItsLimitAndCanBeTurnedOff) {
  Text* limited = Label({0, 0, 120, 60}, kBoosterText, 50, false);
  limited->minFontSize = 30.0f;
  // No frame has run since the fields were set, so the size has to be worked out when asked for.
  EXPECT_EQ(limited->FittedFontSize(), 30.0f) << "no smaller than asked, even when it does not fit";
  EXPECT_FALSE(limited->FitsItsRect());

  Text* fixed = Label({0, 0, 120, 60}, kBoosterText, 50, false);
  fixed->shrinkToFit = false;
  EXPECT_EQ(fixed->FittedFontSize(), 50.0f);

  Text* unboxed = Label({0, 0, 0, 0}, kBoosterText, 50, false);
  EXPECT_EQ(unboxed->FittedFontSize(), 50.0f) << "a box of no size does not constrain";
}

TEST_F(TextFitTest, ANewTextOrBoxFitsAgain) {
  Text* t = Label({0, 0, 900, 100}, "Shop", 60, false);
  EXPECT_EQ(t->FittedFontSize(), 60.0f);
  t->text = kBoosterText;
  // Asked again without a frame in between: a size remembered from "Shop" would still be 60 and
  // fail here.
  EXPECT_LT(t->FittedFontSize(), 60.0f);
  EXPECT_TRUE(t->FitsItsRect());
  // The box has point anchors, so this is its full size. The 46 characters get about 87 units each
  // at 4000 wide, enough for size 60 on one line.
  t->GetRectTransform()->sizeDelta = {4000, 100};
  EXPECT_EQ(t->FittedFontSize(), 60.0f);
}

// A text is drawn at the size it fits at now: after a change of its text, its
// box (its own or a parent's), its font, its outline or the canvas's scale, it
// is drawn as a text made afresh with the same settings is.
TEST_F(TextFitTest, ATextIsDrawnAtTheSizeItFitsAtAfterAChange) {
  OffscreenPainter target(540, 960);
  ASSERT_TRUE(target.Ok());
  Screen::SetSize(540, 960);  // the canvas at half scale
  RectTransform* row = Box(Root(), "Row", {0, 0, 1080, 200});
  Text* t = Box(&row->Object(), "Label", {0, 0, 0, 0})->Object().AddComponent<Text>();
  // Stretched over the row, so a change to the row's width alone also changes this text's box.
  t->GetRectTransform()->Stretch();
  t->text = "Shop";
  t->fontSize = 60;
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  // The changes add up, each made on top of those before it, so their order matters. Once the row
  // is 500 wide, for example, a sizeDelta.x of 3000 makes the label 3500 wide, and it stays so to
  // the end.
  const std::vector<Case> cases = {
      {"as it was made", [] {}},
      {"a text too long for its box", [&] { t->text = kBoosterText; }},
      {"a parent's box narrower", [&] { row->sizeDelta.x = 500; }},
      {"its own box wider than the parent's", [&] { t->GetRectTransform()->sizeDelta.x = 3000; }},
      {"another font", [&] { t->font = "fonts/Comfortaa-Bold.ttf"; }},
      {"an outline", [&] { t->outlineWidth = 8; }},
      {"bold and wrapped",
       [&] {
         t->bold = true;
         t->wrap = true;
       }},
      {"a larger font size", [&] { t->fontSize = 90; }},
      {"a smaller screen, so a smaller canvas scale", [] { Screen::SetSize(270, 480); }},
      {"a short text again", [&] { t->text = "Play"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    Frame();
    // Made after t has already been through a frame with the change, so it carries nothing over
    // from earlier settings, while t might.
    Text* fresh = Box(&row->Object(), "Fresh", {0, 0, 0, 0})->Object().AddComponent<Text>();
    RectTransform* frt = fresh->GetRectTransform();
    const RectTransform* rt = t->GetRectTransform();
    frt->anchorMin = rt->anchorMin;
    frt->anchorMax = rt->anchorMax;
    frt->pivot = rt->pivot;
    frt->anchoredPosition = rt->anchoredPosition;
    frt->sizeDelta = rt->sizeDelta;
    fresh->text = t->text;
    fresh->font = t->font;
    fresh->fontSize = t->fontSize;
    fresh->bold = t->bold;
    fresh->wrap = t->wrap;
    fresh->outlineWidth = t->outlineWidth;
    Frame();
    EXPECT_EQ(t->FittedFontSize(), fresh->FittedFontSize());
    PlacesPainter painter(target);
    UiSystem::For(hw.world())->Draw(painter);
    // One texture for each text, outlined or not. The older sibling is drawn first, so places[0]
    // is t and places[1] is fresh.
    ASSERT_EQ(painter.places.size(), 2u);
    ExpectRectNear(painter.places[0], painter.places[1], 1e-4f);
    // And at the size FittedFontSize tells, in pixels at the canvas's scale.
    const float scale = canvas->ScaleFactor();
    TextStyle style;
    if (!t->font.empty()) style.font = t->font;
    // Font sizes are whole pixels, at least 1: a fitted size of 60 at scale 0.5 gives 30.
    style.sizePx = std::max(1, int(std::lround(t->FittedFontSize() * scale)));
    style.bold = t->bold;
    style.outlinePx = t->outlineWidth > 0 ? std::max(1, int(std::lround(t->outlineWidth * scale))) : 0;
    const float width = rt->GetRect().width;
    // The outline takes room on both sides of a line. With 3500 units at scale 0.5 and an outline
    // of 8 units, that is 1750 - 2 * 4 = 1742 pixels. 0 stands for no wrapping.
    style.wrapWidthPx = t->wrap ? std::max(1, int(std::lround(width * scale))) - 2 * style.outlinePx : 0;
    const Vec2 px = TextRenderer::Measure(t->text, style);
    EXPECT_NEAR(painter.places[0].width, px.x, 1e-3f);
    EXPECT_NEAR(painter.places[0].height, px.y, 1e-3f);
    // Removed before the next case, or its drawing would add a third rectangle.
    fresh->Object().Destroy();
  }
}

}  // namespace
}  // namespace engine::uitest
