// Texts keep inside their rectangles: wrapping at the width, shrinking within
// limits, and leaving alone what fits or what asks not to shrink.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/text.h"
#include "ui_fixture.h"

namespace engine::uitest {
namespace {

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
    if (std::string(c.what).find("outline") != std::string::npos) t->outlineWidth = 6.0f;
    Frame();
    EXPECT_TRUE(t->FitsItsRect()) << c.what;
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
  EXPECT_LT(t->FittedFontSize(), 60.0f);
  EXPECT_TRUE(t->FitsItsRect());
  t->GetRectTransform()->sizeDelta = {4000, 100};
  EXPECT_EQ(t->FittedFontSize(), 60.0f);
}

}  // namespace
}  // namespace engine::uitest
