// Text: measuring, wrapping, outline, colours, fonts and the cache.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/resources.h"
#include "engine/render/text_renderer.h"
#include "engine/render/texture.h"
#include "engine/render/world_text.h"
#include "render_fixture.h"

namespace {

using engine::Color;
using engine::TextRenderer;
using engine::TextStyle;
using engine::Vec2;

// Each variant style starts as a copy of the same 30-pixel style with one field changed, so a
// difference from the first measurement comes from that field alone.
TEST(TextMeasureTest, SizesFollowTextWrapOutlineAndNewlines) {
  TextStyle s;
  s.sizePx = 30;
  const Vec2 one = TextRenderer::Measure("Level 12", s);
  const Vec2 longer = TextRenderer::Measure("Level 12 completed", s);
  EXPECT_GT(one.x, 0.0f);
  // The 0.9 leaves room for a font whose line is slightly shorter than its nominal size: 27 pixels
  // is enough at size 30.
  EXPECT_GE(one.y, 30.0f * 0.9f);
  EXPECT_GT(longer.x, one.x);
  EXPECT_EQ(longer.y, one.y);
  EXPECT_EQ(TextRenderer::Measure("", s), Vec2());

  TextStyle wrapped = s;
  wrapped.wrapWidthPx = 120;
  const Vec2 w = TextRenderer::Measure("Select a tile for the bomb:", wrapped);
  EXPECT_LE(w.x, 120.0f);
  // Two lines at least, with the same tenth of slack, because the height of a wrapped block need
  // not be an exact multiple of a single line's.
  EXPECT_GE(w.y, 2.0f * one.y * 0.9f) << "a narrow wrap breaks into lines";

  EXPECT_GT(TextRenderer::Measure("Out of\nmoves!", s).y, one.y * 1.5f);

  TextStyle outlined = s;
  outlined.outlinePx = 3;
  const Vec2 o = TextRenderer::Measure("Level 12", outlined);
  // The outline grows the box on both sides of each axis, so 3 pixels add 3 + 3 = 6 to the width
  // and to the height. The comparison is exact, with no tolerance for rounding.
  EXPECT_EQ(o.x, one.x + 6.0f);
  EXPECT_EQ(o.y, one.y + 6.0f);

  TextStyle big = s;
  big.sizePx = 60;
  EXPECT_GT(TextRenderer::Measure("Level 12", big).y, one.y * 1.8f);
}

TEST(TextFontTest, TheDefaultFontIsTheGamesOwnAndMissingFontsFallBack) {
  TextStyle regular;
  TextStyle bold;
  bold.bold = true;
  const std::string fonts = (engine::Resources::Root() / "fonts").string();
  // Searching backwards from position 0 can only match at the start, so a result of 0 means the
  // path begins with the game's own fonts directory.
  EXPECT_EQ(TextRenderer::FontFile(regular).rfind(fonts, 0), 0u) << TextRenderer::FontFile(regular);
  EXPECT_NE(TextRenderer::FontFile(regular), TextRenderer::FontFile(bold)) << "bold has its own face";

  TextStyle missing;
  missing.font = "fonts/NoSuchFont.ttf";
  EXPECT_EQ(TextRenderer::FontFile(missing), TextRenderer::FontFile(regular));
  EXPECT_GT(TextRenderer::Measure("Coins", missing).x, 0.0f);
}

class TextDrawTest : public render_test::RenderFixture {};

TEST_F(TextDrawTest, TextureMatchesMeasureAndIsCached) {
  TextStyle s;
  s.sizePx = 40;
  s.outlinePx = 2;
  const auto a = TextRenderer::Render(painter, "+250", s);
  ASSERT_NE(a, nullptr);
  const Vec2 m = TextRenderer::Measure("+250", s);
  EXPECT_EQ(float(a->Width()), m.x);
  EXPECT_EQ(float(a->Height()), m.y);
  // This compares pointers, not pixels: the same text and style must give back the very same
  // texture. Holding the first one in a keeps its address from being reused, so the inequality
  // after the colour change does prove a second texture.
  EXPECT_EQ(TextRenderer::Render(painter, "+250", s), a);
  s.color = Color(1, 0, 0);
  EXPECT_NE(TextRenderer::Render(painter, "+250", s), a);
  EXPECT_EQ(TextRenderer::Render(painter, "", s), nullptr);
}

TEST_F(TextDrawTest, WorldTextDrawsInItsColoursWithTheOutlineAround) {
  engine::SceneObject* o = world().CreateObject("Score");
  auto* t = o->AddComponent<engine::WorldText>();
  t->text = "HH";
  t->fontSize = 1.5f;  // 144 pixels
  t->bold = true;
  t->color = Color(1, 0, 0);
  t->outlineWidth = 0.08f;
  t->outlineColor = Color(0, 0, 1);
  // The components are only set up so far; a frame has to run before there are pixels to read, and
  // again after the alpha changes below.
  hw.RunFrames(1);

  // Scan the middle row of the text: red strokes, blue outline at their edges, and
  // nothing but those and the black background (anti-aliasing aside).
  int red = 0, blue = 0;
  for (int x = 150; x < 390; ++x) {
    const Color c = painter.PixelAt(x, 480);
    // The tight limits count solid strokes only. A pixel blended at an edge, half red and half
    // blue for instance, falls into neither count.
    if (c.r > 0.9f && c.g < 0.1f && c.b < 0.1f) ++red;
    if (c.b > 0.9f && c.r < 0.1f && c.g < 0.1f) ++blue;
  }
  EXPECT_GT(red, 20);
  EXPECT_GT(blue, 8);

  t->SetAlpha(0.0f);
  hw.RunFrames(1);
  EXPECT_EQ(painter.PixelAt(270, 480), Color::Black());
}

}  // namespace
