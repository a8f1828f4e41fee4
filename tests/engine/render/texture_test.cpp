// Reading art sizes from SVG text, and rasterising art off the game's thread.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/svg_size.h"

namespace {

using engine::Vec2;

TEST(SvgSizeTest, LengthAttributesInTheirForms) {
  struct Case {
    const char* attributes;
    float width;  // 0: absent, relative or invalid
  };
  const Case cases[] = {
      {R"( width="128")", 128.0f},
      {R"( width='128')", 128.0f},
      {R"( width = "128" )", 128.0f},
      {"\n\twidth=\n\"128\"", 128.0f},
      {R"( width="128px")", 128.0f},
      {R"( width=" 128px ")", 128.0f},
      {R"( width="128 px")", 128.0f},
      {R"( width="+64.5")", 64.5f},
      {R"( width="1.28e2")", 128.0f},
      {R"( width="96pt")", 128.0f},
      {R"( width="2in")", 192.0f},
      {R"( width="2.54cm")", 96.0f},
      {R"( width="25.4mm")", 96.0f},
      {R"( width="6pc")", 96.0f},
      {R"( width="100%")", 0.0f},
      {R"( width="3em")", 0.0f},
      {R"( width="12furlongs")", 0.0f},
      {R"( width="")", 0.0f},
      {R"( width="abc")", 0.0f},
      {R"( width="0")", 0.0f},
      {R"( width="-5")", 0.0f},
      {R"( width="inf")", 0.0f},
      {R"( width="nan")", 0.0f},
      {R"( width=128)", 0.0f},
      {R"( width="128)", 0.0f},
      {R"( width)", 0.0f},
      {"", 0.0f},
      {R"( height="64")", 0.0f},
      // Another attribute's name or value is not the width.
      {R"( stroke-width="3" width="128")", 128.0f},
      {R"( stroke-width="3")", 0.0f},
      {R"( data-note='width="9"' width="128")", 128.0f},
      {R"( data-note="a > b" width="128")", 128.0f},
      // The tag's end ends the search.
      {R"( height="1"> <rect width="128"/>)", 0.0f},
      {R"( width="64" width="128")", 64.0f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(engine::svg::Length(c.attributes, "width"), c.width) << "[" << c.attributes << "]";
  }
}

TEST(SvgSizeTest, SizeFromWidthHeightAndViewBox) {
  struct Case {
    const char* text;
    Vec2 size;
  };
  const Case cases[] = {
      {R"(<svg xmlns="http://www.w3.org/2000/svg" width="128" height="64" viewBox="0 0 10 10">)", {128, 64}},
      {R"(<svg viewBox="0 0 320 120">)", {320, 120}},
      {R"(<svg viewBox="0,0,320,120">)", {320, 120}},
      {R"(<svg viewBox=" -5 -5  320 ,120 ">)", {320, 120}},
      {R"(<svg width="100%" height="100%" viewBox="0 0 320 120">)", {320, 120}},
      {R"(<svg width="64" viewBox="0 0 320 120">)", {64, 24}},
      {R"(<svg height="60" viewBox="0 0 320 120">)", {160, 60}},
      {R"(<svg width="64">)", {0, 0}},
      {R"(<svg>)", {0, 0}},
      {R"(<svg viewBox="0 0 320">)", {0, 0}},
      {R"(<svg viewBox="0 0 0 120">)", {0, 0}},
      {R"(<svg viewBox="0 0 -320 120">)", {0, 0}},
      {R"(<svg viewBox="a b c d">)", {0, 0}},
      {R"(<svg viewbox="0 0 320 120">)", {0, 0}},
      {"<svg\nwidth='48'\nheight='24'/>", {48, 24}},
      // What comes before the tag: a prolog, a comment, a look-alike tag.
      {"<?xml version=\"1.0\"?>\n<!-- art -->\n<svg width=\"32\" height=\"16\">", {32, 16}},
      {R"(<svgfont width="1" height="1"/><svg width="32" height="16">)", {32, 16}},
      {R"(<html width="32" height="16">)", {0, 0}},
      {"", {0, 0}},
      // A head cut off inside the tag still gives what it has.
      {R"(<svg width="32" height="16" fill="#)", {32, 16}},
      {R"(<svg width="32" heig)", {0, 0}},
  };
  for (const Case& c : cases) {
    const Vec2 s = engine::svg::Size(c.text);
    EXPECT_FLOAT_EQ(s.x, c.size.x) << c.text;
    EXPECT_FLOAT_EQ(s.y, c.size.y) << c.text;
  }
}

}  // namespace
